#include "platform/session.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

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

// The log-off call of each desktop's session manager, in the order asked.
struct DesktopLogOff {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    QVariantList arguments;
};

// Asks the first session manager present on the session bus to log off
// without a confirmation; nullopt when there is none (or no session bus).
std::optional<SessionRequest> logOffThroughDesktop() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return std::nullopt;
    const DesktopLogOff managers[] = {
        // GNOME: mode 1 logs off without asking the user to confirm.
        {"org.gnome.SessionManager",
         "/org/gnome/SessionManager",
         "org.gnome.SessionManager",
         "Logout",
         {QVariant::fromValue(uint(1))}},
        {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}},
        // Xfce: no dialog, and programs may save their state.
        {"org.xfce.SessionManager",
         "/org/xfce/SessionManager",
         "org.xfce.Session.Manager",
         "Logout",
         {false, true}},
    };
    for (const DesktopLogOff& m : managers) {
        if (!bus.interface()->isServiceRegistered(QString::fromLatin1(m.service))) continue;
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(m.service), QString::fromLatin1(m.path),
            QString::fromLatin1(m.interface), QString::fromLatin1(m.method));
        call.setArguments(m.arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, kToolTimeoutMs);
        SessionRequest r;
        r.ok = reply.type() == QDBusMessage::ReplyMessage;
        if (!r.ok)
            r.message =
                QString::fromLatin1(m.service) + QStringLiteral(": ") + reply.errorMessage();
        return r;
    }
    return std::nullopt;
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
