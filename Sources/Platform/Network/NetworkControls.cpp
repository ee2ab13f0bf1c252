/*
 * Reads and switches the computer's Wi-Fi through blocking D-Bus calls to NetworkManager, reads
 * signal strength from a text table, and takes the network path from QNetworkInformation. The two
 * watchers are independent of each other: watchChanges listens to D-Bus signals and only says that
 * something changed, so its listener has to ask again, while watchPath hands over a full status.
 * Both keep one handler, which a later call replaces, and both call it from the event loop. What
 * cannot be read mostly becomes an empty optional rather than an error.
 */
#include "Platform/Network/NetworkControls.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QNetworkInformation>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace corvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
// The same text as kService but another role: this is the interface on the manager object, that is
// the name on the bus.
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Milliseconds for one blocking call. The calling thread waits that long at worst for each, and
// firstWiFi makes several in a row.
constexpr int kAnswerWithin = 2000;
constexpr uint32_t kWiFiDeviceType = 2;

// An error reply, a timeout and an empty answer all give none, so callers cannot tell them apart.
// Get wraps its value in a D-Bus variant, which is taken off here.
std::optional<QVariant> busProperty(const QDBusConnection& bus, const QString& path, const QString& interface,
                                    const QString& name) {
    auto call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerWithin);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

}  // namespace

NetworkControls::NetworkControls(const QDBusConnection& bus, std::filesystem::path wirelessTable, QObject* parent)
    : QObject(parent), bus_(bus), wirelessTable_(std::move(wirelessTable)) {}

bool NetworkControls::available() const {
    // The bus interface is null without a connection, hence the order of the tests. Only a service
    // already running counts, not one the bus could start.
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(kService).value();
}

std::optional<NetworkControls::WiFi> NetworkControls::firstWiFi() const {
    if (!available()) return std::nullopt;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("GetDevices"));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kAnswerWithin);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QList<QDBusObjectPath> devices;
    // An array of object paths arrives still marshalled, as a QDBusArgument, and has to be
    // streamed out into a typed list.
    reply.arguments().first().value<QDBusArgument>() >> devices;
    for (const auto& device : devices) {
        const auto type = busProperty(bus_, device.path(), QStringLiteral("org.freedesktop.NetworkManager.Device"),
                                      QStringLiteral("DeviceType"));
        // A device whose type cannot be read is passed over like one of another kind, so one
        // failed call does not end the search.
        if (!type || type->toUInt() != kWiFiDeviceType) continue;
        WiFi wifi;
        if (auto name = busProperty(bus_, device.path(), QStringLiteral("org.freedesktop.NetworkManager.Device"),
                                    QStringLiteral("Interface")))
            wifi.name = name->toString().toStdString();
        // The switch belongs to the manager and not to the device, so it covers all radios at
        // once. An unreadable switch counts as off, and then no network is looked up.
        const auto enabled = busProperty(bus_, kPath, kManager, QStringLiteral("WirelessEnabled"));
        wifi.powered = enabled && enabled->toBool();
        if (wifi.powered) wifi.network = connectedNetwork(device.path());
        return wifi;
    }
    return std::nullopt;
}

// The device's access point, else the one its active connection names; its SSID as text.
std::optional<std::string> NetworkControls::connectedNetwork(const QString& device) const {
    // D-Bus has no null object path; NetworkManager gives "/" where there is no object, so that
    // counts as none just like an unreadable property.
    auto path = [](const std::optional<QVariant>& value) -> std::optional<QString> {
        if (!value) return std::nullopt;
        const QString text = value->value<QDBusObjectPath>().path();
        if (text.isEmpty() || text == QStringLiteral("/")) return std::nullopt;
        return text;
    };
    auto point = path(busProperty(bus_, device, QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
                                  QStringLiteral("ActiveAccessPoint")));
    if (!point) {
        // Goes device, then active connection, then its SpecificObject, which for a Wi-Fi
        // connection is the access point's path. Each step is one more blocking call, made only
        // when the direct property gave nothing.
        const auto active = path(busProperty(bus_, device, QStringLiteral("org.freedesktop.NetworkManager.Device"),
                                             QStringLiteral("ActiveConnection")));
        if (active)
            point = path(busProperty(bus_, *active, QStringLiteral("org.freedesktop.NetworkManager.Connection.Active"),
                                     QStringLiteral("SpecificObject")));
    }
    if (!point) return std::nullopt;
    const auto ssid =
        busProperty(bus_, *point, QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"), QStringLiteral("Ssid"));
    if (!ssid) return std::nullopt;
    QByteArray bytes = ssid->toByteArray();
    // The bytes may come ready as a QByteArray or still marshalled; the second form is tried only
    // when the first gave nothing.
    if (bytes.isEmpty() && ssid->canConvert<QDBusArgument>()) ssid->value<QDBusArgument>() >> bytes;
    if (bytes.isEmpty()) return std::nullopt;
    // An SSID is 32 bytes at most and need not be UTF-8; what is not shows as replacement marks.
    return QString::fromUtf8(bytes.left(32)).toStdString();
}

void NetworkControls::watchChanges(std::function<void()> changed) {
    changed_ = std::move(changed);
    // Any path and any interface: the standard PropertiesChanged and NetworkManager's own, and the
    // devices' StateChanged.
    for (const QString& signal : {QStringLiteral("PropertiesChanged"), QStringLiteral("StateChanged")})
        bus_.connect(kService, QString(), QString(), signal, this, SLOT(heardChange()));
}

void NetworkControls::heardChange() {
    // Signals come in bursts: the first queues one call and the rest of the burst is dropped, so
    // five signals before the timer fires give one call.
    if (changeQueued_ || !changed_) return;
    changeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the handler runs, so a change heard while it is running queues another
        // call instead of being lost.
        changeQueued_ = false;
        if (changed_) changed_();
    });
}

std::optional<std::string> NetworkControls::setWirelessEnabled(bool on) {
    auto call = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("Set"));
    // Set expects a variant as its third argument; the QDBusVariant wrapper makes it one, where a
    // bare bool would be sent with the wrong D-Bus type.
    call << kManager << QStringLiteral("WirelessEnabled") << QVariant::fromValue(QDBusVariant(on));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kAnswerWithin);
    // Success carries no value. A timeout also ends up as an error message, so it is returned as
    // text like a refusal.
    if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
    return (reply.errorMessage() + QStringLiteral(" (") + reply.errorName() + QStringLiteral(")")).toStdString();
}

// Lines after the two headings: "wlan0: 0000   54.  -56.  -256 ...", the level third after the name.
std::optional<int64_t> NetworkControls::signal(const std::string& interface) const {
    std::ifstream table(wirelessTable_);
    std::string line;
    // A table that cannot be opened ends the loop at once and gives none, as an unlisted interface
    // does.
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name, status, quality, level;
        if (!(fields >> name >> status >> quality >> level)) continue;
        // The table writes the name with its colon, and comparing both whole keeps "wlan1" from
        // matching "wlan10:". The heading lines fall out here too if they have four fields.
        if (name != interface + ":") continue;
        try {
            // The level is written with a decimal point: "-56." becomes -56.0 and then -56. A
            // fraction would be cut towards zero.
            return static_cast<int64_t>(std::stod(level));
        } catch (...) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

NetworkStatus NetworkControls::readPath() const {
    NetworkStatus status;
    auto* info = QNetworkInformation::instance();
    if (!info) return status;
    // Only Online counts as a path; a network that reaches just the local site does not. While it
    // is not satisfied, link keeps its default value.
    status.isSatisfied = info->reachability() == QNetworkInformation::Reachability::Online;
    status.isExpensive = info->isMetered();
    if (!status.isSatisfied) return status;
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Ethernet:
            status.link = NetworkStatus::Link::wired;
            break;
        case QNetworkInformation::TransportMedium::WiFi:
            status.link = NetworkStatus::Link::wifi;
            break;
        case QNetworkInformation::TransportMedium::Cellular:
            status.link = NetworkStatus::Link::cellular;
            break;
        default:
            status.link = NetworkStatus::Link::other;
            break;
    }
    return status;
}

void NetworkControls::watchPath(std::function<void(NetworkStatus)> update) {
    update_ = std::move(update);
    // instance() stays null until a backend is loaded, so this has to come before the signals can
    // be connected.
    if (!QNetworkInformation::instance()) QNetworkInformation::loadDefaultBackend();
    auto* info = QNetworkInformation::instance();
    // A desktop whose network service cannot tell (no NetworkManager, or it has not decided yet)
    // gives no reading at all: an unknown path is not an offline one.
    auto tell = [this] {
        auto* known = QNetworkInformation::instance();
        if (!update_ || !known || known->reachability() == QNetworkInformation::Reachability::Unknown) return;
        update_(readPath());
    };
    if (info) {
        // Each of the three signals sends a complete reading, so one switch of networks may call
        // the handler more than once.
        connect(info, &QNetworkInformation::reachabilityChanged, this, tell);
        connect(info, &QNetworkInformation::transportMediumChanged, this, tell);
        connect(info, &QNetworkInformation::isMeteredChanged, this, tell);
    }
    // The first reading waits for the event loop, so the handler is not called from inside
    // watchPath. If reachability is still unknown then, the first reading comes with a later
    // signal.
    QTimer::singleShot(0, this, tell);
}

}  // namespace corvane

#include "moc_NetworkControls.cpp"
