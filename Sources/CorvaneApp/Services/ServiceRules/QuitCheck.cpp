/*
 * Sorts a quit into one of three reasons, decides from it whether to ask first, and supplies the
 * question's texts. Only a quit classed as asked, made while notes are being taken, leads to the
 * question.
 */
#include "CorvaneApp/Services/ServiceRules/QuitCheck.hpp"

#include "Text/Localization.hpp"

namespace corvane::QuitCheck {

const std::set<uint32_t>& sessionEndingCodes() {
    static const std::set<uint32_t> codes{fourCharCode("logo"), fourCharCode("rlgo"), fourCharCode("rrst"),
                                          fourCharCode("rsdn"), fourCharCode("rest"), fourCharCode("shut")};
    return codes;
}

// The order matters: onPurpose wins even over a session-ending code. A missing or unlisted code
// counts as asked, while "shut" gives sessionEnding, for which asks returns false even during
// notes.
Reason reason(std::optional<uint32_t> quitReasonCode, bool onPurpose) {
    if (onPurpose) return Reason::onPurpose;
    if (!quitReasonCode) return Reason::asked;
    if (sessionEndingCodes().contains(*quitReasonCode)) return Reason::sessionEnding;
    return Reason::asked;
}

bool asks(bool takingNotes, Reason reason) { return takingNotes && reason == Reason::asked; }

Question question(bool inPerson) {
    return Question{
        l10n::tr("Corvane is taking notes"),
        inPerson ? l10n::tr("Quitting now stops the notes for this meeting. What's been said so far is kept, and "
                            "the notes are written from it when Corvane opens again.")
                 : l10n::tr("Quitting now stops the notes for this call. What's been said so far is kept, and the "
                            "notes are written from it when Corvane opens again."),
        l10n::tr("Keep taking notes"),
        l10n::tr("Quit anyway"),
    };
}

}  // namespace corvane::QuitCheck
