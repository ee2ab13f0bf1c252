/*
 * Checks how a permission request becomes rule wordings, and how a log of past answers becomes
 * suggested rules. The first half feeds shell and tool requests to RuleGeneralizer and compares
 * wordings, summaries and the recommended one. The second half builds records with answer(),
 * stacks them with logOf() and passes the log with a policy to PolicySuggestions::from(). The
 * halves meet in a suggestion's candidates, which have the same form as the wordings tested first.
 */
#include <gtest/gtest.h>

#include "Phrases/ToolPhrase.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/PolicyParser.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "PolicyTestSupport.hpp"

namespace corvane {
namespace {

using test::shellRequest;
using test::toolRequest;

std::vector<std::string> texts(const std::vector<RuleCandidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& candidate : candidates) out.push_back(candidate.text);
    return out;
}

// No wording that would keep a credential is offered; what is left may be a broader prefix, or
// nothing, and then "Always" is not offered at all.
TEST(RuleGeneralizer, WordingsHoldingACredentialAreNeverOffered) {
    struct Case {
        std::string command;
        std::vector<std::string> texts;
    };
    // Each wording is judged by itself. In the --token row the exact text holds the secret and
    // goes, while the prefix stops at `deploy` and stays. The `export` row is a chained command,
    // which has only its exact wording, so nothing is left. In the GH_TOKEN row the first word
    // holds the secret, so a prefix would too. The --verbose row shows that a flag alone does not
    // cost the exact wording.
    const Case cases[] = {
        {"export TOKEN=abc123 && deploy", {}},
        {"GH_TOKEN=ghp_1 gh pr list", {}},
        {"deploy --token abc now", {"Bash(deploy *)"}},
        {"curl -H 'Authorization: Bearer x' https://api.example", {"Bash(curl *)"}},
        {"git clone https://me:pw@host/r", {"Bash(git clone *)", "Bash(git *)"}},
        {"deploy --verbose now", {"Bash(deploy --verbose now)", "Bash(deploy *)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto request = shellRequest(c.command);
        // The list, the offer of "Always" and the recommendation must agree: an empty list means
        // no offer and an empty optional, so a caller has to test recommended() before reading it.
        EXPECT_EQ(texts(RuleGeneralizer::candidates(request)), c.texts);
        EXPECT_EQ(offersAlways(request), !c.texts.empty());
        EXPECT_EQ(RuleGeneralizer::recommended(request).has_value(), !c.texts.empty());
    }
    EXPECT_FALSE(RuleGeneralizer::credentialSentence().empty());
}

TEST(RuleGeneralizer, ShellCommandCandidates) {
    struct Case {
        std::string command;
        std::vector<std::string> texts;
        std::string recommended;
    };
    // The exact wording comes first with runs of spaces collapsed, then prefixes from narrow to
    // broad. A two-word prefix needs a third word and a second word that is no flag: `git commit
    // -m fix` gives `git commit *`, but `git status` and `git -C app status` go straight to `git
    // *`. One word, a leading dash or a shell operator leaves only the exact wording. The second
    // wording is recommended where there is one.
    const Case cases[] = {
        {"git commit -m fix", {"Bash(git commit -m fix)", "Bash(git commit *)", "Bash(git *)"}, "Bash(git commit *)"},
        {"git   status", {"Bash(git status)", "Bash(git *)"}, "Bash(git *)"},
        {"ls", {"Bash(ls)"}, "Bash(ls)"},
        {"npm test && npm run build", {"Bash(npm test && npm run build)"}, "Bash(npm test && npm run build)"},
        {"cat a | grep b", {"Bash(cat a | grep b)"}, "Bash(cat a | grep b)"},
        {"echo $(date)", {"Bash(echo $(date))"}, "Bash(echo $(date))"},
        {"echo hi > out", {"Bash(echo hi > out)"}, "Bash(echo hi > out)"},
        {"a || b", {"Bash(a || b)"}, "Bash(a || b)"},
        {"a; b", {"Bash(a; b)"}, "Bash(a; b)"},
        {"echo `id`", {"Bash(echo `id`)"}, "Bash(echo `id`)"},
        {"sort < in", {"Bash(sort < in)"}, "Bash(sort < in)"},
        {"git -C app status", {"Bash(git -C app status)", "Bash(git *)"}, "Bash(git *)"},
        {"-x y z", {"Bash(-x y z)"}, "Bash(-x y z)"},
        // A line break separates commands even though the subject shows it as a space.
        {"git status\nrm notes", {"Bash(git status rm notes)"}, "Bash(git status rm notes)"},
        // The engine never lets a prefix rule allow a backgrounded command, so none is offered.
        {"sleep 10 & curl x", {"Bash(sleep 10 & curl x)"}, "Bash(sleep 10 & curl x)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto request = shellRequest(c.command);
        const auto candidates = RuleGeneralizer::candidates(request);
        EXPECT_EQ(texts(candidates), c.texts);
        // front() here and the arrow on the optional below need at least one wording, and a failed
        // EXPECT above does not stop the loop. A row that expects no wording therefore belongs in
        // the credential test.
        EXPECT_TRUE(candidates.front().isExact);
        for (size_t i = 1; i < candidates.size(); ++i) EXPECT_FALSE(candidates[i].isExact);
        EXPECT_EQ(RuleGeneralizer::recommended(request)->text, c.recommended);
    }
}

TEST(RuleGeneralizer, Summaries) {
    auto commit = RuleGeneralizer::candidates(shellRequest("git commit -m fix"));
    ASSERT_EQ(commit.size(), 3u);
    EXPECT_EQ(commit[0].summary, "Only this exact command");
    EXPECT_EQ(commit[1].summary, "Any `git commit` command");
    EXPECT_EQ(commit[2].summary, "Any `git` command");

    auto edit = RuleGeneralizer::candidates(toolRequest("Edit", "/Users/me/app/src/main.js"));
    EXPECT_EQ(edit, (std::vector<RuleCandidate>{
                        {"Edit(/Users/me/app/src/main.js)", "Only this file", true},
                        {"Edit(/Users/me/app/src/*)", "Any file in src/", false},
                        {"Edit(*.js)", "Any .js file, anywhere", false},
                    }));
    EXPECT_EQ(RuleGeneralizer::recommended(toolRequest("Edit", "/Users/me/app/src/main.js"))->text,
              "Edit(/Users/me/app/src/*)");
}

TEST(RuleGeneralizer, PathCandidates) {
    struct Case {
        std::string path;
        std::vector<std::string> texts;
    };
    // A file directly under the root gets no folder wording, and a relative path gets neither
    // folder nor extension. A name without a dot, or whose only dot leads it as in `.bashrc`, gets
    // no extension. `archive.tar.gz` counts just its last part, giving `*.gz`, and the trailing
    // slash of `/a/b/` is ignored, so its folder is `/a/`.
    const Case cases[] = {
        {"/main.js", {"Edit(/main.js)", "Edit(*.js)"}},
        {"/Users/me/Makefile", {"Edit(/Users/me/Makefile)", "Edit(/Users/me/*)"}},
        {"src/main.js", {"Edit(src/main.js)"}},
        {"/a/archive.tar.gz", {"Edit(/a/archive.tar.gz)", "Edit(/a/*)", "Edit(*.gz)"}},
        {"/a/b/", {"Edit(/a/b/)", "Edit(/a/*)"}},
        {"/a/.bashrc", {"Edit(/a/.bashrc)", "Edit(/a/*)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(texts(RuleGeneralizer::candidates(toolRequest("Edit", c.path))), c.texts);
    }
    // pathCandidates() starts with the folder wording, not the exact one that candidates() puts
    // first, so front() means different things on the two lists.
    EXPECT_EQ(RuleGeneralizer::pathCandidates("Write", "/Users/me/Makefile").front().summary, "Any file in me/");
    // Any tool other than "Bash" is treated as acting on a path, and its exact summary says file.
    EXPECT_EQ(RuleGeneralizer::candidates(toolRequest("WebFetch", "https://x.example")).front().summary,
              "Only this file");
}

TEST(RuleGeneralizer, WithoutSubjectTheToolAloneIsTheOnlyCandidate) {
    auto read = RuleGeneralizer::candidates(toolRequest("Read"));
    EXPECT_EQ(read, (std::vector<RuleCandidate>{{"Read", "Any use of Read", true}}));
    const std::string mcp = "mcp__linear__create_issue";
    auto tool = RuleGeneralizer::candidates(toolRequest(mcp));
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_EQ(tool[0].text, mcp);
    // Guards the next check: if name() gave back the raw tool name, the summary could match
    // without any phrase being made.
    EXPECT_NE(ToolPhrase::name(mcp), mcp);
    EXPECT_EQ(tool[0].summary, "Any use of " + ToolPhrase::name(mcp));
    auto blank = RuleGeneralizer::candidates(shellRequest("   "));
    EXPECT_EQ(blank, (std::vector<RuleCandidate>{{"Bash()", "Any use of Bash", true}}));
}

// --- Suggestions -------------------------------------------------------------------------------

GateRecord answer(const PermissionRequest& request, GateOutcome outcome, double seconds,
                  std::optional<std::string> project = std::nullopt) {
    return GateRecord::from(request, outcome, "claude-code", std::move(project), Date{seconds});
}

// Newest first, like the log.
GateLog logOf(std::vector<GateRecord> oldestFirst) {
    // Appending one by one leaves the last element passed in at records[0], which the denial test
    // relies on to edit the newest record.
    GateLog log;
    for (auto& record : oldestFirst) log.append(std::move(record));
    return log;
}

TEST(PolicySuggestions, TwoAllowOnceAnswersGiveASuggestion) {
    auto log = logOf({answer(shellRequest("git status"), GateOutcome::allowedOnce, 10, "/a"),
                      answer(shellRequest("git  status"), GateOutcome::allowedOnce, 20, "/a")});
    // Both spellings fall into one group because spacing collapses in the rule text, which brings
    // the count to the default minimum of 2. The empty policy has no rule that could suppress it,
    // and the later record's time, 20, becomes lastSeen.
    auto suggestions = PolicySuggestions::from(log, Policy{});
    ASSERT_EQ(suggestions.size(), 1u);
    const auto& s = suggestions[0];
    EXPECT_EQ(s.kind, PolicyRuleKind::allow);
    EXPECT_EQ(s.count, 2);
    EXPECT_EQ(s.id(), "allow:Bash(git status)");
    EXPECT_EQ(s.ruleText, "Bash(git status)");
    EXPECT_EQ(s.toolName, "Bash");
    EXPECT_EQ(s.lastSeen, Date{20});
    EXPECT_EQ(s.projectRoot, "/a");
    EXPECT_EQ(s.riskReason, std::nullopt);
    EXPECT_EQ(s.candidates, (std::vector<RuleCandidate>{{"Bash(git status)", "Only this exact command", true},
                                                        {"Bash(git *)", "Any `git` command", false}}));
    EXPECT_EQ(s.recommended().text, "Bash(git *)");
}

TEST(PolicySuggestions, MixedAnswersGiveNothing) {
    std::vector<GateRecord> records;
    // Four allows are well above the minimum of 2, so the single denial is what stops the
    // suggestion: answers to one rule text must agree.
    for (int i = 0; i < 4; ++i) records.push_back(answer(shellRequest("make"), GateOutcome::allowedOnce, i));
    records.push_back(answer(shellRequest("make"), GateOutcome::denied, 9));
    EXPECT_TRUE(PolicySuggestions::from(logOf(records), Policy{}).empty());
}

TEST(PolicySuggestions, DenialsKeepTheNewestRiskReasonAndRiskyAllowsAreNeverSuggested) {
    auto denied = logOf({answer(shellRequest("sudo ls"), GateOutcome::denied, 1),
                         answer(shellRequest("sudo ls"), GateOutcome::denied, 2),
                         answer(shellRequest("sudo ls"), GateOutcome::denied, 3)});
    denied.records[0].riskReason = "newest reason";
    auto suggestions = PolicySuggestions::from(denied, Policy{});
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].kind, PolicyRuleKind::deny);
    EXPECT_EQ(suggestions[0].count, 3);
    EXPECT_EQ(suggestions[0].riskReason, "newest reason");
    EXPECT_EQ(suggestions[0].id(), "deny:Bash(sudo ls)");

    auto allowed = logOf({answer(shellRequest("sudo ls"), GateOutcome::allowedOnce, 1),
                          answer(shellRequest("sudo ls"), GateOutcome::allowedOnce, 2),
                          answer(shellRequest("sudo ls"), GateOutcome::allowedOnce, 3)});
    // Same command and same count as the denials above, which did give a suggestion; just the
    // outcome differs. A risky command can thus be suggested for denial but not for allowing.
    EXPECT_TRUE(PolicySuggestions::from(allowed, Policy{}).empty());
}

TEST(PolicySuggestions, RulesOfTheSameKindSuppressASuggestion) {
    auto log = logOf({answer(shellRequest("git status"), GateOutcome::allowedOnce, 1),
                      answer(shellRequest("git status"), GateOutcome::allowedOnce, 2)});
    // A prefix rule and a rule for the whole tool both cover `git status`. The deny rule covers it
    // as well but is of the other kind, so the allow suggestion remains.
    EXPECT_TRUE(PolicySuggestions::from(log, PolicyParser::parse("allow:\n  - Bash(git *)\n")).empty());
    EXPECT_TRUE(PolicySuggestions::from(log, PolicyParser::parse("allow:\n  - Bash\n")).empty());
    EXPECT_EQ(PolicySuggestions::from(log, PolicyParser::parse("deny:\n  - Bash(git *)\n")).size(), 1u);
}

// Suggestions agree with the engine: an allow rule that the engine would not apply to a chained
// command does not count as covering it.
TEST(PolicySuggestions, AnAllowRuleCoversOnlyWhatTheEngineWouldAllow) {
    auto log = logOf({answer(shellRequest("git log x; ls"), GateOutcome::allowedOnce, 1),
                      answer(shellRequest("git log x; ls"), GateOutcome::allowedOnce, 2)});
    // The command starts with `git log `, so a plain prefix comparison would call it covered; the
    // `;` is what keeps the rule from applying.
    auto suggestions = PolicySuggestions::from(log, PolicyParser::parse("allow:\n  - Bash(git log *)\n"));
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].ruleText, "Bash(git log x; ls)");
    EXPECT_EQ(texts(suggestions[0].candidates), (std::vector<std::string>{"Bash(git log x; ls)"}));
}

TEST(PolicySuggestions, OnlyOneOffAnswersCount) {
    std::vector<GateRecord> records;
    for (GateOutcome outcome :
         {GateOutcome::alwaysAllowed, GateOutcome::deferred, GateOutcome::autoAllowed, GateOutcome::autoDenied}) {
        for (int i = 0; i < 3; ++i) records.push_back(answer(shellRequest("make"), outcome, i));
    }
    // The explicit minimum of 0 rules out a low count as the reason for the empty result: three
    // records of each outcome are there, and none of them is a one-off answer.
    EXPECT_TRUE(PolicySuggestions::from(logOf(records), Policy{}, 0).empty());
}

TEST(PolicySuggestions, SortedByCountThenLastSeen) {
    std::vector<GateRecord> records;
    // `late` and `early` tie at 5 and are split by last seen, 54 against 14. `two` has the latest
    // time, 101, but comes last with its count of 2. Denials and allows are ranked together.
    for (int i = 0; i < 2; ++i) records.push_back(answer(shellRequest("two"), GateOutcome::allowedOnce, 100 + i));
    for (int i = 0; i < 5; ++i) records.push_back(answer(shellRequest("early"), GateOutcome::allowedOnce, 10 + i));
    for (int i = 0; i < 5; ++i) records.push_back(answer(shellRequest("late"), GateOutcome::denied, 50 + i));
    auto suggestions = PolicySuggestions::from(logOf(records), Policy{});
    ASSERT_EQ(suggestions.size(), 3u);
    EXPECT_EQ(suggestions[0].ruleText, "Bash(late)");
    EXPECT_EQ(suggestions[1].ruleText, "Bash(early)");
    EXPECT_EQ(suggestions[2].ruleText, "Bash(two)");
    EXPECT_EQ(suggestions[1].lastSeen, Date{14});
}

TEST(PolicySuggestions, MinimumCount) {
    auto two = logOf({answer(shellRequest("make"), GateOutcome::allowedOnce, 1),
                      answer(shellRequest("make"), GateOutcome::allowedOnce, 2)});
    EXPECT_TRUE(PolicySuggestions::from(two, Policy{}, 3).empty());
    auto one = logOf({answer(shellRequest("make"), GateOutcome::allowedOnce, 1)});
    EXPECT_EQ(PolicySuggestions::from(one, Policy{}, 1).size(), 1u);
    EXPECT_EQ(PolicySuggestions::from(one, Policy{}, 0).size(), 1u);
    EXPECT_TRUE(PolicySuggestions::from(one, Policy{}).empty());
    EXPECT_EQ(PolicySuggestions::defaultMinimumCount, 2);
}

TEST(PolicySuggestions, SoleProject) {
    auto at = [](std::optional<std::string> root) {
        return answer(shellRequest("make"), GateOutcome::allowedOnce, 1, std::move(root));
    };
    // A project is returned only if the records all name the same one. One record without a root
    // is enough to lose it, and an empty list gives none either.
    EXPECT_EQ(PolicySuggestions::soleProject({at("/a"), at("/a")}), "/a");
    EXPECT_EQ(PolicySuggestions::soleProject({at("/a"), at("/b")}), std::nullopt);
    EXPECT_EQ(PolicySuggestions::soleProject({at("/a"), at(std::nullopt)}), std::nullopt);
    EXPECT_EQ(PolicySuggestions::soleProject({at(std::nullopt), at(std::nullopt)}), std::nullopt);
    EXPECT_EQ(PolicySuggestions::soleProject({}), std::nullopt);
}

TEST(PolicySuggestion, RecommendedFallsBackToTheRuleText) {
    PolicySuggestion suggestion;
    suggestion.ruleText = "Bash(x)";
    // With no candidates the rule text stands in, marked exact and with an empty summary. The
    // candidate set next has the same text, so its summary is what shows that it is used instead.
    EXPECT_EQ(suggestion.recommended(), (RuleCandidate{"Bash(x)", "", true}));
    suggestion.candidates = {{"Bash(x)", "Only this exact command", true}};
    EXPECT_EQ(suggestion.recommended().summary, "Only this exact command");
}

}  // namespace
}  // namespace corvane
