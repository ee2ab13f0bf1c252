/*
 * Drives AudioCapture without a sound server, a real clock or a second thread. Captured ties the
 * parts together: the capture makes ScriptedEngine objects, which record each step in a shared
 * EngineScript and fail where it says so, while ManualLoop holds back posted work and delays until
 * a test runs them. Tests feed samples through the tap last installed, then look at the stream,
 * the log lines and the engine numbers. Retries, late configuration changes and timed stops
 * therefore play out in a fixed order. The last test runs the Pipeline conversion directly on a
 * generated tone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <numbers>

#include "CorvaneApp/Services/Microphone/AudioCapture.hpp"
#include "CorvaneApp/Services/Microphone/MicrophoneEvents.hpp"
#include "Support/LogEvents.hpp"

namespace corvane {
namespace {

// What every engine made by one factory was told, and how its steps are to go.
struct EngineScript {
    // The key is the step's first word, so "installTap" covers "installTap 4096". The count is
    // shared by the engines: a 2 refuses the step on the first engine and again on its
    // replacement.
    std::map<std::string, int> failures;  // step → how many more times it is refused
    std::map<std::string, int> throwsOf;  // step → how many more times it throws something odd
    MicrophoneFormat hardware{48000, 2};
    MicrophoneFormat tap{48000, 2};
    std::vector<std::string> calls;
    std::vector<std::function<void()>> handlers;  // per engine, by engine number − 1
    MicrophoneEngine::Tap lastTap;
    std::vector<double> readWaits;  // as each engine was told before its tap
    // Cleared by a test to play an engine that was started and then halted by the platform:
    // isRunning() turns false although stop() was not called.
    bool platformRunning = true;
    // Only grows, and gives each engine its number, whereas the count of living engines falls
    // again as they are destroyed. Comparing the two shows whether replaced engines were freed.
    int made = 0;
    int alive = 0;
};

class ScriptedEngine final : public MicrophoneEngine {
public:
    explicit ScriptedEngine(EngineScript& script) : script_(script), number_(++script.made) {
        ++script_.alive;
        // Adds this engine's slot at once, so that index number_ − 1 exists by the time a handler
        // is set. Slots are kept after the engine is gone, which lets a test call a freed engine's
        // handler.
        script_.handlers.emplace_back();
    }
    ~ScriptedEngine() override { --script_.alive; }
    void setConfigurationHandler(std::function<void()> handler) override {
        script_.handlers[static_cast<size_t>(number_ - 1)] = std::move(handler);
    }
    void open() override { step("open"); }
    void chooseSource(const std::string& source) override { step("choose " + source); }
    MicrophoneFormat hardwareFormat() override {
        step("hardware");
        return script_.hardware;
    }
    MicrophoneFormat tapFormat() override {
        step("tapFormat");
        return script_.tap;
    }
    void installTap(uint32_t frames, Tap tap) override {
        // The step comes before the tap is stored, so a refused installation leaves the earlier
        // tap in place.
        step("installTap " + std::to_string(frames));
        script_.lastTap = std::move(tap);
    }
    void removeTap() override { step("removeTap"); }
    // Kept out of the recorded calls, so it does not shift the positions in that list which the
    // tests check.
    void setReadWait(double seconds) override { script_.readWaits.push_back(seconds); }
    void start() override {
        // A refusal throws here, before the flag is set, so an engine whose start failed does not
        // report itself as running.
        step("start");
        running_ = true;
    }
    void stop() override {
        // Cleared before the step, so the engine counts as stopped even if the step throws.
        running_ = false;
        step("stop");
    }
    bool isRunning() const override { return running_ && script_.platformRunning; }

private:
    // Records the call first, so refused steps show up in the list as well. Engine 2 installing a
    // tap is noted as "2:installTap 4096" and looked up as "installTap"; a name without a space is
    // its own key. A count from the first map throws the engine's own error type, one from the
    // second a std::logic_error, which the capture has to handle as something unforeseen.
    void step(const std::string& name) {
        script_.calls.push_back(std::to_string(number_) + ":" + name);
        const std::string key = name.substr(0, name.find(' '));
        if (auto it = script_.failures.find(key); it != script_.failures.end() && it->second > 0) {
            --it->second;
            throw MicrophoneEngineError("Connection refused");
        }
        if (auto it = script_.throwsOf.find(key); it != script_.throwsOf.end() && it->second > 0) {
            --it->second;
            throw std::logic_error("bad state");
        }
    }
    EngineScript& script_;
    int number_;
    bool running_ = false;
};

// A main thread of the test's own: posted work and delays wait until the test runs them.
struct ManualLoop {
    // In seconds, as are the due times of the timers; the delays handed to loop.after are in
    // milliseconds and are converted there.
    double now = 100;
    std::deque<std::function<void()>> posted;
    std::vector<std::pair<double, std::function<void()>>> timers;

    AudioCapture::Loop loop() {
        AudioCapture::Loop loop;
        loop.post = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
        loop.after = [this](int ms, std::function<void()> work) {
            timers.emplace_back(now + ms / 1000.0, std::move(work));
        };
        loop.now = [this] { return now; };
        return loop;
    }
    void runPosted() {
        while (!posted.empty()) {
            auto work = std::move(posted.front());
            // Removed before it runs, because the work may post more. Whatever it adds is run in
            // the same call, until the queue is empty.
            posted.pop_front();
            work();
        }
    }
    // Moves the clock by `seconds` in 10 ms steps, running the delays that come due.
    void advance(double seconds) {
        const double end = now + seconds;
        // The small tolerance, here and in the due check, absorbs the rounding error of adding
        // 0.01 again and again; without it a delay could come due one step late.
        while (now < end - 1e-9) {
            now += 0.01;
            // The list is taken out before anything runs, since work may set a new delay while the
            // loop walks over it. Such a delay joins the fresh list and is looked at in the next
            // step at the earliest, so work that renews itself cannot spin within one step. Posted
            // work is left alone here.
            auto due = std::move(timers);
            timers.clear();
            for (auto& [at, work] : due) {
                if (at <= now + 1e-9) {
                    work();
                } else {
                    timers.emplace_back(at, std::move(work));
                }
            }
        }
    }
};

const AnalyzerFormat kSpeech{16000, 1, AnalyzerFormat::Sample::int16};

// The capture is declared last, so it is built after the script, loop and lines it refers to and
// destroyed before them. Its callbacks hold this object's address, so a Captured must stay where
// it was made.
struct Captured {
    EngineScript script;
    ManualLoop loop;
    std::vector<std::string> lines;
    AudioCapture capture{[this] { return std::make_unique<ScriptedEngine>(script); },
                         [this](const std::string& line) { lines.push_back(line); }, 1.0, loop.loop()};

    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return test::hasEventLine(lines, event, details...);
    }
    // Plays the platform handing over one buffer, with the same value in every channel. It runs on
    // the calling thread and needs an installed tap, so a start has to come first.
    void deliver(size_t frames, float value) {
        std::vector<float> samples(frames * script.tap.channels, value);
        script.lastTap(samples.data(), frames, script.tap.channels);
    }
};

TEST(AudioCaptureTest, AStartRecordsTheChosenInputAndNamesItInTheTapLine) {
    struct Case {
        std::string source;
        std::string ending;
    };
    for (const Case& c : std::vector<Case>{{"", "device=default"}, {"vmic2", "device=vmic2"}}) {
        Captured captured;
        auto stream = captured.capture.start(kSpeech, c.source);
        EXPECT_TRUE(captured.capture.isRunning());
        ASSERT_FALSE(captured.lines.empty());
        EXPECT_EQ(captured.lines.front(), "  tap format 48000.0Hz 2ch hardware 48000.0Hz 2ch " + c.ending);
        // An empty source is still passed on, recorded as "1:choose " with its trailing space. The
        // two positions also hold the order: the source is chosen before the tap is installed.
        EXPECT_EQ(captured.script.calls[1], "1:choose " + c.source);
        EXPECT_EQ(captured.script.calls[4], "1:installTap 4096");
        EXPECT_EQ(captured.capture.engineNumber(), 1);
        EXPECT_EQ(captured.capture.starts(), 1);
    }
}

// A call's microphone hands over long buffers that nobody awaits, so that every stage behind it
// wakes once a piece; a dictation keeps its short buffers and the listening thread's own pace.
TEST(AudioCaptureTest, APieceAskedForMakesLongerBuffersThatMayWaitOnTheServer) {
    struct Case {
        double piece;
        std::string tap;
        double readWait;
    };
    // At 48000 Hz a piece of 0.2 s is 9600 frames. One of 0.05 s would be 2400, below the usual
    // 4096, so the buffer stays at 4096. The read wait is half the piece: 0.1 and 0.025 s, and
    // zero when no piece is asked for.
    for (const Case& c : {Case{0, "1:installTap 4096", 0}, Case{0.2, "1:installTap 9600", 0.1},
                          Case{0.05, "1:installTap 4096", 0.025}}) {
        SCOPED_TRACE(c.piece);
        Captured captured;
        captured.capture.setPiece(c.piece);
        auto stream = captured.capture.start(kSpeech, "");
        EXPECT_EQ(captured.script.calls[4], c.tap);
        EXPECT_EQ(captured.script.readWaits, std::vector<double>{c.readWait});
        // One buffer in is one buffer out, converted.
        captured.deliver(9600, 0.25F);
        int buffers = 0;
        int64_t frames = 0;
        while (auto input = stream.tryPop()) {
            ++buffers;
            frames += input->frames;
        }
        EXPECT_EQ(buffers, 1);
        // 9600 frames at 48000 Hz are 3200 at 16000 Hz. The converter may hold a few back, so
        // somewhat less is accepted but never more.
        EXPECT_GT(frames, 3000);
        EXPECT_LE(frames, 3200);
    }
}

TEST(AudioCaptureTest, AFailedAttemptIsUndoneAndTriedOnceMoreOnANewEngine) {
    struct Case {
        std::map<std::string, int> failures;
        std::map<std::string, int> throwsOf;
        bool starts;
        std::string error;
        int engines;  // engine number after the start
    };
    // One refusal uses up engine 1, and engine 2 records. Two refusals use up both attempts and
    // leave engine 3 idle but ready for the next start. In the last row the exception's own "bad
    // state" stays out of the message, which gets a fixed wording instead.
    const std::vector<Case> cases{
        {{{"start", 1}}, {}, true, "", 2},
        {{{"start", 2}}, {}, false, "The microphone couldn't start — Connection refused", 3},
        {{{"open", 2}}, {}, false, "The microphone couldn't start — Connection refused", 3},
        {{}, {{"installTap", 2}}, false, "The microphone couldn't start — the sound server refused. Try again.", 3},
    };
    for (const Case& c : cases) {
        Captured captured;
        captured.script.failures = c.failures;
        captured.script.throwsOf = c.throwsOf;
        std::string error;
        try {
            // The returned stream is dropped at once, and a successful start is still expected to
            // be running afterwards.
            captured.capture.start(kSpeech, "");
        } catch (const AudioCaptureFailure& failure) {
            error = failure.description();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(captured.capture.isRunning(), c.starts);
        EXPECT_EQ(captured.capture.engineNumber(), c.engines);
        EXPECT_TRUE(captured.logged(MicrophoneEvent::startAbandoned));
        EXPECT_TRUE(captured.logged(MicrophoneEvent::retrying));
        EXPECT_EQ(captured.script.alive, 1) << "retired engines are freed";
        EXPECT_EQ(captured.capture.peakLevel(), 0.0F);
    }
}

TEST(AudioCaptureTest, AnInputWithoutAudioFailsBothAttemptsWithItsFormat) {
    Captured captured;
    // No step is refused here; the format itself, with no rate and no channels, makes each attempt
    // fail.
    captured.script.hardware = {0, 0};
    try {
        captured.capture.start(kSpeech, "");
        FAIL() << "started without audio";
    } catch (const AudioCaptureFailure& failure) {
        EXPECT_EQ(failure.description(),
                  "The microphone couldn't start — the input device offers no audio (0.0 Hz, 0 channels).");
    }
    EXPECT_EQ(captured.capture.engineNumber(), 3);
}

TEST(AudioCaptureTest, StoppingWaitsForTheFirstBufferOrTheCeiling) {
    {
        Captured captured;
        bool done = false;
        captured.capture.start(kSpeech, "");
        captured.capture.stopWhenSettled([&] { done = true; });
        // Well short of the 1.0 s ceiling given to the capture, so only a buffer could end the
        // wait by now.
        captured.loop.advance(0.2);
        EXPECT_TRUE(captured.capture.isRunning()) << "no buffer yet";
        captured.deliver(4096, 0.25F);
        captured.loop.advance(0.02);
        EXPECT_TRUE(done);
        EXPECT_FALSE(captured.capture.isRunning());
        EXPECT_TRUE(captured.logged(MicrophoneEvent::settledFirstBuffer));
        EXPECT_FLOAT_EQ(captured.capture.peakLevel(), 0.25F) << "the last take's peak stays";
    }
    {
        Captured captured;
        captured.capture.start(kSpeech, "");
        captured.capture.stopWhenSettled();
        // Just past the ceiling, with no buffer delivered: the wait must give up by itself.
        captured.loop.advance(1.05);
        EXPECT_FALSE(captured.capture.isRunning());
        EXPECT_TRUE(captured.logged(MicrophoneEvent::settledAtCeiling));
    }
    {
        Captured captured;
        captured.capture.start(kSpeech, "");
        captured.deliver(4096, 0.1F);
        const auto before = captured.lines.size();
        // A buffer has already arrived, so the stop happens within this call, without the clock
        // moving.
        captured.capture.stopWhenSettled();
        EXPECT_FALSE(captured.capture.isRunning());
        EXPECT_EQ(captured.lines.size(), before + 1) << "only the stop line";
    }
    {
        Captured captured;
        bool done = false;
        captured.capture.start(kSpeech, "");
        captured.capture.stopWhenSettled([&] { done = true; });
        captured.capture.start(kSpeech, "");
        // Goes beyond the ceiling of the first wait. Its callback must have run by then, so that
        // nobody is left waiting, but it must not end the recording that the second start began.
        captured.loop.advance(1.5);
        EXPECT_TRUE(done);
        EXPECT_TRUE(captured.capture.isRunning()) << "a new start is not stopped by the old wait";
    }
}

TEST(AudioCaptureTest, ConfigurationChangesReplaceOrMarkTheEngineByItsNumber) {
    {
        Captured captured;
        // The first engine exists before any start, so its handler is already set. This copy stays
        // callable after that engine is freed.
        const auto first = captured.script.handlers[0];
        first();
        first();  // a second word already under way when the engine is replaced
        // Two reports are queued, both from engine 1. The first replaces it with engine 2; the
        // second then names an engine no longer in use and must be ignored, or the number would
        // reach 3.
        captured.loop.runPosted();
        EXPECT_TRUE(captured.logged(MicrophoneEvent::changedIdleReplaced));
        EXPECT_EQ(captured.capture.engineNumber(), 2);
        first();  // the freed engine's late word
        captured.loop.runPosted();
        EXPECT_EQ(captured.capture.engineNumber(), 2);
    }
    {
        Captured captured;
        captured.capture.start(kSpeech, "");
        captured.script.handlers[0]();
        captured.loop.runPosted();
        EXPECT_TRUE(captured.logged(MicrophoneEvent::changedMidHoldKeptRunning));
        captured.script.platformRunning = false;
        captured.script.handlers[0]();
        captured.loop.runPosted();
        EXPECT_TRUE(captured.logged(MicrophoneEvent::changedMidHoldStopped));
        EXPECT_EQ(captured.capture.engineNumber(), 1);
        // During a recording a change is only logged. The engine keeps its number until the stop,
        // which puts a fresh one in its place.
        captured.capture.stop();
        EXPECT_EQ(captured.capture.engineNumber(), 2);
    }
}

TEST(AudioCaptureTest, StopIsQuietWhenIdleAndEndsTheStream) {
    Captured captured;
    captured.capture.stop();
    EXPECT_TRUE(captured.lines.empty());
    auto stream = captured.capture.start(kSpeech, "");
    captured.deliver(4096, 0.5F);
    EXPECT_FLOAT_EQ(captured.capture.takeRecentLevel(), 0.5F);
    // Taking the level also resets it, so a second reading with no new buffer in between gives
    // zero.
    EXPECT_EQ(captured.capture.takeRecentLevel(), 0.0F);
    captured.capture.stop();
    captured.capture.stop();
    EXPECT_EQ(std::count(captured.lines.begin(), captured.lines.end(), "  microphone stopped"), 1);
    // Finished means that nothing more will be added; the pieces already queued can still be
    // popped, as the count below shows.
    EXPECT_TRUE(stream.isFinished());
    int64_t frames = 0;
    while (auto input = stream.tryPop()) frames += input->frames;
    EXPECT_GT(frames, 0);
}

TEST(PipelineTest, StereoAtTheCommonRatesBecomesSixteenKilohertzMonoOfTheFirstChannel) {
    for (double rate : {44100.0, 48000.0}) {
        auto pipeline = Pipeline::make({rate, 2}, kSpeech);
        ASSERT_NE(pipeline, nullptr);
        const size_t frames = 4096;
        int64_t made = 0;
        double loudest = 0;
        for (int piece = 0; piece < 20; ++piece) {
            std::vector<float> samples(frames * 2);
            for (size_t i = 0; i < frames; ++i) {
                // Time runs on across the pieces, so the tone has no jump at their borders that
                // could disturb the measured peak.
                const double t = static_cast<double>(piece * frames + i) / rate;
                samples[2 * i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
                samples[2 * i + 1] = 0;  // a silent second channel must not halve the voice
            }
            pipeline->observe(samples.data(), frames, 2);
            if (auto input = pipeline->convert(samples.data(), frames, 2)) {
                EXPECT_EQ(input->format, kSpeech);
                made += input->frames;
                for (float value : input->firstChannel()) loudest = std::max(loudest, std::fabs(double(value)));
            }
        }
        // 20 pieces of 4096 are 81920 frames, which makes about 27307 at 48000 Hz and 29722 at
        // 44100 Hz. The margin of 600 leaves room for samples the converter has not yet given out.
        const double expected = 20.0 * frames * 16000 / rate;
        EXPECT_NEAR(static_cast<double>(made), expected, 600) << rate;
        EXPECT_NEAR(loudest, 0.5, 0.05) << rate;
        // The recent level was not taken during the loop, so it still covers the whole run and
        // equals the peak.
        EXPECT_FLOAT_EQ(pipeline->peakLevel(), pipeline->takeRecentLevel());
    }
    EXPECT_EQ(Pipeline::make({0, 0}, kSpeech), nullptr);
}

}  // namespace
}  // namespace corvane
