#include "Platform/SessionEnd/SleepDelayLock.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <atomic>

namespace corvane {

namespace {

QDBusConnection delayBusAt(const std::optional<std::string>& address, QString& name) {
    if (!address) return QDBusConnection::systemBus();
    static std::atomic<int> serial{0};
    name = QStringLiteral("corvane-sleep-delay-%1").arg(++serial);
    return QDBusConnection::connectToBus(QString::fromStdString(*address), name);
}

}  // namespace

SleepDelayLock::SleepDelayLock(std::optional<std::string> busAddress) : bus_(delayBusAt(busAddress, connectionName_)) {}

SleepDelayLock::~SleepDelayLock() {
    release();
    if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
}

bool SleepDelayLock::take(const std::string& who, const std::string& why) {
    if (fd_ >= 0) return true;
    if (!bus_.isConnected()) return false;
    auto call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QString::fromStdString(who) << QString::fromStdString(why)
         << QStringLiteral("delay");
    // The login manager answers at once; a bus that does not is no reason to hold up the caller.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().front());
    if (!descriptor.isValid()) return false;
    // The reply's descriptor closes with the reply; the lock lasts while this copy is open.
    fd_ = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    return fd_ >= 0;
}

void SleepDelayLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace corvane
