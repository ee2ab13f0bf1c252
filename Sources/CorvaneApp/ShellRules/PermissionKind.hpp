#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The privacy permissions the application needs, with everything fixed about each. On Linux they
// are answered by probes of the desktop's services (a sound server source, the X input
// extensions, the calendar store) rather than by a privacy database, so the reset of a stuck
// permission is not offered; its texts and command stay here as the one table of the kinds.
enum class PermissionKind { screenRecording, accessibility, inputMonitoring, microphone, calendar };

std::string_view toString(PermissionKind kind);                       // the raw value
std::optional<PermissionKind> parsePermissionKind(std::string_view);  // exact raw values only

namespace PermissionKinds {

inline constexpr std::array<PermissionKind, 5> allCases{PermissionKind::screenRecording, PermissionKind::accessibility,
                                                        PermissionKind::inputMonitoring, PermissionKind::microphone,
                                                        PermissionKind::calendar};

// The prefix of the other platform's privacy-list addresses, kept with the anchors for the table.
inline constexpr std::string_view settingsURLPrefix = "x-apple.systempreferences:com.apple.preference.security?";

// True where a privacy database exists to reset a stuck approval; none on Linux.
inline constexpr bool resetIsOffered = false;

}  // namespace PermissionKinds

std::string systemName(PermissionKind kind);           // localized
std::string_view service(PermissionKind kind);         // the privacy database's service name
std::string_view settingsAnchor(PermissionKind kind);  // the anchor of the kind's privacy list
std::string settingsURL(PermissionKind kind);          // prefix + anchor
bool needsAdministrator(PermissionKind kind);
bool needsReopen(PermissionKind kind);
bool asksWithADialog(PermissionKind kind);

// "tccutil reset <service> <identifier>", the identifier appended unchanged.
std::string resetCommand(PermissionKind kind, std::string_view bundleIdentifier);

// The texts of the stuck-permission fix, localized.
std::string fixQuestion(PermissionKind kind);
std::string fixQuestionAgain(PermissionKind kind);
std::string fixExplanation(PermissionKind kind);
std::string afterFix(PermissionKind kind);
std::string oldApprovalSentence(PermissionKind kind);
std::string oldApprovalSteps(PermissionKind kind);

}  // namespace corvane
