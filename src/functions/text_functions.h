// Hooks of the text functions that the window layer fills in.
#pragma once

#include <QString>

namespace vel {

// Tells whether the key with that virtual-key number is down now. The window
// layer installs one; without it (a console run) no key is ever down.
using KeyStateProbe = bool (*)(int virtualKey);
void setKeyStateProbe(KeyStateProbe probe);

// The virtual-key number "キー状態" asks about for its argument: a
// one-character text (or CR LF) names the key by its character code, anything
// else is the number itself.
int keyStateCode(const QString& keyText);

}  // namespace vel
