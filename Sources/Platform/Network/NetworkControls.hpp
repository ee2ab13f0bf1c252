#pragma once

#include <QDBusConnection>
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "KeepAwake/NetworkStatus.hpp"

namespace corvane {

// The computer's Wi-Fi as NetworkManager on `bus` offers it: the radio switch (the manager's
// WirelessEnabled) and the first Wi-Fi device's name; its signal from the kernel's wireless table;
// and the network path (online, medium, metered) from Qt's network information. Main thread.
class NetworkControls final : public QObject {
    Q_OBJECT
public:
    struct WiFi {
        std::string name;
        bool powered = false;
        // The network the device is connected to (its SSID); none while it is not connected.
        std::optional<std::string> network = std::nullopt;
        bool operator==(const WiFi&) const = default;
    };

    explicit NetworkControls(const QDBusConnection& bus, std::filesystem::path wirelessTable = "/proc/net/wireless",
                             QObject* parent = nullptr);

    // Whether NetworkManager answers on the bus.
    bool available() const;
    // The first Wi-Fi device; none without one (or without NetworkManager).
    std::optional<WiFi> firstWiFi() const;
    // Switches the radio; the service's error text when it refused.
    std::optional<std::string> setWirelessEnabled(bool on);
    // The link level in dBm of `interface`; none when the table does not list it.
    std::optional<int64_t> signal(const std::string& interface) const;
    // Calls `update` with every path reading from now on (and once with the first), as long as the
    // desktop's network service can tell whether there is a path.
    void watchPath(std::function<void(NetworkStatus)> update);
    // Calls `changed` once per event-loop turn in which NetworkManager told of a change to any of
    // its objects (the radio, a device, a connection), whoever made it.
    void watchChanges(std::function<void()> changed);

private slots:
    void heardChange();

private:
    NetworkStatus readPath() const;
    std::optional<std::string> connectedNetwork(const QString& device) const;

    std::function<void()> changed_;
    bool changeQueued_ = false;

    QDBusConnection bus_;
    std::filesystem::path wirelessTable_;
    std::function<void(NetworkStatus)> update_;
};

}  // namespace corvane
