#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The answer about one word to check: the spelling to keep, the forms heard, whether the kept
// spelling is written where the word was heard, and the spelling the list showed when the person
// typed another.
struct CallNotesWordAnswer {
    std::string best;
    std::vector<std::string> heard;
    bool use = false;
    std::optional<std::string> listed;

    bool operator==(const CallNotesWordAnswer&) const = default;
};

namespace CallNotesWordRules {

// The word's line after the word itself: two spaces, "heard as" and the forms in curly quotes,
// joined by a comma and a space.
std::string heardText(const std::vector<std::string>& heard);

// "Use “…”": the spelling kept everywhere it was heard.
CallNotesWordAnswer use(const std::string& best, const std::vector<std::string>& heard);
// "Leave it": off the list, nothing changed.
CallNotesWordAnswer leave(const std::string& best, const std::vector<std::string>& heard);

// A typed word as it is sent: one line (line breaks and tabs become spaces, other control
// characters are dropped), trimmed of white space at both ends; inner spaces stay.
std::string typed(std::string_view text);
// Settling a typed word: nothing for an empty one; else the typed spelling kept everywhere, with
// the list's spelling as `listed` when it differs (case counts).
std::optional<CallNotesWordAnswer> settle(std::string_view typing, const std::string& best,
                                          const std::vector<std::string>& heard);

// The answer buttons' words, each filled once with the word.
std::string useTitle(const std::string& best);
std::string useHelp(const std::string& best);
std::string typeHelp(const std::string& best);

}  // namespace CallNotesWordRules

}  // namespace corvane
