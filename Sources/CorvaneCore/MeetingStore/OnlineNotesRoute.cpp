#include "MeetingStore/OnlineNotesRoute.hpp"

#include "MeetingStore/OnlineNotes.hpp"

namespace corvane {

OnlineNotesRoute OnlineNotesRoute::decide(const OnlineNotesConditions& conditions) {
    auto mac = [](Reason reason) { return OnlineNotesRoute{Mac{reason}}; };
    if (!conditions.hiddenSwitch) return mac(Reason::hiddenSwitchOff);
    if (!OnlineNotesSetting::isOn(conditions.setting)) return mac(Reason::settingOff);
    if (!conditions.hasToken) return mac(Reason::noToken);
    if (!conditions.hasServer) return mac(Reason::noServer);
    if (conditions.words < fewestWords) return mac(Reason::tooShort);
    if (conditions.promptSize > OnlineNotes::promptLimit) return mac(Reason::tooLong);
    // Last, so that a call kept here for being offline met every other condition.
    if (!conditions.online) return mac(Reason::offline);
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
    return "offline";
}

std::optional<OnlineNotesRoute::Reason> OnlineNotesRoute::reason() const {
    if (const auto* mac = std::get_if<Mac>(&value)) return mac->reason;
    return std::nullopt;
}

}  // namespace corvane
