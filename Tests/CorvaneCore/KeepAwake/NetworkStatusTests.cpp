/*
 * Checks how a network reading becomes one line of text and a symbol name, how signal values fall
 * into classes, and how link names are stored and read back. The text depends on two facts passed
 * in beside the status: whether the Wi-Fi radio is on and whether the state is resolved yet.
 */
#include <gtest/gtest.h>

#include "KeepAwake/NetworkStatus.hpp"

namespace corvane {
namespace {

using Link = NetworkStatus::Link;
using Signal = NetworkStatus::Signal;

TEST(NetworkStatus, LinesAndSymbols) {
    // An unresolved state hides even a known link behind the checking text. A metered Wi-Fi link
    // reads as a personal hotspot. Of the signal classes only weak is mentioned. The radio changes
    // the text for a wired link and for no link, where it separates unused or unreachable Wi-Fi
    // from Wi-Fi that is off. An empty network name is treated like a missing one.
    struct Case {
        NetworkStatus status;
        bool radioOn, resolved;
        const char* line;
        const char* symbol;
    } cases[] = {
        {{Link::wired, true, false, false, {}, {}}, true, false, "Checking…", "wifi"},
        {{Link::wifi, true, false, false, Signal::strong, {}}, true, true, "Wi-Fi", "wifi"},
        {{Link::wifi, true, false, false, Signal::fair, {}}, true, true, "Wi-Fi", "wifi"},
        {{Link::wifi, true, false, false, Signal::weak, {}}, true, true, "Wi-Fi · weak signal", "wifi"},
        {{Link::wifi, true, true, true, Signal::weak, {}},
         true,
         true,
         "Personal hotspot · metered · Low Data Mode · weak signal",
         "personalhotspot"},
        {{Link::wired, true, false, false, {}, {}}, true, true, "Ethernet · Wi-Fi on but unused", "cable.connector"},
        {{Link::wired, true, false, false, {}, {}}, false, true, "Ethernet", "cable.connector"},
        {{Link::cellular, true, true, false, {}, {}},
         false,
         true,
         "Cellular · metered",
         "antenna.radiowaves.left.and.right"},
        {{Link::other, true, false, false, {}, {}}, false, true, "Connected", "globe"},
        {{Link::none, false, false, false, {}, {}},
         true,
         true,
         "Wi-Fi is on, but nothing is reachable",
         "wifi.exclamationmark"},
        {{Link::none, false, false, false, {}, {}}, false, true, "Wi-Fi is off", "wifi.slash"},
        // The network's name where the path goes through Wi-Fi, and only there.
        {{Link::wifi, true, false, false, Signal::weak, "Home 5G"},
         true,
         true,
         "Wi-Fi · Home 5G · weak signal",
         "wifi"},
        {{Link::wired, true, false, false, {}, "Home 5G"}, false, true, "Ethernet", "cable.connector"},
        {{Link::wifi, true, false, false, {}, ""}, true, true, "Wi-Fi", "wifi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.status.line(c.radioOn, c.resolved), c.line);
        EXPECT_EQ(c.status.symbol(c.radioOn, c.resolved), c.symbol);
    }
}

TEST(NetworkStatus, SignalClassesAndLinkNames) {
    // The limits belong to the better class: −55 is still strong and −70 still fair.
    EXPECT_EQ(NetworkStatus::signalOf(-55), Signal::strong);
    EXPECT_EQ(NetworkStatus::signalOf(-56), Signal::fair);
    EXPECT_EQ(NetworkStatus::signalOf(-70), Signal::fair);
    EXPECT_EQ(NetworkStatus::signalOf(-71), Signal::weak);
    for (auto link : {Link::wifi, Link::wired, Link::cellular, Link::other, Link::none})
        EXPECT_EQ(parseNetworkLink(toString(link)), link);
    // Link names must match exactly; other capitals are not accepted.
    EXPECT_EQ(parseNetworkLink("WiFi"), std::nullopt);
    EXPECT_EQ(parseNetworkLink("Wired"), std::nullopt);
    // Unknown has the same content as no link, so the separate resolved flag has to tell them
    // apart.
    EXPECT_EQ(NetworkStatus::unknown(), (NetworkStatus{Link::none, false, false, false, std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace corvane
