/*
 * Puts the case's prefix before the message for what(), and keeps the bare message beside it.
 */
#include "CorvaneDiarizer/DiarizerError.hpp"

namespace corvane {

std::string_view DiarizerError::prefix(Case kind) {
    switch (kind) {
        case Case::inferenceFailed:
            return "Diarization inference failed: ";
        case Case::invalidState:
            return "Invalid diarization state: ";
    }
    return "Invalid diarization state: ";
}

// The base is initialised first, so it copies the message before the member takes it over.
DiarizerError::DiarizerError(Case kind, std::string message)
    : std::runtime_error(std::string(prefix(kind)) + message), kind_(kind), message_(std::move(message)) {}

}  // namespace corvane
