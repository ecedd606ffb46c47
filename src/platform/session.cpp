#include "platform/session.h"

#include <QProcess>
#include <QStringList>

namespace vel {

QString sessionEndWord(SessionEnd how) {
    switch (how) {
        case SessionEnd::Restart:
            return QStringLiteral("restart");
        case SessionEnd::LogOff:
            return QStringLiteral("logoff");
        case SessionEnd::ForcedLogOff:
            return QStringLiteral("forced-logoff");
        case SessionEnd::ShutDown:
            return QStringLiteral("shutdown");
    }
    return QString();
}

bool endSession(SessionEnd how) {
    const QString replacement = qEnvironmentVariable("VELMORA_SESSION_COMMAND");
    if (!replacement.isEmpty()) return QProcess::execute(replacement, {sessionEndWord(how)}) == 0;
    const QString user = qEnvironmentVariable("USER");
    switch (how) {
        case SessionEnd::Restart:
            return QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("reboot")});
        case SessionEnd::ShutDown:
            return QProcess::startDetached(QStringLiteral("systemctl"),
                                           {QStringLiteral("poweroff")});
        case SessionEnd::LogOff:
            return QProcess::startDetached(QStringLiteral("loginctl"),
                                           {QStringLiteral("terminate-user"), user});
        case SessionEnd::ForcedLogOff:
            return QProcess::startDetached(
                QStringLiteral("loginctl"),
                {QStringLiteral("kill-user"), user, QStringLiteral("--signal=SIGKILL")});
    }
    return false;
}

}  // namespace vel
