#include "Foundation/HookInstallStatus.hpp"

namespace corvane {

std::string HookInstallStatus::detail() const {
    if (const auto* c = std::get_if<Conflict>(&value)) return c->detail;
    return {};
}

bool HookInstallStatus::awaitsTrust() const {
    const auto* c = std::get_if<Conflict>(&value);
    return c && c->awaitsTrust;
}

}  // namespace corvane
