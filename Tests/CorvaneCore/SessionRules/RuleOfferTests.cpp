#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "SessionRules/RuleOffer.hpp"

using namespace corvane;

namespace {

PolicySuggestion suggestion(const std::string& rule, std::vector<RuleCandidate> candidates, int count = 2,
                            PolicyRuleKind kind = PolicyRuleKind::allow) {
    PolicySuggestion s;
    s.ruleText = rule;
    s.kind = kind;
    s.toolName = "Bash";
    s.count = count;
    s.lastSeen = Date{0};
    s.candidates = std::move(candidates);
    return s;
}

const RuleCandidate exact{"Bash(npm test)", "Run `npm test`", true};
const RuleCandidate broader{"Bash(npm *)", "Run any `npm` command", false};
const RuleCandidate other{"Edit(/src/**)", "Edit files under /src", false};

TEST(RuleOfferTest, PickingBelongsToOneSuggestion) {
    RuleOffer offer(suggestion("Bash(npm test)", {exact, broader}));
    // Two wordings: the broader one is in force until the person picks.
    EXPECT_EQ(offer.inForce(), broader);
    EXPECT_TRUE(offer.offersNarrower());
    EXPECT_FALSE(offer.showsCandidates());
    offer.toggleCandidates();
    EXPECT_TRUE(offer.showsCandidates());
    offer.pick(exact);
    EXPECT_EQ(offer.inForce(), exact);

    // The same suggestion again (a new count): the pick and the open list stay.
    offer.show(suggestion("Bash(npm test)", {exact, broader}, 3));
    EXPECT_EQ(offer.inForce(), exact);
    EXPECT_TRUE(offer.showsCandidates());

    // Another suggestion takes the place: both start afresh.
    offer.show(suggestion("Edit(/src/a.ts)", {RuleCandidate{"Edit(/src/a.ts)", "", true}, other}));
    EXPECT_EQ(offer.picked(), std::nullopt);
    EXPECT_FALSE(offer.showsCandidates());
    EXPECT_EQ(offer.inForce(), other);

    // A pick that is not among the current wordings is never written.
    offer.pick(exact);
    EXPECT_EQ(offer.inForce(), other);

    // One wording: nothing narrower, the list never opens; none: the rule text itself.
    RuleOffer single(suggestion("Bash(make)", {RuleCandidate{"Bash(make)", "Run make", true}}));
    EXPECT_FALSE(single.offersNarrower());
    single.toggleCandidates();
    EXPECT_FALSE(single.showsCandidates());
    RuleOffer bare(suggestion("Bash(ls)", {}));
    EXPECT_EQ(bare.inForce().text, "Bash(ls)");
    EXPECT_TRUE(bare.inForce().isExact);
}

TEST(RuleOfferTest, HeadingCountWordsAndClock) {
    const struct {
        int count;
        PolicyRuleKind kind;
        const char* heading;
    } cases[] = {
        {2, PolicyRuleKind::allow, "You've allowed this two times"},
        {3, PolicyRuleKind::allow, "You've allowed this three times"},
        {4, PolicyRuleKind::deny, "You've denied this four times"},
        {5, PolicyRuleKind::allow, "You've allowed this 5 times"},
        {7, PolicyRuleKind::deny, "You've denied this 7 times"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuleOffer(suggestion("Bash(x)", {}, c.count, c.kind)).heading(), c.heading) << c.count;
    // Hours and minutes of the local time, two digits each, in an English locale.
    const time_t moment = 14 * 3600 + 5 * 60 + 9;
    tm local{};
    localtime_r(&moment, &local);
    char expected[8];
    snprintf(expected, sizeof expected, "%02d:%02d", local.tm_hour, local.tm_min);
    EXPECT_EQ(RuleOffer::clock(Date{static_cast<double>(moment)}), expected);
}

TEST(RuleOfferTest, OnlyARealProjectIsOfferedAsThisProject) {
    const auto root = std::filesystem::temp_directory_path() / ("rule-offer-" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "site");
    std::filesystem::create_directories(root / "home" / ".config" / "corvane");
    const auto globalFile = root / "home" / ".config" / "corvane" / "policy.yaml";
    const struct {
        std::optional<std::string> projectRoot;
        std::optional<std::string> offered;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {(root / "site").string(), (root / "site").string()},
        {"relative/site", std::nullopt},
        {(root / "missing").string(), std::nullopt},
        // The folder of the person's own policy file would make "this project" everywhere.
        {(root / "home" / ".config" / "corvane").string(), std::nullopt},
    };
    for (const auto& c : cases) {
        PolicySuggestion s = suggestion("Bash(x)", {});
        s.projectRoot = c.projectRoot;
        EXPECT_EQ(RuleOffer(s).projectRoot(globalFile), c.offered) << c.projectRoot.value_or("none");
    }
    std::filesystem::remove_all(root);
}

}  // namespace
