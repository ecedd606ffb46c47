// Drawing statements on real widgets, checked pixel by pixel: circle, line,
// box, text, point, flood fill, clear, and the drawing surviving repaints and
// resizes.
#include <QComboBox>
#include <QListWidget>
#include <QtTest>

#include "graphics_harness.h"

using vel::testing::Rig;

namespace {

// Opaque colours as qRgb builds them, with alpha 0xFF.
const QRgb kWhite = qRgb(255, 255, 255), kBlack = qRgb(0, 0, 0), kRed = qRgb(255, 0, 0),
           kBlue = qRgb(0, 0, 255);

// Keeps the RGB bits and forces full alpha, so a pixel read from an image with another alpha still
// compares equal to the constants; for example 0x00FF0000 becomes 0xFFFF0000, which is kRed.
QRgb at(const QImage& img, int x, int y) {
    return (img.pixel(x, y) & 0xFFFFFF) | 0xFF000000;
}

}  // namespace

class GraphicsDrawingTest : public QObject {
    Q_OBJECT
  private slots:
    // From 10,10 at size 50 by 40, the circle's box spans x 10..59 and y 10..49, so the checks sit
    // one pixel inside and outside each end, in row 29 and column 34.
    void circleFillsItsBoundingBoxAndKeepsThePen() {
        Rig rig;
        rig.run(QStringLiteral("色は、赤\n10，10から50，40で円"));
        const QImage img = rig.shown();
        // Left and right ends in the middle row, top and bottom in the middle column.
        QCOMPARE(at(img, 10, 29), kRed);
        QCOMPARE(at(img, 9, 29), kWhite);
        QCOMPARE(at(img, 59, 29), kRed);
        QCOMPARE(at(img, 60, 29), kWhite);
        QCOMPARE(at(img, 34, 10), kRed);
        QCOMPARE(at(img, 34, 9), kWhite);
        QCOMPARE(at(img, 34, 49), kRed);
        QCOMPARE(at(img, 34, 50), kWhite);
        // An outline only: the centre stays white; the pen did not move.
        QCOMPARE(at(img, 34, 29), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの横")), QStringLiteral("10"));
        QCOMPARE(rig.value(QStringLiteral("カメの縦")), QStringLiteral("10"));
    }

    // Without a start the circle starts at the pen, 30,40, so the 20 by 20 box spans x 30..49 and
    // y 40..59, with its centre near 39,49.
    void filledCircleWithoutFromStartsAtThePen() {
        Rig rig;
        rig.run(QStringLiteral("位置は、３０，４０\n色は、青\n20，20で塗りつぶして円"));
        const QImage img = rig.shown();
        QCOMPARE(at(img, 39, 49), kBlue);  // the centre is filled
        QCOMPARE(at(img, 30, 49), kBlue);
        QCOMPARE(at(img, 29, 49), kWhite);
        QCOMPARE(at(img, 49, 49), kBlue);
        QCOMPARE(at(img, 50, 49), kWhite);
    }

    // From 20,30 to 120,80 the midpoint is 70,55; 70,30 is off the line.
    void lineDrawsBothEndsAndLeavesThePenAtItsEnd() {
        Rig rig;
        rig.run(QStringLiteral("20，30から120，80で線"));
        const QImage img = rig.shown();
        QCOMPARE(at(img, 20, 30), kBlack);
        QCOMPARE(at(img, 120, 80), kBlack);
        QCOMPARE(at(img, 70, 55), kBlack);
        QCOMPARE(at(img, 70, 30), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの横")), QStringLiteral("120"));
        QCOMPARE(rig.value(QStringLiteral("カメの縦")), QStringLiteral("80"));
        // The pen position read straight from the window matches the script's members.
        QCOMPARE(vel::PenPosition(rig.objects.window.get()), QPointF(120, 80));
        // The next line starts where the last one ended.
        rig.run(QStringLiteral("120，150で線"));
        // The line from 120,80 to 120,150 passes through 120,115.
        QCOMPARE(at(rig.shown(), 120, 115), kBlack);
    }

    // Position plus size gives the far corner: 10,10 and 30 by 20 reach 40,30 inclusive, and the
    // pen moves to that corner.
    void boxOutlineAndFilledInBothCornerForms() {
        Rig rig;
        rig.run(QStringLiteral("10，10から30，20で四角形"));
        QImage img = rig.shown();
        QCOMPARE(at(img, 10, 10), kBlack);
        QCOMPARE(at(img, 40, 30), kBlack);
        QCOMPARE(at(img, 25, 10), kBlack);
        QCOMPARE(at(img, 25, 20), kWhite);
        QCOMPARE(at(img, 41, 31), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの横")), QStringLiteral("40"));
        // The へ corner wins over the size.
        rig.run(QStringLiteral("色は、赤\n100，100から5，5で塗りつぶして150，120へ四角形"));
        img = rig.shown();
        QCOMPARE(at(img, 100, 100), kRed);
        QCOMPARE(at(img, 125, 110), kRed);
        QCOMPARE(at(img, 150, 120), kRed);
        QCOMPARE(at(img, 151, 121), kWhite);
        QCOMPARE(at(img, 99, 110), kWhite);
    }

    // Each write moves the pen right by the text's width and keeps its row, so two equal texts
    // advance by equal amounts.
    void textContinuesOnTheSameLine() {
        Rig rig;
        rig.run(QStringLiteral("位置は、１０，１０\n「あいう」を書け"));
        const double first = rig.value(QStringLiteral("カメの横")).toDouble();
        QVERIFY(first > 10);
        QCOMPARE(rig.value(QStringLiteral("カメの縦")), QStringLiteral("10"));
        rig.run(QStringLiteral("「あいう」を書け"));
        const double second = rig.value(QStringLiteral("カメの横")).toDouble();
        QCOMPARE(second - first, first - 10);
        // Something was written between the start and the pen, nothing after it.
        const QImage img = rig.shown();
        const QFontMetrics fm(rig.objects.window->font());
        // Scans columns x0 up to x1 - 1 over one font line height from row 10 for any pixel that
        // is not white.
        auto inked = [&](int x0, int x1) {
            for (int x = x0; x < x1; ++x)
                for (int y = 10; y < 10 + fm.height(); ++y)
                    if (at(img, x, y) != kWhite) return true;
            return false;
        };
        QVERIFY(inked(10, static_cast<int>(first)));
        QVERIFY(inked(static_cast<int>(first), static_cast<int>(second)));
        // The two-pixel gap after the pen leaves room for glyph overhang.
        QVERIFY(!inked(static_cast<int>(second) + 2, 199));
    }

    // A point given a colour also makes that the drawing colour, so the next point without one is
    // red too.
    void pointWithColourOrPositionOnly() {
        Rig rig;
        rig.run(QStringLiteral("50，60へ赤で点"));
        QImage img = rig.shown();
        QCOMPARE(at(img, 50, 60), kRed);
        QCOMPARE(at(img, 51, 60), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの色")), QStringLiteral("&hFF0000"));
        rig.run(QStringLiteral("70，80で点"));
        img = rig.shown();
        QCOMPARE(at(img, 70, 80), kRed);
        QCOMPARE(rig.value(QStringLiteral("カメの横")), QStringLiteral("70"));
        // A wide pen makes a wide point.
        rig.run(QStringLiteral("太さは、７\n100，100で点"));
        img = rig.shown();
        // A width of 7 reaches 2 pixels from the centre but not 6.
        QCOMPARE(at(img, 102, 100), kRed);
        QCOMPARE(at(img, 100, 102), kRed);
        QCOMPARE(at(img, 106, 100), kWhite);
    }

    // The fill from 30,30 covers the inside of the box, 11..59, but stops at the black border at
    // 10 and 60.
    void floodFillFillsOnlyTheConnectedArea() {
        Rig rig;
        rig.run(QStringLiteral("10，10から50，50で四角形\n30，30へ青で塗れ"));
        QImage img = rig.shown();
        QCOMPARE(at(img, 30, 30), kBlue);
        QCOMPARE(at(img, 11, 11), kBlue);
        QCOMPARE(at(img, 59, 59), kBlue);
        QCOMPARE(at(img, 10, 10), kBlack);  // the border keeps its colour
        QCOMPARE(at(img, 60, 30), kBlack);
        QCOMPARE(at(img, 70, 70), kWhite);  // outside stays white
        QCOMPARE(at(img, 5, 30), kWhite);
        // Without a colour the drawing colour fills, at the pen.
        rig.run(QStringLiteral("色は、赤\n位置は、１５０，１５０\n塗れ"));
        img = rig.shown();
        QCOMPARE(at(img, 150, 150), kRed);
        QCOMPARE(at(img, 5, 5), kRed);
        QCOMPARE(at(img, 30, 30), kBlue);
    }

    void pixelColourFunctionReadsTheTarget() {
        Rig rig;
        rig.run(QStringLiteral("色は、赤\n20，20から10，10で塗りつぶして四角形"));
        // The filled box spans 20..29, so 25,25 is red and 5,5 is white.
        QCOMPARE(rig.value(QStringLiteral("色（25，25）")), QStringLiteral("&hFF0000"));
        QCOMPARE(rig.value(QStringLiteral("色（5，5）")), QStringLiteral("&hFFFFFF"));
        // With the pen at 22,22, the point 0,0 reads red, so the reading follows the pen. 500,5
        // lies off the target and gives &hFFFFFFFF, which differs from white.
        rig.run(QStringLiteral("位置は、２２，２２"));
        QCOMPARE(rig.value(QStringLiteral("色（0，0）")), QStringLiteral("&hFF0000"));
        QCOMPARE(rig.value(QStringLiteral("色（500，5）")), QStringLiteral("&hFFFFFFFF"));
    }

    void clearEmptiesTheTargetAndCentresThePen() {
        Rig rig;
        // After clear the pen reads 100,100 and the width is back to 1.
        rig.run(QStringLiteral("太さは、５\n10，10から100，100で線\nクリア"));
        const QImage img = rig.shown();
        QCOMPARE(at(img, 50, 50), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの横")), QStringLiteral("100"));
        QCOMPARE(rig.value(QStringLiteral("カメの縦")), QStringLiteral("100"));
        // The line width is back to 1.
        rig.run(QStringLiteral("10，20から100，20で線"));
        const QImage thin = rig.shown();
        QCOMPARE(at(thin, 50, 20), kBlack);
        // A width of 1 leaves the rows above and below the line white.
        QCOMPARE(at(thin, 50, 21), kWhite);
        QCOMPARE(at(thin, 50, 19), kWhite);
    }

    void clearOfRandomAndErrorLeavesTheDrawing() {
        Rig rig;
        rig.run(QStringLiteral("10，10から100，10で線\n前へ"));
        // The statement with no operand fails and sets an error number, which the clear statements
        // reset without touching the drawing.
        QVERIFY(rig.engine.errorNumber != 0);
        rig.run(QStringLiteral("エラーをクリア\n乱数をクリア"));
        QCOMPARE(rig.engine.errorNumber, 0);
        QVERIFY(rig.engine.lastErrorMessage.isEmpty());
        QCOMPARE(at(rig.shown(), 50, 10), kBlack);
    }

    void withoutATargetSomeStatementsSkipAndSomeFail() {
        Rig rig;
        QObject notAWidget;
        // A plain QObject is no widget, so there is nothing to draw on.
        rig.objects.target = &notAWidget;
        // Circle, line, box, text and point skip silently.
        rig.run(QStringLiteral("10，10で円\n10，10で線\n10，10で四角形\n「あ」を書け\n10，10で点"));
        QVERIFY(rig.ui.errors.isEmpty());
        // Stamp, large stamp, flood fill and clear end with a report.
        rig.run(QStringLiteral("スタンプ\n２，２で大きくスタンプ\n塗れ\nクリア"));
        // One report for each of the four statements, and the last error number is 999.
        QCOMPARE(rig.ui.errors.size(), 4);
        QCOMPARE(rig.engine.errorNumber, 999);
    }

    void clearOfControlsEmptiesThem() {
        Rig rig;
        auto* list = new QListWidget(rig.objects.window.get());
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        rig.objects.names.insert(QStringLiteral("リスト1"), list);
        auto* combo = new QComboBox(rig.objects.window.get());
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        rig.objects.names.insert(QStringLiteral("選択リスト1"), combo);
        // The image is registered so clearing it fails with 999; clearing an unregistered name
        // fails with 104 instead.
        rig.objects.addImage(QStringLiteral("イメージ1"));
        rig.run(QStringLiteral("リスト1をクリア\n選択リスト1をクリア"));
        QCOMPARE(list->count(), 0);
        QCOMPARE(combo->count(), 0);
        QVERIFY(rig.ui.errors.isEmpty());
        // An image control has nothing to clear; an unknown name is reported.
        rig.run(QStringLiteral("イメージ1をクリア"));
        QCOMPARE(rig.engine.errorNumber, 999);
        rig.run(QStringLiteral("リスト9をクリア"));
        QCOMPARE(rig.engine.errorNumber, 104);
        // A picture object loses its drawing and its line width.
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(0, 0, 50, 50));
        // Clearing the picture also resets its width from 4 to 1, so the later line at row 30 is
        // one pixel thick.
        rig.run(QStringLiteral("場所は、絵1\n太さは、４\n0，10から49，10で線\n絵1をクリア"));
        QCOMPARE(at(pic->grab().toImage(), 20, 10), kWhite);
        rig.run(QStringLiteral("0，30から49，30で線"));
        QCOMPARE(at(pic->grab().toImage(), 20, 30), kBlack);
        QCOMPARE(at(pic->grab().toImage(), 20, 31), kWhite);
    }

    void drawingSurvivesRepaintAndResize() {
        Rig rig;
        // The window must be shown and exposed for repaint and resize to go through real paint
        // events.
        rig.objects.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.objects.window.get()));
        rig.run(QStringLiteral("色は、赤\n10，10から150，150で線"));
        rig.objects.window->repaint();
        QCOMPARE(at(rig.shown(), 80, 80), kRed);
        rig.objects.window->resize(320, 260);
        QCoreApplication::processEvents();
        rig.objects.window->repaint();
        QImage img = rig.shown();
        // The grabbed image follows the new size, and the drawing made before the resize is still
        // there.
        QCOMPARE(img.size(), QSize(320, 260));
        QCOMPARE(at(img, 80, 80), kRed);
        QCOMPARE(at(img, 300, 240), kWhite);
        // Drawing reaches the grown area; a smaller window keeps what it hides.
        rig.run(QStringLiteral("150，150から300，240で線"));
        // Shrinking to 100 by 100 hides the end of the new line; growing back must show it again.
        rig.objects.window->resize(100, 100);
        QCoreApplication::processEvents();
        rig.objects.window->resize(320, 260);
        QCoreApplication::processEvents();
        img = rig.shown();
        QCOMPARE(at(img, 300, 240), kRed);
        QCOMPARE(at(img, 80, 80), kRed);
    }

    void drawingOnAPictureObjectThroughThePlaceItem() {
        Rig rig;
        QWidget* pic = rig.objects.addPicture(QStringLiteral("絵1"), QRect(100, 100, 60, 40));
        rig.run(QStringLiteral("場所は、絵1\n0，0から59，39で線"));
        const QImage p = pic->grab().toImage();
        QCOMPARE(at(p, 0, 0), kBlack);
        QCOMPARE(at(p, 59, 39), kBlack);
        // The window itself is untouched under the picture's line.
        rig.objects.target = rig.objects.window.get();
        QCOMPARE(rig.value(QStringLiteral("色（50，50）")), QStringLiteral("&hFFFFFF"));
        // An unknown place is reported and the target stays.
        rig.run(QStringLiteral("場所は、絵9"));
        QVERIFY(!rig.ui.errors.isEmpty());
        // The failed place statement leaves the window as the drawing target.
        QCOMPARE(rig.objects.drawingTarget(), rig.objects.window.get());
    }

    void aNewRunStartsWithACleanWindow() {
        Rig rig;
        rig.run(QStringLiteral("色は、赤\n10，10から100，100で線"));
        QCOMPARE(at(rig.shown(), 50, 50), kRed);
        // A new run with an empty script clears the window and resets the drawing colour to black.
        rig.engine.run(QString(), vel::Engine::accessNumberOfToday(), QString(), false);
        QCOMPARE(at(rig.shown(), 50, 50), kWhite);
        QCOMPARE(rig.value(QStringLiteral("カメの色")), QStringLiteral("&h000000"));
    }
};

QTEST_MAIN(GraphicsDrawingTest)
#include "graphics_drawing_test.moc"
