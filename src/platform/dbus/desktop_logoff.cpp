// Log-off through the desktop's session manager over D-Bus: a plugin, so that
// Qt D-Bus is loaded only when a script logs off.
#include "platform/dbus/desktop_logoff.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantList>

namespace {

constexpr int kToolTimeoutMs = 30000;

// The log-off call of each desktop's session manager, in the order asked.
struct DesktopLogOff {
    const char* service;
    const char* path;
    const char* interface;
    const char* method;
    QVariantList arguments;
};

}  // namespace

extern "C" Q_DECL_EXPORT bool velmora_desktop_logoff(bool* ok, QString* message) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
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
        *ok = reply.type() == QDBusMessage::ReplyMessage;
        if (!*ok)
            *message = QString::fromLatin1(m.service) + QStringLiteral(": ") + reply.errorMessage();
        return true;
    }
    return false;
}
