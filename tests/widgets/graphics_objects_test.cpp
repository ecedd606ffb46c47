// Drawing through the real object layer: scripts draw on the main window and
// on picture objects they create; the pictures are saved as PNG and read back,
// and the window is grabbed after a resize to show that the drawing stays.
#include <QTemporaryDir>
#include <QtTest>

#include "core/engine.h"
#include "graphics/graphics.h"
#include "recording_ui.h"
#include "startup/handler_groups.h"

namespace {

// The run time as the program builds it: every handler group and the Qt
// object layer.
struct Runtime {
    // Declared before the engine, so it is destroyed after it; the engine is handed a pointer to
    // it by setUiHost.
    vel::RecordingUi host;
    vel::Engine engine;
    // Owns the layer that createObjectLayer returns; tests reach it through engine.objects(), and
    // QVERIFY(rt.layer) fails the test when none was made.
    std::unique_ptr<vel::ObjectLayer> layer;
    Runtime() {
        engine.setUiHost(&host);
        vel::installHandlerGroups(engine);
        layer = vel::createObjectLayer(engine);
    }
    void run(const QString& script) {
        QString text = script;
        // Unlike the harness Rig, which runs line by line, the whole script goes to Engine::run in
        // one call, its lines ended by CR LF.
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        engine.run(text, vel::Engine::accessNumberOfToday(), QString(), false);
    }
    QWidget* widget(const QString& name) {
        // Null when the name is unknown or the object is not a widget, so callers QVERIFY the
        // result.
        return qobject_cast<QWidget*>(engine.objects().findObject(name));
    }
};

QRgb at(const QImage& img, int x, int y) {
    // Drops the alpha byte and forces it opaque, so pixels compare by colour alone whatever the
    // image format.
    return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
}

const QRgb kWhite = qRgb(255, 255, 255), kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255);

}  // namespace

class GraphicsObjectsTest : public QObject {
    Q_OBJECT
  private slots:
    void drawingOnAPictureObjectSavedAndReadBack() {
        Runtime rt;
        QVERIFY(rt.layer);
        rt.run(
            QStringLiteral("ピクチャー1を作る\n"
                           "ピクチャー1の幅は、120\n"
                           "ピクチャー1の高さは、80\n"
                           "場所は、ピクチャー1\n"
                           "色は、赤\n"
                           "10，10から50，40で円\n"
                           "色は、青\n"
                           "0，79から119，0で線\n"));
        QVERIFY2(rt.host.errors.isEmpty(), qPrintable(rt.host.errors.join(u'\n')));
        QWidget* pic = rt.widget(QStringLiteral("ピクチャー1"));
        QVERIFY(pic);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pic.png"));
        QVERIFY(vel::SavePictureTo(rt.engine, pic, path));
        const QImage back(path);
        QCOMPARE(back.size(), pic->size());
        // The circle's second pair is a size: its box spans x 10 to 59 and y 10 to 49, so x 9, x
        // 60 and y 50 are outside it.
        QCOMPARE(at(back, 10, 29), kRed);
        QCOMPARE(at(back, 9, 29), kWhite);
        QCOMPARE(at(back, 59, 29), kRed);
        QCOMPARE(at(back, 60, 29), kWhite);
        QCOMPARE(at(back, 34, 10), kRed);
        QCOMPARE(at(back, 34, 49), kRed);
        QCOMPARE(at(back, 34, 50), kWhite);
        // The line's second pair is an end point, so both (0,79) and (119,0) are blue.
        QCOMPARE(at(back, 0, 79), kBlue);
        QCOMPARE(at(back, 119, 0), kBlue);
        // Nothing of it reached the window under the picture object.
        QWidget* window = qobject_cast<QWidget*>(rt.engine.objects().currentWindow());
        QVERIFY(window);
        const QImage shown = window->grab().toImage();
        // Maps the picture's (0,0) into window coordinates, so the window grab, which includes
        // child widgets, is read at the same spot.
        const QPoint origin = pic->mapTo(window, QPoint(0, 0));
        QCOMPARE(at(shown, origin.x() + 10, origin.y() + 29), kRed);
    }

    void windowDrawingSurvivesAResize() {
        Runtime rt;
        // The rectangle's second pair is a size: 10+90 and 10+60 give (100,70) as its last red
        // pixel.
        rt.run(QStringLiteral("色は、赤\n10，10から90，60で塗りつぶして四角形\n"));
        QWidget* window = qobject_cast<QWidget*>(rt.engine.objects().drawingTarget());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Grows the window by 50 × 40 so its bottom-right corner lies in area that was never drawn
        // on.
        window->resize(window->width() + 50, window->height() + 40);
        // Lets the resize be handled before repaint() paints at once, so the grab shows the window
        // as it is after the resize.
        QCoreApplication::processEvents();
        window->repaint();
        const QImage img = window->grab().toImage();
        QCOMPARE(at(img, 50, 30), kRed);
        QCOMPARE(at(img, 100, 70), kRed);
        QCOMPARE(at(img, 101, 71), kWhite);
        QCOMPARE(at(img, img.width() - 5, img.height() - 5), kWhite);
    }

    void theTurtleWalksOnTheWindow() {
        Runtime rt;
        rt.run(QStringLiteral("位置は、５０，１００\n下げ\n右へ　９０\n前へ　６０\n出て\n"));
        QWidget* window = qobject_cast<QWidget*>(rt.engine.objects().drawingTarget());
        QWidget* turtle = vel::TurtleImage(rt.engine);
        QVERIFY(window && turtle);
        QVERIFY(turtle->isVisibleTo(window));
        // The turtle image's top-left sits 16 pixels left of and above its place; a right turn of
        // 90 and 60 forward from (50,100) ends at (110,100).
        QCOMPARE(turtle->pos() + QPoint(16, 16), QPoint(110, 100));
        // Hidden so the turtle image does not cover the drawn line in the grab.
        turtle->hide();
        const QImage img = window->grab().toImage();
        // The pen line runs through (70,100) in black; two pixels below it is still white, so the
        // line is thin.
        QCOMPARE(at(img, 70, 100), qRgb(0, 0, 0));
        QCOMPARE(at(img, 70, 102), kWhite);
    }
};

QTEST_MAIN(GraphicsObjectsTest)
#include "graphics_objects_test.moc"
