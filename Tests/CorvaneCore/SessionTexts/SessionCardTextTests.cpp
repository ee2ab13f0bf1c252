/*
 * Checks the wording on a session's card: title, place, status pill, activity line and the card
 * for a question asked in the agent's terminal. SessionCardText derives these from one
 * AgentSession, and they affect each other: a summary that asks for the person changes the pill,
 * and a terminal card takes the activity line away when both would say the same. Several tests
 * change one session step by step, so the order of assignments matters there. TerminalName is
 * checked last, for readable app names like those in the card headings.
 */
#include <gtest/gtest.h>

#include <array>

#include "SessionTexts/SessionCardText.hpp"

using namespace corvane;

namespace {

AgentSession session(SessionStatus status = SessionStatus::running) {
    AgentSession s;
    s.id = "s1";
    s.agent = AgentKind::claudeCode;
    s.projectName = "corvane";
    s.status = status;
    s.lastActivity = Date{1000};
    return s;
}

PermissionRequest request() {
    PermissionRequest r;
    r.id = "r1";
    r.toolName = "Bash";
    r.summary = "Run shell command";
    r.createdAt = Date{1000};
    return r;
}

}  // namespace

TEST(SessionCardText, TitleWaitsUntilTheSessionMovesOn) {
    auto s = session();
    // A title equal to the only prompt so far adds nothing, so the project name stands in. A
    // reply, a response or an explicit title lets the title through, and so does having no last
    // prompt to compare with.
    s.title = "Fix the login";
    s.lastPrompt = "Fix the login";
    EXPECT_EQ(SessionCardText::title(s), "corvane");  // title from the first prompt only
    s.turns = 1;
    EXPECT_EQ(SessionCardText::title(s), "Fix the login");
    // Replies go back to zero so that the response alone has to release the title.
    s.turns = 0;
    s.lastResponse = "Done.";
    EXPECT_EQ(SessionCardText::title(s), "Fix the login");
    s.lastResponse.reset();
    s.titleExplicit = true;
    EXPECT_EQ(SessionCardText::title(s), "Fix the login");
    s.titleExplicit = false;
    EXPECT_EQ(SessionCardText::title(s), "corvane");
    s.lastPrompt.reset();
    EXPECT_EQ(SessionCardText::title(s), "Fix the login");
    // An empty title counts as none, even where a filled one was just shown.
    s.title = "";
    EXPECT_EQ(SessionCardText::title(s), "corvane");
}

TEST(SessionCardText, PlaceFallsBackFromProjectToFolderToAgent) {
    // The name session is treated as a placeholder, and the match is case-sensitive, since Session
    // in the last row is kept. A folder path gives its last part, with a trailing slash ignored; a
    // bare / has no such part, so the agent's name is next.
    struct Case {
        std::string projectName;
        std::optional<std::string> cwd;
        AgentKind agent;
        const char* expected;
    } cases[] = {
        {"corvane", "/x/y", AgentKind::claudeCode, "corvane"},
        {"session", "/Users/me/src/app/", AgentKind::claudeCode, "app"},
        {"", "/Users/me/src/app", AgentKind::codex, "app"},
        {"session", "/", AgentKind::claudeCode, "Claude Code"},
        {"session", "", AgentKind::codex, "Codex"},
        {"session", std::nullopt, AgentKind::cursor, "Cursor"},
        {"", std::nullopt, AgentKind::unknown, "Agent"},
        {"Session", std::nullopt, AgentKind::unknown, "Session"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto s = session();
        s.projectName = c.projectName;
        s.cwd = c.cwd;
        s.agent = c.agent;
        EXPECT_EQ(SessionCardText::place(s), c.expected);
    }
}

TEST(SessionCardText, PillStatusAndWords) {
    auto s = session(SessionStatus::running);
    s.lastSummary = "  Claude needs your permission to use Bash ";
    EXPECT_TRUE(SessionCardText::asksInItsTerminal(s));
    EXPECT_EQ(SessionCardText::pillStatus(s), SessionStatus::needsAttention);
    EXPECT_EQ(word(SessionCardText::pillStatus(s)), "Needs you");

    s.lastSummary = std::string(SessionCardText::handedBack);
    EXPECT_EQ(SessionCardText::pillStatus(s), SessionStatus::needsAttention);

    s.lastSummary = "Reading report.txt";
    EXPECT_FALSE(SessionCardText::asksInItsTerminal(s));
    EXPECT_EQ(SessionCardText::pillStatus(s), SessionStatus::running);

    // A status that already waits for the person is kept as it is, even with a summary that would
    // change a running session.
    auto waiting = session(SessionStatus::waitingQuestion);
    waiting.lastSummary = "Claude needs your permission";
    EXPECT_EQ(SessionCardText::pillStatus(waiting), SessionStatus::waitingQuestion);
    EXPECT_EQ(word(SessionStatus::waitingQuestion), "Needs you");

    struct Case {
        SessionStatus status;
        const char* word;
    } words[] = {
        {SessionStatus::starting, "Starting"},
        {SessionStatus::running, "Working"},
        {SessionStatus::needsAttention, "Needs you"},
        {SessionStatus::waitingQuestion, "Needs you"},
        {SessionStatus::idle, "Your turn"},
        {SessionStatus::done, "Finished"},
        {SessionStatus::error, "Error"},
    };
    for (const auto& c : words) EXPECT_EQ(word(c.status), c.word);
}

TEST(SessionCardText, RestatesState) {
    // Case is ignored, and spaces, dots, ellipses and similar marks are trimmed from the ends
    // before the comparison. What remains has to be a word for the given status: running passes
    // beside Working, but Working under starting doesn't, and Working on it has text left over.
    struct Case {
        const char* text;
        SessionStatus status;
        bool expected;
    } cases[] = {
        {"Working\u2026", SessionStatus::running, true},
        {" running! ", SessionStatus::running, true},
        {"\u00B7 Working.", SessionStatus::running, true},
        {"Working on it", SessionStatus::running, false},
        {"Starting", SessionStatus::running, false},
        {"Starting\u2026", SessionStatus::starting, true},
        {"needs you!", SessionStatus::needsAttention, true},
        {"Your turn.", SessionStatus::idle, true},
        {"Finished", SessionStatus::done, true},
        {"error", SessionStatus::error, true},
        {"Working", SessionStatus::starting, false},
        {"Working\n", SessionStatus::running, false},  // a line break is not trimmed here
        {"\u00A0Working\u00A0", SessionStatus::running, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SessionCardText::restatesState(c.text, c.status), c.expected);
    }
}

TEST(SessionCardText, ActivityLine) {
    auto s = session(SessionStatus::running);
    s.lastSummary = "Working\u2026";
    EXPECT_EQ(SessionCardText::activity(s), std::nullopt);
    // Unlike restatesState, this trims the line break as well.
    s.lastSummary = "  Reading report.txt\n";
    EXPECT_EQ(SessionCardText::activity(s), "Reading report.txt");
    s.lastSummary = "   ";
    EXPECT_EQ(SessionCardText::activity(s), std::nullopt);

    // A resting session shows no activity, even with a summary that would show while running.
    for (auto resting : {SessionStatus::idle, SessionStatus::done}) {
        auto r = session(resting);
        r.lastSummary = "Reading report.txt";
        EXPECT_EQ(SessionCardText::activity(r), std::nullopt);
    }
}

TEST(SessionCardText, HandedBackActivityDependsOnTheReceipt) {
    auto s = session(SessionStatus::running);
    s.lastSummary = std::string(SessionCardText::handedBack);
    // An ignored question hides the line, while an exited agent or no receipt at all lets it show.
    s.questionReceipt = QuestionReceipt{"Which one?", std::nullopt, QuestionReceipt::Reason::ignored, Date{1}};
    EXPECT_EQ(SessionCardText::activity(s), std::nullopt);
    s.questionReceipt->reason = QuestionReceipt::Reason::agentExited;
    EXPECT_EQ(SessionCardText::activity(s), "Asking in its terminal instead");
    s.questionReceipt.reset();
    EXPECT_EQ(SessionCardText::activity(s), "Asking in its terminal instead");
}

TEST(SessionCardText, TerminalAskCard) {
    auto s = session(SessionStatus::running);
    // The stored prefix up to the middle dot is removed, so the card's body holds just the
    // question.
    s.pendingQuestion = "Approve in terminal \u00B7 Run the migration?";
    s.terminal = TerminalInfo{"Apple_Terminal", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(SessionCardText::terminalAsk(s),
              (SessionCardText::TerminalAsk{"Claude Code is asking in Terminal", "Run the migration?"}));

    // This placeholder is no usable name, so the heading falls back to general words.
    s.terminal->app = "terminal";
    EXPECT_EQ(SessionCardText::terminalAsk(s)->heading, "Claude Code is asking in its terminal");

    s.terminal.reset();
    // The jump target is a second source for the app name, used here once the terminal is gone.
    s.jumpTarget = JumpTarget{};
    s.jumpTarget->terminalApp = "iTerm.app";
    EXPECT_EQ(SessionCardText::terminalAsk(s)->heading, "Claude Code is asking in iTerm");
    s.jumpTarget.reset();
    EXPECT_EQ(SessionCardText::terminalAsk(s)->heading, "Claude Code is asking in its terminal");

    // A pending permission suppresses the card although the question is still set; an empty
    // question has the same effect.
    s.pendingPermission = request();
    EXPECT_EQ(SessionCardText::terminalAsk(s), std::nullopt);
    s.pendingPermission.reset();
    s.pendingQuestion = "";
    EXPECT_EQ(SessionCardText::terminalAsk(s), std::nullopt);
}

TEST(SessionCardText, ActivityStepsAsideForTheTerminalAskCard) {
    auto s = session(SessionStatus::running);
    s.pendingQuestion = "Proceed with the deploy?";
    // Apart from its outer spaces the summary repeats the question, so the line would double the
    // card.
    s.lastSummary = "  Proceed with the deploy?  ";
    EXPECT_EQ(SessionCardText::activity(s), std::nullopt);
    // With a pending permission there is no card, so the line shows.
    s.pendingPermission = request();
    EXPECT_EQ(SessionCardText::activity(s), "Proceed with the deploy?");
}

TEST(SessionCardText, ShownTranslatesOnlyTheStoredEnglishLines) {
    EXPECT_EQ(SessionCardText::shown("Working\u2026"), "Working\u2026");
    EXPECT_EQ(SessionCardText::shown("Asking in its terminal instead"), "Asking in its terminal instead");
    EXPECT_EQ(SessionCardText::shown("Reading x"), "Reading x");
    EXPECT_EQ(SessionCardText::answerThere(), "Corvane can't answer this one for it. Answer it in the terminal.");
}

TEST(TerminalName, ReadableNames) {
    // The .app piece is removed wherever it occurs, not just at the end: a.app.b.app becomes a.b.
    // Case matters for the placeholder, as terminal has no readable name and Terminal keeps its
    // own. Names without a special spelling, such as tmux, pass through unchanged.
    struct Case {
        std::optional<std::string> program;
        std::optional<std::string> expected;
    } cases[] = {
        {std::nullopt, std::nullopt},   {"", std::nullopt},     {"iTerm.app", "iTerm"},
        {"Apple_Terminal", "Terminal"}, {"tmux", "tmux"},       {"vscode", "VS Code"},
        {"ghostty", "Ghostty"},         {"WezTerm", "WezTerm"}, {"terminal", std::nullopt},
        {"MyTerm.app", "MyTerm"},       {"a.app.b.app", "a.b"}, {"kitty", "kitty"},
        {"Terminal", "Terminal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.value_or("<none>"));
        EXPECT_EQ(TerminalName::pretty(c.program), c.expected);
    }
}
