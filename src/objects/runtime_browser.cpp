// The browser control: choosing its page engine, its words, its verbs and
// the events it raises («ブラウザ１のアドレスは、「…」», «ブラウザ１を更新»).
#include "objects/runtime_browser.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResizeEvent>

#include "core/textops.h"
#include "platform/settings_store.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace vel {

namespace {

QString truth(bool b) {
    return QString::fromLatin1(b ? "True" : "False");
}

bool runningAsRoot() {
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

// A scheme of two letters or more; "C:" is a drive, not a scheme.
bool hasScheme(const QString& text) {
    const QUrl url(text);
    return url.isValid() && url.scheme().size() > 1;
}

}  // namespace

// The text engine serves where WebEngine cannot run: on platforms without
// windows of their own, as root (WebEngine's sandbox refuses root, and
// Velmora never turns the sandbox off itself), or when the user asks for it.
PageEngineKind browserEngineKind() {
    if (!webEngineBuilt()) return PageEngineKind::Text;
    if (qEnvironmentVariable("VELMORA_BROWSER") == QStringLiteral("text"))
        return PageEngineKind::Text;
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return PageEngineKind::Text;
    if (runningAsRoot() && qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") != u'1')
        return PageEngineKind::Text;
    return PageEngineKind::Web;
}

VELBrowser::VELBrowser(QWidget* parent) : QWidget(parent) {
    resize(320, 240);
    std::unique_ptr<PageEngine> engine;
    if (browserEngineKind() == PageEngineKind::Web) engine = makeWebPageEngine(this, events());
    if (!engine) engine = makeTextPageEngine(this, events());
    adopt(std::move(engine));
}

VELBrowser::~VELBrowser() = default;

void VELBrowser::adopt(std::unique_ptr<PageEngine> engine) {
    engine_ = std::move(engine);
    engine_->setOffline(offline);
    engine_->widget()->setGeometry(rect());
    engine_->widget()->show();
}

void VELBrowser::fallBack(const QUrl& url) {
    // The old engine may be the caller: it goes once the event is done.
    PageEngine* old = engine_.release();
    old->widget()->hide();
    old->widget()->deleteLater();
    adopt(makeTextPageEngine(this, events()));
    if (url.isValid() && !url.isEmpty()) engine_->load(url);
}

// The events in the order the script sees them: a navigation is asked for,
// the download starts and the browser turns busy; when the page is there its
// title is stored and announced, the address and busy state change, and the
// download is complete.
PageEvents VELBrowser::events() {
    PageEvents ev;
    const auto raiseIf = [this](const QString& phrase) {
        if (raise) raise(phrase);
    };
    ev.navigating = [raiseIf](const QUrl&) { raiseIf(QStringLiteral("のページ表示開始")); };
    ev.loadStarted = [raiseIf] {
        raiseIf(QStringLiteral("のダウンロード開始"));
        raiseIf(QStringLiteral("の情報変更"));
    };
    ev.loadFinished = [raiseIf](const QUrl&, bool) {
        raiseIf(QStringLiteral("の情報変更"));
        raiseIf(QStringLiteral("のダウンロード完了"));
    };
    ev.titleChanged = [this, raiseIf](const QString& t) {
        title = t;
        raiseIf(QStringLiteral("のタイトル変更"));
    };
    ev.statusChanged = [this, raiseIf](const QString& s) {
        if (s == statusText) return;
        statusText = s;
        raiseIf(QStringLiteral("の状況が変わる"));
    };
    return ev;
}

void VELBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (engine_) engine_->widget()->setGeometry(rect());
}

QUrl VELBrowser::urlFromText(const QString& rawText) {
    const QString text = trimBlanks(rawText);
    if (text.isEmpty()) return QUrl(QStringLiteral("about:blank"));
    const QString path = QDir::fromNativeSeparators(QString(text).replace(u'\\', u'/'));
    if (!hasScheme(text) && QFileInfo::exists(path))
        return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (hasScheme(text)) return QUrl(text);
    return QUrl(QStringLiteral("http://") + text);
}

void VELBrowser::navigate(const QString& text) {
    if (engine_) engine_->load(urlFromText(text));
}

QString VELBrowser::address() const {
    return engine_ ? engine_->url().toString() : QString();
}

void VELBrowser::setOffline(bool on) {
    offline = on;
    if (engine_) engine_->setOffline(on);
}

// The commands, searched in this order in the verb. Home and search pages
// come from the private settings store; unset, they are the blank page.
bool VELBrowser::command(const QString& verb) {
    if (!engine_) return false;
    if (verb.contains(QStringLiteral("中止"))) {
        engine_->stop();
    } else if (verb.contains(QStringLiteral("更新"))) {
        engine_->reload();
    } else if (verb.contains(QStringLiteral("検索"))) {
        navigate(QuenSys().getQSetting(QStringLiteral("Velmora\\SearchPage")));
    } else if (verb.contains(QStringLiteral("ホーム"))) {
        navigate(QuenSys().getQSetting(QStringLiteral("Velmora\\HomePage")));
    } else if (verb.contains(QStringLiteral("進"))) {
        engine_->forward();
    } else if (verb.contains(QStringLiteral("戻"))) {
        engine_->back();
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- words

std::optional<QString> BrowserProperties::get(VELBrowser* b, const QString& word) {
    if (auto v = m.commonGet(b, word)) return v;
    if (word == QStringLiteral("アドレス")) return b->address();
    if (word == QStringLiteral("タイトル")) return b->title;
    if (word == QStringLiteral("状態")) return truth(b->busy());
    if (word == QStringLiteral("状況")) return b->statusText;
    if (word == QStringLiteral("オフライン")) return truth(b->offline);
    return std::nullopt;
}

bool BrowserProperties::set(VELBrowser* b, const QString& word, const QString& raw,
                            const QString& value, double number) {
    if (m.commonSet(b, word, raw, value, number)) return true;
    if (word == QStringLiteral("アドレス"))
        b->navigate(value);
    else if (word == QStringLiteral("オフライン"))
        b->setOffline(number != 0);
    else
        return false;
    return true;
}

bool BrowserProperties::canSet(const QString& word) {
    return word == QStringLiteral("アドレス") || word == QStringLiteral("オフライン");
}

// ---------------------------------------------------------------- the layer

bool ObjectModel::offerBrowserCommand(const QString& objectOperand, const QString& verb) {
    auto* browser = qobject_cast<VELBrowser*>(findObject(trimBlanks(objectOperand), true));
    return browser && browser->command(verb);
}

}  // namespace vel
