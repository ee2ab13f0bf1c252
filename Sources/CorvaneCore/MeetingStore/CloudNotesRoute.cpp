/*
 * Chooses between writing a call's notes online and keeping them here, by testing one condition
 * after another. The first one that isn't met ends the test and becomes the single reason stored
 * in the Mac alternative. reason() reads it back, and logName turns it into fixed words.
 */
#include "MeetingStore/CloudNotesRoute.hpp"

#include "MeetingStore/CloudNotes.hpp"

namespace corvane {

CloudNotesRoute CloudNotesRoute::decide(const CloudNotesConditions& conditions) {
    auto mac = [](Reason reason) { return CloudNotesRoute{Mac{reason}}; };
    // The order decides which reason is reported when several apply: with no token and no
    // connection, the answer is noToken, not offline.
    if (!conditions.hiddenSwitch) return mac(Reason::hiddenSwitchOff);
    if (!CloudNotesSetting::isOn(conditions.setting)) return mac(Reason::settingOff);
    if (!conditions.hasToken) return mac(Reason::noToken);
    if (!conditions.hasServer) return mac(Reason::noServer);
    // Both size limits are inclusive: exactly fewestWords words, or a prompt of exactly
    // promptLimit, still passes.
    if (conditions.words < fewestWords) return mac(Reason::tooShort);
    if (conditions.promptSize > CloudNotes::promptLimit) return mac(Reason::tooLong);
    // Last, so that a call kept here for being offline met every other condition.
    if (!conditions.online) return mac(Reason::offline);
    return {Online{}};
}

std::string_view CloudNotesRoute::logName(Reason reason) {
    switch (reason) {
        case Reason::hiddenSwitchOff:
            return "switched off";
        case Reason::settingOff:
            return "switched off in Settings";
        case Reason::noToken:
            return "no credential";
        case Reason::noServer:
            return "no server in this build";
        case Reason::tooShort:
            return "too little said";
        case Reason::tooLong:
            return "too long to send";
        case Reason::offline:
            return "offline";
    }
    return "offline";
}

std::optional<CloudNotesRoute::Reason> CloudNotesRoute::reason() const {
    // An Online route holds no reason, so an empty result means that every condition was met.
    if (const auto* mac = std::get_if<Mac>(&value)) return mac->reason;
    return std::nullopt;
}

}  // namespace corvane
