#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <variant>

namespace corvane {

// The hold of the dictation key: idle, or recording since a moment, with the shortest hold that
// counts. Times are seconds on the caller's clock; the gesture reads none.
struct HoldGesture {
    static constexpr double minimumHold = 0.375;
    // While secure keyboard entry is on the other keys of a chord are invisible, so a hold must
    // last longer before it counts.
    static constexpr double blindHold = 1.0;
    static constexpr double maximumHold = 120;

    struct KeyDown {
        double at = 0;
        bool operator==(const KeyDown&) const = default;
    };
    struct KeyUp {
        double at = 0;
        bool operator==(const KeyUp&) const = default;
    };
    struct Tick {
        double at = 0;
        bool isPhysicallyDown = false;
        bool operator==(const Tick&) const = default;
    };
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };
    struct Event {
        std::variant<KeyDown, KeyUp, Tick, Cancel> value;
        bool operator==(const Event&) const = default;
    };

    enum class Finish { released, releaseLost, reachedLimit };
    enum class Discard { tooShort, cancelled };

    struct StartCapture {
        bool operator==(const StartCapture&) const = default;
    };
    struct Effect {
        std::variant<StartCapture, Finish, Discard> value;
        bool operator==(const Effect&) const = default;
        // "startCapture", "finish(released)", "discard(tooShort)": as the diagnostics log writes it.
        std::string_view name() const;
    };

    std::optional<double> startedAt;
    double floor = minimumHold;

    bool isRecording() const { return startedAt.has_value(); }
    // At most one effect per event.
    std::optional<Effect> apply(const Event& event);

    bool operator==(const HoldGesture&) const = default;
};

// Something else the person did while holding the key.
enum class HoldInterruption { scroll, keyOrClick, modifier };

namespace holdInterruption {

inline constexpr std::array allCases{HoldInterruption::scroll, HoldInterruption::keyOrClick,
                                     HoldInterruption::modifier};
// Sound alone counts as talking only after this long a hold.
inline constexpr double chordWindow = 1.5;
inline constexpr float voiceLevel = 0.02f;

enum class Verdict { carryOn, carryOnThenCopy, discard };

bool soundsLikeTalking(bool heardWords, double heldFor, float peak);

}  // namespace holdInterruption

std::string_view toString(HoldInterruption interruption);
std::optional<HoldInterruption> parseHoldInterruption(std::string_view text);

// The interruptions of one hold, made fresh for every hold.
struct HoldInterruptions {
    bool scrolled = false;
    // A key, click or modifier came after the person had started talking: deliver by copying.
    bool copiesInstead = false;

    holdInterruption::Verdict note(HoldInterruption interruption, bool heardWords);
    bool endsQuietlyWhenSilent() const { return scrolled; }

    bool operator==(const HoldInterruptions&) const = default;
};

}  // namespace corvane
