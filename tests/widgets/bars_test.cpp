// Sliders, tab strips and status bars as real widgets: keys and drags on a
// slider, clicks on tabs, and a status bar's clock grabbed offscreen.
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "objects/runtime_bars.h"
#include "objects/runtime_grid.h"
#include "objects_harness.h"

// X11's headers come last: they define None, Bool, KeyPress and the like.
// clang-format off
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on
#undef None
#undef Bool
#undef Status
#undef KeyPress
#undef KeyRelease

using namespace vel;
using vel::testing::procShowingNameAndObject;
using vel::testing::Runtime;

namespace {

// Locks or unlocks the modifier a lock key holds, as pressing it would.
void setLock(unsigned long keysym, bool on) {
    // setLock uses the X11 connection, so it works only on the xcb platform, which its caller
    // checks first.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* d = x11->display();
    // Caps Lock uses the core LockMask. Any other lock key's modifier is looked up from the keysym
    // through XKB, because the modifier bit it uses depends on the keyboard map.
    const unsigned int mask =
        keysym == XK_Caps_Lock ? LockMask : XkbKeysymToModifiers(d, static_cast<KeySym>(keysym));
    // The first mask chooses which modifiers are affected and the second gives their new values,
    // so off clears only that bit.
    XkbLockModifiers(d, XkbUseCoreKbd, mask, on ? mask : 0);
    // Sends the request now, so the server changes the lock state before the test starts waiting
    // on the panel.
    XFlush(d);
}

}  // namespace

// Each slot builds its own Runtime, so scripts, windows and messages never carry from one slot to
// the next.
class BarsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each handler shows its event name followed by the object name. The Right key moves the
    // slider by 1 and reports 変化 and then 変化した. PageUp then moves it from 1 to 6.
    void sliderKeysAndDragsReportChangesInOrder() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nスライダ１を作る\nスライダ１の位置は、0，0\n"
                              "スライダ１の大きさは、200，30\n") +
               procShowingNameAndObject(QStringLiteral("スライダ１が変化")) +
               procShowingNameAndObject(QStringLiteral("スライダ１が変化した")) +
               procShowingNameAndObject(QStringLiteral("スライダ１を移動")));
        // Stops at once if the setup script reported any error.
        VERIFY_NO_ERRORS(rt);
        // The widget is looked up under its name with a half-width digit, while the script wrote a
        // full-width one.
        auto* s = rt.widget<QSlider>(QStringLiteral("スライダ1"));
        // Waits until the window is shown, so the key and mouse events reach a visible slider.
        QVERIFY(QTest::qWaitForWindowExposed(s->window()));
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(rt.value(QStringLiteral("スライダ１の数字")), QStringLiteral("1"));
        QCOMPARE(rt.takeMessages(),
                 (QStringList{QStringLiteral("スライダ１が変化スライダ１"),
                              QStringLiteral("スライダ１が変化したスライダ１")}));
        QTest::keyClick(s, Qt::Key_PageUp);
        QCOMPARE(rt.value(QStringLiteral("スライダ１の数字")), QStringLiteral("6"));
        // The PageUp messages are thrown away so that only the drag's messages are checked.
        rt.takeMessages();
        // Dragging the handle to the right end moves it, then changes it.
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = Qt::Horizontal;
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->value();
        option.sliderValue = s->value();
        option.subControls = QStyle::SC_SliderHandle;
        const QRect handle =
            s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
        QTest::mousePress(s, Qt::LeftButton, {}, handle.center());
        // Moving to two pixels short of the right edge puts the handle at the end of the range,
        // which is 10.
        QTest::mouseMove(s, QPoint(s->width() - 2, handle.center().y()));
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(s->width() - 2, handle.center().y()));
        QCOMPARE(rt.value(QStringLiteral("スライダ１の数字")), QStringLiteral("10"));
        const QStringList seen = rt.takeMessages();
        QVERIFY2(seen.contains(QStringLiteral("スライダ１を移動スライダ１")),
                 qPrintable(seen.join(u'|')));
        // Other messages may come between them, but 変化 must be followed directly by 変化した.
        const auto changed = seen.indexOf(QStringLiteral("スライダ１が変化スライダ１"));
        QVERIFY(changed >= 0);
        QCOMPARE(seen.value(changed + 1), QStringLiteral("スライダ１が変化したスライダ１"));
    }

    // A left click on a cell reports 移動前, then 移動, then クリック. The first data cell reads 「b」, so
    // row 0 and column 0 are not data. A double click and a typed X each report their own event.
    void gridClicksKeysAndDragSelection() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\n表１を作る\n表１の位置は、0，0\n"
                              "表１の大きさは、300，200\n"
                              "表１の一覧は、「b,2」＆改行＆「a,10」＆改行＆「c,1」\n") +
               procShowingNameAndObject(QStringLiteral("表１をクリック")) +
               procShowingNameAndObject(QStringLiteral("表１をダブルクリック")) +
               procShowingNameAndObject(QStringLiteral("表１のセルを移動前")) +
               procShowingNameAndObject(QStringLiteral("表１のセルを移動")) +
               procShowingNameAndObject(QStringLiteral("表１に入力")));
        VERIFY_NO_ERRORS(rt);
        auto* grid = rt.widget<QTableWidget>(QStringLiteral("表1"));
        QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
        rt.takeMessages();
        // Takes the column first and then the row, matching the script's 横, 縦 order, and swaps
        // them into the model index.
        const auto at = [grid](int c, int r) {
            return grid->visualRect(grid->model()->index(r, c)).center();
        };
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(1, 1));
        QCOMPARE(rt.takeMessages(), (QStringList{QStringLiteral("表１のセルを移動前表１"),
                                                 QStringLiteral("表１のセルを移動表１"),
                                                 QStringLiteral("表１をクリック表１")}));
        QCOMPARE(rt.value(QStringLiteral("表１の内容")), QStringLiteral("b"));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at(1, 1));
        QVERIFY(rt.takeMessages().contains(QStringLiteral("表１をダブルクリック表１")));
        QTest::keyClick(grid, Qt::Key_X);
        QVERIFY(rt.takeMessages().contains(QStringLiteral("表１に入力表１")));
        // Drag from column 1 row 1 to column 2 row 3: the selection.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(1, 1));
        QTest::mouseMove(grid->viewport(), at(2, 2));
        QTest::mouseMove(grid->viewport(), at(2, 3));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(2, 3));
        // A drag over two columns and three rows selects all of the data.
        QCOMPARE(rt.value(QStringLiteral("表１の選択一覧")), QStringLiteral("b,2\r\na,10\r\nc,1"));
        rt.exec(QStringLiteral("表１のソートは、「昇順」"));
        QCOMPARE(rt.value(QStringLiteral("表１の一覧")), QStringLiteral("a,10\r\nb,2\r\nc,1"));
        // Column 2 alone as the key, numbers compared as numbers.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(2, 1));
        QTest::mouseMove(grid->viewport(), at(2, 3));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(2, 3));
        // With only column 2 selected, the selection decides the key, and the number after ソートは
        // decides the order.
        rt.exec(QStringLiteral("表１のソートは、2"));
        QCOMPARE(rt.value(QStringLiteral("表１の一覧")), QStringLiteral("a,10\r\nb,2\r\nc,1"));
        // Another number over the same selection gives c, a, b.
        rt.exec(QStringLiteral("表１のソートは、7"));
        QCOMPARE(rt.value(QStringLiteral("表１の一覧")), QStringLiteral("c,1\r\na,10\r\nb,2"));
    }

    // The cell left is told of while it is still current; fixed cells are
    // never current: a press on one selects the column or row beyond it.
    void gridCellMovesAndFixedCells() {
        // The 移動前 handler reads the cell position while the old cell is still current, and 移動
        // reads the new one. The same pair fires for a click, an arrow key and a position set by
        // the script.
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\n表１を作る\n表１の位置は、0，0\n"
                           "表１の大きさは、300，200\n"
                           "表１の一覧は、「a,1,x」＆改行＆「b,2,y」＆改行＆「c,3,z」\n"
                           "表１のセルの位置は、1，1\n"
                           "手順は　表１のセルを移動前\n"
                           "「前」＆表１のセルの横＆「,」＆表１のセルの縦を表示\n終わり\n"
                           "手順は　表１のセルを移動\n"
                           "「後」＆表１のセルの横＆「,」＆表１のセルの縦を表示\n終わり\n"));
        VERIFY_NO_ERRORS(rt);
        // Cast to VELGrid because the later checks use its fixed-cell behaviour.
        auto* grid = rt.widget<VELGrid>(QStringLiteral("表1"));
        QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
        rt.takeMessages();
        const auto at = [grid](int c, int r) {
            return grid->visualRect(grid->model()->index(r, c)).center();
        };
        // By the mouse, by a key and by the script: the old cell, then the new.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(2, 3));
        QCOMPARE(rt.takeMessages(), (QStringList{"前1,1", "後2,3"}));
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(rt.takeMessages(), (QStringList{"前2,3", "後2,2"}));
        rt.exec(QStringLiteral("表１のセルの位置は、3，1"));
        QCOMPARE(rt.takeMessages(), (QStringList{"前2,2", "後3,1"}));
        // Keys stop at the fixed row and column.
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Home);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(rt.value(QStringLiteral("表１のセルの横")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("表１のセルの縦")), QStringLiteral("1"));
        rt.takeMessages();
        // Row 0 selects its column, column 0 its row, the corner everything.
        const struct {
            int c, r;
            const char* current;
            const char* selected;
        } cases[] = {{2, 0, "2,1", "1\r\n2\r\n3"},
                     {0, 2, "1,2", "b,2,y"},
                     {0, 0, "1,1", "a,1,x\r\nb,2,y\r\nc,3,z"}};
        for (const auto& k : cases) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(k.c, k.r));
            // The current cell is compared as 横,縦. A click on a fixed cell moves it to the first
            // data cell of that column or row.
            QCOMPARE(rt.value(QStringLiteral("表１のセルの横")) + u',' +
                         rt.value(QStringLiteral("表１のセルの縦")),
                     QString::fromLatin1(k.current));
            QCOMPARE(rt.value(QStringLiteral("表１の選択一覧")), QString::fromLatin1(k.selected));
        }
        // A drag that starts on a fixed cell keeps what the press selected.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(3, 0));
        QTest::mouseMove(grid->viewport(), at(1, 2));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(1, 2));
        QCOMPARE(rt.value(QStringLiteral("表１の選択一覧")), QStringLiteral("x\r\ny\r\nz"));
    }

    // 30 columns by 60 rows in a 200 by 120 grid. The scroll bars are moved far enough that row 0
    // and column 0 leave the main view. processEvents lets the frozen views catch up with the
    // scroll before they are checked.
    void fixedCellsStayInSightWhileScrolling() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\n表１を作る\n表１の位置は、0，0\n"
                           "表１の大きさは、200，120\n表１のセルの量は、30，60\n"
                           "表１のセルの位置は、0，0\n表１の内容は、「角」\n"
                           "表１のセルの位置は、5，0\n表１の内容は、「見出し」\n"
                           "表１のセルの位置は、0，40\n表１の内容は、「行40」\n"));
        VERIFY_NO_ERRORS(rt);
        auto* grid = rt.widget<VELGrid>(QStringLiteral("表1"));
        QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
        grid->verticalScrollBar()->setValue(39);
        grid->horizontalScrollBar()->setValue(4);
        QCoreApplication::processEvents();
        // The grid's own row 0 has scrolled away; the frozen row shows it.
        QVERIFY(grid->rowViewportPosition(0) < 0);
        QTableView* top = grid->frozenRow();
        QVERIFY(top->isVisible());
        // The frozen row lies over the top of the grid's viewport.
        QCOMPARE(top->geometry().top(), grid->viewport()->geometry().top());
        const QModelIndex heading = grid->model()->index(0, 5);
        // Heading cell (0,5) is both drawn inside the frozen row and hit-tested there.
        QVERIFY(top->viewport()->rect().intersects(top->visualRect(heading)));
        QCOMPARE(top->indexAt(top->visualRect(heading).center()), heading);
        QTableView* left = grid->frozenColumn();
        const QModelIndex row40 = grid->model()->index(40, 0);
        // Column 0 scrolls with the rows beside it.
        QCOMPARE(left->visualRect(row40).top(), grid->visualRect(row40).top());
        QVERIFY(left->viewport()->rect().contains(left->visualRect(row40).center()));
        // Clicks still reach the cells under the frozen views' area.
        QVERIFY(top->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The convert tool makes a 16 by 16 red PNG. The test fails if the tool is missing, does not
    // finish within 20 seconds or exits with an error. With no cell chosen the picture goes to
    // item (1,1), the first data cell, and its centre pixel must be red.
    void aCellPictureShowsInTheCell() {
        QTemporaryDir dir;
        const QString red = dir.filePath(QStringLiteral("red.png"));
        QProcess convert;
        convert.start(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("16x16"),
                                                  QStringLiteral("xc:red"), red});
        QVERIFY(convert.waitForFinished(20000) && convert.exitCode() == 0);
        Runtime rt;
        rt.run(QStringLiteral("表１を作る\n表１のセルの絵は、「%1」\n").arg(red));
        VERIFY_NO_ERRORS(rt);
        auto* grid = rt.widget<QTableWidget>(QStringLiteral("表1"));
        QCOMPARE(rt.value(QStringLiteral("表１のセルの絵")), red);
        const QIcon icon = grid->item(1, 1)->icon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        // A picture that cannot be loaded is reported and records nothing.
        rt.exec(QStringLiteral("表１のセルの縦は、0\n表１のセルの絵は、「%1」")
                    .arg(dir.filePath(QStringLiteral("missing.png"))));
        QCOMPARE(rt.host.errors.size(), 1);
        QCOMPARE(rt.value(QStringLiteral("表１のセルの絵")), QString());
    }

    // Tab index 1 fires the handler named for the 2nd tab, so the names count from 1 while tabRect
    // counts from 0. 選択 reads the text of the selected tab.
    void tabClicksNameTheTab() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nタブ１を作る\nタブ１の位置は、0，0\n"
                              "「一般」をタブ１に追加\n「詳細」をタブ１に追加\n") +
               procShowingNameAndObject(QStringLiteral("タブ１の2番目のタブをクリック")) +
               procShowingNameAndObject(QStringLiteral("タブ１の1番目のタブをクリック")));
        VERIFY_NO_ERRORS(rt);
        auto* tabs = rt.widget<VELTabStrip>(QStringLiteral("タブ1"));
        QVERIFY(QTest::qWaitForWindowExposed(tabs->window()));
        QTest::mouseClick(tabs->bar, Qt::LeftButton, {}, tabs->bar->tabRect(1).center());
        QCOMPARE(rt.takeMessages(),
                 QStringList{QStringLiteral("タブ１の2番目のタブをクリックタブ１")});
        QCOMPARE(rt.value(QStringLiteral("タブ１の選択")), QStringLiteral("詳細"));
        QTest::mouseClick(tabs->bar, Qt::LeftButton, {}, tabs->bar->tabRect(0).center());
        QCOMPARE(rt.takeMessages(),
                 QStringList{QStringLiteral("タブ１の1番目のタブをクリックタブ１")});
        // The client area lies below the tabs, inside the strip.
        QCOMPARE(rt.value(QStringLiteral("タブ１の中の縦")), QString::number(tabs->bar->height()));
    }

    // The panels added here are numbered from 2 in the order they were added: the time, then the
    // date, then the Insert panel as 4. The system's date command gives the current HH:MM to
    // compare against the clock panel.
    void theStatusBarClockShowsTheTime() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nステータスバー１を作る\n"
                           "「時間」をステータスバー１に追加\n「日付」をステータスバー１に追加\n"));
        VERIFY_NO_ERRORS(rt);
        auto* bar = rt.widget<VELStatusBar>(QStringLiteral("ステータスバー1"));
        QVERIFY(QTest::qWaitForWindowExposed(bar->window()));
        // Docked at the bottom, across the window.
        QCOMPARE(bar->geometry().bottom(), bar->window()->height() - 1);
        QCOMPARE(bar->width(), bar->window()->width());
        QProcess date;
        date.start(QStringLiteral("date"), {QStringLiteral("+%H:%M")});
        QVERIFY(date.waitForFinished(10000));
        const QString now = QString::fromLatin1(date.readAllStandardOutput()).trimmed();
        // The panel is read after the date command finishes, so it can only be equal to the
        // command's time or one minute behind it.
        const QString shown = bar->panel(2)->label->text();
        // The minute may turn between the two readings.
        QVERIFY2(
            shown == now || QTime::fromString(shown, QStringLiteral("HH:mm"))
                                    .secsTo(QTime::fromString(now, QStringLiteral("HH:mm"))) == 60,
            qPrintable(shown + QStringLiteral(" / ") + now));
        QCOMPARE(bar->panel(3)->label->text(),
                 QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
        // The insert panel follows the Insert key pressed in our windows.
        rt.exec(QStringLiteral("「インサートキー」をステータスバー１に追加"));
        QLabel* insert = bar->panel(4)->label;
        QVERIFY(!insert->isEnabled());
        // The Insert key is sent to the bar's window, and each press switches the panel between
        // enabled and disabled.
        QTest::keyClick(bar->window(), Qt::Key_Insert);
        QVERIFY(insert->isEnabled());
        QTest::keyClick(bar->window(), Qt::Key_Insert);
        QVERIFY(!insert->isEnabled());
        // The panel shows the text: its pixels are the ones a label with that
        // text draws.
        QLabel same(shown);
        same.setFrameShape(QFrame::Panel);
        same.setFrameShadow(QFrame::Sunken);
        same.setFont(bar->panel(2)->label->font());
        same.setAlignment(bar->panel(2)->label->alignment());
        same.resize(bar->panel(2)->label->size());
        // Only what the label itself paints, on white.
        const auto rgb = [](QWidget* w) {
            QImage image(w->size(), QImage::Format_RGB32);
            image.fill(Qt::white);
            w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        same.setPalette(bar->panel(2)->label->palette());
        QCOMPARE(rgb(bar->panel(2)->label), rgb(&same));
        // Picks a time that surely differs from the shown one, so the comparison is proven to
        // notice different text.
        QLabel other(shown == QStringLiteral("00:00") ? QStringLiteral("00:01")
                                                      : QStringLiteral("00:00"));
        other.setFrameShape(QFrame::Panel);
        other.setFrameShadow(QFrame::Sunken);
        other.setAlignment(same.alignment());
        other.setFont(same.font());
        other.resize(same.size());
        other.setPalette(same.palette());
        QVERIFY(rgb(bar->panel(2)->label) != rgb(&other));
    }

    // Lock panels are lit while their lock is on, as the keyboard's
    // indicators say; where the platform tells nothing they stay dimmed.
    void lockPanelsFollowTheKeyboard() {
        // On any platform other than xcb, both lock panels must stay disabled. On xcb, each lock
        // is switched on and then off, and QTRY_VERIFY polls because the state reaches the widgets
        // asynchronously. Each lock ends up off whatever it was before.
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nステータスバー１を作る\n"
                           "「大文字ロック」をステータスバー１に追加\n"
                           "「テンキーロック」をステータスバー１に追加\n"));
        VERIFY_NO_ERRORS(rt);
        auto* bar = rt.widget<VELStatusBar>(QStringLiteral("ステータスバー1"));
        QLabel* caps = bar->panel(2)->label;
        QLabel* num = bar->panel(3)->label;
        QCOMPARE(caps->text(), QStringLiteral("CAPS"));
        QCOMPARE(num->text(), QStringLiteral("NUM"));
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            QVERIFY(!caps->isEnabled());
            QVERIFY(!num->isEnabled());
            return;
        }
        // Caps Lock is paired with the CAPS panel and Num Lock with the NUM panel.
        for (auto [keysym, label] : {std::pair{XK_Caps_Lock, caps}, std::pair{XK_Num_Lock, num}}) {
            setLock(keysym, true);
            QTRY_VERIFY(label->isEnabled());
            setLock(keysym, false);
            QTRY_VERIFY(!label->isEnabled());
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include provides the
// meta-object code for a Q_OBJECT class that is defined in this .cpp file.
QTEST_MAIN(BarsTest)
#include "bars_test.moc"
