// 起動して待 waits in the event loop: a timer procedure's "終了" ends the wait
// at once and leaves the program running, and the wait costs next to no CPU.
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

#include "objects_harness.h"

using namespace vel;
using vel::testing::Runtime;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The state letter of a process ("S", "R", "Z" …); empty once it is gone.
QString processState(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 ? QString() : QString::fromLatin1(stat.mid(close + 2, 1));
}

QString commandOf(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.readAll().replace('\0', ' ')).trimmed();
}

}  // namespace

class ProgramsWaitTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home_.path().toLocal8Bit());
    }

    void endInATimerProcedureEndsTheWaitAndLeavesTheProgram() {
        Runtime rt;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = cpuSeconds();
        rt.run(
            QStringLiteral("タイマー１の時間は、1000\n"
                           "「sleep 30」を起動して待\n"
                           "「後」を表示\n"
                           "手順は　タイマー１が時間になった\n"
                           "　「時間」を表示\n"
                           "　終了\n"
                           "終わり\n"));
        const double cpu = cpuSeconds() - cpuBefore;
        const qint64 wall = clock.elapsed();
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.host.messages, QStringList{QStringLiteral("時間")});
        QVERIFY2(wall >= 900 && wall < 5000, qPrintable(QString::number(wall)));
        // A 20 ms round that sleeps in the event loop, no spinning.
        QVERIFY2(cpu < 0.2 * wall / 1000.0,
                 qPrintable(QStringLiteral("%1 s of CPU in %2 ms").arg(cpu).arg(wall)));

        const qint64 pid = rt.engine.lastResult.toLongLong();
        QVERIFY(pid > 0);
        QVERIFY2(commandOf(pid).endsWith(QStringLiteral("/sleep 30")), qPrintable(commandOf(pid)));
        QCOMPARE(processState(pid) == QStringLiteral("Z"), false);
        QVERIFY(!processState(pid).isEmpty());
        // The test ends it; its process object reaps it.
        ::kill(static_cast<pid_t>(pid), SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(processState(pid).isEmpty(), 5000);
    }

    void aProgramThatEndsEndsTheWait() {
        Runtime rt;
        rt.run(
            QStringLiteral("「sh -c \"exit 3\"」を起動して待\n"
                           "「後」を表示\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.host.messages, QStringList{QStringLiteral("後")});
    }
};

QTEST_MAIN(ProgramsWaitTest)
#include "programs_wait_test.moc"
