/*
 * Works out, from a slot, a call's notes mark and the time, what the sides say and do and how they
 * change, with functions that keep no state between calls. CompactSide::swapGlyph asks for the
 * curve, refresh() for the screen reader texts and, on the trailing side, for the transitions.
 * trailingAccessibility and trailingTap sort their cases in the same order, first the screen
 * recording, then whatever is not a call, then the kind of mark, so a case changed in one has to
 * be changed in the other for the spoken hint to match the tap.
 */
#include "CorvaneApp/CompactSides/CompactRules.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

using PillMark = MeetingNotesFlow::PillMark;

MascotFace::Ambient ambientFacts(const AmbientReadings& r) {
    return {
        .isListening = r.dictationShowsIndicator,
        // 10 % or less and unplugged; charging is not looked at.
        .batteryCritical = r.batteryPercentage && !r.batteryPluggedIn && *r.batteryPercentage < 11,
        .meetingSoon = r.hasGlanceEvent,
        // Before the first reading the network is never taken as down.
        .isOffline = r.hasResolvedNetwork && !r.networkSatisfied,
    };
}

// The turning panel is checked first, so it wins over reduce motion; without a curve swapGlyph
// puts the new glyph in place at once.
std::optional<MotionCurve> compactSlotAnimation(bool panelConverting, bool reduceMotion) {
    if (panelConverting) return std::nullopt;
    if (reduceMotion) return MotionCurve{Timed{TimingCurve::easeInOut(), 0.2}};
    return MotionCurve{Spring{0.3, 1.0}};
}

// Asked once for the slot that leaves and once for the one that enters, so the two may differ:
// from Call to DropWork, the old one goes with standard and the new one comes with fade.
GlyphTransition trailingTransition(const CompactSlot& slot) {
    using S = CompactSlot;
    if (slot.is<S::DropWork>()) return GlyphTransition::fade;
    if (slot.is<S::OutputRoute>() || slot.is<S::KeepAwakeStopped>() || slot.is<S::UsageNotice>() ||
        slot.is<S::Call>() || slot.is<S::CallNotes>() || slot.is<S::DropHere>() || slot.is<S::ScreenRecording>())
        return GlyphTransition::standard;
    return GlyphTransition::none;
}

// The leading side has a name even for a slot without a label, whereas the trailing side may be
// left without one and is then reported invisible to screen readers.
SideAccessibility leadingAccessibility(const CompactSlot& slot) {
    return {slot.accessibilityLabel().value_or(l10n::tr("Corvane")), l10n::tr("Opens the panel")};
}

SideAccessibility trailingAccessibility(const CompactSlot& slot, const PillMark& mark, Date now) {
    using l10n::tr;
    const std::optional<std::string> label = slot.accessibilityLabel();
    if (const auto* recording = std::get_if<CompactSlot::ScreenRecording>(&slot.value)) {
        if (!recording->stopKeys) return {label, tr("Stops the recording")};
        return {label, tr("Stops the recording; %@ stops it from anywhere", {*recording->stopKeys})};
    }
    if (!slot.is<CompactSlot::Call>()) return {label, tr("Opens the panel")};
    const std::string showsCall = tr("Shows the call");
    switch (mark.kind) {
        case PillMark::Kind::startingSoon: {
            // A mark without a start time counts as 0 s left and so is told as 1 second; 4.2 s
            // left are told as 5.
            const double left = mark.startsAt ? mark.startsAt->secondsSince(now) : 0;
            // Rounded up, and one second at the least: the singular form covers the last second.
            const long long seconds = std::max(1LL, static_cast<long long>(std::ceil(left)));
            std::optional<std::string> text;
            if (label) {
                text = l10n::trPlural("%@, notes start in %lld second, tap to skip",
                                      "%@, notes start in %lld seconds, tap to skip", seconds, {*label, seconds});
            }
            return {text, tr("Skips the notes for now")};
        }
        case PillMark::Kind::none:
            return {label, showsCall};
        case PillMark::Kind::ask:
        case PillMark::Kind::offer:
            return {label ? std::optional(tr("%@, take notes?", {*label})) : std::nullopt, tr("Opens the panel")};
        case PillMark::Kind::recording:
            return {label ? std::optional(tr("%@, taking notes", {*label})) : std::nullopt, showsCall};
        case PillMark::Kind::muted:
            return {label ? std::optional(tr("%@, muted", {*label})) : std::nullopt, showsCall};
        case PillMark::Kind::paused:
            return {label ? std::optional(tr("%@, notes paused", {*label})) : std::nullopt, showsCall};
    }
    return {label, showsCall};
}

// Slot and mark should be read at the same moment, as tapped() does; the mark counts only while
// the slot is a call.
TrailingTap trailingTap(const CompactSlot& slot, const PillMark& mark) {
    if (slot.is<CompactSlot::ScreenRecording>()) return TrailingTap::stopRecording;
    if (!slot.is<CompactSlot::Call>()) return TrailingTap::openPanel;
    switch (mark.kind) {
        case PillMark::Kind::startingSoon:
            return TrailingTap::skipCountdown;
        case PillMark::Kind::ask:
        case PillMark::Kind::offer:
            return TrailingTap::openPanel;
        case PillMark::Kind::none:
        case PillMark::Kind::recording:
        case PillMark::Kind::muted:
        case PillMark::Kind::paused:
            return TrailingTap::showCall;
    }
    return TrailingTap::openPanel;
}

std::string meetingCountdownText(Date start, Date now) {
    // Cut toward zero: 150 s give 2.5 and show 2 minutes, while 59 s left and a start 30 s ago
    // both give 0 and show "now".
    const long long minutes = static_cast<long long>(std::trunc(start.secondsSince(now) / 60.0));
    if (minutes <= 0) return l10n::tr("now");
    return l10n::tr("%lldm", {minutes});
}

}  // namespace corvane
