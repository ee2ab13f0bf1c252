#pragma once

#include <optional>
#include <string>

#include "Sessions/PermissionRequest.hpp"

namespace corvane::test {

// A request as the hook decoder builds it: a shell command is both command and target, a file
// tool has only a target.
inline PermissionRequest shellRequest(std::string command) {
    PermissionRequest request;
    request.id = "Bash-1-call";
    request.toolName = "Bash";
    request.summary = "Run a command";
    request.command = command;
    request.target = std::move(command);
    return request;
}

inline PermissionRequest toolRequest(std::string tool, std::optional<std::string> target = std::nullopt,
                                     std::optional<std::string> command = std::nullopt) {
    PermissionRequest request;
    request.id = tool + "-1-call";
    request.toolName = std::move(tool);
    request.summary = "Use a tool";
    request.target = std::move(target);
    request.command = std::move(command);
    return request;
}

}  // namespace corvane::test
