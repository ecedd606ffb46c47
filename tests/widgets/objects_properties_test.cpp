// Property phrases of controls: set from scripts, read back, and seen on the
// real widgets (pixels where the property is visual).
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "objects_harness.h"

using namespace vel;
using vel::testing::Runtime;

namespace {

// The colour in the middle of a widget as it shows now.
QColor middle(QWidget* w) {
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

class ObjectPropertiesTest : public QObject {
    Q_OBJECT
  private slots:
    // Each slot builds its own Runtime, so no objects or variables carry over between slots. run
    // executes the opening script, and exec runs more statements against the same objects.
    // Position and size take a pair split by a full-width comma, and they read back in that same
    // form.
    void placeAndSize() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を作る\n"
                           "ボタン1の位置は、100，200\nボタン1の大きさは、60，30\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* b = rt.widget(QStringLiteral("ボタン1"));
        QCOMPARE(b->geometry(), QRect(100, 200, 60, 30));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の位置")), QStringLiteral("100，200"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の大きさ")), QStringLiteral("60，30"));
        // Each single-side word changes one edge of the geometry, and the others stay as they
        // were. So the button that was (100,200,60,30) ends up as (5,6,70,20).
        rt.exec(QStringLiteral(
            "ボタン1の横は、5\nボタン1の縦は、6\nボタン1の幅は、70\nボタン1の高さは、20"));
        QCOMPARE(b->geometry(), QRect(5, 6, 70, 20));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の横")), QStringLiteral("5"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の高さ")), QStringLiteral("20"));
        // Centring uses a 400×300 inner area, as the expected value shows. A 70×20 button lands at
        // ((400-70)/2, (300-20)/2) = (165, 140).
        rt.exec(QStringLiteral("ボタン1の位置は、中央"));
        QCOMPARE(b->pos(), QPoint((400 - 70) / 2, (300 - 20) / 2));
        // Both parts of the pair are expressions that use the variable x. With x = 10 they give
        // x+1 = 11 and x*2 = 20.
        rt.exec(QStringLiteral("x＝10\nボタン1の位置は、x＋1，x＊2"));
        QCOMPARE(b->pos(), QPoint(11, 20));
    }

    // 名前 sets a control's caption and 内容 sets its text, and each is checked on the real Qt widget.
    void captionAndContent() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を作る\nテキスト1を作る\nラベル1を作る\n"
                           "ボタン1の名前は、「押して」\nテキスト1の内容は、「abc」\n"
                           "ラベル1の内容は、「見出し」\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.widget<QPushButton>(QStringLiteral("ボタン1"))->text(),
                 QStringLiteral("押して"));
        // Reading 内容 on a button gives back its caption, even though setting 内容 on a button fails
        // below.
        QCOMPARE(rt.value(QStringLiteral("ボタン1の内容")), QStringLiteral("押して"));
        QCOMPARE(rt.widget<QLineEdit>(QStringLiteral("テキスト1"))->text(), QStringLiteral("abc"));
        QCOMPARE(rt.widget<QLabel>(QStringLiteral("ラベル1"))->text(), QStringLiteral("見出し"));
        // Buttons have no text: content cannot be set, the caption can.
        rt.exec(QStringLiteral("ボタン1の内容を「OK」に変える"));
        // The error text shows the object name with a full-width "１", although the script wrote an
        // ASCII 1.
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("エラー番号102")));
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("ボタン１の内容")));
        rt.exec(QStringLiteral("ボタン1の名前を「OK」に変える"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の名前")), QStringLiteral("OK"));
        // A multi-line box stores plain "\n" inside Qt, but 内容 reads it back with CRLF line
        // breaks.
        rt.exec(QStringLiteral("文章テキスト1を作る"));
        rt.widget<QPlainTextEdit>(QStringLiteral("文章テキスト1"))
            ->setPlainText(QStringLiteral("一\n二"));
        QCOMPARE(rt.value(QStringLiteral("文章テキスト1の内容")), QStringLiteral("一\r\n二"));
    }

    // (50,50) in the window grab lies inside the picture, which sits at 10,10. Colours read back
    // as "&h" and six hex digits in RRGGBB order, so red gives &hFF0000.
    void visibilityAndEnabledShowOnScreen() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nピクチャー1を作る\nピクチャー1の背景は、赤\n"
                           "ピクチャー1の位置は、10，10\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* window = rt.widget(QStringLiteral("ウィンドウ"));
        // A grab only shows painted pixels once the window is exposed, so the check waits for that
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QImage shot = window->grab().toImage();
        QCOMPARE(shot.pixelColor(50, 50), QColor(255, 0, 0));
        QCOMPARE(rt.value(QStringLiteral("ピクチャー1の背景")), QStringLiteral("&hFF0000"));
        rt.exec(QStringLiteral("ピクチャー1の表示は、0"));
        shot = window->grab().toImage();
        // Once the picture is hidden, the same pixel shows the window's white background.
        QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::white));
        QCOMPARE(rt.value(QStringLiteral("ピクチャー1の表示")), QStringLiteral("0"));
        // 有効 0 disables the widget, and the word reads back as "0".
        rt.exec(QStringLiteral("ボタン1を作る\nボタン1の有効は、0"));
        QVERIFY(!rt.widget(QStringLiteral("ボタン1"))->isEnabled());
        QCOMPARE(rt.value(QStringLiteral("ボタン1の有効")), QStringLiteral("0"));
    }

    // Setting a button's background turns on its velGraphical property, and the blue then shows in
    // the middle of the button.
    void coloursAndTheGraphicalButton() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を作る\nボタン1の背景は、青\n"
                           "ラベル1を作る\nラベル1の色は、赤\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* b = rt.widget(QStringLiteral("ボタン1"));
        QVERIFY(b->property("velGraphical").toBool());
        QVERIFY(QTest::qWaitForWindowExposed(b->window()));
        // middle grabs the button as it is drawn now, so this checks the painted colour and not
        // only a stored value. Blue reads back as &h0000FF.
        QCOMPARE(middle(b), QColor(0, 0, 255));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の背景")), QStringLiteral("&h0000FF"));
        QCOMPARE(rt.value(QStringLiteral("ラベル1の色")), QStringLiteral("&hFF0000"));
        // The same button, under the same name.
        QCOMPARE(rt.widget(QStringLiteral("ボタン1")), b);
    }

    // A 40×30 red PNG is written to a temporary directory and loaded through the 絵 word. Reading
    // the word back gives the file path.
    void pictures() {
        Runtime rt;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.png"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
        rt.run(QStringLiteral("ウィンドウを作る\nピクチャー1を作る\nピクチャー1の絵は、「") + file +
               QStringLiteral("」\nボタン1を作る\nボタン1の絵は、「") + file +
               QStringLiteral("」\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* picture = rt.widget(QStringLiteral("ピクチャー1"));
        QCOMPARE(rt.value(QStringLiteral("ピクチャー1の絵")), file);
        QCOMPARE(picture->size(), QSize(40, 30));  // auto-size
        // The picture sized itself to the image, so its middle pixel is red.
        QCOMPARE(middle(picture), QColor(Qt::red));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の絵")), file);
        // Giving a button a picture also turns on velGraphical, just as a background colour does.
        QVERIFY(rt.widget(QStringLiteral("ボタン1"))->property("velGraphical").toBool());
    }

    // The font words each change one attribute of the widget's QFont. Flags read back as "1", the
    // size as a whole number, and the family name as it was given.
    void fonts() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nラベル1を作る\nラベル1のフォントサイズは、20\n"
                           "ラベル1の太字は、1\nラベル1の斜体は、1\nラベル1の下線は、1\n"
                           "ラベル1のフォント名は、「Serif」\n"));
        VERIFY_NO_ERRORS(rt);
        const QFont f = rt.widget(QStringLiteral("ラベル1"))->font();
        QCOMPARE(f.pointSizeF(), 20.0);
        QVERIFY(f.bold() && f.italic() && f.underline());
        QCOMPARE(f.family(), QStringLiteral("Serif"));
        QCOMPARE(rt.value(QStringLiteral("ラベル1のフォントサイズ")), QStringLiteral("20"));
        QCOMPARE(rt.value(QStringLiteral("ラベル1の太字")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("ラベル1のフォント名")), QStringLiteral("Serif"));
    }

    // Cursors are set by name and read back as numbers, 11 and 3 here. Tab order is set with ボタン2
    // at index 0 and ボタン1 at 1, so Tab moves focus from ボタン2 to ボタン1.
    void cursorTipTagTabOrder() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を作る\nボタン2を作る\n"
                           "ボタン1のマウスカーソルは、「砂時計」\n"
                           "ボタン2のマウスカーソルは、「テキスト選択」\n"
                           "ボタン1のヒント＝「説明」\nボタン1の情報は、「メモ」\n"
                           "ボタン2のタブインデックスは、0\nボタン1のタブインデックスは、1\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* b1 = rt.widget(QStringLiteral("ボタン1"));
        QWidget* b2 = rt.widget(QStringLiteral("ボタン2"));
        QCOMPARE(b1->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(rt.value(QStringLiteral("ボタン1のマウスカーソル")), QStringLiteral("11"));
        // A long name of the cursor table is a name, not a picture file.
        QCOMPARE(b2->cursor().shape(), Qt::IBeamCursor);
        QCOMPARE(rt.value(QStringLiteral("ボタン2のマウスカーソル")), QStringLiteral("3"));
        QCOMPARE(b1->toolTip(), QStringLiteral("説明"));
        QCOMPARE(rt.value(QStringLiteral("ボタン1の情報")), QStringLiteral("メモ"));
        // Focus arrives through the event loop after the window is activated, so the test waits up
        // to a second before it sends Tab.
        b2->activateWindow();
        b2->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return b2->hasFocus(); }, 1000));
        QTest::keyClick(b2, Qt::Key_Tab);
        QVERIFY(b1->hasFocus());
        QCOMPARE(rt.value(QStringLiteral("ボタン1のタブインデックス")), QStringLiteral("1"));
    }

    // Words that are only ever set, such as a shape's fill colour and a button's tab stop, must
    // reach the object. They must not become assignments to a variable with that long name.
    void setOnlyWordsAreProperties() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\n形1を作る\n形1の塗りつぶし色は、赤\n"
                           "ボタン1を作る\nボタン1のタブ移動は、0\n"));
        VERIFY_NO_ERRORS(rt);
        auto* shape = rt.widget<VELShape>(QStringLiteral("形1"));
        QCOMPARE(shape->fillColour, QColor(255, 0, 0));
        // タブ移動 0 leaves the button able to take focus by click, but Tab passes over it.
        QCOMPARE(rt.widget(QStringLiteral("ボタン1"))->focusPolicy(), Qt::ClickFocus);
        // No variable of that name was made instead.
        QCOMPARE(rt.engine.getVariable(QStringLiteral("形1の塗りつぶし色")), kNotFound);
    }

    // On "abcdef", a selection start of 1 and a length of 3 selects "bcd". Setting 選択 replaces
    // only that span, so the text becomes "a" + "X" + "ef" = "aXef".
    void textBoxWords() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nテキスト1を作る\nテキスト1の内容は、「abcdef」\n"
                           "テキスト1の選択スタートは、1\nテキスト1の選択長さは、3\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.value(QStringLiteral("テキスト1の選択")), QStringLiteral("bcd"));
        rt.exec(QStringLiteral("テキスト1の選択は、「X」"));
        QCOMPARE(rt.value(QStringLiteral("テキスト1の内容")), QStringLiteral("aXef"));
        rt.exec(
            QStringLiteral("テキスト1の制限文字数は、3\nテキスト1の入力ロックは、1\nテキスト1の隠し"
                           "文字は、「*」"));
        auto* t = rt.widget<QLineEdit>(QStringLiteral("テキスト1"));
        QCOMPARE(t->maxLength(), 3);
        QVERIFY(t->isReadOnly());
        QCOMPARE(t->echoMode(), QLineEdit::Password);
        QCOMPARE(rt.value(QStringLiteral("テキスト1の入力ロック")), QStringLiteral("1"));
        // The IME state word reads back the exact text it was given.
        rt.exec(QStringLiteral("テキスト1のＩＭＥの状態は、「オフ」"));
        QCOMPARE(rt.value(QStringLiteral("テキスト1のＩＭＥの状態")), QStringLiteral("オフ"));

        rt.exec(QStringLiteral("文章テキスト1を作る"));
        auto* m = rt.widget<QPlainTextEdit>(QStringLiteral("文章テキスト1"));
        // In "ab\ncd", position 4 puts the cursor between "c" and "d" on the second line. Both the
        // 行数 and 桁数 words read 2 here.
        m->setPlainText(QStringLiteral("ab\ncd"));
        QTextCursor c = m->textCursor();
        c.setPosition(4);
        m->setTextCursor(c);
        QCOMPARE(rt.value(QStringLiteral("文章テキスト1の行数")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("文章テキスト1の桁数")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("文章テキスト1の折り返し")), QStringLiteral("0"));
        // 折り返し 1 sets wrapping at the widget's width. The name still finds the same widget
        // afterwards.
        rt.exec(QStringLiteral("文章テキスト1の折り返しは、1"));
        QCOMPARE(m->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(rt.widget(QStringLiteral("文章テキスト1")), m);
        QCOMPARE(rt.value(QStringLiteral("文章テキスト1の折り返し")), QStringLiteral("1"));
    }

    // "a、b、c" fills the list, "d" is added and index 0 ("a") is deleted, which leaves b,c,d.
    // Indexes count from zero, so 番号 1 selects "c". The list reads back joined by ASCII commas. A
    // combo box split on a full-width comma holds 2 items, and with nothing selected its 番号 is -1.
    void listWords() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nリスト1を作る\nリスト1の一覧は、「a、b、c」\n"
                           "リスト1の追加は、「d」\nリスト1の削除は、0\nリスト1の番号は、1\n"
                           "選択リスト1を作る\n選択リスト1の一覧は、「x，y」\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.value(QStringLiteral("リスト1の数")), QStringLiteral("3"));
        QCOMPARE(rt.value(QStringLiteral("リスト1の一覧")), QStringLiteral("b,c,d"));
        QCOMPARE(rt.value(QStringLiteral("リスト1の番号")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("リスト1の内容")), QStringLiteral("c"));
        QCOMPARE(rt.value(QStringLiteral("選択リスト1の数")), QStringLiteral("2"));
        QCOMPARE(rt.value(QStringLiteral("選択リスト1の番号")), QStringLiteral("-1"));
        // Replacing the list and then sorting turns z,y into y,z.
        rt.exec(QStringLiteral("リスト1の一覧は、「z、y」\nリスト1のソートは、1"));
        QCOMPARE(rt.value(QStringLiteral("リスト1の一覧")), QStringLiteral("y,z"));
    }

    void scrollCheckShapeTimer() {
        Runtime rt;
        // タイマー1 is never made with 作る. Setting its time is enough to create it, and the timer
        // starts at 250 ms.
        rt.run(QStringLiteral(
            "ウィンドウを作る\n横スクロールバー1を作る\n横スクロールバー1の最大値は、50\n"
            "横スクロールバー1の数字は、20\nチェック1を作る\nチェック1のチェックは、1\n"
            "形1を作る\n形1の形は、「円」\nタイマー1の時間は、250\n"));
        VERIFY_NO_ERRORS(rt);
        QCOMPARE(rt.widget<QScrollBar>(QStringLiteral("横スクロールバー1"))->value(), 20);
        QCOMPARE(rt.value(QStringLiteral("横スクロールバー1の最大値")), QStringLiteral("50"));
        QVERIFY(rt.widget<QCheckBox>(QStringLiteral("チェック1"))->isChecked());
        QCOMPARE(rt.value(QStringLiteral("チェック1のチェック")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("形1の形")), QStringLiteral("円"));
        // A shape given the number 7 reads its 形 back as an empty string.
        rt.exec(QStringLiteral("形1の形は、7"));
        QCOMPARE(rt.value(QStringLiteral("形1の形")), QString());
        // Timers are not widgets, so the timer is looked up through the model with findObject
        // instead of rt.widget.
        auto* t = qobject_cast<QTimer*>(rt.model->findObject(QStringLiteral("タイマー1"), true));
        QCOMPARE(t->interval(), 250);
        QVERIFY(t->isActive());
        rt.exec(QStringLiteral("タイマー1の有効は、0"));
        QVERIFY(!t->isActive());
        // Naming a timer enables it again.
        QCOMPARE(rt.value(QStringLiteral("タイマー1の有効")), QStringLiteral("1"));
        // A scroll value of 40000 is rejected with an error that starts "数値が大きすぎます。". Because
        // everything before it ran without errors, it is the only error.
        rt.exec(QStringLiteral("横スクロールバー1の数字は、40000"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].startsWith(QStringLiteral("数値が大きすぎます。")));
    }

    // Unknown words on a button and on a frame are each tried, but only one error is recorded in
    // all. Its text shows the full-width name, and engine.errorWord keeps the bare unknown word.
    void unknownWords() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウを作る\nボタン1を作る\nフレーム1を作る\n"
                           "ボタン1のほげを1に変える\nフレーム1のほげを1に変える\n"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("ボタン１のほげ")));
        QCOMPARE(rt.engine.errorWord, QStringLiteral("ほげ"));
    }

    // KeyName takes a key code and a modifier value. The expected strings show that 3 gives
    // control and shift, and 7 gives control, alt and shift. 16 with modifier 1 and 112 come back
    // as plain decimal codes.
    void keyNames() {
        QCOMPARE(KeyName(65, 3), QStringLiteral("コントロール＋シフト＋A"));
        QCOMPARE(KeyName(65, 7), QStringLiteral("コントロール＋オルト＋シフト＋A"));
        QCOMPARE(KeyName(16, 1), QStringLiteral("16"));
        QCOMPARE(KeyName(13, 0), QStringLiteral("エンター"));
        QCOMPARE(KeyName(219, 0), QStringLiteral("["));
        QCOMPARE(KeyName(222, 0), QStringLiteral("^"));
        QCOMPARE(KeyName(188, 0), QStringLiteral(","));
        QCOMPARE(KeyName(47, 0), QStringLiteral("/"));
        QCOMPARE(KeyName(112, 0), QStringLiteral("112"));
    }
};

// QTEST_MAIN creates the application object that the widgets and grabs need, then runs the slots
// in order.
QTEST_MAIN(ObjectPropertiesTest)
#include "objects_properties_test.moc"
