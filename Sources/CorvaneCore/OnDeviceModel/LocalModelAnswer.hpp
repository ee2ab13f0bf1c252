#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace corvane {

// Why the local model gave no text.
struct LocalModelFailure {
    enum class Kind {
        timedOut,
        unreachable,
        refused,
        // What the server's answer says went wrong.
        contextExceeded,
        rateLimited,
        loading,
        declined,
        contentFilter,
        // The request was called off here.
        stopped,
        // Nothing listens at the server's address: it is gone, or starting again.
        notListening,
        // The server took the request and sent not one byte back within the silence limit.
        silent,
        // The answer ran past the most that is read of one.
        tooLarge,
    };
    Kind kind = Kind::refused;
    // Plain words for the diagnostics log.
    std::string description;
    bool operator==(const LocalModelFailure&) const = default;
};

// The local model's text, or why there is none.
using LocalModelAnswer = std::variant<std::string, LocalModelFailure>;

// A model server's reply (an OpenAI-compatible chat completion) read into the text or the failure
// it means. The body is whatever the server, or anything listening at its address, sent.
LocalModelAnswer localModelAnswer(int status, std::string_view body);

}  // namespace corvane
