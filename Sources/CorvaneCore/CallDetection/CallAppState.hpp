#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Call programs that say on the session bus whether they are in a call. Such a program may hold
// the microphone while it is in no call at all (Mumble keeps its input open while "Not connected",
// and its window title is the same either way), so its word decides, not the microphone alone.
struct CallAppState {
    // The method to call: its answer is a text that is empty, or an error, while out of a call.
    struct Question {
        std::string service;
        std::string path;
        std::string interface;
        std::string method;
        bool operator==(const Question&) const = default;
    };
    // What came back: the text of a reply, or the name of an error.
    struct Answer {
        std::optional<std::string> text;
        std::string error;
        bool operator==(const Answer&) const = default;
    };

    // The question for a program id (as CallPrograms knows them); none for a program that is not asked.
    static std::optional<Question> question(std::string_view programId);
    // Whether the answer says the program is in a call; none when it says nothing (no such service,
    // no reply in time, an error of the bus), and then the microphone decides as for any program.
    static std::optional<bool> inCall(const Answer& answer);
    // How long an answer is waited for, in seconds; the question is asked once a second.
    static constexpr double patience = 0.5;
};

}  // namespace corvane
