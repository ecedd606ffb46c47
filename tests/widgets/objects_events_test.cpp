// Events: real clicks, keys, moves, timer ticks and drops on script windows,
// checked by the procedures they run.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "objects_harness.h"

using namespace vel;
using vel::testing::procShowingName;
using vel::testing::Runtime;

namespace {

// Sends a drag-enter and then a drop that share one QMimeData listing the files as local-file
// URLs, at a point inside the target ((5,5) by default). sendEvent delivers each event
// synchronously, so any procedure the drop runs has finished before the data is deleted on the
// last line.
void dropFiles(QWidget* target, const QStringList& files, QPoint at = QPoint(5, 5)) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    delete data;
}

// A mouse move over a widget, as the window system delivers it.
void moveTo(QWidget* w, QPoint at) {
    // The event carries both the widget-local point and its global position from mapToGlobal.
    // sendEvent runs the move procedure to its end before this returns, including any wait inside
    // it.
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

}  // namespace

class ObjectEventsTest : public QObject {
    Q_OBJECT
  private slots:
    // Button 1 has its own click procedure and runs only that one. Button 2 has none, so the
    // procedure for the whole kind runs. 押したボタン then reads "1" for a left click.
    void clickRunsTheNamedProcedureElseTheKindOne() {
        Runtime rt;
        // Button 2 is moved to (100,0) so the two buttons do not overlap.
        rt.run(QStringLiteral(
                   "ウィンドウを作る\nボタン1を作る\nボタン2を作る\nボタン2の位置は、100，0\n") +
               procShowingName(QStringLiteral("ボタン１をクリック")) +
               procShowingName(QStringLiteral("ボタンをクリック")));
        VERIFY_NO_ERRORS(rt);
        auto* b1 = rt.widget<QPushButton>(QStringLiteral("ボタン1"));
        // Waits until the window is on screen before a real click is sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(b1->window()));
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(b1, Qt::LeftButton);
        // The procedure name uses a full-width "１" while the control was made as "ボタン1", so names
        // match after their digits are normalised. The list holds one message, so the kind
        // procedure did not run as well.
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ボタン１をクリック")});
        // The click and its procedure must finish within a second.
        QVERIFY(t.elapsed() < 1000);
        QTest::mouseClick(rt.widget(QStringLiteral("ボタン2")), Qt::LeftButton);
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ボタンをクリック")});
        QCOMPARE(rt.value(QStringLiteral("押したボタン")), QStringLiteral("1"));
    }

    // Inside a kind procedure, このオブジェクト名 gives the clicked control. Its name comes back with
    // full-width digits: made as ボタン3, it is shown as ボタン３.
    void eventObjectIsReachableAsKono() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン3を作る\n"
                           "手順は　ボタンをクリック\nこのオブジェクト名を表示\n終わり\n"));
        QTest::mouseClick(rt.widget(QStringLiteral("ボタン3")), Qt::LeftButton);
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ボタン３")});
    }

    // The button is made on window 2, the current window. Only the procedure prefixed with that
    // window runs, not the bare ボタン1 one.
    void windowPrefixNamesControlsOfOtherWindows() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ2を作る\nボタン1を作る\n") +
               procShowingName(QStringLiteral("ウィンドウ２のボタン１をクリック")) +
               procShowingName(QStringLiteral("ボタン1をクリック")));
        QTest::mouseClick(rt.widget(QStringLiteral("ウィンドウ2のボタン1")), Qt::LeftButton);
        QCOMPARE(rt.takeMessages(),
                 QStringList{QStringLiteral("ウィンドウ２のボタン１をクリック")});
    }

    // A QListWidget receives mouse input on its viewport, so the right click is sent there at
    // (12,7). It runs the down, right-click and up procedures in that order.
    void mouseDownUpAndRightClickOnAList() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nリスト1を作る\n") +
               procShowingName(QStringLiteral("リスト1でマウスのボタンを下げる")) +
               procShowingName(QStringLiteral("リスト1を右クリック")) +
               procShowingName(QStringLiteral("リスト1でマウスのボタンを上げる")));
        QWidget* viewport = rt.widget<QListWidget>(QStringLiteral("リスト1"))->viewport();
        QTest::mouseClick(viewport, Qt::RightButton, Qt::NoModifier, QPoint(12, 7));
        QCOMPARE(rt.takeMessages(),
                 (QStringList{QStringLiteral("リスト1でマウスのボタンを下げる"),
                              QStringLiteral("リスト1を右クリック"),
                              QStringLiteral("リスト1でマウスのボタンを上げる")}));
        // A right button reads "2", where a left button reads "1" in the first test. マウスの横 and
        // マウスの縦 hold the viewport-local point 12,7.
        QCOMPARE(rt.value(QStringLiteral("押したボタン")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("マウスの横")), QStringLiteral("12"));
        QCOMPARE(rt.value(QStringLiteral("マウスの縦")), QStringLiteral("7"));
    }

    // On a label, one left click runs the left-click procedure first and then the plain click
    // procedure.
    void labelClicksAndDoubleClicks() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nラベル1を作る\nラベル1の名前は、「見出し」\n") +
               procShowingName(QStringLiteral("ラベル1を左クリック")) +
               procShowingName(QStringLiteral("ラベル1をクリック")) +
               procShowingName(QStringLiteral("ラベル1をダブルクリック")));
        QWidget* label = rt.widget(QStringLiteral("ラベル1"));
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(rt.takeMessages(), (QStringList{QStringLiteral("ラベル1を左クリック"),
                                                 QStringLiteral("ラベル1をクリック")}));
        // A double click also delivers the press and release of the clicks around it, so the test
        // only checks that the double-click message is among them.
        QTest::mouseDClick(label, Qt::LeftButton);
        QVERIFY(rt.takeMessages().contains(QStringLiteral("ラベル1をダブルクリック")));
    }

    // Pressing A in a text box runs its procedures in this order: key down, A typed, any typing,
    // text changed, key up.
    void keysInATextBox() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nテキスト1を作る\n") +
               procShowingName(QStringLiteral("テキスト1でキーボードを押す")) +
               procShowingName(QStringLiteral("テキスト1にAを入力")) +
               procShowingName(QStringLiteral("テキスト1に入力")) +
               procShowingName(QStringLiteral("テキスト1でキーボードを離す")) +
               procShowingName(QStringLiteral("でシフト＋Aを押す")) +
               procShowingName(QStringLiteral("テキスト1が変化")));
        auto* text = rt.widget<QLineEdit>(QStringLiteral("テキスト1"));
        // The line edit must hold focus before keys are sent. The wait gives the window system up
        // to a second to grant it.
        text->activateWindow();
        text->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return text->hasFocus(); }, 1000));
        QTest::keyClick(text, Qt::Key_A);
        QCOMPARE(rt.takeMessages(),
                 (QStringList{QStringLiteral("テキスト1でキーボードを押す"),
                              QStringLiteral("テキスト1にAを入力"),
                              QStringLiteral("テキスト1に入力"), QStringLiteral("テキスト1が変化"),
                              QStringLiteral("テキスト1でキーボードを離す")}));
        QCOMPARE(rt.value(QStringLiteral("押したキー")), QStringLiteral("A"));
        // Shift+A runs the procedure named without an object, "でシフト＋Aを押す". If it is missing, the
        // messages are printed.
        QTest::keyClick(text, Qt::Key_A, Qt::ShiftModifier);
        const QStringList shifted = rt.takeMessages();
        QVERIFY2(shifted.contains(QStringLiteral("でシフト＋Aを押す")),
                 qPrintable(shifted.join(u' ')));
    }

    // Giving focus to text 1 from the script runs its "アクティブ" procedure. Moving focus to text 2
    // then runs text 1's leave procedure, in that order.
    void focusEnterAndLeave() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nテキスト1を作る\nテキスト2を作る\n") +
               procShowingName(QStringLiteral("テキスト1をアクティブ")) +
               procShowingName(QStringLiteral("テキスト1を離れる")));
        QWidget* t1 = rt.widget(QStringLiteral("テキスト1"));
        t1->activateWindow();
        rt.exec(QStringLiteral("テキスト1に焦点"));
        QVERIFY(QTest::qWaitFor([&] { return t1->hasFocus(); }, 1000));
        rt.exec(QStringLiteral("テキスト2にフォーカス"));
        QCOMPARE(rt.takeMessages(), (QStringList{QStringLiteral("テキスト1をアクティブ"),
                                                 QStringLiteral("テキスト1を離れる")}));
    }

    // The move procedure waits 0.3 s. The timer fires a second move 100 ms into that wait, while
    // the procedure is still running, and that move is dropped. The count is therefore 1 after the
    // first move and 2 after the next one. マウスの横 shows the last point, 4.
    void mouseMovesAreDroppedWhileOneRuns() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nラベル1を作る\n回は、0\n"
                           "手順は　ラベル1でマウスが動く\n回は、回＋1\n0.3秒待つ\n終わり\n"));
        QWidget* label = rt.widget(QStringLiteral("ラベル1"));
        QTimer::singleShot(100, label, [label] { moveTo(label, QPoint(3, 3)); });
        moveTo(label, QPoint(2, 2));
        QCOMPARE(rt.value(QStringLiteral("回")), QStringLiteral("1"));
        moveTo(label, QPoint(4, 4));
        QCOMPARE(rt.value(QStringLiteral("回")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("マウスの横")), QStringLiteral("4"));
    }

    // The timer ticks every 20 units while its procedure waits 0.1 s with 中 set to 1. A tick that
    // entered the procedure during that wait would set 重なり to 1. After at least three ticks (up to
    // 3 s), 重なり must still be 0.
    void timerTicksAreNotReentered() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウを作る\n回は、0\n中は、0\n重なりは、0\nタイマー1の時間は、20\n"
            "手順は　タイマー1が時間になった\n"
            "もし　中＝1　なら　重なりは、1\n中は、1\n回は、回＋1\n0.1秒待つ\n中は、0\n終わり\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(QTest::qWaitFor([&] { return rt.value(QStringLiteral("回")).toInt() >= 3; }, 3000));
        QCOMPARE(rt.value(QStringLiteral("重なり")), QStringLiteral("0"));
        // Disables the timer so it stops ticking when the test ends.
        rt.exec(QStringLiteral("タイマー1の有効は、0"));
    }

    // A drop procedure on the window, named with no object, runs once per drop. ドロップされたファイル gives
    // every path, joined by commas into one message.
    void dropsOnAWindowAsAList() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\n") +
            QStringLiteral("手順は　にドラッグ＆ドロップ\nドロップされたファイルを表示\n終わり\n"));
        dropFiles(rt.widget(QStringLiteral("ウィンドウ")),
                  {QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt"),
                   QStringLiteral("/tmp/c.txt")});
        QCOMPARE(rt.takeMessages(),
                 QStringList{QStringLiteral("/tmp/a.txt,/tmp/b.txt,/tmp/c.txt")});
    }

    // A "ドラッグ＆ドロップされた" procedure runs once for each dropped file, with それ holding that file's
    // path.
    void dropsOnAWindowOneByOne() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウを作る\n手順は　ドラッグ＆ドロップされた\nそれを表示\n終わり\n"));
        dropFiles(rt.widget(QStringLiteral("ウィンドウ")),
                  {QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")});
        QCOMPARE(rt.takeMessages(),
                 (QStringList{QStringLiteral("/tmp/a"), QStringLiteral("/tmp/b")}));
    }

    // The text box ignores the first drop: no message appears. Once its ドラッグ＆ドロップ property is 1,
    // the next drop runs the procedure with both paths.
    void dropsOnAControlNeedItsDropMode() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nテキスト1を作る\n") +
            QStringLiteral(
                "手順は　テキスト1にドラッグ＆ドロップ\nドロップされたファイルを表示\n終わり\n"));
        QWidget* text = rt.widget(QStringLiteral("テキスト1"));
        dropFiles(text, {QStringLiteral("/tmp/x")});
        QVERIFY(rt.takeMessages().isEmpty());
        rt.exec(QStringLiteral("テキスト1のドラッグ＆ドロップは、1"));
        dropFiles(text, {QStringLiteral("/tmp/x"), QStringLiteral("/tmp/y")});
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("/tmp/x,/tmp/y")});
    }

    // Covers the click events of a check box, an option button, a scroll bar and a combo box, and
    // the size event of a picture. Each control is placed at its own position so none overlaps
    // another.
    void checkOptionScrollComboAndPicture() {
        Runtime rt;
        rt.run(QStringLiteral(
                   "ウィンドウを作る\nチェック1を作る\nオプション1を作る\n"
                   "縦スクロールバー1を作る\n選択リスト1を作る\n選択リスト1の一覧は、「a、b」\n"
                   "ピクチャー1を作る\nチェック1の位置は、0，0\nオプション1の位置は、0，30\n"
                   "縦スクロールバー1の位置は、150，0\n選択リスト1の位置は、0，60\n"
                   "ピクチャー1の位置は、200，200\n") +
               procShowingName(QStringLiteral("チェック1をクリック")) +
               procShowingName(QStringLiteral("オプション1をクリック")) +
               procShowingName(QStringLiteral("縦スクロールバー1をクリック")) +
               procShowingName(QStringLiteral("選択リスト1をクリック")) +
               procShowingName(QStringLiteral("ピクチャー1の大きさが変わる")));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(QTest::qWaitForWindowExposed(rt.widget(QStringLiteral("ウィンドウ"))));
        // Discards the picture's size-change message from when it was first shown.
        rt.takeMessages();  // the picture box's first size as it showed
        // A click at (6,10) falls inside the check box and ticks it, so チェック reads 1.
        QTest::mouseClick(rt.widget(QStringLiteral("チェック1")), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, 10));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("チェック1をクリック")});
        QCOMPARE(rt.value(QStringLiteral("チェック1のチェック")), QStringLiteral("1"));
        QTest::mouseClick(rt.widget(QStringLiteral("オプション1")), Qt::LeftButton, Qt::NoModifier,
                          QPoint(6, 10));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("オプション1をクリック")});
        // Setting the scroll bar's value from the script runs its click procedure.
        rt.exec(QStringLiteral("縦スクロールバー1の数字は、30"));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("縦スクロールバー1をクリック")});
        auto* combo = rt.widget<QComboBox>(QStringLiteral("選択リスト1"));
        // Emits the combo box's activated signal for index 1 directly, the way choosing "b" would.
        // This runs its click procedure.
        QVERIFY(QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, 1)));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("選択リスト1をクリック")});
        rt.exec(QStringLiteral("ピクチャー1の大きさは、50，60"));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ピクチャー1の大きさが変わる")});
    }

    // On a window, the plain click procedure runs before the left-click one, the reverse of a
    // label's order. Setting 中の大きさ to 300,200 makes the widget exactly 300×200 and runs its size
    // procedure. A key press on the window runs its A procedure.
    void windowEventsAndResize() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\n") +
               procShowingName(QStringLiteral("ウィンドウ1をクリック")) +
               procShowingName(QStringLiteral("ウィンドウ1を左クリック")) +
               procShowingName(QStringLiteral("ウィンドウ1の大きさが変わる")) +
               procShowingName(QStringLiteral("ウィンドウ1でAを押す")));
        QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QCOMPARE(rt.takeMessages(), (QStringList{QStringLiteral("ウィンドウ1をクリック"),
                                                 QStringLiteral("ウィンドウ1を左クリック")}));
        rt.exec(QStringLiteral("ウィンドウ1の中の大きさは、300，200"));
        QCOMPARE(w->size(), QSize(300, 200));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ウィンドウ1の大きさが変わる")});
        w->activateWindow();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A);
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("ウィンドウ1でAを押す")});
    }

    // run blocks at 待機, so the close is scheduled beforehand to fire 200 ms later. Closing the
    // only window runs its close procedure and ends the run: stopRequested is set, and the line
    // after 待機 never shows its text.
    void closingTheLastWindowEndsTheRun() {
        Runtime rt;
        QTimer::singleShot(200, [&rt] {
            if (QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"))) w->close();
        });
        QElapsedTimer t;
        t.start();
        rt.run(QStringLiteral("ウィンドウ1を作る\n待機\n「届かない」を表示\n") +
               procShowingName(QStringLiteral("ウィンドウ1を閉じる")));
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(rt.engine.stopRequested);
        QCOMPARE(rt.host.messages, QStringList{QStringLiteral("ウィンドウ1を閉じる")});
    }

    // The close procedure refuses with 閉じない only when 回 is 1. The first close leaves the window
    // visible. The second close goes through: the widget is destroyed, so the QPointer becomes
    // null, and the model no longer finds it.
    void refusingACloseKeepsTheWindowOnce() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウ1を作る\n回は、0\n手順は　ウィンドウ1を閉じる\n回は、回＋1\n"
                           "もし　回＝1　なら　閉じない\n終わり\n"));
        QPointer<QWidget> w = rt.widget(QStringLiteral("ウィンドウ1"));
        w->close();
        QVERIFY(w && w->isVisible());
        w->close();
        QVERIFY(QTest::qWaitFor([&] { return w.isNull(); }, 1000));
        QVERIFY(!rt.model->findObject(QStringLiteral("ウィンドウ1"), true));
    }

    // A modal show blocks the run until the window is hidden. The timer's "閉じた" is therefore
    // recorded before the script's "後".
    void modalShowWaitsForTheWindow() {
        Runtime rt;
        QTimer::singleShot(200, [&rt] {
            rt.host.messages << QStringLiteral("閉じた");
            if (QWidget* w = rt.widget(QStringLiteral("ウィンドウ2"))) w->hide();
        });
        rt.run(QStringLiteral("ウィンドウ2をモーダルで表示\n「後」を表示\n"));
        QCOMPARE(rt.host.messages, (QStringList{QStringLiteral("閉じた"), QStringLiteral("後")}));
        // Showing always on top makes the window visible with WindowStaysOnTopHint set.
        rt.exec(QStringLiteral("ウィンドウ3を常に手前に表示"));
        QWidget* w3 = rt.widget(QStringLiteral("ウィンドウ3"));
        QVERIFY(w3 && w3->isVisible());
        QVERIFY(w3->windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // The typed string "ab+c{ENTER}" gives "abC": "+" shifts the next character, and {ENTER} runs
    // the text box's enter procedure. Typing into a window the program does not own reports one
    // error naming that window.
    void sendKeysTypeIntoOurWindows() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nテキスト1を作る\n") +
               procShowingName(QStringLiteral("テキスト1にエンターを入力")));
        QWidget* text = rt.widget(QStringLiteral("テキスト1"));
        text->activateWindow();
        rt.exec(QStringLiteral("テキスト1に焦点"));
        QVERIFY(QTest::qWaitFor([&] { return text->hasFocus(); }, 1000));
        rt.exec(QStringLiteral("「ab+c{ENTER}」を入力"));
        QCOMPARE(rt.widget<QLineEdit>(QStringLiteral("テキスト1"))->text(), QStringLiteral("abC"));
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("テキスト1にエンターを入力")});
        rt.exec(QStringLiteral("「x」を「よその窓」に入力"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("よその窓")));
    }
};

// QTEST_MAIN builds the main function and the QApplication that these widget tests need.
QTEST_MAIN(ObjectEventsTest)
#include "objects_events_test.moc"
