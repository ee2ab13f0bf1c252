/*
 * Settles which language a call is in by weighing the languages it was transcribed in against a
 * reader's guesses about its text. `check` joins the opening lines, `reading` folds the reader's
 * tags into language codes, and `decide` chooses: sure text first, then the transcription's
 * languages, then text that is merely likely. `hearAgain` takes the same kind of reading to name a
 * language for another pass. Nothing is kept between calls.
 */
#include "MeetingStore/CallLanguage.hpp"

#include <algorithm>
#include <cstdio>

#include "MeetingStore/MeetingEcho.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Text/Text.hpp"

namespace corvane::CallLanguage {

namespace {

// A code without an English name makes no decision. After sure text `decide` then goes on to the
// engine's languages; from its two later rules there is no further fallback.
std::optional<Decision> named(const std::string& code, Decision::Source source) {
    auto name = CallLanguageFollow::name(code);
    if (!name) return std::nullopt;
    return Decision{code, *name, source};
}

}  // namespace

std::optional<std::pair<std::string, double>> Reading::top() const {
    std::optional<std::pair<std::string, double>> best;
    // The map is in plain string order, so the first of equal probabilities stays.
    for (const auto& [code, probability] : hypotheses)
        if (!best || probability > best->second) best = std::pair{code, probability};
    return best;
}

std::string_view rawValue(Decision::Source source) { return source == Decision::Source::text ? "text" : "engine"; }

std::string Check::logLine() const {
    std::string line = "language check: engine ";
    if (engine.empty()) line += "none";
    for (size_t i = 0; i < engine.size(); ++i) line += (i ? " + " : "") + engine[i];
    line += ", text ";
    if (auto best = reading.top()) {
        char probability[32];
        std::snprintf(probability, sizeof probability, "%.2f", best->second);
        line += best->first + " " + probability;
    } else {
        line += "none";
    }
    line += " over " + std::to_string(reading.characters) + " chars → ";
    if (decision)
        line += decision->name + ", from the " + std::string(rawValue(decision->source));
    else
        line += "not named";
    return line;
}

Wanted wanted(std::string_view callPrimary, std::string_view callSecondary, std::string_view dictationPrimary,
              std::string_view dictationSecondary) {
    // The two languages are taken as a pair: with an empty call primary, the call secondary is
    // ignored as well.
    if (!callPrimary.empty()) return {std::string(callPrimary), std::string(callSecondary), false};
    return {std::string(dictationPrimary), std::string(dictationSecondary), true};
}

Reading reading(std::string_view text, const TextLanguageReader& reader) {
    Reading out;
    // Counted before the reader is checked, so the log line tells how much text there was even
    // when nothing could read it.
    out.characters = static_cast<int64_t>(text::length(text));
    if (!reader) return out;
    auto hypotheses = reader(text, {});
    if (hypotheses.size() > 5) hypotheses.resize(5);
    for (const auto& [tag, probability] : hypotheses) {
        if (tag.empty() || tag == "und") continue;
        auto language = code(tag);
        if (!language || *language == "und") continue;
        // Tags of one language add up: en-US at 0.5 and en-GB at 0.35 make en 0.85, which passes
        // `sureEnough` though neither does alone.
        out.hypotheses[*language] += probability;
    }
    return out;
}

std::optional<Decision> decide(const std::vector<std::string>& engine, const Reading& reading) {
    const auto best = reading.top();
    if (best && reading.characters >= enoughText && best->second >= sureEnough)
        if (auto decision = named(best->first, Decision::Source::text)) return decision;

    // en-US and en-GB are one language here. The order of first appearance is kept because the
    // first code wins ties below.
    std::vector<std::string> codes;
    for (const auto& identifier : engine) {
        auto language = code(identifier);
        if (language && std::find(codes.begin(), codes.end(), *language) == codes.end()) codes.push_back(*language);
    }
    if (!codes.empty()) {
        auto probabilityOf = [&](const std::string& language) {
            auto found = reading.hypotheses.find(language);
            return found == reading.hypotheses.end() ? 0.0 : found->second;
        };
        std::string chosen = codes.front();
        // The text only arbitrates between the engine's languages. For en-US + es-ES with es at
        // 0.6 and en at 0.3, es is chosen; with no hypotheses all count as 0 and en stays.
        for (size_t i = 1; i < codes.size(); ++i)
            if (probabilityOf(codes[i]) > probabilityOf(chosen)) chosen = codes[i];
        return named(chosen, Decision::Source::engine);
    }
    // Reached only when the engine gave no usable language, so shorter or less sure text may
    // decide, from 0.5 up.
    if (!best || best->second < 0.5) return std::nullopt;
    return named(best->first, Decision::Source::text);
}

std::optional<std::string> hearAgain(std::string_view heardIn, const Reading& reading,
                                     const std::set<std::string>& known) {
    if (reading.characters < enoughToHearAgain) return std::nullopt;
    const auto best = reading.top();
    if (!best || best->second < 0.5) return std::nullopt;
    // An identifier without a language code equals no code, so the text's language can still be
    // offered.
    if (code(heardIn) == best->first) return std::nullopt;
    if (known.count(best->first)) return best->first;
    return std::nullopt;
}

Check check(const MeetingRecord& record, const TextLanguageReader& reader) {
    std::string text;
    bool first = true;
    const auto& lines = record.segments;
    // The cut comes before the echoes are removed, so the limit counts recorded lines and bounds
    // the work of the echo search too.
    const std::vector<MeetingSegment> head(
        lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), linesRead)));
    for (const auto& segment : MeetingEcho::removingEchoes(head)) {
        if (!first) text += ' ';
        text += segment.text;
        first = false;
    }
    Check out;
    out.engine = record.languages;
    out.reading = reading(text, reader);
    out.decision = decide(out.engine, out.reading);
    return out;
}

}  // namespace corvane::CallLanguage
