#include "platform/session.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

#include "platform/dbus/desktop_logoff.h"
#include "platform/plugin_path.h"

namespace vel {

namespace {

constexpr int kToolTimeoutMs = 30000;

// Runs a tool (no shell) and waits for it; its message when it fails.
SessionRequest runTool(const QString& tool, const QStringList& args) {
    SessionRequest r;
    const QString exe = tool.contains(u'/') ? tool : QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) {
        r.message = tool + QStringLiteral(": not installed");
        return r;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe, args);
    if (!p.waitForStarted(kToolTimeoutMs)) {
        r.message = tool + QStringLiteral(": ") + p.errorString();
        return r;
    }
    if (!p.waitForFinished(kToolTimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        r.message = tool + QStringLiteral(": no answer");
        return r;
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        r.ok = true;
        return r;
    }
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    r.message = tool + QStringLiteral(": ") +
                (said.isEmpty() ? QStringLiteral("exit status %1").arg(p.exitCode()) : said);
    return r;
}

// Log-off through the desktop's session manager lives in a plugin: Qt D-Bus
// and the libraries under it load only when a script logs off. Nullopt when
// no session manager answers; a plugin that cannot load is a failure with its
// reason.
std::optional<SessionRequest> logOffThroughDesktop() {
    QString problem;
    const auto entry = reinterpret_cast<DesktopLogOffEntry>(
        velmoraPluginEntry("libvelmora_session.so", kDesktopLogOffSymbol, &problem));
    if (!entry) return SessionRequest{false, problem};
    SessionRequest r;
    if (!entry(&r.ok, &r.message)) return std::nullopt;
    return r;
}

// logind ends the caller's own session (not every session of the user).
SessionRequest terminateOwnSession() {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) return {false, QStringLiteral("loginctl: XDG_SESSION_ID is not set")};
    return runTool(QStringLiteral("loginctl"), {QStringLiteral("terminate-session"), id});
}

}  // namespace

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

SessionRequest endSession(SessionEnd how) {
    const QString replacement = qEnvironmentVariable("VELMORA_SESSION_COMMAND");
    if (!replacement.isEmpty()) return runTool(replacement, {sessionEndWord(how)});
    switch (how) {
        case SessionEnd::Restart:
            return runTool(QStringLiteral("systemctl"), {QStringLiteral("reboot")});
        case SessionEnd::ShutDown:
            return runTool(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
        case SessionEnd::LogOff:
            if (auto r = logOffThroughDesktop()) return *r;
            return terminateOwnSession();
        case SessionEnd::ForcedLogOff:
            return terminateOwnSession();
    }
    return {};
}

}  // namespace vel
