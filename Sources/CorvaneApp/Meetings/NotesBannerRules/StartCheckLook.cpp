#include "CorvaneApp/Meetings/NotesBannerRules/StartCheckLook.hpp"

#include "Text/Localization.hpp"

namespace corvane {

StartCheckLook::Side StartCheckLook::side(std::string label, CallStartCheck::Mark mark) {
    using l10n::tr;
    switch (mark) {
        case CallStartCheck::Mark::waiting:
            return {std::move(label), "ellipsis", tr("waiting"), Tone::secondary};
        case CallStartCheck::Mark::heard:
            return {std::move(label), "checkmark", tr("heard"), Tone::done};
        case CallStartCheck::Mark::refused:
            return {std::move(label), "xmark", tr("not allowed"), Tone::needs};
    }
    return {std::move(label), "ellipsis", tr("waiting"), Tone::secondary};
}

StartCheckLook StartCheckLook::of(const CallStartCheck& check, bool inPerson) {
    using l10n::tr;
    StartCheckLook look;
    look.lead = tr("Writing down:");
    look.you = side(inPerson ? tr("the room") : tr("you"), check.you);
    if (check.them) look.them = side(tr("them"), *check.them);
    look.refused = check.hasRefusal();
    // The person's own side first: without the microphone the other side's refusal matters less.
    if (check.you == CallStartCheck::Mark::refused)
        look.advice = inPerson ? tr("Turn on microphone access in Settings, under Privacy. Nothing is being written "
                                    "down until then.")
                               : tr("Turn on microphone access in Settings, under Privacy. Only the other side is "
                                    "being written down.");
    else if (check.them == CallStartCheck::Mark::refused)
        look.advice = tr("The desktop isn't letting Corvane hear the call. Your side is still being written down.");
    return look;
}

std::string StartCheckLook::spoken() const {
    std::string text = lead + " " + you.label + " " + you.spoken;
    if (them) text += ", " + them->label + " " + them->spoken;
    if (advice) text += ". " + *advice;
    return text;
}

}  // namespace corvane
