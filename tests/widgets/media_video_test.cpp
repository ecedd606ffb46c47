// Media with real widgets: a video inside a script window or in a window of
// its own (its frames read through the widget's video sink), and the security
// rule on MP3 tag writes.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtTest>

#include "media/melody.h"
#include "objects_harness.h"
#include "platform/settings_store.h"

using namespace vel;
using vel::testing::Runtime;

namespace {

bool tool(const QString& program, const QStringList& args, const QString& folder) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

QVideoWidget* videoWidgetIn(QWidget* parent) {
    const auto found = parent ? parent->findChildren<QVideoWidget*>() : QList<QVideoWidget*>();
    return found.isEmpty() ? nullptr : found.first();
}

QVideoWidget* topLevelVideo() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<QVideoWidget*>(w)) return v;
    return nullptr;
}

}  // namespace

class MediaVideoTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir;

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        qputenv("VELMORA_AUDIO", "null");
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("VELMORA_SETTINGS_FILE", (dir.path() + QStringLiteral("/s.qrf")).toLocal8Bit());
        QVERIFY(tool(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=red:size=160x120:rate=25:duration=3"),
                      QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("red.avi")},
                     dir.path()));
        QVERIFY(tool(QStringLiteral("sox"),
                     {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                      QStringLiteral("tone.wav"), QStringLiteral("synth"), QStringLiteral("1"),
                      QStringLiteral("sine"), QStringLiteral("440")},
                     dir.path()));
        QVERIFY(tool(QStringLiteral("lame"),
                     {QStringLiteral("--quiet"), QStringLiteral("--tt"), QStringLiteral("old"),
                      QStringLiteral("tone.wav"), QStringLiteral("tone.mp3")},
                     dir.path()));
        QDir::setCurrent(dir.path());
    }

    // The video sits at (0, 0) of the script window at its own size, and its
    // frames are the clip's colour.
    void videoInsideAWindow() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ１を作る\n"));
        rt.exec(QStringLiteral("「red.avi」をウィンドウ１で再生"));
        VERIFY_NO_ERRORS(rt);
        QVideoWidget* video = videoWidgetIn(rt.widget(QStringLiteral("ウィンドウ１")));
        QVERIFY(video);
        QCOMPARE(video->geometry(), QRect(0, 0, 160, 120));
        QVideoFrame frame;
        QObject::connect(video->videoSink(), &QVideoSink::videoFrameChanged,
                         [&frame](const QVideoFrame& f) { frame = f; });
        QTRY_VERIFY_WITH_TIMEOUT(frame.isValid(), 5000);
        const QColor centre = frame.toImage().pixelColor(80, 60);
        QVERIFY2(centre.red() > 200 && centre.green() < 60 && centre.blue() < 60,
                 qPrintable(centre.name()));
        QCOMPARE(rt.value(QStringLiteral("ビデオの状態")), QStringLiteral("再生中"));
        rt.exec(QStringLiteral("ビデオの位置は、1500"));
        QTRY_VERIFY(rt.value(QStringLiteral("ビデオの位置")).toDouble() >= 1.5);
        rt.exec(QStringLiteral("動画を停止"));
        QVERIFY(!videoWidgetIn(rt.widget(QStringLiteral("ウィンドウ１"))));
    }

    // Without a window the video has a window of its own, titled with the
    // file's name, until it is stopped.
    void videoInItsOwnWindow() {
        Runtime rt;
        rt.run(QString());
        rt.exec(QStringLiteral("「red.avi」を再生"));
        VERIFY_NO_ERRORS(rt);
        QVideoWidget* video = topLevelVideo();
        QVERIFY(video);
        QVERIFY(video->isVisible());
        QCOMPARE(video->windowTitle(), QStringLiteral("red.avi"));
        QCOMPARE(video->size(), QSize(160, 120));
        rt.exec(QStringLiteral("動画を停止"));
        QVERIFY(!topLevelVideo());
    }

    // A second run of the same engine starts with instrument 1, tempo 120 and
    // fresh voices: the octave raised in the first run is gone.
    void melodyStateStartsAgainWithEveryRun() {
        Runtime rt;
        rt.run(QStringLiteral("音色は、７３\nテンポは、２４０\n「上 ド16」を演奏\n"));
        VERIFY_NO_ERRORS(rt);
        media::MelodyPlayer& player = media::MelodyPlayer::of(rt.engine);
        QCOMPARE(player.instrument, qint16(73));
        QCOMPARE(player.tempo, qint16(240));
        rt.run(QString());
        QCOMPARE(player.instrument, qint16(1));
        QCOMPARE(player.tempo, qint16(0));
        QCOMPARE(player.part(0).octaveBase, 0);
        rt.run(QStringLiteral("「ド16」を演奏\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(player.part(0).octaveBase, 60);
        QCOMPARE(player.part(0).instrument, 1);
    }

    // A tag write changes the file, so an untrusted run with the security
    // setting off refuses it (99) and leaves the file as it was.
    void tagWriteNeedsTrust() {
        QuenSys store;
        store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("False"));
        QFile f(dir.filePath(QStringLiteral("tone.mp3")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Runtime rt;
        rt.engine.run(QStringLiteral("「tone.mp3」を再生\r\nMP3のタイトルは、「new」\r\n"), 0,
                      QString(), false);
        QVERIFY(!rt.host.errors.isEmpty());
        QCOMPARE(rt.engine.errorNumber, 99);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        store.setQSetting(QStringLiteral("Velmora\\Sec"), QStringLiteral("{{{Del}}}"));
    }
};

QTEST_MAIN(MediaVideoTest)
#include "media_video_test.moc"
