#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

constexpr std::size_t turnsRate = 16000;

// A call in turns, as people have one: the far voice (slt) through a room, then the far side
// silent (its stream playing exact zeros) for `silentFor` seconds while the person (rms) talks
// alone, then the far voice again with the person talking over its end. Room noise on the
// microphone at `noiseDB`.
struct TurnsRoom {
    const char* name;
    std::size_t silentFor;
    float noiseDB;
};

void PrintTo(const TurnsRoom& room, std::ostream* out) { *out << room.name; }

struct TurnsCall {
    static constexpr std::size_t farFirst = 8, tail = 12, overTail = 6;
    std::size_t silentFrom = 0, silentTo = 0, length = 0;
    std::vector<float> far, echo, near, mic;

    explicit TurnsCall(const TurnsRoom& room) {
        silentFrom = farFirst * turnsRate;
        silentTo = silentFrom + room.silentFor * turnsRate;
        length = silentTo + tail * turnsRate;
        far = test::speech("slt", length);
        std::fill(far.begin() + long(silentFrom), far.begin() + long(silentTo), 0.0f);
        echo = test::convolve(far, test::echoPath(1920, 11));
        echo.resize(length);
        near.assign(length, 0.0f);
        // The person answers in the far side's silence, and again over the end of its next turn.
        const auto person = test::speech("rms", length);
        for (std::size_t i = silentFrom + turnsRate; i + turnsRate < silentTo; ++i) near[i] = 0.3f * person[i];
        for (std::size_t i = length - overTail * turnsRate; i < length; ++i) near[i] = 0.3f * person[i];
        mic = test::noise(length, 7, std::pow(10.0f, room.noiseDB / 20.0f));
        for (std::size_t i = 0; i < length; ++i) mic[i] += echo[i] + near[i];
    }
};

// The part of `out` along the person's samples over [from, to), against the person's own energy, in dB.
double keptDB(const std::vector<float>& out, const std::vector<float>& near, std::size_t from, std::size_t to) {
    double said = 0, kept = 0;
    for (std::size_t f = from; f + 320 <= to; f += 320) {
        const double person = test::energy(near, f, f + 320);
        if (person <= 0) continue;
        double along = 0;
        for (std::size_t i = f; i < f + 320; ++i) along += double(out[i]) * near[i];
        said += person;
        kept += along * along / person;
    }
    return 10.0 * std::log10(kept / said);
}

class EchoTurns : public ::testing::TestWithParam<TurnsRoom> {};

TEST_P(EchoTurns, ThePersonIsKeptAfterTheFarSideFellSilent) {
    const TurnsCall call(GetParam());
    EchoRemover remover;
    const auto out = test::streamCall(remover, call.mic, call.far);
    ASSERT_EQ(out.size(), call.mic.size());

    const auto broken = std::count_if(out.begin(), out.end(), [](float v) { return !std::isfinite(v); });
    EXPECT_EQ(broken, 0) << "samples that are no number";
    EXPECT_TRUE(std::isfinite(remover.currentReport().totalDB));
    EXPECT_GT(remover.currentReport().totalDB, 3.0);

    const double alone = keptDB(out, call.near, call.silentFrom + turnsRate, call.silentTo - turnsRate);
    EXPECT_GT(alone, -1.0) << "the person alone loses their voice";
    const double over = keptDB(out, call.near, call.length - TurnsCall::overTail * turnsRate, call.length);
    EXPECT_GT(over, -6.0) << "the person over the far voice loses their voice";

    // The far voice alone once it is back: the echo is still taken out.
    const std::size_t from = call.silentTo + turnsRate, to = call.length - TurnsCall::overTail * turnsRate;
    const double heard = test::energy(call.mic, from, to), left = test::energy(out, from, to);
    EXPECT_GT(10.0 * std::log10(heard / left), 10.0) << "the far voice is no longer taken out";
}

INSTANTIATE_TEST_SUITE_P(Rooms, EchoTurns,
                         ::testing::Values(TurnsRoom{"QuietRoomLongSilence", 14, -70.0f},
                                           TurnsRoom{"NoisyRoomLongSilence", 14, -50.0f},
                                           TurnsRoom{"ShortSilence", 4, -60.0f}),
                         [](const ::testing::TestParamInfo<TurnsRoom>& info) { return std::string(info.param.name); });

// A broken sample from either side, as a faulty player or driver may give one.
struct BrokenSample {
    const char* name;
    float value;
    bool inReference;
};

void PrintTo(const BrokenSample& broken, std::ostream* out) { *out << broken.name; }

class EchoBrokenSamples : public ::testing::TestWithParam<BrokenSample> {};

TEST_P(EchoBrokenSamples, CountAsSilenceAndLeaveTheFiltersWhole) {
    const BrokenSample broken = GetParam();
    const std::size_t length = 14 * turnsRate;
    auto far = test::speech("slt", length);
    auto mic = test::convolve(far, test::echoPath(1920, 11));
    mic.resize(length);
    const auto noise = test::noise(length, 5, 1e-3f);
    for (std::size_t i = 0; i < length; ++i) mic[i] += noise[i];
    const std::vector<float> heardMic = mic;
    // A few broken samples early in the call, while the filter learns.
    for (std::size_t at : {2 * turnsRate + 17, 3 * turnsRate + 1000, 3 * turnsRate + 1001})
        (broken.inReference ? far : mic)[at] = broken.value;
    EchoRemover remover;
    const auto out = test::streamCall(remover, mic, far);
    ASSERT_EQ(out.size(), length);
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](float v) { return !std::isfinite(v); }), 0);
    const double heard = test::energy(heardMic, 8 * turnsRate, length), left = test::energy(out, 8 * turnsRate, length);
    EXPECT_GT(10.0 * std::log10(heard / left), 10.0) << "the echo is no longer taken out";
    EXPECT_TRUE(std::isfinite(remover.currentReport().totalDB));
}

INSTANTIATE_TEST_SUITE_P(Samples, EchoBrokenSamples,
                         ::testing::Values(BrokenSample{"NoNumberOnTheMicrophone", std::nanf(""), false},
                                           BrokenSample{"InfiniteOnTheMicrophone", INFINITY, false},
                                           BrokenSample{"NoNumberFromTheSpeakers", std::nanf(""), true},
                                           BrokenSample{"MinusInfiniteFromTheSpeakers", -INFINITY, true}),
                         [](const ::testing::TestParamInfo<BrokenSample>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane::echo
