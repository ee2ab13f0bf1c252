/*
 * Takes one reading of both sides of a call in each pass and turns it into the channel health, the
 * muted flag, the start check and, at intervals, a log line. look() drives it: the inputs are
 * moved on first, their readings are taken next, and the same readings then go to checkStart().
 * Results leave through the hooks, and health and the start check are handed over only when they
 * differ from what the hooks hold. The start check also reads and updates a stored setting with
 * the other side's last known outcome.
 */
#include <cstdio>

#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"
#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

// `form` must take exactly one double. The result is cut to 63 characters, since snprintf keeps
// the last byte of the buffer for the terminator.
std::string printedValue(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

}  // namespace

// One pass, on one moment: the microphone, the echo line, the call tap, the sides line, then what
// the banner shows. The controller's tick follows with the speech moments given back. The
// microphone feeds the person's track, or in the room the other side's; the call tap feeds the
// other side's.
CallNotesController::Spoken CallSides::look(const OngoingCall& call, Date now) {
    // The microphone goes first because the tap's watch is handed it, and both settle before any
    // reading below is taken.
    microphone_.look(now);
    tap_.watch(call, now, microphone_);
    microphone_.settleWhenQuiet(now);
    tap_.settleWhenQuiet(now);
    if (tap_.input()) {
        // While sidesLoggedAt_ is unset the gap comes out as zero, so the interval runs only once
        // a time has been put there.
        const Date since = sidesLoggedAt_.value_or(now);
        if (now.secondsSince(since) >= lineEvery) {
            sidesLoggedAt_ = now;
            log(sidesLine(now));
        }
    }
    const CallInput::Reading yours = microphone_.reading();
    const CallInput::Reading theirs = tap_.reading();
    // Speech moments that fall in a pause are dropped here, so the health update and the caller
    // get nothing for them, while checkStart() still gets the full readings.
    CallNotesController::Spoken spokenNow{spoken(yours.lastSpeech), spoken(theirs.lastSpeech)};
    const bool muted = !call.isInPerson() && microphone_.muted(now);

    // A copy is updated and compared with the hooks' own, so an unchanged state causes neither a
    // log line nor a setHealth() call.
    CallChannelHealth health = hooks_.health();
    const CallChannelHealth::Side mine = microphone_.health(yours, spokenNow.mine);
    if (call.isInPerson()) {
        health.update(mine, now);
    } else {
        // Before the call tap first starts, the other side counts from the first try: a call
        // program that plays nothing leaves it missing, however long the tap is tried.
        health.update(mine, tap_.health(theirs, spokenNow.theirs), muted, now);
    }
    health.muteUnseen = !call.isInPerson() && microphone_.muteUnseen();
    if (health != hooks_.health()) {
        auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
        log(eventLine(CallSidesEvent::reaching, flag(health.yoursMissing), flag(health.theirsMissing),
                      flag(health.theirsNotAllowed)));
        hooks_.setHealth(health);
    }
    hooks_.setMuted(muted);
    checkStart(call, yours, theirs, health, now);
    return spokenNow;
}

// A moment inside a pause gives nothing at all; no earlier moment takes its place.
std::optional<Date> CallSides::spoken(std::optional<Date> at) const {
    if (!at || hooks_.wasPaused(*at)) return std::nullopt;
    return at;
}

// Rounds to whole seconds: a moment 12.4 seconds back reads "12s ago", and an absent one "never".
std::string CallSides::ago(std::optional<Date> moment, Date now) {
    if (!moment) return "never";
    return printedValue("%.0fs ago", now.secondsSince(*moment));
}

std::string CallSides::sidesLine(Date now) const {
    const CallInput::Reading yours = microphone_.reading();
    const CallInput::Reading theirs = tap_.reading();
    const bool usingSpeakers = tap_.tapWatch() && tap_.tapWatch()->usingSpeakers;
    std::string line = "sides: yours sound " + ago(yours.lastSound, now) + ", speech " + ago(yours.lastSpeech, now);
    line += std::string("; theirs from the ") + (usingSpeakers ? "speakers" : "call tap") + " sound " +
            ago(theirs.lastSound, now) + ", speech " + ago(theirs.lastSpeech, now);
    if (const auto peak = tap_.peak()) line += printedValue(", call tap peak %.3f", *peak);
    if (tap_.tapWatch() && tap_.tapWatch()->restarts > 0)
        line += ", restarted " + std::to_string(tap_.tapWatch()->restarts);
    // Present only while the microphone has a speakers tap; without figures the peak is printed as
    // 0.000.
    if (const SpeakersTap* speakers = microphone_.speakers()) {
        const auto figures = speakers->figures();
        line += "; computer played a voice " + ago(speakers->lastSpeech(), now) +
                printedValue(", peak %.3f", figures ? figures->peak : 0);
    }
    line += "; words you " + std::to_string(hooks_.wordsHeard(MeetingSpeaker::me)) + ", them " +
            std::to_string(hooks_.wordsHeard(MeetingSpeaker::them));
    return line;
}

void CallSides::checkStart(const OngoingCall& call, const CallInput::Reading& yours, const CallInput::Reading& theirs,
                           const CallChannelHealth& health, Date now) {
    DefaultsStore* settings = hooks_.defaults;
    std::optional<std::string> storedText;
    if (settings)
        if (auto stored = settings->value(otherSideHistoryKey); stored && stored->is_string())
            storedText = stored->get<std::string>();
    // Read once, before the setting may be rewritten below. The check at the end therefore still
    // sees the earlier outcome: a refusal first met in this pass counts as history from the next
    // pass on.
    const std::optional<OtherSideHistory> history =
        parseOtherSideHistory(storedText ? std::optional<std::string_view>(*storedText) : std::nullopt);
    if (!call.isInPerson() && (theirs.heardAnything || health.theirsNotAllowed)) {
        // Sound from the other side outweighs a refusal when both are reported in one pass.
        const OtherSideHistory outcome = theirs.heardAnything ? OtherSideHistory::worked : OtherSideHistory::refused;
        if (history != outcome) {
            log(eventLine(CallSidesEvent::otherSide, toString(outcome)));
            if (settings) settings->set(otherSideHistoryKey, std::string(toString(outcome)));
        }
    }
    const std::optional<CallStartCheck> before = hooks_.startCheck();
    CallStartCheck check = before.value_or(CallStartCheck(call.isInPerson()));
    // Linux asks no permission to record: the microphone is never refused.
    check.update(yours.heardAnything, false, theirs.heardAnything, health.theirsNotAllowed,
                 history == OtherSideHistory::refused, now);
    // With no check held before, the comparison is never equal, so the first pass hands one over
    // even if the update changed nothing.
    if (before == check) return;
    hooks_.setStartCheck(check);
}

}  // namespace corvane
