/*
 * Feeds CallVoiceListener seconds of made-up sound through an AnalyzerStream and checks the voice
 * spans it reports. A scripted diarizer stands in for the model: it records what it is handed and
 * answers from a Script shared with the test. The listener works on a thread of its own, so the
 * test and the diarizer meet through the script's mutex, its gate and an atomic step count. The
 * usual order is start, push, finish the stream, then wait for the report. Other tests call the
 * sample conversion directly, without a listener.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <stdexcept>

#include "CorvaneApp/Meetings/Voices/CallVoiceListener.hpp"
#include "CorvaneApp/Meetings/Voices/VoiceEvents.hpp"
#include "Support/LogEvents.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// What the scripted diarizer was handed and what it answers: every processing step gives one
// chunk of as many 10 ms frames as it got samples since the last, in which the voice named by
// `voiceOf` (by step) is certain and every other silent.
struct Script {
    // Guards `appended` and the two gate flags, which the test and the listener's worker both
    // touch.
    std::mutex mutex;
    std::vector<std::vector<float>> appended;
    // By default the voices alternate 0, 1, 0, 1, so that neighbouring steps cannot merge into one
    // span.
    std::function<int64_t(size_t step)> voiceOf = [](size_t step) { return static_cast<int64_t>(step % 2); };
    // Counted from 0: a value of 1 breaks the second step, after the first has given its span.
    std::optional<size_t> failStep;
    bool failFinish = false;
    bool gate = false;  // when set, a step waits until opened
    bool open = true;
    std::condition_variable opened;
    // Raised before a step waits at the gate, so a test that sees 1 knows that the worker has
    // entered the first step.
    std::atomic<int> steps = 0;

    size_t appendedCount() {
        std::lock_guard lock(mutex);
        return appended.size();
    }
};

class ScriptedDiarizer final : public CallVoiceListener::Diarizing {
public:
    explicit ScriptedDiarizer(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    // The span does not own its samples, so they are copied for the test to look at later.
    // `pending_` adds them up until the next chunk turns them into frames.
    void appendAudio(std::span<const float> samples) override {
        std::lock_guard lock(script_->mutex);
        script_->appended.emplace_back(samples.begin(), samples.end());
        pending_ += static_cast<int64_t>(samples.size());
    }
    std::vector<DiarizerChunkResult> processBufferedAudio() override {
        size_t step = static_cast<size_t>(script_->steps++);
        {
            // Waiting releases the mutex, which lets the test take it to open the gate. The scope
            // ends before the step goes on, so neither the failure nor the chunk is made under the
            // lock.
            std::unique_lock lock(script_->mutex);
            if (script_->gate) script_->opened.wait(lock, [&] { return script_->open; });
        }
        if (script_->failStep == step) throw std::runtime_error("model broke");
        return {chunk(script_->voiceOf(step))};
    }
    // Adds no chunk of its own, so all spans in a report come from the processing steps.
    std::vector<DiarizerChunkResult> finishStream() override {
        if (script_->failFinish) throw std::runtime_error("flush broke");
        return {};
    }

private:
    // At 16 kHz a 10 ms frame is 160 samples, so one second gives 100 frames and 200
    // probabilities. They lie frame by frame with two voices each: voice 1 in frame 3 is at 3 * 2
    // + 1 = 7. The voice must be 0 or 1 to stay inside its frame, and samples short of a whole
    // frame are dropped.
    DiarizerChunkResult chunk(int64_t voice) {
        DiarizerChunkResult result;
        result.numSpeakers = 2;
        result.frameCount = pending_ / 160;
        pending_ = 0;
        result.probabilities.assign(static_cast<size_t>(result.frameCount * 2), 0.0F);
        for (int64_t f = 0; f < result.frameCount; ++f) result.probabilities[static_cast<size_t>(f * 2 + voice)] = 0.9F;
        return result;
    }
    std::shared_ptr<Script> script_;
    int64_t pending_ = 0;
};

// The loader shares ownership of the script, so the script lives as long as any loader or diarizer
// that may still use it.
CallVoiceListener::Loader scripted(const std::shared_ptr<Script>& script) {
    return [script] { return std::make_unique<ScriptedDiarizer>(script); };
}

// One second of constant sound, interleaved. The first channel holds `value` and the others its
// negative, so averaging two channels would give 0 and show at once if they were mixed.
AnalyzerInput second(double rate = 16000, unsigned channels = 1, float value = 0.25F,
                     std::optional<double> start = std::nullopt) {
    AnalyzerFormat format{rate, channels, AnalyzerFormat::Sample::float32};
    std::vector<float> values(static_cast<size_t>(rate) * channels);
    for (size_t i = 0; i < values.size(); ++i) values[i] = (i % channels == 0) ? value : -value;
    auto input = AnalyzerInput::fromFloats(format, values);
    input.start = start;
    return input;
}

CallVoiceListener::Report finished(CallVoiceListener& listener) {
    auto report = listener.finish();
    EXPECT_TRUE(test::waitUntil([&] { return test::isReady(report); }));
    return report.get();
}

// Four seconds of alternating voices from an offset of 10 give the spans 10 to 11 up to 13 to 14.
// Ends may be off by 0.02, two frames of 10 ms.
TEST(CallVoiceListenerTest, SixteenKilohertzMonoPassesThroughAndSpansStartAtTheOffset) {
    auto script = std::make_shared<Script>();
    CallVoiceListener listener(10, scripted(script));
    AnalyzerStream stream;
    listener.start(stream);
    for (int i = 0; i < 4; ++i) stream.push(second());
    stream.finish();
    auto report = finished(listener);

    ASSERT_EQ(script->appendedCount(), 4U);
    EXPECT_EQ(script->appended[0].size(), 16000U);
    EXPECT_FLOAT_EQ(script->appended[0][0], 0.25F);
    EXPECT_DOUBLE_EQ(report.audioSeconds, 4);
    ASSERT_EQ(report.spans.size(), 4U);
    EXPECT_EQ(report.spans[0].voice, 0);
    EXPECT_NEAR(report.spans[0].start, 10, 1e-9);
    EXPECT_NEAR(report.spans[0].end, 11, 0.02);
    EXPECT_EQ(report.spans[1].voice, 1);
    EXPECT_NEAR(report.spans[3].end, 14, 0.02);
    EXPECT_EQ(report.stopped, std::nullopt);
    EXPECT_GE(report.loadSeconds, 0);
}

TEST(CallVoiceListenerTest, TheFirstBuffersStartTimeMovesTheOrigin) {
    // A finite start time is added to the listener's offset: 1 + 2.5 = 3.5. An absent, infinite or
    // NaN start counts as none and leaves the origin at 1.
    struct Case {
        std::optional<double> start;
        double origin;
    } cases[] = {{2.5, 3.5}, {std::nullopt, 1}, {std::numeric_limits<double>::infinity(), 1}, {std::nan(""), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        auto script = std::make_shared<Script>();
        CallVoiceListener listener(1, scripted(script));
        AnalyzerStream stream;
        listener.start(stream);
        stream.push(second(16000, 1, 0.25F, c.start));
        stream.finish();
        auto report = finished(listener);
        ASSERT_EQ(report.spans.size(), 1U);
        EXPECT_NEAR(report.spans[0].start, c.origin, 1e-9);
    }
}

TEST(CallVoiceListenerTest, OnlyTheFirstChannelIsTakenAndResampled) {
    // Belongs to the caller and is carried from call to call, because a resampler holds back some
    // input that the next buffer continues.
    std::optional<RateConverter> converter;
    std::vector<float> all;
    for (int i = 0; i < 3; ++i) {
        auto samples = CallVoiceListener::mono16k(second(48000, 2, 0.5F), converter);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter->from(), 48000);
    // A third of the frames, less what the resampler still holds back.
    EXPECT_GT(all.size(), 47000U);
    EXPECT_LE(all.size(), 48000U);
    // The last half second lies well past the resampler's start, where its output has not yet
    // settled. Mixed with the second channel's -0.5 it would average 0.
    double tail = std::accumulate(all.end() - 8000, all.end(), 0.0) / 8000;
    EXPECT_NEAR(tail, 0.5, 0.01) << "the second channel is not mixed in";

    const RateConverter* kept = &*converter;
    CallVoiceListener::mono16k(second(48000, 2), converter);
    EXPECT_EQ(&*converter, kept) << "kept while the rate stays";
    // A new rate cannot go through the old converter, so it is replaced by one for 44100.
    CallVoiceListener::mono16k(second(44100, 1), converter);
    EXPECT_EQ(converter->from(), 44100);
}

// The sound is already mono at 16 kHz, so just the sample type changes and no converter is made.
TEST(CallVoiceListenerTest, SixteenBitSamplesBecomeFloatsAndEmptyBuffersNothing) {
    std::optional<RateConverter> converter;
    AnalyzerFormat format{16000, 1, AnalyzerFormat::Sample::int16};
    auto samples = CallVoiceListener::mono16k(AnalyzerInput::fromFloats(format, {0.5F, -0.25F}), converter);
    ASSERT_EQ(samples.size(), 2U);
    EXPECT_FLOAT_EQ(samples[0], 0.5F);
    EXPECT_FLOAT_EQ(samples[1], -0.25F);
    EXPECT_FALSE(converter);
    EXPECT_TRUE(CallVoiceListener::mono16k(AnalyzerInput::silence(format, 0), converter).empty());
}

TEST(CallVoiceListenerTest, EveryFailureEndsTheTellingApartWithItsReason) {
    // A failing second step keeps the first step's span but counts two seconds, as the second had
    // already been handed over; the third is not counted. A failing last step comes after all
    // three, and a failing load before any.
    struct Case {
        const char* name;
        CallVoiceListener::Loader loader;
        std::optional<size_t> failStep;
        bool failFinish;
        std::string stopped;
        size_t spans;
        double seconds;
    };
    auto failing = [](auto) -> CallVoiceListener::Loader {
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which does not fit a Loader.
        return []() -> std::unique_ptr<CallVoiceListener::Diarizing> { throw std::runtime_error("no model here"); };
    };
    std::vector<Case> cases;
    cases.push_back({"load", failing(0), std::nullopt, false, "load: no model here", 0, 0});
    cases.push_back({"step", {}, 1, false, "step: model broke", 1, 2});
    cases.push_back({"last step", {}, std::nullopt, true, "last step: flush broke", 3, 3});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<Script>();
        script->failStep = c.failStep;
        script->failFinish = c.failFinish;
        // An empty loader in a case stands for the scripted one, which can be made only here,
        // where that case's script exists.
        CallVoiceListener listener(0, c.loader ? c.loader : scripted(script));
        AnalyzerStream stream;
        listener.start(stream);
        for (int i = 0; i < 3; ++i) stream.push(second());
        stream.finish();
        auto report = finished(listener);
        EXPECT_EQ(report.stopped, c.stopped);
        EXPECT_EQ(report.spans.size(), c.spans) << "spans found before the failure are kept";
        EXPECT_DOUBLE_EQ(report.audioSeconds, c.seconds);
    }
}

// The loader logs once which feature tells the voices apart.
TEST(CallVoiceListenerTest, TheLoaderSaysTheFeatureItUses) {
    std::vector<std::string> lines;
    auto loader = CallVoiceListener::standardLoader([&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_NE(loader(), nullptr);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_TRUE(test::hasEventLine(lines, VoiceEvent::plainFeature)) << lines[0];
}

TEST(CallVoiceListenerTest, AListenerNeverStartedReportsNothingAtOnce) {
    CallVoiceListener listener(0, scripted(std::make_shared<Script>()));
    auto report = finished(listener);
    EXPECT_EQ(report, CallVoiceListener::Report{});
    auto soFar = listener.soFar();
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(soFar); }));
    EXPECT_EQ(soFar.get(), std::nullopt);
}

TEST(CallVoiceListenerTest, CancelledItKeepsItsCountsButNoSpans) {
    auto script = std::make_shared<Script>();
    CallVoiceListener listener(0, scripted(script));
    AnalyzerStream stream;
    listener.start(stream);
    stream.push(second());
    stream.push(second());
    // Both seconds must have reached the diarizer before cancelling, or the count of 2 below would
    // depend on which thread was faster. The third second comes after the cancel and is not
    // counted.
    ASSERT_TRUE(test::waitUntil([&] { return script->appendedCount() == 2; }));
    listener.cancel();
    stream.push(second());
    auto report = finished(listener);
    EXPECT_TRUE(report.spans.empty());
    EXPECT_DOUBLE_EQ(report.audioSeconds, 2);
    EXPECT_EQ(report.stopped, std::nullopt);
    EXPECT_TRUE(stream.isCancelled()) << "the producer's later sound is not held for nobody";
}

TEST(CallVoiceListenerTest, SpansSoFarAreAnsweredBetweenElements) {
    auto script = std::make_shared<Script>();
    // A single voice throughout, so the sound makes one span.
    script->voiceOf = [](size_t) { return int64_t{0}; };
    CallVoiceListener listener(0, scripted(script));
    AnalyzerStream stream;
    listener.start(stream);
    auto before = listener.soFar();
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(before); }));
    EXPECT_EQ(before.get(), std::nullopt) << "no frame yet";

    {
        // The gate is closed before any sound is pushed, so the first step cannot slip through.
        // The worker reads these flags under the same mutex.
        std::lock_guard lock(script->mutex);
        script->gate = true;
        script->open = false;
    }
    stream.push(second());
    ASSERT_TRUE(test::waitUntil([&] { return script->steps == 1; }));
    // The listener's one worker is inside that step, held at the gate: the question waits behind
    // it in the worker's queue, and what it answers later shows the whole element.
    auto during = listener.soFar();
    EXPECT_FALSE(test::isReady(during)) << "an element is handled whole before the question";
    {
        // Set under the mutex so that the worker cannot check the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(script->mutex);
        script->open = true;
    }
    script->opened.notify_all();
    ASSERT_TRUE(test::waitUntil([&] { return test::isReady(during); }));
    auto soFar = during.get();
    ASSERT_TRUE(soFar);
    ASSERT_EQ(soFar->spans.size(), 1U);
    EXPECT_NEAR(soFar->through, 1, 0.02);
    stream.finish();
    EXPECT_EQ(finished(listener).spans.size(), 1U);
}

}  // namespace
}  // namespace corvane
