// Menus and the tray icon on real widgets: clicks on the bar and its menus,
// keys in a pop-up menu, the bar as the entry words change it, the client
// area below the bar, and the tray icon's activations.
#include "objects/menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include "objects/tray.h"
#include "objects_harness.h"

using namespace vel;
using vel::testing::procShowingName;
using vel::testing::Runtime;

namespace {

// Returns the window's first QMenuBar child, or null when there is no window or no bar.
QMenuBar* barOf(QWidget* window) {
    return window ? window->findChild<QMenuBar*>() : nullptr;
}

// Compares only the text before the first tab, so an item shown with a shortcut after a tab still
// matches; it returns the first match or null.
QAction* actionNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (a->text().section(u'\t', 0, 0) == text) return a;
    return nullptr;
}

// Clicks a title of the bar, then an item of the menu that opens.
void chooseFromBar(QMenuBar* bar, const QString& title, const QString& item) {
    QAction* top = actionNamed(bar->actions(), title);
    QVERIFY(top && top->menu());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    QTRY_VERIFY(menu->isVisible());
    QAction* a = actionNamed(menu->actions(), item);
    QVERIFY(a);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    QTRY_VERIFY(!menu->isVisible());
}

// Builds the menu ファイル with the items 開く and 閉じる. Several tests append it to their own build
// script.
const char* const kFileMenu =
    "メニューファイルを作る\nサブメニュー開くを作る\nサブメニュー閉じるを作る\n";

}  // namespace

class MenusTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row holds the procedures to define, the script that builds the windows, the item
    // clicked under ファイル, and the messages expected from the run. With a second window that has
    // its own bar, the unprefixed procedure name no longer applies and nothing runs.
    void choosingAnItemRunsItsProcedure_data() {
        QTest::addColumn<QString>("procedures");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("expected");
        const QString window = QStringLiteral("ウィンドウ１を作る\n");
        QTest::newRow("prefixed")
            << procShowingName(QStringLiteral("ウィンドウ１のファイルの開くをクリック")) << window
            << QStringLiteral("開く")
            << QStringList{QStringLiteral("ウィンドウ１のファイルの開くをクリック")};
        QTest::newRow("fallback, one window with a bar")
            << procShowingName(QStringLiteral("ファイルの閉じるをクリック")) << window
            << QStringLiteral("閉じる")
            << QStringList{QStringLiteral("ファイルの閉じるをクリック")};
        QTest::newRow("no fallback with two windows with bars")
            << procShowingName(QStringLiteral("ファイルの閉じるをクリック"))
            << QStringLiteral("ウィンドウ２を作る\nメニュー他を作る\n") + window
            << QStringLiteral("閉じる") << QStringList{};
        // Two hundred entries before it: the item still runs its procedure.
        QString many = window + QStringLiteral("メニューファイルを作る\nサブメニュー>束を作る\n");
        // The 200 numbered items go inside the submenu opened by >束 and closed by <, so 最後 follows
        // them at the top level of ファイル.
        for (int i = 1; i <= 200; ++i) many += QStringLiteral("サブメニュー項目%1を作る\n").arg(i);
        many += QStringLiteral("サブメニュー<を作る\n");
        QTest::newRow("numbered past 200")
            << procShowingName(QStringLiteral("ウィンドウ１のファイルの最後をクリック"))
            << many + QStringLiteral("サブメニュー最後を作る\n") << QStringLiteral("最後")
            << QStringList{QStringLiteral("ウィンドウ１のファイルの最後をクリック")};
    }
    void choosingAnItemRunsItsProcedure() {
        QFETCH(QString, procedures);
        QFETCH(QString, build);
        QFETCH(QString, item);
        QFETCH(QStringList, expected);
        Runtime rt;
        // Procedures are defined first by run, then the windows are built and shown with exec. The
        // bar is clicked only once the window is exposed.
        rt.run(procedures);
        rt.exec(build + QString::fromUtf8(kFileMenu) + QStringLiteral("ウィンドウ１を表示"));
        VERIFY_NO_ERRORS(rt);
        auto* w = rt.widget(QStringLiteral("ウィンドウ１"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        chooseFromBar(barOf(w), QStringLiteral("ファイル"), item);
        QCOMPARE(rt.takeMessages(), expected);
    }

    // A choice whose procedure closes the window takes the bar away while
    // its menu is still handling the click.
    void choiceThatClosesTheWindow() {
        Runtime rt;
        rt.run(
            QStringLiteral("手順は　ウィンドウ１のファイルの閉じるをクリック\n"
                           "ウィンドウ１を消せ\n「消した」を表示\n終わり\n"));
        rt.exec(QStringLiteral("ウィンドウ１を作る\n") + QString::fromUtf8(kFileMenu) +
                QStringLiteral("ウィンドウ１を表示"));
        // QPointer turns to null when its widget is deleted. That lets the final check see the
        // window and its bar go away after the procedure, rather than touching freed objects.
        QPointer<QWidget> w = rt.widget(QStringLiteral("ウィンドウ１"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QPointer<QMenuBar> bar = barOf(w);
        chooseFromBar(bar, QStringLiteral("ファイル"), QStringLiteral("閉じる"));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("消した")});
        QTRY_VERIFY(!w && !bar);
    }

    void popupMenuTakesKeys() {
        Runtime rt;
        rt.run(procShowingName(QStringLiteral("ウィンドウ１のファイルの閉じるをクリック")));
        rt.exec(QStringLiteral("ウィンドウ１を作る\n") + QString::fromUtf8(kFileMenu) +
                QStringLiteral("メニューのファイルの開くの有効は、0"));
        QPointer<QWidget> seen;
        QObject scope;
        // exec blocks while the pop-up menu is open, so the zero-delay timer fires inside the
        // menu's loop. Binding it to `scope` drops the callback if no loop ever runs it. If no
        // pop-up appears, `seen` stays null and the check below fails.
        QTimer::singleShot(0, &scope, [&seen] {
            seen = QApplication::activePopupWidget();
            if (!seen) return;
            // 開く is greyed: the first key stops at 閉じる.
            QTest::keyClick(seen, Qt::Key_Down);
            QTest::keyClick(seen, Qt::Key_Return);
        });
        rt.exec(QStringLiteral("「ファイル」を２０，３０でポップアップメニュー"));
        QVERIFY(seen);
        QCOMPARE(seen->pos(), QPoint(20, 30));
        QCOMPARE(rt.takeMessages(),
                 QStringList{QStringLiteral("ウィンドウ１のファイルの閉じるをクリック")});
        // An item's name and an unknown name open nothing: exec returns at once.
        bool opened = false;
        // The guard closes any pop-up that appears within its 10 ms polls, so exec cannot block.
        // `opened` records whether any pop-up showed at all.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&opened] {
            if (QWidget* p = QApplication::activePopupWidget()) {
                opened = true;
                p->close();
            }
        });
        guard.start(10);
        rt.exec(QStringLiteral("開くをポップアップメニュー\n無いをポップアップメニュー"));
        QVERIFY(!opened);
    }

    void wordsChangeTheBar() {
        Runtime rt;
        rt.exec(QStringLiteral("ウィンドウ１を作る\n") + QString::fromUtf8(kFileMenu) +
                QStringLiteral("サブメニュー保存を作る\n"
                               "メニューのファイルの閉じるの名前は、「とじる」\n"
                               "メニューのファイルの開くのチェックは、1\n"
                               "メニューのファイルの閉じるの表示は、0"));
        VERIFY_NO_ERRORS(rt);
        QMenu* file = barOf(rt.widget(QStringLiteral("ウィンドウ１")))->actions().value(0)->menu();
        QVERIFY(file);
        auto texts = [file] {
            QStringList t;
            for (QAction* a : file->actions()) t << a->text();
            return t;
        };
        // The hidden 閉じる is left out of the menu's actions entirely. Shown again, it returns
        // between 開く and 保存 under its new text, so index 2 is the disabled 保存.
        QCOMPARE(texts(), (QStringList{QStringLiteral("開く"), QStringLiteral("保存")}));
        QVERIFY(file->actions().value(0)->isChecked());
        rt.exec(
            QStringLiteral("メニューのファイルの閉じるの表示は、1\n"
                           "メニューのファイルの保存の有効は、0"));
        QCOMPARE(texts(), (QStringList{QStringLiteral("開く"), QStringLiteral("とじる"),
                                       QStringLiteral("保存")}));
        QVERIFY(!file->actions().value(2)->isEnabled());
        // The path keeps the first text: the entry is still 閉じる to the script.
        QCOMPARE(rt.value(QStringLiteral("メニューのファイルの閉じるの名前")),
                 QStringLiteral("とじる"));
        VERIFY_NO_ERRORS(rt);
    }

    void clientAreaStartsBelowTheBar() {
        Runtime rt;
        rt.exec(QStringLiteral("ウィンドウ１を作る\nウィンドウ１を表示"));
        auto* w = rt.widget(QStringLiteral("ウィンドウ１"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Outer and inner heights are read before the bar exists. Afterwards the outer height is
        // unchanged and the inner height shrinks by exactly the bar's height.
        const QString outer = rt.value(QStringLiteral("ウィンドウ１の高さ"));
        const int inner = rt.value(QStringLiteral("ウィンドウ１の中の高さ")).toInt();
        rt.exec(QString::fromUtf8(kFileMenu) +
                QStringLiteral("ボタン１を作る\nボタン１の位置は、0，0\nボタン１の背景は、赤"));
        VERIFY_NO_ERRORS(rt);
        QMenuBar* bar = barOf(w);
        auto* button = rt.widget<QPushButton>(QStringLiteral("ボタン1"));
        QVERIFY(bar && bar->height() > 0);
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ１の高さ")), outer);
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ１の中の高さ")).toInt(), inner - bar->height());
        QCOMPARE(rt.value(QStringLiteral("ボタン１の縦")), QStringLiteral("0"));
        // On the screen the button starts right below the bar.
        QCOMPARE(button->y(), bar->height());
        // Screen grabs confirm that the button and the bar are each painted at the place their
        // geometry reports.
        const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage own = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shot.copy(QRect(button->pos(), button->size())), own);
        QCOMPARE(shot.copy(QRect(QPoint(0, 0), bar->size())),
                 bar->grab().toImage().convertToFormat(QImage::Format_RGB32));
        // So is drawing.
        rt.exec(QStringLiteral("色は、赤\n200，50から10，10で塗りつぶして四角形"));
        QCoreApplication::processEvents();
        const QImage drawn = w->grab().toImage();
        // The rectangle covers rows 50 to 60 below the bar, so row 55 is red and row 45 is not.
        QCOMPARE(drawn.pixelColor(205, bar->height() + 55), QColor(Qt::red));
        QVERIFY(drawn.pixelColor(205, bar->height() + 45) != QColor(Qt::red));
        // The mouse is measured from below the bar too.
        QMouseEvent move(QEvent::MouseMove, QPointF(200, bar->height() + 7),
                         w->mapToGlobal(QPointF(200, bar->height() + 7)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // The event is sent straight to the window at bar height plus 7, and the script reads 7.
        QCoreApplication::sendEvent(w, &move);
        QCOMPARE(rt.value(QStringLiteral("マウスの縦")), QStringLiteral("7"));
        // Closing the window takes its menus with it.
        QPointer<QMenuBar> gone(bar);
        rt.exec(QStringLiteral("ウィンドウ１を消せ"));
        QTRY_VERIFY(!gone);
    }

    // Each row pairs an activation reason with the messages the window's procedures show. A middle
    // click gives only the two move messages and no click messages.
    void trayActivationsRunTheWindowsProcedures_data() {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QStringList>("expected");
        const QString move = QStringLiteral("動く");
        QTest::newRow("trigger") << int(QSystemTrayIcon::Trigger)
                                 << QStringList{move + QStringLiteral("513,0"),
                                                move + QStringLiteral("514,0"),
                                                QStringLiteral("クリック"),
                                                QStringLiteral("左クリック")};
        QTest::newRow("context") << int(QSystemTrayIcon::Context)
                                 << QStringList{move + QStringLiteral("516,0"),
                                                move + QStringLiteral("517,0"),
                                                QStringLiteral("右クリック"),
                                                QStringLiteral("上げる2")};
        QTest::newRow("double click")
            << int(QSystemTrayIcon::DoubleClick)
            << QStringList{move + QStringLiteral("515,0"), move + QStringLiteral("514,0"),
                           QStringLiteral("クリック"), QStringLiteral("左クリック")};
        QTest::newRow("middle click")
            << int(QSystemTrayIcon::MiddleClick)
            << QStringList{move + QStringLiteral("519,0"), move + QStringLiteral("520,0")};
    }
    void trayActivationsRunTheWindowsProcedures() {
        QFETCH(int, reason);
        QFETCH(QStringList, expected);
        Runtime rt;
        rt.run(
            QStringLiteral("手順は　ウィンドウ１でマウスが動く\n「動く」＆マウスの横＆「,"
                           "」＆マウスの縦を表示\n終わり\n"
                           "手順は　ウィンドウ１をクリック\n「クリック」を表示\n終わり\n"
                           "手順は　ウィンドウ１を左クリック\n「左クリック」を表示\n終わり\n"
                           "手順は　ウィンドウ１を右クリック\n「右クリック」を表示\n終わり\n"
                           "手順は　ウィンドウ１でマウスのボタンを上げる\n「上げる」＆押したボタン"
                           "を表示\n終わり\n"));
        // Two tray icons are added, yet only one notice is expected.
        rt.exec(
            QStringLiteral("ウィンドウ１を作る\n「」をタスクトレイに追加\n"
                           "「」をタスクトレイに追加\nウィンドウ２を作る"));
        // Offscreen there is no tray: one notice for the run, and no error.
        QCOMPARE(rt.host.errors,
                 QStringList{
                     QStringLiteral("タスクトレイが見つからないため、アイコンを表示できません。")});
        QSystemTrayIcon* icon = rt.model->tray->icon();
        // Emitting activated directly drives the same handling a click on the icon would.
        emit icon->activated(static_cast<QSystemTrayIcon::ActivationReason>(reason));
        QCOMPARE(rt.takeMessages(), expected);
        // After a button went up the window is the current one again.
        if (expected.size() > 2)
            QCOMPARE(rt.model->currentWin.data(), rt.widget(QStringLiteral("ウィンドウ１")));
    }
};

// QTEST_MAIN creates the QApplication that the real widgets, menus and tray icon need.
QTEST_MAIN(MenusTest)
#include "menus_test.moc"
