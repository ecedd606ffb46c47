// System and screen functions that need the window system: the clipboard, the
// screen, the current window's handles, the running programs' windows, fonts.
#include "objects/system_info.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/engine.h"
#include "statements/desktop.h"

namespace vel {

namespace {

QString clipboardText(Engine&, const QString&) {
    return QGuiApplication::clipboard()->text();
}

QSize screenSize() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize();
}
QString screenWidth(Engine&, const QString&) {
    return QString::number(screenSize().width());
}
QString screenHeight(Engine&, const QString&) {
    return QString::number(screenSize().height());
}

QWidget* currentWidget(Engine& e) {
    return qobject_cast<QWidget*>(e.objects().currentWindow());
}

// The window's native id stands for both the window and its drawing handle.
QString windowHandle(Engine& e, const QString&) {
    QWidget* w = currentWidget(e);
    return w ? QString::number(static_cast<qulonglong>(w->winId())) : QStringLiteral("0");
}

QString mousePointer(Engine& e, const QString&) {
    QWidget* w = currentWidget(e);
    return QString::number(w ? w->property("velCursor").toInt() : 0);
}

// «起動中プログラム一覧»: window titles, each escaped and followed by ",".
QString runningPrograms(Engine&, const QString&) {
    QStringList titles;
    if (!x11ClientTitles(&titles)) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !w->windowTitle().isEmpty() && !w->parentWidget())
                titles << w->windowTitle();
    }
    QString out;
    for (const QString& t : titles) out += escapeSeparators(t) + u',';
    return out;
}

QString fontList(Engine&, const QString&) {
    QStringList names;
    for (const QString& f : QFontDatabase::families())
        if (!f.startsWith(u'@')) names << f;
    return names.join(u',');
}

const FunctionEntry kFunctions[] = {
    {200, clipboardText}, {201, screenWidth},  {202, screenHeight},    {208, windowHandle},
    {209, windowHandle},  {210, mousePointer}, {226, runningPrograms}, {227, fontList},
};

}  // namespace

void registerSystemInfoFunctions(HandlerTables& t) {
    t.addFunctions(kFunctions);
    desktopAccess().clipboardText = [] { return QGuiApplication::clipboard()->text(); };
    desktopAccess().setClipboardText = [](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
    };
}

}  // namespace vel
