#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// What a submitted prompt holds. The agent's host wraps much of what it submits in tag markup
// (reminders for the model, slash commands, shell input and output, notices of finished background
// tasks, editor selections, pasted content); this tells what the person typed from the rest.
// All functions are pure and safe on any thread.
struct SubmittedPrompt {
    enum class TaskOutcome { finished, failed, stopped };

    // What the person typed, host markup removed; never empty.
    struct Typed {
        std::string text;
        bool operator==(const Typed&) const = default;
    };
    // The host's notice that a background task ended.
    struct TaskNotification {
        TaskOutcome outcome = TaskOutcome::finished;
        bool operator==(const TaskNotification&) const = default;
    };
    // Host text with nothing typed in it.
    struct Injected {
        bool operator==(const Injected&) const = default;
    };

    // The task a notification names; either id may be absent.
    struct NotifiedTask {
        std::optional<std::string> taskID;
        std::optional<std::string> callID;
        bool operator==(const NotifiedTask&) const = default;
    };

    std::variant<Typed, TaskNotification, Injected> value = Injected{};

    bool operator==(const SubmittedPrompt&) const = default;

    // The typed text, or nullptr for the other cases.
    const std::string* typedText() const;
    // The outcome of a task notification, or nullopt for the other cases.
    std::optional<TaskOutcome> taskOutcome() const;
    bool isInjected() const { return std::holds_alternative<Injected>(value); }

    static SubmittedPrompt classify(std::string_view text);
    // Whether a stored prompt or title still holds host markup.
    static bool needsCleaning(std::string_view text);
    // Whether the trimmed text begins with a host block.
    static bool startsWithHostTag(std::string_view text);
    // The task named by a notification that is the text's first block; nullopt otherwise.
    static std::optional<NotifiedTask> notifiedTask(std::string_view text);

    // The 14 tag names the host uses, compared exactly.
    static const std::set<std::string, std::less<>>& hostTags();
};

// The summary line of a task outcome, localized: "Background task finished", "… failed", "… stopped".
std::string activity(SubmittedPrompt::TaskOutcome outcome);

}  // namespace corvane
