/*
 * Runs a WhisperEngine whose scripted model fails and checks that recognition carries on with the
 * PocketSphinxEngine it was given. Synthesized speech is fed in small chunks to an analyzer, whose
 * handlers store finals and failures in a Heard. Each test waits on Heard's finished count and
 * then reads the stored results under its mutex. The second test picks a locale the fallback does
 * not have, so the model's own error has to reach the module.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "Platform/Speech/PocketSphinx/PocketSphinxEngine.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "ScriptedTranscriber.hpp"
#include "Support/FliteSpeech.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::commonInOrder;
using test::isFinal;
using test::ScriptedTranscriber;
using test::spokenWords;
using test::waitUntil;

const std::vector<std::string> kPassage{"Good morning everyone, the meeting starts at nine tomorrow.",
                                        "Please bring the quarterly report and the budget numbers."};

// Collects what an analysis reports. The lists are guarded by the mutex, while finished is atomic
// so that a waiting test can poll it without the lock.
struct Heard {
    std::mutex mutex;
    std::vector<SpeechResult> finals;
    std::vector<std::pair<std::string, std::string>> failures;
    std::atomic<int> finished{0};

    // The handlers capture this, so a Heard has to outlive the analyzer that holds them; the tests
    // declare it first, which destroys it last. Results that are not final are dropped before the
    // lock is taken.
    SpeechAnalyzer::Handlers handlers() {
        return {[this](const SpeechResult& r) {
                    if (!r.isFinal) return;
                    std::lock_guard lock(mutex);
                    finals.push_back(r);
                },
                [this](const std::string& m, const std::string& e) {
                    std::lock_guard lock(mutex);
                    failures.emplace_back(m, e);
                },
                [this] { ++finished; }};
    }
    std::string text() {
        std::lock_guard lock(mutex);
        std::string all;
        for (const auto& r : finals) all += r.text() + " ";
        return all;
    }
};

// How the model goes wrong: it cannot be loaded at all, or it loads and then fails every request
// for good (a worker that kept stopping), from the first or from the second utterance on.
struct Case {
    const char* name;
    bool loads;
    int goodFinals;  // finals the model hears before it fails
    const char* reason;
    // In the backtrace case the space before the line break is gone as well, so the text ends at
    // "(2)."
    const char* told;  // the reason as the engine tells it: its first line
};

TEST(WhisperFallBackTests, AModelThatCannotHearHandsTheAnalysisToTheFallback) {
    const auto samples = test::fliteSpeech(kPassage, 1.5);
    for (const auto& c : std::vector<Case>{
             {"cannot load", false, 0, "The speech model could not be read: a tensor is missing.",
              "The speech model could not be read: a tensor is missing."},
             {"fails at once", true, 0, "The speech model's worker kept stopping: it ended.",
              "The speech model's worker kept stopping: it ended."},
             {"fails in the middle", true, 1, "The speech model's worker kept stopping: it ended.",
              "The speech model's worker kept stopping: it ended."},
             {"fails with a backtrace", true, 0,
              "start (0) + length (3) exceeds dimension size (2). \nframe #0: narrow",
              "start (0) + length (3) exceeds dimension size (2)."},
         }) {
        SCOPED_TRACE(c.name);
        auto model = std::make_shared<ScriptedTranscriber>();
        // Counts final requests, not guesses: the increment sits behind isFinal in the condition
        // below. With goodFinals 1 the first final compares 0 with 1 and is answered, the second
        // compares 1 with 1 and throws; with goodFinals 0 the first one already throws.
        std::atomic<int> decoded{0};
        model->answer = [&](std::span<const float> audio, const TranscriptionRequest& request) {
            // Guesses are left alone; the finals count.
            if (isFinal(request) && decoded++ >= c.goodFinals) throw std::runtime_error(c.reason);
            if (!isFinal(request)) throw TranscriberLost("gone");
            Transcription out;
            out.language = "en";
            // The one segment spans the whole audio, in seconds at 16000 samples each: 24000
            // samples end at 1.5. Its fixed text lets the checks below tell the model's finals
            // from the fallback's.
            out.segments.push_back({0, double(audio.size()) / 16000, "whisper heard this", {}});
            return out;
        };
        WhisperEngine engine(
            [&]() -> std::shared_ptr<const WhisperTranscriber> {
                // The case that cannot load fails here, so the scripted answer above is never
                // reached.
                if (!c.loads) throw std::runtime_error(c.reason);
                return model;
            },
            {"en"}, std::make_unique<PocketSphinxEngine>());
        std::mutex toldMutex;
        std::vector<std::string> told;
        engine.setOnFallBack([&](const std::string& reason) {
            std::lock_guard lock(toldMutex);
            told.push_back(reason);
        });
        ASSERT_EQ(engine.bestFormat({{"main", "en_US"}}), (SpeechFormat{16000, 1}));

        Heard heard;
        auto analyzer = engine.analyze({{"main", "en_US"}}, {}, heard.handlers());
        // Chunks of 1600 samples are a tenth of a second at 16 kHz; the last one may be shorter,
        // hence the min.
        for (size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            // Only the first chunk carries a time. The following ones pass none and continue from
            // 50 seconds, which is why no final may start before that.
            analyzer->feed(
                std::make_shared<const std::vector<int16_t>>(samples.begin() + long(at), samples.begin() + long(end)),
                at == 0 ? std::optional(50.0) : std::nullopt);
        }
        analyzer->finishThroughEndOfInput();
        // The exact count of 1 also means that the change of engine must not have signalled a
        // second end by then. The long limit leaves room for PocketSphinx to decode the passage.
        ASSERT_TRUE(waitUntil([&] { return heard.finished == 1; }, std::chrono::seconds(60)));

        std::lock_guard lock(heard.mutex);
        EXPECT_TRUE(heard.failures.empty()) << heard.failures.front().second;
        ASSERT_FALSE(heard.finals.empty());
        // What the model heard before it failed stays; the rest is PocketSphinx's, on the same
        // timeline and under the same module.
        std::string whisper, fallback;
        // Sorts the finals by the scripted text: an exact match counts as the model's, anything
        // else as the fallback's.
        for (const auto& r : heard.finals) {
            EXPECT_EQ(r.module, "main");
            EXPECT_GE(r.rangeStart, 50.0);
            (r.text() == "whisper heard this" ? whisper : fallback) += r.text() + " ";
        }
        EXPECT_EQ(whisper.empty(), c.goodFinals == 0) << whisper;
        std::vector<std::string> said;
        // Each final the model answered stands for one sentence of the passage, so the fallback
        // owes the words from index goodFinals on. With goodFinals 1 that is the second sentence
        // alone.
        for (size_t i = size_t(c.goodFinals); i < kPassage.size(); ++i)
            for (auto& word : spokenWords(kPassage[i])) said.push_back(word);
        // Recognition of synthesized speech is not exact, so six tenths of the words in the right
        // order are enough. The division rounds down: nine words need 5, eighteen need 10.
        EXPECT_GE(commonInOrder(said, spokenWords(fallback)), said.size() * 6 / 10) << fallback;
        EXPECT_EQ(engine.fallBackReason(), std::optional<std::string>(c.told));
        std::lock_guard toldLock(toldMutex);
        // Comparing the whole list checks that the callback ran once, not again for later
        // utterances.
        EXPECT_EQ(told, std::vector<std::string>{c.told});
    }
}

TEST(WhisperFallBackTests, WithoutAModelForTheLocaleTheModulesFailWithTheModelsReason) {
    // The fallback has no French: the module fails as it would without one.
    WhisperEngine engine([]() -> std::shared_ptr<const WhisperTranscriber> { throw std::runtime_error("unreadable"); },
                         {"fr"}, std::make_unique<PocketSphinxEngine>());
    Heard heard;
    auto analyzer = engine.analyze({{"main", "fr_FR"}}, {}, heard.handlers());
    // Silence is enough here, since the failure comes from loading and not from anything heard.
    analyzer->feed(std::make_shared<const std::vector<int16_t>>(test::hush(1)), 0.0);
    analyzer->finishThroughEndOfInput();
    // The analysis has to finish even though its only module failed.
    ASSERT_TRUE(waitUntil([&] { return heard.finished == 1; }));
    std::lock_guard lock(heard.mutex);
    EXPECT_EQ(heard.failures, (std::vector<std::pair<std::string, std::string>>{{"main", "unreadable"}}));
    // No fallback took over, so the engine reports no reason for one, although the model did fail
    // to load.
    EXPECT_EQ(engine.fallBackReason(), std::nullopt);
}

}  // namespace
}  // namespace corvane
