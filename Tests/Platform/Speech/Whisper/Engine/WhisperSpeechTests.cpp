#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <thread>

#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "Platform/Speech/Whisper/Model/WhisperModelTranscriber.hpp"
#include "Support/FliteSpeech.hpp"
#include "Support/LibriVox.hpp"
#include "Support/PinkNoise.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/Wait.hpp"
#include "Support/WavFile.hpp"
#include "WatchedTranscriber.hpp"
#include "WhisperHub.hpp"

namespace corvane {
namespace {

// What an analyzer told, each result with whether the input was still open when it came.
struct Told {
    std::mutex mutex;
    std::vector<std::pair<SpeechResult, bool>> results;
    bool inputOpen = true;
    bool finished = false;

    bool anyGuess() {
        std::lock_guard lock(mutex);
        return std::any_of(results.begin(), results.end(), [](const auto& r) { return !r.first.isFinal; });
    }
};

class WhisperSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        model_ = test::whisperModel("openai/whisper-tiny");
        ASSERT_TRUE(model_) << model_.why;
        const auto folder = model_.folder;
        engine_ = std::make_unique<WhisperEngine>(
            [folder] { return std::make_shared<const WhisperModelTranscriber>(folder); },
            std::vector<std::string>{"en"});
    }

    // Feeds a clip in 100 ms chunks, at real pace when `paced`, then ends the input; the words of
    // its finals. With `awaitGuess`, the input stays open until a guess has come.
    std::string hear(const test::LibriVoxClip& clip, bool paced, Told& told, bool awaitGuess = false) {
        const auto samples = test::readWavFile(clip.file)->integers();
        auto analyzer = engine_->analyze({{"main", "en_US", SpeechModule::Kind::speech, true, false}}, {},
                                         {[&](const SpeechResult& r) {
                                              std::lock_guard lock(told.mutex);
                                              told.results.emplace_back(r, told.inputOpen);
                                          },
                                          {},
                                          [&] {
                                              std::lock_guard lock(told.mutex);
                                              told.finished = true;
                                          }});
        const auto begun = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            analyzer->feed(std::make_shared<const std::vector<int16_t>>(samples.begin() + std::ptrdiff_t(at),
                                                                        samples.begin() + std::ptrdiff_t(end)));
            // A microphone's pace: the audio comes no faster than it is spoken.
            if (paced) std::this_thread::sleep_until(begun + std::chrono::milliseconds(end / 16));
        }
        if (awaitGuess) {
            EXPECT_TRUE(test::waitUntil([&] { return told.anyGuess(); }, std::chrono::seconds(10)));
        }
        {
            std::lock_guard lock(told.mutex);
            told.inputOpen = false;
        }
        analyzer->finishThroughEndOfInput();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                std::lock_guard lock(told.mutex);
                return told.finished;
            },
            std::chrono::seconds(30)));
        std::string words;
        std::lock_guard lock(told.mutex);
        for (const auto& [result, open] : told.results)
            if (result.isFinal) words += result.text() + " ";
        return words;
    }

    test::HubModel model_;
    std::unique_ptr<WhisperEngine> engine_;
};

TEST_F(WhisperSpeech, TheLibriVoxReadingIsHeardWithFewWordsWrong) {
    const auto clips = test::libriVoxClips();
    ASSERT_EQ(clips.size(), 5u) << "pocketsphinx-testdata's LibriVox clips are missing";
    // All at once, as several calls' sides would be: one model serves them.
    std::vector<Told> told(clips.size());
    std::vector<std::thread> sides;
    std::vector<std::string> heard(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i)
        sides.emplace_back([&, i] { heard[i] = hear(clips[i], false, told[i]); });
    for (auto& side : sides) side.join();
    std::size_t errors = 0, said = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const auto expected = test::comparable(clips[i].words);
        errors += test::wordErrors(expected, test::comparable(heard[i]));
        said += expected.size();
        std::cout << clips[i].file.filename().string() << ": " << heard[i] << "\n";
    }
    EXPECT_LE(double(errors) / double(said), 0.10) << errors << " of " << said;
    // The model goes once nothing listens.
    EXPECT_TRUE(test::waitUntil([&] { return !engine_->modelLoaded(); }));
}

// Whether a guess comes before the reading ends is the model's speed: the input stays open until one
// has come, so that the check is that guesses come while it is open and finals after it ends.
TEST_F(WhisperSpeech, GuessesComeWhileTheReaderSpeaksAndFinalsEndIt) {
    const auto clip = test::libriVoxClips()[3];
    Told told;
    const auto heard = hear(clip, true, told, true);
    std::lock_guard lock(told.mutex);
    std::size_t guessesWhileSpoken = 0;
    for (const auto& [result, open] : told.results)
        if (!result.isFinal && open) ++guessesWhileSpoken;
    EXPECT_GE(guessesWhileSpoken, 1u);
    ASSERT_FALSE(told.results.empty());
    EXPECT_TRUE(told.results.back().first.isFinal);
    EXPECT_LE(test::wordErrors(test::comparable(clip.words), test::comparable(heard)), 2u) << heard;
}

// The key comes up while a guess of the whole reading decodes: the guess gives up, and the last
// words are those heard when nothing was guessed. How soon they come beside a final alone is a
// figure of scripts/bench-platform (whisper-final-bench), which a busy machine cannot take here.
TEST_F(WhisperSpeech, AFinalAskedDuringAGuessGivesTheGuessUpAndHearsAsAFinalAlone) {
    const auto clip = test::libriVoxClips()[0];
    const auto samples = std::make_shared<const std::vector<int16_t>>(test::readWavFile(clip.file)->integers());
    auto watched = std::make_shared<const test::WatchedTranscriber>(
        std::make_shared<const WhisperModelTranscriber>(model_.folder));
    WhisperEngine engine([watched] { return watched; }, {"en"});
    // The words of the finals once the input ends, with guesses or without; the whole reading is fed
    // at once, so that at most one guess (of all that is still open) is made.
    const auto lastWords = [&](bool guesses) {
        Told told;
        auto analyzer = engine.analyze({{"main", "en_US", SpeechModule::Kind::speech, guesses, false}}, {},
                                       {[&](const SpeechResult& r) {
                                            std::lock_guard lock(told.mutex);
                                            told.results.emplace_back(r, told.inputOpen);
                                        },
                                        {},
                                        [&] {
                                            std::lock_guard lock(told.mutex);
                                            told.finished = true;
                                        }});
        const int seen = watched->guesses();
        const int givenUpBefore = watched->givenUp();
        analyzer->feed(samples);
        if (guesses)
            EXPECT_TRUE(watched->waitForGuess(seen, test::patience(std::chrono::seconds(10))));
        else
            // Utterances the reader's pauses closed are decoded by the time all input is taken.
            EXPECT_TRUE(test::waitUntil([&] { return analyzer->backlog() == 0; }, std::chrono::seconds(10)));
        analyzer->finishThroughEndOfInput();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                std::lock_guard lock(told.mutex);
                return told.finished;
            },
            std::chrono::seconds(30)));
        // The guess the key came during is given up, not decoded to its end first.
        if (guesses) {
            EXPECT_GT(watched->givenUp(), givenUpBefore);
        }
        std::lock_guard lock(told.mutex);
        std::string words;
        for (const auto& [result, open] : told.results)
            if (result.isFinal) words += result.text() + " ";
        return words;
    };
    const std::string heardAlone = lastWords(false);
    const std::string heardDuringGuess = lastWords(true);
    EXPECT_EQ(heardDuringGuess, heardAlone);
    EXPECT_LE(test::wordErrors(test::comparable(clip.words), test::comparable(heardDuringGuess)), 3u)
        << heardDuringGuess;
}

// An engine that tells languages apart ranks them with each final's words, from the encoding those
// words came from: no final encodes its audio a second time to ask the language alone.
TEST_F(WhisperSpeech, AFinalsLanguageComesWithItsWordsFromOneEncoding) {
    const auto clip = test::libriVoxClips()[1];
    const auto samples = std::make_shared<const std::vector<int16_t>>(test::readWavFile(clip.file)->integers());
    auto watched = std::make_shared<const test::WatchedTranscriber>(
        std::make_shared<const WhisperModelTranscriber>(model_.folder));
    WhisperEngine engine([watched] { return watched; }, {"en", "de"});
    Told told;
    auto analyzer = engine.analyze({{"main", "en_US", SpeechModule::Kind::speech, false, false}}, {},
                                   {[&](const SpeechResult& r) {
                                        std::lock_guard lock(told.mutex);
                                        told.results.emplace_back(r, told.inputOpen);
                                    },
                                    {},
                                    [&] {
                                        std::lock_guard lock(told.mutex);
                                        told.finished = true;
                                    }});
    analyzer->feed(samples);
    analyzer->finishThroughEndOfInput();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            std::lock_guard lock(told.mutex);
            return told.finished;
        },
        std::chrono::seconds(60)));
    std::lock_guard lock(told.mutex);
    int finals = 0;
    for (const auto& [result, open] : told.results) {
        if (!result.isFinal || result.runs.empty()) continue;
        ++finals;
        EXPECT_EQ(result.language, std::optional<std::string>("en")) << result.text();
    }
    EXPECT_GE(finals, 1);
    EXPECT_EQ(watched->detections(), 0);
}

// Two readings one after the other, with the reader's breath between them (0.5 s, too short to
// end an utterance): a dictation hears the first as a final while the key is still down, and
// types the same words in the same order as when the whole was heard at the release.
TEST_F(WhisperSpeech, ADictationHeardAtABreathTypesTheSameWords) {
    const auto clips = test::libriVoxClips();
    ASSERT_EQ(clips.size(), 5u) << "pocketsphinx-testdata's LibriVox clips are missing";
    std::vector<int16_t> samples;
    for (const std::size_t i : {1u, 2u}) {
        const auto clip = test::readWavFile(clips[i].file)->integers();
        samples.insert(samples.end(), clip.begin(), clip.end());
    }
    // The finals' texts of a dictation's analysis, the key let go once all was fed.
    const auto dictated = [&](bool awaited) {
        Told told;
        SpeechContext context;
        context.lastWordsAwaited = awaited;
        context.spokenLanguageWanted = false;
        auto analyzer = engine_->analyze({{"main", "en_US", SpeechModule::Kind::speech, false, false}}, context,
                                         {[&](const SpeechResult& r) {
                                              std::lock_guard lock(told.mutex);
                                              told.results.emplace_back(r, told.inputOpen);
                                          },
                                          {},
                                          [&] {
                                              std::lock_guard lock(told.mutex);
                                              told.finished = true;
                                          }});
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            analyzer->feed(std::make_shared<const std::vector<int16_t>>(samples.begin() + std::ptrdiff_t(at),
                                                                        samples.begin() + std::ptrdiff_t(end)));
        }
        // What the cutter lets go while the key is down is heard before it comes up.
        EXPECT_TRUE(test::waitUntil([&] { return analyzer->backlog() == 0; }, std::chrono::seconds(30)));
        {
            std::lock_guard lock(told.mutex);
            told.inputOpen = false;
        }
        analyzer->finishThroughEndOfInput();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                std::lock_guard lock(told.mutex);
                return told.finished;
            },
            std::chrono::seconds(30)));
        std::lock_guard lock(told.mutex);
        std::vector<std::pair<std::string, bool>> finals;
        for (const auto& [result, open] : told.results)
            if (result.isFinal && !result.runs.empty()) finals.emplace_back(result.text(), open);
        return finals;
    };
    const auto joined = [](const std::vector<std::pair<std::string, bool>>& finals) {
        std::string text;
        for (const auto& [words, open] : finals) text += words + " ";
        return text;
    };
    const auto whole = dictated(false);
    const auto cut = dictated(true);
    ASSERT_EQ(whole.size(), 1u) << joined(whole);
    ASSERT_EQ(cut.size(), 2u) << joined(cut);
    EXPECT_TRUE(cut[0].second) << "the first reading is heard while the key is down";
    EXPECT_FALSE(cut[1].second);
    EXPECT_EQ(test::comparable(joined(cut)), test::comparable(joined(whole))) << joined(cut) << "\n" << joined(whole);
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

// The words of the finals an engine over whisper-tiny hears in `samples`, fed in 100 ms chunks as
// fast as they are taken.
std::string heardWords(const test::HubModel& model, const std::vector<int16_t>& samples, WhisperEngineTuning tuning) {
    const auto folder = model.folder;
    WhisperEngine engine([folder] { return std::make_shared<const WhisperModelTranscriber>(folder); },
                         std::vector<std::string>{"en"}, nullptr, tuning);
    std::mutex mutex;
    std::string words;
    bool finished = false;
    auto analyzer = engine.analyze({{"main", "en_US", SpeechModule::Kind::speech, false, false}}, {},
                                   {[&](const SpeechResult& r) {
                                        std::lock_guard lock(mutex);
                                        if (r.isFinal) words += r.text() + " | ";  // one bar after each final
                                    },
                                    {},
                                    [&] {
                                        std::lock_guard lock(mutex);
                                        finished = true;
                                    }});
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        const auto end = std::min(samples.size(), at + 1600);
        analyzer->feed(std::make_shared<const std::vector<int16_t>>(samples.begin() + std::ptrdiff_t(at),
                                                                    samples.begin() + std::ptrdiff_t(end)));
    }
    analyzer->finishThroughEndOfInput();
    EXPECT_TRUE(test::waitUntil(
        [&] {
            std::lock_guard lock(mutex);
            return finished;
        },
        std::chrono::seconds(60)));
    std::lock_guard lock(mutex);
    return words;
}

// Words read with hardly a pause, 13 s before the cut of a long utterance and as many after it:
// the last two, at the end of the piece after the cut, were lost when each piece was heard alone,
// without the audio beside its ends.
TEST(WhisperCutEnds, TheLastWordsOfALongUtteranceCutInTwoAreHeard) {
    const auto model = test::whisperModel("openai/whisper-tiny");
    ASSERT_TRUE(model) << model.why;
    const std::vector<std::string> said = {"apple",  "river",  "candle", "garden", "pencil", "window", "basket",
                                           "rabbit", "mirror", "ladder", "button", "carpet", "kettle", "saddle",
                                           "tunnel", "violin", "wallet", "yellow", "zebra",  "anchor", "bottle",
                                           "copper", "dragon", "engine", "falcon", "guitar"};
    const auto samples = test::fliteSpeech(said, 0.15);
    auto heard = heardWords(model, samples, {});
    std::transform(heard.begin(), heard.end(), heard.begin(), [](unsigned char c) { return std::tolower(c); });
    // Cut once, inside the speech.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), '|'), 2) << heard;
    for (const char* word : {"engine", "falcon", "guitar"})
        EXPECT_NE(heard.find(word), std::string::npos) << word << ": " << heard;
}

}  // namespace
}  // namespace corvane
