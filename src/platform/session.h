// Ending the user's session: restart, log off, forced log off, shut down.
// Restart and shut down go to systemd's tools. Log-off asks the desktop's
// session manager over D-Bus, so the session's programs may close and save,
// else logind ends the caller's session; a forced log-off ends that session
// at once. Other sessions of the same user are never touched.
// VELMORA_SESSION_COMMAND names another program to ask instead (tests use it,
// so nothing is ever powered off).
#pragma once

#include <QString>

namespace vel {

enum class SessionEnd { Restart, LogOff, ForcedLogOff, ShutDown };

// The word the replacement program receives as its only argument.
QString sessionEndWord(SessionEnd how);

struct SessionRequest {
    bool ok = false;
    QString message;  // why the request failed, in the tool's own words
};

// Asks the system to end the session and waits (a bounded time) for the
// answer: a tool that fails, refuses or does not answer is a failure.
SessionRequest endSession(SessionEnd how);

}  // namespace vel
