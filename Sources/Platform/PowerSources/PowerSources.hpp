#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace corvane {

// The machine's power sources as the battery widget reads them: the description of the first
// source with the keys "Current Capacity", "Max Capacity", "Is Charging", "Is Charged", "Power Source
// State" ("AC Power" on mains, else "Battery Power"), and "Time to Full Charge" or "Time to Empty"
// in minutes (-1 while still estimating), and from UPower "Warning Level" (its WarningLevel: 1 none,
// 3 low, 4 critical, 5 about to act; absent elsewhere). `changed` tells when a source may have changed; a backend
// that cannot tell stays silent and is read on its reader's own pace. Main thread only.
class PowerSources : public QObject {
    Q_OBJECT
public:
    using Value = std::variant<bool, int64_t, std::string>;
    using Description = std::map<std::string, Value>;

    using QObject::QObject;
    // None when there is no battery or it cannot be read.
    virtual std::optional<Description> firstSource() const = 0;

    // UPower's display device on `bus` (a battery that is present), following its changes.
    static std::unique_ptr<PowerSources> upower(const QDBusConnection& bus);
    // /sys/class/power_supply: the first battery with its capacity and status, mains from the
    // supplies of type Mains; no times and no change signal.
    static std::unique_ptr<PowerSources> powerSupplyFolder(std::filesystem::path folder = "/sys/class/power_supply");
    // UPower on the system bus when it runs there, else the power-supply folder.
    static std::unique_ptr<PowerSources> system();

signals:
    void changed();

protected slots:
    // For backends that hear of changes through a string-named connection (D-Bus signals).
    void announceChange() { emit changed(); }
};

}  // namespace corvane
