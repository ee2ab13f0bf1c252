/*
 * Maps each permission kind to its fixed names, its traits and the texts shown about it. The
 * switches at the top are the tables; settingsURL() and resetCommand() assemble strings from them,
 * and the texts further down choose their wording through needsAdministrator(), needsReopen() and
 * asksWithADialog(). A changed trait therefore changes the wording too. No state is kept, so calls
 * can come in any order.
 */
#include "CorvaneApp/ShellRules/PermissionKind.hpp"

#include "Text/Localization.hpp"

namespace corvane {

std::string_view toString(PermissionKind kind) {
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added without a case; the return after it serves values outside the enum.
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
    // Searching through toString() keeps the two directions in step, but a kind missing from
    // allCases would never be parsed. The match is case-sensitive: "microphone" is found,
    // "Microphone" is not.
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

// These names are not the raw values: inputMonitoring is "ListenEvent" here, and screenRecording
// is "ScreenCapture".
std::string_view service(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return "ScreenCapture";
        case PermissionKind::accessibility:
            return "Accessibility";
        case PermissionKind::inputMonitoring:
            return "ListenEvent";
        case PermissionKind::microphone:
            return "Microphone";
        case PermissionKind::calendar:
            return "Calendar";
    }
    return {};
}

// Anchors cannot be derived from service() by adding a prefix: calendar is "Calendar" there but
// "Privacy_Calendars" here.
std::string_view settingsAnchor(PermissionKind kind) {
    switch (kind) {
        case PermissionKind::screenRecording:
            return "Privacy_ScreenCapture";
        case PermissionKind::accessibility:
            return "Privacy_Accessibility";
        case PermissionKind::inputMonitoring:
            return "Privacy_ListenEvent";
        case PermissionKind::microphone:
            return "Privacy_Microphone";
        case PermissionKind::calendar:
            return "Privacy_Calendars";
    }
    return {};
}

std::string settingsURL(PermissionKind kind) {
    return std::string(PermissionKinds::settingsURLPrefix) + std::string(settingsAnchor(kind));
}

// Decides whether fixExplanation() ends with the sentence about the password.
bool needsAdministrator(PermissionKind kind) {
    return kind == PermissionKind::screenRecording || kind == PermissionKind::accessibility;
}

bool needsReopen(PermissionKind kind) { return kind == PermissionKind::screenRecording; }

bool asksWithADialog(PermissionKind kind) {
    return kind == PermissionKind::microphone || kind == PermissionKind::calendar;
}

std::string resetCommand(PermissionKind kind, std::string_view bundleIdentifier) {
    // For inputMonitoring and the identifier "corvane" this gives "tccutil reset ListenEvent
    // corvane".
    return "tccutil reset " + std::string(service(kind)) + " " + std::string(bundleIdentifier);
}

// The kind is ignored: the question reads the same for all five.
std::string fixQuestion(PermissionKind) {
    return l10n::tr("Already switched on for Corvane in System Settings, and still not allowed here?");
}

std::string fixQuestionAgain(PermissionKind kind) {
    // systemName() is already localized when it takes the place of %@, so the name and the
    // sentence around it are translated separately.
    return l10n::tr("%@ also switched on and still not allowed?", {systemName(kind)});
}

std::string fixExplanation(PermissionKind kind) {
    if (needsAdministrator(kind))
        return l10n::tr(
            "macOS may be holding an old approval from an earlier version of Corvane. Fix clears Corvane's record "
            "only, and nothing else's. macOS asks for your Mac's password.");
    return l10n::tr(
        "macOS may be holding an old approval from an earlier version of Corvane. Fix clears Corvane's record only, "
        "and nothing else's.");
}

std::string afterFix(PermissionKind kind) {
    // Microphone and calendar are asked for again by a dialog, so their text mentions no list.
    // Screen recording gets the list text with the reopen step, which leaves accessibility and
    // input monitoring for the last return.
    if (asksWithADialog(kind)) return l10n::tr("Done. Press Allow and macOS asks you once more.");
    if (needsReopen(kind))
        return l10n::tr(
            "Done. In the list that opened, switch Corvane on again, or add it with + if it is gone. Then choose "
            "Quit & Reopen.");
    return l10n::tr("Done. In the list that opened, switch Corvane on again, or add it with + if it is gone.");
}

std::string oldApprovalSentence(PermissionKind kind) {
    return l10n::tr(
        "macOS still has the old approval from an earlier version of Corvane, so %@ looks on but doesn't work.",
        {systemName(kind)});
}

std::string oldApprovalSteps(PermissionKind kind) {
    return l10n::tr(
        "Fix removes it and opens %@ in System Settings: switch Corvane on there, or add it with + if it isn't "
        "listed, then quit and reopen Corvane. If that doesn't take, select Corvane in the list, remove it with "
        "\u2013, and add it back with +.",
        {systemName(kind)});
}

}  // namespace corvane
