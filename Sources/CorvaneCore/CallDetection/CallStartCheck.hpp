#pragma once

#include <optional>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// The start check of a call's notes: one mark for the person's microphone and one for the other
// side, shown until both have been heard for a few seconds or half a minute has passed, and again
// whenever something is refused. Plain value, updated once a second by its owner.
struct CallStartCheck {
    enum class Mark { waiting, heard, refused };

    Mark you = Mark::waiting;
    std::optional<Mark> them;  // none for a meeting in the room
    bool isShowing = true;
    std::optional<Date> startedAt;
    std::optional<Date> allGoodAt;
    bool finished = false;

    static constexpr double allGoodFor = 5;    // s
    static constexpr double giveUpAfter = 30;  // s

    explicit CallStartCheck(bool inPerson) : them(inPerson ? std::nullopt : std::optional<Mark>(Mark::waiting)) {}

    bool hasRefusal() const { return you == Mark::refused || them == Mark::refused; }
    void update(bool micHeard, bool micRefused, bool theirsHeard, bool theirsNotAllowed, bool lastCallRefused,
                Date now);

    bool operator==(const CallStartCheck&) const = default;
};

std::string_view toString(CallStartCheck::Mark mark);

// Whether capturing the other side worked or was refused on the last call, kept across calls as
// the text of the settings key `otherSideHistoryKey` (read and written by the caller's store), so
// that a refusal shows at once on the next call.
enum class OtherSideHistory { worked, refused };

inline constexpr std::string_view otherSideHistoryKey = "callNotes.otherSide";

std::string_view toString(OtherSideHistory history);
// The stored text read back: none for a missing key or any text but the two raw values.
std::optional<OtherSideHistory> parseOtherSideHistory(std::optional<std::string_view> stored);

}  // namespace corvane
