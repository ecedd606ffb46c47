// List views, trees and toolbars as real widgets: pictures made by
// ImageMagick, clicks, keys and label edits driven with QTest, grabbed
// pixels, and the Japanese fonts checked against fontconfig.
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include "objects/runtime_controls.h"
#include "objects_harness.h"

using namespace vel;
using vel::testing::procShowingNameAndObject;
using vel::testing::Runtime;

namespace {

// A procedure that shows a label of its own and the event object's name, for
// names that hold "＆".
QString procShowingLabelAndObject(const QString& name, const QString& label) {
    // Builds the source text of a procedure that displays the label joined with the event object's
    // name. The result ends with 終わり so it can be appended after other script text.
    return QStringLiteral("手順は　") + name + QStringLiteral("\n「") + label +
           QStringLiteral("」＆このオブジェクト名を表示\n終わり\n");
}

// Builds the expected message for a procedure that displays a prefix followed directly by an
// object name, with nothing between them.
QString shown(const QString& name, const QString& object) {
    return name + object;
}

// Runs ImageMagick's convert; fails the test when it cannot.
bool convert(const QStringList& args) {
    // waitForFinished returns false when convert cannot start, so a missing tool fails the test
    // too. It also fails when convert runs longer than 20 seconds or exits with a non-zero code.
    QProcess p;
    p.start(QStringLiteral("convert"), args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Counts strongly red pixels, with each channel held to fixed thresholds. The loops run to
// bottom() and right() inclusive, so the whole QRect is covered.
int redPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 220 && c.green() < 40 && c.blue() < 40) ++n;
        }
    return n;
}

// fc-list prints a line for each font, and a line may list several family names split by commas.
// Both levels are split here. If fc-list fails, the list is empty and every later check against it
// fails.
QStringList fontconfigJapaneseFamilies() {
    QProcess p;
    p.start(QStringLiteral("fc-list"), {QStringLiteral(":lang=ja"), QStringLiteral("family")});
    p.waitForFinished(20000);
    QStringList families;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        for (const QString& f : line.split(u','))
            if (!f.trimmed().isEmpty()) families << f.trimmed();
    return families;
}

// Where a view draws the check box of an item shown in `rect`.
QRect checkIndicator(QAbstractItemView* view, const QRect& rect) {
    // Builds the style option the view would use for a checkable item in rect, then asks the
    // view's style where the box goes. Clicks then land on the indicator under any style.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = rect;
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
}

// The drag-enter and the drop are sent synchronously at (5,5) with a copy action. That is why the
// shared mime data can be deleted once both have returned.
void dropFiles(QWidget* target, const QStringList& files) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    delete data;
}

// Draws text centred in black on a white 40×40 image. Tests compare this picture for a real
// character with the one for U+FFFF to tell a real glyph from a fallback.
QImage glyphImage(const QFont& font, const QString& text) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, text);
    return image;
}

}  // namespace

// The image files are made once in initTestCase and shared by every slot. Each slot still builds
// its own Runtime.
class ViewsTest : public QObject {
    Q_OBJECT
  private:
    QTemporaryDir dir_;
    // Paths of the 16-pixel blue PNG, the 32-pixel green PNG, a two-image icon made from both, a
    // 32-pixel red PNG, and a broken file.
    QString png16_, png32_, ico_, red_, bad_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        png16_ = dir_.filePath(QStringLiteral("blue16.png"));
        png32_ = dir_.filePath(QStringLiteral("green32.png"));
        ico_ = dir_.filePath(QStringLiteral("two.ico"));
        red_ = dir_.filePath(QStringLiteral("red.png"));
        bad_ = dir_.filePath(QStringLiteral("bad.png"));
        QVERIFY(convert(
            {QStringLiteral("-size"), QStringLiteral("16x16"), QStringLiteral("xc:blue"), png16_}));
        QVERIFY(convert({QStringLiteral("-size"), QStringLiteral("32x32"),
                         QStringLiteral("xc:green"), png32_}));
        // The icon file holds both the 16×16 blue image and the 32×32 green one, so a small or
        // large image can be picked from it.
        QVERIFY(convert({png16_, png32_, ico_}));
        QVERIFY(convert(
            {QStringLiteral("-size"), QStringLiteral("32x32"), QStringLiteral("xc:red"), red_}));
        // A file that claims to be PNG and is not.
        QFile bad(bad_);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The file starts with a fixed header and is followed by 40 bytes of 'x'.
        bad.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    }

    // ---------------------------------------------------------------- pictures

    void aTreeLoadsEachSpecificationOnce() {
        // The tree's picture numbers start at 2. "a" and "b" use the same file and share picture
        // 2, because the file is loaded once. The small image of the icon file becomes picture 3,
        // so the list holds 3 entries.
        Runtime rt;
        rt.run(QStringLiteral("ツリービュー１を作る\n"
                              "「a」をツリービュー１に「%1」で追加\n"
                              "「b」をツリービュー１に「%1」で追加\n"
                              "「c」をツリービュー１に「%2,0,小」で追加\n")
                   .arg(png16_, ico_));
        VERIFY_NO_ERRORS(rt);
        auto* tree = rt.widget<VELTreeView>(QStringLiteral("ツリービュー1"));
        QVERIFY(tree);
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の1番目の絵")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の2番目の絵")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の3番目の絵")), QStringLiteral("3"));
        QCOMPARE(tree->images->count(), 3);
        QCOMPARE(tree->images->image(3).size(), QSize(16, 16));
        // The small picture of the icon file is its 16-pixel image: blue.
        QCOMPARE(tree->images->image(3).toImage().pixelColor(8, 8), QColor(Qt::blue));
        // After clearing, nodes with pictures are added again.
        rt.exec(QStringLiteral("ツリービュー１をクリア\n「d」をツリービュー１に「%1」で追加")
                    .arg(png16_));
        VERIFY_NO_ERRORS(rt);
        // After clearing, the next picture is numbered 2 again, so the list is reset and the
        // pictures are not appended after the old ones.
        QCOMPARE(tree->nodes.size(), 1);
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の1番目の絵")), QStringLiteral("2"));
    }

    // An icon specification loads into both lists at number 2: the 32-pixel green image (Qt's
    // green is 0,128,0) into large and the 16-pixel blue one into small. The second item reuses
    // it, so each list holds 2.
    void aListViewLoadsLargeAndSmallPictures() {
        Runtime rt;
        rt.run(QStringLiteral("リストビュー１を作る\n"
                              "「a」をリストビュー１に「%1,0」で追加\n"
                              "「b」をリストビュー１に「%1,0」で追加\n")
                   .arg(ico_));
        VERIFY_NO_ERRORS(rt);
        auto* v = rt.widget<VELListView>(QStringLiteral("リストビュー1"));
        QCOMPARE(v->large->count(), 2);
        QCOMPARE(v->small->count(), 2);
        QCOMPARE(v->large->image(2).toImage().pixelColor(16, 16), QColor(0, 128, 0));
        QCOMPARE(v->small->image(2).toImage().pixelColor(8, 8), QColor(Qt::blue));
        QCOMPARE(rt.value(QStringLiteral("リストビュー１の2番目の大きいアイコン")),
                 QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("リストビュー１の2番目の小さいアイコン")),
                 QStringLiteral("2"));
        // Clearing leaves both lists with the window's icon alone.
        rt.exec(QStringLiteral("リストビュー１をクリア"));
        QCOMPARE(v->large->count(), 1);
        QCOMPARE(v->small->count(), 1);
    }

    // Toolbar picture numbers start at 1. Each image keeps its own size, 32 and 16 pixels, and a
    // button's tooltip is its caption.
    void aToolbarListStartsAtOneAndKeepsSizes() {
        Runtime rt;
        rt.run(QStringLiteral("ツールバー１を作る\n"
                              "「開く」をツールバー１に「%1」で追加\n"
                              "「保存」をツールバー１に「%2」で追加\n")
                   .arg(png32_, png16_));
        VERIFY_NO_ERRORS(rt);
        auto* bar = rt.widget<VELToolbar>(QStringLiteral("ツールバー1"));
        QCOMPARE(rt.value(QStringLiteral("ツールバー１の1番目の絵")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("ツールバー１の2番目の絵")), QStringLiteral("2"));
        QCOMPARE(bar->images->image(1).size(), QSize(32, 32));
        QCOMPARE(bar->images->image(2).size(), QSize(16, 16));
        QCOMPARE(bar->button(1)->toolTip(), QStringLiteral("開く"));
    }

    // The broken file gives one report containing "502" for each of the three controls, and the
    // missing file gives one report that names it. None of the four statements adds an item, node
    // or button.
    void anUnreadablePictureAddsNothingWithOneReport() {
        Runtime rt;
        rt.run(QStringLiteral("リストビュー１を作る\nツリービュー１を作る\nツールバー１を作る\n"
                              "「a」をリストビュー１に「%1」で追加\n"
                              "「a」をツリービュー１に「%1」で追加\n"
                              "「a」をツールバー１に「%1」で追加\n"
                              "「b」をツリービュー１に「%2」で追加\n")
                   .arg(bad_, dir_.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(rt.host.errors.size(), 4);
        for (int i = 0; i < 3; ++i)
            QVERIFY2(rt.host.errors[i].contains(u"502"), qPrintable(rt.host.errors[i]));
        QVERIFY(rt.host.errors[3].contains(QStringLiteral("missing.png")));
        QCOMPARE(rt.widget<VELListView>(QStringLiteral("リストビュー1"))->count(), 0);
        QCOMPARE(rt.widget<VELTreeView>(QStringLiteral("ツリービュー1"))->nodes.size(), 0);
        QCOMPARE(rt.widget<VELToolbar>(QStringLiteral("ツールバー1"))->buttons.size(), 0);
    }

    void aRedIconShowsAtTheItemInViewsZeroAndThree() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nリストビュー１を作る\n"
                              "リストビュー１の大きさは、300，200\n"
                              "「名前」をリストビュー１にカラムとして追加\n"
                              "「赤い」をリストビュー１に「%1」で追加\n")
                   .arg(red_));
        VERIFY_NO_ERRORS(rt);
        auto* v = rt.widget<VELListView>(QStringLiteral("リストビュー1"));
        QVERIFY(QTest::qWaitForWindowExposed(v->window()));
        // In the default view, the red icon must fill more than three quarters of 32×32 = 768
        // pixels inside the item's rect, and there must be no red anywhere else.
        const QModelIndex first = v->model->index(0, 0);
        QRect at = v->list->visualRect(first);
        QImage grab = v->list->viewport()->grab().toImage();
        QVERIFY2(redPixels(grab, at) > 32 * 32 * 3 / 4, "no 32-pixel red icon at the item");
        QCOMPARE(redPixels(grab, grab.rect()), redPixels(grab, at));
        rt.exec(QStringLiteral("リストビュー１の見た目は、「詳細」"));
        // processEvents lets the view switch to details before it is grabbed. There the small icon
        // must give between 192 and 256 red pixels.
        QCoreApplication::processEvents();
        at = v->details->visualRect(first);
        grab = v->details->viewport()->grab().toImage();
        const int red = redPixels(grab, at);
        QVERIFY2(red > 16 * 16 * 3 / 4 && red <= 16 * 16, qPrintable(QString::number(red)));
    }

    // ---------------------------------------------------------------- events

    void clicksOnItemsHeadersAndChecks() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nリストビュー１を作る\n"
                              "リストビュー１の大きさは、300，200\n"
                              "リストビュー１の見た目は、「詳細」\n"
                              "リストビュー１のチェックボックスは、1\n"
                              "「名前」をリストビュー１にカラムとして追加\n"
                              "「a」をリストビュー１に追加\n") +
               procShowingNameAndObject(QStringLiteral("リストビュー１をクリック")) +
               procShowingNameAndObject(QStringLiteral("リストビュー１の項目名前をクリック")) +
               procShowingNameAndObject(QStringLiteral("リストビュー１をチェック")));
        VERIFY_NO_ERRORS(rt);
        auto* v = rt.widget<VELListView>(QStringLiteral("リストビュー1"));
        QVERIFY(QTest::qWaitForWindowExposed(v->window()));
        const QRect item = v->details->visualRect(v->model->index(0, 0));
        QTest::mouseClick(v->details->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(rt.takeMessages(), QStringList{shown(QStringLiteral("リストビュー１をクリック"),
                                                      QStringLiteral("リストビュー１"))});
        QHeaderView* header = v->details->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionPosition(0) + 10, header->height() / 2));
        QCOMPARE(rt.takeMessages(),
                 QStringList{shown(QStringLiteral("リストビュー１の項目名前をクリック"),
                                   QStringLiteral("リストビュー１"))});
        QTest::mouseClick(v->details->viewport(), Qt::LeftButton, {},
                          checkIndicator(v->details, item).center());
        QCOMPARE(rt.value(QStringLiteral("リストビュー１の1番目のチェック")), QStringLiteral("1"));
        QVERIFY(rt.takeMessages().contains(
            shown(QStringLiteral("リストビュー１をチェック"), QStringLiteral("リストビュー１"))));
        // Checking from the script is no user's tick.
        rt.exec(QStringLiteral("リストビュー１の1番目のチェックは、0"));
        QCOMPARE(rt.takeMessages(), QStringList());
    }

    // One click on a node gives exactly one click message and selects 果物. Right and Left then
    // expand and collapse the node, and each raises its own event.
    void aNodeClickRunsOnceAndExpandingIsReported() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nツリービュー１を作る\n"
                              "「果物」をツリービュー１に追加\n"
                              "「りんご」をツリービュー１の「果物」に追加\n") +
               procShowingNameAndObject(QStringLiteral("ツリービュー１をクリック")) +
               procShowingNameAndObject(QStringLiteral("ツリービュー１を展開")) +
               procShowingNameAndObject(QStringLiteral("ツリービュー１を折りたたむ")));
        VERIFY_NO_ERRORS(rt);
        auto* tree = rt.widget<VELTreeView>(QStringLiteral("ツリービュー1"));
        QVERIFY(QTest::qWaitForWindowExposed(tree->window()));
        const QRect node = tree->visualItemRect(tree->node(1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
        QCOMPARE(rt.takeMessages(), QStringList{shown(QStringLiteral("ツリービュー１をクリック"),
                                                      QStringLiteral("ツリービュー１"))});
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の選択")), QStringLiteral("果物"));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(rt.takeMessages().contains(
            shown(QStringLiteral("ツリービュー１を展開"), QStringLiteral("ツリービュー１"))));
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(rt.takeMessages().contains(
            shown(QStringLiteral("ツリービュー１を折りたたむ"), QStringLiteral("ツリービュー１"))));
    }

    // The tree's tick reads back as "True", where the list view gives "1". Dropped files reach the
    // tree's drop procedure and 〈ドロップされたファイル〉 joins them with commas. The toolbar takes drops as
    // well.
    void nodeTicksAndDroppedFiles() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nツリービュー１を作る\nツールバー１を作る\n"
                              "ツリービュー１の位置は、0，40\n"
                              "ツリービュー１のチェックボックスは、1\n"
                              "「果物」をツリービュー１に追加\n") +
               procShowingNameAndObject(QStringLiteral("ツリービュー１をチェック")) +
               procShowingLabelAndObject(QStringLiteral("ツリービュー１にドラッグ＆ドロップ"),
                                         QStringLiteral("落")) +
               procShowingLabelAndObject(QStringLiteral("ツールバー１にドラッグ＆ドロップ"),
                                         QStringLiteral("落")));
        VERIFY_NO_ERRORS(rt);
        auto* tree = rt.widget<VELTreeView>(QStringLiteral("ツリービュー1"));
        QVERIFY(QTest::qWaitForWindowExposed(tree->window()));
        QVERIFY(tree->acceptDrops());
        const QRect node = tree->visualItemRect(tree->node(1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          checkIndicator(tree, node).center());
        QCOMPARE(rt.value(QStringLiteral("ツリービュー１の1番目のチェック")),
                 QStringLiteral("True"));
        QVERIFY(rt.takeMessages().contains(
            shown(QStringLiteral("ツリービュー１をチェック"), QStringLiteral("ツリービュー１"))));
        dropFiles(tree->viewport(), {QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")});
        QCOMPARE(rt.takeMessages(),
                 QStringList{shown(QStringLiteral("落"), QStringLiteral("ツリービュー１"))});
        QCOMPARE(rt.value(QStringLiteral("ドロップされたファイル")),
                 QStringLiteral("/tmp/a.txt,/tmp/b.txt"));
        dropFiles(rt.widget(QStringLiteral("ツールバー1")), {QStringLiteral("/tmp/c.txt")});
        QCOMPARE(rt.takeMessages(),
                 QStringList{shown(QStringLiteral("落"), QStringLiteral("ツールバー１"))});
    }

    // Only buttons 1 and 3 have procedures, so clicking button 2 reports nothing. Buttons 2 and 3
    // have style 2 and form a group, so after clicking 2 and then 3 only 3 stays down.
    void toolbarButtonsReportTheirNumberAndToggle() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nツールバー１を作る\n"
                              "「開く」をツールバー１に追加\n"
                              "「A」をツールバー１に追加\n「B」をツールバー１に追加\n"
                              "ツールバー１の2番目のスタイルは、2\n"
                              "ツールバー１の3番目のスタイルは、2\n") +
               procShowingNameAndObject(QStringLiteral("ツールバー１の3番目のボタンをクリック")) +
               procShowingNameAndObject(QStringLiteral("ツールバー１の1番目のボタンをクリック")));
        VERIFY_NO_ERRORS(rt);
        auto* bar = rt.widget<VELToolbar>(QStringLiteral("ツールバー1"));
        QVERIFY(QTest::qWaitForWindowExposed(bar->window()));
        // The docked toolbar fills the window's width and follows it when the window is resized to
        // 500.
        QCOMPARE(bar->width(), bar->window()->width());
        QTest::mouseClick(bar->button(1), Qt::LeftButton);
        QTest::mouseClick(bar->button(2), Qt::LeftButton);
        QTest::mouseClick(bar->button(3), Qt::LeftButton);
        QCOMPARE(rt.takeMessages(),
                 (QStringList{shown(QStringLiteral("ツールバー１の1番目のボタンをクリック"),
                                    QStringLiteral("ツールバー１")),
                              shown(QStringLiteral("ツールバー１の3番目のボタンをクリック"),
                                    QStringLiteral("ツールバー１"))}));
        // Style 2: the group keeps one button down.
        QVERIFY(bar->button(3)->isChecked());
        QVERIFY(!bar->button(2)->isChecked());
        // Docked, it follows the window's width.
        bar->window()->resize(500, 300);
        QCOMPARE(bar->width(), 500);
    }

    // In a 200-pixel window, eight buttons do not fit in one row. Button 8 is hidden and appears
    // as the last entry of the overflow menu.
    void aNarrowToolbarOverflowsOrWraps() {
        Runtime rt;
        QString script = QStringLiteral(
            "ウィンドウを作る\nウィンドウの大きさは、200，200\n"
            "ツールバー１を作る\n");
        for (int i = 1; i <= 8; ++i)
            script += QStringLiteral("「ボタン%1」をツールバー１に追加\n").arg(i);
        rt.run(script);
        VERIFY_NO_ERRORS(rt);
        auto* bar = rt.widget<VELToolbar>(QStringLiteral("ツールバー1"));
        QVERIFY(QTest::qWaitForWindowExposed(bar->window()));
        const int oneRow = bar->height();
        QVERIFY(!bar->button(8)->isVisible());
        QToolButton* overflow = bar->overflowButton();
        QVERIFY(overflow && overflow->isVisible() && overflow->menu());
        QVERIFY(!overflow->menu()->actions().isEmpty());
        QCOMPARE(overflow->menu()->actions().last()->text(), QStringLiteral("ボタン8"));
        // With wrapping on, the overflow button hides and all eight buttons show on more rows. The
        // bar grows taller than one row, and the last button ends inside it.
        rt.exec(QStringLiteral("ツールバー１の折り返しは、1"));
        QVERIFY(!overflow->isVisible());
        for (int i = 1; i <= 8; ++i) QVERIFY(bar->button(i)->isVisible());
        QVERIFY(bar->height() > oneRow);
        QVERIFY(bar->button(8)->geometry().bottom() < bar->height());
    }

    // A 16×16 transparent image gets a red square drawn from 4,4 to 11,11. As tree picture 2, its
    // corner must stay fully transparent and its centre red.
    void picturesKeepTheirTransparency() {
        const QString clear = dir_.filePath(QStringLiteral("clear.png"));
        QVERIFY(convert({QStringLiteral("-size"), QStringLiteral("16x16"),
                         QStringLiteral("xc:none"), QStringLiteral("-fill"), QStringLiteral("red"),
                         QStringLiteral("-draw"), QStringLiteral("rectangle 4,4 11,11"), clear}));
        Runtime rt;
        rt.run(QStringLiteral("ツリービュー１を作る\n「a」をツリービュー１に「%1」で追加\n")
                   .arg(clear));
        VERIFY_NO_ERRORS(rt);
        const QImage image =
            rt.widget<VELTreeView>(QStringLiteral("ツリービュー1"))->images->image(2).toImage();
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(8, 8), QColor(Qt::red));
    }

    // Each view raises the key event under its own name, in the order the keys were pressed: B on
    // the second, then A on the first. 押したキー holds the last key.
    void twoListViewsRaiseTheirOwnKeys() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nリストビュー１を作る\nリストビュー２を作る\n"
                              "リストビュー２の位置は、0，200\n") +
               procShowingNameAndObject(QStringLiteral("リストビュー１でキーボードを押す")) +
               procShowingNameAndObject(QStringLiteral("リストビュー２でキーボードを押す")));
        VERIFY_NO_ERRORS(rt);
        auto* one = rt.widget<VELListView>(QStringLiteral("リストビュー1"));
        auto* two = rt.widget<VELListView>(QStringLiteral("リストビュー2"));
        QVERIFY(QTest::qWaitForWindowExposed(one->window()));
        QTest::keyClick(two->list, Qt::Key_B);
        QTest::keyClick(one->list, Qt::Key_A);
        QCOMPARE(rt.takeMessages(),
                 (QStringList{shown(QStringLiteral("リストビュー２でキーボードを押す"),
                                    QStringLiteral("リストビュー２")),
                              shown(QStringLiteral("リストビュー１でキーボードを押す"),
                                    QStringLiteral("リストビュー１"))}));
        QCOMPARE(rt.value(QStringLiteral("押したキー")), QStringLiteral("A"));
    }

    // cancelAt picks where the script cancels the edit: 0 never, 1 in the before-edit procedure, 2
    // in the after-edit one. Each case runs for a list view and for a tree.
    void labelEditsAskFirstAndMayBeCancelled_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("cancelAt");  // 0 none, 1 before, 2 after
        QTest::addColumn<QString>("result");
        for (const QString& kind :
             {QStringLiteral("リストビュー"), QStringLiteral("ツリービュー")}) {
            QTest::newRow(qPrintable(kind + QStringLiteral(" kept")))
                << kind << 0 << QStringLiteral("abc");
            QTest::newRow(qPrintable(kind + QStringLiteral(" closed")))
                << kind << 1 << QStringLiteral("古い");
            QTest::newRow(qPrintable(kind + QStringLiteral(" restored")))
                << kind << 2 << QStringLiteral("古い");
        }
    }

    void labelEditsAskFirstAndMayBeCancelled() {
        QFETCH(QString, kind);
        QFETCH(int, cancelAt);
        QFETCH(QString, result);
        Runtime rt;
        const QString name = kind + QStringLiteral("１");
        // The script names the view with a full-width "１", while the C++ lookups use an ASCII "1".
        // Both must find the same control.
        rt.run(QStringLiteral("ウィンドウを作る\n%1を作る\n「古い」を%1に追加\n止め=%2\n"
                              "手順は　%1のラベル編集直前\n「前」＆%1のラベル編集中止を表示\n"
                              "もし　止め＝１　なら　%1のラベル編集中止は、1\n終わり\n"
                              "手順は　%1のラベル編集直後\n「後」＆%1のラベル編集後を表示\n"
                              "もし　止め＝２　なら　%1のラベル編集中止は、1\n終わり\n")
                   .arg(name)
                   .arg(cancelAt));
        VERIFY_NO_ERRORS(rt);
        QAbstractItemView* view = nullptr;
        if (auto* v = rt.widget<VELListView>(kind + QStringLiteral("1"))) {
            view = v->list;
            view->setCurrentIndex(v->model->index(0, 0));
        } else {
            auto* t = rt.widget<VELTreeView>(kind + QStringLiteral("1"));
            t->setCurrentItem(t->node(1));
            view = t;
        }
        QVERIFY(QTest::qWaitForWindowExposed(view->window()));
        view->window()->activateWindow();
        view->setFocus();
        // F2 asks the before-edit procedure first. If it cancels, no visible editor appears and
        // only "前0" is shown.
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->viewport()->findChild<QLineEdit*>();
        if (cancelAt == 1) {
            QVERIFY(!editor || !editor->isVisible());
            QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("前0")});
        } else {
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("abc"));
            QTest::keyClick(editor, Qt::Key_Return);
            // The delegate commits from the event loop.
            QTRY_COMPARE(rt.host.messages.size(), 2);
            // Cancelling after the edit restores the old text 古い. Without a cancel, the entry
            // becomes "abc".
            QCOMPARE(rt.takeMessages(),
                     (QStringList{QStringLiteral("前0"), QStringLiteral("後abc")}));
        }
        QCOMPARE(rt.value(name + QStringLiteral("の1番目の内容")), result);
    }

    // ---------------------------------------------------------------- fonts

    void windowsFontNamesResolveToJapaneseFamilies() {
        Runtime rt;
        const QStringList japanese = fontconfigJapaneseFamilies();
        const QStringList names = {
            QStringLiteral("ＭＳ ゴシック"),    QStringLiteral("ＭＳ　Ｐゴシック"),
            QStringLiteral("MS ゴシック"),      QStringLiteral("MS PGothic"),
            QStringLiteral("ＭＳ ＵＩ Gothic"), QStringLiteral("MS UI Gothic"),
            QStringLiteral("メイリオ"),         QStringLiteral("Meiryo"),
            QStringLiteral("ＭＳ 明朝"),        QStringLiteral("MS Mincho"),
            QStringLiteral("ＭＳ Ｐ明朝"),      QStringLiteral("MS P明朝")};
        for (const QString& name : names) {
            const QString family = QFontInfo(QFont(name)).family();
            QVERIFY2(japanese.contains(family), qPrintable(name + QStringLiteral(" → ") + family));
        }
        QCOMPARE(QFontInfo(QFont(QStringLiteral("ＭＳ 明朝"))).family(),
                 QStringLiteral("IPAMincho"));
        QCOMPARE(QFontInfo(QFont(QStringLiteral("MS PGothic"))).family(),
                 QStringLiteral("IPAPGothic"));
    }

    // A label's default font resolves to IPAPGothic at 9 points. The font name word reads back as
    // it was written, not as the family it resolved to.
    void japaneseTextShowsInEveryControl() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nラベル１を作る\nラベル１の大きさは、200，30\n"
                           "ラベル１の内容は、「日本語のテキスト」\n"
                           "ラベル２を作る\nラベル２のフォント名は、「ＭＳ ゴシック」\n"));
        VERIFY_NO_ERRORS(rt);
        auto* label = rt.widget<QLabel>(QStringLiteral("ラベル1"));
        QVERIFY(QTest::qWaitForWindowExposed(label->window()));
        QCOMPARE(QFontInfo(label->font()).family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(label->font().pointSize(), 9);
        QCOMPARE(rt.value(QStringLiteral("ラベル２のフォント名")), QStringLiteral("ＭＳ ゴシック"));
        const QRawFont raw = QRawFont::fromFont(label->font());
        const QImage missing = glyphImage(label->font(), QString(QChar(0xFFFF)));
        // Each character must be in the raw font and must draw differently from U+FFFF, so a
        // fallback box does not pass.
        for (const QChar c : QStringLiteral("日本語のテキスト")) {
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
            QVERIFY2(glyphImage(label->font(), QString(c)) != missing, qPrintable(QString(c)));
        }
        const QImage grab = label->grab().toImage();
        int dark = 0;
        // More than 50 pixels with a grey level under 100 show that the text was actually painted.
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x) dark += qGray(grab.pixel(x, y)) < 100;
        QVERIFY(dark > 50);
    }
};

// QTEST_MAIN creates the application these views need, then runs the slots, each with its data
// rows, in order.
QTEST_MAIN(ViewsTest)
#include "views_test.moc"
