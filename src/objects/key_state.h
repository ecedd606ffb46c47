// Which keys and mouse buttons are down now, for the function "キー状態".
#pragma once

namespace vel {

// Starts following key presses in every window of the application (once).
void installKeyStateTracking();
// True when the key or button with that virtual-key number is down.
bool isKeyDown(int virtualKey);

}  // namespace vel
