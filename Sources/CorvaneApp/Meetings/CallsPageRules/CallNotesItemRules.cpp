/*
 * Chooses the marker before a note line and words the times beside it. The time texts go through
 * said(), so one rule decides between time of day and clock.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"

#include "CallNotes/MeetingNotesShown.hpp"
#include "MeetingStore/CallsCard.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"

namespace corvane {

CallNotesMarker CallNotesMarker::of(std::optional<bool> checked, bool yours, bool decided) {
    if (yours) return {Kind::bar, std::nullopt, std::nullopt};
    // Tested before `checked`, so a decided line shows the seal even when it is also a to-do, open
    // or done.
    if (decided) return {Kind::seal, "checkmark.seal.fill", l10n::tr("Decided")};
    // No value means the line isn't a to-do; this must come before `*checked` is read below.
    if (!checked) return {Kind::dot, std::nullopt, std::nullopt};
    if (*checked) return {Kind::done, "checkmark.circle.fill", l10n::tr("Done")};
    return {Kind::open, std::nullopt, l10n::tr("To-do")};
}

namespace CallNotesItemRules {

bool struck(std::optional<bool> checked) { return checked.value_or(false); }

std::string said(double seconds, std::optional<Date> start) {
    if (start) return CallsCard::time(seconds, *start, CallsCard::Calendar{});
    return MeetingFiles::clock(seconds);
}

std::string unwritten(const MeetingNotes::Stretch& stretch, std::optional<Date> start) {
    return MeetingNotesShown::unwritten(stretch, [start](double seconds) { return said(seconds, start); });
}

std::string saidLabel(const std::string& time) { return l10n::tr("Said at %@", {time}); }

}  // namespace CallNotesItemRules

}  // namespace corvane
