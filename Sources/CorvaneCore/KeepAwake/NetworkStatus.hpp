#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The network path as the system rail shows it, worded as one short line with a symbol. Beside
// it the caller keeps whether the Wi-Fi radio is on and whether a first reading has arrived.
struct NetworkStatus {
    enum class Link { wifi, wired, cellular, other, none };
    enum class Signal { strong, fair, weak };

    Link link = Link::none;
    bool isSatisfied = false;
    bool isExpensive = false;
    bool isConstrained = false;
    std::optional<Signal> signal;
    // The name of the Wi-Fi network the path goes through, where the network service tells it.
    std::optional<std::string> networkName = std::nullopt;

    bool operator==(const NetworkStatus&) const = default;

    static NetworkStatus unknown() { return {}; }
    // A received signal strength in dBm: -55 and above strong, -70 to -56 fair, below weak.
    static Signal signalOf(int64_t rssi);

    std::string line(bool radioOn, bool hasResolved) const;
    std::string symbol(bool radioOn, bool hasResolved) const;
};

std::string_view toString(NetworkStatus::Link link);
std::optional<NetworkStatus::Link> parseNetworkLink(std::string_view text);

}  // namespace corvane
