// X11 services: keystrokes to other programs' windows through the XTest
// extension, and taskbar presence.
#pragma once

#include <QString>

namespace vel {

// One key to type: an X keysym and whether Shift, Control and Alt are held.
struct X11Key {
    unsigned long keysym = 0;
    bool shift = false, control = false, alt = false;
};

enum class X11SendResult { Sent, NoDisplay, NoWindow, NoXTest };

// Keeps a top-level window off the taskbar (or puts it back): the window
// manager is asked, and the window's state property says so for later ones.
void setSkipTaskbar(unsigned long window, bool skip);

// Activates the top-level window whose title is `title` (exactly, else the
// first whose title begins with it) and types the keys into it.
X11SendResult sendKeysToWindowTitled(const QString& title, const QList<X11Key>& keys);
// The same for the window of the process `pid` (its _NET_WM_PID): the task
// number "起動" gives.
X11SendResult sendKeysToWindowOfProcess(qint64 pid, const QList<X11Key>& keys);

}  // namespace vel
