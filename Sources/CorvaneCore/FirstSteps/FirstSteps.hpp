#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"

namespace corvane {

// One thing the first-steps checklist asks the person to try, in the order the list shows them.
enum class FirstStep { copyTwice, dropFile, dictate, joinMeeting };

inline constexpr std::array<FirstStep, 4> kAllFirstSteps{FirstStep::copyTwice, FirstStep::dropFile, FirstStep::dictate,
                                                         FirstStep::joinMeeting};

std::string_view toString(FirstStep step);
std::optional<FirstStep> parseFirstStep(std::string_view text);

// The checklist's progress: when it began, what is done, the copies counted towards the copy step,
// and whether the person hid it for good. A value that never started never shows.
struct FirstSteps {
    // Recorded copies that complete the copy step.
    static constexpr int kCopiesNeeded = 2;
    // How long a started list shows: fourteen days.
    static constexpr double kLastsFor = 1'209'600;
    // Stored dates count seconds from 2001-01-01T00:00:00Z.
    static constexpr double kStoredEpochOffset = 978'307'200;

    std::optional<Date> startedAt;
    std::set<FirstStep> done;
    int copies = 0;
    bool hidden = false;

    bool operator==(const FirstSteps&) const = default;

    // A list started at `now`: nothing done, no copies, not hidden.
    static FirstSteps startingAt(Date now) { return FirstSteps{now, {}, 0, false}; }

    // Records one occurrence of a step; true when the value changed. Nothing counts before the
    // start or after Hide, and a done step stays done.
    bool note(FirstStep step);

    // The steps of `available` in checklist order.
    std::vector<FirstStep> steps(const std::set<FirstStep>& available) const;

    // Started, not hidden, younger than fourteen days, and some available step still open.
    bool isShowing(const std::set<FirstStep>& available, Date now) const;

    // The stored JSON: "startedAt" (left out when absent), "done", "copies", "hidden".
    std::string encoded() const;
    // nullopt unless the text is such an object with "done", "copies" and "hidden" of the right
    // kinds and only known steps.
    static std::optional<FirstSteps> decode(std::string_view text);
};

}  // namespace corvane
