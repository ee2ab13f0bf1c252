#pragma once

#include <stdexcept>

namespace corvane {

// One of a Whisper model's files is missing, unreadable or does not add up; the message names the
// file and what is wrong with it.
class WhisperFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvane
