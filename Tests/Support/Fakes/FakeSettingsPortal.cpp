/*
 * Serves one setting, the colour scheme, over a test's bus and counts the reads. Read() answers
 * from the stored scheme or with an error, and change() updates it and emits a signal that QtDBus
 * relays to the bus.
 */
#include "Support/Fakes/FakeSettingsPortal.hpp"

#include <QDBusMessage>

namespace corvane::test {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Each portal needs a connection name of its own, or it would share another's connection.
QString portalConnectionName() {
    static int serial = 0;
    return QStringLiteral("fake-settings-portal-%1").arg(++serial);
}
}  // namespace

FakeSettingsPortal::FakeSettingsPortal(const QString& address, std::optional<std::uint32_t> scheme, bool nested)
    : connection_(QDBusConnection::connectToBus(address, portalConnectionName())),
      name_(connection_.name()),
      scheme_(scheme),
      nested_(nested) {
    // Exporting the signals is what carries an emitted SettingChanged onto the bus; with slots
    // alone it would stay inside the process.
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(kPortalPath, this,
                                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
                  connection_.registerService(kPortalService);
}

FakeSettingsPortal::~FakeSettingsPortal() {
    connection_.unregisterService(kPortalService);
    connection_.unregisterObject(kPortalPath);
    QDBusConnection::disconnectFromBus(name_);
}

QDBusVariant FakeSettingsPortal::wrapped(std::uint32_t value) const {
    const QVariant plain = QVariant::fromValue(uint(value));
    // Nested, a scheme of 1 travels as a variant holding a variant holding 1, so a reader has to
    // unwrap it twice.
    return nested_ ? QDBusVariant(QVariant::fromValue(QDBusVariant(plain))) : QDBusVariant(plain);
}

QDBusVariant FakeSettingsPortal::Read(const QString& group, const QString& key) {
    // Reads that end in an error count too.
    ++reads_;
    if (!scheme_ || group != QStringLiteral("org.freedesktop.appearance") || key != QStringLiteral("color-scheme")) {
        // Once the error reply is sent, QtDBus ignores the value returned below.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    return wrapped(*scheme_);
}

void FakeSettingsPortal::change(std::uint32_t scheme) {
    // Stored before the signal, so a reader that answers it with Read() gets the new value. A
    // portal built without a scheme has one from here on.
    scheme_ = scheme;
    // The signal wraps its value once, even when Read() nests.
    emit SettingChanged(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                        QDBusVariant(QVariant::fromValue(uint(scheme))));
}

void FakeSettingsPortal::changeOther(const QString& group, const QString& key, std::uint32_t value) {
    emit SettingChanged(group, key, QDBusVariant(QVariant::fromValue(uint(value))));
}

}  // namespace corvane::test

#include "moc_FakeSettingsPortal.cpp"
