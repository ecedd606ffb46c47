// Ending the user's session: restart, log off, forced log off, shut down.
// The request goes to systemd's tools; VELMORA_SESSION_COMMAND names another
// program to ask instead (tests use it, so nothing is ever powered off).
#pragma once

#include <QString>

namespace vel {

enum class SessionEnd { Restart, LogOff, ForcedLogOff, ShutDown };

// The word the replacement program receives as its only argument.
QString sessionEndWord(SessionEnd how);
// Asks the system to end the session; false when the request could not be made.
bool endSession(SessionEnd how);

}  // namespace vel
