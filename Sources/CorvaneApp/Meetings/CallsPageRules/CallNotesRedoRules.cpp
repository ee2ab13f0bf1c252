/*
 * Derives the redo button's state for one call from fields that all calls share, and its label
 * from that state.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesRedoRules.hpp"

#include "Text/Localization.hpp"

namespace corvane::CallNotesRedoRules {

State state(const std::optional<std::string>& redoing, const std::optional<std::string>& redoneCall,
            const std::optional<std::string>& redoneSaid, const std::string& call) {
    State state;
    state.busy = redoing.has_value();
    state.writing = redoing == call;
    // The outcome belongs to the call redone last; on another call's page it stays empty.
    if (redoneCall == call) state.outcome = redoneSaid;
    return state;
}

std::string label(const State& state, const std::string& title) {
    return state.writing ? l10n::tr("Writing them again\u2026") : title;
}

}  // namespace corvane::CallNotesRedoRules
