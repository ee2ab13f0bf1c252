#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The person's credential for the online notes service, kept by the desktop's secret service
// (the keyring) and nowhere else: it is looked up when needed, held in memory only, never logged.
// Stored with
//   secret-tool store --label='Corvane notes service' application com.corvane.app purpose notes-service
struct OnlineNotesCredential {
    static constexpr std::string_view application = "com.corvane.app";
    static constexpr std::string_view purpose = "notes-service";

    // Blocks on the session bus: call it off the main thread. None when the keyring holds no
    // such item, is locked and stays so, or cannot be reached.
    static std::optional<std::string> lookUp();
};

}  // namespace corvane
