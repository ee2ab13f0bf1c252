#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The privacy permissions the application needs. On Linux they are answered by probes of the
// desktop's services (a sound server source, the X input extensions, the calendar store) rather
// than by a privacy database, so a stuck permission has nothing to reset.
enum class PermissionKind { screenRecording, accessibility, inputMonitoring, microphone, calendar };

std::string_view toString(PermissionKind kind);                       // the raw value
std::optional<PermissionKind> parsePermissionKind(std::string_view);  // exact raw values only

namespace PermissionKinds {

inline constexpr std::array<PermissionKind, 5> allCases{PermissionKind::screenRecording, PermissionKind::accessibility,
                                                        PermissionKind::inputMonitoring, PermissionKind::microphone,
                                                        PermissionKind::calendar};

}  // namespace PermissionKinds

std::string systemName(PermissionKind kind);  // localized

}  // namespace corvane
