// Keyboard lock indicators of the window system.
#pragma once

#include <optional>

namespace vel {

// Whether the keyboard indicator of that XKB name ("Caps Lock", "Num Lock",
// "Scroll Lock", "Kana") is lit; nullopt where the platform does not tell
// (no X11 display, or a keymap without that indicator).
std::optional<bool> x11Indicator(const char* name);

}  // namespace vel
