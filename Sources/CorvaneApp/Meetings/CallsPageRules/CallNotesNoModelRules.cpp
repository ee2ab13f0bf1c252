#include "CorvaneApp/Meetings/CallsPageRules/CallNotesNoModelRules.hpp"

#include "Text/Localization.hpp"

namespace corvane::CallNotesNoModelRules {

Look of(CallNotesOffers::Empty empty) {
    if (empty == CallNotesOffers::Empty::turnOnLocalModel)
        return {l10n::tr("Turn on the local model to get notes and to-dos"),
                l10n::tr("Corvane writes call notes with the local model, which is switched off. The transcript of "
                         "this call is ready."),
                true, true};
    return {l10n::tr("This computer can't write notes itself"),
            l10n::tr("The local model isn't available on this computer. The transcript is ready."), false, false};
}

}  // namespace corvane::CallNotesNoModelRules
