/*
 * Gives each permission kind two texts: a fixed raw value that parses back to the same kind, and a
 * translated name for people. One table serves both raw directions, so they cannot drift apart.
 */
#include "CorvaneApp/Services/ServiceRules/PermissionKind.hpp"

#include "Foundation/EnumNames.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
// A kind added to the enum needs a row here, a case in systemName and a place in
// PermissionKinds::allCases.
constexpr EnumNames<PermissionKind, 5> kKindNames{{
    {PermissionKind::screenRecording, "screenRecording"},
    {PermissionKind::accessibility, "accessibility"},
    {PermissionKind::inputMonitoring, "inputMonitoring"},
    {PermissionKind::microphone, "microphone"},
    {PermissionKind::calendar, "calendar"},
}};
}  // namespace

std::string_view toString(PermissionKind kind) { return enumName(kKindNames, kind).value_or(""); }

std::optional<PermissionKind> parsePermissionKind(std::string_view text) { return enumValue(kKindNames, text); }

std::string systemName(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return l10n::tr("The screen and the speakers' sound (X11, PulseAudio)");
        case PermissionKind::accessibility:
            return l10n::tr("Synthetic input (XTest)");
        case PermissionKind::inputMonitoring:
            return l10n::tr("Keyboard events (XInput 2)");
        case PermissionKind::microphone:
            return l10n::tr("Microphone");
        case PermissionKind::calendar:
            return l10n::tr("Calendars");
    }
    // Reached only by a value outside the enum; without a default label the compiler can warn
    // about an unhandled kind.
    return {};
}

}  // namespace corvane
