// The text page engine, a plugin of its own: a QTextBrowser that loads local
// files itself and fetches http and https pages with QNetworkAccessManager. It
// shows HTML and plain text and runs no scripts. Files a page offers for
// download are refused: the page stays and nothing is written. Qt Network and
// the libraries under it (Kerberos, libproxy, libresolv) load with it, when a
// script first makes a browser, instead of at every start.
#include <QFile>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>
#include <QTimer>

#include "objects/page_engine.h"

namespace vel {

namespace {

bool isNetwork(const QUrl& url) {
    return url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https");
}

enum class Shown { Html, Text, Picture, Refused };

// How a body of this type is shown; an unnamed type is told from the bytes.
Shown shownAs(const QString& mimeName, const QByteArray& body) {
    QMimeDatabase db;
    const QMimeType type =
        mimeName.isEmpty() ? db.mimeTypeForData(body) : db.mimeTypeForName(mimeName);
    if (type.inherits(QStringLiteral("text/html")) ||
        type.inherits(QStringLiteral("application/xhtml+xml")))
        return Shown::Html;
    if (type.name().startsWith(QStringLiteral("image/"))) return Shown::Picture;
    if (type.inherits(QStringLiteral("text/plain"))) return Shown::Text;
    return Shown::Refused;
}

QString errorPage(const QUrl& url, const QString& reason) {
    return QStringLiteral(
               "<html><head><title>ページを表示できません</title></head><body>"
               "<h2>ページを表示できません</h2><p>%1</p><p>%2</p></body></html>")
        .arg(url.toString().toHtmlEscaped(), reason.toHtmlEscaped());
}

// A QTextBrowser whose pictures and style sheets come only from local files
// beside a local page; pages from the network get none of them.
class TextView : public QTextBrowser {
  public:
    explicit TextView(QWidget* parent) : QTextBrowser(parent) {
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }
    QUrl base;
    QByteArray picture;  // the picture a picture address shows

    QVariant loadResource(int, const QUrl& name) override {
        const QUrl url = base.resolved(name);
        if (url == base && !picture.isEmpty()) return picture;
        if (!base.isLocalFile() || !url.isLocalFile()) return {};
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll();
    }
};

class TextPageEngine : public QObject, public PageEngine {
  public:
    TextPageEngine(QWidget* parent, PageEvents events, PageDecoder decode)
        : view_(new TextView(parent)),
          net_(new QNetworkAccessManager(this)),
          ev_(std::move(events)),
          decode_(std::move(decode)) {
        net_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        connect(view_, &QTextBrowser::anchorClicked, this, &TextPageEngine::followLink);
        connect(
            view_, QOverload<const QUrl&>::of(&QTextBrowser::highlighted), this,
            [this](const QUrl& link) {
                ev_.statusChanged(link.isEmpty() ? QString() : shown_.resolved(link).toString());
            });
        connect(view_, &QObject::destroyed, this, [this] { view_ = nullptr; });
    }
    ~TextPageEngine() override {
        abortReply();
        if (view_) view_->deleteLater();
    }

    QWidget* widget() override { return view_; }
    QUrl url() const override { return shown_; }
    bool busy() const override { return busy_; }
    void setOffline(bool offline) override { offline_ = offline; }
    void load(const QUrl& url) override { start(url, -1); }
    void reload() override {
        if (!shown_.isEmpty()) start(shown_, at_);
    }
    void back() override {
        if (at_ > 0) start(history_[at_ - 1], at_ - 1);
    }
    void forward() override {
        if (at_ + 1 < history_.size()) start(history_[at_ + 1], at_ + 1);
    }
    void stop() override {
        if (!busy_) return;
        ++generation_;
        abortReply();
        busy_ = false;
        ev_.loadFinished(shown_, false);
    }

  private:
    QPointer<TextView> view_;
    QNetworkAccessManager* net_;
    PageEvents ev_;
    PageDecoder decode_;
    QPointer<QNetworkReply> reply_;
    QList<QUrl> history_;
    int at_ = -1;      // the history entry shown
    int target_ = -1;  // the entry the running load shows; -1 a new one
    QUrl shown_, pending_;
    bool busy_ = false, offline_ = false;
    int generation_ = 0;  // loads that were stopped or replaced end silently

    void abortReply() {
        if (!reply_) return;
        QNetworkReply* r = reply_;
        reply_ = nullptr;
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }

    // Links inside the page; a page from the network may not open local files.
    void followLink(const QUrl& link) {
        const QUrl url = shown_.resolved(link);
        if (url.adjusted(QUrl::RemoveFragment) == shown_.adjusted(QUrl::RemoveFragment) &&
            url.hasFragment()) {
            if (view_) view_->scrollToAnchor(url.fragment());
            return;
        }
        if (url.isLocalFile() && isNetwork(shown_)) return;
        if (isNetwork(url) || url.isLocalFile() || url.scheme() == QStringLiteral("about"))
            load(url);
    }

    // Starts a load of `url` shown as history entry `target` (-1: a new one).
    void start(const QUrl& url, int target) {
        ev_.navigating(url);
        ++generation_;
        abortReply();
        pending_ = url;
        target_ = target;
        busy_ = true;
        ev_.loadStarted();
        const int generation = generation_;
        if (isNetwork(url) && !offline_) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::AlwaysNetwork);
            reply_ = net_->get(request);
            connect(reply_, &QNetworkReply::metaDataChanged, this, &TextPageEngine::checkHeaders);
            connect(reply_, &QNetworkReply::finished, this, &TextPageEngine::replyFinished);
            return;
        }
        // Files and the rest arrive after the statement, as network pages do.
        QTimer::singleShot(0, this, [this, generation, url] {
            if (generation == generation_) loadLocal(url);
        });
    }

    void loadLocal(const QUrl& url) {
        if (url.scheme() == QStringLiteral("about")) {
            finish(url, QString(), Shown::Html, true);
        } else if (!url.isLocalFile()) {
            const QString reason = isNetwork(url)
                                       ? QStringLiteral("オフラインです。")
                                       : QStringLiteral("この種類のアドレスは開けません。");
            finish(url, errorPage(url, reason), Shown::Html, false);
        } else {
            QFile file(url.toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) {
                finish(url, errorPage(url, file.errorString()), Shown::Html, false);
                return;
            }
            const QByteArray body = file.readAll();
            const QString mime =
                QMimeDatabase().mimeTypeForFileNameAndData(file.fileName(), body).name();
            show(url, body, mime, QString());
        }
    }

    // A page offered as a file to save is refused before its body arrives.
    void checkHeaders() {
        if (!reply_) return;
        const QByteArray disposition = reply_->rawHeader("Content-Disposition").trimmed().toLower();
        if (!disposition.startsWith("attachment")) return;
        abortReply();
        refuse();
    }

    void refuse() {
        busy_ = false;
        ev_.loadFinished(shown_, false);
    }

    void replyFinished() {
        QNetworkReply* r = reply_;
        if (!r) return;
        reply_ = nullptr;
        r->deleteLater();
        const QByteArray body = r->readAll();
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (r->error() != QNetworkReply::NoError && (status == 0 || body.isEmpty())) {
            finish(pending_, errorPage(pending_, r->errorString()), Shown::Html, false);
            return;
        }
        const QString type = r->header(QNetworkRequest::ContentTypeHeader).toString();
        show(r->url(), body, type.section(u';', 0, 0).trimmed(), type);
    }

    void show(const QUrl& url, const QByteArray& body, const QString& mime,
              const QString& contentType) {
        const Shown how = shownAs(mime, body);
        if (how == Shown::Refused) {
            refuse();
            return;
        }
        if (how == Shown::Picture) {
            finish(url, QStringLiteral("<img src=\"%1\">").arg(url.toString().toHtmlEscaped()), how,
                   true, body);
            return;
        }
        finish(url, decode_(body, contentType, how == Shown::Html), how, true);
    }

    void finish(const QUrl& url, const QString& content, Shown how, bool ok,
                const QByteArray& body = QByteArray()) {
        busy_ = false;
        shown_ = url;
        if (view_) {
            view_->base = url;
            view_->picture = how == Shown::Picture ? body : QByteArray();
            view_->clearHistory();
            if (how == Shown::Text)
                view_->setPlainText(content);
            else
                view_->setHtml(content);
        }
        if (target_ < 0) {
            history_.resize(at_ + 1);
            history_.append(url);
            at_ = static_cast<int>(history_.size()) - 1;
        } else {
            at_ = target_;
        }
        QString title = view_ ? view_->documentTitle() : QString();
        if (title.isEmpty()) title = url.toString();
        ev_.titleChanged(title);
        ev_.loadFinished(url, ok);
    }
};

}  // namespace

}  // namespace vel

extern "C" Q_DECL_EXPORT vel::PageEngine* velmoraMakeTextPageEngine(
    QWidget* parent, const vel::PageEvents& events, const vel::PageDecoder& decode) {
    return new vel::TextPageEngine(parent, events, decode);
}
