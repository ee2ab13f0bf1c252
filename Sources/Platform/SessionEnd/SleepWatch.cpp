/*
 * Subscribes to logind's PrepareForSleep and splits its one boolean signal into two Qt signals,
 * one for each direction.
 */
#include "Platform/SessionEnd/SleepWatch.hpp"

#include <atomic>

namespace corvane {

namespace {

QDBusConnection busAt(const std::optional<std::string>& address, QString& name) {
    // `name` stays empty here, which tells the destructor to leave the shared connection open.
    if (!address) return QDBusConnection::systemBus();
    static std::atomic<int> serial{0};
    name = QStringLiteral("corvane-sleep-%1").arg(++serial);
    return QDBusConnection::connectToBus(QString::fromStdString(*address), name);
}

}  // namespace

// `busAt` writes `connectionName_` while `bus_` is being initialised, so the name must be
// declared, and thus constructed, before the connection.
SleepWatch::SleepWatch(std::optional<std::string> busAddress, QObject* parent)
    : QObject(parent), bus_(busAt(busAddress, connectionName_)) {
    if (bus_.isConnected())
        watching_ = bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                 QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                                 this, SLOT(onPrepareForSleep(bool)));
}

SleepWatch::~SleepWatch() {
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

void SleepWatch::onPrepareForSleep(bool starting) {
    if (starting)
        emit goingToSleep();
    else
        emit wokeUp();
}

}  // namespace corvane

#include "moc_SleepWatch.cpp"
