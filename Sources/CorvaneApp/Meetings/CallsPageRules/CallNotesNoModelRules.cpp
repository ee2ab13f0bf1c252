/*
 * Gives the title, detail and two flags of the page shown in place of notes, by the reason passed
 * in.
 */
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesNoModelRules.hpp"

#include "Text/Localization.hpp"

namespace corvane::CallNotesNoModelRules {

Look of(CallNotesOffers::Empty empty) {
    if (empty == CallNotesOffers::Empty::turnOnLocalModel)
        return {l10n::tr("Set the local model's address to get notes and to-dos"),
                l10n::tr("Corvane writes call notes with the local model, a model server on this computer whose "
                         "address isn't set yet. The transcript of this call is ready."),
                true, true};
    // Each reason other than turnOnLocalModel gets this text, without the settings button, so a
    // new reason would too.
    return {l10n::tr("This computer can't write notes itself"),
            l10n::tr("The local model isn't available on this computer. The transcript is ready."), false, false};
}

}  // namespace corvane::CallNotesNoModelRules
