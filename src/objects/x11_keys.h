// Keystrokes to other programs' windows on X11, through the XTest extension.
#pragma once

#include <QString>

namespace vel {

// One key to type: an X keysym and whether Shift, Control and Alt are held.
struct X11Key {
    unsigned long keysym = 0;
    bool shift = false, control = false, alt = false;
};

enum class X11SendResult { Sent, NoDisplay, NoWindow, NoXTest };

// Activates the top-level window whose title is `title` (exactly, else the
// first whose title begins with it) and types the keys into it.
X11SendResult sendKeysToWindowTitled(const QString& title, const QList<X11Key>& keys);

}  // namespace vel
