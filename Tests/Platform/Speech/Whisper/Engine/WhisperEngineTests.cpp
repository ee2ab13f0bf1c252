#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>

#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "ScriptedTranscriber.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::hush;
using test::isFinal;
using test::joined;
using test::ScriptedTranscriber;
using test::syllables;
using test::waitUntil;

// What an analyzer told, in order.
struct Heard {
    std::mutex mutex;
    std::vector<SpeechResult> results;
    std::vector<std::pair<std::string, std::string>> failures;
    int finished = 0;
    std::vector<std::string> order;  // "guess", "final", "finished"

    SpeechAnalyzer::Handlers handlers() {
        return {[this](const SpeechResult& r) {
                    std::lock_guard lock(mutex);
                    results.push_back(r);
                    order.push_back(r.isFinal ? "final" : "guess");
                },
                [this](const std::string& module, const std::string& error) {
                    std::lock_guard lock(mutex);
                    failures.emplace_back(module, error);
                },
                [this] {
                    std::lock_guard lock(mutex);
                    ++finished;
                    order.push_back("finished");
                }};
    }
    std::vector<SpeechResult> finals() {
        std::lock_guard lock(mutex);
        std::vector<SpeechResult> out;
        for (auto& r : results)
            if (r.isFinal) out.push_back(r);
        return out;
    }
    std::vector<SpeechResult> guesses() {
        std::lock_guard lock(mutex);
        std::vector<SpeechResult> out;
        for (auto& r : results)
            if (!r.isFinal) out.push_back(r);
        return out;
    }
    int finishedCount() {
        std::lock_guard lock(mutex);
        return finished;
    }
};

struct Rig {
    std::shared_ptr<ScriptedTranscriber> model = std::make_shared<ScriptedTranscriber>();
    std::atomic<int> loads{0};
    std::unique_ptr<WhisperEngine> engine;

    // The tests pace guesses by `guessSeconds` alone unless told to keep the longer pace of an
    // analysis nobody waits for, which has a test of its own.
    explicit Rig(std::vector<std::string> languages = {"en"}, WhisperEngineTuning tuning = {}, bool ownPaces = false) {
        if (!ownPaces) tuning.unawaitedGuessSeconds = tuning.guessSeconds;
        engine = std::make_unique<WhisperEngine>(
            [this]() -> std::shared_ptr<const WhisperTranscriber> {
                ++loads;
                // Each load hands out its own owner, so that a release is seen as the model gone.
                return std::shared_ptr<const WhisperTranscriber>(model.get(), [keep = model](auto*) {});
            },
            std::move(languages), nullptr, tuning);
    }

    std::vector<ScriptedTranscriber::Call> calls(bool finals) const {
        std::vector<ScriptedTranscriber::Call> out;
        for (auto& call : model->calls())
            if (isFinal(call.request) == finals) out.push_back(call);
        return out;
    }
};

// Tuned to hear each utterance alone, without the padding beside it, for the tests that measure
// the audio decoded.
WhisperEngineTuning unpadded() {
    WhisperEngineTuning tuning;
    tuning.cutting.padSeconds = 0;
    return tuning;
}

SpeechModule full(std::string name = "main", bool volatileResults = false, std::string locale = "en_US") {
    return {std::move(name), std::move(locale), SpeechModule::Kind::speech, volatileResults, false};
}

SpeechAnalyzer::Samples samplesOf(std::vector<int16_t> samples) {
    return std::make_shared<const std::vector<int16_t>>(std::move(samples));
}

// Fed in chunks of 100 ms, as a microphone would.
void feedChunks(SpeechAnalyzer& analyzer, const std::vector<int16_t>& samples, std::optional<double> start = {}) {
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        const auto end = std::min(samples.size(), at + 1600);
        analyzer.feed(samplesOf({samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(end)}),
                      at == 0 ? start : std::nullopt);
    }
}

TEST(WhisperEngineTests, APauseEndsAnUtteranceWithItsFinalResult) {
    Rig rig({"en"}, unpadded());
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {{"Corvane"}, ""}, heard.handlers());
    feedChunks(*analyzer, joined({hush(1), syllables(2), hush(1)}), 100.0);
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
    const auto result = heard.finals().front();
    EXPECT_EQ(result.module, "main");
    EXPECT_EQ(result.text(), "one two three");
    ASSERT_EQ(result.runs.size(), 3u);
    EXPECT_EQ(result.runs[0].text, "one ");
    EXPECT_EQ(result.runs[2].text, "three");
    // On the caller's timeline: the utterance starts a moment before the speech at 101 s.
    EXPECT_NEAR(*result.runs[0].start, 100.75, 0.05);
    EXPECT_NEAR(*result.runs[2].end, 100.75 + 2.55, 0.1);
    EXPECT_DOUBLE_EQ(*result.runs[0].confidence, 0.9);
    // Decoded once, whole, with the analysis's words; no guesses were asked for.
    const auto finals = rig.calls(true);
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].request.language, "en");
    // Nobody waits for its last words: heard in 20 s of the model's window.
    EXPECT_EQ(finals[0].request.audioContext, 1000);
    EXPECT_EQ(finals[0].request.vocabulary, std::vector<std::string>{"Corvane"});
    EXPECT_TRUE(rig.calls(false).empty());
    EXPECT_TRUE(heard.guesses().empty());
}

// A final is heard in 20 s of the window at least, with 3 s after a longer utterance, unless
// someone waits for its last words (dictation): its context is then sized to it by the model.
TEST(WhisperEngineTests, AFinalNobodyWaitsForIsHeardInAWideWindow) {
    struct Case {
        const char* name;
        double seconds;  // of speech
        bool awaited;
        int finalContext;
        int unawaitedFinalContext;
        int expected;  // 0: sized by the model; -1: the utterance's frames and 3 s
    };
    for (const auto& c : std::vector<Case>{
             {"a short turn of a call", 1.5, false, 0, 1000, 1000},
             {"a turn of a call past the short ones", 6.5, false, 0, 1000, -1},
             {"a long turn of a call", 18.5, false, 0, 1000, -1},
             {"a dictation", 1.5, true, 0, 1000, 0},
             {"a long dictation", 18.5, true, 0, 1000, 0},
             {"a call tuned to the whole window", 1.5, false, 1500, 1000, 1500},
             {"a dictation tuned to the whole window", 1.5, true, 1500, 1000, 1500},
             {"a call tuned to contexts sized to the audio", 1.5, false, 0, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        auto tuning = unpadded();
        tuning.finalContext = c.finalContext;
        tuning.unawaitedFinalContext = c.unawaitedFinalContext;
        Rig rig({"en"}, tuning);
        Heard heard;
        SpeechContext context;
        context.lastWordsAwaited = c.awaited;
        auto analyzer = rig.engine->analyze({full()}, context, heard.handlers());
        feedChunks(*analyzer, joined({hush(1), syllables(c.seconds), hush(1)}));
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
        const auto finals = rig.calls(true);
        ASSERT_EQ(finals.size(), 1u);
        const int frames = int((finals[0].samples + 319) / 320);
        EXPECT_EQ(finals[0].request.audioContext, c.expected < 0 ? frames + 150 : c.expected)
            << finals[0].samples << " samples";
        if (c.expected < 0) {
            EXPECT_GE(frames, tuning.shortTurnFrames);
        }
    }
}

TEST(WhisperEngineTests, GuessesComeWhileAnUtteranceGrowsAndNoCloserThanTheirPace) {
    // A dictation's guesses come every second of audio; a call's side, whose last words nobody
    // waits for, every two.
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "nobody waits");
        const WhisperEngineTuning tuning;
        const double every = awaited ? tuning.guessSeconds : tuning.unawaitedGuessSeconds;
        Rig rig({"en"}, tuning, true);
        Heard heard;
        SpeechContext context;
        context.lastWordsAwaited = awaited;
        auto analyzer = rig.engine->analyze({full("main", true)}, context, heard.handlers());
        // Fed a second at a time, each second waited for, as at real pace.
        const auto speech = joined({hush(0.5), syllables(every * 4.5)});
        for (std::size_t second = 0; second * 16000 < speech.size(); ++second) {
            const auto end = std::min(speech.size(), (second + 1) * 16000);
            feedChunks(*analyzer,
                       {speech.begin() + std::ptrdiff_t(second * 16000), speech.begin() + std::ptrdiff_t(end)});
            const auto due = std::size_t(double(second) / every);
            if (due >= 1) {
                ASSERT_TRUE(waitUntil([&] { return rig.calls(false).size() >= due; })) << second;
            }
        }
        feedChunks(*analyzer, hush(1));
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
        const auto guesses = rig.calls(false);
        ASSERT_GE(guesses.size(), 3u);
        for (std::size_t i = 1; i < guesses.size(); ++i) {
            EXPECT_GE(guesses[i].samples, guesses[i - 1].samples + std::size_t(every * 16000));
        }
        // A guess decodes only the audio it holds, with a context sized to it.
        EXPECT_LT(guesses[0].request.audioContext, 1500);
        EXPECT_GE(guesses[0].request.audioContext, int(guesses[0].samples / 320));
        // Told guesses changed from one to the next, and the final came after them.
        const auto told = heard.guesses();
        ASSERT_GE(told.size(), 2u);
        for (std::size_t i = 1; i < told.size(); ++i) EXPECT_NE(told[i].text(), told[i - 1].text());
        std::lock_guard lock(heard.mutex);
        EXPECT_EQ(heard.order.back(), "final");
    }
}

// Each decode of an utterance starts from the tokens the one before it wrote, the final from the
// last guess's; the next utterance starts from nothing, and so does an engine told not to.
TEST(WhisperEngineTests, EachDecodeOfAnUtteranceStartsFromTheTokensOfTheOneBefore) {
    for (const bool drafts : {true, false}) {
        SCOPED_TRACE(drafts ? "with drafts" : "without");
        WhisperEngineTuning tuning;
        tuning.drafts = drafts;
        Rig rig({"en"}, tuning);
        // The tokens name the decode: the samples it heard.
        rig.model->answer = [](std::span<const float> samples, const TranscriptionRequest&) {
            auto out = ScriptedTranscriber::counted(samples.size());
            out.tokens = {int(samples.size())};
            return out;
        };
        Heard heard;
        auto analyzer = rig.engine->analyze({full("main", true)}, {}, heard.handlers());
        const auto speech = joined({hush(0.5), syllables(3.5)});
        for (std::size_t second = 0; second * 16000 < speech.size(); ++second) {
            const auto end = std::min(speech.size(), (second + 1) * 16000);
            feedChunks(*analyzer,
                       {speech.begin() + std::ptrdiff_t(second * 16000), speech.begin() + std::ptrdiff_t(end)});
            if (second >= 1) {
                ASSERT_TRUE(waitUntil([&] { return rig.calls(false).size() >= second; })) << second;
            }
        }
        feedChunks(*analyzer, hush(1));
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
        feedChunks(*analyzer, joined({syllables(2.5), hush(1)}));
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 2; }));
        const auto calls = rig.model->calls();
        // The second utterance's decodes follow the first one's final.
        const auto firstFinal =
            std::find_if(calls.begin(), calls.end(), [](const auto& call) { return isFinal(call.request); });
        ASSERT_GE(std::distance(calls.begin(), firstFinal), 3);
        const auto second = std::next(firstFinal);
        ASSERT_NE(second, calls.end()) << "the second utterance was never decoded";
        for (auto call = calls.begin(); call != calls.end(); ++call) {
            SCOPED_TRACE("decode " + std::to_string(call - calls.begin()));
            // Guesses write timestamps too when their tokens are to lead the next decode.
            EXPECT_EQ(call->request.timestamps, drafts || isFinal(call->request));
            const bool starts = call == calls.begin() || call == second;
            const auto expected =
                drafts && !starts ? std::vector<int>{int(std::prev(call)->samples)} : std::vector<int>{};
            EXPECT_EQ(call->request.draft, expected);
        }
    }
}

TEST(WhisperEngineTests, ASlowModelSkipsGuessesButNeverFinals) {
    Rig rig({"en"}, unpadded());
    Heard heard;
    auto analyzer = rig.engine->analyze({full("main", true)}, {}, heard.handlers());
    rig.model->hold();
    feedChunks(*analyzer, joined({hush(0.5), syllables(1)}));
    ASSERT_TRUE(waitUntil([&] { return rig.calls(false).size() == 1; }));
    // While the first guess is decoded, five seconds more are heard and the utterance ends, then
    // another one comes and ends.
    feedChunks(*analyzer, joined({syllables(5), hush(1), syllables(1), hush(1)}));
    rig.model->release();
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 2; }));
    EXPECT_EQ(rig.calls(false).size(), 1u);
    const auto finals = rig.calls(true);
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_NEAR(double(finals[0].samples) / 16000, 0.25 + 6 + 0.3, 0.1);
}

// A guess still decoding when the utterance or the input ends gives up, so that the final waits
// behind nothing; until then nothing asks it to.
TEST(WhisperEngineTests, AGuessGivesUpWhenAFinalIsAsked) {
    for (const bool endOfInput : {true, false}) {
        SCOPED_TRACE(endOfInput ? "end of input" : "end of utterance");
        Rig rig;
        std::atomic<bool> guessing{false}, wantedAtStart{true}, gaveUp{false};
        rig.model->answer = [&](std::span<const float> samples, const TranscriptionRequest& request) {
            if (isFinal(request)) return ScriptedTranscriber::counted(samples.size());
            wantedAtStart = request.giveUp && request.giveUp();
            guessing = true;
            // A slow model's guess: it runs until it is told to give up.
            Transcription out;
            out.givenUp = waitUntil([&] { return request.giveUp && request.giveUp(); }, std::chrono::seconds(10));
            gaveUp = out.givenUp;
            if (!out.givenUp) out = ScriptedTranscriber::counted(samples.size());
            return out;
        };
        Heard heard;
        auto analyzer = rig.engine->analyze({full("main", true)}, {}, heard.handlers());
        feedChunks(*analyzer, joined({hush(0.5), syllables(2)}));
        ASSERT_TRUE(waitUntil([&] { return guessing.load(); }));
        EXPECT_FALSE(wantedAtStart);
        if (endOfInput)
            analyzer->finishThroughEndOfInput();
        else
            analyzer->endUtterance();
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
        EXPECT_TRUE(gaveUp);
        // The guess given up tells nothing; the final holds the whole utterance.
        EXPECT_TRUE(heard.guesses().empty());
        EXPECT_EQ(heard.finals()[0].text(), "one two three");
        ASSERT_EQ(rig.calls(true).size(), 1u);
        EXPECT_FALSE(rig.calls(true)[0].request.giveUp) << "a final is never given up";
        if (endOfInput) {
            EXPECT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
        }
    }
}

// While the model decodes, what is fed after waits in the engine's queue and counts as its
// backlog; once the model is free the backlog drains to nothing.
TEST(WhisperEngineTests, TheBacklogIsWhatWaitsWhileTheModelDecodes) {
    Rig rig;
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {}, heard.handlers());
    EXPECT_EQ(analyzer->backlog(), 0);
    rig.model->hold();
    feedChunks(*analyzer, joined({hush(0.5), syllables(1), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return rig.calls(true).size() == 1; }));
    // The chunk that closed the utterance is being decoded; 10 s more wait behind it.
    feedChunks(*analyzer, joined({syllables(2), hush(8)}));
    EXPECT_GE(analyzer->backlog(), 10);
    EXPECT_LT(analyzer->backlog(), 11);
    rig.model->release();
    ASSERT_TRUE(waitUntil([&] { return analyzer->backlog() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 2; }));
}

TEST(WhisperEngineTests, AnUtteranceIsCutAtTwentySeconds) {
    Rig rig({"en"}, unpadded());
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {}, heard.handlers());
    feedChunks(*analyzer, joined({hush(0.5), syllables(26), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 2; }));
    const auto finals = heard.finals();
    const auto calls = rig.calls(true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_LE(calls[0].samples, 20u * 16000);
    EXPECT_GE(calls[0].samples, 10u * 16000);
    // The second goes on where the first stopped.
    EXPECT_NEAR(finals[1].rangeStart, finals[0].rangeStart + double(calls[0].samples) / 16000, 0.02);
}

TEST(WhisperEngineTests, EndingAnUtteranceOrTheInputGivesItsFinalThenFinished) {
    Rig rig;
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {}, heard.handlers());
    feedChunks(*analyzer, joined({hush(0.5), syllables(1.5)}));
    analyzer->endUtterance();
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
    EXPECT_EQ(heard.finals()[0].text(), "one two");
    feedChunks(*analyzer, joined({hush(0.5), syllables(2.5)}));
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
    const auto finals = heard.finals();
    ASSERT_EQ(finals.size(), 2u);
    EXPECT_EQ(finals[1].text(), "one two three");
    // Input after the end is not heard; finished is told once.
    analyzer->feed(samplesOf(syllables(1)));
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(waitUntil([&] { return rig.engine->liveAnalyzers() == 0; }));
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.order, (std::vector<std::string>{"final", "final", "finished"}));
}

TEST(WhisperEngineTests, AGuessThatCameToNothingEndsWithAnEmptyFinal) {
    Rig rig;
    rig.model->answer = [](std::span<const float> samples, const TranscriptionRequest& request) {
        auto out = ScriptedTranscriber::counted(samples.size());
        if (isFinal(request)) out.segments.clear();
        return out;
    };
    Heard heard;
    auto analyzer = rig.engine->analyze({full("main", true)}, {}, heard.handlers());
    feedChunks(*analyzer, joined({hush(0.5), syllables(1)}));
    ASSERT_TRUE(waitUntil([&] { return !heard.guesses().empty(); }));
    analyzer->endUtterance();
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
    EXPECT_TRUE(heard.finals()[0].runs.empty());
    // Silence then heard is no utterance and tells nothing.
    feedChunks(*analyzer, hush(2));
    analyzer->endUtterance();
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
    EXPECT_EQ(heard.finals().size(), 1u);
}

TEST(WhisperEngineTests, NoHandlerRunsOnceCancelReturns) {
    Rig rig;
    Heard heard;
    auto analyzer = rig.engine->analyze({full("main", true)}, {}, heard.handlers());
    rig.model->hold();
    feedChunks(*analyzer, joined({hush(0.5), syllables(2), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return !rig.model->calls().empty(); }));
    analyzer->cancelAndFinishNow();
    const auto toldBefore = [&] {
        std::lock_guard lock(heard.mutex);
        return heard.order.size();
    }();
    rig.model->release();
    ASSERT_TRUE(waitUntil([&] { return rig.engine->liveAnalyzers() == 0; }));
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.order.size(), toldBefore);
    EXPECT_EQ(heard.finished, 0);
}

TEST(WhisperEngineTests, OneModelServesEveryAnalyzerAndGoesWithTheLast) {
    Rig rig;
    Heard first, second;
    auto a = rig.engine->analyze({full()}, {}, first.handlers());
    auto b = rig.engine->analyze({full()}, {}, second.handlers());
    feedChunks(*a, joined({hush(0.5), syllables(1), hush(1)}));
    feedChunks(*b, joined({hush(0.5), syllables(1), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return first.finals().size() == 1 && second.finals().size() == 1; }));
    EXPECT_EQ(rig.loads, 1);
    EXPECT_TRUE(rig.engine->modelLoaded());
    a->finishThroughEndOfInput();
    ASSERT_TRUE(waitUntil([&] { return first.finishedCount() == 1; }));
    EXPECT_TRUE(rig.engine->modelLoaded());
    b->cancelAndFinishNow();
    ASSERT_TRUE(waitUntil([&] { return !rig.engine->modelLoaded() && rig.engine->liveAnalyzers() == 0; }));
    Heard third;
    auto c = rig.engine->analyze({full()}, {}, third.handlers());
    feedChunks(*c, joined({hush(0.5), syllables(1), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return third.finals().size() == 1; }));
    EXPECT_EQ(rig.loads, 2);
}

TEST(WhisperEngineTests, AQuickModuleFollowsTheFullModuleOfItsGroup) {
    Rig rig;
    Heard fullHeard, quickHeard;
    auto mainSide = rig.engine->analyze({full("main", false)}, {{}, "microphone"}, fullHeard.handlers());
    SpeechModule quick{"quick", "en_US", SpeechModule::Kind::speech, true, true};
    auto quickSide = rig.engine->analyze({quick}, {{}, "microphone"}, quickHeard.handlers());
    const auto speech = joined({hush(0.5), syllables(2)});
    feedChunks(*mainSide, {speech.begin(), speech.begin() + 24000});
    ASSERT_TRUE(waitUntil([&] { return !quickHeard.guesses().empty(); }));
    feedChunks(*mainSide, {speech.begin() + 24000, speech.end()});
    feedChunks(*mainSide, hush(1));
    ASSERT_TRUE(waitUntil([&] { return quickHeard.finals().size() == 1; }));
    EXPECT_EQ(quickHeard.finals()[0].module, "quick");
    EXPECT_EQ(quickHeard.finals()[0].text(), fullHeard.finals().at(0).text());
    // The full module asked for no guesses of its own; the quick one's came from its decoding.
    EXPECT_TRUE(fullHeard.guesses().empty());
    EXPECT_EQ(rig.calls(true).size(), 1u);
    quickSide->cancelAndFinishNow();
}

// A model that cannot be read, and one that fails in the middle (its worker went): every module
// is told why, once, and the analysis still finishes.
TEST(WhisperEngineTests, AModelThatCannotLoadOrFailsMidwayFailsItsModules) {
    for (const bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "fails midway" : "cannot load");
        Heard heard;
        auto model = std::make_shared<ScriptedTranscriber>();
        model->answer = [](std::span<const float>, const TranscriptionRequest&) -> Transcription {
            throw std::runtime_error("unreadable");
        };
        WhisperEngine engine(
            [&, loads]() -> std::shared_ptr<const WhisperTranscriber> {
                if (!loads) throw std::runtime_error("unreadable");
                return model;
            },
            {"en"});
        auto analyzer = engine.analyze({full("a"), full("b")}, {}, heard.handlers());
        analyzer->feed(samplesOf(joined({syllables(1), hush(1)})));
        analyzer->feed(samplesOf(syllables(1)));
        analyzer->finishThroughEndOfInput();
        ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
        std::lock_guard lock(heard.mutex);
        EXPECT_EQ(heard.failures,
                  (std::vector<std::pair<std::string, std::string>>{{"a", "unreadable"}, {"b", "unreadable"}}));
        EXPECT_TRUE(heard.results.empty());
        EXPECT_EQ(model->calls().empty(), !loads);
    }
}

// A model that loses one utterance (its worker died in the middle, and a new one took over) loses
// only that one: the utterances after it are heard, and no module is failed.
TEST(WhisperEngineTests, AnUtteranceTheModelLostIsSkippedAndTheNextIsHeard) {
    Rig rig;
    std::atomic<int> finals{0};
    rig.model->answer = [&](std::span<const float> samples, const TranscriptionRequest& request) -> Transcription {
        if (isFinal(request) && ++finals == 2) throw TranscriberLost("The speech model stopped working.");
        return ScriptedTranscriber::counted(samples.size());
    };
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {}, heard.handlers());
    feedChunks(*analyzer, joined({syllables(1), hush(1), syllables(2), hush(1), syllables(3), hush(1)}));
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
    std::vector<std::string> texts;
    for (const auto& result : heard.finals())
        if (!result.runs.empty()) texts.push_back(result.text());
    // The first utterance, and the third, longer than the lost second.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_GT(texts[1].size(), texts[0].size());
    // The lost one is told as such, with the audio that went unheard: the second utterance, after
    // the first one's syllable and the hush.
    std::vector<SpeechResult> lost;
    for (const auto& result : heard.finals())
        if (result.lost) lost.push_back(result);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_TRUE(lost[0].runs.empty());
    EXPECT_GT(lost[0].rangeStart, 1.0);
    EXPECT_LT(lost[0].rangeStart, 2.5);
    EXPECT_GT(lost[0].rangeDuration, 1.0);
    std::lock_guard lock(heard.mutex);
    EXPECT_TRUE(heard.failures.empty());
    EXPECT_EQ(finals.load(), 3);
}

// An engine that only says what it offers and records what it was asked to hear.
class OtherEngine final : public SpeechEngine {
public:
    std::vector<std::string> speechLocales() const override { return {"en_US", "fr_FR"}; }
    std::vector<std::string> dictationLocales() const override { return {}; }
    std::set<std::string> installedDictationLocales() const override { return {}; }
    std::optional<std::string> supportedLocale(const std::string& wanted, SpeechModule::Kind kind) const override {
        if (kind != SpeechModule::Kind::speech) return std::nullopt;
        return speechlocale::equivalent(wanted, speechLocales());
    }
    std::optional<SpeechFormat> bestFormat(const std::vector<SpeechModule>&) const override {
        return SpeechFormat{8000, 1};
    }
    bool prepare(const SpeechModule&) override { return true; }
    std::unique_ptr<SpeechAnalyzer> analyze(std::vector<SpeechModule> modules, SpeechContext,
                                            SpeechAnalyzer::Handlers) override {
        *asked += int(modules.size());
        return nullptr;
    }
    std::shared_ptr<int> asked = std::make_shared<int>(0);
};

TEST(WhisperEngineTests, TheModelsLanguagesAreOfferedAndTheRestGoesElsewhere) {
    auto other = std::make_unique<OtherEngine>();
    auto asked = other->asked;
    Rig rig;
    WhisperEngine engine([&] { return std::shared_ptr<const WhisperTranscriber>(rig.model); },
                         {"es", "en", "de", "yue"}, std::move(other));
    EXPECT_EQ(engine.speechLocales(), (std::vector<std::string>{"de_DE", "en_US", "es_ES", "fr_FR", "yue"}));
    struct Case {
        std::string wanted;
        std::optional<std::string> locale;
    };
    for (const auto& c : std::vector<Case>{{"en_GB", "en_US"},
                                           {"es", "es_ES"},
                                           {"es-MX", "es_ES"},
                                           {"yue_HK", "yue"},
                                           {"fr_FR", "fr_FR"},
                                           {"it_IT", std::nullopt}}) {
        EXPECT_EQ(engine.supportedLocale(c.wanted, SpeechModule::Kind::speech), c.locale) << c.wanted;
    }
    EXPECT_EQ(engine.supportedLocale("en_US", SpeechModule::Kind::dictation), std::nullopt);
    EXPECT_EQ(engine.bestFormat({full("a", false, "es_ES")}), (SpeechFormat{16000, 1}));
    EXPECT_EQ(engine.bestFormat({full("a", false, "fr_FR")}), (SpeechFormat{8000, 1}));
    EXPECT_EQ(engine.analyze({full("a", false, "fr_FR")}, {}, {}), nullptr);
    EXPECT_EQ(*asked, 1);
    // The module's language goes to the model.
    Heard heard;
    auto analyzer = engine.analyze({full("a", false, "es_ES")}, {}, heard.handlers());
    feedChunks(*analyzer, joined({hush(0.5), syllables(1), hush(1)}));
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
    EXPECT_EQ(rig.model->calls().back().request.language, "es");
}

// An analysis that wants no language told (dictation hears each module in its own) asks the model
// no language question at all, from the words' encoding or apart.
TEST(WhisperEngineTests, AMultilingualModelsFinalsTellTheLanguageItHears) {
    struct Case {
        const char* name;
        std::vector<std::string> languages;
        std::vector<std::pair<std::string, double>> spoken;
        std::optional<std::string> told;
        bool wanted = true;
    };
    for (const auto& c : std::vector<Case>{{"sure of another", {"en", "fr"}, {{"fr", 0.8}, {"en", 0.2}}, "fr"},
                                           {"unsure", {"en", "fr"}, {{"fr", 0.4}, {"en", 0.35}}, "en"},
                                           {"English only", {"en"}, {{"fr", 0.9}}, std::nullopt},
                                           {"not wanted", {"en", "fr"}, {{"fr", 0.9}}, std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        Rig rig(c.languages);
        rig.model->spoken = c.spoken;
        Heard heard;
        SpeechContext context;
        context.spokenLanguageWanted = c.wanted;
        auto analyzer = rig.engine->analyze({full()}, context, heard.handlers());
        feedChunks(*analyzer, joined({hush(0.5), syllables(1), hush(1)}));
        ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 1; }));
        EXPECT_EQ(heard.finals()[0].language, c.told);
        const bool asked = c.wanted && c.languages.size() > 1;
        EXPECT_EQ(rig.calls(true).front().request.languages, asked);
        // The scripted model ranks no languages with its words: a question is asked apart.
        EXPECT_EQ(rig.model->detections(), asked ? 1 : 0);
    }
}

SpeechContext awaitedContext(bool awaited) {
    SpeechContext context;
    context.lastWordsAwaited = awaited;
    return context;
}

// Where the last words are awaited, the speech held before a breath is heard as a final while the
// input is still open, and at its end only what followed the breath is left to decode; elsewhere
// the breath is no pause, and the whole utterance is decoded at the end.
TEST(WhisperEngineTests, AwaitedSpeechBeforeABreathIsHeardBeforeTheEnd) {
    struct Case {
        bool awaited;
        std::vector<double> beforeTheEnd;  // seconds of each final's audio, within 0.1 s
        std::vector<double> atTheEnd;
    };
    // Speech from 0.5 s to 3.5 s, a 0.4 s breath, then 1.5 s more, and the input ends.
    const auto speech = joined({hush(0.5), syllables(3), hush(0.4), syllables(1.5)});
    for (const auto& c : std::vector<Case>{{true, {0.25 + 3 + 0.2}, {0.2 + 1.5}}, {false, {}, {0.25 + 4.9}}}) {
        SCOPED_TRACE(c.awaited ? "awaited" : "not awaited");
        Rig rig({"en"}, unpadded());
        Heard heard;
        auto analyzer = rig.engine->analyze({full()}, awaitedContext(c.awaited), heard.handlers());
        feedChunks(*analyzer, speech);
        // Everything fed is heard before the end comes: what is decoded by then is what the cutter
        // let go while the input was open.
        ASSERT_TRUE(
            waitUntil([&] { return analyzer->backlog() == 0 && heard.finals().size() == c.beforeTheEnd.size(); }));
        const auto before = rig.calls(true);
        analyzer->finishThroughEndOfInput();
        ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
        const auto calls = rig.calls(true);
        ASSERT_EQ(before.size(), c.beforeTheEnd.size());
        ASSERT_EQ(calls.size(), c.beforeTheEnd.size() + c.atTheEnd.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const double expected =
                i < c.beforeTheEnd.size() ? c.beforeTheEnd[i] : c.atTheEnd[i - c.beforeTheEnd.size()];
            EXPECT_NEAR(double(calls[i].samples) / 16000, expected, 0.1) << i;
        }
        // The words told are the finals' in order, each once.
        std::string words;
        for (const auto& result : heard.finals()) words += result.text() + "|";
        EXPECT_EQ(words, c.awaited ? "one two three four|one two|" : "one two three four five six|");
    }
}

// The final after the end of an awaited analysis's input is the one someone waits for: it asks for
// more threads. Guesses, finals heard while the input is open and the finals of analyses nobody
// waits for compute on one.
TEST(WhisperEngineTests, OnlyTheAwaitedFinalAsksForMoreThreads) {
    WhisperEngineTuning tuning;
    ASSERT_GT(tuning.awaitedThreads, 1);
    for (const bool awaited : {true, false}) {
        SCOPED_TRACE(awaited ? "awaited" : "not awaited");
        Rig rig({"en"}, tuning);
        Heard heard;
        auto analyzer = rig.engine->analyze({full("main", true)}, awaitedContext(awaited), heard.handlers());
        feedChunks(*analyzer, joined({hush(0.5), syllables(2), hush(1), syllables(2.5)}));
        ASSERT_TRUE(waitUntil([&] { return analyzer->backlog() == 0 && heard.finals().size() == 1; }));
        analyzer->finishThroughEndOfInput();
        ASSERT_TRUE(waitUntil([&] { return heard.finishedCount() == 1; }));
        const auto finals = rig.calls(true);
        ASSERT_EQ(finals.size(), 2u);
        EXPECT_EQ(finals[0].request.threads, 1);
        EXPECT_EQ(finals[1].request.threads, awaited ? tuning.awaitedThreads : 1);
        for (const auto& guess : rig.calls(false)) EXPECT_EQ(guess.request.threads, 1);
    }
}

TEST(WhisperEngineTests, ResultsTakeTheirWordsTimesAndConfidenceFromTheSegments) {
    struct Case {
        const char* name;
        Transcription transcription;
        double duration;
        std::vector<SpeechRun> runs;
    };
    const std::vector<Case> cases = {
        {"tokens make words, times spread by length",
         {"en",
          0.01,
          {{1.0, 2.1, "Hello world.", {{"<|0.00|>", 1}, {" Hel", 0.8}, {"lo", 0.6}, {" world.", 0.9}}}},
          {},
          0},
         3.0,
         {{"Hello ", 0.7, 11.0, 11.5}, {"world.", 0.9, 11.5, 12.1}}},
        {"two segments",
         {"en", 0.01, {{0.0, 1.0, "Yes.", {{" Yes.", 0.5}}}, {1.2, 2.0, "No", {{" No", 1.0}}}}, {}, 0},
         2.5,
         {{"Yes. ", 0.5, 10.0, 11.0}, {"No", 1.0, 11.2, 12.0}}},
        {"text without tokens, times beyond the audio held to it",
         {"en", 0.0, {{0.5, 9.0, "Ärger alles", {}}}, {}, 0},
         2.5,
         {{"Ärger ", std::nullopt, 10.5, 11.5}, {"alles", std::nullopt, 11.5, 12.5}}},
        {"not speech, written unsurely",
         {"en", 0.9, {{0.0, 1.0, "Thank you.", {{" Thank", 0.2}, {" you.", 0.3}}}}, {}, 0},
         1.0,
         {}},
        {"not speech by its look, written surely",
         {"en", 0.9, {{0.0, 1.0, "Go", {{" Go", 0.95}}}}, {}, 0},
         1.0,
         {{"Go", 0.95, 10.0, 11.0}}},
        {"nothing written", {"en", 0.0, {}, {}, 0}, 1.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = WhisperEngine::resultOf("m", true, c.transcription, 10.0, c.duration);
        ASSERT_EQ(result.runs.size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            EXPECT_EQ(result.runs[i].text, c.runs[i].text);
            EXPECT_EQ(result.runs[i].confidence.has_value(), c.runs[i].confidence.has_value());
            if (c.runs[i].confidence) {
                EXPECT_NEAR(*result.runs[i].confidence, *c.runs[i].confidence, 1e-9);
            }
            EXPECT_NEAR(*result.runs[i].start, *c.runs[i].start, 1e-9);
            EXPECT_NEAR(*result.runs[i].end, *c.runs[i].end, 1e-9);
        }
        if (!c.runs.empty()) {
            EXPECT_NEAR(result.rangeStart, *c.runs.front().start, 1e-9);
            EXPECT_NEAR(result.rangeStart + result.rangeDuration, *c.runs.back().end, 1e-9);
        }
    }
}

// A long utterance is cut inside its speech and each piece is heard with a moment of the other:
// every word is told once. The scripted model finds the audio it is given in the stream (the hiss
// is drawn at random, so every stretch is unlike the others) and hears each syllable as a word
// ("w12" for about 3.5–3.75 s, the speech starting at 0.5 s) with its exact times, cut off where
// the audio given ends.
TEST(WhisperEngineTests, WordsHeardInTheNeighboursPaddingAreToldOnce) {
    Rig rig;
    auto stream = joined({hush(0.5), syllables(25), hush(1)});
    std::mt19937 random(157);
    std::uniform_int_distribution<int> hiss(-40, 40);
    for (auto& sample : stream) sample = int16_t(std::clamp(sample + hiss(random), -32768, 32767));
    rig.model->answer = [&stream](std::span<const float> samples, const TranscriptionRequest&) {
        Transcription out;
        out.language = "en";
        std::size_t offset = 0;
        const std::size_t probe = std::min<std::size_t>(64, samples.size());
        while (offset + probe <= stream.size() &&
               !std::equal(samples.begin(), samples.begin() + std::ptrdiff_t(probe),
                           stream.begin() + std::ptrdiff_t(offset),
                           [](float a, int16_t b) { return a == float(b) / 32768.0f; }))
            offset += 320;  // the cutter cuts on 20 ms frames
        EXPECT_LT(offset + probe, stream.size() + 1) << "audio that is not the stream's";
        const double from = double(offset) / 16000, to = from + double(samples.size()) / 16000;
        for (int word = 0; word < 100; ++word) {
            // A syllable's loud middle: the quiet between two is where a long utterance is cut.
            const double start = 0.5 + 0.25 * word + 0.03, end = start + 0.19;
            if (end <= from || start >= to) continue;
            const std::string text = "w" + std::to_string(word);
            out.segments.push_back({std::max(start, from) - from, std::min(end, to) - from, text, {{" " + text, 0.9}}});
        }
        return out;
    };
    Heard heard;
    auto analyzer = rig.engine->analyze({full()}, {}, heard.handlers());
    feedChunks(*analyzer, stream);
    ASSERT_TRUE(waitUntil([&] { return heard.finals().size() == 2; }));
    const auto calls = rig.calls(true);
    ASSERT_EQ(calls.size(), 2u);
    const auto finals = heard.finals();
    std::map<std::string, int> told;
    for (const auto& final : finals)
        for (const auto& run : final.runs) {
            std::string word = run.text;
            if (!word.empty() && word.back() == ' ') word.pop_back();
            ++told[word];
        }
    for (int word = 0; word < 100; ++word) {
        SCOPED_TRACE("w" + std::to_string(word));
        EXPECT_EQ(told["w" + std::to_string(word)], 1);
    }
    EXPECT_EQ(told.size(), 100u);
    // The second piece's words start where the first's end.
    ASSERT_FALSE(finals[0].runs.empty());
    ASSERT_FALSE(finals[1].runs.empty());
    EXPECT_NEAR(*finals[1].runs.front().start, *finals[0].runs.back().end, 0.5);
}

}  // namespace
}  // namespace corvane
