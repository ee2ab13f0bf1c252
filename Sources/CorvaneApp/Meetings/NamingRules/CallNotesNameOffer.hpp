#pragma once

#include <optional>
#include <string>

#include "CallNotes/MeetingNaming.hpp"
#include "CorvaneApp/Meetings/NamingRules/CallNotesNameDraft.hpp"

namespace corvane {

// One ready answer under a name field: the name a click puts into the draft, the chip's words and
// an optional symbol before them.
struct CallNotesNameOffer {
    std::string name;
    std::string title;
    std::optional<std::string> symbol;

    bool operator==(const CallNotesNameOffer&) const = default;

    // A heard name reads "Heard “…”" after the four-pointed star; any other shows the name itself.
    static CallNotesNameOffer from(const MeetingNaming::Sketch::Suggestion& suggestion);
};

// What pressing the chips does to a draft.
namespace CallNotesNameChoice {

// An offer is drawn as chosen while the draft is not the person's and names the same name.
bool isChosen(const CallNotesNameDraft& draft, const CallNotesNameOffer& offer);
// Choosing an offer: its name, not the person.
CallNotesNameDraft choose(const CallNotesNameOffer& offer);
// "That's me": the opposite person mark, and the name emptied either way.
CallNotesNameDraft pressYou(const CallNotesNameDraft& draft);

}  // namespace CallNotesNameChoice

}  // namespace corvane
