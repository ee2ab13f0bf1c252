#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Foundation/AgentKind.hpp"

namespace corvane {

// The steps of first-run setup, by the names usage counts give them.
enum class SetupStep { welcome, agents, features, permissions, finish };

// "welcome", "agents", "features", "permissions", "finish".
std::string_view toString(SetupStep step);
std::optional<SetupStep> parseSetupStep(std::string_view text);

// One property value of a usage event: a flag, a signed count or a short word.
struct UsageValue {
    struct Bool {
        bool value = false;
        bool operator==(const Bool&) const = default;
    };
    struct Int {
        std::int64_t value = 0;
        bool operator==(const Int&) const = default;
    };
    // Always satisfies the word rule (UsageEvent::word).
    struct Word {
        std::string value;
        bool operator==(const Word&) const = default;
    };

    std::variant<Bool, Int, Word> value;

    static UsageValue flag(bool on) { return UsageValue{Bool{on}}; }
    static UsageValue count(std::int64_t n) { return UsageValue{Int{n}}; }
    // The text as it is: callers pass fixed literals or texts that went through the word rule.
    static UsageValue wordOf(std::string text) { return UsageValue{Word{std::move(text)}}; }

    bool operator==(const UsageValue&) const = default;
};

// JSON true/false, an integer, or a string.
nlohmann::json toJson(const UsageValue& value);
// A boolean, then an integer that fits 64 signed bits, then a string (through the word rule);
// anything else throws JsonTypeError, which fails the whole document being read.
UsageValue usageValueFromJson(const nlohmann::json& value);

// One anonymous usage event: a snake_case name and a few properties. Every event that may leave
// the machine is made by one of the factories below, so this is the whole vocabulary.
struct UsageEvent {
    // Where the person switched counting on.
    enum class Origin { setup, question, settings };
    enum class SetupEnd { done, skipped };
    enum class Answer { allow, deny, always };
    // How a call's notes were written.
    enum class NotesWritten { online, mac, later, none };
    enum class Feature {
        clipboardOpened,
        clipboardPasted,
        shelfDropped,
        dictation,
        askedAQuestion,
        quickPrompt,
        outputSwitched,
        meetingJoined,
        terminalJump,
        callNotesOpened,
    };

    std::string name;
    std::map<std::string, UsageValue> properties;

    bool operator==(const UsageEvent&) const = default;

    // The most characters a word may have.
    static constexpr std::size_t wordLimit = 40;
    // 1 to 40 ASCII letters, digits, "_", ".", "," or "-" come back unchanged; anything else
    // becomes "other".
    static std::string word(std::string_view text);

    static UsageEvent appOpened();
    static UsageEvent countsStarted(Origin from);
    static UsageEvent dayActive(std::int64_t widgetsOn, std::int64_t agentsConnected, bool dictationOn,
                                bool callNotesOn, bool crashReportsOn);
    static UsageEvent setupStep(SetupStep step, std::int64_t position, std::optional<std::int64_t> secondsBefore);
    static UsageEvent setupEnded(SetupEnd how, SetupStep at, std::int64_t seconds);
    static UsageEvent agentsDeclined();
    static UsageEvent agentConnection(AgentKind agent, bool connected, bool inSetup);
    static UsageEvent agentSession(AgentKind agent);
    static UsageEvent approval(AgentKind agent, Answer answer, bool risky);
    static UsageEvent questionAnswered(AgentKind agent);
    static UsageEvent used(Feature feature);
    static UsageEvent callEnded(std::int64_t minutes, NotesWritten notes, bool inPerson);
    static UsageEvent widgetSwitched(std::string_view widget, bool on);
    static UsageEvent settingsOpened(std::string_view page);
    static UsageEvent problemSeen(std::string_view problem);
};

inline constexpr UsageEvent::Origin kAllUsageOrigins[] = {UsageEvent::Origin::setup, UsageEvent::Origin::question,
                                                          UsageEvent::Origin::settings};
inline constexpr UsageEvent::Feature kAllUsageFeatures[] = {
    UsageEvent::Feature::clipboardOpened, UsageEvent::Feature::clipboardPasted, UsageEvent::Feature::shelfDropped,
    UsageEvent::Feature::dictation,       UsageEvent::Feature::askedAQuestion,  UsageEvent::Feature::quickPrompt,
    UsageEvent::Feature::outputSwitched,  UsageEvent::Feature::meetingJoined,   UsageEvent::Feature::terminalJump,
    UsageEvent::Feature::callNotesOpened,
};

std::string_view toString(UsageEvent::Origin origin);
std::string_view toString(UsageEvent::SetupEnd how);
std::string_view toString(UsageEvent::Answer answer);
std::string_view toString(UsageEvent::NotesWritten notes);
std::string_view toString(UsageEvent::Feature feature);
std::optional<UsageEvent::Origin> parseUsageOrigin(std::string_view text);
std::optional<UsageEvent::SetupEnd> parseUsageSetupEnd(std::string_view text);
std::optional<UsageEvent::Answer> parseUsageAnswer(std::string_view text);
std::optional<UsageEvent::NotesWritten> parseUsageNotesWritten(std::string_view text);
std::optional<UsageEvent::Feature> parseUsageFeature(std::string_view text);

}  // namespace corvane
