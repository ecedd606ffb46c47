// The web browser control («ブラウザ１»): a page view that scripts steer by
// address and by the verbs 中止, 更新, 検索, ホーム, 進 and 戻, and that tells
// them what it does through its events.
//
// Two engines can show the pages: Qt WebEngine when the build has it and the
// platform can run it, and otherwise a QTextBrowser that fetches pages itself
// (HTML and plain text, no scripts). Both raise the same events.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "objects/objects.h"
#include "objects/page_engine.h"

namespace vel {

enum class PageEngineKind { Text, Web };
// The engine the browsers of this run use: decided at the first browser and
// kept (a failing WebEngine hands over to the text engine by itself).
PageEngineKind browserEngineKind();
// Whether the WebEngine plugin is there and loads.
bool webEngineBuilt();

class VELBrowser : public QWidget {
    Q_OBJECT
  public:
    explicit VELBrowser(QWidget* parent);
    ~VELBrowser() override;
    // Runs the browser's procedure for an event phrase.
    std::function<void(const QString&)> raise;
    QString title, statusText;  // kept per browser, as its events announced them
    bool offline = false;

    // The text a script sets as the address: an existing file, a URL, or a
    // host name that gets "http://" put before it.
    static QUrl urlFromText(const QString& text);
    void navigate(const QString& text);
    QString address() const;
    bool busy() const { return engine_ && engine_->busy(); }
    void setOffline(bool on);
    // A browser verb; false when the verb names none of its commands.
    bool command(const QString& verb);
    // The widget that shows the pages (QTextBrowser or QWebEngineView).
    QWidget* view() const { return engine_ ? engine_->widget() : nullptr; }
    // The WebEngine could not run: the text engine takes over at `url`.
    void fallBack(const QUrl& url);

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    std::unique_ptr<PageEngine> engine_;
    PageEvents events();
    void adopt(std::unique_ptr<PageEngine> engine);
};

std::unique_ptr<PageEngine> makeTextPageEngine(QWidget* parent, PageEvents events);
// Null when the WebEngine plugin is missing or does not load.
std::unique_ptr<PageEngine> makeWebPageEngine(VELBrowser* owner, PageEvents events);

// Property words of browsers; nullopt / false for an unknown word.
struct BrowserProperties {
    ObjectModel& m;
    std::optional<QString> get(VELBrowser* b, const QString& word);
    bool set(VELBrowser* b, const QString& word, const QString& raw, const QString& value,
             double number);
    static bool canSet(const QString& word);
};

}  // namespace vel
