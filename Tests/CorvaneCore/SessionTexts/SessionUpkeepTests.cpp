/*
 * Checks two independent pieces of session upkeep: the tracker that decides when a session's
 * process counts as dead, and the planner that picks how to bring its terminal forward. The
 * tracker carries miss counts from one update to the next, so its tests depend on the order of the
 * calls. The planner is checked as a plain function from a session to a strategy, through a table
 * of cases.
 */
#include <gtest/gtest.h>

#include "SessionTexts/LivenessTracker.hpp"
#include "SessionTexts/TerminalJumpPlanner.hpp"

using namespace corvane;

namespace {

using Observations = std::map<std::string, bool>;
using Ids = std::vector<std::string>;

}  // namespace

TEST(LivenessTracker, DeclaresDeathOnlyAfterConsecutiveMisses) {
    LivenessTracker tracker(2);
    EXPECT_EQ(tracker.update({{"a", false}, {"b", true}}), Ids{});
    // Only sessions with a current miss have an entry; b was seen alive and is not stored.
    EXPECT_EQ(tracker.misses, (std::map<std::string, int64_t>{{"a", 1}}));
    EXPECT_EQ(tracker.update({{"a", false}, {"b", true}}), Ids{"a"});
    // The second miss in a row reaches the limit of 2, and the entry is dropped as the id is
    // returned, so the same death is not reported again on the next pass.
    EXPECT_TRUE(tracker.misses.empty());
    // Declared dead, a session still observed starts again from no misses.
    EXPECT_EQ(tracker.update({{"a", false}}), Ids{});
}

TEST(LivenessTracker, AliveOrUnobservedPassesResetTheCount) {
    LivenessTracker tracker(2);
    tracker.update({{"a", false}});
    tracker.update({{"a", true}});
    // Miss, alive, miss leaves a count of 1, not 2, because the pass in between cleared it.
    EXPECT_EQ(tracker.update({{"a", false}}), Ids{});

    LivenessTracker absent(2);
    absent.update({{"a", false}});
    // Leaving a out of a pass has the same effect as seeing it alive: its count is forgotten.
    absent.update({{"b", true}});
    EXPECT_EQ(absent.update({{"a", false}}), Ids{});

    LivenessTracker emptied(2);
    emptied.update({{"a", false}, {"b", false}});
    // A pass with no observations clears all counts and declares nobody dead, although both
    // sessions had missed once.
    EXPECT_EQ(emptied.update({}), Ids{});
    EXPECT_TRUE(emptied.misses.empty());
}

TEST(LivenessTracker, SmallLimitsKillOnTheFirstMiss) {
    // Limits of zero and below behave like 1, so a session that is seen alive is never declared
    // dead by them.
    for (int64_t limit : {1, 0, -3}) {
        SCOPED_TRACE(limit);
        LivenessTracker tracker(limit);
        EXPECT_EQ(tracker.update({{"x", false}, {"y", true}}), Ids{"x"});
        EXPECT_TRUE(tracker.misses.empty());
    }
}

TEST(LivenessTracker, DeadIdsComeBackInAscendingOrder) {
    // The order is by character code, which puts the capital in "Alpha" before the lower-case
    // letters. The sorting is visible here because zeta is listed first.
    LivenessTracker tracker(1);
    EXPECT_EQ(tracker.update({{"zeta", false}, {"Alpha", false}, {"beta", false}, {"gamma", true}}),
              (Ids{"Alpha", "beta", "zeta"}));
    // With the dead removed and gamma alive, the tracker equals a fresh one, so no count is left
    // behind.
    EXPECT_EQ(tracker, LivenessTracker(1));
}

namespace {

// Sets just the two members that the cases vary, plus an id; the rest keep their defaults.
AgentSession withTerminal(std::optional<TerminalInfo> terminal, std::optional<JumpTarget> target = std::nullopt) {
    AgentSession s;
    s.id = "s";
    s.terminal = std::move(terminal);
    s.jumpTarget = std::move(target);
    return s;
}

TerminalInfo terminal(std::string app, std::optional<std::string> tty = std::nullopt,
                      std::optional<std::string> sessionID = std::nullopt) {
    return TerminalInfo{std::move(app), std::move(tty), std::move(sessionID), std::nullopt};
}

JumpTarget target(std::optional<std::string> pane, std::optional<std::string> tty = std::nullopt) {
    JumpTarget t;
    t.tmuxPane = std::move(pane);
    t.tty = std::move(tty);
    return t;
}

}  // namespace

// A pane in the jump target decides first, even an empty one. Otherwise the terminal's program
// name is matched with exact case, so "iterm.app" is merely activated while "iTerm.app" gets its
// own strategy. The tty of the jump target is not used: "/dev/x" appears in no expected result.
// The tmux program needs a session id to become a pane jump and is otherwise activated by name.
TEST(TerminalJumpPlanner, StrategyTable) {
    using S = JumpStrategy;
    struct Case {
        const char* name;
        AgentSession session;
        JumpStrategy expected;
    } cases[] = {
        {"tmux pane wins over any terminal",
         withTerminal(terminal("iTerm.app", "/dev/ttys001", "w0t0p0"), target("%7")),
         {S::Tmux{"%7"}}},
        {"tmux pane without terminal", withTerminal(std::nullopt, target("%1")), {S::Tmux{"%1"}}},
        {"empty pane still counts", withTerminal(std::nullopt, target("")), {S::Tmux{""}}},
        {"target without pane falls through",
         withTerminal(terminal("Apple_Terminal", "/dev/ttys002"), target(std::nullopt, "/dev/x")),
         {S::TerminalApp{"/dev/ttys002"}}},
        {"target without pane and no terminal",
         withTerminal(std::nullopt, target(std::nullopt, "/dev/x")),
         {S::None{}}},
        {"nothing known", withTerminal(std::nullopt), {S::None{}}},
        {"tmux with session id", withTerminal(terminal("tmux", std::nullopt, "%3")), {S::Tmux{"%3"}}},
        {"tmux without session id", withTerminal(terminal("tmux")), {S::Activate{"tmux"}}},
        {"iTerm with both",
         withTerminal(terminal("iTerm.app", "/dev/ttys004", "w0t1p0:ABC")),
         {S::Iterm{"/dev/ttys004", "w0t1p0:ABC"}}},
        {"iTerm with neither", withTerminal(terminal("iTerm.app")), {S::Iterm{std::nullopt, std::nullopt}}},
        {"Terminal without tty", withTerminal(terminal("Apple_Terminal")), {S::TerminalApp{std::nullopt}}},
        {"placeholder program", withTerminal(terminal("terminal")), {S::Activate{"terminal"}}},
        {"lower-case iterm", withTerminal(terminal("iterm.app", "/dev/ttys005")), {S::Activate{"iterm.app"}}},
        {"other program", withTerminal(terminal("WezTerm")), {S::Activate{"WezTerm"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TerminalJumpPlanner::plan(c.session), c.expected);
    }
}
