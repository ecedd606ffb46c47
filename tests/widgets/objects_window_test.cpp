// Window kinds, window property words and the statements on windows.
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "objects_harness.h"

using namespace vel;
using vel::testing::Runtime;

// Each slot makes a fresh Runtime. Windows are created by script and then checked through their Qt
// flags, geometry and read-back words.
class ObjectWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // The fixed kind pins its minimum size to its maximum and has no maximize button. The other
    // kinds are frameless, a Qt::Tool window, and maximized. A plain window has an empty tag and
    // the type string ウィンドウ.
    void windowKinds() {
        Runtime rt;
        rt.run(QStringLiteral(
            "固定ウィンドウ1を作る\n縁無しウィンドウ2を作る\nツールウィンドウ3を作る\n"
            "フルスクリーン4を作る\nウィンドウを作る\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* fixed = rt.widget(QStringLiteral("固定ウィンドウ1"));
        QVERIFY(fixed);
        QCOMPARE(fixed->minimumSize(), fixed->maximumSize());
        QVERIFY(!(fixed->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(rt.widget(QStringLiteral("縁無しウィンドウ2"))->windowFlags() &
                Qt::FramelessWindowHint);
        QCOMPARE(rt.widget(QStringLiteral("ツールウィンドウ3"))->windowType(), Qt::Tool);
        QVERIFY(rt.widget(QStringLiteral("フルスクリーン4"))->isMaximized());
        auto* plain = qobject_cast<VELWindow*>(rt.widget(QStringLiteral("ウィンドウ")));
        QVERIFY(plain && plain->tag.isEmpty());
        QCOMPARE(plain->windowType, QStringLiteral("ウィンドウ"));
        // The object name reads back with a full-width digit, even though the script wrote an
        // ASCII 1.
        QCOMPARE(rt.value(QStringLiteral("固定ウィンドウ1のオブジェクト名")),
                 QStringLiteral("固定ウィンドウ１"));
        // The fixed kind keeps its fixed size when the script sizes it.
        rt.exec(QStringLiteral("固定ウィンドウ1の中の大きさは、200，100"));
        QCOMPARE(fixed->size(), QSize(200, 100));
        QCOMPARE(fixed->minimumSize(), QSize(200, 100));
    }

    // 中の大きさ sets the inner (client) size, and 幅２ reads back the inner width. Centring and 位置 use
    // the frame geometry, so x = screen.x + (screen.width − frame width) / 2.
    void placeSizeAndState() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウ1を作る\nウィンドウ1の中の大きさは、320，240\n"
                           "ウィンドウ1の位置は、中央\nウィンドウ1の名前は、「題名」\n"));
        VERIFY_NO_ERRORS(rt);
        QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"));
        QCOMPARE(w->size(), QSize(320, 240));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の中の大きさ")), QStringLiteral("320，240"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の幅２")), QStringLiteral("320"));
        const QRect screen = w->screen()->geometry();
        const QRect outer = w->frameGeometry();
        QCOMPARE(outer.x(), screen.x() + (screen.width() - outer.width()) / 2);
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の位置")),
                 QString::number(outer.x()) + QStringLiteral("，") + QString::number(outer.y()));
        QCOMPARE(w->windowTitle(), QStringLiteral("題名"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の名前")), QStringLiteral("題名"));
        rt.exec(QStringLiteral("ウィンドウ1の位置は、10，20"));
        // Setting 位置 moves the frame's top-left corner, not the client area's.
        QCOMPARE(w->frameGeometry().topLeft(), QPoint(10, 20));
        rt.exec(QStringLiteral("ウィンドウ1の大きさは、最大化"));
        // The window system applies maximizing asynchronously, so the state is polled for up to a
        // second.
        QVERIFY(QTest::qWaitFor([&] { return w->isMaximized(); }, 1000));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の状態")), QStringLiteral("最大化"));
        rt.exec(QStringLiteral("ウィンドウ1の状態は、標準"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の状態")), QStringLiteral("標準"));
    }

    // After its maximize flag changes, the window must still be visible. Buttons that were never
    // set read back as "1", and 座標 reads 標準 by default.
    void titleBarButtonsAndFlags() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\nウィンドウ1の最大化ボタンは、0\n"));
        QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->isVisible());
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の最大化ボタン")), QStringLiteral("0"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の最小化ボタン")), QStringLiteral("1"));
        rt.exec(
            QStringLiteral("ウィンドウ1の最大化ボタンは、1\nウィンドウ1のタスクバー表示は、1\n"
                           "ウィンドウ1の再描画は、0"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の最大化ボタン")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1のタスクバー表示")), QStringLiteral("1"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の再描画")), QStringLiteral("0"));
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1の座標")), QStringLiteral("標準"));
        VERIFY_NO_ERRORS(rt);
    }

    // While 再描画 keeps its default, a resize does not run the script's redraw procedure. Once it is
    // set to 0, the next resize runs it exactly once, and the extra 50 ms wait confirms no second
    // message comes.
    void scriptRepaintsWithoutPersistentDrawing() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウ1を作る\n手順は　ウィンドウ1を再描画\n「描く」を表示\n終わり\n"));
        QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"));
        w->resize(300, 300);
        QTest::qWait(50);
        QVERIFY(rt.host.messages.isEmpty());
        rt.exec(QStringLiteral("ウィンドウ1の再描画は、0"));
        w->resize(310, 300);
        QVERIFY(QTest::qWaitFor([&] { return rt.host.messages.size() == 1; }, 1000));
        QTest::qWait(50);
        QCOMPARE(rt.host.messages, QStringList{QStringLiteral("描く")});
    }

    // A 16×16 PNG in a temporary directory becomes the window icon, and the word reads back its
    // path.
    void icon() {
        Runtime rt;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("i.png"));
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
        rt.run(QStringLiteral("ウィンドウ1を作る\nウィンドウ1のアイコンは、「") + file +
               QStringLiteral("」\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(!rt.widget(QStringLiteral("ウィンドウ1"))->windowIcon().isNull());
        QCOMPARE(rt.value(QStringLiteral("ウィンドウ1のアイコン")), file);
    }

    // The most recently made window is the current one. Activating another window makes that one
    // current through the event loop, and new controls then go into it.
    void activationMakesTheWindowCurrent() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\nウィンドウ2を作る\n"));
        QWidget* w1 = rt.widget(QStringLiteral("ウィンドウ1"));
        QCOMPARE(rt.model->currentWin.data(), rt.widget(QStringLiteral("ウィンドウ2")));
        w1->activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return rt.model->currentWin.data() == w1; }, 1000));
        rt.exec(QStringLiteral("ボタン1を作る"));
        QCOMPARE(rt.widget(QStringLiteral("ウィンドウ1のボタン1"))->window(), w1);
    }

    // Closing a window removes it from name lookup without stopping the engine, and the other
    // window stays.
    void closeStatement() {
        Runtime rt;
        rt.run(QStringLiteral("ウィンドウ1を作る\nウィンドウ2を作る\nウィンドウ2を閉じる\n"));
        VERIFY_NO_ERRORS(rt);
        QVERIFY(!rt.model->findObject(QStringLiteral("ウィンドウ2"), true));
        QVERIFY(rt.widget(QStringLiteral("ウィンドウ1")));
        QVERIFY(!rt.engine.stopRequested);
    }

    // Both buttons start at the same spot, so childAt shows which one is on top. Sending ボタン2 to
    // the back leaves ボタン1 there, and bringing ボタン2 forward puts it on top.
    void stackingOrderAndTopmost() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウ1を作る\nボタン1を作る\nボタン2を作る\nボタン2を最背面\n"));
        QWidget* b1 = rt.widget(QStringLiteral("ボタン1"));
        QWidget* b2 = rt.widget(QStringLiteral("ボタン2"));
        // Both at the window's drawing position: the one in front gets the click.
        QCOMPARE(b1->pos(), b2->pos());
        const QPoint inside = b1->geometry().center();
        QCOMPARE(b1->window()->childAt(inside), b1);
        rt.exec(QStringLiteral("ボタン2を最前面"));
        QCOMPARE(b1->window()->childAt(inside), b2);
        rt.exec(QStringLiteral("ウィンドウ1を常に手前"));
        QWidget* w = rt.widget(QStringLiteral("ウィンドウ1"));
        // The stays-on-top flag must leave the window visible, and the negated statement clears
        // the flag again.
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(w->isVisible());
        rt.exec(QStringLiteral("ウィンドウ1を常に手前にしない"));
        QVERIFY(!(w->windowFlags() & Qt::WindowStaysOnTopHint));
        VERIFY_NO_ERRORS(rt);
    }

    // Displaying a property shows its value as a message, here the inner width 250.
    void showingAPropertyIsAMessage() {
        Runtime rt;
        rt.run(QStringLiteral(
            "ウィンドウ1を作る\nウィンドウ1の中の幅は、250\nウィンドウ1の中の幅を表示\n"));
        QCOMPARE(rt.host.messages, QStringList{QStringLiteral("250")});
    }

    // 「作業中」 activates the window titled 作業中の窓 without an error. A title no window carries gives
    // one error that names it.
    void activateByTitle() {
        Runtime rt;
        rt.run(
            QStringLiteral("ウィンドウ1を作る\nウィンドウ1の名前は、「作業中の窓」\n"
                           "「作業中」をアクティブ\n「ない窓」をアクティブ\n"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY(rt.host.errors[0].contains(QStringLiteral("ない窓")));
    }
};

// QTEST_MAIN creates the application these windows need.
QTEST_MAIN(ObjectWindowTest)
#include "objects_window_test.moc"
