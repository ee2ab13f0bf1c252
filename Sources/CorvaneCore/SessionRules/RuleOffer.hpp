#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "Foundation/Date.hpp"
#include "Policy/RuleGeneralizer.hpp"

namespace corvane {

// The choice a rule card keeps for one suggestion: the wording the person picked and whether the
// list of wordings is open. Both belong to the suggestion they were made for and start afresh
// when another suggestion takes the card's place.
class RuleOffer {
public:
    explicit RuleOffer(PolicySuggestion suggestion) : suggestion_(std::move(suggestion)) {}

    const PolicySuggestion& suggestion() const { return suggestion_; }
    // A new suggestion; the pick and the open list stay only when it has the same id.
    void show(PolicySuggestion suggestion);

    // The picked wording when it is one of the current candidates, else the recommended one, so
    // that a wording chosen for another tool is never written.
    RuleCandidate inForce() const;
    void pick(const RuleCandidate& candidate);
    const std::optional<RuleCandidate>& picked() const { return picked_; }

    bool offersNarrower() const { return suggestion_.candidates.size() >= 2; }
    bool showsCandidates() const { return showsCandidates_ && offersNarrower(); }
    void toggleCandidates() { showsCandidates_ = !showsCandidates_; }

    // The project a "Just this project" rule goes to: only a root the policy accepts as a
    // project (absolute, existing, not the folder of the person's own policy file).
    std::optional<std::string> projectRoot(const std::filesystem::path& globalFile) const;

    // "You've allowed this two times" / "You've denied this 7 times" (localized).
    std::string heading() const;
    // "two", "three", "four" for 2 to 4, the digits otherwise.
    static std::string countWord(int count);
    // The time of day in the locale's hours-and-minutes pattern ("14:05").
    static std::string clock(Date date);

private:
    PolicySuggestion suggestion_;
    std::optional<RuleCandidate> picked_;
    bool showsCandidates_ = false;
};

}  // namespace corvane
