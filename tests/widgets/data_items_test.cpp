// Data statements and system items on real widgets: the list-box prefix
// search, undo after typing, the application-wide pointer and the current
// window's background.
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

#include "objects_harness.h"

using namespace vel;
using vel::testing::Runtime;

class DataItemsTest : public QObject {
    Q_OBJECT
  private slots:
    void listBoxPrefixSearch() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\nリスト1を作る\n"));
        VERIFY_NO_ERRORS(rt);
        auto* list = rt.widget<QListWidget>(QStringLiteral("リスト1"));
        QVERIFY(list);
        list->addItems({QStringLiteral("Apple"), QStringLiteral("Banana"),
                        QStringLiteral("blueberry"), QStringLiteral("みかん")});
        // Each case pairs a typed prefix with the row expected to be current afterwards, where -1
        // means no item and no selection; matching ignores case, so "BL" lands on "blueberry" at
        // row 2 and "apple" on "Apple" at row 0.
        const struct {
            const char16_t* text;
            int row;
        } cases[] = {{u"ba", 1}, {u"BL", 2}, {u"み", 3}, {u"apple", 0}, {u"z", -1}};
        // The searches run in order on the same list, so the final "z" shows that a miss clears
        // the row left by "apple" rather than keeping it.
        for (const auto& c : cases) {
            rt.exec(QStringLiteral("「%1」をリスト1から検索").arg(QString::fromUtf16(c.text)));
            VERIFY_NO_ERRORS(rt);
            QCOMPARE(list->currentRow(), c.row);
            QCOMPARE(list->selectedItems().size(), c.row < 0 ? 0 : 1);
        }
        // No button was ever made, so this search targets a missing object; the test pins the
        // error number the engine reports.
        rt.exec(QStringLiteral("「a」をボタン9から検索"));
        QCOMPARE(rt.engine.errorNumber, 105);
    }

    void undoAfterTyping() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウを作る\nテキスト1を作る\n文章テキスト1を作る\nボタン1を作る\n"));
        VERIFY_NO_ERRORS(rt);
        auto* line = rt.widget<QLineEdit>(QStringLiteral("テキスト1"));
        auto* text = rt.widget<QPlainTextEdit>(QStringLiteral("文章テキスト1"));
        QVERIFY(line && text);
        // QTest types real key events, so each editor records the text in its own undo history.
        QTest::keyClicks(line, QStringLiteral("abc"));
        QTest::keyClicks(text, QStringLiteral("xyz"));
        QCOMPARE(line->text(), QStringLiteral("abc"));
        // Undo is also sent to a button and to a name that was never made; neither may raise an
        // error.
        rt.exec(QStringLiteral(
            "テキスト1を元に戻\n文章テキスト1を元に戻\nボタン1を元に戻\n無い物を元に戻"));
        VERIFY_NO_ERRORS(rt);
        // A single undo removes all three typed characters, leaving both editors empty.
        QCOMPARE(line->text(), QString());
        QCOMPARE(text->toPlainText(), QString());
    }

    void applicationPointerForEveryName() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\n"));
        // Every name in vocabulary table 207 is tried: number 0 must leave no override cursor, and
        // any other number must give the shape cursorShape maps it to.
        for (const auto& [name, number] : rt.engine.vocabulary().tableRows(207)) {
            rt.exec(QStringLiteral("マウスカーソルは、") + name);
            VERIFY_NO_ERRORS(rt);
            const QCursor* cursor = QGuiApplication::overrideCursor();
            if (number.toInt() == 0) {
                QVERIFY2(!cursor, qPrintable(name));
            } else {
                QVERIFY2(cursor, qPrintable(name));
                QCOMPARE(cursor->shape(), cursorShape(number.toInt()));
            }
        }
        // Pointers replace each other: one restore brings the standard one back.
        rt.exec(QStringLiteral(
            "マウスカーソルは、砂時計\nマウスカーソルは、11\nマウスカーソルは、禁止"));
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
        rt.exec(QStringLiteral("マウスカーソルは、0"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void windowBackground() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウを作る\n背景は、赤\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* window = rt.widget(QStringLiteral("ウィンドウ"));
        // Grabbing before the window is exposed could capture a frame that was never painted.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->palette().color(QPalette::Window), QColor(255, 0, 0));
        // The palette alone could be set without being painted, so the centre pixel of a real grab
        // is checked too.
        const QImage shot = window->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(255, 0, 0));
        // The background reads back as hex text, with red 255 in the leading byte.
        QCOMPARE(rt.value(QStringLiteral("ウィンドウの背景")), QStringLiteral("&hFF0000"));
    }
};

QTEST_MAIN(DataItemsTest)
#include "data_items_test.moc"
