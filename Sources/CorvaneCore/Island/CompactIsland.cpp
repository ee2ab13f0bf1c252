/*
 * Chooses what the two sides of the compact island show from one input snapshot, and puts slots
 * and battery readings into words. leading and trailing are priority ladders where the first match
 * returns, so the order of their tests decides what hides what. Time is read from the snapshot's
 * now and not from a clock, so equal snapshots give equal slots. hasContent and showsMeeting ask
 * those ladders for their result, which keeps them in step with what is drawn. The spoken label of
 * a critical battery takes its time left from BatteryReading.
 */
#include "Island/CompactIsland.hpp"

#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// 0 ≤ now − stamp < length: a stamp later than now opens no window.
bool within(const std::optional<Date>& stamp, Date now, double length) {
    if (!stamp) return false;
    const double elapsed = now.secondsSince(*stamp);
    // The end is exclusive: with length 2, a stamp at 10.0 still counts at 11.9 and no longer at
    // 12.0.
    return elapsed >= 0 && elapsed < length;
}

// Joins several lambdas into one visitor. The using line puts their call operators into one
// overload set; without it a call would be ambiguous between the bases. No visitor here has a
// catch-all, so a new variant alternative fails to compile until it gets a lambda.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

// A waiting session counts even with the widget off, matching the second branch of leading.
bool CompactIslandInput::showsAgents() const { return agentsEnabled || attentionCount > 0; }

bool CompactIslandInput::acknowledgingRoute() const {
    return within(outputChangedAt, now, CompactIsland::routeAcknowledgement);
}

bool CompactIslandInput::acknowledgingKeepAwakeStop() const {
    return within(keepAwakeStoppedAt, now, CompactIsland::keepAwakeStopNotice);
}

std::optional<UsageAlert::Notice> CompactIslandInput::showingUsageNotice() const {
    // Needs both the notice and its stamp; a notice without a stamp stays hidden.
    if (usageNotice && within(usageNoticeAt, now, CompactIsland::usageNoticeDuration)) return usageNotice;
    return std::nullopt;
}

std::optional<CallNotesGlance> CompactIslandInput::showingCallNotes() const {
    if (!callNotes) return std::nullopt;
    // Writing lasts as long as the notes are being written; the other glances are brief.
    if (callNotes->isWriting()) return callNotes;
    // Without callNotesAt, a glance other than writing does not show.
    if (within(callNotesAt, now, CompactIsland::notesReadyDuration)) return callNotes;
    return std::nullopt;
}

bool CompactIslandInput::mediaRetired() const {
    // The limit is inclusive: media paused for exactly 900 seconds is retired. With no pause
    // stamp, or one later than now, it is not.
    return mediaPausedAt && now.secondsSince(*mediaPausedAt) >= CompactIsland::mediaRetirement;
}

bool CompactIslandInput::showsMedia() const { return hasMedia && !mediaRetired(); }

// Does not return Empty: when nothing else applies the side is Idle. With agents enabled but no
// tick, attention or session, control falls through to the media and meeting tests below.
CompactSlot CompactIsland::leading(const CompactIslandInput& input) {
    if (input.agentsEnabled) {
        // The tick comes before attention, so it covers the lamp while it is set. A waiting agent
        // still has its dot on the trailing side, unless a recording takes that place.
        if (input.completionTick) return {CompactSlot::CompletionTick{}};
        if (input.attentionCount > 0) return {CompactSlot::AgentLamp{true, input.anyRunning}};
        if (input.sessionCount >= 1) return {CompactSlot::AgentLamp{false, input.anyRunning}};
    } else if (input.attentionCount >= 1) {
        // A session that needs an answer shows even with the agents widget switched off.
        if (input.completionTick) return {CompactSlot::CompletionTick{}};
        return {CompactSlot::AgentLamp{true, input.anyRunning}};
    }
    // Artwork stands for paused media only, until it retires. Playing media is left to the
    // trailing side, which shows the wave.
    if (input.hasMedia && !input.mediaPlaying && !input.mediaRetired()) return {CompactSlot::Artwork{}};
    // A critical battery outranks the countdown in trailing, so the meeting moves to this side.
    // With a normal battery the icon is not needed here and the side stays idle.
    if (input.meetingSoon && input.batteryCritical) return {CompactSlot::MeetingIcon{}};
    return {CompactSlot::Idle{}};
}

CompactSlot CompactIsland::trailing(const CompactIslandInput& input) {
    // A recording of the screen shows before everything else, so that it can always be seen and
    // stopped; a waiting agent still shows on the leading side.
    if (input.screenRecording) return {CompactSlot::ScreenRecording{input.screenRecordingStopKeys}};
    // Attention outranks even a file being dragged, so the drop hint waits until no session needs
    // an answer.
    if (input.attentionCount >= 1) return {CompactSlot::AttentionDot{}};
    if (input.fileInHand) return {CompactSlot::DropHere{}};
    if (input.dropWork) return {CompactSlot::DropWork{*input.dropWork}};
    // The brief acknowledgements sit above lasting states such as a call or playing media. Placed
    // lower, a two-second route change could pass unseen behind a call.
    if (input.acknowledgingRoute()) {
        return {CompactSlot::OutputRoute{input.outputDeviceName, input.outputTransport, input.outputLevel,
                                         input.outputMuted}};
    }
    if (input.acknowledgingKeepAwakeStop()) return {CompactSlot::KeepAwakeStopped{input.keepAwakeCutoff}};
    if (auto notice = input.showingUsageNotice()) return {CompactSlot::UsageNotice{*notice}};
    // From here on the states last longer. A critical battery hides a call, and a call hides the
    // meeting countdown.
    if (input.batteryCritical) return {CompactSlot::BatteryCritical{input.batteryMinutesRemaining}};
    if (input.call) return {CompactSlot::Call{*input.call}};
    if (auto glance = input.showingCallNotes()) return {CompactSlot::CallNotes{*glance}};
    if (input.meetingSoon) return {CompactSlot::MeetingCountdown{}};
    if (input.mediaPlaying) return {CompactSlot::Wave{}};
    // Keep-awake comes before the shelf count, so three files on the shelf stay uncounted while
    // the computer is kept awake. hasContent treats both as quiet.
    if (input.keepingAwake) return {CompactSlot::KeepingAwake{}};
    if (input.shelfCount >= 1) return {CompactSlot::ShelfCount{input.shelfCount}};
    return {CompactSlot::Empty{}};
}

bool CompactIsland::hasContent(const CompactIslandInput& input) {
    // A shortcut that does not change the answer: playing media makes trailing show the wave or
    // something above it, and media paused but not retired makes leading show artwork or an agent
    // slot.
    if (input.showsMedia()) return true;
    const CompactSlot lead = leading(input);
    const CompactSlot trail = trailing(input);
    // A shelf count or keep-awake alone is not worth showing the island for.
    const bool quietLead = lead.is<CompactSlot::Idle>() || lead.is<CompactSlot::Empty>();
    // Both sides must be quiet to hide the island. Three shelf files alone give Idle and
    // ShelfCount, so false; one idle agent session adds a lamp, so true.
    const bool quietTrail =
        trail.is<CompactSlot::ShelfCount>() || trail.is<CompactSlot::Empty>() || trail.is<CompactSlot::KeepingAwake>();
    return !(quietLead && quietTrail);
}

bool CompactIsland::showsMeeting(const CompactIslandInput& input) {
    // Asks the slots and not meetingSoon, because a meeting can be outranked. With a call on and a
    // normal battery, trailing is the call and leading has no icon, so this is false.
    return trailing(input).is<CompactSlot::MeetingCountdown>() || leading(input).is<CompactSlot::MeetingIcon>();
}

std::optional<std::string> CompactSlot::accessibilityLabel() const {
    using l10n::tr;
    using R = std::optional<std::string>;
    // std::visit needs one return type from all lambdas, hence the explicit R on those that return
    // nullopt or plain text.
    return std::visit(
        Overloaded{
            [](const Empty&) -> R { return std::nullopt; },
            [](const Idle&) -> R { return std::nullopt; },
            [](const MeetingCountdown&) -> R { return std::nullopt; },
            [](const AgentLamp& lamp) -> R {
                // Attention is tested first, so a lamp with both flags set speaks of the needed
                // answer.
                if (lamp.attention) return tr("Agent needs an answer");
                if (lamp.working) return tr("Agent working");
                return tr("Agent idle");
            },
            [](const OutputRoute& route) -> R {
                // The name is checked before the mute flag, since the other sentences need it: a
                // muted output without a name is just "Output changed".
                if (!route.name || route.name->empty()) return tr("Output changed");
                if (route.muted) return tr("Output: %@, muted", {*route.name});
                if (!route.level) return tr("Output: %@", {*route.name});
                // std::lround rounds halves away from zero.
                const long long percent = std::lround(static_cast<double>(*route.level) * 100.0);
                // A level of 0.125 becomes 12.5 and is spoken as 13. The level is not clamped
                // here, so 1.2 would be spoken as 120.
                return tr("Output: %@, %lld%%", {*route.name, percent});
            },
            [](const BatteryCritical& battery) -> R {
                // Unknown minutes, or fewer than one, give no text and fall back to the plain
                // sentence.
                if (auto left = BatteryReading::remaining(battery.minutes)) return tr("Battery critical, %@", {*left});
                return tr("Battery critical");
            },
            [](const KeepAwakeStopped& stop) -> R {
                // The cast matches %lld, as int64_t is plain long on some platforms.
                return tr("Keep awake stopped, battery below %lld%%", {static_cast<long long>(stop.cutoff)});
            },
            [](const UsageNotice& usage) -> R { return usage.notice.sentence(); },
            [](const ShelfCount& shelf) -> R {
                return l10n::trPlural("%lld file on the shelf", "%lld files on the shelf", shelf.count);
            },
            [](const Call& call) -> R {
                if (call.call.isInPerson()) return tr("Taking notes of a meeting in person");
                return tr("On a call in %@", {call.call.appName});
            },
            [](const CallNotes& notes) -> R {
                // The inner lambdas deduce their return type, so they must all yield the same one.
                return std::visit(
                    Overloaded{
                        [](const CallNotesGlance::Writing&) { return tr("Writing call notes"); },
                        [](const CallNotesGlance::Ready& ready) {
                            if (ready.todos <= 0) return tr("Call notes ready");
                            return l10n::trPlural("Call notes ready, %lld to-do", "Call notes ready, %lld to-dos",
                                                  ready.todos);
                        },
                        [](const CallNotesGlance::TooLittleSaid&) { return CallNotesGlance::tooLittleSaidText(); },
                        [](const CallNotesGlance::Later&) { return CallNotesGlance::laterText(); },
                        [](const CallNotesGlance::NotWritten&) { return CallNotesGlance::notWrittenText(); },
                    },
                    notes.glance.value);
            },
            [](const DropWork& work) -> R {
                if (work.glance == DropWorkGlance::working) return tr("Making a new file for the shelf");
                return tr("New file on the shelf");
            },
            [](const AttentionDot&) -> R { return tr("Needs an answer"); },
            [](const CompletionTick&) -> R { return tr("Session finished"); },
            [](const Artwork&) -> R { return tr("Media"); },
            [](const Wave&) -> R { return tr("Playing"); },
            [](const MeetingIcon&) -> R { return tr("Meeting soon"); },
            [](const KeepingAwake&) -> R { return tr("Keeping this computer awake"); },
            [](const DropHere&) -> R { return tr("Drop at the top of the screen to keep it on the shelf"); },
            [](const ScreenRecording&) -> R { return tr("Recording the screen"); },
        },
        value);
}

std::optional<std::string> CompactSlot::outputRouteSymbol() const {
    const auto* route = std::get_if<OutputRoute>(&value);
    if (!route) return std::nullopt;
    // Mute wins over the transport: a muted HDMI output shows the crossed-out speaker, not the TV.
    if (route->muted) return "speaker.slash.fill";
    using T = AudioOutputDevice::Transport;
    // Without a default label, compilers can warn when a transport is added. The return after the
    // switch covers values outside the enum.
    switch (route->transport) {
        case T::builtIn:
            return "laptopcomputer";
        case T::aggregate:
            return "hifispeaker.2.fill";
        case T::virtual_:
            return "waveform";
        case T::pci:
        case T::usb:
        case T::fireWire:
        case T::avb:
        case T::thunderbolt:
            return "cable.connector";
        case T::bluetooth:
        case T::bluetoothLE:
            return "wave.3.right";
        case T::hdmi:
            return "tv";
        case T::displayPort:
            return "display";
        case T::airPlay:
            return "airplayaudio";
        case T::continuityWired:
        case T::continuityWireless:
        case T::continuity:
            return "iphone";
        case T::unknown:
            return "speaker.wave.2.fill";
    }
    return "speaker.wave.2.fill";
}

const std::string& CompactSlot::keepAwakeStoppedWord() {
    // Translated once, on the first call, so a later change of language does not reach it. The
    // reference stays valid until the program's static objects are destroyed.
    static const std::string word = l10n::tr("off");
    return word;
}

std::optional<std::string> BatteryReading::duration(std::optional<int64_t> minutes) {
    // Zero and negative minutes count as unknown, so "0 minutes" is not spoken.
    if (!minutes || *minutes < 1) return std::nullopt;
    // 125 minutes split into 2 hours and 5 minutes. A zero part is dropped: 45 gives minutes
    // alone, 120 gives "2 hours".
    const long long hours = *minutes / 60;
    const long long rest = *minutes % 60;
    const std::string minutePart = l10n::trPlural("%lld minute", "%lld minutes", rest);
    if (hours == 0) return minutePart;
    const std::string hourPart = l10n::trPlural("%lld hour", "%lld hours", hours);
    if (rest == 0) return hourPart;
    return l10n::tr("%@ %@", {hourPart, minutePart});
}

std::optional<std::string> BatteryReading::remaining(std::optional<int64_t> minutes) {
    auto text = duration(minutes);
    if (!text) return std::nullopt;
    return l10n::tr("%@ left", {*text});
}

// The flags are tested from most to least specific: charged, charging, plugged in, on battery.
// minutesRemaining means time until full while charging and time left on battery; the other two
// cases ignore it.
std::string BatteryReading::status(int64_t percentage, bool isCharging, bool isPluggedIn, bool isCharged,
                                   std::optional<int64_t> minutesRemaining) {
    const long long p = percentage;
    if (isCharged) return l10n::tr("Battery %lld%%, fully charged", {p});
    if (isCharging) {
        if (auto left = duration(minutesRemaining))
            return l10n::tr("Battery %lld%%, charging, %@ until full", {p, *left});
        return l10n::tr("Battery %lld%%, charging, calculating time until full", {p});
    }
    if (isPluggedIn) return l10n::tr("Battery %lld%%, %@", {p, holding()});
    if (auto left = remaining(minutesRemaining)) return l10n::tr("Battery %lld%%, %@", {p, *left});
    return l10n::tr("Battery %lld%%, calculating time left", {p});
}

// Charging is tested first, so it wins even when isCharged is also set, whereas status tests
// isCharged first. A full battery that is plugged in but not charging has no mark.
BatteryReading::Mark BatteryReading::mark(bool isCharging, bool isPluggedIn, bool isCharged) {
    if (isCharging) return Mark::charging;
    if (isPluggedIn && !isCharged) return Mark::holding;
    return Mark::none;
}

// Picks the nearest quarter: 13 to 37 is 25, 38 to 62 is 50, 63 to 87 is 75. Values below 0 or
// above 100 land on the end symbols.
std::string_view BatteryReading::levelSymbol(int64_t percentage) {
    if (percentage < 13) return "battery.0";
    if (percentage <= 37) return "battery.25";
    if (percentage <= 62) return "battery.50";
    if (percentage <= 87) return "battery.75";
    return "battery.100";
}

const std::string& BatteryReading::holding() {
    // Kept in its first translation, like keepAwakeStoppedWord.
    static const std::string text = l10n::tr("plugged in, holding the charge to protect the battery");
    return text;
}

}  // namespace corvane
