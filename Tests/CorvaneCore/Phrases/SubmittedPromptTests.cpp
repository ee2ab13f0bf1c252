/*
 * Pins down how the raw text of a prompt is sorted into three kinds: words the user typed, text
 * injected around them, or a notice that a background task ended. The classify function strips
 * known blocks, rewrites commands and derives a task's outcome, while notifiedTask separately
 * extracts the ids. Smaller predicates tell whether a text carries such tags at all. Most tests
 * are tables of raw text against an expected value.
 */
#include <gtest/gtest.h>

#include <string>

#include "Phrases/SubmittedPrompt.hpp"

using namespace corvane;
using Outcome = SubmittedPrompt::TaskOutcome;

namespace {

// Expected values are built directly instead of through classify, so a parsing mistake can't
// appear on both sides of a comparison.
SubmittedPrompt typed(std::string text) { return {SubmittedPrompt::Typed{std::move(text)}}; }
SubmittedPrompt notification(Outcome outcome) { return {SubmittedPrompt::TaskNotification{outcome}}; }
const SubmittedPrompt injected{SubmittedPrompt::Injected{}};

// The inner text is inserted verbatim, which lets a case pass an unclosed status element inside a
// complete notification.
std::string notice(std::string inner) { return "<task-notification>" + inner + "</task-notification>"; }

}  // namespace

// A command name gains a slash if it has none and is joined to its arguments: "review" with "src/"
// becomes "/review src/", while blank arguments add nothing. Only the first command name counts,
// so a blank one followed by "/late" ends up injected.
TEST(SubmittedPrompt, ClassifiesTypedAndInjectedTexts) {
    struct Case {
        std::string text;
        SubmittedPrompt expected;
    } cases[] = {
        {"", injected},
        {" \n\t \u00A0", injected},
        {"  Fix the bug \n", typed("Fix the bug")},
        {"<command-name>review</command-name>\n<command-args>src/</command-args>", typed("/review src/")},
        {"<command-name>/clear</command-name>", typed("/clear")},
        {"<command-name>/clear</command-name><command-args>  </command-args>", typed("/clear")},
        {"<command-name>/clear</command-name> trailing words are ignored", typed("/clear")},
        {"<command-name> </command-name><command-name>/late</command-name>", injected},
        {"<command-name>  </command-name>Hello there", typed("Hello there")},
        {"<bash-input>ls -la</bash-input>", typed("! ls -la")},
        {"<bash-input>  </bash-input><bash-stdout>x</bash-stdout>", injected},
        {"<system-reminder>note</system-reminder>\n\nFix the bug", typed("Fix the bug")},
        {"Fix the bug\n<system-reminder>note</system-reminder>", typed("Fix the bug")},
        {"Fix it\n<ide_selection>a</ide_selection>\n<system-reminder>b</system-reminder>  ", typed("Fix it")},
        {"<system-reminder>note</system-reminder>", injected},
        {"<system-reminder>note", injected},
        {"<div>hi</div>", typed("<div>hi</div>")},
        {"<system-reminder id=1>x</system-reminder>", typed("<system-reminder id=1>x</system-reminder>")},
        {"<System-Reminder>x</System-Reminder>", typed("<System-Reminder>x</System-Reminder>")},
        {"<pasted_content id=1>abc</pasted_content>  and more", typed("abc and more")},
        {"a  pasted_content \t b", typed("a pasted_content b")},
        {"<pasted_content></pasted_content>", injected},
        {"keep  two  spaces", typed("keep  two  spaces")},
    };
    // Host tags match by exact case and without attributes; otherwise the text stays as typed. An
    // unclosed reminder swallows the rest. For pasted_content the tags go but the content stays,
    // and runs of whitespace shrink to one space, whereas ordinary text such as "keep  two
    // spaces" is left alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SubmittedPrompt::classify(c.text), c.expected);
    }
}

TEST(SubmittedPrompt, TaskNotificationOutcomes) {
    // The status is trimmed and compared without regard to case. If it names neither a stop nor a
    // failure, a nonzero "exit code" in the summary still means failed, even with no status at
    // all. That phrase is matched in lower case, and a negative or overflowing number is not
    // counted as a failure. Whatever remains unrecognised, including an unclosed status, is
    // finished.
    struct Case {
        std::string inner;
        Outcome expected;
    } cases[] = {
        {"<status>Killed</status>", Outcome::stopped},
        {"<status>stopped</status>", Outcome::stopped},
        {"<status>cancelled</status>", Outcome::stopped},
        {"<status>canceled</status>", Outcome::stopped},
        {"<status>aborted</status>", Outcome::stopped},
        {"<status> ERROR </status>", Outcome::failed},
        {"<status>failed</status>", Outcome::failed},
        {"<status>errored</status>", Outcome::failed},
        {"<status>completed</status><summary>Command exited with exit code 2</summary>", Outcome::failed},
        {"<status>completed</status><summary>Command exited with exit code 0</summary>", Outcome::finished},
        {"<status>completed</status><summary>Command exited with exit code -1</summary>", Outcome::finished},
        {"<status>completed</status><summary>Exit Code 3</summary>", Outcome::finished},
        {"<status>completed</status><summary>exit code 99999999999999999999999</summary>", Outcome::finished},
        {"<status>completed</status><summary>exit code 17 (killed)</summary>", Outcome::failed},
        {"<status>completed</status>", Outcome::finished},
        {"<summary>exit code 1</summary>", Outcome::failed},
        {"<status>failed", Outcome::finished},
        {"", Outcome::finished},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inner);
        EXPECT_EQ(SubmittedPrompt::classify(notice(c.inner)), notification(c.expected));
    }
}

TEST(SubmittedPrompt, NotificationAfterAnotherBlockStillCounts) {
    // The reminder in front is skipped by classify, so the failed status behind it still decides
    // the result.
    std::string text =
        "<system-reminder>r</system-reminder>\n" + notice("<status>failed</status><task-id>b1</task-id>");
    EXPECT_EQ(SubmittedPrompt::classify(text), notification(Outcome::failed));
    // notifiedTask reads only the first block.
    EXPECT_FALSE(SubmittedPrompt::notifiedTask(text).has_value());
}

TEST(SubmittedPrompt, NotifiedTask) {
    using Task = SubmittedPrompt::NotifiedTask;
    EXPECT_EQ(SubmittedPrompt::notifiedTask(notice("<task-id> b1 </task-id>")), (Task{"b1", std::nullopt}));
    EXPECT_EQ(SubmittedPrompt::notifiedTask("  " + notice("<task-id>b2</task-id><tool-use-id>toolu_9</tool-use-id>")),
              (Task{"b2", "toolu_9"}));
    // Absence has two levels: a notification with a blank or missing id gives a task whose fields
    // are empty, while text that is no notification gives no task at all.
    EXPECT_EQ(SubmittedPrompt::notifiedTask(notice("<task-id> </task-id>")), (Task{std::nullopt, std::nullopt}));
    EXPECT_EQ(SubmittedPrompt::notifiedTask(notice("<status>done</status>")), (Task{std::nullopt, std::nullopt}));
    EXPECT_FALSE(SubmittedPrompt::notifiedTask("<task-id>b1</task-id>").has_value());
    EXPECT_FALSE(SubmittedPrompt::notifiedTask("hello").has_value());
}

TEST(SubmittedPrompt, NeedsCleaningAndHostTagStart) {
    // True for a host tag at the start, after optional whitespace, or for an opening
    // pasted_content tag anywhere. The bare word, or a host tag later in the text, doesn't count.
    EXPECT_TRUE(SubmittedPrompt::needsCleaning("  <command-name>/x</command-name>"));
    EXPECT_TRUE(SubmittedPrompt::needsCleaning("see <pasted_content>"));
    EXPECT_FALSE(SubmittedPrompt::needsCleaning("see pasted_content"));
    EXPECT_FALSE(SubmittedPrompt::needsCleaning("Fix <system-reminder>x</system-reminder>"));
    EXPECT_FALSE(SubmittedPrompt::needsCleaning("<div>x</div>"));

    // The opening tag must be complete, but its block need not be closed.
    EXPECT_TRUE(SubmittedPrompt::startsWithHostTag("\n<ide_opened_file>a.swift</ide_opened_file>"));
    EXPECT_TRUE(SubmittedPrompt::startsWithHostTag("<system-reminder>unclosed"));
    EXPECT_FALSE(SubmittedPrompt::startsWithHostTag("<system-reminder"));
    EXPECT_FALSE(SubmittedPrompt::startsWithHostTag("x <system-reminder>y</system-reminder>"));
}

TEST(SubmittedPrompt, HostTagsAreTheFourteenNames) {
    const auto& tags = SubmittedPrompt::hostTags();
    // The exact count means that adding or removing a tag has to be reflected here. The name
    // pasted_content stays out of the set because its content is kept rather than dropped.
    EXPECT_EQ(tags.size(), 14u);
    EXPECT_TRUE(tags.contains("ide_selection"));
    EXPECT_TRUE(tags.contains("user-prompt-submit-hook"));
    EXPECT_FALSE(tags.contains("ide-selection"));
    EXPECT_FALSE(tags.contains("pasted_content"));
}

TEST(SubmittedPrompt, AccessorsAndActivity) {
    // The prompt is a temporary that lives to the end of this full expression, so the pointer is
    // dereferenced within it and not stored.
    EXPECT_EQ(*typed("a").typedText(), "a");
    EXPECT_EQ(injected.typedText(), nullptr);
    EXPECT_TRUE(injected.isInjected());
    EXPECT_EQ(notification(Outcome::stopped).taskOutcome(), Outcome::stopped);
    EXPECT_FALSE(typed("a").taskOutcome().has_value());
    EXPECT_EQ(activity(Outcome::finished), "Background task finished");
    EXPECT_EQ(activity(Outcome::failed), "Background task failed");
    EXPECT_EQ(activity(Outcome::stopped), "Background task stopped");
}
