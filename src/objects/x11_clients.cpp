// The top-level windows of the X11 session as the window manager lists them.
#include <QGuiApplication>
#include <QStringList>

// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include "objects/system_info.h"

namespace vel {

namespace {

QString clientTitle(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, utf8, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        const QString t = QString::fromUtf8(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!t.isEmpty()) return t;
    }
    char* name = nullptr;
    QString t;
    if (XFetchName(d, w, &name) && name) t = QString::fromLocal8Bit(name);
    if (name) XFree(name);
    return t;
}

}  // namespace

bool x11ClientTitles(QStringList* titles) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* d = x11 ? x11->display() : nullptr;
    if (!d) return false;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d),
                           XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False), 0, 65536, False,
                           XA_WINDOW, &type, &format, &count, &after, &data) != Success ||
        !data || type != XA_WINDOW)
        return false;
    const Window* windows = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
        Window owner = 0;
        if (XGetTransientForHint(d, windows[i], &owner) && owner) continue;
        const QString t = clientTitle(d, windows[i]);
        if (!t.isEmpty()) *titles << t;
    }
    XFree(data);
    return true;
}

}  // namespace vel
