#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "LibriVox.hpp"
#include "Platform/WhisperEngine/WhisperEngine.hpp"
#include "Platform/WhisperTranscriber/WhisperModelTranscriber.hpp"
#include "Support/Wait.hpp"
#include "Support/WavFile.hpp"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

struct Told {
    std::mutex mutex;
    std::vector<std::pair<SpeechResult, Clock::time_point>> results;
    bool finished = false;
};

// The model, with word of each guess it starts (a guess's context is sized to its audio, a final's
// by the model).
class WatchedTranscriber final : public WhisperTranscriber {
public:
    explicit WatchedTranscriber(std::shared_ptr<const WhisperTranscriber> model) : model_(std::move(model)) {}

    Transcription transcribe(std::span<const float> samples, const TranscriptionRequest& request) const override {
        if (request.audioContext == 0) return model_->transcribe(samples, request);
        {
            std::lock_guard lock(mutex_);
            ++guesses_;
        }
        changed_.notify_all();
        auto heard = model_->transcribe(samples, request);
        if (heard.givenUp) {
            std::lock_guard lock(mutex_);
            ++givenUp_;
        }
        return heard;
    }
    // How many guesses gave up before their end.
    int givenUp() const {
        std::lock_guard lock(mutex_);
        return givenUp_;
    }
    std::vector<std::pair<std::string, double>> detectLanguage(std::span<const float> samples) const override {
        return model_->detectLanguage(samples);
    }
    int guesses() const {
        std::lock_guard lock(mutex_);
        return guesses_;
    }
    // Waits for a guess to start beyond the first `seen`.
    bool waitForGuess(int seen) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, test::patience(std::chrono::seconds(10)), [&] { return guesses_ > seen; });
    }

private:
    std::shared_ptr<const WhisperTranscriber> model_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable int guesses_ = 0;
    mutable int givenUp_ = 0;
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
    // its finals.
    std::string hear(const test::LibriVoxClip& clip, bool paced, Told& told, Clock::time_point* fedAt = nullptr) {
        const auto samples = test::readWavFile(clip.file)->integers();
        auto analyzer = engine_->analyze({{"main", "en_US", SpeechModule::Kind::speech, true, false}}, {},
                                         {[&](const SpeechResult& r) {
                                              std::lock_guard lock(told.mutex);
                                              told.results.emplace_back(r, Clock::now());
                                          },
                                          {},
                                          [&] {
                                              std::lock_guard lock(told.mutex);
                                              told.finished = true;
                                          }});
        const auto begun = Clock::now();
        for (std::size_t at = 0; at < samples.size(); at += 1600) {
            const auto end = std::min(samples.size(), at + 1600);
            analyzer->feed(std::make_shared<const std::vector<int16_t>>(samples.begin() + std::ptrdiff_t(at),
                                                                        samples.begin() + std::ptrdiff_t(end)));
            if (paced) std::this_thread::sleep_until(begun + std::chrono::milliseconds(end / 16));
        }
        if (fedAt) *fedAt = Clock::now();
        analyzer->finishThroughEndOfInput();
        EXPECT_TRUE(test::waitUntil(
            [&] {
                std::lock_guard lock(told.mutex);
                return told.finished;
            },
            std::chrono::seconds(30)));
        std::string words;
        std::lock_guard lock(told.mutex);
        for (const auto& [result, when] : told.results)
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

TEST_F(WhisperSpeech, GuessesComeWhileTheReaderSpeaksAndFinalsEndIt) {
    const auto clip = test::libriVoxClips()[3];
    Told told;
    Clock::time_point fedAt;
    const auto heard = hear(clip, true, told, &fedAt);
    std::lock_guard lock(told.mutex);
    std::size_t guessesWhileSpoken = 0;
    for (const auto& [result, when] : told.results)
        if (!result.isFinal && when < fedAt) ++guessesWhileSpoken;
    EXPECT_GE(guessesWhileSpoken, 1u);
    ASSERT_FALSE(told.results.empty());
    EXPECT_TRUE(told.results.back().first.isFinal);
    EXPECT_LE(test::wordErrors(test::comparable(clip.words), test::comparable(heard)), 2u) << heard;
}

// The key comes up while a guess of the whole reading decodes: the guess gives up, and the last
// words come about as soon as they do when nothing was guessed, not after the guess too.
TEST_F(WhisperSpeech, AFinalAskedDuringAGuessComesAboutAsSoonAsAFinalAlone) {
    const auto clip = test::libriVoxClips()[0];
    const auto samples = std::make_shared<const std::vector<int16_t>>(test::readWavFile(clip.file)->integers());
    auto watched =
        std::make_shared<const WatchedTranscriber>(std::make_shared<const WhisperModelTranscriber>(model_.folder));
    WhisperEngine engine([watched] { return watched; }, {"en"});
    // How long after the end of the input the analyzer finishes, with guesses or without; the whole
    // reading is fed at once, so that at most one guess (of all that is still open) is made.
    const auto lastWords = [&](bool guesses, std::string& words) {
        Told told;
        auto analyzer = engine.analyze({{"main", "en_US", SpeechModule::Kind::speech, guesses, false}}, {},
                                       {[&](const SpeechResult& r) {
                                            std::lock_guard lock(told.mutex);
                                            told.results.emplace_back(r, Clock::now());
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
            EXPECT_TRUE(watched->waitForGuess(seen));
        else
            // Utterances the reader's pauses closed are decoded by the time all input is taken.
            EXPECT_TRUE(test::waitUntil([&] { return analyzer->backlog() == 0; }, std::chrono::seconds(10)));
        const auto asked = Clock::now();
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
        words.clear();
        Clock::time_point last = asked;
        for (const auto& [result, when] : told.results)
            if (result.isFinal) {
                words += result.text() + " ";
                last = std::max(last, when);
            }
        return std::chrono::duration<double>(last - asked).count();
    };
    // Five times each, the least of each counted: a busy machine slows one run, seldom all (three
    // were not enough on two cores beside the sanitizer tests).
    double alone = 1e9, duringGuess = 1e9;
    std::string heardAlone, heardDuringGuess;
    for (int round = 0; round < 5; ++round) {
        alone = std::min(alone, lastWords(false, heardAlone));
        duringGuess = std::min(duringGuess, lastWords(true, heardDuringGuess));
    }
    std::cout << "last words " << alone * 1000 << " ms alone, " << duringGuess * 1000 << " ms during a guess\n";
    // Waiting for the guess to end first takes a third longer than a final alone, even with its
    // tokens as the final's draft: too near what a busy machine adds to tell apart by the clock
    // alone (1.31 times once on two cores beside the sanitizer tests), so the guess's giving up is
    // checked above and the clock only bounds the rest.
    EXPECT_LE(duringGuess, alone * 1.5 + 0.02);
    EXPECT_EQ(heardDuringGuess, heardAlone);
    EXPECT_LE(test::wordErrors(test::comparable(clip.words), test::comparable(heardDuringGuess)), 3u)
        << heardDuringGuess;
}

}  // namespace
}  // namespace corvane
