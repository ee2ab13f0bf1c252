// Measures the Whisper engine with a hub model on the LibriVox clips, as the program uses it: the
// words wrong on the clean clips and with pink noise 15 dB below the speech, the processor time of
// both sides of a call fed at real pace together, and how long after the end of a dictation its
// last words come. Run by hand, on one core:
//     taskset -c 2 whisper-engine-bench openai/whisper-base
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "Platform/Speech/Whisper/Choice/WhisperModelChoice.hpp"
#include "Platform/Speech/Whisper/Engine/WhisperEngine.hpp"
#include "Platform/Speech/Whisper/Model/WhisperModelTranscriber.hpp"
#include "Support/LibriVox.hpp"
#include "Support/PinkNoise.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/WavFile.hpp"
#include "WhisperHub.hpp"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// Counts user and system time of the whole process, so the engine's own threads are in it as well
// as the feeding ones. Only the difference between two readings means anything.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Whole seconds and microseconds are summed apart: 1.9 s of user and 0.3 s of system time give
    // 1 + 1200000 / 1e6 = 2.2.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Pink noise added `belowDb` under the speech's level.
std::vector<int16_t> withPinkNoise(const std::vector<int16_t>& speech, double belowDb) {
    const std::vector<double> pink = test::pinkNoise(speech.size(), 5);
    const auto rms = [](const auto& v) {
        double sum = 0;
        for (double x : v) sum += x * x;
        return std::sqrt(sum / double(v.size()));
    };
    // The ratio of the two levels brings the noise to the speech's own, and the power of ten
    // lowers it: 15 dB gives 10^-0.75, about 0.178, so speech at an rms of 2000 gets noise at
    // about 356. The level is taken over the whole clip, pauses included.
    const double scale = rms(speech) / rms(pink) * std::pow(10.0, -belowDb / 20.0);
    std::vector<int16_t> out(speech.size());
    // A loud sample plus noise can pass the 16-bit range, and converting such a double to int16_t
    // is undefined, hence the clamp before the cast.
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(std::clamp(double(speech[i]) + pink[i] * scale, -32768.0, 32767.0));
    return out;
}

// Gathers what one analyzer tells from the engine's side and lets the main thread wait for its
// end. The handlers hold `this`, so a Listening has to outlive its analyzer: each use declares it
// first.
struct Listening {
    std::mutex mutex;
    std::condition_variable changed;
    std::string words;
    bool finished = false;
    Clock::time_point lastFinal;
    int guesses = 0;

    SpeechAnalyzer::Handlers handlers() {
        return {[this](const SpeechResult& r) {
                    std::lock_guard lock(mutex);
                    // A guess is only counted. Its words come again in the utterance's final, so
                    // adding them here would count them twice.
                    if (!r.isFinal) {
                        ++guesses;
                        return;
                    }
                    words += r.text() + " ";
                    // Each final overwrites the time, so that after the finish it is the moment
                    // the last words came, not the moment the analysis ended.
                    lastFinal = Clock::now();
                },
                {},
                [this] {
                    std::lock_guard lock(mutex);
                    finished = true;
                    // Told with the lock still held: the waiter cannot return, and let this object
                    // go, before notify_all is done with the condition variable.
                    changed.notify_all();
                }};
    }
    // Returns at once if the finish was already told, and has no time limit. Callers then read
    // `words`, `lastFinal` and `guesses` without the lock, which relies on no result coming after
    // the finish.
    void waitFinished() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return finished; });
    }
};

// Feeds in 100 ms chunks, at real pace when asked; returns when the input is ended.
void feed(SpeechAnalyzer& analyzer, const std::vector<int16_t>& samples, bool paced) {
    const auto begun = Clock::now();
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
        const auto end = std::min(samples.size(), at + 1600);
        // Each chunk is a copy of its own, shared with the analyzer, so it does not depend on
        // `samples` staying alive. The last one may be shorter than 1600.
        analyzer.feed(std::make_shared<const std::vector<int16_t>>(samples.begin() + std::ptrdiff_t(at),
                                                                   samples.begin() + std::ptrdiff_t(end)));
        // At 16 samples a millisecond, the chunk ending at sample 24000 is waited out until 1500
        // ms after the start. Counting from `begun` rather than from the chunk before keeps the
        // time spent in feed() from adding up. As the sleep follows the feed, a paced call returns
        // when its last sample would have been spoken.
        if (paced) std::this_thread::sleep_until(begun + std::chrono::milliseconds(end / 16));
    }
}

SpeechModule module(bool guesses) { return {"main", "en_US", SpeechModule::Kind::speech, guesses, false}; }

}  // namespace
}  // namespace corvane

int main(int argc, char** argv) {
    using namespace corvane;
    if (argc < 2) {
        std::fprintf(stderr, "usage: whisper-engine-bench <hub repository>\n");
        return 2;
    }
    const auto hub = test::whisperModel(argv[1]);
    if (!hub) {
        std::fprintf(stderr, "%s\n", hub.why.c_str());
        return 1;
    }
    const auto folder = hub.folder;
    // WHISPER_FINAL_CONTEXT and WHISPER_GUESS_SECONDS try other tunings.
    WhisperEngineTuning tuning;
    if (const char* context = std::getenv("WHISPER_FINAL_CONTEXT")) tuning.finalContext = std::atoi(context);
    // One value sets both paces, that of an awaited dictation and the one for analyses nobody
    // waits for, such as the two sides of the call below.
    if (const char* every = std::getenv("WHISPER_GUESS_SECONDS"))
        tuning.guessSeconds = tuning.unawaitedGuessSeconds = std::atof(every);
    if (const char* share = std::getenv("WHISPER_GUESS_SHARE")) tuning.guessShare = std::atof(share);
    if (const char* share = std::getenv("WHISPER_AWAITED_SHARE")) tuning.awaitedGuessShare = std::atof(share);
    std::printf("final context %d, a guess every %.1f s at most, guesses %.0f %% of the time at most\n",
                tuning.finalContext, tuning.guessSeconds, 100 * tuning.guessShare);
    WhisperEngine engine([folder] { return std::make_shared<const WhisperModelTranscriber>(folder); }, {"en"}, nullptr,
                         tuning);
    const auto clips = test::libriVoxClips();
    std::vector<std::vector<int16_t>> clean;
    for (const auto& clip : clips) clean.push_back(test::readWavFile(clip.file)->integers());

    // A listener that stays keeps the model loaded, so that loading is not counted below.
    Listening keeper;
    auto keep = engine.analyze({module(false)}, {}, keeper.handlers());

    // Here 0 means no noise at all, not noise 0 dB below the speech, which would be as loud as the
    // speech itself.
    for (const double noise : {0.0, 15.0}) {
        std::size_t errors = 0, said = 0;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            Listening heard;
            auto analyzer = engine.analyze({module(false)}, {}, heard.handlers());
            // Only words are counted in this pass, so the clip is fed as fast as it goes.
            feed(*analyzer, noise > 0 ? withPinkNoise(clean[i], noise) : clean[i], false);
            analyzer->finishThroughEndOfInput();
            heard.waitFinished();
            const auto expected = test::comparable(clips[i].words);
            // Errors and words are summed over the clips before dividing, so long clips weigh
            // more: 1 wrong of 10 and 0 of 30 make 2.5 %, not 5 %.
            errors += test::wordErrors(expected, test::comparable(heard.words));
            said += expected.size();
            if (noise > 0) std::printf("  noisy %s: %s\n", clips[i].file.stem().c_str(), heard.words.c_str());
        }
        std::printf("%s: word errors %s: %.1f %% (%zu of %zu)\n", argv[1],
                    noise > 0 ? "with pink noise 15 dB below" : "clean", 100.0 * double(errors) / double(said), errors,
                    said);
    }

    // Both sides of a call at real pace together, with guesses: the clips joined, the far side's in
    // the other order.
    std::vector<int16_t> near, far;
    // Three clips go 0, 1, 2 on the near side and 2, 1, 0 on the far one. Both sides hold the same
    // clips, so they are equally long and one length serves for both below.
    for (std::size_t i = 0; i < clean.size(); ++i) {
        near.insert(near.end(), clean[i].begin(), clean[i].end());
        far.insert(far.end(), clean[clean.size() - 1 - i].begin(), clean[clean.size() - 1 - i].end());
    }
    {
        Listening a, b;
        auto sideA = engine.analyze({module(true)}, {}, a.handlers());
        auto sideB = engine.analyze({module(true)}, {}, b.handlers());
        const double cpu = processorSeconds();
        const auto begun = Clock::now();
        // A paced feed blocks until its audio is over, so the far side needs a thread of its own
        // to speak at the same time. It is joined before either input is ended.
        std::thread other([&] { feed(*sideB, far, true); });
        feed(*sideA, near, true);
        other.join();
        sideA->finishThroughEndOfInput();
        sideB->finishThroughEndOfInput();
        a.waitFinished();
        b.waitFinished();
        const double wall = std::chrono::duration<double>(Clock::now() - begun).count();
        const double spent = processorSeconds() - cpu;
        // The length of one side, as both play at once: 60 s a side and 30 s of processor make
        // 0.50 of a core, though 120 s of audio were heard.
        const double audio = double(near.size()) / 16000;
        std::printf(
            "%s: a call's two sides, %.1f s of audio each: %.1f s of processor (%.2f of one core at real "
            "pace), done %.1f s after the start; %d and %d guesses\n",
            argv[1], audio, spent, spent / audio, wall, a.guesses, b.guesses);
    }

    // Dictation: each clip spoken at real pace, then the key let go; with WHISPER_COMPARE_DRAFTS
    // set, each clip also goes to an engine whose decodes start from no draft, turn about, so that
    // both see the same load. WHISPER_ROUNDS repeats the clips.
    const bool compare = std::getenv("WHISPER_COMPARE_DRAFTS") != nullptr;
    const int rounds = std::getenv("WHISPER_ROUNDS") ? std::max(1, std::atoi(std::getenv("WHISPER_ROUNDS"))) : 1;
    WhisperEngineTuning plain = tuning;
    plain.drafts = false;
    WhisperEngine without([folder] { return std::make_shared<const WhisperModelTranscriber>(folder); }, {"en"}, nullptr,
                          plain);
    Listening keeperWithout;
    auto keepWithout = without.analyze({module(false)}, {}, keeperWithout.handlers());
    // Running sums for one engine over all clips and rounds. The engine is only pointed at, and
    // both engines outlive the list.
    struct Figures {
        const char* name;
        WhisperEngine* engine;
        double worst = 0, total = 0;
        int count = 0;
        std::size_t errors = 0, said = 0;
    };
    std::vector<Figures> figures{{tuning.drafts ? "with drafts" : "without drafts", &engine}};
    if (compare) figures.push_back({"without drafts", &without});
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < clean.size(); ++i)
            for (auto& f : figures) {
                Listening heard;
                SpeechContext awaited;
                // Setting WHISPER_NOT_AWAITED, to whatever value, measures the same clips as an
                // analysis nobody waits for.
                awaited.lastWordsAwaited = std::getenv("WHISPER_NOT_AWAITED") == nullptr;
                auto analyzer = f.engine->analyze({module(true)}, awaited, heard.handlers());
                feed(*analyzer, clean[i], true);
                // The paced feed has just returned at the clip's real end, so this is the moment
                // the key is let go.
                const auto released = Clock::now();
                analyzer->finishThroughEndOfInput();
                heard.waitFinished();
                // Negative when the last final came before the release. Such a clip lowers the
                // average but not the worst, which starts at 0: -200 ms and 400 ms give 100 on
                // average and 400 at most.
                const double after = std::chrono::duration<double>(heard.lastFinal - released).count();
                f.worst = std::max(f.worst, after);
                f.total += after;
                ++f.count;
                const auto expected = test::comparable(clips[i].words);
                f.errors += test::wordErrors(expected, test::comparable(heard.words));
                f.said += expected.size();
            }
    for (const auto& f : figures)
        std::printf(
            "%s: dictation's last words after the release, %s: %.0f ms on average, %.0f ms at most; word errors "
            "%.1f %% (%zu of %zu)\n",
            argv[1], f.name, 1000 * f.total / f.count, 1000 * f.worst, 100.0 * double(f.errors) / double(f.said),
            f.errors, f.said);
    // The keepers were never fed or finished, so they are cancelled. No handler runs once that
    // returns, and their Listening objects can then go.
    keepWithout->cancelAndFinishNow();
    keep->cancelAndFinishNow();
}
