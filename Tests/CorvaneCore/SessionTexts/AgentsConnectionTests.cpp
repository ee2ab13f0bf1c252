/*
 * Covers three small decisions about agents and terminals, with the sentences that go with them.
 * AgentsConnection sorts hook links into connected names and blocked links and words the empty
 * state from them. TerminalTrouble turns a script error number into a cause and a message.
 * AgentsPresence decides whether agents are shown, from an explicit choice or else from the hook
 * statuses. Sentences are compared in full, so a change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "SessionTexts/AgentsConnection.hpp"
#include "SessionTexts/AgentsPresence.hpp"
#include "SessionTexts/TerminalTrouble.hpp"

using namespace corvane;
using Link = AgentsConnection::Link;

namespace {

Link link(std::string name, HookInstallStatus status) {
    return Link{std::move(name), std::move(status), "/home/me/.config/" + name};
}

}  // namespace

TEST(AgentsConnection, SortsLinksIntoConnectedAndBlocked) {
    // A link that isn't installed lands in neither list, so Codex leaves no trace in this result.
    AgentsConnection one(
        {link("Claude Code", HookInstallStatus::installed()), link("Codex", HookInstallStatus::notInstalled())});
    EXPECT_EQ(one.connected, std::vector<std::string>{"Claude Code"});
    EXPECT_TRUE(one.blocked.empty());
    EXPECT_FALSE(one.isNothingConnected());
    EXPECT_EQ(one.emptyLine(),
              "Claude Code is connected. Start it in any terminal and it shows up here, with anything it asks.");

    AgentsConnection both(
        {link("Claude Code", HookInstallStatus::installed()), link("Codex", HookInstallStatus::installed())});
    // Two names change the verb to are and the pronoun to either.
    EXPECT_EQ(both.emptyLine(),
              "Claude Code and Codex are connected. Start either in any terminal and it shows up here, with anything "
              "it asks.");

    // A conflict counts as something to report: no agent is connected here, yet isNothingConnected
    // is false. The cases further down where it is true leave both lists empty.
    auto conflict = link("Codex", HookInstallStatus::conflict("hook lines outside the managed block"));
    AgentsConnection blocked({link("Claude Code", HookInstallStatus::notInstalled()), conflict});
    EXPECT_TRUE(blocked.connected.empty());
    EXPECT_EQ(blocked.blocked, std::vector<Link>{conflict});
    EXPECT_FALSE(blocked.isNothingConnected());
    // Passing the two lists directly, names first and blocked links second, must give the same
    // value as sorting the links.
    EXPECT_EQ(blocked, AgentsConnection({}, {conflict}));
    EXPECT_NE(blocked, AgentsConnection({"Codex"}, {}));

    EXPECT_TRUE(AgentsConnection({link("Claude Code", HookInstallStatus::notInstalled()),
                                  link("Codex", HookInstallStatus::notInstalled())})
                    .isNothingConnected());
    EXPECT_TRUE(AgentsConnection(std::vector<Link>{}).isNothingConnected());
}

TEST(AgentsConnection, JoinsNames) {
    EXPECT_EQ(AgentsConnection::names({}), "");
    EXPECT_EQ(AgentsConnection::names({"Claude Code"}), "Claude Code");
    EXPECT_EQ(AgentsConnection::names({"A", "B"}), "A and B");
    // The word and joins just the last pair, with no comma before it.
    EXPECT_EQ(AgentsConnection::names({"A", "B", "C"}), "A, B and C");
}

TEST(AgentsConnection, BlockedSentence) {
    EXPECT_EQ(AgentsConnection::blockedSentence(link("Codex", HookInstallStatus::conflict("x"))),
              "Codex can't connect yet. Its settings file already has Corvane lines that Corvane didn't add, so it "
              "leaves them alone. Delete those lines, then connect again.");
}

TEST(TerminalTrouble, FromScriptErrorNumber) {
    auto notAllowed = TerminalTrouble::from(TerminalTrouble::notPermittedCode, "Terminal");
    EXPECT_EQ(notAllowed, TerminalTrouble::notAllowed("Terminal"));
    EXPECT_TRUE(notAllowed.opensAutomationSettings());
    EXPECT_EQ(notAllowed.app(), "Terminal");
    EXPECT_EQ(notAllowed.sentence(),
              "Corvane isn't allowed to control Terminal. Allow it to raise windows in your desktop's window settings, "
              "then try again.");

    // Zero lands in the general case too, so from doesn't read it as success; call it once
    // something has failed.
    for (int code : {-1728, 0, 1, -1744}) {
        SCOPED_TRACE(code);
        auto trouble = TerminalTrouble::from(code, "iTerm");
        EXPECT_EQ(trouble, TerminalTrouble::didNotOpen("iTerm"));
        EXPECT_FALSE(trouble.opensAutomationSettings());
        EXPECT_EQ(trouble.sentence(), "iTerm didn't respond, so nothing opened. Check it's working, then try again.");
    }
}

TEST(AgentsPresence, BasisAndResolveAgree) {
    using Basis = AgentsPresence::Basis;
    auto installed = HookInstallStatus::installed();
    auto notInstalled = HookInstallStatus::notInstalled();
    auto conflict = HookInstallStatus::conflict("x");
    // An explicit choice wins even against the hooks, and isDerived is then false. Without one, a
    // single installed or conflicting hook is enough to show agents, while an empty list counts as
    // no hooks.
    struct Case {
        const char* name;
        std::optional<bool> choice;
        std::vector<HookInstallStatus> statuses;
        Basis expected;
        bool shows;
        bool derived;
    } cases[] = {
        {"chosen no beats installed hooks", false, {installed}, {Basis::Chosen{false}}, false, false},
        {"chosen yes without hooks", true, {notInstalled}, {Basis::Chosen{true}}, true, false},
        {"only a conflict counts as hooks",
         std::nullopt,
         {notInstalled, conflict},
         {Basis::HooksInstalled{}},
         true,
         true},
        {"installed", std::nullopt, {installed, notInstalled}, {Basis::HooksInstalled{}}, true, true},
        {"no statuses", std::nullopt, {}, {Basis::NoHooksInstalled{}}, false, true},
        {"none installed", std::nullopt, {notInstalled, notInstalled}, {Basis::NoHooksInstalled{}}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto basis = AgentsPresence::basis(c.choice, c.statuses);
        EXPECT_EQ(basis, c.expected);
        EXPECT_EQ(basis.showsAgents(), c.shows);
        EXPECT_EQ(basis.isDerived(), c.derived);
        // resolve gives the bare answer and basis the reason behind it, so the two have to stay in
        // step for the same inputs.
        EXPECT_EQ(AgentsPresence::resolve(c.choice, c.statuses), c.shows);
    }
}
