#include "CorvaneDiarizer/DiarizerError.hpp"

namespace corvane {

std::string_view DiarizerError::prefix(Case kind) {
    switch (kind) {
        case Case::modelLoadFailed:
            return "Failed to load Nemotron 3 diarization model: ";
        case Case::inferenceFailed:
            return "Nemotron 3 diarization inference failed: ";
        case Case::invalidState:
            return "Invalid Nemotron 3 diarization state: ";
    }
    return "Invalid Nemotron 3 diarization state: ";
}

DiarizerError::DiarizerError(Case kind, std::string message)
    : std::runtime_error(std::string(prefix(kind)) + message), kind_(kind), message_(std::move(message)) {}

}  // namespace corvane
