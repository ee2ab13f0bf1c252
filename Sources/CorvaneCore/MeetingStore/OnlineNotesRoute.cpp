/*
 * Picks where a call's notes are written by testing the gathered conditions one by one and
 * stopping at the first that fails. That one becomes the stored reason, which the log wording and
 * the wait for online notes are read from. It touches no state beyond its arguments, so equal
 * conditions give equal routes.
 */
#include "MeetingStore/OnlineNotesRoute.hpp"

#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {

OnlineNotesRoute OnlineNotesRoute::decide(const OnlineNotesConditions& conditions) {
    auto local = [](Reason reason) { return OnlineNotesRoute{Local{reason}}; };
    if (!conditions.hiddenSwitch) return local(Reason::hiddenSwitchOff);
    if (!OnlineNotesSetting::isOn(conditions.setting)) return local(Reason::settingOff);
    if (!conditions.hasToken) return local(Reason::noToken);
    if (!conditions.hasServer) return local(Reason::noServer);
    // The limits are inclusive: 20 words, or a prompt of exactly 390000 units, still passes, while
    // 19 words stay here.
    if (conditions.words < fewestWords) return local(Reason::tooShort);
    if (conditions.promptSize > OnlineNotes::promptLimit) return local(Reason::tooLong);
    // Last, so that a call kept here for being offline met every other condition.
    if (!conditions.online) return local(Reason::offline);
    return {Online{}};
}

std::string_view OnlineNotesRoute::logName(Reason reason) {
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
    // Reached only by a value outside the enum, since each named reason returns above.
    return "offline";
}

std::optional<OnlineNotesRoute::Reason> OnlineNotesRoute::reason() const {
    if (const auto* local = std::get_if<Local>(&value)) return local->reason;
    return std::nullopt;
}

}  // namespace corvane
