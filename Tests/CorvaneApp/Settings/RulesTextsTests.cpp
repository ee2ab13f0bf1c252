/*
 * Pins the sentences, labels and tones that the rulesTexts functions build from typed drafts, rule
 * provenance, verdicts, suggestions and gate records. The functions take what they need as
 * arguments, including the calendar and in places the current time, so the tests need no fixture.
 * Strings are mostly compared whole, which means a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Settings/SettingsRules/RulesTexts.hpp"

namespace corvane {
namespace {

using namespace rulesTexts;

TEST(RulesTexts, DraftCheckAndHelpFollowWhatWasTyped) {
    struct Case {
        std::string draft;
        bool invalid;
        std::string help;
    };
    const std::string general =
        "A tool's name covers every use of it. Add what it acts on in brackets to narrow it down: Bash(git status), "
        "Bash(npm run *), Edit(*/secrets/*). A * stands for anything.";
    const std::string notYet =
        "Not a rule yet. Type a tool's name, like Read, or a tool with what it acts on in brackets, like Bash(git "
        "status).";
    // Blank drafts get the general help and are not marked invalid, so an empty field shows no
    // error. An unclosed bracket, empty brackets and two bare words are invalid. The last case
    // shows the tidying: outer spaces go and inner runs collapse, so "  Bash(  git   push )" is
    // explained as git push.
    for (const Case& c : std::vector<Case>{
             {"", false, general},
             {" \t ", false, general},
             {"Bash(", true, notYet},
             {"Bash()", true, notYet},
             {"two words", true, notYet},
             {"Read", false, "Read matches every use of that tool, whatever the arguments."},
             {"Edit(*.md)", false, "Matches Edit when its file fits *.md. A * stands for anything."},
             {"  Bash(  git   push )", false, "Matches Bash when its command fits git push. A * stands for anything."},
         }) {
        EXPECT_EQ(draftIsInvalid(c.draft), c.invalid) << c.draft;
        EXPECT_EQ(draftHelp(c.draft), c.help) << c.draft;
    }
}

// The bool given to emptyRulesCopy and missingRulesCopy picks the project wording, which reminds
// the reader that the Everywhere rules still apply.
TEST(RulesTexts, ListCopiesDependOnScopeAndKind) {
    EXPECT_EQ(emptyRulesCopy(PolicyRuleKind::allow, false), "Nothing is auto-approved — every request asks.");
    EXPECT_EQ(emptyRulesCopy(PolicyRuleKind::deny, false), "Nothing is auto-denied.");
    EXPECT_EQ(emptyRulesCopy(PolicyRuleKind::allow, true),
              "Nothing extra is auto-approved here — the Everywhere list still applies.");
    EXPECT_EQ(emptyRulesCopy(PolicyRuleKind::deny, true),
              "Nothing extra is denied here — the Everywhere list still applies.");
    EXPECT_EQ(missingRulesCopy(true), "No rules here yet — this project runs on the Everywhere rules.");
    EXPECT_EQ(missingRulesCopy(false), "No rules yet.");
    EXPECT_EQ(listTitle(PolicyRuleKind::deny), "Never runs");
    EXPECT_EQ(listTitle(PolicyRuleKind::allow), "Runs without asking");
    // With the first flag false, the subtitle tells where projects come from. With it true, the
    // second flag chooses between the git note and an empty string.
    EXPECT_EQ(scopeSubtitle(false, false), "Projects appear here once an agent has run in one");
    EXPECT_EQ(scopeSubtitle(true, true), "Kept inside the project, so git shows it as a new file");
    EXPECT_EQ(scopeSubtitle(true, false), "");
}

TEST(RulesTexts, MatchAndAuthorLabels) {
    // Zero, one and many each have their own form, so 1 must not become "1 matches".
    EXPECT_EQ(matchLabel(RuleProvenance{0, std::nullopt}), "never matched");
    EXPECT_EQ(matchLabel(RuleProvenance{1, std::nullopt}), "1 match");
    EXPECT_EQ(matchLabel(RuleProvenance{12, std::nullopt}), "12 matches");
    EXPECT_EQ(authorLabel(RuleProvenance{}), "from the template");
    // A fixed zone and locale keep day boundaries and month names independent of the computer
    // running the test.
    DayCalendar calendar{"UTC", "en_US"};
    EXPECT_EQ(authorLabel(RuleProvenance{0, Date::now()}, Date::now(), calendar), "you, today");
    // 86400 seconds is one day. UTC has no clock changes, so going back that far lands on the
    // previous calendar day.
    EXPECT_EQ(authorLabel(RuleProvenance{0, Date{Date::now().secondsSince1970 - 86400}}, Date::now(), calendar),
              "you, yesterday");
    // 1700000000 is 22:13:20 on Nov 14, 2023 in UTC. A zone two hours ahead would already say Nov
    // 15, which is why the calendar is passed in.
    EXPECT_EQ(authorLabel(RuleProvenance{0, Date{1700000000}}, Date::now(), calendar), "you, Nov 14, 2023");
    // A bare tool name and a pattern made of nothing but stars are equally broad. Any fixed word,
    // like make, narrows the rule.
    EXPECT_TRUE(isBroad(PolicyRule::parsing("Bash")));
    EXPECT_TRUE(isBroad(PolicyRule::parsing("Bash(**)")));
    EXPECT_FALSE(isBroad(PolicyRule::parsing("Bash(make *)")));
}

TEST(RulesTexts, OriginAndCredentialDrafts) {
    DayCalendar calendar{"UTC", "en_US"};
    // One reading of the clock serves both the provenance and the label, so midnight can't fall
    // between them.
    const Date now = Date::now();
    struct Case {
        RuleProvenance provenance;
        bool inTemplate;
        std::string label;
    };
    // A date outranks the template: a dated rule reads "you, today" with the flag either way.
    // Without a date, the flag decides between the template and "added by you", and the match
    // count of 3 plays no part.
    for (const Case& c :
         {Case{RuleProvenance{}, true, "from the template"},
          Case{RuleProvenance{3, std::nullopt}, false, "added by you"},
          Case{RuleProvenance{0, now}, false, "you, today"}, Case{RuleProvenance{0, now}, true, "you, today"}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(originLabel(c.provenance, c.inTemplate, now, calendar), c.label);
    }
    // Both an assignment and a command-line option count as holding a credential. The warning then
    // replaces the usual help, although both drafts are well formed.
    for (const char* draft : {"Bash(export TOKEN=abc && deploy)", "Bash(deploy --token abc)"}) {
        SCOPED_TRACE(draft);
        EXPECT_TRUE(draftHoldsCredential(draft));
        EXPECT_EQ(draftHelp(draft), RuleGeneralizer::credentialSentence());
    }
    // An unfinished draft is not flagged, even though it already contains TOKEN=.
    for (const char* draft : {"Bash(git push)", "Bash(TOKEN=", ""}) EXPECT_FALSE(draftHoldsCredential(draft));
}

TEST(RulesTexts, VerdictSentencesToneAndSource) {
    struct Case {
        PolicyVerdict verdict;
        std::string sentence;
        Tone tone;
    };
    // An ask with a reason and an ask without one are different outcomes: the first names the risk
    // and takes the needs tone, the second says that no rule matched and stays secondary.
    for (const Case& c : std::vector<Case>{
             {PolicyVerdict::allow("Bash(make *)"), "Auto-approved by Bash(make *)", Tone::done},
             {PolicyVerdict::deny("Bash(rm *)"), "Auto-denied by Bash(rm *)", Tone::danger},
             {PolicyVerdict::ask("deletes files recursively"), "Always asks — deletes files recursively", Tone::needs},
             {PolicyVerdict::ask(), "Asks you in the island — no rule matches", Tone::secondary},
         }) {
        EXPECT_EQ(verdictSentence(c.verdict), c.sentence);
        EXPECT_EQ(verdictTone(c.verdict), c.tone);
    }
    EXPECT_EQ(sourceLine("/tmp/x/.corvane/policy.yaml"), "in /tmp/x/.corvane/policy.yaml");
    // The problem text is kept as given, with the consequence added after it.
    EXPECT_EQ(problemSentence("p, bad", false),
              "p, bad This file is being ignored entirely, so only Corvane's built-in checks are in effect: risky "
              "commands still ask.");
}

TEST(RulesTexts, SuggestionAndSheetHeadlinesCountOnceOrMore) {
    // The kind is left at its default until the deny lines below, and that default reads as an
    // approval.
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(npm test)";
    suggestion.count = 1;
    EXPECT_EQ(suggestionHeadline(suggestion), "You've approved this once — stop asking?");
    EXPECT_EQ(sheetHeadline(suggestion), "You approved Bash(npm test) once.");
    suggestion.count = 3;
    EXPECT_EQ(suggestionHeadline(suggestion), "You've approved this 3 times — stop asking?");
    EXPECT_EQ(sheetHeadline(suggestion), "You approved Bash(npm test) 3 times.");
    suggestion.kind = PolicyRuleKind::deny;
    EXPECT_EQ(suggestionHeadline(suggestion), "You've refused this 3 times — block it outright?");
    EXPECT_EQ(sheetHeadline(suggestion), "You refused Bash(npm test) 3 times.");
    EXPECT_EQ(acceptTitle(PolicyRuleKind::deny), "Always Deny");
}

// The detail line joins its parts with a middle dot, and an absent part leaves no separator
// behind. The subject falls back to the tool name until one is set.
TEST(RulesTexts, GateLinesNameOutcomeRiskProjectAndDate) {
    DayCalendar calendar{"UTC", "en_US"};
    GateRecord gate;
    gate.toolName = "Bash";
    gate.outcome = GateOutcome::deferred;
    gate.decidedAt = Date{1700000000};
    EXPECT_EQ(gateSubject(gate), "Bash");
    EXPECT_EQ(gateSymbol(gate.outcome), "clock.arrow.circlepath");
    EXPECT_EQ(gateTone(gate.outcome), Tone::tertiary);
    // Only the day is pinned. The full text is then reused in the expected lines, so the form of
    // the time of day can change without breaking them.
    const std::string date = gateDate(gate.decidedAt, calendar);
    EXPECT_NE(date.find("Nov 14, 2023"), std::string::npos) << date;
    EXPECT_EQ(gateDetail(gate, calendar), "Deferred to terminal · " + date);
    gate.subject = "make test";
    gate.riskReason = "risky";
    gate.outcome = GateOutcome::autoAllowed;
    // The line shows just the last folder of the path, so /work/clone becomes clone.
    gate.projectRoot = "/work/clone";
    EXPECT_EQ(gateSubject(gate), "make test");
    EXPECT_EQ(gateDetail(gate, calendar), "Auto-approved · risky · clone · " + date);
    // A request the person answered names no project.
    gate.outcome = GateOutcome::allowedOnce;
    // projectRoot is still set here, so it is the outcome that keeps the project out of the line.
    gate.riskReason.reset();
    EXPECT_EQ(gateDetail(gate, calendar), "Allowed once · " + date);
}

TEST(RulesTexts, ConnectionsAndAnsweringLabels) {
    EXPECT_EQ(statusWord(HookInstallStatus::installed()), "Connected");
    EXPECT_EQ(statusWord(HookInstallStatus::notInstalled()), "Not connected");
    // The status word is the same for any conflict: the text of the conflict is not part of it.
    EXPECT_EQ(statusWord(HookInstallStatus::conflict("anything")), "Needs a hand");
    EXPECT_EQ(statusTone(HookInstallStatus::conflict("")), Tone::needs);
    // An agent without a subtitle gives an empty result, and so does an id that isn't known.
    EXPECT_TRUE(agentSubtitle("claude-code"));
    EXPECT_FALSE(agentSubtitle("cursor"));
    EXPECT_FALSE(agentSubtitle("unknown"));
    EXPECT_EQ(warnLevelLabel(0), "Never");
    EXPECT_EQ(warnLevelLabel(75), "At 75%");
    // Zero and negative values both mean waiting without a limit, so a stray -1 is not shown as a
    // number of seconds.
    EXPECT_EQ(handBackLabel(0), "never — it waits");
    EXPECT_EQ(handBackLabel(300), "300 seconds");
    EXPECT_EQ(handBackLabel(-1), "never — it waits");
}

}  // namespace
}  // namespace corvane
