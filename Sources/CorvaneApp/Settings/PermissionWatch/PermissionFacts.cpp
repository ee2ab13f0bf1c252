/*
 * Turns one snapshot of the desktop's yes/no answers into permission states, and those states into
 * lists for display. Reading goes one way: the remembered call result is fetched from the
 * settings, then joined with the snapshot, dictation and the calendar note into one plain value.
 * Four of the readings map directly, while the hold key's also depends on what dictation reports.
 * The two lists are derived from the finished value alone, so they need neither the snapshot nor
 * dictation again.
 */
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"

#include <utility>

#include "CorvaneApp/Services/PermissionSweep.hpp"
#include "CorvaneApp/Settings/PermissionWatch/DictationPermissions.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/MarkedText.hpp"

namespace corvane {

std::optional<OtherSideHistory> OtherSideHistories::read(const DefaultsStore& defaults) {
    const auto value = defaults.string(key);
    // An absent key goes to the parser as no value, not as an empty text. The local keeps the text
    // alive while the parser looks at it.
    return parseOtherSideHistory(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

namespace {

// The hold key as dictation experiences it: a recorded fault wins; otherwise the desktop's raw key
// events, or a hold key that dictation can watch anyway. Nothing tells a refusal from a question
// never asked, so it is never `notAsked`.
PermissionState holdKeyState(bool listenKeys, const DictationPermissions* dictation) {
    if (dictation) {
        // Checked before the raw key events: with `listenKeys` true and a recorded `notGranted`,
        // the result is still `notAllowed`. Any other fault gives `notWorking`.
        if (const auto fault = dictation->holdKeyFault())
            return *fault == HoldKeyFault::notGranted ? PermissionState::notAllowed : PermissionState::notWorking;
    }
    if (listenKeys) return PermissionState::allowed;
    // Reached with no recorded fault and no raw key events. Dictation that is switched off does
    // not count, even if it could watch the key.
    if (dictation && dictation->isEnabled() && dictation->canWatchHoldKey()) return PermissionState::allowed;
    return PermissionState::notAllowed;
}

}  // namespace

PermissionFacts PermissionFacts::from(const PermissionSnapshot& snapshot, const DictationPermissions* dictation,
                                      std::optional<OtherSideHistory> otherSide,
                                      std::optional<std::string> calendarNote) {
    PermissionFacts facts;
    // A failed reading of the calendar or microphone becomes `notAsked`, while a failed one for
    // input becomes `notAllowed`, since the two groups start from different defaults.
    facts.calendar = snapshot.calendarStore ? PermissionState::allowed : PermissionState::notAsked;
    facts.microphone = snapshot.microphone ? PermissionState::allowed : PermissionState::notAsked;
    facts.inputMonitoring = holdKeyState(snapshot.listenKeys, dictation);
    facts.accessibility = snapshot.synthesizeInput ? PermissionState::allowed : PermissionState::notAllowed;
    facts.screenRecording = snapshot.readScreen;
    facts.otherSide = otherSide;
    facts.calendarNote = std::move(calendarNote);
    return facts;
}

PermissionFacts PermissionFacts::read(const PermissionSnapshot& snapshot, const DictationPermissions* dictation,
                                      const std::optional<std::string>& calendarNote, const DefaultsStore& defaults) {
    return from(snapshot, dictation, OtherSideHistories::read(defaults), calendarNote);
}

std::vector<std::string> PermissionFacts::missing() const {
    // The order of this array is the order of the names returned.
    const std::pair<PermissionKind, PermissionState> pairs[] = {
        {PermissionKind::microphone, microphone},
        {PermissionKind::calendar, calendar},
        {PermissionKind::inputMonitoring, inputMonitoring},
        {PermissionKind::accessibility, accessibility},
    };
    std::vector<std::string> names;
    // Every state but `allowed` and `restricted` counts. With microphone `notAsked`, calendar
    // `allowed`, input monitoring `notWorking` and accessibility `restricted`, the list holds the
    // microphone's name, then input monitoring's.
    for (const auto& [kind, state] : pairs)
        if (state != PermissionState::allowed && state != PermissionState::restricted)
            names.push_back(PermissionSweep::stepName(kind));
    return names;
}

std::vector<DiagnosticsReport::Permission> PermissionFacts::reportPermissions() const {
    // The audio capture row is constant, as no field feeds it; the screen row turns a bool into a
    // state, and the other four pass their state through unchanged.
    return {
        {l10n::marked("Calendar"), calendar},
        {l10n::marked("Microphone"), microphone},
        {l10n::marked("Synthetic input (XTest)"), accessibility},
        {l10n::marked("Keyboard events (XInput 2)"), inputMonitoring},
        {l10n::marked("The screen and the speakers' sound (X11, PulseAudio)"),
         screenRecording ? PermissionState::allowed : PermissionState::notAllowed},
        {l10n::marked("Audio capture"), PermissionState::asksOnFirstUse},
    };
}

}  // namespace corvane
