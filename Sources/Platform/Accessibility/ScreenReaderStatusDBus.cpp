/*
 * Asks the accessibility bus for one D-Bus property and turns every failure into false. Both
 * factories hand a connection to the same class, which sends a blocking Get on each query and
 * keeps no answer between calls.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include "Platform/Accessibility/ScreenReaderStatus.hpp"

namespace corvane {

namespace {

// A missing bus answers at once; a stuck one must not hold the caller long.
constexpr int replyMilliseconds = 500;

class ScreenReaderStatusDBus final : public ScreenReaderStatus {
public:
    explicit ScreenReaderStatusDBus(QDBusConnection connection) : connection_(std::move(connection)) {}

    bool screenReaderRuns() override {
        if (!connection_.isConnected()) return false;
        QDBusMessage get =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
        const QDBusMessage reply = connection_.call(get, QDBus::Block, replyMilliseconds);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
        // Properties.Get returns its value inside a variant, so the argument is unpacked first. An
        // argument of another type unpacks to an invalid value, which the type test below turns
        // into false.
        const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
        // toBool alone would also take a non-zero number or a text such as "yes" for true.
        return value.metaType().id() == QMetaType::Bool && value.toBool();
    }

private:
    QDBusConnection connection_;
};

}  // namespace

std::unique_ptr<ScreenReaderStatus> ScreenReaderStatus::makeDefault() {
    return std::make_unique<ScreenReaderStatusDBus>(QDBusConnection::sessionBus());
}

std::unique_ptr<ScreenReaderStatus> ScreenReaderStatus::forBusAddress(const std::string& address) {
    // Qt keeps connections by name and returns the existing one for a name already in use,
    // whatever the address; counting up gives each call its own.
    static int serial = 0;
    const QString name = QStringLiteral("corvane-screen-reader-%1").arg(++serial);
    return std::make_unique<ScreenReaderStatusDBus>(
        QDBusConnection::connectToBus(QString::fromStdString(address), name));
}

}  // namespace corvane
