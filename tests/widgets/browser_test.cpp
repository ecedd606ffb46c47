// The browser control against a web server of the test's own on 127.0.0.1:
// addresses, titles, the busy state, events in order, reloading, stopping,
// history, home and search pages, offline mode, refused downloads and the
// error page; clicks and hovers on links in the real widget.
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <csignal>

#include "objects/runtime_browser.h"
#include "objects_harness.h"
#include "platform/settings_store.h"

using namespace vel;
using vel::testing::Runtime;

namespace {

// A page engine's first load can take Chromium several seconds on a loaded
// machine: the waits for pages allow more than QTRY's five seconds (a passing
// wait ends as soon as its condition holds).
constexpr int kPageWait = 30000;

const QStringList kEvents = {QStringLiteral("ページ表示開始"),   QStringLiteral("ダウンロード開始"),
                             QStringLiteral("情報変更"),         QStringLiteral("タイトル変更"),
                             QStringLiteral("ダウンロード完了"), QStringLiteral("状況が変わる")};

// Every browser event shows its name and, for the title, the stored title.
QString eventProcedures() {
    QString s;
    for (const QString& ev : kEvents) {
        s += QStringLiteral("手順は　ブラウザ１の") + ev + QStringLiteral("\n「") + ev +
             QStringLiteral("」");
        if (ev == QStringLiteral("タイトル変更")) s += QStringLiteral("＆ブラウザ１のタイトル");
        if (ev == QStringLiteral("状況が変わる")) s += QStringLiteral("＆ブラウザ１の状況");
        s += QStringLiteral("を表示\n終わり\n");
    }
    return s;
}

}  // namespace

class BrowserTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QProcess server_;
    QStringList requests_;
    QString base_;

    int count(const QString& path) { return static_cast<int>(requests_.count("GET " + path)); }
    bool idle(Runtime& rt) { return rt.value(QStringLiteral("ブラウザ１の状態")) == "False"; }
    QString title(Runtime& rt) { return rt.value(QStringLiteral("ブラウザ１のタイトル")); }
    // Opens an address from the script and waits until the page is there.
    void open(Runtime& rt, const QString& address) {
        rt.exec(QStringLiteral("ブラウザ１のアドレスは、「") + address + QStringLiteral("」"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
    }
    void startRuntime(Runtime& rt) {
        rt.run(QStringLiteral("ウィンドウを作る\nブラウザ１を作る\nブラウザ１の位置は、0，0\n"
                              "ブラウザ１の大きさは、400，300\n") +
               eventProcedures());
        VERIFY_NO_ERRORS(rt);
        QVERIFY(QTest::qWaitForWindowExposed(rt.widget(QStringLiteral("ブラウザ1"))->window()));
        rt.takeMessages();
    }
    // The point of a link's text in the page's viewport.
    static QPoint linkAt(QTextBrowser* view, const QString& text) {
        const QTextCursor found = view->document()->find(text);
        QTextCursor c(view->document());
        c.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        return view->cursorRect(c).center();
    }

  private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        // Nothing the browser does may reach the real home folder.
        qputenv("HOME", home_.path().toUtf8());
        for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_DOWNLOAD_DIR", "XDG_RUNTIME_DIR"}) {
            const QString dir = home_.filePath(QString::fromLatin1(xdg));
            QVERIFY(QDir().mkpath(dir));
            QFile::setPermissions(
                dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(xdg, dir.toUtf8());
        }
        qputenv("VELMORA_SETTINGS_FILE", home_.filePath(QStringLiteral("settings.qrf")).toUtf8());
        const QString script = QStringLiteral(VELMORA_TEST_SUPPORT "/browser_server.py");
        QVERIFY(QFile::exists(script));
        connect(&server_, &QProcess::readyReadStandardOutput, this, [this] {
            while (server_.canReadLine())
                requests_ << QString::fromUtf8(server_.readLine()).trimmed();
        });
        server_.start(QStringLiteral("python3"), {script});
        QTRY_VERIFY_WITH_TIMEOUT(!requests_.isEmpty(), kPageWait);
        base_ = QStringLiteral("http://127.0.0.1:") + requests_.takeFirst();
    }
    void cleanupTestCase() {
        server_.kill();
        server_.waitForFinished();
    }

    // WebEngine runs only where it can: a platform with windows of its own,
    // and as root only when the user turned its sandbox off. VELMORA_BROWSER
    // =text asks for the text engine anywhere.
    void theEngineIsChosenByPlatformUserAndSetting() {
        const QString platform = QGuiApplication::platformName();
        const bool offscreen =
            platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal");
        const bool root = geteuid() == 0;
        const bool sandboxOff = qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == u'1';
        const bool web = webEngineBuilt() && !offscreen && (!root || sandboxOff);
        QCOMPARE(browserEngineKind() == PageEngineKind::Web, web);
        Runtime rt;
        rt.run(QStringLiteral("ブラウザ１を作る\n「名」＆ブラウザ１のオブジェクト名を表示\n"));
        auto* browser = rt.widget<VELBrowser>(QStringLiteral("ブラウザ1"));
        QVERIFY(browser);
        QCOMPARE(qobject_cast<QTextBrowser*>(browser->view()) == nullptr, web);
        // The number after "Web", not widened.
        QCOMPARE(rt.takeMessages(), QStringList{QStringLiteral("名ブラウザ1")});
        qputenv("VELMORA_BROWSER", "text");
        rt.exec(QStringLiteral("ブラウザ２を作る"));
        qunsetenv("VELMORA_BROWSER");
        QVERIFY(qobject_cast<QTextBrowser*>(rt.widget<VELBrowser>("ブラウザ2")->view()));
        if (root && sandboxOff) {
            qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
            QCOMPARE(browserEngineKind(), PageEngineKind::Text);
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        }
    }

    void pagesTitlesEventsAndHistory() {
        Runtime rt;
        startRuntime(rt);
        open(rt, base_ + "/");
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("最初のページ"), kPageWait);
        const QStringList seen = rt.takeMessages();
        auto* view =
            qobject_cast<QTextBrowser*>(rt.widget<VELBrowser>(QStringLiteral("ブラウザ1"))->view());
        if (view) {
            QCOMPARE(seen,
                     (QStringList{"ページ表示開始", "ダウンロード開始", "情報変更",
                                  "タイトル変更最初のページ", "情報変更", "ダウンロード完了"}));
        } else {
            // WebEngine may announce a title more than once, and after the load.
            QCOMPARE(seen.value(0), QStringLiteral("ページ表示開始"));
            QVERIFY(seen.indexOf(QStringLiteral("ダウンロード開始")) <
                    seen.indexOf(QStringLiteral("ダウンロード完了")));
            QVERIFY(seen.contains(QStringLiteral("タイトル変更最初のページ")));
        }
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/");
        if (view) {
            // Hovering a link tells its address; clicking it follows it.
            const QPoint link = linkAt(view, QStringLiteral("二番目へ"));
            QTest::mouseMove(view->viewport(), link);
            QTRY_COMPARE_WITH_TIMEOUT(rt.value(QStringLiteral("ブラウザ１の状況")),
                                      base_ + "/second", kPageWait);
            QVERIFY(rt.takeMessages().contains("状況が変わる" + base_ + "/second"));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, link);
        } else {
            open(rt, base_ + "/second");
        }
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("二番目のページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/second");
        // Back and forward through the pages seen.
        rt.exec(QStringLiteral("ブラウザ１を戻"));
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("最初のページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        rt.exec(QStringLiteral("ブラウザ１を進"));
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("二番目のページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        // A reload asks the server again.
        const int before = count("/second");
        rt.exec(QStringLiteral("ブラウザ１を更新"));
        QTRY_COMPARE_WITH_TIMEOUT(count("/second"), before + 1, kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/second");
        // A verb that is no browser command is an unknown statement.
        rt.exec(QStringLiteral("ブラウザ１をふにゃふにゃ"));
        QCOMPARE(rt.host.errors.size(), 1);
        QVERIFY2(rt.host.errors[0].contains(QStringLiteral("エラー番号1］")),
                 qPrintable(rt.host.errors[0]));
    }

    void aSlowPageIsBusyUntilItArrivesOrIsStopped() {
        Runtime rt;
        startRuntime(rt);
        open(rt, base_ + "/");
        open(rt, base_ + "/second");
        rt.exec(QStringLiteral("ブラウザ１のアドレスは、「") + base_ + "/slow」");
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１の状態")), QStringLiteral("True"));
        QTRY_COMPARE_WITH_TIMEOUT(count("/slow"), 1, kPageWait);
        rt.takeMessages();
        rt.exec(QStringLiteral("ブラウザ１を中止"));
        QVERIFY(idle(rt));
        // WebEngine tells of the end a little later.
        QTRY_VERIFY_WITH_TIMEOUT(rt.host.messages.contains(QStringLiteral("ダウンロード完了")),
                                 kPageWait);
        QCOMPARE(rt.takeMessages(), (QStringList{"情報変更", "ダウンロード完了"}));
        // The page shown before stays.
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/second");
        QCOMPARE(title(rt), QStringLiteral("二番目のページ"));
        // The server lets the first slow answer go (to nobody), then the next.
        rt.exec(QStringLiteral("ブラウザ２を作る\nブラウザ２のアドレスは、「") + base_ +
                "/release」");
        QTRY_COMPARE_WITH_TIMEOUT(count("/release"), 1, kPageWait);
        rt.exec(QStringLiteral("ブラウザ１のアドレスは、「") + base_ + "/slow」");
        QTRY_COMPARE_WITH_TIMEOUT(count("/slow"), 2, kPageWait);
        QVERIFY(!idle(rt));
        rt.exec(QStringLiteral("ブラウザ２のアドレスは、「") + base_ + "/release?again」");
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("遅いページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        // Titles are kept per browser.
        QTRY_COMPARE_WITH_TIMEOUT(rt.value(QStringLiteral("ブラウザ２のタイトル")),
                                  QStringLiteral("released"), kPageWait);
        QCOMPARE(title(rt), QStringLiteral("遅いページ"));
    }

    void homeAndSearchPagesComeFromTheSettingsStore() {
        Runtime rt;
        startRuntime(rt);
        rt.exec(QStringLiteral("ブラウザ１をホームへ"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), QStringLiteral("about:blank"));
        QuenSys store;
        QVERIFY(store.setQSetting(QStringLiteral("Velmora\\HomePage"), base_ + "/home"));
        QVERIFY(store.setQSetting(QStringLiteral("Velmora\\SearchPage"), base_ + "/search"));
        rt.exec(QStringLiteral("ブラウザ１をホームへ"));
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("ホームページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        rt.exec(QStringLiteral("「」をブラウザ１から検索"));
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("検索ページ"), kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        rt.exec(QStringLiteral("ブラウザ１を戻"));
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("ホームページ"), kPageWait);
        VERIFY_NO_ERRORS(rt);
        store.setQSetting(QStringLiteral("Velmora\\HomePage"), QStringLiteral("{{{Del}}}"));
        store.setQSetting(QStringLiteral("Velmora\\SearchPage"), QStringLiteral("{{{Del}}}"));
    }

    void offlineErrorsAndRefusedDownloads() {
        Runtime rt;
        startRuntime(rt);
        // A missing page shows what the server answered.
        open(rt, base_ + "/missing");
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("見つかりません"), kPageWait);
        const bool text =
            qobject_cast<QTextBrowser*>(rt.widget<VELBrowser>(QStringLiteral("ブラウザ1"))->view());
        // An address nobody answers shows the error page, with the usual events.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString nowhere = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        rt.takeMessages();
        open(rt, nowhere);
        QTRY_VERIFY_WITH_TIMEOUT(title(rt) != QStringLiteral("見つかりません"), kPageWait);
        if (text) QCOMPARE(title(rt), QStringLiteral("ページを表示できません"));
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), nowhere);
        const QStringList seen = rt.takeMessages();
        QVERIFY(text ? seen.last() == QStringLiteral("ダウンロード完了")
                     : seen.contains(QStringLiteral("ダウンロード完了")));
        // Offline: the server sees no request; local files still open.
        rt.exec(QStringLiteral("ブラウザ１のオフラインは、1"));
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のオフライン")), QStringLiteral("True"));
        open(rt, base_ + "/second?offline");
        // A value without a scheme that names no file gets "http://".
        open(rt, base_.mid(7) + "/second?bare");
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/second?bare");
        QCOMPARE(count("/second?bare"), 0);
        if (text) QCOMPARE(title(rt), QStringLiteral("ページを表示できません"));
        QFile page(home_.filePath(QStringLiteral("page.htm")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>手元のページ</title></head><body>x</body></html>");
        page.close();
        open(rt, page.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("手元のページ"), kPageWait);
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")),
                 QUrl::fromLocalFile(page.fileName()).toString());
        QCOMPARE(count("/second?offline"), 0);
        rt.exec(QStringLiteral("ブラウザ１のオフラインは、0"));
        // An attachment is refused: the page stays and no file is written.
        open(rt, base_ + "/file.bin");
        QTRY_COMPARE_WITH_TIMEOUT(count("/file.bin"), 1, kPageWait);
        QCOMPARE(title(rt), QStringLiteral("手元のページ"));
        QDirIterator files(home_.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            QVERIFY2(!files.next().contains("file.bin"), qPrintable(files.filePath()));
        VERIFY_NO_ERRORS(rt);
    }

    // When WebEngine's render process dies, the text engine takes over at
    // the same address.
    void aDeadRenderProcessHandsOverToTheTextEngine() {
        Runtime rt;
        startRuntime(rt);
        auto* browser = rt.widget<VELBrowser>(QStringLiteral("ブラウザ1"));
        if (qobject_cast<QTextBrowser*>(browser->view()))
            QSKIP("the text engine serves here; the Xvfb run covers WebEngine");
        open(rt, base_ + "/second");
        QTRY_COMPARE_WITH_TIMEOUT(title(rt), QStringLiteral("二番目のページ"), kPageWait);
        QObject* page = nullptr;
        for (QObject* o : browser->view()->findChildren<QObject*>())
            if (o->inherits("QWebEnginePage")) page = o;
        QVERIFY(page);
        const qint64 pid = page->property("renderProcessPid").toLongLong();
        QVERIFY(pid > 0);
        const int before = count("/second");
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QTextBrowser*>(browser->view()), kPageWait);
        QTRY_COMPARE_WITH_TIMEOUT(count("/second"), before + 1, kPageWait);
        QTRY_VERIFY_WITH_TIMEOUT(idle(rt), kPageWait);
        QCOMPARE(title(rt), QStringLiteral("二番目のページ"));
        QCOMPARE(rt.value(QStringLiteral("ブラウザ１のアドレス")), base_ + "/second");
    }
};

// As velmora's own start does: the WebEngine plugin, loaded later, shares
// OpenGL contexts, which must be asked for before the application exists.
static const bool kSharedContexts = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return true;
}();

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
