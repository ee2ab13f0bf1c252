/*
 * Lists the names the bus has running and those it can start, picks the calendar source registry
 * with the highest version number, and pings it. True comes back only when the ping gets a proper
 * reply; a failed connection, no matching name, an error or a timeout all give false. Each of the
 * three calls blocks for up to the whole timeout, so one probe can last about three times as long.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <atomic>

#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane::probes {

namespace {

// The calendar store's source registry names its interface version in its bus name
// ("org.gnome.evolution.dataserver.Sources5"); take the newest one the bus knows.
const QString kSourcesPrefix = QStringLiteral("org.gnome.evolution.dataserver.Sources");

QStringList namesFrom(QDBusConnection& bus, const QString& method, int timeoutMs) {
    auto call =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), method);
    auto reply = bus.call(call, QDBus::Block, timeoutMs);
    // An error or timeout counts as an empty list, so the other list can still supply a name.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().toStringList();
}

int versionOf(const QString& name) {
    bool ok = false;
    // "...Sources5" gives 5; a missing or non-numeric suffix gives -1, which never beats the
    // starting bestVersion.
    int version = name.mid(kSourcesPrefix.size()).toInt(&ok);
    return ok ? version : -1;
}

}  // namespace

bool calendarStoreAnswers(const std::optional<std::string>& busAddress, std::chrono::milliseconds timeout) {
    static std::atomic<int> serial{0};
    // Qt shares connections by name, so a fresh number keeps two probes from closing each other's
    // connection.
    QString connectionName = QStringLiteral("corvane-calendar-probe-%1").arg(++serial);
    bool answered = false;
    {
        QDBusConnection bus = busAddress
                                  ? QDBusConnection::connectToBus(QString::fromStdString(*busAddress), connectionName)
                                  : QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
        if (bus.isConnected()) {
            int ms = static_cast<int>(timeout.count());
            QString best;
            int bestVersion = -1;
            for (const auto& name : namesFrom(bus, QStringLiteral("ListNames"), ms) +
                                        namesFrom(bus, QStringLiteral("ListActivatableNames"), ms)) {
                if (!name.startsWith(kSourcesPrefix)) continue;
                if (int version = versionOf(name); version > bestVersion) {
                    best = name;
                    bestVersion = version;
                }
            }
            if (!best.isEmpty()) {
                // A ping starts the store when it is only activatable and tells whether it answers.
                auto ping = QDBusMessage::createMethodCall(
                    best, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
                answered = bus.call(ping, QDBus::Block, ms).type() == QDBusMessage::ReplyMessage;
            }
        }
    }
    // The block above has already destroyed `bus`, so no handle keeps the connection open once its
    // name is dropped.
    QDBusConnection::disconnectFromBus(connectionName);
    return answered;
}

}  // namespace corvane::probes
