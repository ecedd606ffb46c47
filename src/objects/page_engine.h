// The interface between the browser control and the engines that show its
// pages. Both engines are plugins loaded on first use (their libraries would
// otherwise be loaded, and relocated, at every start of every script), so this
// header is all the two sides share.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace vel {

// What a page engine tells its browser. Each call happens once per change.
struct PageEvents {
    std::function<void(const QUrl&)> navigating;  // a navigation is asked for
    std::function<void()> loadStarted;
    std::function<void(const QUrl&, bool ok)> loadFinished;  // done, failed or stopped
    std::function<void(const QString&)> titleChanged;
    std::function<void(const QString&)> statusChanged;  // hovered link and the like
};

// One way of showing pages. The browser owns it and its widget.
class PageEngine {
  public:
    virtual ~PageEngine() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual QUrl url() const = 0;
    virtual bool busy() const = 0;
    // Offline: only local files load; network requests get the error page.
    virtual void setOffline(bool offline) = 0;
};

// The entry point of the WebEngine plugin: a new engine in `owner`, or null.
// `fallBack` hands the browser over to the text engine at an address (the
// render process could not run).
using MakeWebPageEngine = PageEngine* (*)(QWidget* owner, const PageEvents& events,
                                          const std::function<void(const QUrl&)>& fallBack);

// A page's bytes as text: by the charset its Content-Type (or, for HTML, the
// page itself) names, else by the program's rule for text files.
using PageDecoder =
    std::function<QString(const QByteArray& body, const QString& contentType, bool html)>;

// The entry point of the text engine plugin: a new engine in `parent`.
using MakeTextPageEngine = PageEngine* (*)(QWidget* parent, const PageEvents& events,
                                           const PageDecoder& decode);

}  // namespace vel
