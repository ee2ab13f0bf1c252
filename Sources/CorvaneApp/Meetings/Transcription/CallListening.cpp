/*
 * Translates between the speech engine and the call tracks. On the way in, a wanted locale becomes
 * a listener, the listener a module, and the modules the sound format they share. On the way out,
 * the runs of one final result become timed words and heard lines with a confidence weighted by
 * length. It keeps no state, and the times stay on the analyzer's timeline, so the caller adds the
 * call's offset.
 */
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"

#include <algorithm>
#include <cmath>

#include "Text/Text.hpp"

namespace corvane {

// `codes` is worked out from both lists after they are moved into place, so it is read from the
// members and not from the emptied parameters. Identifiers that share a code add it once, and one
// without a code adds nothing.
CallListeners::CallListeners(std::vector<std::string> speechLocales, std::vector<std::string> dictationLocales,
                             std::set<std::string> installed)
    : speech(std::move(speechLocales)),
      dictation(std::move(dictationLocales)),
      installedDictation(std::move(installed)) {
    for (const auto* list : {&speech, &dictation})
        for (const auto& identifier : *list)
            if (auto code = CallLanguageFollow::code(identifier)) codes.insert(*code);
}

// Sorting makes two snapshots compare equal whatever order the engine lists its locales in.
CallListeners CallListeners::current(const SpeechEngine& engine) {
    auto speech = engine.speechLocales();
    auto dictation = engine.dictationLocales();
    std::sort(speech.begin(), speech.end());
    std::sort(dictation.begin(), dictation.end());
    return CallListeners(std::move(speech), std::move(dictation), engine.installedDictationLocales());
}

std::vector<std::string> CallListeners::dictationOnly() const {
    std::vector<std::string> only;
    for (const auto& identifier : dictation)
        if (std::find(speech.begin(), speech.end(), identifier) == speech.end()) only.push_back(identifier);
    return only;
}

namespace CallListening {

namespace {
SpeechModule::Kind kindOf(CallLanguageFollow::Module module) {
    return module == CallLanguageFollow::Module::speech ? SpeechModule::Kind::speech : SpeechModule::Kind::dictation;
}
std::optional<double> finite(double value) { return std::isfinite(value) ? std::optional(value) : std::nullopt; }
}  // namespace

int64_t characters(const std::string& text) { return static_cast<int64_t>(text::length(text)); }

std::optional<Listener> resolved(const SpeechEngine& engine, const std::string& locale) {
    std::vector<std::string> supported;
    // Both sides are compared in BCP 47 form, since the same locale may be spelled "en_US" in one
    // place and "en-US" in another.
    for (const auto& identifier : engine.speechLocales()) supported.push_back(speechlocale::bcp47(identifier));
    if (auto speech = engine.supportedLocale(locale, SpeechModule::Kind::speech)) {
        // The engine's answer must also be in its own speech list; otherwise the language falls
        // through to dictation.
        if (std::find(supported.begin(), supported.end(), speechlocale::bcp47(*speech)) != supported.end())
            return Listener{speechlocale::identifier(*speech), CallLanguageFollow::Module::speech};
    }
    if (auto dictation = engine.supportedLocale(locale, SpeechModule::Kind::dictation))
        return Listener{speechlocale::identifier(*dictation), CallLanguageFollow::Module::dictation};
    return std::nullopt;
}

SpeechModule module(const Listener& listener, bool partials, const std::string& name) {
    SpeechModule made;
    made.name = name.empty() ? listener.identifier : name;
    made.locale = listener.identifier;
    made.kind = kindOf(listener.module);
    made.volatileResults = partials;
    return made;
}

std::optional<SpeechFormat> format(const SpeechEngine& engine, const std::vector<Listener>& listeners) {
    std::vector<SpeechModule> modules;
    for (const auto& listener : listeners) modules.push_back(module(listener, false));
    return engine.bestFormat(modules);
}

bool prepare(SpeechEngine& engine, const Listener& listener) {
    // The models come with the system's packages: nothing to download, only to find readable.
    return engine.prepare(module(listener, false));
}

// Sums confidence times length, so a long run weighs more than a short one. "hello" at 0.9 and
// "hi" at 0.5 give 4.5 + 1.0 = 5.5 over 7 characters. Runs without a confidence stay out of both
// sums and so do not pull the mean down.
Confidence confidence(const std::vector<SpeechRun>& runs) {
    Confidence total;
    for (const auto& run : runs) {
        if (!run.confidence) continue;
        const auto count = characters(run.text);
        total.weighted += *run.confidence * static_cast<double>(count);
        total.scored += count;
    }
    return total;
}

std::vector<Timed> runs(const std::vector<SpeechRun>& runs) {
    std::vector<Timed> timed;
    timed.reserve(runs.size());
    for (const auto& run : runs) {
        Timed one{run.text, std::nullopt, std::nullopt};
        // A run with just one of its two times gets neither, and a time that is not finite becomes
        // none.
        if (run.start && run.end) {
            one.start = finite(*run.start);
            one.end = finite(*run.end);
        }
        timed.push_back(std::move(one));
    }
    return timed;
}

// With `cut`, a result is split into pieces where its words pause; without it, or when no word has
// both times, the whole result is one line over the given range. Even an empty result gives one
// line, with empty text.
std::vector<Heard> lines(const std::vector<SpeechRun>& results, double rangeStart, double rangeDuration, bool cut) {
    const auto total = confidence(results);
    const double mean = total.scored >= 1 ? total.weighted / static_cast<double>(total.scored) : 0;
    const auto all = runs(results);
    std::vector<Timed> words;
    for (const auto& run : all)
        if (run.start && run.end) words.push_back(run);
    // A piece no longer matches single runs, so each line gets the mean of the whole result: at a
    // mean of 0.8, a line of 10 characters gets a weight of 8.
    auto scoredLine = [&](Heard& line) {
        if (total.scored < 1) return;
        line.scored = characters(line.text);
        line.weighted = mean * static_cast<double>(line.scored);
    };
    if (cut && !words.empty()) {
        std::vector<Heard> out;
        for (const auto& piece : CallLanguageFollow::pieces(all, CallLanguageFollow::pieceGap)) {
            Heard line{piece.text, piece.start, piece.end, 0, 0, {}};
            for (const auto& word : words) {
                // A word belongs to the piece that holds its middle, so a small overlap at an edge
                // does not matter: a word from 1.0 to 1.4 is placed by 1.2. A piece without a
                // start or an end is open on that side.
                const double middle = (*word.start + *word.end) / 2;
                if ((!piece.start || middle >= *piece.start) && (!piece.end || middle <= *piece.end))
                    line.words.push_back(word);
            }
            scoredLine(line);
            out.push_back(std::move(line));
        }
        return out;
    }
    std::string text;
    for (const auto& run : results) text += run.text;
    Heard line{text, finite(rangeStart), finite(rangeStart + rangeDuration), 0, 0, words};
    scoredLine(line);
    return {line};
}

// The fallback is filled only when the engine names a chosen model that it stood in for.
std::optional<MeetingHeardBy> heardBy(const SpeechEngine& engine) {
    const auto heard = engine.heardBy();
    if (!heard) return std::nullopt;
    MeetingHeardBy out{heard->engine, heard->model, std::nullopt};
    if (heard->chosen)
        out.fallBack = MeetingHeardBy::FallBack{heard->chosen->engine, heard->chosen->model, heard->chosen->reason};
    return out;
}

}  // namespace CallListening

namespace CallNotesWriter {

bool canRead(const std::string&) { return true; }

}  // namespace CallNotesWriter

}  // namespace corvane
