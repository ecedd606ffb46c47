// The entry point of the session plugin (libvelmora_session.so).
#pragma once

#include <QString>

// Asks the first session manager present on the session bus (GNOME, KDE,
// Xfce) to log off without a confirmation. False when there is none (or no
// session bus); otherwise *ok tells whether it accepted, *message why not.
extern "C" bool velmora_desktop_logoff(bool* ok, QString* message);

namespace vel {
using DesktopLogOffEntry = bool (*)(bool* ok, QString* message);
inline constexpr const char* kDesktopLogOffSymbol = "velmora_desktop_logoff";
}  // namespace vel
