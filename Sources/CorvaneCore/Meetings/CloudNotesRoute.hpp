#pragma once

#include <optional>
#include <string_view>

namespace corvane {

// Where a call's notes are written. Only the reasons for keeping them on this computer are needed
// by the stored record so far.
struct CloudNotesRoute {
    enum class Reason { hiddenSwitchOff, settingOff, noToken, noServer, tooShort, tooLong, offline };
};

// The person's choice on the notes-online switch, stored under "meetings.cloudNotes.online".
struct CloudNotesSetting {
    static constexpr std::string_view defaultsKey = "meetings.cloudNotes.online";
    // The hidden switch: whether the online route exists at all; no row writes it.
    static constexpr std::string_view hiddenSwitchKey = "meetings.cloudNotes.enabled";
    // The setting's name, shown as it is in every language.
    static constexpr std::string_view title = "Write notes online";

    // A choice never made counts as on.
    static bool isOn(std::optional<bool> stored) { return stored.value_or(true); }
};

}  // namespace corvane
