// Finds and loads the text page engine plugin. It brings Qt Network and the
// libraries under it (Kerberos, libproxy, libresolv); linked into the executable
// they were loaded at every start of every script, so they come in only when
// a script first makes a browser.
#include <QLabel>
#include <QRegularExpression>

#include "objects/runtime_browser.h"
#include "platform/plugin_path.h"
#include "platform/textcodec.h"

namespace vel {

namespace {

const char kPluginName[] = "libvelmora_browsertext.so";

// The charset a Content-Type names, then the page's own declaration, then
// the rule for text files (UTF-8 when the bytes are UTF-8, else the system
// code page), as pages saved by scripts are in the system code page.
QString decodePage(const QByteArray& body, const QString& contentType, bool html) {
    static const QRegularExpression named(
        QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = named.match(contentType);
    if (!m.hasMatch() && html) m = named.match(QString::fromLatin1(body.left(2048)));
    if (m.hasMatch()) {
        // An encoding iconv does not know gives nothing back.
        const QString text = decodeText(body, m.captured(1));
        if (!text.isEmpty() || body.isEmpty()) return text;
    }
    return decodeFileText(body);
}

// Stands in for the text engine when its plugin is missing or does not load:
// the browser shows the reason, and every load fails with it, as a page that
// cannot be shown does.
class UnavailablePageEngine : public PageEngine {
  public:
    UnavailablePageEngine(QWidget* parent, PageEvents events, const QString& problem)
        : label_(new QLabel(parent)), ev_(std::move(events)) {
        label_->setText(QStringLiteral("ページを表示できません: ") + problem);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignCenter);
    }
    ~UnavailablePageEngine() override {
        if (label_) label_->deleteLater();
    }
    QWidget* widget() override { return label_; }
    void load(const QUrl& url) override {
        ev_.navigating(url);
        ev_.loadStarted();
        ev_.titleChanged(label_ ? label_->text() : QString());
        ev_.loadFinished(url, false);
    }
    void stop() override {}
    void reload() override {}
    void back() override {}
    void forward() override {}
    QUrl url() const override { return {}; }
    bool busy() const override { return false; }
    void setOffline(bool) override {}

  private:
    QPointer<QLabel> label_;
    PageEvents ev_;
};

}  // namespace

std::unique_ptr<PageEngine> makeTextPageEngine(QWidget* parent, PageEvents events) {
    static QString problem;
    static const MakeTextPageEngine make = [] {
        const auto entry = reinterpret_cast<MakeTextPageEngine>(
            velmoraPluginEntry(kPluginName, "velmoraMakeTextPageEngine", &problem));
        // Said once on standard error too: a console script has no window to show it.
        if (!entry) qWarning("velmora: %s", qPrintable(problem));
        return entry;
    }();
    if (!make) return std::make_unique<UnavailablePageEngine>(parent, std::move(events), problem);
    return std::unique_ptr<PageEngine>(make(parent, events, decodePage));
}

}  // namespace vel
