/*
 * Pins down the short texts, counts and flags that SessionRowRules derives from an AgentSession or
 * a rate-limit window. Most tests walk a table of inputs and expected results. The moment to
 * measure against is passed in as a Date, which keeps ages and reset checks independent of the
 * real clock. The duration rules checked on plain seconds come back in the ages and the meta line,
 * so a change to the rounding shows up in several tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SessionRules/SessionRowRules.hpp"
#include "SessionTexts/SessionCardText.hpp"

using namespace corvane;

namespace {

// Leaves the start time, terminal, replies, prompt and pending items unset, and tests below count
// on those gaps. The lastActivity value is just a fixed anchor from which other moments are
// offset.
AgentSession session(SessionStatus status) {
    AgentSession s;
    s.id = "s1";
    s.agent = AgentKind::claudeCode;
    s.projectName = "corvane";
    s.status = status;
    s.lastActivity = Date{1'000'000};
    return s;
}

TEST(SessionRowRulesTest, OnlyADoneSessionWithNothingLeftIsRetired) {
    PermissionRequest request;
    request.id = "r1";
    request.toolName = "Bash";
    QuestionReceipt receipt;
    const struct {
        SessionStatus status;
        bool request;
        bool receipt;
        bool retired;
    } cases[] = {
        {SessionStatus::done, false, false, true},      {SessionStatus::done, true, false, false},
        {SessionStatus::done, false, true, false},      {SessionStatus::idle, false, false, false},
        {SessionStatus::error, false, false, false},    {SessionStatus::running, false, false, false},
        {SessionStatus::starting, false, false, false}, {SessionStatus::waitingQuestion, false, false, false},
    };
    for (const auto& c : cases) {
        AgentSession s = session(c.status);
        // Both fields stay empty unless the row asks for them, so a single leftover is what holds
        // back the done sessions in rows two and three.
        if (c.request) s.pendingPermission = request;
        if (c.receipt) s.questionReceipt = receipt;
        EXPECT_EQ(SessionRowRules::isRetired(s), c.retired) << toString(c.status) << c.request << c.receipt;
    }
}

// Seconds round down to whole minutes with a floor of one minute, and a smaller unit that comes to
// zero is left out. For 8100, two hours take 7200 and the remaining 900 make 15 minutes, giving
// 2h15m; 3599 stays at 59m because the last 59 seconds are dropped. NaN and negative infinity fall
// to the floor, as negative spans do.
TEST(SessionRowRulesTest, AgesAcrossUnitChangesAndBadSpans) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {30, "1m"},
        {119, "1m"},
        {120, "2m"},
        {3599, "59m"},
        {3600, "1h"},
        {3660, "1h1m"},
        {8100, "2h15m"},
        {86399, "23h59m"},
        {86400, "1d"},
        {90000, "1d1h"},
        {172800, "2d"},
        {-500, "1m"},
        {nan, "1m"},
        {-inf, "1m"},
        // A date years in the future or past is clamped to a hundred years.
        {inf, "36525d"},
        {1e300, "36525d"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionRowRules::compactDuration(c.seconds), c.text) << c.seconds;

    const AgentSession s = session(SessionStatus::done);
    EXPECT_EQ(SessionRowRules::age(s, s.lastActivity.addingSeconds(7 * 60 + 5)), "7m ago");
    // A now that lies before the last activity gives a negative span, which reads as one minute.
    EXPECT_EQ(SessionRowRules::age(s, s.lastActivity.addingSeconds(-90)), "1m ago");
}

TEST(SessionRowRulesTest, PillWordAndToneFollowTheShownStatus) {
    const struct {
        SessionStatus status;
        const char* word;
        StatusTone tone;
    } cases[] = {
        {SessionStatus::starting, "Starting", StatusTone::running},
        {SessionStatus::running, "Working", StatusTone::running},
        {SessionStatus::needsAttention, "Needs you", StatusTone::needs},
        {SessionStatus::waitingQuestion, "Needs you", StatusTone::needs},
        {SessionStatus::idle, "Your turn", StatusTone::done},
        {SessionStatus::done, "Finished", StatusTone::done},
        {SessionStatus::error, "Error", StatusTone::danger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SessionRowRules::pill(session(c.status)), (SessionRowRules::Pill{c.word, c.tone})) << c.word;
    // A running session that asks in its terminal needs the person.
    AgentSession asking = session(SessionStatus::running);
    // The stored status stays running; the summary alone moves the pill to another word and tone.
    asking.lastSummary = std::string(SessionCardText::handedBack);
    EXPECT_EQ(SessionRowRules::pill(asking), (SessionRowRules::Pill{"Needs you", StatusTone::needs}));
}

TEST(SessionRowRulesTest, ShortNamesCountsAndPercentages) {
    EXPECT_EQ(SessionRowRules::shortName(AgentKind::claudeCode), "Claude");
    EXPECT_EQ(SessionRowRules::shortName(AgentKind::codex), "Codex");
    EXPECT_EQ(SessionRowRules::shortName(AgentKind::cursor), "Cursor");
    EXPECT_EQ(SessionRowRules::shortName(AgentKind::unknown), "Agent");

    // No changes at all is an empty optional, not 0, while one zero side still gives the other
    // side's count.
    EXPECT_EQ(SessionRowRules::changedCount(0, 0), std::nullopt);
    EXPECT_EQ(SessionRowRules::changedCount(0, 3), 3);
    EXPECT_EQ(SessionRowRules::changedCount(2, 3), 5);
    EXPECT_EQ(SessionRowRules::changedCount(4, 0), 4);

    // A value outside 0 to 100 gives a dash and isn't pulled back to the limit, as 100.5 shows.
    // Values in range go to the nearest whole number.
    const struct {
        double used;
        const char* text;
    } cases[] = {
        {0, "0%"},
        {41.6, "42%"},
        {100, "100%"},
        {100.5, "—"},
        {-1, "—"},
        {std::numeric_limits<double>::quiet_NaN(), "—"},
        {std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionRowRules::percentage(c.used), c.text) << c.used;
}

TEST(SessionRowRulesTest, UsageTileFiguresFollowTheWindowAndItsReset) {
    const Date now{2'000'000};
    using Figure = SessionRowRules::UsageFigure;
    // A reset that has passed outranks the percentage: 73 is a valid figure, yet it gives a dash
    // once now reaches the reset moment. One second earlier the window still counts, and 99.5
    // rounds up to 100%. A missing window and an unusable number both show a dash, but the number
    // carries no note.
    const struct {
        std::optional<RateLimitWindow> window;
        Figure figure;
    } cases[] = {
        {std::nullopt, {"—", "no figure yet"}},
        {RateLimitWindow{41.5, std::nullopt}, {"42%", std::nullopt}},
        {RateLimitWindow{99.5, now.addingSeconds(1)}, {"100%", std::nullopt}},
        {RateLimitWindow{0.4, now.addingSeconds(3600)}, {"0%", std::nullopt}},
        // The reset moment itself counts as reset.
        {RateLimitWindow{73, now}, {"—", "limit has reset"}},
        {RateLimitWindow{73, now.addingSeconds(-60)}, {"—", "limit has reset"}},
        {RateLimitWindow{std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {"—", std::nullopt}},
        {RateLimitWindow{1e300, std::nullopt}, {"—", std::nullopt}},
    };
    for (const auto& c : cases) {
        const Figure figure = SessionRowRules::usageFigure(c.window, now);
        EXPECT_EQ(figure.value, c.figure.value) << (c.window ? c.window->usedPercentage : -1);
        EXPECT_EQ(figure.note, c.figure.note) << (c.window ? c.window->usedPercentage : -1);
    }
}

}  // namespace

namespace {

TEST(SessionRowRulesTest, MetaLineHintAndLastMessage) {
    AgentSession s = session(SessionStatus::running);
    const Date start = s.lastActivity;
    // No start, no terminal, no replies: the duration alone, raised to a minute.
    EXPECT_EQ(SessionRowRules::meta(s, start.addingSeconds(5)), "1m");
    EXPECT_EQ(SessionRowRules::jumpHint(s), "Open terminal");
    // The span runs from startedAt once it is set, not from lastActivity, so 3600 plus 900 seconds
    // read 1h15m.
    s.startedAt = start.addingSeconds(-3600);
    s.terminal = TerminalInfo{"iTerm.app", {}, {}, {}};
    s.turns = 1;
    EXPECT_EQ(SessionRowRules::meta(s, start.addingSeconds(900)), "iTerm \u00B7 1h15m \u00B7 1 reply");
    s.turns = 4;
    EXPECT_EQ(SessionRowRules::meta(s, start.addingSeconds(86400)), "iTerm \u00B7 1d1h \u00B7 4 replies");
    EXPECT_EQ(SessionRowRules::jumpHint(s), "Open in iTerm");
    // The placeholder name of an unknown terminal is no name.
    s.terminal = TerminalInfo{"terminal", {}, {}, {}};
    EXPECT_EQ(SessionRowRules::meta(s, start), "1h \u00B7 4 replies");

    EXPECT_EQ(SessionRowRules::lastMessage(s), std::nullopt);
    s.lastPrompt = "fix the build";
    EXPECT_EQ(SessionRowRules::lastMessage(s), (SessionRowRules::LastMessage{"You:", "fix the build"}));
    // With no response yet, the last message already is the prompt, so a separate prompt line
    // would repeat it.
    EXPECT_FALSE(SessionRowRules::showsPromptLine(s, true, false));
    s.lastResponse = "Done.";
    s.agent = AgentKind::codex;
    // The response wins over the prompt when both exist, and its prefix is the agent's short name.
    EXPECT_EQ(SessionRowRules::lastMessage(s), (SessionRowRules::LastMessage{"Codex:", "Done."}));
    EXPECT_TRUE(SessionRowRules::showsPromptLine(s, true, false));
    EXPECT_FALSE(SessionRowRules::showsPromptLine(s, false, false));
    EXPECT_FALSE(SessionRowRules::showsPromptLine(s, true, true));
}

}  // namespace
