/*
 * Turns the calendar store's status number into an authorization, works out what one access
 * request came to, and picks the card or the note that tells the person. The diagnosis compares
 * the authorization before and after the request; its outcome then goes to the card, together with
 * the current status, and to the note. Nothing here asks for access itself. The only state kept is
 * the card sentences, so the rest depends on its arguments and the localization alone.
 */
#include "Calendar/CalendarAccess.hpp"

#include <cmath>

#include "Text/Localization.hpp"

namespace corvane {

// The numbers do not follow the enum's order: 1 is restricted and 2 is denied, while the enum
// lists denied first. A plain cast would swap the two, so each number is matched by hand.
CalendarAuthorization calendarAuthorization(long rawStatus) {
    switch (rawStatus) {
        case 0:
            return CalendarAuthorization::notDetermined;
        case 1:
            return CalendarAuthorization::restricted;
        case 2:
            return CalendarAuthorization::denied;
        case 3:
            return CalendarAuthorization::fullAccess;
        case 4:
            return CalendarAuthorization::writeOnly;
        default:
            return CalendarAuthorization::other;
    }
}

std::string_view toString(CalendarAccessOutcome outcome) {
    switch (outcome) {
        case CalendarAccessOutcome::granted:
            return "granted";
        case CalendarAccessOutcome::promptSuppressed:
            return "promptSuppressed";
        case CalendarAccessOutcome::declined:
            return "declined";
        case CalendarAccessOutcome::standingDenial:
            return "standingDenial";
        case CalendarAccessOutcome::inconclusive:
            return "inconclusive";
    }
    return "inconclusive";
}

bool isFixableInSystemSettings(CalendarAccessOutcome outcome) {
    return outcome == CalendarAccessOutcome::declined || outcome == CalendarAccessOutcome::standingDenial;
}

// Looks at the authorization after the request first; the earlier one and the elapsed seconds
// matter only when access ended up denied.
CalendarAccessOutcome CalendarAccessDiagnosis::outcome(CalendarAuthorization before, CalendarAuthorization after,
                                                       double elapsed) {
    using A = CalendarAuthorization;
    if (after == A::denied) {
        // Only a request that started undetermined could have raised the dialog, so only then does
        // time count. A denial after 0.1 s is under the 0.5 floor and gives promptSuppressed; one
        // after 0.5 s or 3 s gives declined, and so does a NaN time.
        if (before == A::notDetermined)
            return !std::isnan(elapsed) && elapsed < dialogFloor ? CalendarAccessOutcome::promptSuppressed
                                                                 : CalendarAccessOutcome::declined;
        return CalendarAccessOutcome::standingDenial;
    }
    if (after == A::fullAccess) return CalendarAccessOutcome::granted;
    if (after == A::restricted) return CalendarAccessOutcome::standingDenial;
    // Left here are a status still undetermined, write-only access and an unknown status number.
    return CalendarAccessOutcome::inconclusive;
}

std::optional<std::string> CalendarAccessCard::button(Remedy remedy) {
    switch (remedy) {
        case Remedy::ask:
            return l10n::tr("Grant Calendar Access");
        case Remedy::openSystemSettings:
            return l10n::tr("Open Settings");
        case Remedy::tryAgain:
            return l10n::tr("Try again");
        case Remedy::nothing:
            return std::nullopt;
    }
    return std::nullopt;
}

const std::string& CalendarAccessCard::invitation() {
    // A function-local static is initialized once, even with several threads calling, and the
    // returned reference stays valid while the program runs. A language change after the first
    // call does not show here, unlike in button().
    static const std::string text =
        l10n::tr("See your next meetings here, with one-click join for Zoom, Meet and Teams links.");
    return text;
}
const std::string& CalendarAccessCard::refused() {
    static const std::string text = l10n::tr("Calendar access was refused, so your meetings can't show here.");
    return text;
}
const std::string& CalendarAccessCard::managed() {
    static const std::string text =
        l10n::tr("Whoever manages this computer has turned calendar access off, so your meetings can't show here.");
    return text;
}
const std::string& CalendarAccessCard::addOnly() {
    static const std::string text = l10n::tr("Corvane can only add events, so your meetings can't show here.");
    return text;
}
const std::string& CalendarAccessCard::suppressed() {
    static const std::string text = l10n::tr(
        "The desktop didn't show its question. Quit Corvane, open it again from the file manager, then try again.");
    return text;
}
const std::string& CalendarAccessCard::couldNotAsk() {
    static const std::string text = l10n::tr("Calendar access couldn't be asked for. Try again in a moment.");
    return text;
}

std::optional<CalendarAccessCard> CalendarAccessCard::card(CalendarAuthorization status,
                                                           std::optional<CalendarAccessOutcome> outcome) {
    using A = CalendarAuthorization;
    using O = CalendarAccessOutcome;
    // These three statuses settle the card alone, so an outcome left from an earlier request
    // cannot bring up a card once access is full.
    switch (status) {
        case A::fullAccess:
            return std::nullopt;
        case A::restricted:
            return CalendarAccessCard{managed(), Remedy::nothing, true};
        case A::writeOnly:
            return CalendarAccessCard{addOnly(), Remedy::openSystemSettings, true};
        default:
            break;
    }
    // The outcome is tested before the denied status because a suppressed prompt leaves the status
    // denied too: the other order would show the refusal and its settings button instead of the
    // advice to reopen the application.
    if (outcome == O::promptSuppressed) return CalendarAccessCard{suppressed(), Remedy::nothing, true};
    if (outcome == O::inconclusive) return CalendarAccessCard{couldNotAsk(), Remedy::tryAgain, true};
    if (status == A::denied) return CalendarAccessCard{refused(), Remedy::openSystemSettings, true};
    // Reached when undetermined or unknown, with no outcome or one not handled above; the only
    // card that is not a problem.
    return CalendarAccessCard{invitation(), Remedy::ask, false};
}

std::optional<std::string> calendarAccessNote(CalendarAccessOutcome outcome, bool thrown) {
    switch (outcome) {
        case CalendarAccessOutcome::granted:
            return std::nullopt;
        case CalendarAccessOutcome::promptSuppressed:
            return CalendarAccessCard::suppressed();
        case CalendarAccessOutcome::declined:
            return l10n::tr("Calendar access is turned off. Turn it on in Settings.");
        case CalendarAccessOutcome::standingDenial:
            return l10n::tr("Calendar access is turned off for Corvane. Turn it on in Settings.");
        case CalendarAccessOutcome::inconclusive:
            // Without an error an inconclusive request stays silent; only a thrown one gets a
            // sentence.
            if (thrown) return CalendarAccessCard::couldNotAsk();
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace corvane
