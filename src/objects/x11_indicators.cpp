// The keyboard's lock indicators as the X server's keyboard extension (XKB)
// lights them.
#include <QGuiApplication>

// clang-format off
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
// clang-format on

#include "objects/x11_indicators.h"

namespace vel {

std::optional<bool> x11Indicator(const char* name) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* d = x11 ? x11->display() : nullptr;
    if (!d) return std::nullopt;
    Bool lit = False;
    // The indicator is looked up by name: keymaps number them differently.
    if (!XkbGetNamedIndicator(d, XInternAtom(d, name, False), nullptr, &lit, nullptr, nullptr))
        return std::nullopt;
    return lit == True;
}

}  // namespace vel
