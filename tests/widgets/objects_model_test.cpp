// Creating, naming, finding and deleting windows and controls from scripts.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "objects_harness.h"

using namespace vel;
using vel::testing::Runtime;

class ObjectModelTest : public QObject {
    Q_OBJECT
  private slots:
    // Each control kind is made as its own widget class. The plain combo box is not editable and
    // the input combo box is. A new vertical scroll bar has maximum 100 and page step 10. シェイプ1
    // finds a VELShape although only 形1 was made. The timer is a QTimer rather than a widget, so
    // it is looked up with findObject.
    void everyControlKindIsARealWidget() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウを作る\n"
            "ボタン1を作る\nテキスト1を作る\n文章テキスト1を作る\nピクチャー1を作る\n"
            "イメージ1を作る\nラベル1を作る\n選択リスト1を作る\n入力選択リスト1を作る\n"
            "縦スクロールバー1を作る\n横スクロールバー1を作る\nチェック1を作る\n"
            "オプション1を作る\nリスト1を作る\nフレーム1を作る\n形1を作る\nライン1を作る\n"
            "タイマー1を作る\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(rt.widget<QPushButton>(QStringLiteral("ボタン1")));
        QVERIFY(rt.widget<QLineEdit>(QStringLiteral("テキスト1")));
        QVERIFY(rt.widget<QPlainTextEdit>(QStringLiteral("文章テキスト1")));
        QVERIFY(rt.widget<VELPicture>(QStringLiteral("ピクチャー1")));
        QVERIFY(rt.widget<QLabel>(QStringLiteral("イメージ1")));
        QVERIFY(rt.widget<QLabel>(QStringLiteral("ラベル1")));
        auto* combo = rt.widget<QComboBox>(QStringLiteral("選択リスト1"));
        QVERIFY(combo && !combo->isEditable());
        auto* editCombo = rt.widget<QComboBox>(QStringLiteral("入力選択リスト1"));
        QVERIFY(editCombo && editCombo->isEditable());
        auto* v = rt.widget<QScrollBar>(QStringLiteral("縦スクロールバー1"));
        QVERIFY(v && v->orientation() == Qt::Vertical && v->maximum() == 100 &&
                v->pageStep() == 10);
        QVERIFY(rt.widget<QScrollBar>(QStringLiteral("横スクロールバー1"))->orientation() ==
                Qt::Horizontal);
        QVERIFY(rt.widget<QCheckBox>(QStringLiteral("チェック1")));
        QVERIFY(rt.widget<QRadioButton>(QStringLiteral("オプション1")));
        QVERIFY(rt.widget<QListWidget>(QStringLiteral("リスト1")));
        QVERIFY(rt.widget<QGroupBox>(QStringLiteral("フレーム1")));
        QVERIFY(rt.widget<VELShape>(QStringLiteral("形1")));
        QVERIFY(rt.widget<VELShape>(QStringLiteral("シェイプ1")));
        QVERIFY(rt.widget<VELLine>(QStringLiteral("ライン1")));
        QVERIFY(qobject_cast<QTimer*>(rt.model->findObject(QStringLiteral("タイマー1"), true)));
        // Made by "作", each control shows on its window.
        QVERIFY(rt.widget(QStringLiteral("ボタン1"))->isVisible());
        QCOMPARE(rt.widget(QStringLiteral("ボタン1"))->window(),
                 rt.widget(QStringLiteral("ウィンドウ")));
    }

    // Before any position is set, the first button lands at (200,150), the centre of the new
    // window. 位置は、30，40 moves the drawing position, so the second button lands there.
    void controlsAppearAtTheDrawingPosition() {
        Runtime rt;
        // A new window's drawing position is its centre; drawing moves it.
        rt.run(QStringLiteral("ウィンドウを作る\nボタン1を作る\n位置は、30，40\nボタン2を作る\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.widget(QStringLiteral("ボタン1"))->pos(), QPoint(200, 150));
        QCOMPARE(rt.widget(QStringLiteral("ボタン2"))->pos(), QPoint(30, 40));
    }

    // With the frame as the drawing target, a new button becomes the frame's child. Its 位置 stays
    // frame-relative (10，20), while in window coordinates it sits at (60,80), which is 50+10,
    // 60+20.
    void controlsInsideAFrame() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nフレーム1を作る\nフレーム1の位置は、50，60\n"));
        QWidget* frame = rt.widget(QStringLiteral("フレーム1"));
        rt.model->setDrawingTarget(frame);
        rt.exec(QStringLiteral("ボタン1を作る\nボタン1の位置は、10，20"));
        VERIFY_NO_ERRORS(rt);
        QWidget* b = rt.widget(QStringLiteral("ボタン1"));
        QCOMPARE(b->parentWidget(), frame);
        QCOMPARE(rt.value(QStringLiteral("ボタン1の位置")), QStringLiteral("10，20"));
        QCOMPARE(b->mapTo(b->window(), QPoint(0, 0)), QPoint(60, 80));
    }

    // 拡張テキスト and the unknown kind ほげ each fail with error 103. The second error also says that no
    // such object exists.
    void runTimeKindsAreNotBuiltYet() {
        Runtime rt;
        rt.run(QStringLiteral("拡張テキスト1を作る\nほげ1を作る\n"));
        QCOMPARE(rt.host.errors.size(), 2);
        for (const QString& e : rt.host.errors)
            QVERIFY(e.contains(QStringLiteral("エラー番号103")));
        QVERIFY(rt.host.errors[1].contains(
            QStringLiteral("「ほげ1」と言うオブジェクトはありません。")));
    }

    // List views, trees and toolbars join the model: named, counted, found,
    // and only looked up (never made) by a phrase that names them.
    void runTimeControlsAreNamedCountedAndOnlyLookedUp() {
        // A list view gets the object name ExLV3 and the kind name "リストビュー３". With 5 and 3 made,
        // kindCount reads 5. Making リストビュー3 again returns the same object.
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nリストビュー5を作る\nリストビュー3を作る\n"
                           "ツリービュー１を作る\nツールバー2を作る\n"));
        VERIFY_NO_ERRORS(rt);
        QObject* lv = rt.model->findObject(QStringLiteral("リストビュー３"), true);
        QVERIFY(lv);
        QCOMPARE(lv->objectName(), QStringLiteral("ExLV3"));
        QCOMPARE(rt.model->objectKindName(lv), QStringLiteral("リストビュー３"));
        QCOMPARE(rt.model->kindCount(lv), QStringLiteral("5"));
        QCOMPARE(rt.model->findObject(QStringLiteral("ツリービュー1"), true)->objectName(),
                 QStringLiteral("ExTV1"));
        QCOMPARE(rt.model->findObject(QStringLiteral("ツールバー2"), true)->objectName(),
                 QStringLiteral("ExTB2"));
        rt.exec(QStringLiteral("リストビュー3を作る"));
        QCOMPARE(rt.model->findObject(QStringLiteral("リストビュー3"), true), lv);
        const int controls = static_cast<int>(lv->parent()->children().size());
        // A bare kind, number 0, a number never made and a property phrase all find nothing. The
        // unchanged child count shows that none of these lookups made a control.
        for (const QString& probe :
             {QStringLiteral("リストビュー"), QStringLiteral("リストビュー0"),
              QStringLiteral("リストビュー9"), QStringLiteral("ツリービューの長さ")})
            QVERIFY2(!rt.model->findObject(probe, true), qPrintable(probe));
        QCOMPARE(static_cast<int>(lv->parent()->children().size()), controls);
    }

    // "ボタン０１" is normalised to ボタン1 on the main window, and window 1 gets a separate ボタン1. Each is
    // named through its own path. A bare ボタン1, in either digit width, reads the main window's "A".
    void namesAreNormalisedAndKeyedByWindow() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ボタン０１を作る\nボタン1の名前は、「A」\nウィンドウ1を作る\nボタン1を作る\n"
            "ウィンドウ1のボタン1の名前は、「B」\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.value(QStringLiteral("ボタン1の名前")), QStringLiteral("A"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1のボタン1の名前")), QStringLiteral("B"));
        QCOMPARE(rt.value(QStringLiteral("ボタン１の名前")), QStringLiteral("A"));
        QVERIFY(rt.widget(QStringLiteral("ウィンドウ1のボタン1"))->window() ==
                rt.widget(QStringLiteral("ウィンドウ1")));
        QVERIFY(rt.widget(QStringLiteral("ボタン1"))->window() == rt.model->mainWindow);
        // The same window twice: the second finds the first.
        QObject* first = rt.model->findObject(QStringLiteral("ウィンドウ1"), true);
        rt.exec(QStringLiteral("ウィンドウ１を作る"));
        QCOMPARE(rt.model->findObject(QStringLiteral("ウィンドウ1"), true), first);
    }

    // When only window 2 holds a ボタン1, the bare name reaches it.
    void bareNameFindsTheCurrentWindowsControl() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ2を作る\nボタン1を作る\nボタン1の名前は、「C」\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ2のボタン1の名前")), QStringLiteral("C"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の名前")), QStringLiteral("C"));
    }

    // The window prefix in a creation phrase does not choose the window: the button is made on
    // window 2, the current one.
    void creationOnANamedWindowStillUsesTheCurrentOne() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウ1を作る\nウィンドウ2を作る\nウィンドウ1のボタン1を作る\n"));
        QCOMPARE(rt.widget(QStringLiteral("ウィンドウ2のボタン1"))->window(),
                 rt.widget(QStringLiteral("ウィンドウ2")));
    }

    // Reusing the alias 決定 for a second button fails once with "すでに使われています". The alias keeps
    // pointing at button 1.
    void aliasesNeverReplace() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ボタン1を「決定」として作る\n決定の名前は、「OK」\nボタン2を決定として作る\n"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の名前")), QStringLiteral("OK"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].startsWith(QStringLiteral("決定は、すでに使われています。")));
        QCOMPARE(rt.model->findObject(QStringLiteral("決定"), true),
                 rt.model->findObject(QStringLiteral("ボタン1"), true));
    }

    // The bare kind name, and a kind name followed by non-digits, both find one hidden element
    // that is not button 1.
    void elementZeroIsTheHiddenDesignElement() {
        Runtime rt;
        rt.run(QStringLiteral("ボタン1を作る\n"));
        QWidget* zero = rt.widget(QStringLiteral("ボタン"));
        QVERIFY(zero);
        QVERIFY(!zero->isVisible());
        QVERIFY(zero != rt.widget(QStringLiteral("ボタン1")));
        QCOMPARE(rt.widget(QStringLiteral("ボタンxyz")), zero);
    }

    // その幅 first reads the last-made button (81). Finding ウィンドウ０ makes the main window current and
    // その, so その幅 reads 400, and a bare テキスト1 no longer reaches window 1's text, which keeps 81.
    void specialNames() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\nテキスト1を作る\nボタン1を作る\n"));
        QCOMPARE(rt.value(QStringLiteral("その幅")), QStringLiteral("81"));  // the button made last
        QCOMPARE(rt.model->findObject(QStringLiteral("ウィンドウ０"), true),
                 rt.model->mainWindow.data());
        QCOMPARE(rt.value(QStringLiteral("その幅")), QStringLiteral("400"));  // now the main window
        // Naming the main window made it current: window 1's controls need its name again.
        rt.exec(QStringLiteral("テキスト1の幅は、99"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1のテキスト1の幅")), QStringLiteral("81"));
        // After ウィンドウ1を使う, bare names reach window 1 again. それ is the text just changed, and its
        // name reads with a full-width digit.
        rt.exec(QStringLiteral("ウィンドウ1を使う\nテキスト1の幅は、123"));
        QCOMPARE(rt.value(QStringLiteral("それの幅")), QStringLiteral("123"));
        QCOMPARE(rt.value(QStringLiteral("そのオブジェクト名")), QStringLiteral("テキスト１"));
        auto* text = rt.widget(QStringLiteral("テキスト1"));
        text->activateWindow();
        text->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return text->hasFocus(); }, 1000));
        // With focus on the text, アクティブ is that control, and アクティブウィンドウ is window 1 by both lookup
        // and name.
        QCOMPARE(rt.model->findObject(QStringLiteral("アクティブ"), true), text);
        QCOMPARE(rt.model->findObject(QStringLiteral("アクティブウィンドウ"), true),
                 rt.model->findObject(QStringLiteral("ウィンドウ1"), true));
        QCOMPARE(rt.value(QStringLiteral("アクティブウィンドウの名前")),
                 QStringLiteral("ウィンドウ1"));
        // ほげ is no object kind, so this sets and reads a plain variable.
        rt.exec(QStringLiteral("ほげ3の幅は、3"));
        // Not an object: an ordinary variable assignment.
        QCOMPARE(rt.value(QStringLiteral("ほげ3の幅")), QStringLiteral("3"));
    }

    // 使う makes the button hidden, so 表示 reads 0. Setting 表示 to 1 shows it.
    void useCreatesHidden() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nボタン5を使う\n"));
        QWidget* b = rt.widget(QStringLiteral("ボタン5"));
        QVERIFY(b && !b->isVisible());
        QCOMPARE(rt.value(QStringLiteral("ボタン5の表示")), QStringLiteral("0"));
        rt.exec(QStringLiteral("ボタン5の表示は、1"));
        QVERIFY(b->isVisible());
    }

    // Item 0 is the first list item, so deleting it leaves "b,c". The button is removed by
    // deferred deletion, so posted DeferredDelete events are flushed before checking that its
    // alias is gone. Deleting a control that was never made gives error 101.
    void deleteAndItems() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を「OK」として作る\nリスト1を作る\n"
                           "リスト1の一覧は、「a、b、c」\nリスト1の0を消せ\nボタン1を消せ\n"));
        QCOMPARE(rt.value(QStringLiteral("リスト1の一覧")), QStringLiteral("b,c"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rt.model->findObject(QStringLiteral("OK"), true));
        VERIFY_NO_ERRORS(rt);
        rt.exec(QStringLiteral("テキスト9を消せ"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("エラー番号101")));
    }

    // Outside a について block, 幅を50に変える leaves the button at 81. Inside the block it resizes button
    // 1, and a bare 幅 reads that width. After ついて終わり, 幅 evaluates to its own text.
    void defaultObjectPhrases() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nボタン1を作る\n幅を50に変える\n"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の幅")), QStringLiteral("81"));
        rt.exec(QStringLiteral("ボタン1について\n幅を50に変える\n"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の幅")), QStringLiteral("50"));
        QCOMPARE(rt.value(QStringLiteral("幅")), QStringLiteral("50"));
        rt.exec(QStringLiteral("ついて終わり"));
        QCOMPARE(rt.value(QStringLiteral("幅")), QStringLiteral("幅"));
    }

    // A command on a missing control reports one error saying the object cannot be found.
    void missingObjectsReport104() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nボタン7を閉じる\n"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(
            QStringLiteral("「ボタン7」と言うオブジェクトは見つかりません。")));
    }

    // With buttons 1, 3 and 2 made, the count and button 3's number both read 3. 形1 was never
    // made, so its phrase evaluates to its own text.
    void kindCountsAndNumbers() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nボタン1を作る\nボタン3を作る\nボタン2を作る\n"));
        QCOMPARE(rt.value(QStringLiteral("ボタン3のオブジェクト数")), QStringLiteral("3"));
        QCOMPARE(rt.value(QStringLiteral("ボタン3のオブジェクト番号")), QStringLiteral("3"));
        QCOMPARE(rt.value(QStringLiteral("ボタン3のオブジェクト名")), QStringLiteral("ボタン３"));
        QCOMPARE(rt.value(QStringLiteral("形1のオブジェクト名")),
                 QStringLiteral("形1のオブジェクト名"));
    }

    // A second run destroys window 1 and the old main window, so both QPointers become null. It
    // starts over with one new main window, which holds the new label.
    void resetGivesAFreshMainWindow() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\nボタン1を作る\n"));
        QPointer<QWidget> w = rt.widget(QStringLiteral("ウィンドウ1"));
        QPointer<QWidget> main = rt.model->mainWindow.data();
        rt.run(QStringLiteral("ラベル1を作る\n"));
        QVERIFY(!w);
        QVERIFY(!main);
        QVERIFY(!rt.model->findObject(QStringLiteral("ウィンドウ1"), true));
        QCOMPARE(rt.widget(QStringLiteral("ラベル1"))->window(), rt.model->mainWindow.data());
        QCOMPARE(rt.model->windowCount, 1);
    }

    // Five hundred buttons made in a loop must take under a second. The elapsed milliseconds are
    // printed on failure.
    void fiveHundredControlsQuickly() {
        Runtime rt;
        QElapsedTimer t;
        t.start();
        rt.run(QStringLiteral(
            "ウィンドウを作る\niに1から500まで繰り返す\nボタン［i］を作る\n繰り返し終わり\n"));
        const qint64 ms = t.elapsed();
        VERIFY_NO_ERRORS(rt);
        QVERIFY(rt.widget(QStringLiteral("ボタン500")));
        QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    }
};

// QTEST_MAIN builds the main function and the QApplication that these widget tests need.
QTEST_MAIN(ObjectModelTest)
#include "objects_model_test.moc"
