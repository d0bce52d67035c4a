/*
 * Sends one desktop notification per call: it opens a named connection to the session bus, calls
 * Notify and waits at most two seconds, then drops the connection. The result says only whether a
 * normal reply came back.
 */
#include "platform/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

namespace {

const char kConnection[] = "vaultwise-notifications";
const int kTimeoutMs = 2000;

// The session bus of this user: the address the session gives, or the
// usual socket in the runtime folder (scheduled runs often lack the
// address). Never started on demand.
QDBusConnection sessionBus()
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
        // Without a runtime folder or its bus socket, an unconnected connection with an empty name
        // is returned, so notify gives up at once.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || !QFileInfo::exists(socket))
            return QDBusConnection(QString());
        address = QStringLiteral("unix:path=") + socket;
    }
    return QDBusConnection::connectToBus(address, QLatin1String(kConnection));
}

} // namespace

bool DesktopNotifier::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // Notify arguments in order: application name, replaces-id 0 (a new notification), icon,
    // summary, body, no actions, no hints, timeout -1.
    message << QStringLiteral("Vaultwise") << 0u << QStringLiteral("vaultwise") << summary << body
            << QStringList() << QVariantMap() << -1;
    const QDBusMessage reply = bus.call(message, QDBus::Block, kTimeoutMs);
    // Releasing the name makes the next connectToBus open a new connection instead of handing back
    // this one.
    QDBusConnection::disconnectFromBus(QLatin1String(kConnection));
    return reply.type() == QDBusMessage::ReplyMessage;
}
