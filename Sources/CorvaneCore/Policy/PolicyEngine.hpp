#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Policy/Policy.hpp"
#include "Policy/PolicyStore.hpp"

namespace corvane {

struct PermissionRequest;

// What the policy says about one request.
struct PolicyVerdict {
    struct Allow {
        std::string rule;  // the allow rule's text as written in its file
        bool operator==(const Allow&) const = default;
    };
    struct Deny {
        std::string rule;  // the deny rule's text as written in its file
        bool operator==(const Deny&) const = default;
    };
    struct Ask {
        std::optional<std::string> risk;  // the risk floor's reason, when it found one
        bool operator==(const Ask&) const = default;
    };

    std::variant<Allow, Deny, Ask> value;

    static PolicyVerdict allow(std::string rule) { return {Allow{std::move(rule)}}; }
    static PolicyVerdict deny(std::string rule) { return {Deny{std::move(rule)}}; }
    static PolicyVerdict ask(std::optional<std::string> risk = std::nullopt) { return {Ask{std::move(risk)}}; }

    bool isAllow() const { return std::holds_alternative<Allow>(value); }
    bool isDeny() const { return std::holds_alternative<Deny>(value); }
    bool isAsk() const { return std::holds_alternative<Ask>(value); }
    // The matching rule's text for allow and deny.
    std::optional<std::string> rule() const;
    // The risk reason of an ask.
    std::optional<std::string> risk() const;

    bool operator==(const PolicyVerdict&) const = default;
};

struct GateDecision {
    PolicyVerdict verdict;
    double askTimeout = Policy::defaultAskTimeout;  // seconds; 0 means never hand back
    bool operator==(const GateDecision&) const = default;
};

// Settles a permission request as allow, deny or ask: deny rules first, then the risk floor,
// then allow rules. Every request sees both policy files as they are now (the store parses a file
// again only when it changed). Holds only its store, which is safe to share, so one engine may
// plan from several threads at once (the bridge's executor and the main thread).
class PolicyEngine final {
public:
    explicit PolicyEngine(PolicyStore store) : store_(std::move(store)) {}

    const PolicyStore& store() const { return store_; }

    // Never fails; problem lines of unusable files go to the "policy" log, privately.
    GateDecision plan(const PermissionRequest& request, const std::optional<std::string>& projectRoot) const;
    // The same against files already loaded (store().loadShared(projectRoot)): several requests
    // read at one moment may share one look at the files, taken after they were read, so each
    // still sees every edit made before it was sent.
    GateDecision plan(const PermissionRequest& request, const PolicyStore::SharedLoad& loaded) const;

    // Pure. The rule tester calls it with a made-up request and the chosen scope's policy.
    static PolicyVerdict evaluate(const PermissionRequest& request, const Policy& policy);
    // The same, with the person's policy file known (the risk floor guards it against agents).
    static PolicyVerdict evaluate(const PermissionRequest& request, const Policy& policy,
                                  const std::filesystem::path& personalPolicyFile);

private:
    PolicyStore store_;
};

}  // namespace corvane
