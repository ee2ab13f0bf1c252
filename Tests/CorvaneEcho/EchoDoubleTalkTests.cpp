#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

constexpr std::size_t perSecond = 16000;
constexpr std::size_t frameLength = 320;  // 20 ms, about a syllable's sound

// A call in which the person talks while the far voice goes on: the far voice (slt) through a room
// (`echoDB` louder than the room of test::echoPath, or no echo at all as with headphones), the
// person (rms) from `talkFrom` for `talkFor` seconds, noise at −50 dBFS.
struct DoubleTalkRoom {
    const char* name;
    int delay;
    std::optional<float> echoDB;
    float personLevel;
};

void PrintTo(const DoubleTalkRoom& room, std::ostream* out) { *out << room.name; }

struct DoubleTalkCall {
    std::vector<float> far, echo, near, mic;
    static constexpr std::size_t seconds = 30, talkFrom = 12, talkFor = 12;

    explicit DoubleTalkCall(const DoubleTalkRoom& room) {
        const std::size_t length = seconds * perSecond;
        far = test::speech("slt", length);
        echo.assign(length, 0.0f);
        if (room.echoDB) {
            echo = test::convolve(far, test::echoPath(room.delay, 11));
            const float gain = std::pow(10.0f, *room.echoDB / 20.0f);
            for (auto& v : echo) v *= gain;
        }
        near.assign(length, 0.0f);
        const auto person = test::speech("rms", talkFor * perSecond);
        for (std::size_t i = 0; i < person.size(); ++i) near[talkFrom * perSecond + i] = room.personLevel * person[i];
        mic = test::noise(length, 31, std::pow(10.0f, -50.0f / 20.0f));
        for (std::size_t i = 0; i < length; ++i) mic[i] += echo[i] + near[i];
    }
};

double powerRatioDB(double ratio) { return 10.0 * std::log10(ratio); }

class EchoDoubleTalk : public ::testing::TestWithParam<DoubleTalkRoom> {};

TEST_P(EchoDoubleTalk, ThePersonIsKeptWhileTheFarVoiceIsRemoved) {
    const DoubleTalkRoom room = GetParam();
    const DoubleTalkCall call(room);
    EchoRemover remover;
    const auto out = test::streamCall(remover, call.mic, call.far);
    ASSERT_EQ(out.size(), call.mic.size());

    const std::size_t talkStart = DoubleTalkCall::talkFrom * perSecond;
    const std::size_t talkEnd = talkStart + DoubleTalkCall::talkFor * perSecond;
    double loudest = 0;
    for (std::size_t f = talkStart; f + frameLength <= talkEnd; f += frameLength)
        loudest = std::max(loudest, test::energy(call.near, f, f + frameLength));
    ASSERT_GT(loudest, 0.0);

    // The person's own sound in the output: per frame, the output's part along the person's
    // samples (so that echo left over cannot pass for speech), over every frame in which both
    // talk. Frames down to 30 dB under the loudest count, so the soft ends of words do too.
    double said = 0, kept = 0;
    int frames = 0, near = 0, cut = 0;
    for (std::size_t f = talkStart; f + frameLength <= talkEnd; f += frameLength) {
        const double person = test::energy(call.near, f, f + frameLength);
        if (person < loudest * 1e-3) continue;
        if (test::energy(call.far, f, f + frameLength) < 1e-4 * double(frameLength)) continue;
        double along = 0;
        for (std::size_t i = f; i < f + frameLength; ++i) along += double(out[i]) * call.near[i];
        const double frameKept = along * along / person;
        said += person;
        kept += frameKept;
        ++frames;
        // Where the person is no more than 6 dB under the echo, nothing may cut a frame by 10 dB;
        // deeper under it no suppressor can tell the two apart.
        if (person * 4 < test::energy(call.echo, f, f + frameLength)) continue;
        ++near;
        if (frameKept < person * 0.1) ++cut;
    }
    ASSERT_GT(frames, 150) << "the person and the far voice overlap too little to judge";
    EXPECT_GT(powerRatioDB(kept / said), -6.0) << "the person's speech is suppressed while the far voice plays";
    ASSERT_GT(near, 40) << "too few frames in which the person is about as loud as the echo";
    EXPECT_LT(double(cut) / near, 0.1) << cut << " of " << near << " frames of the person lost more than 10 dB";

    // The far voice alone, once the remover has had time to settle and after the person stopped:
    // the echo is still taken out.
    if (room.echoDB) {
        double heard = 0, left = 0;
        for (auto [from, to] : {std::pair{6 * perSecond, talkStart}, std::pair{talkEnd + perSecond, out.size()}}) {
            heard += test::energy(call.mic, from, to);
            left += test::energy(out, from, to);
        }
        EXPECT_GT(powerRatioDB(heard / left), 10.0) << "the far voice alone is not taken out";
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, EchoDoubleTalk,
                         ::testing::Values(DoubleTalkRoom{"QuietEchoLoudPerson", 1920, 0.0f, 0.5f},
                                           DoubleTalkRoom{"EchoAsLoudAsThePerson", 1920, 10.0f, 0.15f},
                                           DoubleTalkRoom{"LoudEchoSoftPersonLongDelay", 4800, 16.0f, 0.05f},
                                           DoubleTalkRoom{"Headphones", 1920, std::nullopt, 0.15f}),
                         [](const ::testing::TestParamInfo<DoubleTalkRoom>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane::echo
