#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

// What listens to one stream of speech inside an analyzer: a locale ("en_US") heard by one kind of
// transcriber. `volatileResults` asks for guesses while an utterance is still being heard;
// `fastResults` marks the quick listener that only shows the words being heard, which may share the
// work of a full listener of the same locale on the same side instead of decoding again.
struct SpeechModule {
    enum class Kind { speech, dictation };

    std::string name;  // unique within an analyzer; results and `setModules` go by it
    std::string locale;
    Kind kind = Kind::speech;
    bool volatileResults = false;
    bool fastResults = false;

    bool operator==(const SpeechModule&) const = default;
};

// One run of a result's text, with what the transcriber knows of it. A word's run holds the word
// and the space after it (the last word none).
struct SpeechRun {
    std::string text;
    std::optional<double> confidence;  // 0…1
    std::optional<double> start;       // seconds on the analyzer's timeline
    std::optional<double> end;

    bool operator==(const SpeechRun&) const = default;
};

struct SpeechResult {
    std::string module;  // the module's name
    bool isFinal = false;
    std::vector<SpeechRun> runs;
    double rangeStart = 0;  // the audio the result covers, seconds on the analyzer's timeline
    double rangeDuration = 0;
    // The language the engine heard spoken ("fr"), when it tells languages apart by their sound:
    // a final in another language than its module's says the speaker changed language.
    std::optional<std::string> language;
    // A final of an utterance that was not heard: its decoder went while decoding it (a worker
    // that died). It has no words; its range is the audio that went unheard.
    bool lost = false;

    std::string text() const;
};

// The audio an analyzer reads: samples at `rate`, `channels` interleaved, 16-bit.
struct SpeechFormat {
    int rate = 16000;
    int channels = 1;

    bool operator==(const SpeechFormat&) const = default;
};

// Extra words an analysis may expect (names, terms).
struct SpeechContext {
    std::vector<std::string> vocabulary;
    // Analyzers of one side of one call share a group: a quick listener joins a full listener of
    // its locale in the same group rather than running a decoder of its own.
    std::string group;
    // Someone waits for the words that end the input, as dictation's release does: an engine
    // that guesses at a growing utterance may then guess more often, so that the decode after the
    // end of the input has less left to do.
    bool lastWordsAwaited = false;
    // Whether finals tell the language heard (SpeechResult::language), where the engine tells
    // languages apart: a call follows its speakers into another language, but dictation hears
    // each module in its own language only, and the question would cost it time before the words.
    bool spokenLanguageWanted = true;
};

// One analysis over one stream of input, running its modules side by side. Input is fed in the
// engine's format; the handlers are called on the analyzer's own threads, never after `cancel()`
// has returned, and `finished` once, after the last result, when every module is done.
class SpeechAnalyzer {
public:
    struct Handlers {
        std::function<void(const SpeechResult&)> result;
        std::function<void(const std::string& module, const std::string& error)> failed;
        std::function<void()> finished;
    };

    using Samples = std::shared_ptr<const std::vector<int16_t>>;

    virtual ~SpeechAnalyzer() = default;

    // Samples follow the ones before without a gap; `start` dates the first input of the stream
    // (seconds on the caller's clock: results are on the same timeline), later dates are ignored.
    virtual void feed(Samples samples, std::optional<double> start = std::nullopt) = 0;

    // Modules not in the list stop (no further result of theirs); new ones hear from the next input.
    virtual void setModules(std::vector<SpeechModule> modules) = 0;
    virtual std::vector<SpeechModule> modules() const = 0;

    // No more input: what was fed is heard to its end, an open utterance ends with its final
    // result, then `finished`. Returns at once.
    virtual void finishThroughEndOfInput() = 0;

    // The input paused (its source went quiet or away): what was fed is heard, an open utterance
    // ends with its final result (one without words, when only a guess was heard), and input fed
    // later is heard as before, as the next utterance. Returns at once.
    virtual void endUtterance() = 0;

    // Stops now: no handler runs once this returns, `finished` included.
    virtual void cancelAndFinishNow() = 0;

    // Seconds of input fed that the analyzer has not heard yet: its own backlog, which grows when
    // input comes faster than it decodes. Any thread; an utterance held open waiting for its end
    // is not counted, as more input is what it waits for.
    virtual double backlog() const { return 0; }
};

// Which engine hears, with which model (a model folder's name), and, when the model chosen could
// not hear and another engine heard instead, that model's engine and name and why.
struct SpeechHeardBy {
    std::string engine;  // "Whisper", "PocketSphinx"
    std::optional<std::string> model;
    struct Chosen {
        std::string engine;
        std::optional<std::string> model;
        std::string reason;
        bool operator==(const Chosen&) const = default;
    };
    std::optional<Chosen> chosen;

    bool operator==(const SpeechHeardBy&) const = default;
};

// The speech transcription this computer offers: its locales, the format it reads, and analyzers.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual std::vector<std::string> speechLocales() const = 0;  // ascending
    virtual std::vector<std::string> dictationLocales() const = 0;
    virtual std::set<std::string> installedDictationLocales() const = 0;

    // The supported locale that stands for `wanted` ("en_US", "en-US", "en"), if any.
    virtual std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const = 0;

    // The one format every module reads, when each of them has a model.
    virtual std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const = 0;

    // Whether the module's model is here and readable; nothing is downloaded.
    virtual bool prepare(const SpeechModule& module) = 0;

    virtual std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                                    SpeechAnalyzer::Handlers handlers) = 0;

    // Whether an analyzer starts without the engine's libraries loading first. A warm-up input fed
    // ahead of need is worth it only then: fed to an engine not loaded yet, it would load it.
    virtual bool loaded() const { return true; }

    // An engine over a model that can stand another engine in for it: when the model cannot be read,
    // or stops working for good, an analysis goes on with the other engine from then on. Why the
    // latest analysis was handed over (none when it was heard as chosen), and a hook called on an
    // analyzer's thread with why, each time one is.
    virtual std::optional<std::string> fallBackReason() const { return std::nullopt; }
    virtual void setOnFallBack(std::function<void(const std::string& reason)> onFallBack) { (void)onFallBack; }
    // What heard the latest analysis (or would hear the next, before any); none when the engine
    // does not say.
    virtual std::optional<SpeechHeardBy> heardBy() const { return std::nullopt; }
};

namespace speechlocale {

// "en_US" → "en-US", and back; "en-us" (a model folder's name) → "en_US".
std::string bcp47(const std::string& identifier);
std::string identifier(const std::string& anyForm);
std::string language(const std::string& anyForm);  // "en"
std::string region(const std::string& anyForm);    // "US", or empty

// The identifier among `available` equivalent to `wanted`: the same language and region, or, when
// `wanted` names the language alone, the one identifier of that language when only one is there.
std::optional<std::string> equivalent(const std::string& wanted, const std::vector<std::string>& available);

}  // namespace speechlocale

}  // namespace corvane
