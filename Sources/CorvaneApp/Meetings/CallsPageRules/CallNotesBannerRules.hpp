#pragma once

#include <optional>
#include <string>

#include "CallNotes/CallNotesOffers.hpp"

// The banner a notice at the top of a notes page shows.
namespace corvane::CallNotesBannerRules {

struct Look {
    std::string symbol;
    std::string text;       // in the person's language
    bool tryAgain = false;  // whether the banner carries "Try again"
    // Its "Try again" asks this computer's local model again, not the online service.
    bool writesHere = false;
    bool operator==(const Look&) const = default;
};
// None for the no-model notice: the no-model page stands in for it.
std::optional<Look> look(const CallNotesNotice& notice);
// "Notes not written: <the page's reason>", or "Notes not written." when it gives none, then where
// the transcript is.
std::string notWrittenText(const std::string& reason);

// What stands in the action's place of a banner that offers "Try again".
enum class Action { none, spinner, button, disabledButton };
// Without the notes controller's hooks there is nothing to press; while this call is written
// again a spinner; while another is, a disabled button.
Action action(bool hasOffering, const std::optional<std::string>& redoing, const std::string& call);

}  // namespace corvane::CallNotesBannerRules
