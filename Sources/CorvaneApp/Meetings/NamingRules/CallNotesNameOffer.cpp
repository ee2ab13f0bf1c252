/*
 * Builds chips from suggested names and works out the draft that follows a press, returning a new
 * draft and leaving the given one unchanged.
 */
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameOffer.hpp"

#include "Text/Localization.hpp"

namespace corvane {

CallNotesNameOffer CallNotesNameOffer::from(const MeetingNaming::Sketch::Suggestion& suggestion) {
    if (suggestion.heard) return {suggestion.name, l10n::tr("Heard “%@”", {*suggestion.heard}), "sparkle"};
    return {suggestion.name, suggestion.name, std::nullopt};
}

namespace CallNotesNameChoice {

bool isChosen(const CallNotesNameDraft& draft, const CallNotesNameOffer& offer) {
    return !draft.isYou && CallNotesNaming::sameName(draft.name, offer.name);
}

CallNotesNameDraft choose(const CallNotesNameOffer& offer) { return {offer.name, false}; }

// {"Ana", false} becomes {"", true}, and a second press gives {"", false}: the typed name does not
// come back.
CallNotesNameDraft pressYou(const CallNotesNameDraft& draft) { return {"", !draft.isYou}; }

}  // namespace CallNotesNameChoice

}  // namespace corvane
