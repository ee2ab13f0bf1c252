#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"
#include "Usage/UsageAlert.hpp"

namespace corvane {

// One snapshot of everything the compact island may show, built by the application from its models.
struct CompactIslandInput {
    bool agentsEnabled = false;
    int64_t attentionCount = 0;
    int64_t sessionCount = 0;
    bool anyRunning = false;
    bool completionTick = false;
    bool hasMedia = false;
    bool mediaPlaying = false;
    bool meetingSoon = false;
    Date now;
    std::optional<Date> outputChangedAt;
    std::optional<float> outputLevel;
    bool outputMuted = false;
    std::optional<std::string> outputDeviceName;
    AudioOutputDevice::Transport outputTransport = AudioOutputDevice::Transport::unknown;
    std::optional<Date> mediaPausedAt;
    bool batteryCritical = false;
    std::optional<int64_t> batteryMinutesRemaining;
    int64_t shelfCount = 0;
    bool keepingAwake = false;
    std::optional<Date> keepAwakeStoppedAt;
    int64_t keepAwakeCutoff = 0;
    std::optional<UsageAlert::Notice> usageNotice;
    std::optional<Date> usageNoticeAt;
    std::optional<OngoingCall> call;
    std::optional<CallNotesGlance> callNotes;
    std::optional<Date> callNotesAt;
    bool fileInHand = false;
    std::optional<DropWorkGlance> dropWork;
    // The screen is being recorded (the rail's Record button); the island shows it until stopped.
    bool screenRecording = false;
    // The keys that stop the recording from anywhere, as shown; none when no such key is held.
    std::optional<std::string> screenRecordingStopKeys;

    bool operator==(const CompactIslandInput&) const = default;

    bool showsAgents() const;
    bool acknowledgingRoute() const;
    bool acknowledgingKeepAwakeStop() const;
    std::optional<UsageAlert::Notice> showingUsageNotice() const;
    std::optional<CallNotesGlance> showingCallNotes() const;
    bool mediaRetired() const;
    bool showsMedia() const;
};

// What one side of the compact island shows.
struct CompactSlot {
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct AgentLamp {
        bool attention = false;
        bool working = false;
        bool operator==(const AgentLamp&) const = default;
    };
    struct AttentionDot {
        bool operator==(const AttentionDot&) const = default;
    };
    struct CompletionTick {
        bool operator==(const CompletionTick&) const = default;
    };
    struct Artwork {
        bool operator==(const Artwork&) const = default;
    };
    struct Wave {
        bool operator==(const Wave&) const = default;
    };
    struct MeetingCountdown {
        bool operator==(const MeetingCountdown&) const = default;
    };
    struct MeetingIcon {
        bool operator==(const MeetingIcon&) const = default;
    };
    struct OutputRoute {
        std::optional<std::string> name;
        AudioOutputDevice::Transport transport = AudioOutputDevice::Transport::unknown;
        std::optional<float> level;
        bool muted = false;
        bool operator==(const OutputRoute&) const = default;
    };
    struct BatteryCritical {
        std::optional<int64_t> minutes;
        bool operator==(const BatteryCritical&) const = default;
    };
    struct KeepingAwake {
        bool operator==(const KeepingAwake&) const = default;
    };
    struct KeepAwakeStopped {
        int64_t cutoff = 0;
        bool operator==(const KeepAwakeStopped&) const = default;
    };
    struct UsageNotice {
        UsageAlert::Notice notice;
        bool operator==(const UsageNotice&) const = default;
    };
    struct ShelfCount {
        int64_t count = 0;
        bool operator==(const ShelfCount&) const = default;
    };
    struct Call {
        OngoingCall call;
        bool operator==(const Call&) const = default;
    };
    struct CallNotes {
        CallNotesGlance glance;
        bool operator==(const CallNotes&) const = default;
    };
    struct DropHere {
        bool operator==(const DropHere&) const = default;
    };
    struct DropWork {
        DropWorkGlance glance = DropWorkGlance::working;
        bool operator==(const DropWork&) const = default;
    };
    // The screen is being recorded; a tap stops it, and so do the keys named, from anywhere.
    struct ScreenRecording {
        std::optional<std::string> stopKeys;
        bool operator==(const ScreenRecording&) const = default;
    };

    std::variant<Empty, Idle, AgentLamp, AttentionDot, CompletionTick, Artwork, Wave, MeetingCountdown, MeetingIcon,
                 OutputRoute, BatteryCritical, KeepingAwake, KeepAwakeStopped, UsageNotice, ShelfCount, Call, CallNotes,
                 DropHere, DropWork, ScreenRecording>
        value;

    bool operator==(const CompactSlot&) const = default;

    template <typename Case>
    bool is() const {
        return std::holds_alternative<Case>(value);
    }

    // The spoken label in the current language; none for empty, idle and the meeting countdown.
    std::optional<std::string> accessibilityLabel() const;
    // The symbol of an output-route change; none for every other slot.
    std::optional<std::string> outputRouteSymbol() const;
    // The localized word "off" that a keep-awake stop shows.
    static const std::string& keepAwakeStoppedWord();
};

// Picks what each side of the compact island shows. Time windows count 0 ≤ now − stamp < length, so a
// stamp in the future never opens one.
struct CompactIsland {
    CompactIsland() = delete;

    static constexpr double routeAcknowledgement = 2;
    static constexpr double mediaRetirement = 900;
    static constexpr double keepAwakeStopNotice = 30;
    static constexpr double usageNoticeDuration = 30;
    static constexpr double notesReadyDuration = 8;
    static constexpr double dropWorkDoneDuration = 3;

    static CompactSlot leading(const CompactIslandInput& input);
    static CompactSlot trailing(const CompactIslandInput& input);
    static bool hasContent(const CompactIslandInput& input);
    static bool showsMeeting(const CompactIslandInput& input);
};

// One battery reading in words and symbols: the spoken status line of the top bar's battery, the
// time-left texts the compact island speaks ("2 hours 5 minutes left"), the charge mark and the
// level symbol.
struct BatteryReading {
    BatteryReading() = delete;
    // Charging; or plugged in and holding the charge below full instead of charging.
    enum class Mark { none, charging, holding };

    static std::string status(int64_t percentage, bool isCharging, bool isPluggedIn, bool isCharged,
                              std::optional<int64_t> minutesRemaining);
    static std::optional<std::string> duration(std::optional<int64_t> minutes);
    static std::optional<std::string> remaining(std::optional<int64_t> minutes);
    static Mark mark(bool isCharging, bool isPluggedIn, bool isCharged);
    // "battery.0" … "battery.100".
    static std::string_view levelSymbol(int64_t percentage);
    // "plugged in, holding the charge to protect the battery".
    static const std::string& holding();
};

}  // namespace corvane
