/*
 * Turns logind's PrepareForShutdown signal into a call of the handler. The factory picks the bus
 * and the connection name, the constructor subscribes, and the slot filters what arrives.
 */
#include "Platform/SessionEnd/SessionEndWatchLogind.hpp"

#include <atomic>

#include "Foundation/Log.hpp"

namespace corvane {

SessionEndWatchLogind::SessionEndWatchLogind(QDBusConnection bus, QString connectionName,
                                             std::function<void()> onEnding)
    : bus_(std::move(bus)), connectionName_(std::move(connectionName)), onEnding_(std::move(onEnding)) {
    // Without a bus, or when the subscription is refused, `watching_` stays false and the object
    // lives on silently.
    if (bus_.isConnected()) {
        watching_ = bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"),
                                 this, SLOT(onPrepareForShutdown(bool)));
    }
}

SessionEndWatchLogind::~SessionEndWatchLogind() {
    // An empty name means the shared system bus, which stays open for its other users.
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void SessionEndWatchLogind::onPrepareForShutdown(bool starting) {
    // The signal also comes with false, when a shutdown is no longer under way.
    if (!starting) return;
    Log::app().info("system is shutting down");
    if (onEnding_) onEnding_();
}

std::unique_ptr<SessionEndWatch> SessionEndWatch::make(std::function<void()> onEnding,
                                                       std::optional<std::string> busAddress) {
    if (!busAddress)
        return std::make_unique<SessionEndWatchLogind>(QDBusConnection::systemBus(), QString(), std::move(onEnding));
    static std::atomic<int> serial{0};
    // Qt hands back the existing connection for a name already in use, so each watch takes a new
    // number.
    QString name = QStringLiteral("corvane-session-end-%1").arg(++serial);
    return std::make_unique<SessionEndWatchLogind>(
        QDBusConnection::connectToBus(QString::fromStdString(*busAddress), name), name, std::move(onEnding));
}

}  // namespace corvane

#include "moc_SessionEndWatchLogind.cpp"
