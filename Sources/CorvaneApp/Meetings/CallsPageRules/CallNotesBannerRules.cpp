/*
 * Turns a notice into the symbol, text and "Try again" flags of its banner, and picks what stands
 * in that button's place. look() tests the kinds of notice one after another and leaves the
 * sentence about unwritten notes to notWrittenText(). action() doesn't see the notice: it goes by
 * the redo state alone.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesBannerRules.hpp"

#include "CallNotes/MeetingNotesShown.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "Text/Localization.hpp"

namespace corvane::CallNotesBannerRules {

std::optional<Look> look(const CallNotesNotice& notice) {
    if (const auto* service = std::get_if<CallNotesNotice::WaitingForService>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::afterNoNotesYet(service->text), true};
    if (const auto* network = std::get_if<CallNotesNotice::WaitingForNetwork>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::afterNoNotesYet(network->text), false};
    if (const auto* improved = std::get_if<CallNotesNotice::ImprovedOnline>(&notice.value))
        return Look{"wifi.slash", MeetingNotesShown::line(improved->text), false};
    if (const auto* notWritten = std::get_if<CallNotesNotice::NotWritten>(&notice.value))
        return Look{"exclamationmark.circle", notWrittenText(notWritten->reason), true, true};
    // A kind of notice not tested above shows no banner, so a new kind needs its own branch.
    return std::nullopt;
}

std::string notWrittenText(const std::string& reason) {
    const std::string kept = l10n::tr(MeetingFiles::transcriptTabLine);
    if (reason.empty()) return l10n::tr("Notes not written.") + " " + kept;
    return l10n::tr("Notes not written: %@", {reason}) + " " + kept;
}

Action action(bool hasOffering, const std::optional<std::string>& redoing, const std::string& call) {
    if (!hasOffering) return Action::none;
    // An empty `redoing` equals no call, not even "". While "a" is redone, "a" gets the spinner
    // and "b" the disabled button.
    if (redoing == call) return Action::spinner;
    return redoing ? Action::disabledButton : Action::button;
}

}  // namespace corvane::CallNotesBannerRules
