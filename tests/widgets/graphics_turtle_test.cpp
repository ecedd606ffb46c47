// The turtle on a real window: walking with the pen up and down, turning and
// its pictures, a square and a branching figure checked on the pixels, the
// system items that steer it, and moving objects along its heading.
#include <QtTest>

#include "graphics/turtle.h"
#include "graphics_harness.h"

using vel::testing::Rig;

namespace {

// Both colours are fully opaque, matching what at() returns, so comparisons with them never depend
// on the image's alpha channel.
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0);

// Drops the alpha byte and forces it to 255, so a transparent black pixel 0x00000000 reads as
// 0xFF000000 and compares equal to kBlack whatever format the grabbed image has.
QRgb at(const QImage& img, int x, int y) {
    return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
}

// The window's drawing without the turtle picture on top of it.
QImage drawing(Rig& rig) {
    // Records the turtle's visibility before hiding it and restores exactly that state after the
    // grab, so a turtle that was hidden stays hidden; a null turtle is simply skipped.
    QWidget* turtle = vel::TurtleImage(rig.engine);
    const bool shown = turtle && turtle->isVisible();
    if (turtle) turtle->hide();
    QImage img = rig.shown();
    if (turtle) turtle->setVisible(shown);
    return img;
}

// True when a black pixel lies within one pixel of (x, y).
bool blackNear(const QImage& img, int x, int y) {
    // Scans the 3×3 block around the point, so callers must keep x and y at least one pixel inside
    // the image; the figure tests use it for diagonal strokes whose exact pixel can sit one off.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (at(img, x + dx, y + dy) == kBlack) return true;
    return false;
}

// Uses the widget's position in its parent plus half its size with integer division: a 32×32
// widget at (84, 84) gives (100, 100).
QPoint centreOf(const QWidget* w) {
    return w->pos() + QPoint(w->width() / 2, w->height() / 2);
}

// A coordinate function's value; the language's own pi leaves walks a
// hair's breadth off the whole pixel.
double number(Rig& rig, const char16_t* function) {
    // The function name is passed as UTF-16 text and its result parsed as a double; callers
    // compare it with a 0.01 tolerance rather than exactly.
    return rig.value(QString::fromUtf16(function)).toDouble();
}

// The widget must be a QLabel; its pixmap is turned into a QImage so it compares directly with the
// images turtleIcon returns.
QImage labelPicture(QWidget* w) {
    return qobject_cast<QLabel*>(w)->pixmap().toImage();
}

}  // namespace

// Each slot builds its own Rig, so no pen position, heading or error list carries over from one
// test to the next.
class GraphicsTurtleTest : public QObject {
    Q_OBJECT
  private slots:
    // The pen starts at (100, 100) facing up: walking 100 with the pen up ends at (100, 0) and
    // leaves (100, 50) white, and stepping back 100 with the pen down draws through it.
    void theTurtleStartsInTheCentreWithItsPenUp() {
        Rig rig;
        rig.run(QStringLiteral("前へ　１００"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 100) < 0.01);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 0) < 0.01);
        QCOMPARE(at(drawing(rig), 100, 50), kWhite);
        rig.run(QStringLiteral("下げ\n後ろへ　１００"));
        QVERIFY(qAbs(number(rig, u"カメの縦") - 100) < 0.01);
        QCOMPARE(at(drawing(rig), 100, 50), kBlack);
        // The turtle's centre follows the pen.
        const QWidget* turtle = vel::TurtleImage(rig.engine);
        QCOMPARE(centreOf(turtle), QPoint(100, 100));
    }

    void turningChoosesTheTurtlePicture() {
        using vel::graphics::turtleIcon;
        using vel::graphics::turtleIconId;
        // The expected ids are 2000 plus the bearing 90 minus the angle, taken modulo 360, with
        // bearing 0 using 101: angle 75 gives 15, so 2015, and 540 gives 270, so 2270, the same as
        // 180.
        QCOMPARE(turtleIconId(90), 101);
        QCOMPARE(turtleIconId(0), 2090);
        QCOMPARE(turtleIconId(180), 2270);
        QCOMPARE(turtleIconId(540), 2270);
        QCOMPARE(turtleIconId(75), 2015);
        // Negative headings wrap into range (−10 becomes 350), but 540 comes back unchanged, so
        // the heading itself keeps turns past a full circle.
        QCOMPARE(vel::graphics::normaliseHeading(-10), 350.0f);
        QCOMPARE(vel::graphics::normaliseHeading(540), 540.0f);
        // Every picture exists, they differ, and each is a turn of the first.
        QCOMPARE(turtleIcon(101).size(), QSize(32, 32));
        // Ids run in steps of 15 from 2015 to 2345; 2007 falls between steps and yields a null
        // image.
        for (int n = 15; n < 360; n += 15) QVERIFY(!turtleIcon(2000 + n).isNull());
        QVERIFY(turtleIcon(2090) != turtleIcon(101));
        QVERIFY(turtleIcon(2007).isNull());
        // The head of the upright turtle is at the top; turned right it is at the right.
        auto opaque = [](const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) > 0; };
        QVERIFY(opaque(turtleIcon(101), 16, 3));
        QVERIFY(!opaque(turtleIcon(101), 16, 30));
        QVERIFY(opaque(turtleIcon(2090), 28, 16));
        QVERIFY(!opaque(turtleIcon(2090), 1, 16));

        Rig rig;
        // A right turn of 90 swaps the picture to 2090. Walking 50 then runs from (100, 100) to
        // (150, 100), so its midpoint (125, 100) is black.
        rig.run(QStringLiteral("右へ　９０"));
        QCOMPARE(labelPicture(vel::TurtleImage(rig.engine)), turtleIcon(2090));
        rig.run(QStringLiteral("下げ\n前へ　５０"));
        QCOMPARE(at(drawing(rig), 125, 100), kBlack);
        QVERIFY(qAbs(number(rig, u"カメの横") - 150) < 0.01);
    }

    // The walk goes (100, 100) up to (100, 50), right to (150, 50), down to (150, 100) and left
    // back to the start. Each black check is the middle of one side, (125, 75) is the inside and
    // (90, 75) lies outside.
    void aSquareComesBackToItsStart() {
        Rig rig;
        rig.run(
            QStringLiteral("下げ\n前へ　５０\n右へ　９０\n前へ　５０\n右へ　９０\n前へ　５０\n右へ"
                           "　９０\n前へ　５０"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 100) < 0.01);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 100) < 0.01);
        const QImage img = drawing(rig);
        QCOMPARE(at(img, 100, 75), kBlack);
        QCOMPARE(at(img, 125, 50), kBlack);
        QCOMPARE(at(img, 150, 75), kBlack);
        QCOMPARE(at(img, 125, 100), kBlack);
        QCOMPARE(at(img, 125, 75), kWhite);
        QCOMPARE(at(img, 90, 75), kWhite);
    }

    void turningLeftPastAFullTurnDoesNotWrap() {
        Rig rig;
        // The start angle of 90 plus thirty left turns of 15 makes 540. The icon checks above
        // expect that value, not 180, to reach turtleIconId.
        for (int i = 0; i < 30; ++i) rig.run(QStringLiteral("左へ　１５"));
        // Heading 540 walks like heading 180: to the left.
        rig.run(QStringLiteral("前へ　４０"));
        // Heading left from x 100, a walk of 40 ends at x 60.
        QVERIFY(qAbs(number(rig, u"カメの横") - 60) < 0.01);
        QCOMPARE(labelPicture(vel::TurtleImage(rig.engine)), vel::graphics::turtleIcon(2270));
    }

    void aBranchingFigureReturnsToItsStart() {
        Rig rig;
        // The trunk runs from row 150 up to the fork at row 90. (86, 76) lies 14 pixels left of
        // and above the fork, about 20 along a 45-degree line, and (72, 62) lies about 40 along
        // it. (66, 56) lies beyond the branch's end.
        rig.run(QStringLiteral("位置は、１００，１５０\n下げ\n９０，１，９０で枝"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 100) < 0.01);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 150) < 0.01);
        const QImage img = drawing(rig);
        QCOMPARE(at(img, 100, 120), kBlack);  // trunk: 60 up
        QCOMPARE(at(img, 100, 91), kBlack);
        QCOMPARE(at(img, 100, 80), kWhite);  // nothing above the fork
        QVERIFY(blackNear(img, 86, 76));     // the left branch, 40 long at 45 degrees
        QVERIFY(blackNear(img, 114, 76));    // the right branch
        QVERIFY(blackNear(img, 72, 62));
        QCOMPARE(at(img, 66, 56), kWhite);  // it ends there
        // The heading is back to up: a walk goes straight up again.
        rig.run(QStringLiteral("上げ\n前へ　１０"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 100) < 0.01);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 140) < 0.01);
    }

    void aDepthZeroBranchIsOneTrunk() {
        Rig rig;
        rig.run(QStringLiteral("下げ\n６０，０，９０で枝"));
        const QImage img = drawing(rig);
        // The two checks place the trunk's top between rows 61 and 58, and the turtle comes back
        // to row 100 with no branches.
        QCOMPARE(at(img, 100, 61), kBlack);
        QCOMPARE(at(img, 100, 58), kWhite);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 100) < 0.01);
    }

    void aBranchTooDeepFails() {
        Rig rig;
        // A depth of 31 gives exactly one error, and row 80 of the trunk stays white, so the
        // failure comes before any stroke is drawn.
        rig.run(QStringLiteral("下げ\n６０，３１，９０で枝"));
        QCOMPARE(rig.ui.errors.size(), 1);
        QCOMPARE(at(drawing(rig), 100, 80), kWhite);
    }

    void headingItemIsACompassBearing() {
        Rig rig;
        // Bearing 90 faces right, so 30 steps take x from 100 to 130. Bearing 0 then faces up,
        // taking y from 100 to 70, and the picture follows the bearing each time.
        rig.run(QStringLiteral("向きは、９０\n前へ　３０"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 130) < 0.01);
        QCOMPARE(labelPicture(vel::TurtleImage(rig.engine)), vel::graphics::turtleIcon(2090));
        rig.run(QStringLiteral("向きは、０\n前へ　３０"));
        QVERIFY(qAbs(number(rig, u"カメの縦") - 70) < 0.01);
        QCOMPARE(labelPicture(vel::TurtleImage(rig.engine)), vel::graphics::turtleIcon(101));
    }

    void showAndHide() {
        Rig rig;
        // The window is shown so that isVisible reports the turtle itself. The turtle begins
        // hidden, and with nothing drawn the centre pixel is white again once it hides.
        rig.objects.window->show();
        QWidget* turtle = vel::TurtleImage(rig.engine);
        QVERIFY(!turtle->isVisible());
        rig.run(QStringLiteral("出て"));
        QVERIFY(turtle->isVisible());
        // The shown turtle is on the window's pixels, over the drawing.
        QVERIFY(at(rig.shown(), 100, 100) != kWhite);
        rig.run(QStringLiteral("隠れ"));
        QVERIFY(!turtle->isVisible());
        QCOMPARE(at(rig.shown(), 100, 100), kWhite);
    }

    void stampsPaintTheTurtlePicture() {
        Rig rig;
        rig.run(QStringLiteral("スタンプ"));
        const QImage icon = vel::graphics::turtleIcon(101);
        QImage img = drawing(rig);
        // Centred on the pen: the icon's pixels land at pen − 16.
        for (const QPoint p : {QPoint(16, 3), QPoint(16, 16), QPoint(10, 20)})
            if (qAlpha(icon.pixel(p)) == 255)
                QCOMPARE(at(img, 84 + p.x(), 84 + p.y()), (icon.pixel(p) & 0xFFFFFF) | 0xFF000000);
        QCOMPARE(at(img, 84 + 1, 84 + 1), kWhite);
        // Given a point, the stamp puts the icon's top-left corner there rather than centring it,
        // so the icon's centre pixel lands at (26, 26).
        rig.run(QStringLiteral("１０，１０へスタンプ"));
        img = drawing(rig);
        QCOMPARE(at(img, 10 + 16, 10 + 16), (icon.pixel(16, 16) & 0xFFFFFF) | 0xFF000000);
        // Twice the size, top-left at 120,120: the icon's centre pixel lands at 152.
        rig.run(QStringLiteral("２，２で大きくスタンプ、１２０，１２０へ"));
        rig.run(QStringLiteral("１２０，１２０へ２，２で大きくスタンプ"));
        img = drawing(rig);
        QCOMPARE(at(img, 120 + 32, 120 + 32), (icon.pixel(16, 16) & 0xFFFFFF) | 0xFF000000);
        QCOMPARE(at(img, 120 + 33, 120 + 33), (icon.pixel(16, 16) & 0xFFFFFF) | 0xFF000000);
        QCOMPARE(at(img, 120 + 32, 120 + 6), (icon.pixel(16, 3) & 0xFFFFFF) | 0xFF000000);
    }

    void positionOnAPictureObjectMovesOnlyThePen() {
        Rig rig;
        // The main target's centre is where the turtle already stands, so the first centre command
        // leaves the widget in place. Moving the pen to (10, 10) puts the 32-pixel widget at (−6,
        // −6). Once 絵1 is the target, its centre (40, 30) moves only the pen.
        rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 80, 60));
        QWidget* turtle = vel::TurtleImage(rig.engine);
        const QPoint before = turtle->pos();
        rig.run(QStringLiteral("位置は、中央"));
        QCOMPARE(turtle->pos(), before);
        rig.run(QStringLiteral("位置は、１０，１０"));
        QCOMPARE(turtle->pos(), QPoint(-6, -6));
        rig.objects.target = rig.objects.names.value(QStringLiteral("絵1"));
        rig.run(QStringLiteral("位置は、中央"));
        QVERIFY(qAbs(number(rig, u"カメの横") - 40) < 0.01);
        QVERIFY(qAbs(number(rig, u"カメの縦") - 30) < 0.01);
        QCOMPARE(turtle->pos(), QPoint(-6, -6));
    }

    void placeMovesTheTurtleIntoTheNewTarget() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(10, 10, 80, 60));
        QWidget* turtle = vel::TurtleImage(rig.engine);
        // The turtle widget is reparented into the picture. A walk of 10 then puts its centre at
        // (0, −10), ten up from the picture's origin.
        rig.run(QStringLiteral("場所は、絵1"));
        QCOMPARE(turtle->parentWidget(), pic);
        rig.run(QStringLiteral("下げ\n前へ　１０"));
        QCOMPARE(centreOf(turtle), QPoint(0, -10));
    }

    void advanceMovesAnObjectAlongTheHeading() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(50, 50, 20, 20));
        // From (50, 50), the forward step goes up to (50, 20), the right step goes to (70, 20),
        // and the back step lands at (60, 20). The unknown direction leaves the picture where it
        // is without an error: the only error counted comes from the missing 絵9.
        rig.run(QStringLiteral("絵1を前へ　３０だけ進"));
        QCOMPARE(pic->pos(), QPoint(50, 20));
        rig.run(QStringLiteral("絵1を右へ　２０だけ進"));
        QCOMPARE(pic->pos(), QPoint(70, 20));
        rig.run(QStringLiteral("絵1を後ろへ　１０だけ進"));
        QCOMPARE(pic->pos(), QPoint(60, 20));
        rig.run(QStringLiteral("絵1を斜めへ１０だけ進"));
        QCOMPARE(pic->pos(), QPoint(60, 20));
        // Nothing is drawn and the pen stays.
        QVERIFY(qAbs(number(rig, u"カメの横") - 100) < 0.01);
        rig.run(QStringLiteral("絵9を前へ　１０だけ進"));
        QCOMPARE(rig.ui.errors.size(), 1);
    }

    void shapeItemLoadsAPictureAndBackToTheTurtle() {
        Rig rig;
        QTemporaryDir dir;
        QImage pic(20, 10, QImage::Format_RGB32);
        pic.fill(Qt::green);
        const QString path = dir.filePath(QStringLiteral("shape.png"));
        QVERIFY(pic.save(path));
        // The loaded 20×10 picture survives the right turn of 45. A failed load reports one error
        // and keeps the last picture. Returning to the turtle gives the icon for the current
        // bearing 45, which is 2045.
        rig.run(QStringLiteral("形は、「%1」\n右へ　４５").arg(path));
        QWidget* turtle = vel::TurtleImage(rig.engine);
        QCOMPARE(labelPicture(turtle).size(), QSize(20, 10));
        rig.run(QStringLiteral("形は、「%1」").arg(dir.filePath(QStringLiteral("none.png"))));
        QCOMPARE(rig.ui.errors.size(), 1);
        QCOMPARE(labelPicture(turtle).size(), QSize(20, 10));
        rig.run(QStringLiteral("形は、カメ"));
        QCOMPARE(labelPicture(turtle), vel::graphics::turtleIcon(2045));
    }

    void eachLoadedWindowBringsItsOwnCentredTurtle() {
        Rig rig;
        QWidget* first = vel::TurtleImage(rig.engine);
        QWidget second;
        second.resize(300, 100);
        // The loaded window gets a new turtle, parented to it and centred at (150, 50), half of
        // 300×100, with the pen there too. Clearing the drawing target at the end keeps the rig
        // from pointing at `second` once that stack widget is destroyed.
        rig.objects.setDrawingTarget(&second);
        vel::windowLoaded(rig.engine, &second);
        QWidget* turtle = vel::TurtleImage(rig.engine);
        QVERIFY(turtle != first);
        QCOMPARE(turtle->parentWidget(), &second);
        QCOMPARE(centreOf(turtle), QPoint(150, 50));
        QCOMPARE(vel::PenPosition(&second), QPointF(150, 50));
        // The first window keeps its own turtle where it was.
        QCOMPARE(first->parentWidget(), rig.objects.window.get());
        QCOMPARE(centreOf(first), QPoint(100, 100));
        rig.objects.setDrawingTarget(nullptr);
    }

    void aTurtleNamedByTheObjectLayerIsUsed() {
        Rig rig;
        QLabel* image = rig.objects.addImage(QStringLiteral("カメ2"));
        // The adopted label receives icon 101 at once. Later turns and walks update it: it shows
        // 2090 and is centred at (120, 100).
        vel::setTurtleImage(rig.engine, image);
        QCOMPARE(vel::TurtleImage(rig.engine), image);
        QCOMPARE(labelPicture(image), vel::graphics::turtleIcon(101));
        rig.run(QStringLiteral("右へ　９０\n前へ　２０"));
        QCOMPARE(labelPicture(image), vel::graphics::turtleIcon(2090));
        QCOMPARE(centreOf(image), QPoint(120, 100));
    }
};

QTEST_MAIN(GraphicsTurtleTest)
#include "graphics_turtle_test.moc"
