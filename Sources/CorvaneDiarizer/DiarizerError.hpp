#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// The diarizer's own failures: loading the model, running a chunk, or a state that does not fit.
// `what()` is the case's sentence followed directly by the message.
class DiarizerError : public std::runtime_error {
public:
    enum class Case { modelLoadFailed, inferenceFailed, invalidState };

    DiarizerError(Case kind, std::string message);

    Case kind() const { return kind_; }
    const std::string& message() const { return message_; }

    static std::string_view prefix(Case kind);

private:
    Case kind_;
    std::string message_;
};

// The voice encoder's file refused on loading (a modelLoadFailed): the file and why, apart, so that
// the sentence shown can be put in the person's language around them.
class VoiceEncoderRefusal : public DiarizerError {
public:
    VoiceEncoderRefusal(std::filesystem::path file, std::string reason);

    const std::filesystem::path& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path file_;
    std::string reason_;
};

}  // namespace corvane
