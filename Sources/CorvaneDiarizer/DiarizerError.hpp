#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// The diarizer's own failures: running a chunk, or a state that does not fit.
// `what()` is the case's sentence followed directly by the message.
class DiarizerError : public std::runtime_error {
public:
    enum class Case { inferenceFailed, invalidState };

    DiarizerError(Case kind, std::string message);

    Case kind() const { return kind_; }
    const std::string& message() const { return message_; }

    static std::string_view prefix(Case kind);

private:
    Case kind_;
    std::string message_;
};

}  // namespace corvane
