#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace corvane {

// What decides where one call's notes are written, gathered by the online notes client just
// before it would send.
struct OnlineNotesConditions {
    bool hiddenSwitch = true;     // "meetings.cloudNotes.enabled": absent or not a Boolean is on
    std::optional<bool> setting;  // "meetings.cloudNotes.online": absent (never chosen) counts as off
    bool hasToken = false;        // the service's address and the person's credential are both there
    bool hasServer = false;       // this build names an online notes server
    bool online = true;           // the network path is usable; true before the watch reports
    int64_t words = 0;            // words of the call's numbered transcript
    int64_t promptSize = 0;       // the online prompt in UTF-16 code units
    bool operator==(const OnlineNotesConditions&) const = default;
};

// Where a call's notes are written: by the online notes service, or on this computer for the one
// reason that ruled the service out.
struct OnlineNotesRoute {
    enum class Reason { hiddenSwitchOff, settingOff, noToken, noServer, tooShort, tooLong, offline };

    struct Online {
        bool operator==(const Online&) const = default;
    };
    struct Local {
        Reason reason = Reason::hiddenSwitchOff;
        bool operator==(const Local&) const = default;
    };

    std::variant<Online, Local> value;

    static constexpr int64_t fewestWords = 20;

    // The first condition that fails, in a fixed order: the switch, the setting, the credential,
    // the server, too little said, too long to send, the network; all met is online.
    static OnlineNotesRoute decide(const OnlineNotesConditions& conditions);

    // "switched off", "switched off in Settings", "no credential", "no server in this build", "too
    // little said", "too long to send", "offline".
    static std::string_view logName(Reason reason);

    bool isOnline() const { return std::holds_alternative<Online>(value); }
    std::optional<Reason> reason() const;
    // Written here only because the network was down: such notes still wait for online ones.
    bool waitsForOnline() const { return reason() == Reason::offline; }

    bool operator==(const OnlineNotesRoute&) const = default;
};

// The person's choice on the notes-online switch, stored under "meetings.cloudNotes.online".
struct OnlineNotesSetting {
    static constexpr std::string_view defaultsKey = "meetings.cloudNotes.online";
    // The hidden switch: whether the online route exists at all; no row writes it.
    static constexpr std::string_view hiddenSwitchKey = "meetings.cloudNotes.enabled";
    // The setting's name, shown as it is in every language.
    static constexpr std::string_view title = "Write notes online";

    // A call's words leave this computer only by the person's own choice: one never made counts
    // as off.
    static bool isOn(std::optional<bool> stored) { return stored.value_or(false); }
};

}  // namespace corvane
