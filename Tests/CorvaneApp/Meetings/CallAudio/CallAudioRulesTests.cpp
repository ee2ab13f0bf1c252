// The call's sound without a sound server: a manual clock, streams of made-up buffers.
#include <gtest/gtest.h>

#include <cmath>

#include "CorvaneApp/Meetings/CallAudio/CallAudioTap.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallAudioTee.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallInput.hpp"
#include "CorvaneApp/Meetings/CallAudio/CaptureBuffer.hpp"
#include "CorvaneApp/Meetings/CallAudio/RateConverter.hpp"
#include "CorvaneApp/Meetings/CallAudio/SpeakerEcho.hpp"
#include "Support/ManualClock.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
const AnalyzerFormat kFloat16k{16000, 1, AnalyzerFormat::Sample::float32};
const AnalyzerFormat kInt16k{16000, 1, AnalyzerFormat::Sample::int16};

// Every value is the same amplitude, not a wave, so level() is 0 exactly when the amplitude asked
// for is 0. The tests rely on that to tell filled-in silence from real buffers.
AnalyzerInput tone(const AnalyzerFormat& format, int64_t frames, float amplitude) {
    std::vector<float> values(static_cast<size_t>(frames) * format.channels, amplitude);
    return AnalyzerInput::fromFloats(format, values);
}

// Callers finish the source or close the input first, so the loop has an end to reach and what it
// returns is complete.
std::vector<AnalyzerInput> drainAll(const AnalyzerStream& stream) {
    std::vector<AnalyzerInput> out;
    while (auto input = stream.pop()) out.push_back(std::move(*input));
    return out;
}

class CallInputTest : public ::testing::Test {
protected:
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
};

TEST_F(CallInputTest, GapsBeforeANewSourceBecomeSilenceInOneSecondPieces) {
    struct Case {
        double pause;  // seconds between the previous input and the new buffer's end
        std::vector<int64_t> silence;
    };
    // The second buffer holds 1600 frames, 0.1 s, and ends at the moment it arrives, so the gap is
    // the pause less 0.1 s. A gap of 0.25 s gives 4000 frames at 16 kHz; one of 2.5 s gives 40000,
    // cut into two pieces of 16000 and a rest of 8000.
    const std::vector<Case> cases{
        {0.1 + 0.2, {}},                    // 0.2 s of gap: none
        {0.1 + 0.25, {4000}},               // 0.25 s
        {0.1 + 2.5, {16000, 16000, 8000}},  // 2.5 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pause);
        CallInput side(clock);
        AnalyzerStream first;
        side.feed(first);
        first.push(tone(kFloat16k, 1600, 0.1F));
        first.finish();
        // Taking the first buffer out here leaves only the silence and the second buffer for
        // drainAll.
        ASSERT_TRUE(side.output().popFor(5s));
        // The clock may move only once the first buffer has been noted. Moved earlier, the buffer
        // would be dated after the pause and the gap would vanish.
        ASSERT_TRUE(test::waitUntil([&] { return side.reading().lastBuffer.has_value(); }));
        clock->advance(c.pause);
        AnalyzerStream second;
        second.push(tone(kFloat16k, 1600, 0.1F));
        second.finish();
        side.feed(second);
        side.close();
        std::vector<int64_t> silence;
        for (const auto& input : drainAll(side.output()))
            if (input.level() == 0) silence.push_back(input.frames);
        EXPECT_EQ(silence, c.silence);
    }
}

TEST(CallInputGapTest, AGapOfExactlyTheShortestIsFilledAfterAShortBufferAsAfterALongOne) {
    // Dates near 1.8e9 s keep only about a quarter of a microsecond: the sum of buffer and gap
    // rounds either way depending on where the call started.
    for (const int64_t frames : {int64_t(1600), int64_t(16000)})
        for (int start = 0; start < 40; ++start) {
            // The 40 origins lie 13.7 ms apart, which makes the last bits of the dates round
            // differently from one run to the next.
            const Date origin{1'800'000'000.0 + start * 0.0137};
            SCOPED_TRACE(testing::Message() << frames << " frames from " << start);
            auto clock = std::make_shared<test::ManualClock>(origin);
            CallInput side(clock);
            AnalyzerStream first;
            side.feed(first);
            first.push(tone(kFloat16k, frames, 0.1F));
            first.finish();
            ASSERT_TRUE(side.output().popFor(5s));
            ASSERT_TRUE(test::waitUntil([&] { return side.reading().lastBuffer.has_value(); }));
            // The pause is the second buffer's own length plus the shortest gap, so the gap lands
            // exactly on the limit: 1.25 s for 16000 frames, 0.35 s for 1600. Both must give the
            // same 4000 frames of silence.
            clock->advance(double(frames) / 16000 + CallInput::kShortestGap);
            AnalyzerStream second;
            second.push(tone(kFloat16k, frames, 0.1F));
            second.finish();
            side.feed(second);
            side.close();
            int64_t silent = 0;
            for (const auto& input : drainAll(side.output()))
                if (input.level() == 0) silent += input.frames;
            EXPECT_EQ(silent, 4000);
        }
}

TEST_F(CallInputTest, AGapOfAnHourIsCappedAndTheFirstSourceGetsNone) {
    CallInput side(clock);
    AnalyzerStream first;
    // An hour passes before any source delivers. With no earlier input to measure a gap from, no
    // silence may come of it.
    clock->advance(3600.0);
    first.push(tone(kFloat16k, 16000, 0.1F));
    first.finish();
    side.feed(first);
    ASSERT_TRUE(test::waitUntil([&] { return side.reading().lastBuffer.has_value(); }));
    // 3601 s is an hour of gap plus the one second that the second buffer lasts. The cap leaves
    // 900 s of silence, 14,400,000 frames.
    clock->advance(3601.0);
    AnalyzerStream second;
    second.push(tone(kFloat16k, 16000, 0.1F));
    second.finish();
    side.feed(second);
    side.close();
    int64_t silent = 0;
    // Unlike in the tests above, the first buffer was not popped, so it is still at the front and
    // shows whether anything was put before it.
    const auto all = drainAll(side.output());
    for (const auto& input : all)
        if (input.level() == 0) silent += input.frames;
    EXPECT_EQ(silent, 900 * 16000);
    EXPECT_GT(all.front().level(), 0) << "no silence before the first source";
}

TEST_F(CallInputTest, ReadingsFollowLevelAndMute) {
    bool muted = true;
    // The callback is asked with a date and answers whether the person was muted then. Mute
    // affects lastSpeech alone: the second buffer below still counts as sound.
    CallInput side(clock, [&](Date) { return muted; });
    AnalyzerStream source;
    side.feed(source);
    source.push(tone(kFloat16k, 160, 0.0F));
    ASSERT_TRUE(side.output().popFor(5s));
    auto reading = side.reading();
    EXPECT_TRUE(reading.lastBuffer);
    // A buffer of zeros proves that the source delivers, which is why lastBuffer is set while
    // lastSound stays empty.
    EXPECT_FALSE(reading.lastSound);
    source.push(tone(kFloat16k, 160, 0.01F));
    ASSERT_TRUE(side.output().popFor(5s));
    reading = side.reading();
    EXPECT_TRUE(reading.lastSound);
    EXPECT_TRUE(reading.heardAnything);
    EXPECT_FALSE(reading.lastSpeech) << "muted speech is no speech";
    source.finish();
}

// Digital silence as a sound server hands it on (a few least significant bits) is no sound; the
// quietest real sound is.
TEST_F(CallInputTest, SoundStartsAboveTheServersSilence) {
    struct Case {
        const char* name;
        AnalyzerFormat format;
        float level;
        bool sound;
    };
    // One step of a 16-bit sample. Two steps are about 6.1e-5 and ten about 3.1e-4, so the cases
    // hold the floor between 0.9e-4 and 3e-4 in both formats. As the buffers are constant, their
    // peak and their RMS are the same number.
    const float bit = 1.0F / 32767.0F;
    for (const auto& c : std::vector<Case>{{"zeros", kFloat16k, 0.0F, false},
                                           {"dither of two bits", kFloat16k, 2 * bit, false},
                                           {"just under the floor", kFloat16k, 0.9e-4F, false},
                                           {"16-bit dither", kInt16k, 2 * bit, false},
                                           {"a quiet room", kFloat16k, 3e-4F, true},
                                           {"a quiet 16-bit room", kInt16k, 10 * bit, true},
                                           {"speech", kFloat16k, 0.05F, true}}) {
        SCOPED_TRACE(c.name);
        CallInput side(clock);
        AnalyzerStream source;
        side.feed(source);
        source.push(tone(c.format, 1600, c.level));
        ASSERT_TRUE(side.output().popFor(5s));
        const auto reading = side.reading();
        EXPECT_TRUE(reading.lastBuffer);
        EXPECT_EQ(reading.lastSound.has_value(), c.sound);
        EXPECT_EQ(reading.heardAnything, c.sound);
        source.finish();
    }
}

TEST_F(CallInputTest, AReplacedSourceIsCutOffAfterASecondAndCloseEndsTheOutput) {
    CallInput side(clock);
    AnalyzerStream endless;
    side.feed(endless);
    endless.push(tone(kFloat16k, 160, 0.2F));
    // Getting this buffer shows that the first source is really being read before it is replaced.
    ASSERT_TRUE(side.output().popFor(5s));
    AnalyzerStream next;
    next.push(tone(kFloat16k, 160, 0.4F));
    side.feed(next);
    // The new source waits for the old one until the clock has moved a second on.
    EXPECT_FALSE(side.output().popFor(50ms));
    // Nothing but this predicate moves the manual clock. Small steps let the input see time pass
    // while the test keeps looking for the next source's buffer.
    ASSERT_TRUE(test::waitUntil([&] {
        clock->advance(0.05);
        return side.output().size() > 0;
    }));
    auto taken = side.output().popFor(5s);
    ASSERT_TRUE(taken);
    side.close();
    // The last source never ends: close() cuts it off two seconds on.
    EXPECT_TRUE(test::waitUntil([&] {
        clock->advance(0.1);
        return side.output().isFinished();
    }));
    side.feed(AnalyzerStream{});  // ignored
}

// A thousand buffers of 0.1 s make 100 s. Those ending before second 10 are let go, which is the
// first 99, or 158400 frames. The buffer from 9.9 to 10.0 s stays, so 901 are held rather than
// 900.
TEST(CallAudioTeeTest, HoldsNinetySecondsAndReplaysFromASeam) {
    CallAudioTee tee(90);
    auto early = tee.output(0.0);
    for (int i = 0; i < 1000; ++i) tee.push(tone(kFloat16k, 1600, 0.1F));
    EXPECT_EQ(tee.heldCount(), 901U);
    EXPECT_DOUBLE_EQ(tee.oldest(), 158400.0 / 16000);
    EXPECT_DOUBLE_EQ(tee.latest(), 100.0);
    auto first = early.stream.pop();
    ASSERT_TRUE(first);
    // Only the first buffer of an output carries a start time; those that follow on without a
    // break have none. A reader can therefore take a start as the mark of a seam.
    EXPECT_EQ(first->start, 0.0);
    EXPECT_FALSE(early.stream.pop()->start);

    auto replay = tee.output(0.0);
    EXPECT_EQ(replay.stream.size(), 901U);
    // A replay asked from 0.0 can begin no earlier than the oldest buffer held, and its first
    // start says so: 9.9, not 0.
    EXPECT_DOUBLE_EQ(*replay.stream.pop()->start, tee.oldest());
    // Asking beyond the latest second replays nothing. The output then joins at the next push,
    // whose start is its true place, 100.0, and not the 500 asked for.
    auto late = tee.output(500.0);
    EXPECT_EQ(late.stream.size(), 0U);
    tee.push(tone(kFloat16k, 1600, 0.1F));
    EXPECT_DOUBLE_EQ(*late.stream.pop()->start, 100.0);
    EXPECT_GT(late.id, replay.id);
    // Dropping an id that was not handed out has to be harmless.
    tee.drop(12345);
    tee.end();
    // An output asked for after the end comes back already finished and empty, so its reader does
    // not wait and gets no replay.
    auto afterEnd = tee.output();
    EXPECT_TRUE(afterEnd.stream.isFinished());
    EXPECT_EQ(afterEnd.stream.size(), 0U);
}

TEST(CaptureBufferTest, WholeWritesOrNoneAndZerosForTheDropped) {
    CaptureBuffer buffer(10);
    // The size passed counts samples over both channels, so six values are three frames. The 9s
    // sit in the second channel and must turn up neither in the batch nor in the peak.
    const std::vector<float> stereo{0.5F, 9.F, -0.75F, 9.F, 0.25F, 9.F};
    buffer.write(stereo.data(), stereo.size(), 2, 1.5);
    const std::vector<float> many(16, 0.1F);
    buffer.write(many.data(), many.size(), 1);  // no room for 16: dropped whole
    {
        // write() is called on the very thread that holds the lock, so it has to give up at once;
        // waiting would never end. The block releases the lock before take() needs it.
        std::lock_guard busy(buffer.lockForTests());
        buffer.write(stereo.data(), 2, 2);  // lock busy: one frame dropped
    }
    std::vector<float> batch;
    const auto time = buffer.take(batch);
    EXPECT_EQ(time, 1.5);
    // Dropped frames still take up their time as zeros: 3 written, 16 that did not fit and 1 lost
    // to the busy lock. The peak and the time come from the first write, while callbacks() counts
    // the dropped writes as well.
    ASSERT_EQ(batch.size(), 3U + 16U + 1U);
    EXPECT_EQ(batch[1], -0.75F);
    EXPECT_EQ(batch.back(), 0.0F);
    EXPECT_FLOAT_EQ(buffer.peak(), 0.75F);
    EXPECT_EQ(buffer.callbacks(), 3U);
}

TEST(CallAudioTapSum, ACorkedStreamHoldsNothingBackAndTheRestIsCarried) {
    // The flag tells whether the stream delivered. The shortest delivering lane sets the length,
    // here 3, and the third lane adds its 4 without limiting it: 1+2+4, then 1+2 twice. The first
    // lane carries its fourth sample over.
    std::vector<CallAudioTap::Carry> lanes{{{1, 1, 1, 1}, true}, {{2, 2, 2}, true}, {{4}, false}};
    auto out = CallAudioTap::sum(lanes, 100);
    EXPECT_EQ(out, (std::vector<float>{7, 3, 3}));
    EXPECT_EQ(lanes[0].held, (std::vector<float>{1}));
    EXPECT_TRUE(lanes[1].held.empty());
    std::vector<CallAudioTap::Carry> quiet{{{1, 1}, false}, {{}, false}};
    EXPECT_EQ(CallAudioTap::sum(quiet, 100), (std::vector<float>{1, 1})) << "no stream delivered: all goes out";
    // One sample goes out, as the delivering lane has just one. The other lane is left with four,
    // and the limit of 2 trims them to two.
    std::vector<CallAudioTap::Carry> lagging{{{1, 1, 1, 1, 1}, false}, {{2}, true}};
    CallAudioTap::sum(lagging, 2);
    EXPECT_EQ(lagging[0].held.size(), 2U);
}

TEST(RateConverterTest, KeepsItsStateAcrossBatchesAndRemakesForANewRate) {
    std::optional<RateConverter> converter;
    size_t frames = 0;
    for (int i = 0; i < 20; ++i) {
        std::vector<float> batch(4800);
        // The phase counts on over the batches, so the converter sees one unbroken 440 Hz wave.
        for (size_t k = 0; k < batch.size(); ++k)
            batch[k] = static_cast<float>(std::sin(2 * M_PI * 440 * static_cast<double>(i * 4800 + k) / 48000));
        if (auto out = RateConverter::convert(batch, 48000, converter, kFloat16k)) frames += out->frames;
    }
    // 20 batches of 4800 are 2 s, thus 32000 frames at 16 kHz. The tolerance of 200 is ten frames
    // a batch, so a converter that lost more than that at each batch border would fail.
    EXPECT_NEAR(static_cast<double>(frames), 32000, 200);
    EXPECT_EQ(converter->from(), 48000);
    RateConverter::convert(std::vector<float>(441, 0.F), 44100, converter, kFloat16k);
    EXPECT_EQ(converter->from(), 44100);
    // An empty batch yields no output at all rather than an input of zero frames.
    EXPECT_FALSE(RateConverter::convert({}, 44100, converter, kFloat16k));
}

TEST(SpeakerEchoTest, CleansSixteenKilohertzAndPassesOtherFormats) {
    auto clock = std::make_shared<test::ManualClock>();
    double host = 100;
    // Each call moves the host time on by 20 ms, the length of the 320-frame buffers pushed
    // further down.
    SpeakerEcho echo(clock, [&] { return host += 0.02; });
    const AnalyzerFormat wide{48000, 1, AnalyzerFormat::Sample::float32};
    AnalyzerStream wideMic;
    auto passed = echo.cleaning(wideMic);
    wideMic.push(tone(wide, 480, 0.1F));
    wideMic.push(tone(wide, 480, 0.1F));
    wideMic.finish();
    const auto unchanged = drainAll(passed);
    ASSERT_EQ(unchanged.size(), 2U);
    EXPECT_EQ(unchanged[0].format, wide);
    EXPECT_EQ(echo.unusable(), "48000 Hz, 1 ch, float32");

    SpeakerEcho other(clock, [&] { return host += 0.02; });
    AnalyzerStream mic;
    auto cleaned = other.cleaning(mic);
    int64_t given = 0;
    for (int i = 0; i < 10; ++i) {
        mic.push(tone(kInt16k, 320, 0.1F));
        given += 320;
    }
    mic.finish();
    int64_t out = 0;
    for (const auto& input : drainAll(cleaned)) {
        EXPECT_EQ(input.format, kInt16k);
        out += input.frames;
    }
    EXPECT_EQ(out, given) << "the flush gives back what the remover held";
    EXPECT_FALSE(other.unusable());
}

TEST(SpeakerEchoTest, CancellingTheCleanedStreamStopsTheWork) {
    auto clock = std::make_shared<test::ManualClock>();
    SpeakerEcho echo(clock);
    AnalyzerStream mic;
    auto cleaned = echo.cleaning(mic);
    // The microphone stream is never finished here, so the cancel alone has to end the work, and
    // the buffer pushed after it must not come through.
    cleaned.cancel();
    mic.push(tone(kFloat16k, 256, 0.1F));
    EXPECT_TRUE(cleaned.isCancelled());
    EXPECT_EQ(cleaned.size(), 0U);
}

}  // namespace
}  // namespace corvane
