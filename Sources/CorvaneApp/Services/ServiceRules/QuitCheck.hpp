#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

// Whether quitting while notes are taken asks first, and the question's texts. Pure.
namespace QuitCheck {

enum class Reason {
    asked,          // the person asked to quit
    sessionEnding,  // the session is ending: logout, restart or shutdown
    onPurpose,      // the application quits itself (an updater's relaunch)
};

// A four-character code read as one big-endian 32-bit value ("shut" → 0x73687574).
constexpr uint32_t fourCharCode(std::string_view code) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(i < code.size() ? code[i] : ' ');
    return value;
}

// The quit reasons that mean the session is ending, each with and without its confirmation step.
const std::set<uint32_t>& sessionEndingCodes();

struct Question {
    std::string title;
    std::string message;
    std::string keep;  // the button that keeps taking notes (the default)
    std::string quit;  // the button that quits
    bool operator==(const Question&) const = default;
};

Reason reason(std::optional<uint32_t> quitReasonCode, bool onPurpose);

// True exactly when notes are being taken and the person asked to quit.
bool asks(bool takingNotes, Reason reason);

// The question in the current language; `inPerson` speaks of a meeting in the room.
Question question(bool inPerson);

}  // namespace QuitCheck

}  // namespace corvane
