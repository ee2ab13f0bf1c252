#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

enum class MicrophoneAuthorization { undetermined, denied, granted };

// Whether a hold can record now, and whether typing and seeing the hold key work.
struct DictationReadiness {
    struct NoSpeechModel {
        std::string locale;
        bool operator==(const NoSpeechModel&) const = default;
    };
    struct Disabled {
        bool operator==(const Disabled&) const = default;
    };
    struct MicrophoneUndetermined {
        bool operator==(const MicrophoneUndetermined&) const = default;
    };
    struct MicrophoneDenied {
        bool operator==(const MicrophoneDenied&) const = default;
    };
    struct NotBundled {
        bool operator==(const NotBundled&) const = default;
    };
    struct Blocker {
        std::variant<NoSpeechModel, Disabled, MicrophoneUndetermined, MicrophoneDenied, NotBundled> value;
        bool operator==(const Blocker&) const = default;
        // The sentence the person reads, in the current language.
        std::string message() const;
    };

    std::optional<Blocker> blocker;
    bool canType = false;
    bool canWatchHoldKey = false;

    bool canRecord() const { return !blocker.has_value(); }

    // The first blocker that applies; typing and the hold key never block recording.
    static DictationReadiness evaluate(bool isEnabled, bool isBundled, MicrophoneAuthorization microphone,
                                       bool hasSpeechModel, std::string_view locale, bool isTrustedToType,
                                       bool isWatchingHoldKey);

    bool operator==(const DictationReadiness&) const = default;
};

// What the desktop reports of one of this process's keyboard-event taps.
struct HoldKeyWatchFacts {
    bool isEnabled = false;
    // Bit n set: events of type n.
    uint64_t eventsOfInterest = 0;
    bool operator==(const HoldKeyWatchFacts&) const = default;
};

struct HoldKeyWatchHealth {
    // A tap exists but is disabled or lacks some of the requested events.
    struct Inert {
        bool isEnabled = false;
        uint64_t missingEvents = 0;
        bool operator==(const Inert&) const = default;
    };
    struct Live {
        bool operator==(const Live&) const = default;
    };
    struct Absent {
        bool operator==(const Absent&) const = default;
    };
    std::variant<Inert, Live, Absent> value;
    bool isLive() const { return std::holds_alternative<Live>(value); }
    bool operator==(const HoldKeyWatchHealth&) const = default;
};

// Why the hold key does not reach the program.
enum class HoldKeyFault { notGranted, grantIsNotWorking };

namespace HoldKeyWatchCheck {

HoldKeyWatchHealth health(const std::vector<HoldKeyWatchFacts>& taps, uint64_t requested);
std::optional<HoldKeyFault> fault(const HoldKeyWatchHealth& health, bool isListenEventGranted);

}  // namespace HoldKeyWatchCheck

// The texts of a hold-key fault; `key` is the hold key's display name.
std::string statusMessage(HoldKeyFault fault, std::string_view key);
std::string notificationTitle(HoldKeyFault fault);
std::string notificationBody(HoldKeyFault fault, std::string_view key);

}  // namespace corvane
