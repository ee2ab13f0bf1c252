#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Speech/SpeechEngine.hpp"
#include "Platform/Speech/Whisper/Engine/UtteranceCutter.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperTranscriber.hpp"

namespace corvane {

// How often the Whisper engine guesses, and when it takes a transcription for no speech.
struct WhisperEngineTuning {
    double guessSeconds = 1.0;  // audio heard between two guesses, at least
    // The same where nobody waits for the last words (a call, a recording read): each guess of a
    // call's side wakes its analyzer, the model's worker and the live window, and its words are
    // read a line at a time rather than waited for.
    double unawaitedGuessSeconds = 2.0;
    // The share of its time an analyzer may spend on guesses: after a guess that took t, the next
    // waits t × (1 / share − 1), so that a slow model or a busy computer guesses less often.
    double guessShare = 0.1;
    // The share for an analysis whose last words someone waits for (dictation): guesses close to
    // the end leave the final little to decode. Measured with whisper-tiny on the LibriVox clips
    // read at pace: the last words 280 ms after the end on average rather than 330 ms.
    double awaitedGuessShare = 0.25;
    // Where the last words are awaited, an utterance that has gone on for a while also ends at a
    // pause this long (UtteranceCutterTuning::shortPauseSeconds), so that at the end of the input
    // only the speech after the last such pause is left to decode. A reader at pace breathes for
    // 0.3–0.5 s between sentences, below the pause that ends an utterance.
    double awaitedShortPauseSeconds = 0.3;
    // The threads a final whose words are awaited may compute on (TranscriptionRequest::threads):
    // the one decoded after the end of the input of such an analysis. Every other decode computes
    // on one, so that both sides of a call run side by side. Two, not three: on three processors
    // shared with the rest of the desktop, a third thread that had to wait for a processor held
    // the others back at every step, and a 3 s utterance then took seconds rather than 0.2 s.
    int awaitedThreads = 2;
    // Encoder frames of margin beyond the audio that a guess decodes with.
    int guessContextMargin = 50;
    // Encoder frames a final decodes with: 1500 for the whole 30 s window the model was trained on,
    // 0 for a context sized to the utterance, which costs a third and hears LibriVox as well.
    int finalContext = 0;
    // Encoder frames a final decodes with at least when nobody waits for its last words (a call, a
    // recording read), where `finalContext` is 0: 20 s of the model's 30 s window, and a longer
    // utterance with the 3 s after it that a context sized to it has. In a window sized to it, a
    // short turn of a conversation came out as other words (whisper-tiny heard "Sure, go on." as
    // "Show, get one."). Measured on a three-voice meeting in noise and a ten-minute conversation:
    // with 20 s, whisper-tiny got 1.7 % and 3.3 % of the words wrong rather than 3.8 % and 3.6 %,
    // and whisper-base as many as before; 15 s put fewer of tiny's words right, and 25 s or the
    // whole window more of base's wrong. Dictation keeps the context sized to the utterance: its
    // final is what the person waits for, and a short one costs less so.
    int unawaitedFinalContext = 1000;
    // Only turns shorter than this (encoder frames: 5 s) take that wider window: longer ones were
    // heard as well in a window sized to them, and the wide window cost whisper-base over half as
    // much again on a ten-minute recording of 3–7 s sentences (0.139 of its length against 0.081;
    // with the wide window for short turns only, 0.094), with the same word errors on both
    // recordings.
    int shortTurnFrames = 250;
    // Each decode of a growing utterance starts from the tokens of the one before (guesses are
    // then decoded with timestamps, as finals are): what the decoder wrote before costs it one
    // pass, not a step per token, and the final after the last words is quick.
    bool drafts = true;
    // Each decode reads the words of the utterance before as the text it follows, as Whisper reads
    // its previous window's. Off: on conversations it put a word or two right in short turns of
    // whisper-tiny, but whisper-base then left whole sentences out (a ten-minute conversation went
    // from 2.4 % of its words wrong to 6.8 %).
    bool previousText = false;
    double noSpeechProbability = 0.6;    // with tokens this unsure (mean log probability)…
    double unsureLogProbability = -1.0;  // …an utterance holds no words
    // How sure a multilingual model must be of the language it hears for a final to tell it.
    double sureOfLanguage = 0.5;
    UtteranceCutterTuning cutting;
};

// Speech heard by a Whisper model. Each analyzer cuts its input into utterances (UtteranceCutter)
// on a thread of its own and decodes each one whole when it ends: its final result, a run per word
// with times spread over each segment by the words' lengths and confidence from the tokens. While
// an utterance grows, the audio so far is decoded now and then for a guess (its volatile result);
// only one decode runs per analyzer, so when decoding falls behind the input, guesses are left out,
// finals never. A quick module joins the full module of its locale in the same group and passes on
// its guesses and finals, as on PocketSphinx. A multilingual model's finals tell the language it
// hears spoken, so that a call can follow its speakers into another language.
//
// One model serves every analyzer of the engine: it is loaded when an analyzer first needs it and
// let go when the last analyzer ends. Locales the model does not know go to `fallback`, when there
// is one (PocketSphinx, for a model without English). The fallback also stands in for a model that
// cannot be loaded or that stops working for good in the middle: the analysis is handed to it with
// what was not heard yet, and goes on with its words from then on; the modules it has no model for
// fail with the model's reason, as they would without a fallback.
class WhisperEngine final : public SpeechEngine {
public:
    using Loader = std::function<std::shared_ptr<const WhisperTranscriber>()>;

    using Tuning = WhisperEngineTuning;

    // `languages`: the model's ("en", "es"…), known from its files without loading it. The loader
    // runs on an analyzer's thread and may throw; its message is the modules' failure.
    WhisperEngine(Loader load, std::vector<std::string> languages, std::unique_ptr<SpeechEngine> fallback = nullptr,
                  Tuning tuning = {});
    // Waits (a few seconds at most) for analyzers' threads still decoding.
    ~WhisperEngine() override;

    std::vector<std::string> speechLocales() const override;
    std::vector<std::string> dictationLocales() const override { return {}; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override;
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>& modules) const override;
    bool prepare(const SpeechModule& module) override;
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext context,
                                            SpeechAnalyzer::Handlers handlers) override;
    std::optional<std::string> fallBackReason() const override;
    void setOnFallBack(std::function<void(const std::string& reason)> onFallBack) override;

    // Whether the model is in memory now, and the analyzers whose threads still run.
    bool modelLoaded() const;
    int liveAnalyzers() const;

    // The locale a model's language stands for ("en" → "en_US", "es" → "es_ES"; the language alone
    // where no region is usual).
    static std::string localeOf(const std::string& language);
    // What an engine over a model of these languages offers beside another engine's locales:
    // the model's languages as locales, and the other's locales of languages the model does not
    // know. And the offered locale that stands for `wanted` when the model knows its language.
    static std::vector<std::string> offeredLocales(const std::vector<std::string>& languages,
                                                   const std::vector<std::string>& others);
    static std::optional<std::string> modelLocale(const std::vector<std::string>& languages, const std::string& wanted,
                                                  SpeechModule::Kind kind);

    // The result a transcription of one utterance makes: `start` dates its first sample on the
    // analyzer's timeline, `duration` is its length. No words when the model heard none, or when
    // it judged the audio not speech and was unsure of what it wrote.
    // `own` bounds the words on the timeline where the audio heard reaches into a neighbouring
    // utterance: a word wholly outside it is that one's.
    struct OwnRange {
        std::optional<double> from;
        std::optional<double> to;
    };
    static SpeechResult resultOf(const std::string& module, bool isFinal, const Transcription& transcription,
                                 double start, double duration, const Tuning& tuning = {}, const OwnRange& own = {});

    struct Shared;

private:
    bool covers(const std::string& locale) const;

    std::vector<std::string> languages_;
    std::shared_ptr<SpeechEngine> fallback_;  // shared with the analyzers that may hand over to it
    Tuning tuning_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace corvane
