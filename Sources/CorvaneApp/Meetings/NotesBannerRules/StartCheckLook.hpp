#pragma once

#include <optional>
#include <string>

#include "CallDetection/CallStartCheck.hpp"

namespace corvane {

// What the start-check strip shows of a check: "Writing down:", each side's label and mark, the
// attention fill when a side is refused, and one sentence of advice under it. The desktop's
// refusals are not fixed by a page of Corvane's own settings, so the strip offers no button here.
struct StartCheckLook {
    // The theme colour a side is drawn in.
    enum class Tone { secondary, done, needs };

    struct Side {
        std::string label;
        std::string symbol;  // a name of the symbol table
        std::string spoken;  // what a screen reader says for the symbol
        Tone tone = Tone::secondary;
        bool operator==(const Side&) const = default;
    };

    std::string lead;
    Side you;
    std::optional<Side> them;
    bool refused = false;
    std::optional<std::string> advice;

    static StartCheckLook of(const CallStartCheck& check, bool inPerson);
    static Side side(std::string label, CallStartCheck::Mark mark);
    // The strip as one element for assistive technology: its texts and spoken marks in order.
    std::string spoken() const;

    bool operator==(const StartCheckLook&) const = default;
};

}  // namespace corvane
