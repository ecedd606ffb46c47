// The progress window of archive jobs: a real QProgressDialog that appears
// at once with -jp1, after a second otherwise, never with -n1 or in console
// mode, and whose Cancel stops the job with the failure reported.
#include "statements/progress_window.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "dialogs/dialog_console.h"
#include "objects_harness.h"

namespace {

QProgressDialog* visibleProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w);
            d && d->isVisible() && d->objectName() == QStringLiteral("velmoraProgress"))
            return d;
    return nullptr;
}

// Watches for the progress window while a script runs (its Show event,
// however short the job); `onShown` runs once, as soon as events run after it
// appeared.
class Watcher : public QObject {
  public:
    explicit Watcher(std::function<void(QProgressDialog*)> onShown = {})
        : onShown_(std::move(onShown)) {
        qApp->installEventFilter(this);
    }
    ~Watcher() override { qApp->removeEventFilter(this); }
    bool seen() const { return seen_; }
    QString title() const { return title_; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* d = qobject_cast<QProgressDialog*>(object);
        if (event->type() != QEvent::Show || !d || seen_ ||
            d->objectName() != QStringLiteral("velmoraProgress"))
            return false;
        seen_ = true;
        title_ = d->windowTitle();
        if (onShown_) QTimer::singleShot(0, d, [this, d] { onShown_(d); });
        return false;
    }

  private:
    std::function<void(QProgressDialog*)> onShown_;
    bool seen_ = false;
    QString title_;
};

// A user interface that answers its dialogs on the console.
class ConsoleUi : public vel::RecordingUi, public vel::DialogConsole {
  public:
    bool readAnswer(QString*) override { return false; }
    void note(const QString&) override {}
    void say(const QString&) override {}
};

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString path(const QString& name) const { return dir_.filePath(name); }

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QDir::setCurrent(dir_.path()));
        QFile f(path(QStringLiteral("big.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < 4; ++i) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                                  block.size() / 4);
            f.write(block);
        }
    }

    // -jp1: the window is there from the start; Cancel stops the job, the
    // failure is reported and no archive is left.
    void cancelStopsTheJob() {
        vel::testing::Runtime rt;
        Watcher watch([](QProgressDialog* d) {
            auto buttons = d->findChildren<QAbstractButton*>();
            QVERIFY(!buttons.isEmpty());
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        });
        rt.run(QStringLiteral("「big.bin」を「c.lzh」へLHAプログレスバーで圧縮\n"));
        QVERIFY(watch.seen());
        QCOMPARE(watch.title(), QStringLiteral("圧縮 c.lzh"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY2(rt.host.errors.first().contains(QStringLiteral("圧縮時にエラーが発生しました")),
                 qPrintable(rt.host.errors.first()));
        QVERIFY(!QFile::exists(path(QStringLiteral("c.lzh"))));
        QVERIFY(!visibleProgress());
    }

    // Left alone, the window follows the job and closes with it.
    void extractionShowsTheWindow() {
        vel::testing::Runtime rt;
        rt.run(QStringLiteral("「big.bin」を「e.zip」へ「-n1」で圧縮\n"));
        VERIFY_NO_ERRORS(rt);
        Watcher watch;
        rt.run(QStringLiteral("「e.zip」を「out」へLHAプログレスバーで解凍\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(watch.seen());
        QCOMPARE(watch.title(), QStringLiteral("解凍 e.zip"));
        QCOMPARE(QFileInfo(path(QStringLiteral("out/big.bin"))).size(), 4 << 20);
        QVERIFY(!visibleProgress());
    }

    // -n1 wins over -jp1: no window at any point of the job.
    void hiddenWithN1() {
        vel::testing::Runtime rt;
        Watcher watch;
        rt.run(QStringLiteral("「big.bin」を「h.zip」へ「-n1 -jp1」で圧縮\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(QFile::exists(path(QStringLiteral("h.zip"))));
        QVERIFY(!watch.seen());
    }

    // Without -jp1 the window waits until the job has lasted a second.
    void appearsAfterASecond() {
        vel::testing::Runtime rt;
        vel::JobProgress job(rt.engine, QStringLiteral("t"), false, false);
        QElapsedTimer clock;
        clock.start();
        while (!visibleProgress() && clock.elapsed() < 5000) QVERIFY(job.step(1, 10));
        QVERIFY(visibleProgress());
        QVERIFY(clock.elapsed() >= 1000);
    }

    // In console mode no window is made, even at once.
    void noneInConsoleMode() {
        ConsoleUi console;
        vel::Engine engine;
        engine.setUiHost(&console);
        vel::installHandlerGroups(engine);
        vel::JobProgress job(engine, QStringLiteral("t"), false, true);
        QVERIFY(job.step(1, 10));
        QVERIFY(!visibleProgress());
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
