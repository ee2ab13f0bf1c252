#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace corvane
