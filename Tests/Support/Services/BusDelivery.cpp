#include "Support/Services/BusDelivery.hpp"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <vector>

#include "Support/Services/Application.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

bool deliveredOnBus(const QDBusConnection& sender) {
    if (!sender.isConnected()) return false;
    // A signal relayed from an object's Qt signal may still be on its way to the connection.
    if (!handlePostedEvents()) return false;
    const auto listed = sender.interface()->registeredServiceNames();
    if (!listed.isValid()) return false;
    std::vector<QDBusPendingCall> pings;
    for (const QString& name : listed.value()) {
        // Unique names only: one per connection, the bus's own and the sender's left out.
        if (!name.startsWith(QLatin1Char(':')) || name == sender.baseService()) continue;
        auto ping = QDBusMessage::createMethodCall(name, QStringLiteral("/"),
                                                   QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        pings.push_back(sender.asyncCall(ping));
    }
    const bool answered = waitUntil([&] {
        for (const auto& ping : pings)
            if (!ping.isFinished()) return false;
        return true;
    });
    if (!answered) return false;
    for (const auto& ping : pings) {
        // A connection that closed meanwhile has nothing left to handle.
        if (ping.isError() && ping.error().type() != QDBusError::ServiceUnknown) return false;
    }
    return handlePostedEvents();
}

}  // namespace corvane::test
