// The WebEngine page engine, a plugin of its own: a QWebEngineView, built
// when the build finds Qt WebEngine. Without a GPU it renders in software; downloads a page starts
// are refused; when its render process cannot start or dies, the text engine
// takes over at the same address.
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <atomic>

#include "objects/page_engine.h"

namespace vel {

namespace {

// Offline, only local files load: network requests are blocked and the page
// shows WebEngine's error page.
class OfflineGate : public QWebEngineUrlRequestInterceptor {
  public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    std::atomic<bool> offline{false};
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        if (offline && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")))
            info.block(true);
    }
};

// Tells of every navigation the main frame is asked to make.
class WatchedPage : public QWebEnginePage {
  public:
    WatchedPage(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> ask)
        : QWebEnginePage(profile, parent), ask_(std::move(ask)) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame) ask_(url);
        return true;
    }

  private:
    std::function<void(const QUrl&)> ask_;
};

class WebPageEngine : public QObject, public PageEngine {
  public:
    WebPageEngine(QWidget* owner, PageEvents events, std::function<void(const QUrl&)> fallBack)
        : view_(new QWebEngineView(owner)), ev_(std::move(events)) {
        // A profile of its own that keeps nothing on disk. The page owns it,
        // so that the profile goes after the page, as WebEngine requires.
        auto* profile = new QWebEngineProfile;
        gate_ = new OfflineGate(profile);
        profile->setUrlRequestInterceptor(gate_);
        connect(profile, &QWebEngineProfile::downloadRequested, this,
                [](QWebEngineDownloadRequest* download) { download->cancel(); });
        auto* page =
            new WatchedPage(profile, view_, [this](const QUrl& url) { ev_.navigating(url); });
        profile->setParent(page);
        view_->setPage(page);
        connect(view_, &QWebEngineView::loadStarted, this, [this] {
            busy_ = true;
            ev_.loadStarted();
        });
        connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
            busy_ = false;
            ev_.loadFinished(view_->url(), ok);
        });
        connect(view_, &QWebEngineView::titleChanged, this,
                [this](const QString& title) { ev_.titleChanged(title); });
        connect(page, &QWebEnginePage::linkHovered, this,
                [this](const QString& link) { ev_.statusChanged(link); });
        // A render process that cannot start or dies: the text engine goes on.
        QPointer<QWidget> browser(owner);
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this, browser, fallBack](QWebEnginePage::RenderProcessTerminationStatus status) {
                    if (status == QWebEnginePage::NormalTerminationStatus || !browser) return;
                    const QUrl at = view_->url();
                    QTimer::singleShot(0, browser, [browser, at, fallBack] {
                        if (browser) fallBack(at);
                    });
                });
    }
    ~WebPageEngine() override {
        if (view_) view_->deleteLater();
    }
    QWidget* widget() override { return view_; }
    // Busy from the moment a load is asked for, as the text engine is; the
    // view tells of the start a little later.
    void load(const QUrl& url) override {
        busy_ = true;
        view_->load(url);
    }
    void stop() override {
        busy_ = false;
        view_->stop();
    }
    void reload() override {
        busy_ = true;
        view_->reload();
    }
    void back() override {
        if (!view_->history()->canGoBack()) return;
        busy_ = true;
        view_->back();
    }
    void forward() override {
        if (!view_->history()->canGoForward()) return;
        busy_ = true;
        view_->forward();
    }
    QUrl url() const override { return view_->url(); }
    bool busy() const override { return busy_; }
    void setOffline(bool offline) override { gate_->offline = offline; }

  private:
    QPointer<QWebEngineView> view_;
    PageEvents ev_;
    OfflineGate* gate_;
    bool busy_ = false;
};

}  // namespace

}  // namespace vel

extern "C" Q_DECL_EXPORT vel::PageEngine* velmoraMakeWebPageEngine(
    QWidget* owner, const vel::PageEvents& events,
    const std::function<void(const QUrl&)>& fallBack) {
    using namespace vel;
    // Without a GPU device the pages are drawn in software.
    if (!QFileInfo::exists(QStringLiteral("/dev/dri"))) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--disable-gpu")) {
            flags += flags.isEmpty() ? "--disable-gpu" : " --disable-gpu";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
    // WebEngine describes its graphics set-up on standard error, where console
    // mode writes the script's own reports.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    return new WebPageEngine(owner, events, fallBack);
}
