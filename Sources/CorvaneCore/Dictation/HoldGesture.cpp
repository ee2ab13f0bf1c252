/*
 * Turns key events and timer ticks into the start and end of a recording, and judges what other
 * input during the hold means for it. HoldGesture::apply() is a two-state machine: startedAt is
 * empty when idle and set while recording. Each way out of recording clears it, so one
 * StartCapture is followed by at most one Finish or Discard, and later events are ignored until
 * the next KeyDown. HoldInterruptions keeps its own flags beside the gesture and never changes it;
 * the caller acts on the verdict.
 */
#include "Dictation/HoldGesture.hpp"

namespace corvane {

namespace {

// Merges several lambdas into one callable, so std::visit picks the branch by the type held. A
// variant alternative that no lambda accepts fails to compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string_view HoldGesture::Effect::name() const {
    return std::visit(Overloaded{[](StartCapture) -> std::string_view { return "startCapture"; },
                                 [](Finish f) -> std::string_view {
                                     switch (f) {
                                         case Finish::released:
                                             return "finish(released)";
                                         case Finish::releaseLost:
                                             return "finish(releaseLost)";
                                         case Finish::reachedLimit:
                                             return "finish(reachedLimit)";
                                     }
                                     return "finish";
                                 },
                                 [](Discard d) -> std::string_view {
                                     return d == Discard::tooShort ? "discard(tooShort)" : "discard(cancelled)";
                                 }},
                      value);
}

std::optional<HoldGesture::Effect> HoldGesture::apply(const Event& event) {
    return std::visit(Overloaded{[&](const KeyDown& e) -> std::optional<Effect> {
                                     // Repeated key-down events during a hold are dropped, so the
                                     // hold is still timed from the first one.
                                     if (startedAt) return std::nullopt;
                                     startedAt = e.at;
                                     return Effect{StartCapture{}};
                                 },
                                 [&](const KeyUp& e) -> std::optional<Effect> {
                                     if (!startedAt) return std::nullopt;
                                     // The length is taken before startedAt is cleared. The floor
                                     // itself counts: with the default 0.375, a hold from 10.0 to
                                     // 10.375 is delivered, while one ending at 10.3 is discarded
                                     // as too short.
                                     const double held = e.at - *startedAt;
                                     startedAt.reset();
                                     // Only ticks look at the limit: a late release still delivers.
                                     if (held >= floor) return Effect{Finish::released};
                                     return Effect{Discard::tooShort};
                                 },
                                 [&](const Tick& e) -> std::optional<Effect> {
                                     if (!startedAt) return std::nullopt;
                                     const double held = e.at - *startedAt;
                                     // The limit comes before the key's state, so a key still down stops too.
                                     if (held >= maximumHold) {
                                         startedAt.reset();
                                         return Effect{Finish::reachedLimit};
                                     }
                                     // A key that is up while the gesture still records means the
                                     // KeyUp never came. The tick then ends the hold in its place,
                                     // with the same floor applied to the time of the tick.
                                     if (e.isPhysicallyDown) return std::nullopt;
                                     startedAt.reset();
                                     if (held >= floor) return Effect{Finish::releaseLost};
                                     return Effect{Discard::tooShort};
                                 },
                                 [&](const Cancel&) -> std::optional<Effect> {
                                     if (!startedAt) return std::nullopt;
                                     startedAt.reset();
                                     return Effect{Discard::cancelled};
                                 }},
                      event.value);
}

namespace holdInterruption {

// Recognized words are enough at any moment. Without them both thresholds must be met, each
// inclusive: a peak of 0.5 after 1.0 second is not talking, a peak of 0.02 after 1.5 seconds is.
bool soundsLikeTalking(bool heardWords, double heldFor, float peak) {
    return heardWords || (heldFor >= chordWindow && peak >= voiceLevel);
}

}  // namespace holdInterruption

std::string_view toString(HoldInterruption interruption) {
    switch (interruption) {
        case HoldInterruption::scroll:
            return "scroll";
        case HoldInterruption::keyOrClick:
            return "keyOrClick";
        case HoldInterruption::modifier:
            return "modifier";
    }
    return "scroll";
}

// Inverts toString() by trying each entry of allCases, so a new enumerator has to be added there
// as well or its name will not parse. The match is exact, including case.
std::optional<HoldInterruption> parseHoldInterruption(std::string_view text) {
    for (HoldInterruption i : holdInterruption::allCases)
        if (toString(i) == text) return i;
    return std::nullopt;
}

// Scrolling never ends a hold; it is only remembered. Any other interruption discards the hold
// unless words were heard, in which case recording goes on and the result is to be copied. Neither
// flag is ever set back here, so a later scroll does not undo copiesInstead.
holdInterruption::Verdict HoldInterruptions::note(HoldInterruption interruption, bool heardWords) {
    using holdInterruption::Verdict;
    if (interruption == HoldInterruption::scroll) {
        scrolled = true;
        return Verdict::carryOn;
    }
    if (!heardWords) return Verdict::discard;
    copiesInstead = true;
    return Verdict::carryOnThenCopy;
}

}  // namespace corvane
