#pragma once

#include <optional>
#include <string>

namespace corvane {

// What the online notes route shares with the pages it writes.
struct CloudNotes {
    // The maker phrase of the model that wrote online notes, by its lower-cased name: "Google's
    // Gemini" when the service named no model; none for a model of an unknown maker.
    static std::optional<std::string> maker(const std::optional<std::string>& model);
};

}  // namespace corvane
