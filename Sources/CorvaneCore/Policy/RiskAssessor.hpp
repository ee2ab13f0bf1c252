#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct PermissionRequest;

// The risk floor: a fixed table of dangerous-command patterns. A request whose target (else its
// command) matches one is put to the person even when an allow rule covers it. Pure and safe to
// call from any thread; it never stalls: a row the regular-expression engine gives up on counts as
// risky ("too long to check").
class RiskAssessor final {
public:
    struct Risk {
        std::string reason;  // in the current language
        // "Risky: <reason>. Corvane asks about this every time."
        std::string cardLine() const;
        bool operator==(const Risk&) const = default;
    };

    // Also flags a write-capable tool (Bash, Edit, Write, MultiEdit, NotebookEdit) whose command or
    // target names a policy file (".corvane/policy.yaml" anywhere, or the person's own policy file),
    // so that an agent cannot widen its own permissions.
    static std::optional<Risk> assess(const PermissionRequest& request);
    // The same, with the person's policy file given instead of read from the environment.
    static std::optional<Risk> assess(const PermissionRequest& request,
                                      const std::filesystem::path& personalPolicyFile);

    RiskAssessor() = delete;
};

// Whether the permission card offers "always allow": never for a request with questions, only
// when the risk floor finds nothing, and only when a rule without a credential can be written.
// Computed afresh on every call.
bool offersAlways(const PermissionRequest& request);

}  // namespace corvane
