#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Calendar access as the widget sees it.
enum class CalendarAuthorization { notDetermined, denied, restricted, fullAccess, writeOnly, other };

// The store's own status numbers (not determined 0, restricted 1, denied 2, full access 3, write
// only 4), converted case by case; any other number is `other`.
CalendarAuthorization calendarAuthorization(long rawStatus);

// What one request for access came to.
enum class CalendarAccessOutcome { granted, promptSuppressed, declined, standingDenial, inconclusive };

std::string_view toString(CalendarAccessOutcome outcome);
// Declined and standing denials can be fixed in the settings; the others cannot.
bool isFixableInSystemSettings(CalendarAccessOutcome outcome);

namespace CalendarAccessDiagnosis {
// A denial that comes back faster than this cannot have been a person's answer.
inline constexpr double dialogFloor = 0.5;
// What a request came to, from the authorization before it, after it and the seconds it took.
CalendarAccessOutcome outcome(CalendarAuthorization before, CalendarAuthorization after, double elapsed);
}  // namespace CalendarAccessDiagnosis

// The one card that explains calendar access to the person.
struct CalendarAccessCard {
    enum class Remedy { ask, openSystemSettings, tryAgain, nothing };

    std::string sentence;
    Remedy remedy = Remedy::nothing;
    bool isProblem = true;

    bool operator==(const CalendarAccessCard&) const = default;

    // The remedy's button title, localized on each read; none for `nothing`.
    static std::optional<std::string> button(Remedy remedy);

    // The six sentences, localized once on first use.
    static const std::string& invitation();
    static const std::string& refused();
    static const std::string& managed();
    static const std::string& addOnly();
    static const std::string& suppressed();
    static const std::string& couldNotAsk();

    // The card due for the current status and the last request's outcome (none: no request yet);
    // none when access is full.
    static std::optional<CalendarAccessCard> card(CalendarAuthorization status,
                                                  std::optional<CalendarAccessOutcome> outcome);
};

// The sentence about a request's outcome; `thrown` tells whether the request failed with an error.
std::optional<std::string> calendarAccessNote(CalendarAccessOutcome outcome, bool thrown);

}  // namespace corvane
