/*
 * Words a network path as a display line and a symbol name, and converts link kinds to and from
 * plain text. line() and symbol() ask the same questions in the same order: first whether a
 * reading has arrived, then whether the path is satisfied, and only then which link it uses. Keep
 * that order equal in both, or text and icon will disagree.
 */
#include "KeepAwake/NetworkStatus.hpp"

#include <vector>

#include "Text/Localization.hpp"

namespace corvane {

NetworkStatus::Signal NetworkStatus::signalOf(int64_t rssi) {
    if (rssi >= -55) return Signal::strong;
    if (rssi >= -70) return Signal::fair;
    return Signal::weak;
}

namespace {

std::string linkName(const NetworkStatus& status) {
    switch (status.link) {
        case NetworkStatus::Link::wifi:
            // Expensive Wi-Fi is taken as a hotspot; symbol() uses the same condition.
            return status.isExpensive ? l10n::tr("Personal hotspot") : l10n::tr("Wi-Fi");
        case NetworkStatus::Link::wired:
            return "Ethernet";
        case NetworkStatus::Link::cellular:
            return l10n::tr("Cellular");
        case NetworkStatus::Link::other:
        case NetworkStatus::Link::none:
            break;
    }
    return l10n::tr("Connected");
}

}  // namespace

std::string NetworkStatus::line(bool radioOn, bool hasResolved) const {
    if (!hasResolved) return l10n::tr("Checking…");
    // Without a satisfied path only the radio decides the text; the link and its details are not
    // read.
    if (!isSatisfied) return radioOn ? l10n::tr("Wi-Fi is on, but nothing is reachable") : l10n::tr("Wi-Fi is off");
    std::vector<std::string> parts{linkName(*this)};
    // An empty name is left out, since it would leave two separators with nothing between them.
    if (link == Link::wifi && networkName && !networkName->empty()) parts.push_back(*networkName);
    if (isExpensive) parts.push_back(l10n::tr("metered"));
    if (isConstrained) parts.push_back(l10n::tr("Low Data Mode"));
    if (link == Link::wired && radioOn) parts.push_back(l10n::tr("Wi-Fi on but unused"));
    // An absent signal compares unequal to weak, so unknown, fair and strong all add nothing.
    if (signal == Signal::weak) parts.push_back(l10n::tr("weak signal"));
    std::string out;
    // An expensive, weak Wi-Fi path named "Home" reads, in English, "Personal hotspot · Home ·
    // metered · weak signal".
    for (const auto& part : parts) {
        if (!out.empty()) out += " · ";
        out += part;
    }
    return out;
}

std::string NetworkStatus::symbol(bool radioOn, bool hasResolved) const {
    if (!hasResolved) return "wifi";
    if (!isSatisfied) return radioOn ? "wifi.exclamationmark" : "wifi.slash";
    switch (link) {
        case Link::wifi:
            return isExpensive ? "personalhotspot" : "wifi";
        case Link::wired:
            return "cable.connector";
        case Link::cellular:
            return "antenna.radiowaves.left.and.right";
        case Link::other:
        case Link::none:
            break;
    }
    return "globe";
}

std::string_view toString(NetworkStatus::Link link) {
    switch (link) {
        case NetworkStatus::Link::wifi:
            return "wifi";
        case NetworkStatus::Link::wired:
            return "wired";
        case NetworkStatus::Link::cellular:
            return "cellular";
        case NetworkStatus::Link::other:
            return "other";
        case NetworkStatus::Link::none:
            break;
    }
    return "none";
}

// Searches through toString(), so the spellings stand in one place and the match is exact,
// including case. A new link kind must be added to this list as well, or its text will not parse
// back.
std::optional<NetworkStatus::Link> parseNetworkLink(std::string_view text) {
    for (auto link : {NetworkStatus::Link::wifi, NetworkStatus::Link::wired, NetworkStatus::Link::cellular,
                      NetworkStatus::Link::other, NetworkStatus::Link::none})
        if (toString(link) == text) return link;
    return std::nullopt;
}

}  // namespace corvane
