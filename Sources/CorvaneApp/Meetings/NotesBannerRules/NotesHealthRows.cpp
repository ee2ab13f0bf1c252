/*
 * Turns the state of a call's two audio channels into the sentences shown under the card's header,
 * and works out the time left for the heads-up and the countdown. Nothing here keeps state or
 * reads the clock: the caller passes `now` and asks again when time or health has moved on.
 */
#include "CorvaneApp/Meetings/NotesBannerRules/NotesHealthRows.hpp"

#include <algorithm>
#include <cmath>

#include "CallNotes/CallNotesPanel.hpp"
#include "Text/Localization.hpp"

namespace corvane {

// A refusal in a strip that is not showing does not count, so the card's own refusal row can then
// appear.
bool NotesHealthRows::stripSaysRefusal(const std::optional<CallStartCheck>& check) {
    return check && check->isShowing && check->hasRefusal();
}

std::vector<NotesHealthRow> NotesHealthRows::rows(const CallChannelHealth& health, bool inPerson, bool microphoneDenied,
                                                  bool stripSaysRefusal) {
    using l10n::tr;
    std::vector<NotesHealthRow> rows;
    // The strip is checked inside this branch, not in its condition. Otherwise a refusal the strip
    // already tells would fall through to the next branch and be reported again as a microphone
    // that isn't reaching Corvane.
    if (health.yoursMissing && microphoneDenied) {
        if (!stripSaysRefusal)
            rows.push_back({NotesHealthRow::Side::yours,
                            inPerson ? tr("Nothing is being written down: Corvane isn't allowed to use the microphone.")
                                     : tr("Your side isn't being written down: Corvane isn't allowed to use the "
                                          "microphone."),
                            true});
    } else if (health.yoursMissing) {
        rows.push_back({NotesHealthRow::Side::yours,
                        inPerson ? tr("The microphone isn't reaching Corvane. Nothing is being written down.")
                                 : tr("Your side isn't reaching Corvane. Only the other side is being written down."),
                        false});
    }
    // Stands apart from the branches above, so your side can have two rows at once.
    if (health.muteUnseen && !inPerson)
        rows.push_back({NotesHealthRow::Side::yours, tr("Corvane can't see this app's mute"), false});
    // A refusal takes precedence over a merely missing side, and as above the strip silences the
    // row without falling through.
    if (health.theirsNotAllowed) {
        if (!stripSaysRefusal)
            rows.push_back({NotesHealthRow::Side::theirs,
                            tr("The other side isn't reaching Corvane. The desktop isn't letting it hear the call."),
                            true});
    } else if (health.theirsMissing) {
        rows.push_back({NotesHealthRow::Side::theirs,
                        tr("The other side isn't reaching Corvane. Only your side is being written down."), false});
    }
    return rows;
}

double NotesHealthRows::headsUpLeft(Date firstStarted, Date now) {
    return std::max(0.0, CallNotesPanel::headsUpWindow - now.secondsSince(firstStarted));
}

}  // namespace corvane

namespace corvane {

long long NotesCountdown::secondsLeft(Date startsAt, Date now) {
    // Before the 3-second lead begins, the count is taken from its beginning: 10 s ahead reads 3.
    // Within it, 2.2 s left rounds up to 3 and 0.4 s to 1; 5 s past the start gives -5, which is
    // raised to 1.
    const Date from = now.secondsSince(startsAt.addingSeconds(-lead)) < 0 ? startsAt.addingSeconds(-lead) : now;
    return std::max(1LL, static_cast<long long>(std::ceil(startsAt.secondsSince(from))));
}

std::string NotesCountdown::text(const std::string& title, Date startsAt, Date now) {
    return l10n::tr("Taking notes of %@ in %lld…", {title, secondsLeft(startsAt, now)});
}

}  // namespace corvane
