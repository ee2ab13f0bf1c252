// The echo cleaning in a room of a private PulseAudio server: the far voice played by the call app
// on "speakers", the room carrying it into a virtual microphone through a loopback, the person
// talking into that microphone too; the microphone recorded, taken through a side input and the
// speakers tap's SpeakerEcho as the notes do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakersTap.hpp"
#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateSoundServer.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Support/WavFile.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
const AnalyzerFormat kRoomMono16k{16000, 1, AnalyzerFormat::Sample::float32};

// What a stream carried, kept while it passes on.
class Recorder {
public:
    // The streams are captured by value, and the copies stand for the same streams the caller
    // holds. A Recorder can thus sit between two stages, such as the side input and the echo
    // cleaner, without either knowing of it.
    Recorder(const AnalyzerStream& from, const AnalyzerStream& to)
        : worker_(Clock::steady(), [this, from, to](AudioWorker& self) {
              while (!self.stopRequested()) {
                  // The short wait lets the loop look at stopRequested() even when nothing
                  // arrives.
                  auto input = from.popFor(20ms);
                  if (!input) {
                      // A finished stream may still hold queued inputs, so the loop ends only once
                      // it is empty too.
                      if (from.isFinished() && from.size() == 0) break;
                      continue;
                  }
                  // Read before the input is moved into `to` below. Just the first channel is
                  // kept, so size() counts frames.
                  const auto samples = input->firstChannel();
                  {
                      std::lock_guard lock(mutex_);
                      samples_.insert(samples_.end(), samples.begin(), samples.end());
                  }
                  to.push(std::move(*input));
              }
              // Reached on a stop as well as at the end of `from`, so the stage behind always sees
              // its source end.
              to.finish();
          }) {}
    std::vector<float> samples() const {
        // Returns a copy made under the lock, since the worker may still be appending.
        std::lock_guard lock(mutex_);
        return samples_;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<float> samples_;
    // Declared last, so that it is built after the mutex and the samples its body uses and
    // destroyed before them.
    AudioWorker worker_;
};

// Sum of squares over [from, to). The end is cut to the length of `x`, so a stretch past the
// recording gives a smaller sum, or 0, and no bad read.
double roomEnergy(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) sum += double(x[i]) * x[i];
    return sum;
}

// Where `said` begins in `heard`: the shift of the best normalized correlation, first by 10 ms
// envelopes, then sample by sample around it.
long roomShift(const std::vector<float>& heard, const std::vector<float>& said) {
    // Compares a[i + shift] with b[i] over the part where both exist; a negative shift starts
    // further into b. Dividing by both energies keeps loud places from winning on loudness alone,
    // and a silent side gives 0 instead of a division by zero.
    auto at = [](const std::vector<float>& a, const std::vector<float>& b, long shift) {
        double both = 0, ownA = 0, ownB = 0;
        for (long i = std::max(0L, -shift); i < long(b.size()) && i + shift < long(a.size()); ++i) {
            const double x = a[size_t(i + shift)], y = b[size_t(i)];
            both += x * y;
            ownA += x * x;
            ownB += y * y;
        }
        return ownA > 0 && ownB > 0 ? both / std::sqrt(ownA * ownB) : 0.0;
    };
    // One value for each 160 samples, 10 ms at 16 kHz, holding the energy of that piece. An
    // incomplete piece at the end is left out.
    auto envelope = [](const std::vector<float>& samples) {
        std::vector<float> out(samples.size() / 160, 0.0F);
        for (size_t i = 0; i < out.size() * 160; ++i) out[i / 160] += samples[i] * samples[i];
        return out;
    };
    const auto heardEnvelope = envelope(heard), saidEnvelope = envelope(said);
    long coarse = 0;
    double coarseBest = -1;
    // Only shifts at which all of `said` fits into `heard` are tried. If `heard` is the shorter
    // one, shift 0 alone remains.
    const long last = std::max(0L, long(heardEnvelope.size()) - long(saidEnvelope.size()));
    for (long shift = 0; shift <= last; ++shift)
        if (const double value = at(heardEnvelope, saidEnvelope, shift); value > coarseBest)
            coarseBest = value, coarse = shift;
    long best = coarse * 160;
    double bestValue = -1;
    // Searches 20 ms to either side of the coarse find. A coarse 75 stands for sample 12000, so
    // 11680 to 12320 are tried, 641 shifts in place of the whole recording. Near the start the
    // shift may be negative, which `at` allows for.
    for (long shift = coarse * 160 - 320; shift <= coarse * 160 + 320; ++shift)
        if (const double value = at(heard, said, shift); value > bestValue) bestValue = value, best = shift;
    return best;
}

// A sound room as a person's: "speakers" the default output, a virtual microphone "vmic" fed from
// "vmic_sink", the speakers carried into it by a loopback of the given latency, room hiss on it;
// the microphone recorded as the app does, through a side input and the speakers tap's
// SpeakerEcho, both the raw and the cleaned samples kept.
class CallEchoRoomTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        if (!server.start()) FAIL() << server.why();
        // Set before the devices and the microphone are opened, so that they connect to the
        // private server and not to the one of the desktop.
        home.setEnv("PULSE_SERVER", server.address());
        devices = AudioDevices::pulseAudio();
        ASSERT_TRUE(test::waitUntil([&] { return devices->isReady(); }, 10s));
        // The order matters: vmic takes its sound from vmic_sink's monitor, so that sink has to
        // exist first, and "speakers" can become the default only once it is loaded.
        for (const std::vector<std::string>& module :
             {std::vector<std::string>{"load-module", "module-null-sink", "sink_name=speakers"},
              {"load-module", "module-null-sink", "sink_name=vmic_sink"},
              {"load-module", "module-remap-source", "master=vmic_sink.monitor", "source_name=vmic"},
              {"set-default-sink", "speakers"}}) {
            const auto run = server.pactl(module);
            ASSERT_EQ(run.exitStatus, 0) << module[1] << ": " << run.err;
        }
        // pactl returning does not mean that the app's own view has followed, so this waits until
        // the devices report the new default.
        ASSERT_TRUE(test::waitUntil([&] { return devices->currentOutputUID() == "speakers"; }, 10s));
    }
    void TearDown() override {
        // Nothing drains the cleaned end any more, so it is cancelled first. Closing the side
        // input then ends the stream `raw` reads, and `raw` in turn finishes `toClean`.
        if (cleanedEnd) cleanedEnd->cancel();
        side.close();
    }
    // The room's loopback, replacing the one before.
    void loopback(int milliseconds) {
        // The old loopback goes before the new one comes; with both loaded the microphone would
        // hear the far voice twice, at two delays.
        if (loopbackModule) {
            ASSERT_EQ(server.pactl({"unload-module", *loopbackModule}).exitStatus, 0);
        }
        const auto run = server.pactl({"load-module", "module-loopback", "source=speakers.monitor", "sink=vmic_sink",
                                       "latency_msec=" + std::to_string(milliseconds)});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        // pactl prints the index of the new module, and unloading needs it without the line end.
        loopbackModule = run.out.substr(0, run.out.find_first_of("\r\n"));
    }
    void speak(const std::string& voice, const std::string& text, const std::filesystem::path& file) {
        ASSERT_EQ(test::ChildProcess::run("flite", {"-voice", voice, "-t", text, "-o", file.string()}).exitStatus, 0);
    }
    void sox(const std::vector<std::string>& arguments) {
        ASSERT_EQ(test::ChildProcess::run("sox", arguments).exitStatus, 0);
    }
    // Returns while the sound is still playing. The caller keeps the process to wait for its end,
    // to check that it still runs or to stop it.
    test::ChildProcess play(const std::string& client, const std::string& sink, const std::filesystem::path& file) {
        return test::ChildProcess::start("paplay", {"--client-name=" + client, "-d", sink, file.string()},
                                         {.environment = {{"PULSE_SERVER", server.address()}},
                                          .output = test::ChildOutput::discard,
                                          .errors = test::ChildOutput::discard});
    }
    // Sets up the whole path. The speakers tap gives `echo` the far voice; the microphone goes
    // through the side input into `raw`, from there by `toClean` through the cleaner, and by
    // `cleaned` into `cleanedEnd`. Both recorders count samples from the same beginning, so one
    // index means the same moment in either.
    void startCleaning() {
        const auto hissFile = home.root() / "room.wav";
        // The hiss runs for 240 s to outlast the tests: the time limits of the waits in the longer
        // one add up to 220 s. It keeps the microphone from falling to pure zeros between voices.
        sox({"-n", "-r", "16000", "-c", "1", "-b", "16", hissFile.string(), "synth", "240", "pinknoise", "vol",
             "0.003"});
        hiss = play("Room", "vmic_sink", hissFile);
        speakers.emplace(*devices, Clock::steady());
        speakers->start(echo);
        side.feed(capture.start(kRoomMono16k, "vmic"));
        raw.emplace(side.output(), toClean);
        cleaned.emplace(echo.cleaning(toClean), *cleanedEnd);
    }
    // Waits for `done` while the cleaned stream is drained; the remover's report meanwhile.
    bool cleaningUntil(const std::function<bool(const echo::EchoRemover::Report&)>& done,
                       std::chrono::milliseconds limit) {
        return test::waitUntil(
            [&] {
                // Nobody else reads the end of the path, so it is emptied here to keep its queue
                // from growing for the whole test.
                while (cleanedEnd->tryPop()) {
                }
                // Stored in the fixture, so that after the wait the checks and the failure
                // messages see the very report `done` judged last.
                report = echo.report();
                return done(report);
            },
            limit);
    }
    // The cleaned samples trail the raw ones, so a stretch measured on `raw` can be compared only
    // after `cleaned` has reached its end.
    bool cleanedTo(std::size_t samples) {
        return cleaningUntil([&](const auto&) { return cleaned->size() >= samples; }, 20s);
    }

    // Declared first and therefore destroyed last, after the players, the taps and the capture
    // that are connected to it.
    test::PrivateSoundServer server;
    std::unique_ptr<AudioDevices> devices;
    std::optional<std::string> loopbackModule;
    test::ChildProcess hiss;
    // Stands before `speakers`, which is started with a reference to it, so the tap is gone before
    // the echo is.
    SpeakerEcho echo{Clock::steady()};
    std::optional<SpeakersTap> speakers;
    AudioCapture capture{makePulseMicrophoneEngine, [](const std::string&) {}};
    CallInput side{Clock::steady()};
    AnalyzerStream toClean;
    // Filled from the start, so that TearDown can cancel it even if a test stopped before
    // startCleaning().
    std::optional<AnalyzerStream> cleanedEnd{AnalyzerStream{}};
    std::optional<Recorder> raw, cleaned;
    echo::EchoRemover::Report report;
};

// Has to last until the remover has settled and the person has then talked over it. The second
// test plays it twice in a row.
const char* const kFarText =
    "Good morning everyone. Before we start, a quick update on the launch: the build is green, the documents are "
    "with the reviewers, and the partners have confirmed the dates. Next week we will look at the numbers from the "
    "trial and decide on the price. If anything blocks you, say so early, because the calendar after that is tight "
    "and there is little room left for surprises. The support team asks for the list of known problems by "
    "Thursday, and the designers would like one more round of comments on the new pages.";

// The person's part of `heard` against that of `raw` (the microphone before cleaning), in dB: per
// 20 ms frame of the person's own samples `said`, which begin at `at` in both, the part of each
// along the person's samples; `cut` counts the frames that lost over 10 dB.
struct Kept {
    // 0 means the person's voice came through whole, a negative number how much of it was lost:
    // half the amplitude is about -6 dB.
    double db = 0;
    int frames = 0, cut = 0;
};
// Each frame is projected onto the person's own samples, so the echo and the hiss, which hardly
// resemble them, count for little. If the raw frame is the voice plus echo and the cleaned one
// holds the voice at half amplitude, the parts are about 1 and 0.25 of its energy, hence -6 dB.
Kept keptOfPerson(const std::vector<float>& raw, const std::vector<float>& heard, const std::vector<float>& said,
                  long at) {
    double loudest = 0;
    for (std::size_t f = 0; f + 320 <= said.size(); f += 320) loudest = std::max(loudest, roomEnergy(said, f, f + 320));
    double keptRaw = 0, keptHeard = 0;
    Kept kept;
    for (std::size_t f = 0; f + 320 <= said.size(); f += 320) {
        const double own = roomEnergy(said, f, f + 320);
        // Frames over 20 dB below the loudest are pauses, where noise would decide the ratio.
        if (own < loudest * 1e-2) continue;
        double alongRaw = 0, alongHeard = 0;
        for (std::size_t i = f; i < f + 320; ++i) {
            const auto j = std::size_t(at + long(i));
            // Both recordings are cut at the shorter one, so the two sums cover the same samples.
            // An index before the start wraps to a huge value and ends the frame here too.
            if (j >= std::min(raw.size(), heard.size())) break;
            alongRaw += double(raw[j]) * said[i];
            alongHeard += double(heard[j]) * said[i];
        }
        const double frameRaw = alongRaw * alongRaw / own, frameHeard = alongHeard * alongHeard / own;
        keptRaw += frameRaw;
        keptHeard += frameHeard;
        ++kept.frames;
        // A tenth of the energy is 10 dB. Written as a negation so that a NaN counts as cut
        // instead of slipping through.
        if (!(frameHeard >= 0.1 * frameRaw)) ++kept.cut;
    }
    kept.db = 10 * std::log10(keptHeard / keptRaw);
    return kept;
}

// Positive when energy was removed: a hundredth left is 20 dB. It counts everything in the
// stretch, so it says something about the echo only where the person is silent.
double takenOutDB(const std::vector<float>& raw, const std::vector<float>& heard, std::size_t from, std::size_t to) {
    return 10 * std::log10(roomEnergy(raw, from, to) / roomEnergy(heard, from, to));
}

TEST_F(CallEchoRoomTest, ThePersonIsKeptThroughTheFarVoiceAndAfterItsSilence) {
    loopback(150);
    const auto farFirst = home.root() / "far1.wav", farSecond = home.root() / "far2.wav",
               pause = home.root() / "pause.wav", farFile = home.root() / "far.wav";
    speak("awb", kFarText, farFirst);
    speak("awb", "Thanks. Then let us meet again on Friday and go through the list one by one.", farSecond);
    // The far side falls silent for 17 s, its stream playing on.
    sox({"-n", "-r", "16000", "-c", "1", "-b", "16", pause.string(), "trim", "0", "17"});
    // One file for speech, silence and speech keeps a single stream open through the pause, so the
    // far side goes quiet without its player ending.
    sox({farFirst.string(), pause.string(), farSecond.string(), farFile.string()});
    const auto overFile = home.root() / "over.wav", answerFile = home.root() / "answer.wav";
    speak("slt",
          "Sorry to cut in, but I have a question about the price of the trial and the dates of the launch. Could we "
          "move the review to Wednesday?",
          overFile);
    speak("slt", "Yes, Friday works for me.", answerFile);
    // These samples are matched one by one with recordings made at 16 kHz, so the files have to be
    // at that rate as well.
    const auto over = test::readWavAsFloats(overFile), answer = test::readWavAsFloats(answerFile);
    startCleaning();

    auto far = play("FakeCall", "speakers", farFile);
    // Talking starts only once a delay is known and over 15 dB were taken out in the last second;
    // before that a loss could not be told from the remover still settling.
    const bool settled = cleaningUntil([](const auto& r) { return r.delayMilliseconds && r.recentDB > 15; }, 40s);
    ASSERT_TRUE(settled) << "no delay agreed or the echo not taken out, " << report.recentDB
                         << " dB over the last second";
    // The loopback is asked for 150 ms. The lower bound allows 25 ms less, the upper one leaves
    // room for the buffers on the way.
    EXPECT_GT(*report.delayMilliseconds, 125);
    EXPECT_LT(*report.delayMilliseconds, 600);

    // The person talks over the far voice.
    const std::size_t overFrom = raw->size();
    auto person = play("Person", "vmic_sink", overFile);
    ASSERT_TRUE(person.wait(30s)) << "the person's voice did not end";
    // Half a second more than was recorded when the player ended, for the sound still on its way
    // to the microphone.
    const std::size_t overTo = raw->size() + 8000;
    ASSERT_TRUE(cleanedTo(overTo));
    // Then, seconds into the far side's silence, answers it.
    ASSERT_TRUE(cleaningUntil(
        [&](const auto&) {
            // Empty until the tap has heard speech, hence the check. Ten seconds are longer than
            // the breaks between sentences and leave about seven of the 17 s pause for the answer.
            const auto last = speakers->lastSpeech();
            return last && Date::now().secondsSince(*last) > 10;
        },
        60s));
    const std::size_t answerFrom = raw->size();
    auto answering = play("Person", "vmic_sink", answerFile);
    ASSERT_TRUE(answering.wait(20s));
    const std::size_t answerTo = raw->size() + 8000;
    // And the far voice comes back, alone.
    ASSERT_TRUE(cleaningUntil(
        [&](const auto&) {
            const auto last = speakers->lastSpeech();
            return last && Date::now().secondsSince(*last) < 0.5;
        },
        30s));
    // Skips half a second after the voice's return, then measures three seconds, 48000 samples, in
    // which the far voice is alone.
    const std::size_t backFrom = raw->size() + 8000;
    ASSERT_TRUE(cleanedTo(backFrom + 3 * 16000));
    // Still running at the end of the stretch means that the far voice's stream had not ended
    // while it was measured.
    ASSERT_TRUE(far.running()) << "the far voice ended too soon";
    const auto before = raw->samples(), after = cleaned->samples();
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](float v) { return !std::isfinite(v); }), 0);

    // The voice is looked for in the raw recording, so that finding it does not depend on what the
    // cleaning left. The shift counts from the start of this stretch, so overFrom is added: a
    // stretch from 480000 with shift 4000 puts the voice at 484000.
    std::vector<float> overStretch(before.begin() + long(overFrom), before.begin() + long(overTo));
    const Kept overKept = keptOfPerson(before, after, over, long(overFrom) + roomShift(overStretch, over));
    std::vector<float> answerStretch(before.begin() + long(answerFrom), before.begin() + long(answerTo));
    const Kept answerKept = keptOfPerson(before, after, answer, long(answerFrom) + roomShift(answerStretch, answer));
    const double back = takenOutDB(before, after, backFrom, backFrom + 3 * 16000);
    std::printf(
        "delay %.1f ms; over the far voice %.1f dB kept (%d of %d frames cut); after its silence %.1f dB "
        "kept (%d of %d cut); its voice back %.1f dB taken out\n",
        *report.delayMilliseconds, overKept.db, overKept.cut, overKept.frames, answerKept.db, answerKept.cut,
        answerKept.frames, back);
    // 100 loud frames are 2 s of speech. With fewer, the shares checked below would hang on a
    // handful of frames.
    ASSERT_GT(overKept.frames, 100);
    EXPECT_GT(overKept.db, -6.0) << "the person's voice is lost while the far voice plays";
    EXPECT_LT(double(overKept.cut) / overKept.frames, 0.15);
    ASSERT_GT(answerKept.frames, 30);
    EXPECT_GT(answerKept.db, -3.0) << "the person's voice is lost after the far side's silence";
    EXPECT_LT(double(answerKept.cut) / answerKept.frames, 0.1);
    EXPECT_GT(back, 10.0) << "the far voice is no longer taken out";
    far.stop();
}

TEST_F(CallEchoRoomTest, ALongerRoomMovesTheDelayByAsMuchAndItsEchoIsTakenOut) {
    loopback(150);
    const auto voice = home.root() / "far.wav", twice = home.root() / "far2.wav";
    speak("awb", kFarText, voice);
    sox({voice.string(), voice.string(), twice.string()});
    startCleaning();
    auto far = play("FakeCall", "speakers", twice);
    ASSERT_TRUE(cleaningUntil([](const auto& r) { return r.delayMilliseconds && r.recentDB > 15; }, 40s))
        << "no delay agreed at 150 ms, " << report.recentDB << " dB over the last second";
    // Agreed twice, so that it stands.
    const int estimates = report.estimates;
    ASSERT_TRUE(cleaningUntil([&](const auto& r) { return r.estimates > estimates; }, 20s));
    const double shorter = *report.delayMilliseconds;
    // Noted before the room changes, so that only a realignment after the new loopback satisfies
    // the wait.
    const int moved = report.realigned;

    loopback(300);
    ASSERT_TRUE(cleaningUntil(
        [&](const auto& r) { return r.realigned > moved && std::abs(*r.delayMilliseconds - shorter - 150) <= 25; },
        40s))
        << "the delay stayed at " << report.delayMilliseconds.value_or(-1) << " ms from " << shorter << " ms";
    // Kept now, because cleanedTo() goes on polling and overwrites the report.
    const double longer = *report.delayMilliseconds;
    // Three seconds of the far voice once the remover moved.
    const std::size_t from = raw->size() + 16000;
    ASSERT_TRUE(cleanedTo(from + 3 * 16000));
    ASSERT_TRUE(far.running()) << "the far voice ended too soon";
    const double takenOut = takenOutDB(raw->samples(), cleaned->samples(), from, from + 3 * 16000);
    std::printf("delay %.1f ms at 150 ms, %.1f ms at 300 ms, then %.1f dB taken out\n", shorter, longer, takenOut);
    EXPECT_NEAR(longer - shorter, 150, 25);
    EXPECT_GT(takenOut, 10.0) << "the echo of the longer room is not taken out";
    far.stop();
}

}  // namespace
}  // namespace corvane
