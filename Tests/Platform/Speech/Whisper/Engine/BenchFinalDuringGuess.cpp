// How soon a dictation's last words come when the key comes up during a guess of the whole reading,
// beside a final with nothing guessed, with whisper-tiny from the hub on the first LibriVox clip:
//     whisper-final-bench [rounds]        (default 5)
// Each figure is the least of its rounds, the two kinds taking turns, so that a busy moment slows
// one round and not the figure. Goal: during a guess no more than 1.5 times alone, plus 20 ms
// (waiting for the guess to end first took a third longer). Exits 1 when the goal is missed.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "Platform/Speech/Whisper/Model/WhisperModelTranscriber.hpp"
#include "Support/LibriVox.hpp"
#include "Support/WavFile.hpp"
#include "WatchedTranscriber.hpp"
#include "WhisperHub.hpp"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

struct Listening {
    std::mutex mutex;
    std::condition_variable changed;
    Clock::time_point lastFinal{};
    std::string words;
    bool finished = false;
};

// Seconds from the end of the input until its last final, or a negative figure when something
// went wrong (no guess started, or the guess was not given up).
double lastWordsAfter(WhisperEngine& engine, const test::WatchedTranscriber& watched,
                      const std::shared_ptr<const std::vector<int16_t>>& samples, bool guesses, std::string& words) {
    Listening heard;
    auto analyzer = engine.analyze({{"main", "en_US", SpeechModule::Kind::speech, guesses, false}}, {},
                                   {[&](const SpeechResult& r) {
                                        if (!r.isFinal) return;
                                        std::lock_guard lock(heard.mutex);
                                        heard.words += r.text() + " ";
                                        heard.lastFinal = Clock::now();
                                    },
                                    {},
                                    [&] {
                                        std::lock_guard lock(heard.mutex);
                                        heard.finished = true;
                                        heard.changed.notify_all();
                                    }});
    const int seen = watched.guesses();
    const int givenUpBefore = watched.givenUp();
    analyzer->feed(samples);
    if (guesses) {
        if (!watched.waitForGuess(seen, std::chrono::minutes(2))) return -1;
    } else {
        while (analyzer->backlog() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto asked = Clock::now();
    analyzer->finishThroughEndOfInput();
    std::unique_lock lock(heard.mutex);
    heard.changed.wait(lock, [&] { return heard.finished; });
    if (guesses && watched.givenUp() <= givenUpBefore) return -1;
    words = heard.words;
    return std::chrono::duration<double>(std::max(heard.lastFinal, asked) - asked).count();
}

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto hub = test::whisperModel("openai/whisper-tiny");
    if (!hub) {
        std::fprintf(stderr, "whisper-final-bench: %s\n", hub.why.c_str());
        return 2;
    }
    const auto clips = test::libriVoxClips();
    if (clips.empty()) {
        std::fprintf(stderr, "whisper-final-bench: pocketsphinx-testdata's LibriVox clips are missing\n");
        return 2;
    }
    const auto samples = std::make_shared<const std::vector<int16_t>>(test::readWavFile(clips[0].file)->integers());
    auto watched =
        std::make_shared<const test::WatchedTranscriber>(std::make_shared<const WhisperModelTranscriber>(hub.folder));
    WhisperEngine engine([watched] { return watched; }, {"en"});
    double alone = 1e9, duringGuess = 1e9;
    std::string heardAlone, heardDuringGuess;
    for (int round = 0; round < rounds; ++round) {
        const double a = lastWordsAfter(engine, *watched, samples, false, heardAlone);
        const double g = lastWordsAfter(engine, *watched, samples, true, heardDuringGuess);
        if (a < 0 || g < 0) {
            std::fprintf(stderr, "whisper-final-bench: no guess was made and given up in round %d\n", round + 1);
            return 2;
        }
        alone = std::min(alone, a);
        duringGuess = std::min(duringGuess, g);
    }
    const double goal = alone * 1.5 + 0.02;
    const bool met = duringGuess <= goal;
    std::printf("last words after the key, a final alone:      %6.0f ms (least of %d)\n", alone * 1000, rounds);
    std::printf("last words after the key, during a guess:     %6.0f ms   goal <= %.0f ms (1.5 x alone + 20 ms)  %s\n",
                duringGuess * 1000, goal * 1000, met ? "met" : "MISSED");
    if (heardAlone != heardDuringGuess)
        std::printf("  note: the words differ: \"%s\" / \"%s\"\n", heardAlone.c_str(), heardDuringGuess.c_str());
    return met ? 0 : 1;
}
