#include "CorvaneApp/Services/ServiceRules/PermissionKind.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string_view toString(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return "screenRecording";
        case PermissionKind::accessibility:
            return "accessibility";
        case PermissionKind::inputMonitoring:
            return "inputMonitoring";
        case PermissionKind::microphone:
            return "microphone";
        case PermissionKind::calendar:
            return "calendar";
    }
    return "";
}

std::optional<PermissionKind> parsePermissionKind(std::string_view text) {
    for (auto kind : PermissionKinds::allCases)
        if (toString(kind) == text) return kind;
    return std::nullopt;
}

std::string systemName(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return l10n::tr("Screen & System Audio Recording");
        case PermissionKind::accessibility:
            return l10n::tr("Accessibility");
        case PermissionKind::inputMonitoring:
            return l10n::tr("Input Monitoring");
        case PermissionKind::microphone:
            return l10n::tr("Microphone");
        case PermissionKind::calendar:
            return l10n::tr("Calendars");
    }
    return {};
}

}  // namespace corvane
