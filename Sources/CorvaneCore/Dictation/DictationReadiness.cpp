/*
 * Decides whether a hold can record and, separately, whether the hold key is being seen at all.
 * `evaluate` reduces the permission and setup flags to at most one blocker, whose message shares
 * its wording with the hold notices. For the key, `health` judges the reported taps, `fault` turns
 * that verdict into a cause, and the text functions word the cause for the person.
 */
#include "Dictation/DictationReadiness.hpp"

#include <bit>

#include "Dictation/DictationHoldNotice.hpp"
#include "Text/Localization.hpp"

namespace corvane {

std::string DictationReadiness::Blocker::message() const {
    if (const auto* m = std::get_if<NoSpeechModel>(&value))
        return DictationHoldNotice::noSpeechModelSentence(m->locale, l10n::currentLanguage());
    if (std::holds_alternative<Disabled>(value)) return l10n::tr("Dictation is turned off.");
    if (std::holds_alternative<MicrophoneUndetermined>(value))
        return l10n::tr("Dictation needs access to your microphone.");
    if (std::holds_alternative<MicrophoneDenied>(value))
        return l10n::tr("Microphone access was denied — turn it on in Settings › Privacy › Microphone.");
    // NotBundled is the only alternative left here. A new blocker type needs its own test above,
    // or it would get this sentence.
    return DictationHoldNotice::notBundledSentence();
}

DictationReadiness DictationReadiness::evaluate(bool isEnabled, bool isBundled, MicrophoneAuthorization microphone,
                                                bool hasSpeechModel, std::string_view locale, bool isTrustedToType,
                                                bool isWatchingHoldKey) {
    DictationReadiness r;
    r.canType = isTrustedToType;
    r.canWatchHoldKey = isWatchingHoldKey;
    // The order is the priority, and only one blocker is kept: with dictation off and the
    // microphone denied, the result is Disabled. The microphone is checked before the speech
    // model, so NoSpeechModel implies granted access.
    if (!isEnabled)
        r.blocker = Blocker{Disabled{}};
    else if (!isBundled)
        r.blocker = Blocker{NotBundled{}};
    else if (microphone == MicrophoneAuthorization::denied)
        r.blocker = Blocker{MicrophoneDenied{}};
    else if (microphone == MicrophoneAuthorization::undetermined)
        r.blocker = Blocker{MicrophoneUndetermined{}};
    else if (!hasSpeechModel)
        r.blocker = Blocker{NoSpeechModel{std::string(locale)}};
    return r;
}

HoldKeyWatchHealth HoldKeyWatchCheck::health(const std::vector<HoldKeyWatchFacts>& taps, uint64_t requested) {
    std::vector<const HoldKeyWatchFacts*> kept;
    // Taps that share no event with the request are ignored. A request of 0 therefore keeps none
    // and yields Absent.
    for (const auto& t : taps)
        if ((t.eventsOfInterest & requested) != 0) kept.push_back(&t);
    if (kept.empty()) return {HoldKeyWatchHealth::Absent{}};
    // One enabled tap must cover the whole request by itself; two enabled taps with half of the
    // events each do not add up to Live.
    for (const auto* t : kept)
        if (t->isEnabled && (t->eventsOfInterest & requested) == requested) return {HoldKeyWatchHealth::Live{}};
    const HoldKeyWatchFacts* best = kept.front();
    // Picks the tap closest to working: enabled beats disabled, then more requested events win,
    // and a tie keeps the earlier one. For a request of 0b110, an enabled tap with 0b010 beats a
    // disabled one with 0b110, and the result is Inert with isEnabled true and missingEvents
    // 0b100.
    for (const auto* t : kept) {
        if (t->isEnabled != best->isEnabled) {
            if (t->isEnabled) best = t;
            continue;
        }
        if (std::popcount(t->eventsOfInterest & requested) > std::popcount(best->eventsOfInterest & requested))
            best = t;
    }
    return {HoldKeyWatchHealth::Inert{best->isEnabled, requested & ~best->eventsOfInterest}};
}

// Absent and Inert are treated alike; only the grant decides which cause is named.
std::optional<HoldKeyFault> HoldKeyWatchCheck::fault(const HoldKeyWatchHealth& health, bool isListenEventGranted) {
    if (health.isLive()) return std::nullopt;
    return isListenEventGranted ? HoldKeyFault::grantIsNotWorking : HoldKeyFault::notGranted;
}

std::string statusMessage(HoldKeyFault fault, std::string_view key) {
    if (fault == HoldKeyFault::grantIsNotWorking)
        return l10n::tr(
            "Holding %@ does nothing, even though the desktop says it is allowed. Settings › Permissions has the fix.",
            {std::string(key)});
    return l10n::tr(
        "Holding %@ does nothing — Corvane needs the desktop's keyboard events (XInput 2). Settings › "
        "Permissions has the button.",
        {std::string(key)});
}

std::string notificationTitle(HoldKeyFault fault) {
    return fault == HoldKeyFault::grantIsNotWorking ? l10n::tr("Your dictation key isn't reaching Corvane")
                                                    : l10n::tr("Corvane can't see your dictation key");
}

// Only the notGranted text names the key; for grantIsNotWorking `key` goes unused.
std::string notificationBody(HoldKeyFault fault, std::string_view key) {
    if (fault == HoldKeyFault::grantIsNotWorking)
        return l10n::tr("The desktop offers its keyboard events, but isn't passing the key along. Click to fix it.");
    return l10n::tr(
        "Holding %@ won't start dictation until the desktop passes its keyboard events (XInput 2) to Corvane.",
        {std::string(key)});
}

}  // namespace corvane
