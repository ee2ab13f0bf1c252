#include "CallDetection/CallAppState.hpp"

#include <array>

namespace corvane {
namespace {

// Mumble's own name on the bus; its Debian binary and its Flatpak app id.
constexpr std::array<std::string_view, 2> kMumbleIds = {"mumble", "info.mumble.Mumble"};
constexpr std::string_view kMumbleNotConnected = "net.sourceforge.mumble.Error.connection";

}  // namespace

std::optional<CallAppState::Question> CallAppState::question(std::string_view programId) {
    for (const auto id : kMumbleIds)
        if (id == programId)
            return Question{"net.sourceforge.mumble.mumble", "/", "net.sourceforge.mumble.Mumble", "getCurrentUrl"};
    return std::nullopt;
}

std::optional<bool> CallAppState::inCall(const Answer& answer) {
    if (answer.text) return !answer.text->empty();
    // Mumble answers "Not connected" with an error of its own: a clear "no call".
    if (answer.error == kMumbleNotConnected) return false;
    return std::nullopt;
}

}  // namespace corvane
