/*
 * Checks the sentence that announces a waiting request, compared word for word. text puts together
 * the agent's name, the summary or the first question, then the risk and the hotkey when they are
 * given. Long summaries are shortened in the way clamp is shown to do on its own. Small helpers
 * build requests and strings whose lengths can be counted by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "SessionTexts/GateAnnouncement.hpp"

using namespace corvane;

namespace {

PermissionRequest withSummary(std::string summary) {
    PermissionRequest r;
    r.id = "r1";
    r.toolName = "Bash";
    r.summary = std::move(summary);
    r.createdAt = Date{1};
    return r;
}

QuestionPrompt question(std::string text) { return QuestionPrompt{std::move(text), std::nullopt, {}, false}; }

std::string repeated(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(GateAnnouncement, ClampKeepsShortTextsAndCutsLongOnesAtAWord) {
    std::string hundred = repeated("abcd ", 19) + "abcde";  // 100 characters
    ASSERT_EQ(hundred.size(), 100u);
    EXPECT_EQ(GateAnnouncement::clamp(hundred), hundred);

    std::string hundredOne = hundred + "f";  // the last word now runs past 100
    // The cut at 100 falls inside the last word, so the text goes back to the previous space. That
    // space is character 95 and is dropped too, which leaves 94 characters and the ellipsis.
    EXPECT_EQ(GateAnnouncement::clamp(hundredOne), repeated("abcd ", 19).substr(0, 94) + "\u2026");

    std::string noSpace(150, 'x');
    // With no space to go back to, the cut stays at 100.
    EXPECT_EQ(GateAnnouncement::clamp(noSpace), std::string(100, 'x') + "\u2026");

    // Runs of spaces, tabs and line breaks shrink to one space, and both ends are trimmed.
    EXPECT_EQ(GateAnnouncement::clamp("  run\tthe \n\n tests  "), "run the tests");
}

TEST(GateAnnouncement, ClampCountsUserPerceivedCharacters) {
    std::string flag = "\U0001F1EA\U0001F1F8";  // one character, eight bytes
    std::string accented = "e\u0301";           // e with a combining accent: one character
    std::string hundredFlags = repeated(flag, 100);
    // A limit in bytes or code points would cut these flags, which take 800 bytes and 200 code
    // points.
    EXPECT_EQ(GateAnnouncement::clamp(hundredFlags), hundredFlags);
    EXPECT_EQ(GateAnnouncement::clamp(repeated(accented, 101)), repeated(accented, 100) + "\u2026");
}

// A full stop is added unless the detail already ends with a mark such as ! or a full stop. An
// ellipsis doesn't count as one, so a shortened summary ends in both.
TEST(GateAnnouncement, SummarySentenceAndItsFullStop) {
    EXPECT_EQ(GateAnnouncement::text("Claude Code", withSummary("Run   shell\ncommand"), std::nullopt, std::nullopt),
              "Claude Code needs permission: Run shell command.");
    EXPECT_EQ(GateAnnouncement::text("Codex", withSummary("Delete it!"), std::nullopt, std::nullopt),
              "Codex needs permission: Delete it!");
    EXPECT_EQ(GateAnnouncement::text("Codex", withSummary("Done."), std::nullopt, std::nullopt),
              "Codex needs permission: Done.");

    std::string longSummary = repeated("abcd ", 19) + "abcdef";
    EXPECT_EQ(GateAnnouncement::text("Agent", withSummary(longSummary), std::nullopt, std::nullopt),
              "Agent needs permission: " + repeated("abcd ", 19).substr(0, 94) + "\u2026.");
}

TEST(GateAnnouncement, QuestionSentences) {
    auto one = withSummary("Answer a question");
    // Questions replace the summary in the sentence, and a closing question mark takes no full
    // stop.
    one.setQuestions({question("Which database?")});
    EXPECT_EQ(GateAnnouncement::text("Claude Code", one, std::nullopt, std::nullopt),
              "Claude Code asks: Which database?");

    auto three = withSummary("Answer a question");
    three.setQuestions({question("Which database"), question("Second?"), question("Third?")});
    EXPECT_EQ(GateAnnouncement::text("Claude Code", three, std::nullopt, std::nullopt),
              "Claude Code asks 3 questions, starting with: Which database.");
}

// Risk and hotkey are independent: leaving one out removes its sentence and nothing else.
TEST(GateAnnouncement, RiskAndHotkeyFollowInOrder) {
    auto r = withSummary("Run shell command");
    EXPECT_EQ(
        GateAnnouncement::text("Codex", r, RiskAssessor::Risk{"deletes files"}, std::string("Control Option G")),
        "Codex needs permission: Run shell command. Risky \u2014 deletes files. Press Control Option G to answer.");
    EXPECT_EQ(GateAnnouncement::text("Codex", r, RiskAssessor::Risk{"deletes files"}, std::nullopt),
              "Codex needs permission: Run shell command. Risky \u2014 deletes files.");
    EXPECT_EQ(GateAnnouncement::text("Codex", r, std::nullopt, std::string("F5")),
              "Codex needs permission: Run shell command. Press F5 to answer.");
}
