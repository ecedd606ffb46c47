// "キー状態" follows the keys pressed in the script's windows.
#include <QtTest>

#include "objects_harness.h"

class KeyStateTest : public QObject {
    Q_OBJECT
  private slots:
    // キー状態 reads 1 from a key's press until its release, and 0 otherwise. "a", "A" and 65 all name
    // the A key. The left arrow is read as 37, and it stays 0 while only A is down.
    void keysDownWhilePressed() {
        vel::testing::Runtime rt;
        rt.run(QStringLiteral("ウィンドウ１を作る\nウィンドウ１を表示"));
        QWidget* window = rt.widget(QStringLiteral("ウィンドウ１"));
        QVERIFY(window);
        QCOMPARE(rt.value(QStringLiteral("キー状態（「A」）")), QStringLiteral("0"));
        QTest::keyPress(window, Qt::Key_A);
        QCOMPARE(rt.value(QStringLiteral("キー状態（「a」）")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("キー状態（65）")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("キー状態（37）")), QStringLiteral("0"));
        QTest::keyRelease(window, Qt::Key_A);
        QCOMPARE(rt.value(QStringLiteral("キー状態（「A」）")), QStringLiteral("0"));
        QTest::keyPress(window, Qt::Key_Left);
        QCOMPARE(rt.value(QStringLiteral("キー状態（37）")), QStringLiteral("1"));
        QTest::keyRelease(window, Qt::Key_Left);
        QCOMPARE(rt.value(QStringLiteral("キー状態（37）")), QStringLiteral("0"));
        VERIFY_NO_ERRORS(rt);
    }
};

QTEST_MAIN(KeyStateTest)
#include "objects_keystate_test.moc"
