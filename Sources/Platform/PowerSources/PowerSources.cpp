/*
 * Reads the battery state either from UPower over D-Bus or from the kernel's power-supply folder,
 * and gives both in the same description keys. system() picks the backend once, when the object is
 * made; after that each firstSource() call does a fresh, blocking read and caches nothing. The
 * UPower backend also turns bus signals into `changed`, which carries no data, so a listener has
 * to call firstSource() again to learn what is new.
 */
#include "Platform/PowerSources/PowerSources.hpp"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QVariantMap>
#include <cmath>
#include <fstream>

namespace corvane {
namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");
const QString kPath = QStringLiteral("/org/freedesktop/UPower");
const QString kDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int kCallTimeout = 1000;  // ms: a hung service must not hold the main thread long
// Numbers from UPower's device interface: 2 is a value of Type, while 1 and 4 below are values of
// State.
constexpr uint32_t kBatteryType = 2;
constexpr uint32_t kCharging = 1;
constexpr uint32_t kFullyCharged = 4;

// UPower's times are seconds with 0 while it still estimates; the description counts minutes
// with -1 for that.
int64_t minutes(qlonglong seconds) { return seconds > 0 ? int64_t(seconds / 60) : -1; }

class UPowerSources final : public PowerSources {
public:
    explicit UPowerSources(const QDBusConnection& bus) : bus_(bus) {
        const auto notify = [this] { emit changed(); };
        // Every device's changes, not only the display device's: a battery's own change is heard as
        // it comes, even where the display device is updated later or not at all.
        bus_.connect(kService, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(announceChange()));
        // A device that comes or goes can change the result without any property change on a
        // device already known, so both signals are announced too.
        bus_.connect(kService, kPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("DeviceAdded"), this,
                     SLOT(announceChange()));
        bus_.connect(kService, kPath, QStringLiteral("org.freedesktop.UPower"), QStringLiteral("DeviceRemoved"), this,
                     SLOT(announceChange()));
        // Covers the service starting, stopping or restarting: a service that dies sends no
        // property change, and readers would otherwise keep its last state.
        auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, notify);
    }

    std::optional<Description> firstSource() const override {
        const auto device = properties(kDisplayDevice, kDeviceInterface);
        if (!device) return std::nullopt;
        if (!device->value(QStringLiteral("IsPresent")).toBool()) return std::nullopt;
        if (device->value(QStringLiteral("Type")).toUInt() != kBatteryType) return std::nullopt;
        // A second blocking call, so one reading can wait up to two seconds. If only this call
        // fails, the battery is still described, with "AC Power" as its source.
        const auto daemon = properties(kPath, QStringLiteral("org.freedesktop.UPower"));
        const bool onBattery = daemon && daemon->value(QStringLiteral("OnBattery")).toBool();
        const uint32_t state = device->value(QStringLiteral("State")).toUInt();
        const double percentage = device->value(QStringLiteral("Percentage")).toDouble();
        Description description;
        // lround has no defined result for NaN or infinity, so those become 0. A percentage of
        // 79.6 is given as 80, out of the fixed maximum of 100 below.
        description["Current Capacity"] = int64_t(std::lround(std::isfinite(percentage) ? percentage : 0));
        description["Max Capacity"] = int64_t(100);
        description["Is Charging"] = state == kCharging;
        description["Is Charged"] = state == kFullyCharged;
        description["Power Source State"] = std::string(onBattery ? "Battery Power" : "AC Power");
        // 5400 seconds becomes 90 minutes and 59 seconds becomes 0, while 0 seconds becomes -1.
        description["Time to Full Charge"] = minutes(device->value(QStringLiteral("TimeToFull")).toLongLong());
        description["Time to Empty"] = minutes(device->value(QStringLiteral("TimeToEmpty")).toLongLong());
        description["Warning Level"] = int64_t(device->value(QStringLiteral("WarningLevel")).toUInt());
        return description;
    }

private:
    // Fetches all of an interface's properties in one call, so the values in a map belong to the
    // same moment. An error, a timeout or an empty reply gives none, which firstSource() treats as
    // no battery when it concerns the display device.
    std::optional<QVariantMap> properties(const QString& path, const QString& interface) const {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
        call << interface;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeout);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
        QVariantMap map;
        const QVariant first = reply.arguments().constFirst();
        // Qt can leave a dictionary in a reply still packed as a QDBusArgument, which toMap()
        // would turn into an empty map.
        if (first.canConvert<QDBusArgument>())
            first.value<QDBusArgument>() >> map;
        else
            map = first.toMap();
        // A value still wrapped in a QDBusVariant would read as 0 or false through toUInt() and
        // toBool(), so the wrapping is taken off here.
        for (auto it = map.begin(); it != map.end(); ++it)
            if (it->canConvert<QDBusVariant>()) *it = it->value<QDBusVariant>().variant();
        return map;
    }

    QDBusConnection bus_;
};

// None for a file that cannot be opened or is empty. Trailing blanks are cut so that callers can
// compare with exact words such as "Mains"; a line of nothing but spaces gives an empty string,
// not none.
std::optional<std::string> firstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

// Keeps only the folder's path, so a supply that is added or removed shows up at the next reading.
class PowerSupplyFolder final : public PowerSources {
public:
    explicit PowerSupplyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    std::optional<Description> firstSource() const override {
        std::error_code error;
        std::optional<std::filesystem::path> battery;
        bool mains = false;
        std::vector<std::filesystem::path> supplies;
        // With the error code passed in, a folder that cannot be opened gives an empty list
        // instead of an exception, and the reading ends as no battery.
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) supplies.push_back(entry.path());
        // Directory order is unspecified; sorting makes BAT0 win over BAT1 at every reading.
        std::sort(supplies.begin(), supplies.end());
        for (const auto& supply : supplies) {
            const auto type = firstLine(supply / "type");
            // The loop runs on after a battery is found, since a mains supply may sort behind it.
            if (type == "Mains" && firstLine(supply / "online") == "1") mains = true;
            // A battery without a "present" file counts as present; one that says "0" is passed
            // over for the next.
            if (type == "Battery" && !battery && firstLine(supply / "present").value_or("1") == "1") battery = supply;
        }
        if (!battery) return std::nullopt;
        const auto capacity = firstLine(*battery / "capacity");
        if (!capacity) return std::nullopt;
        int64_t percent = 0;
        try {
            // stoll throws on text without a leading number and on overflow; either way there is
            // no description rather than a made-up charge.
            percent = std::stoll(*capacity);
        } catch (...) {
            return std::nullopt;
        }
        // Without a readable status the battery is still described, as neither charging nor
        // charged.
        const std::string status = firstLine(*battery / "status").value_or("Unknown");
        Description description;
        description["Current Capacity"] = percent;
        description["Max Capacity"] = int64_t(100);
        description["Is Charging"] = status == "Charging";
        description["Is Charged"] = status == "Full";
        description["Power Source State"] = std::string(mains ? "AC Power" : "Battery Power");
        return description;
    }

private:
    std::filesystem::path folder_;
};

}  // namespace

std::unique_ptr<PowerSources> PowerSources::upower(const QDBusConnection& bus) {
    return std::make_unique<UPowerSources>(bus);
}

std::unique_ptr<PowerSources> PowerSources::powerSupplyFolder(std::filesystem::path folder) {
    return std::make_unique<PowerSupplyFolder>(std::move(folder));
}

std::unique_ptr<PowerSources> PowerSources::system() {
    QDBusConnection bus = QDBusConnection::systemBus();
    // The service is accepted when it is running or when the bus can start it on the first call. A
    // failed query counts as no, which leads to the folder.
    if (bus.isConnected() && bus.interface()) {
        const auto running = bus.interface()->isServiceRegistered(kService);
        const auto activatable = bus.interface()->activatableServiceNames();
        if ((running.isValid() && running.value()) || (activatable.isValid() && activatable.value().contains(kService)))
            return upower(bus);
    }
    return powerSupplyFolder();
}

}  // namespace corvane

#include "moc_PowerSources.cpp"
