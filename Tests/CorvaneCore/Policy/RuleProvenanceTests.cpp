/*
 * Checks the index that RuleProvenance builds from a gate log: for a rule text, how many automatic
 * decisions it accounts for and when it was first always allowed. The tests write records straight
 * into log.records and look entries up by text. The last one also passes allow and deny rules, so
 * that broad rules get counts from records that carry exact texts.
 */
#include <gtest/gtest.h>

#include "Policy/GateLog.hpp"
#include "Policy/PolicyRule.hpp"
#include "Policy/RuleProvenance.hpp"

namespace corvane {
namespace {

// subject is not set here; the test of listed rules fills it in itself.
GateRecord record(const std::string& ruleText, GateOutcome outcome, double seconds) {
    GateRecord r;
    r.id = GateRecord::newID();
    r.toolName = "Bash";
    r.ruleText = ruleText;
    r.outcome = outcome;
    r.decidedAt = Date{seconds};
    return r;
}

TEST(RuleProvenance, EmptyLogGivesAnEmptyIndex) {
    EXPECT_TRUE(RuleProvenance::index(GateLog{}).empty());
    EXPECT_EQ(RuleProvenance::unrecorded(), (RuleProvenance{0, std::nullopt}));
    EXPECT_TRUE(RuleProvenance::unrecorded().hasNeverMatched());
}

TEST(RuleProvenance, CountsAutomaticDecisions) {
    GateLog log;
    for (int i = 0; i < 3; ++i) log.records.push_back(record("Bash(git status)", GateOutcome::autoAllowed, i));
    // Allowed and denied count alike, 3 + 1 = 4, and without an always-allow answer there is no
    // date.
    log.records.push_back(record("Bash(git status)", GateOutcome::autoDenied, 9));
    auto index = RuleProvenance::index(log);
    ASSERT_EQ(index.size(), 1u);
    EXPECT_EQ(index["Bash(git status)"], (RuleProvenance{4, std::nullopt}));
    EXPECT_FALSE(index["Bash(git status)"].hasNeverMatched());
    // A broader rule has no entry of its own: the records carry exact texts.
    EXPECT_EQ(index.count("Bash(git *)"), 0u);
}

TEST(RuleProvenance, AuthoredAtIsTheEarliestAlwaysAllowAnswer) {
    const double nine = 9 * 3600, ten = 10 * 3600;
    // Both orders are tried so that the result must come from comparing times, not from the
    // position in the log. The answer itself is no match: a rule can have a date and still never
    // have matched.
    for (bool newestFirst : {true, false}) {
        SCOPED_TRACE(newestFirst);
        GateLog log;
        log.records.push_back(record("Edit(/a/b.txt)", GateOutcome::alwaysAllowed, newestFirst ? ten : nine));
        log.records.push_back(record("Edit(/a/b.txt)", GateOutcome::alwaysAllowed, newestFirst ? nine : ten));
        auto index = RuleProvenance::index(log);
        EXPECT_EQ(index["Edit(/a/b.txt)"], (RuleProvenance{0, Date{nine}}));
        EXPECT_TRUE(index["Edit(/a/b.txt)"].hasNeverMatched());
    }
}

TEST(RuleProvenance, OneOffAnswersAndDeferralsHaveNoEntry) {
    GateLog log;
    log.records.push_back(record("Bash(make)", GateOutcome::allowedOnce, 1));
    log.records.push_back(record("Bash(make)", GateOutcome::denied, 2));
    log.records.push_back(record("Bash(make)", GateOutcome::deferred, 3));
    EXPECT_TRUE(RuleProvenance::index(log).empty());
    // The three earlier answers stay in the log, yet the entry that now appears has one match: the
    // automatic decision counts, and the always-allow answer gives the date.
    log.records.push_back(record("Bash(make)", GateOutcome::autoAllowed, 4));
    log.records.push_back(record("Bash(make)", GateOutcome::alwaysAllowed, 5));
    EXPECT_EQ(RuleProvenance::index(log)["Bash(make)"], (RuleProvenance{1, Date{5}}));
}

TEST(RuleProvenance, ListedRulesCountTheAutomaticDecisionsTheyCover) {
    auto decided = [](const std::string& subject, GateOutcome outcome) {
        GateRecord r = record("Bash(" + subject + ")", outcome, 1);
        r.subject = subject;
        return r;
    };
    GateLog log;
    log.records.push_back(decided("rm -rf /tmp/a", GateOutcome::autoDenied));
    log.records.push_back(decided("rm -rf /tmp/b", GateOutcome::autoDenied));
    log.records.push_back(decided("git status", GateOutcome::autoAllowed));
    log.records.push_back(decided("rm -rf /tmp/c", GateOutcome::denied));  // the person's answer
    const std::vector<PolicyRule> allow{PolicyRule::parsing("Bash(git *)"), PolicyRule::parsing("Bash(rm *)")};
    const std::vector<PolicyRule> deny{PolicyRule::parsing("Bash(  rm   -rf * )"), PolicyRule::parsing("Read")};
    auto index = RuleProvenance::index(log, allow, deny);
    struct Case {
        std::string rule;
        int matches;
    };
    // Each list is matched with its own outcome: the deny rule counts the two automatic denials,
    // while `Bash(rm *)` in the allow list gets 0 from the same records. The oddly spaced deny
    // rule is found under its collapsed text, and exact texts keep their own entries beside the
    // broad ones.
    for (const Case& c : {Case{"Bash(rm -rf *)", 2}, Case{"Bash(git *)", 1}, Case{"Bash(rm *)", 0}, Case{"Read", 0},
                          Case{"Bash(git status)", 1}, Case{"Bash(rm -rf /tmp/a)", 1}}) {
        SCOPED_TRACE(c.rule);
        auto found = index.find(c.rule);
        EXPECT_EQ(found == index.end() ? 0 : found->second.matches, c.matches);
    }
    // A rule that is the record's exact text is not counted twice.
    const std::vector<PolicyRule> exact{PolicyRule::parsing("Bash(git status)")};
    EXPECT_EQ(RuleProvenance::index(log, exact, {})["Bash(git status)"].matches, 1);
}

}  // namespace
}  // namespace corvane
