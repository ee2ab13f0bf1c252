#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// What the accessibility bus told of the element that has keyboard focus in the front
// application, and whether typed text can land there.
struct FocusTarget {
    struct Snapshot {
        std::string role;  // the bus's role name ("entry", "terminal", …); empty when unreadable
        bool isEnabled = true;
        std::optional<bool> declaresEditable;
        bool valueIsSettable = false;
        bool hasSelectedTextRange = false;
        bool isFocused = true;
        std::vector<Snapshot> children;  // only the focused ones
        bool operator==(const Snapshot&) const = default;
    };

    // Levels below the focused element that are recorded and searched.
    static constexpr int maximumDepth = 6;
    // Children read per level.
    static constexpr int maximumChildren = 24;

    static bool isEditableRole(std::string_view role);
    // The password field: text goes there even when nothing else is known about it.
    static constexpr std::string_view secureRole = "password text";
    static bool isEditable(const Snapshot& snapshot);
    // Whether the focus is a password field: the element itself or one of its focused children.
    static bool isPasswordField(const Snapshot& snapshot, int depth = maximumDepth);
    static bool containsEditableTarget(const Snapshot& snapshot, int depth = maximumDepth);
};

// Where the words of a hold go: typed where the focus is, or left on the clipboard.
enum class DictationRoute { type, copy };

namespace dictationRoute {

struct Focused {
    FocusTarget::Snapshot snapshot;
    bool operator==(const Focused&) const = default;
};
struct NothingFocused {
    bool operator==(const NothingFocused&) const = default;
};
struct Unknown {
    bool operator==(const Unknown&) const = default;
};

// What the probe of the front application found.
struct Probe {
    std::variant<Focused, NothingFocused, Unknown> value;
    bool operator==(const Probe&) const = default;
    // As the diagnostics log writes it: "unknown", "nothingFocused" or
    // "focused(entry editable=true settable=true range=true enabled=true)".
    std::string shortDescription() const;
};

DictationRoute decide(const Probe& probe);
std::string_view rawValue(DictationRoute route);

}  // namespace dictationRoute

// The shaping of dictated text before it is delivered.
namespace dictationText {

inline constexpr int defaultChunkLimit = 20;

// One line, single spaces, no blanks at the ends; none when there is no word.
std::optional<std::string> prepared(std::string_view text);
// UTF-8 text cut into pieces of at most `limit` UTF-16 units (never less than 2), never inside a
// code point.
std::vector<std::string> chunked(std::string_view text, int limit = defaultChunkLimit);

}  // namespace dictationText

}  // namespace corvane
