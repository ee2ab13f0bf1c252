#pragma once

#include <optional>
#include <string>

// The redo button's state, read from the library's redo fields by the call's folder name.
namespace corvane::CallNotesRedoRules {

struct State {
    bool busy = false;     // a redo runs, for any call: the button refuses clicks
    bool writing = false;  // it runs for this call: a spinner and "Writing them again…"
    std::optional<std::string> outcome;
    bool operator==(const State&) const = default;
};
State state(const std::optional<std::string>& redoing, const std::optional<std::string>& redoneCall,
            const std::optional<std::string>& redoneSaid, const std::string& call);
// The label: "Writing them again…" while writing, else the title.
std::string label(const State& state, const std::string& title);

}  // namespace corvane::CallNotesRedoRules
