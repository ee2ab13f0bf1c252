/*
 * Turns what became of a dictation hold into a notice for the island and derives everything shown
 * from the one variant in `value`. `from` starts from a readiness blocker and `afterDelivery` from
 * the way the words went out. `sentence` and `icon` visit the variant directly, while `tone` and
 * `closesAfter` build on the answer of `fix`, so changing a fix changes them too.
 * `silentCapture::diagnose` stands apart and sorts silent recordings by peak and listening time.
 */
#include "Dictation/DictationHoldNotice.hpp"

#include "Text/Localization.hpp"
#include "Text/SpokenLanguages.hpp"

namespace corvane {

namespace {

using Plain = DictationHoldNotice::Plain;
using Fix = DictationHoldNotice::Fix;

// Merges several lambdas into one callable for std::visit. The using declaration puts their call
// operators into one overload set; without it a call would be ambiguous between the base classes.
// std::visit needs a match for every alternative, so a new one in `value` stops the build until
// `sentence` and `icon` handle it.
template <class... F>
struct NoticeCases : F... {
    using F::operator()...;
};
template <class... F>
NoticeCases(F...) -> NoticeCases<F...>;

}  // namespace

std::string DictationHoldNotice::sentence() const {
    return std::visit(
        NoticeCases{
            [](const NoSpeechModel& n) { return noSpeechModelSentence(n.locale, l10n::currentLanguage()); },
            [](const MicrophoneAllowed& n) {
                return l10n::tr("Microphone allowed. Hold %@ again to dictate.", {n.key});
            },
            [](const NothingCaught& n) { return l10n::tr("Didn't catch anything. Hold %@ and try again.", {n.key}); },
            [](const SecureInput& n) {
                // The holder is optional: with no name to fill in, a separate sentence speaks of
                // another app.
                if (n.holder)
                    return l10n::tr("%@ is keeping your typing private, so the island waits a second before it opens.",
                                    {*n.holder});
                return l10n::tr(
                    "Another app is keeping your typing private, so the island waits a second before it opens.");
            },
            [](Plain p) {
                switch (p) {
                    case Plain::microphoneDenied:
                        return l10n::tr("Corvane can't use the microphone.");
                    case Plain::notBundled:
                        return notBundledSentence();
                    case Plain::microphoneFailedToStart:
                        return l10n::tr("The microphone couldn't start. Try again in a moment.");
                    case Plain::noMicrophone:
                        return l10n::tr("No microphone is connected. Connect one or choose another input.");
                    case Plain::copiedNowhereToType:
                        return l10n::tr("There was nowhere to type, so your words are on the clipboard.");
                    case Plain::copiedCantTypeYet:
                        return l10n::tr("Corvane isn't allowed to type yet, so your words are on the clipboard.");
                    case Plain::copiedAfterKeyOrClick:
                        return l10n::tr(
                            "You pressed a key or clicked while talking, so your words are on the clipboard.");
                    case Plain::copiedPasswordField:
                        return l10n::tr(
                            "That's a password field, so your words are on the clipboard, kept out of the history.");
                    case Plain::reachedLimit:
                        return l10n::tr("Dictation stops at two minutes. Everything before that was typed.");
                    case Plain::tidyingFailed:
                        return tidyingFailedSentence();
                }
                // Reached only by a value outside the enumerators, since each listed case returns
                // above. The switch has no default, so the compiler can warn about a forgotten
                // enumerator.
                return std::string();
            }},
        value);
}

// Each branch returns a string literal, so the view stays valid after the notice is gone. Notices
// may share a symbol, such as mic.slash for a denied and for a missing microphone, so it can't
// identify a notice.
std::string_view DictationHoldNotice::icon() const {
    return std::visit(NoticeCases{[](const NoSpeechModel&) -> std::string_view { return "globe"; },
                                  [](const MicrophoneAllowed&) -> std::string_view { return "mic"; },
                                  [](const NothingCaught&) -> std::string_view { return "ear"; },
                                  [](const SecureInput&) -> std::string_view { return "lock"; },
                                  [](Plain p) -> std::string_view {
                                      switch (p) {
                                          case Plain::microphoneDenied:
                                              return "mic.slash";
                                          case Plain::notBundled:
                                              return "shippingbox";
                                          case Plain::microphoneFailedToStart:
                                              return "mic.badge.xmark";
                                          case Plain::noMicrophone:
                                              return "mic.slash";
                                          case Plain::copiedNowhereToType:
                                              return "doc.on.clipboard";
                                          case Plain::copiedCantTypeYet:
                                              return "keyboard";
                                          case Plain::copiedAfterKeyOrClick:
                                              return "doc.on.clipboard";
                                          case Plain::copiedPasswordField:
                                              return "lock";
                                          case Plain::reachedLimit:
                                              return "timer";
                                          case Plain::tidyingFailed:
                                              return "wand.and.stars";
                                      }
                                      return "";
                                  }},
                      value);
}

// `tone` and `closesAfter` depend on this answer: giving a Plain notice a fix also makes it a
// problem and keeps it open for 10 seconds instead of 4.
std::optional<Fix> DictationHoldNotice::fix() const {
    if (std::holds_alternative<NoSpeechModel>(value)) return Fix::chooseLanguage;
    if (const auto* p = std::get_if<Plain>(&value)) {
        switch (*p) {
            case Plain::microphoneDenied:
                return Fix::openMicrophoneSettings;
            case Plain::microphoneFailedToStart:
            case Plain::noMicrophone:
                return Fix::chooseInput;
            case Plain::copiedCantTypeYet:
                return Fix::letCorvaneType;
            // A Plain value added later lands here unless it gets its own case, and then counts as
            // a note with no fix.
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// Every notice with a fix is a problem, and every problem but one has a fix.
DictationHoldNotice::Tone DictationHoldNotice::tone() const {
    if (fix()) return Tone::problem;
    // The one problem without a fix. get_if gives null for the other alternatives, so the pointer
    // is tested before it is read.
    if (const auto* p = std::get_if<Plain>(&value); p && *p == Plain::notBundled) return Tone::problem;
    return Tone::note;
}

std::optional<double> DictationHoldNotice::closesAfter() const {
    if (std::holds_alternative<SecureInput>(value)) return std::nullopt;
    // Only a problem with a fix gets the longer time: NoSpeechModel has Fix::chooseLanguage and
    // gives 10.0, while notBundled is a problem without a fix and gives 4.0, as the remaining
    // notes do.
    return tone() == Tone::problem && fix() ? 10.0 : 4.0;
}

// A fix without a title still counts as a fix: microphoneDenied keeps its problem tone and its 10
// seconds even though no button text comes back.
std::optional<std::string> DictationHoldNotice::button(Fix fix) {
    switch (fix) {
        // The desktop has no one microphone page to open.
        case Fix::openMicrophoneSettings:
            return std::nullopt;
        case Fix::chooseInput:
            return l10n::tr("Choose input…");
        case Fix::chooseLanguage:
            return l10n::tr("Choose language…");
        case Fix::letCorvaneType:
            return l10n::tr("Let Corvane type");
    }
    return std::nullopt;
}

std::optional<DictationHoldNotice> DictationHoldNotice::from(const DictationReadiness::Blocker& blocker) {
    if (const auto* m = std::get_if<DictationReadiness::NoSpeechModel>(&blocker.value))
        return DictationHoldNotice{NoSpeechModel{m->locale}};
    if (std::holds_alternative<DictationReadiness::MicrophoneDenied>(blocker.value))
        return DictationHoldNotice{Plain::microphoneDenied};
    if (std::holds_alternative<DictationReadiness::NotBundled>(blocker.value))
        return DictationHoldNotice{Plain::notBundled};
    return std::nullopt;
}

std::optional<DictationHoldNotice> DictationHoldNotice::afterDelivery(bool copied, bool afterKeyOrClick,
                                                                      bool reachedLimit, bool tidyingFailed) {
    // The order matters because several flags can be set at once. With copied and reachedLimit
    // both true the result is copiedNowhereToType; the limit's sentence says the words were typed,
    // which would be untrue for words left on the clipboard.
    if (copied && afterKeyOrClick) return DictationHoldNotice{Plain::copiedAfterKeyOrClick};
    if (copied) return DictationHoldNotice{Plain::copiedNowhereToType};
    if (reachedLimit) return DictationHoldNotice{Plain::reachedLimit};
    if (tidyingFailed) return DictationHoldNotice{Plain::tidyingFailed};
    return std::nullopt;
}

std::string DictationHoldNotice::languageName(std::string_view identifier, std::string_view displayLocale) {
    if (!identifier.empty()) {
        const auto name = SpokenLanguages::name(SpokenLanguages::plain(identifier), displayLocale);
        // A name that is missing, empty or merely repeats the identifier would read badly inside a
        // sentence, so each of these falls through to the general wording, as an empty identifier
        // does.
        if (name && !name->empty() && *name != identifier) return *name;
    }
    return l10n::tr("your language");
}

// `displayLocale` only governs the language's name, not the lookup of the sentence around it.
// `sentence` and the blocker's message both pass l10n::currentLanguage().
std::string DictationHoldNotice::noSpeechModelSentence(std::string_view locale, std::string_view displayLocale) {
    return l10n::tr("Dictation isn't available in %@ on this computer yet. Choose another language to dictate in.",
                    {languageName(locale, displayLocale)});
}

std::string DictationHoldNotice::notBundledSentence() {
    static const std::string sentence = l10n::tr("Dictation only works in the installed Corvane app.");
    return sentence;
}

std::string DictationHoldNotice::tidyingFailedSentence() {
    static const std::string sentence = l10n::tr("Tidying up didn't work, so your words were typed as you said them.");
    return sentence;
}

std::optional<SilentCapture> silentCapture::diagnose(float peak, double listenedFor) {
    // With the floor at 0.001 and the settle time at 1.0, a peak of 0.0004 is tooShort after 0.3
    // seconds and inputProducedNothing from 1.0 second on. A peak of exactly 0.001 counts as
    // sound, and a NaN peak fails this comparison, so both give none.
    if (peak < silenceFloor)
        return listenedFor >= inputSettle ? SilentCapture::inputProducedNothing : SilentCapture::tooShort;
    return std::nullopt;
}

}  // namespace corvane
