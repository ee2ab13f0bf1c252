#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Policy/RiskAssessor.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {

// The one short sentence (or three) that the screen reader speaks when a permission request comes
// to the front of the island: who asks what, whether it is risky and which key answers it.
struct GateAnnouncement {
    // `agent` is the agent's display name; `risk` what the risk floor found for the request;
    // `hotkey` the spoken name of the key that brings the request forward, while it is on.
    static std::string text(std::string_view agent, const PermissionRequest& request,
                            const std::optional<RiskAssessor::Risk>& risk, const std::optional<std::string>& hotkey);

    // The text tidied to one line of at most 100 user-perceived characters, cut at a word when it
    // can be and ended with "…" when cut.
    static std::string clamp(std::string_view text);

    static constexpr size_t kLimit = 100;

    GateAnnouncement() = delete;
};

}  // namespace corvane
