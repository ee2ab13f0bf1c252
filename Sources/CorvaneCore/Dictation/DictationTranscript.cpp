/*
 * Assembles recognised speech into one transcript and picks between candidates of the same speech
 * in different languages. `apply` collects final pieces and holds the latest provisional one.
 * `winner`, `clearWinner` and `liveChoice` compare confidences, each with a margin that keeps
 * small differences from deciding.
 */
#include "Dictation/DictationTranscript.hpp"

#include "Text/Text.hpp"

namespace corvane {

// Adds a space unless the second piece starts with punctuation, a maths sign or an apostrophe:
// "hello" and ", world" give "hello, world". An empty side adds no space.
std::string DictationTranscript::joined(std::string_view a, std::string_view b) {
    if (b.empty()) return std::string(a);
    if (a.empty()) return std::string(b);
    const std::string first = text::prefix(b, 1);
    if (text::isPunctuationOrMath(first) || first == "'" || first == "\u2019") return std::string(a) + std::string(b);
    return std::string(a) + " " + std::string(b);
}

void DictationTranscript::apply(std::string_view text, bool isFinal) {
    std::string trimmed = text::trimmed(text);
    if (isFinal) {
        // Final text is appended, while provisional text below replaces its predecessor. A final
        // piece also clears the provisional one, even when it is blank, so that the same words
        // don't stand in both.
        if (!trimmed.empty()) finalized = joined(finalized, trimmed);
        volatileText.clear();
    } else {
        volatileText = std::move(trimmed);
    }
}

namespace {

// The earliest of the highest confidences: only a strictly higher one replaces the best.
const TranscriptRace::Candidate* best(const std::vector<const TranscriptRace::Candidate*>& among) {
    const TranscriptRace::Candidate* found = nullptr;
    for (const auto* c : among)
        if (!found || c->confidence > found->confidence) found = c;
    return found;
}

// The pointers refer into the caller's vector, so it must outlive them and stay unchanged
// meanwhile.
std::vector<const TranscriptRace::Candidate*> pointers(const std::vector<TranscriptRace::Candidate>& among) {
    std::vector<const TranscriptRace::Candidate*> out;
    for (const auto& c : among) out.push_back(&c);
    return out;
}

}  // namespace

std::optional<TranscriptRace::Candidate> TranscriptRace::winner(const std::vector<Candidate>& among,
                                                                std::string_view primary) {
    std::vector<const Candidate*> kept;
    for (const auto& c : among)
        if (!text::trimmed(c.text).empty()) kept.push_back(&c);
    const Candidate* top = best(kept);
    if (!top) return std::nullopt;
    const Candidate* first = nullptr;
    for (const auto* c : kept)
        if (c->localeIdentifier == primary) {
            first = c;
            break;
        }
    // The primary language keeps the win unless the best candidate leads by more than the margin;
    // a lead equal to it is not enough. Without a non-blank primary candidate the best one wins
    // outright.
    if (!first || first->confidence + takeoverMargin < top->confidence) return *top;
    return *first;
}

std::optional<TranscriptRace::Candidate> TranscriptRace::clearWinner(const std::vector<Candidate>& among) {
    if (among.size() < 2) return std::nullopt;
    // Written as a negation so that a NaN confidence is turned away along with zero and negative
    // ones.
    for (const auto& c : among)
        if (!(c.confidence > 0)) return std::nullopt;
    const Candidate* top = best(pointers(among));
    if (text::length(top->text) < clearAfter) return std::nullopt;
    // Each rival in another language must trail by at least clearMargin; one that is closer means
    // no clear winner yet.
    for (const auto& c : among)
        if (c.localeIdentifier != top->localeIdentifier && c.confidence + clearMargin > top->confidence)
            return std::nullopt;
    return *top;
}

std::string TranscriptRace::liveChoice(const std::vector<Candidate>& among, std::string_view showing) {
    const Candidate* shown = nullptr;
    for (const auto& c : among)
        if (c.localeIdentifier == showing) {
            shown = &c;
            break;
        }
    // Without a usable confidence for the language on show there is nothing to compare, so it
    // stays. Past this line the list holds at least `shown`, so `best` can't return null.
    if (!shown || !(shown->confidence > 0)) return std::string(showing);
    const Candidate* top = best(pointers(among));
    if (top->localeIdentifier != showing && shown->confidence + takeoverMargin < top->confidence)
        return top->localeIdentifier;
    return std::string(showing);
}

}  // namespace corvane
