/*
 * Sorts a failed attempt to script a terminal application into one of two cases by its error
 * number, and words each case as a localized sentence naming that application.
 */
#include "SessionTexts/TerminalTrouble.hpp"

#include "Text/Localization.hpp"

namespace corvane {

TerminalTrouble TerminalTrouble::from(int appleScriptCode, std::string app) {
    if (appleScriptCode == notPermittedCode) return notAllowed(std::move(app));
    return didNotOpen(std::move(app));
}

const std::string& TerminalTrouble::app() const {
    if (const auto* notAllowedCase = std::get_if<NotAllowed>(&value)) return notAllowedCase->app;
    // A third alternative in the variant would make this std::get throw.
    return std::get<DidNotOpen>(value).app;
}

std::string TerminalTrouble::sentence() const {
    if (std::holds_alternative<NotAllowed>(value))
        return l10n::tr(
            "Corvane isn't allowed to control %@. Allow it to raise windows in your desktop's window settings, then "
            "try again.",
            {app()});
    return l10n::tr("%@ didn't respond, so nothing opened. Check it's working, then try again.", {app()});
}

}  // namespace corvane
