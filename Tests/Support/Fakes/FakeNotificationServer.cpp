/*
 * Acts as the notification service on a test's bus. Notify() hands out ids and records posts, and
 * the list of ids on screen decides whether a replacement keeps its id. click() and dismiss() send
 * the signals a program would get from a real service, over the same connection that owns the
 * service name.
 */
#include "Support/Fakes/FakeNotificationServer.hpp"

#include <QDBusMessage>
#include <algorithm>

namespace corvane::test {

namespace {
// A repeated name would make connectToBus return an earlier instance's connection.
QString uniqueName() {
    static int serial = 0;
    return QStringLiteral("fake-notifications-%1").arg(++serial);
}
}  // namespace

FakeNotificationServer::FakeNotificationServer(const QString& address)
    : connection_(QDBusConnection::connectToBus(address, uniqueName())), name_(connection_.name()) {
    // The chain stops at the first failure, and the name comes last so that the object is ready
    // once the service can be found.
    registered_ = connection_.isConnected() &&
                  connection_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                             QDBusConnection::ExportAllSlots) &&
                  connection_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() {
    connection_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    connection_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(name_);
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
    uint id = replacesId;
    // An id is reused only while it is on screen. The first post gets 1 and replacing 1 returns 1,
    // but after dismiss(1) a post replacing 1 gets 2.
    if (id == 0 || std::find(onScreen.begin(), onScreen.end(), id) == onScreen.end()) {
        id = next_++;
        onScreen.push_back(id);
    }
    // The asked-for id is kept beside the given one, so a test can tell a replacement that was
    // honoured from one that got a new id.
    posts.push_back({id, replacesId, appName, summary, body, actions, hints});
    return id;
}

QStringList FakeNotificationServer::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

void FakeNotificationServer::CloseNotification(uint id) { dismiss(id); }

// The returned string is the server's name; QtDBus sends the reference parameters after it as
// further output values of the reply.
QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("Corvane tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::click(uint id, const QString& action) {
    // A click leaves the id on screen; a test that wants it closed as well calls dismiss().
    auto signal =
        QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                   QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << action;
    connection_.send(signal);
}

void FakeNotificationServer::dismiss(uint id) {
    std::erase(onScreen, id);
    auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                             QStringLiteral("org.freedesktop.Notifications"),
                                             QStringLiteral("NotificationClosed"));
    // The signal carries two unsigned values, so the reason is written as uint; a plain int would
    // change the D-Bus signature.
    signal << id << uint(2);
    connection_.send(signal);
}

}  // namespace corvane::test

#include "moc_FakeNotificationServer.cpp"
