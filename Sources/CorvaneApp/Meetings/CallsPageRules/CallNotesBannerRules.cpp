#include "CorvaneApp/Meetings/CallsPageRules/CallNotesBannerRules.hpp"

#include "CallNotes/MeetingNotesShown.hpp"

namespace corvane::CallNotesBannerRules {

std::optional<Look> look(const CallNotesNotice& notice) {
    if (const auto* service = std::get_if<CallNotesNotice::WaitingForService>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::afterNoNotesYet(service->text), true};
    if (const auto* network = std::get_if<CallNotesNotice::WaitingForNetwork>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::afterNoNotesYet(network->text), false};
    if (const auto* improved = std::get_if<CallNotesNotice::ImprovedOnline>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::line(improved->text), false};
    return std::nullopt;
}

Action action(bool hasOffering, const std::optional<std::string>& redoing, const std::string& call) {
    if (!hasOffering) return Action::none;
    if (redoing == call) return Action::spinner;
    return redoing ? Action::disabledButton : Action::button;
}

}  // namespace corvane::CallNotesBannerRules
