#pragma once

#include <optional>
#include <string>

#include "CorvaneApp/CompactSides/MascotFace.hpp"
#include "Foundation/Date.hpp"
#include "Island/CompactIsland.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// The facts the leading side's mascot reads, as the models give them.
struct AmbientReadings {
    bool dictationShowsIndicator = false;
    // The battery's charge in percent and whether it is plugged in; none without a battery reading.
    std::optional<int> batteryPercentage = std::nullopt;
    bool batteryPluggedIn = false;
    bool hasGlanceEvent = false;
    bool hasResolvedNetwork = false;
    bool networkSatisfied = true;
};

MascotFace::Ambient ambientFacts(const AmbientReadings& readings);

// How a side animates a change of its slot: not at all while the panel turns between compact and
// expanded, a 0.2 s ease with reduce motion, else a critically damped 0.3 s spring.
std::optional<MotionCurve> compactSlotAnimation(bool panelConverting, bool reduceMotion);

// How a drawn slot enters and leaves: at once, with a fade, or (the standard) scaled and faded,
// which becomes a plain fade with reduce motion.
enum class GlyphTransition { none, fade, standard };
GlyphTransition trailingTransition(const CompactSlot& slot);

// What the two sides say to a screen reader.
struct SideAccessibility {
    std::optional<std::string> label;
    std::string hint;
    bool operator==(const SideAccessibility&) const = default;
};

SideAccessibility leadingAccessibility(const CompactSlot& slot);
SideAccessibility trailingAccessibility(const CompactSlot& slot, const MeetingNotesFlow::PillMark& mark, Date now);

// What a tap on the trailing side does, decided at the moment of the tap.
enum class TrailingTap {
    // Bring the call's application forward; open the panel only when that fails.
    showCall,
    // Decline this call's notes instead of letting the countdown start them.
    skipCountdown,
    // End the recording of the screen.
    stopRecording,
    openPanel,
};
TrailingTap trailingTap(const CompactSlot& slot, const MeetingNotesFlow::PillMark& mark);

// The meeting countdown's text at `now`: "now" within the last minute or after the start, else
// the whole minutes left and "m".
std::string meetingCountdownText(Date start, Date now);

}  // namespace corvane
