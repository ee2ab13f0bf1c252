#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

// One application that holds the microphone at the moment of a sample.
struct MicUser {
    std::string appId;
    std::string name;
    bool playing = false;  // it also plays sound at that moment

    bool operator==(const MicUser&) const = default;
};

// Turns the microphone users of successive samples into started, ended and resumed calls. Keeps
// no clock: every step is given its time.
struct CallDetector {
    static constexpr double settle = 2;         // seconds a candidate must last before its call counts
    static constexpr double grace = 3;          // seconds a call's application may be missing
    static constexpr double resumeWindow = 60;  // how old a saved call may be and still come back
    static constexpr std::string_view faceTime = "com.apple.FaceTime";

    struct Change {
        struct Started {
            OngoingCall call;
            bool operator==(const Started&) const = default;
        };
        // `at` is the first sample without the call's application, not the moment of the report.
        struct Ended {
            OngoingCall call;
            Date at;
            bool operator==(const Ended&) const = default;
        };
        // The saved call exactly as saved.
        struct Resumed {
            OngoingCall call;
            bool operator==(const Resumed&) const = default;
        };
        std::variant<Started, Ended, Resumed> value;

        bool operator==(const Change&) const = default;
        const OngoingCall& call() const;
        bool isResumed() const { return std::holds_alternative<Resumed>(value); }
    };

    std::optional<OngoingCall> call;
    std::optional<OngoingCall> candidate;  // `startedAt` is when it was chosen
    std::optional<Date> lostAt;
    std::optional<CallSnapshot> resumable;

    bool operator==(const CallDetector&) const = default;

    CallDetector() = default;
    // Holds the snapshot while it is fresh. A `seenAt` more than a minute after `now` means the
    // clock was set back: kept, it would stay fresh until the clock caught up and bring an old call
    // back with its old start, so it is dropped too.
    static CallDetector resuming(const std::optional<CallSnapshot>& snapshot, Date now);

    bool isResumePending() const { return resumable.has_value(); }
    std::optional<CallSnapshot> snapshot(Date at) const;
    std::optional<Change> observe(const std::vector<MicUser>& users, Date now);

    // The call application on whose behalf a system call daemon works (case-sensitive prefixes).
    static std::optional<std::string> callAppForDaemon(std::string_view appId);
};

}  // namespace corvane
