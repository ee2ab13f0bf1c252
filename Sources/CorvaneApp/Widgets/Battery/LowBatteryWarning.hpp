#pragma once

#include <QObject>
#include <functional>
#include <optional>
#include <set>

#include "Platform/Notifications/NotificationCenter.hpp"
#include "Platform/PowerSources/PowerSources.hpp"

namespace corvane {

// The desktop notification the power daemons of GNOME and KDE send when the battery runs low: at
// UPower's warning level 3 ("Battery low") and at 4 or above ("Battery critically low", urgent),
// with what is left, each once per discharge. Plugging in starts a new discharge. Follows the power
// sources itself, whether or not the battery widget shows, since the warning matters most when
// nothing else tells. Main thread.
class LowBatteryWarning final : public QObject {
    Q_OBJECT
public:
    using Post = std::function<void(const NotificationCenter::Request&)>;

    static constexpr const char* identifier = "low-battery";
    static constexpr long long lowLevel = 3;
    static constexpr long long criticalLevel = 4;

    LowBatteryWarning(PowerSources& sources, Post post, QObject* parent = nullptr);

    // Follows the power sources' notices and reads once.
    void start();
    // Reads the power source now and posts what it calls for.
    void check();

    // The notification a reading calls for, given the levels already told this discharge (which it
    // updates): none when it is not on battery (which forgets them), below the low level, or told.
    static std::optional<NotificationCenter::Request> next(const PowerSources::Description& description,
                                                           std::set<long long>& told);

private:
    PowerSources& sources_;
    Post post_;
    std::set<long long> told_;
    bool started_ = false;
};

}  // namespace corvane
