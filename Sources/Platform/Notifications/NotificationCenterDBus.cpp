/*
 * Posts notifications with asynchronous Notify calls and turns clicks on them back into the
 * caller's identifiers. An identifier has at most one call under way: post sends at once or parks
 * the request in next_, and the answer to the running call records the server's id and then sends
 * what was parked. shown_ and byId_ hold that pairing in both directions and are updated together,
 * by the answer and by the service's closed signal. Answers and signals need a running event loop.
 */
#include "Platform/Notifications/NotificationCenterDBus.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

}  // namespace

NotificationCenterDBus::NotificationCenterDBus(QDBusConnection connection) : connection_(std::move(connection)) {
    connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString)));
    connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(uint, uint)));
}

NotificationCenterDBus::~NotificationCenterDBus() = default;

bool NotificationCenterDBus::isAvailable() {
    if (!connection_.isConnected()) return false;
    auto* bus = connection_.interface();
    if (!bus) return false;
    // A running service is the quick case. Otherwise the bus is asked which services it can start,
    // since a Notify call would start one of those.
    if (bus->isServiceRegistered(kService).value()) return true;
    auto activatable =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    auto reply = connection_.call(activatable, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().first().toStringList().contains(kService);
}

void NotificationCenterDBus::post(const Request& request) {
    if (inFlight_.contains(request.identifier)) {
        // Wait for the earlier post's id so that this one replaces it instead of standing beside it.
        next_[request.identifier] = request;
        return;
    }
    send(request);
}

void NotificationCenterDBus::send(const Request& request) {
    // The protocol reads 0 as "a new notification"; any other value names the one to replace.
    uint replaces = 0;
    if (auto it = shown_.find(request.identifier); it != shown_.end()) replaces = it->second;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("corvane"));
    // The urgency hint must travel as a D-Bus byte, which uchar gives; an int would go out as
    // another type.
    if (request.urgency) hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(*request.urgency)));
    // Order and types follow Notify's signature: application, id to replace, icon, title, body,
    // actions, hints, and a timeout of -1 that leaves the duration to the service.
    call << QStringLiteral("Corvane") << replaces << QString() << QString::fromStdString(request.title)
         << QString::fromStdString(request.body)
         // The default action is the click on the notification itself; it shows no button.
         << QStringList{QStringLiteral("default"), QString()} << hints << int(-1);
    inFlight_.insert(request.identifier);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call), this);
    // Copied because the answer comes after send has returned, when the request it refers to may
    // be gone.
    std::string identifier = request.identifier;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        // Has to come before the waiting request is sent below: send marks the identifier again,
        // and erasing afterwards would remove that new mark.
        inFlight_.erase(identifier);
        QDBusPendingReply<uint> reply = *done;
        if (reply.isValid()) {
            uint id = reply.value();
            // The service may answer a replacement with a new id. If 7 was shown and 9 comes back,
            // 7 is forgotten, so a late click on it finds nothing.
            if (auto old = shown_.find(identifier); old != shown_.end() && old->second != id) byId_.erase(old->second);
            shown_[identifier] = id;
            byId_[id] = identifier;
        } else {
            Log::app().debug("notification not shown: " + reply.error().name().toStdString());
        }
        // Runs after a failed call as well, so a waiting request is still sent. After a success
        // shown_ already holds the new id, which makes it a replacement.
        if (auto waiting = next_.find(identifier); waiting != next_.end()) {
            Request later = waiting->second;
            next_.erase(waiting);
            send(later);
        }
    });
}

void NotificationCenterDBus::setOnActivated(std::function<void(const std::string&)> handler) {
    onActivated_ = std::move(handler);
}

void NotificationCenterDBus::onActionInvoked(uint id, const QString& action) {
    if (action != QStringLiteral("default")) return;
    auto it = byId_.find(id);
    if (it == byId_.end()) return;  // another application's notification
    if (onActivated_) onActivated_(it->second);
}

void NotificationCenterDBus::onNotificationClosed(uint id, uint) {
    auto it = byId_.find(id);
    if (it == byId_.end()) return;
    // The identifier is dropped only if it still stands for this id. The next post under it then
    // starts with 0, as a new notification.
    if (auto shown = shown_.find(it->second); shown != shown_.end() && shown->second == id) shown_.erase(shown);
    byId_.erase(it);
}

std::unique_ptr<NotificationCenter> NotificationCenter::makeDefault() {
    return std::make_unique<NotificationCenterDBus>(QDBusConnection::sessionBus());
}

std::unique_ptr<NotificationCenter> NotificationCenter::forBusAddress(const std::string& address) {
    static int serial = 0;
    // Qt keeps connections by name and would hand back an existing one for a repeated name,
    // whatever the address; the counter gives each call its own.
    auto name = QStringLiteral("corvane-notifications-%1").arg(++serial);
    return std::make_unique<NotificationCenterDBus>(
        QDBusConnection::connectToBus(QString::fromStdString(address), name));
}

}  // namespace corvane

#include "moc_NotificationCenterDBus.cpp"
