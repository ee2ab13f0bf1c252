#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <vector>

#include "CorvaneEcho/EchoOnlyGate.hpp"
#include "CorvaneEcho/EchoRemover.hpp"
#include "EchoSignals.hpp"

namespace corvane::echo {
namespace {

constexpr std::size_t gateRate = 16000;
constexpr std::size_t gateFrame = 320;  // 20 ms

// A call through the real remover and the gate: the far voice (slt) while `farPlays` says so (exact
// zeros otherwise), through a room `echoDB` louder than test::echoPath's (the test's loopback room
// is about 16 dB louder than that one), and the person (rms) from `personFrom` to `personTo`
// seconds at `personLevel`, over room noise at −50 dBFS.
struct GateCall {
    const char* name;
    bool farBefore, farDuring, farAfter;
    float echoDB;
    std::optional<std::pair<double, double>> person;
    float personLevel;
    // At least this share of what the remover gave over the far side's stretch after the person
    // (or, without one, after the first 8 s the canceller takes to learn the room) is silenced.
    double silencedAtLeast;
    // At most this share of the whole call is silenced.
    double silencedAtMost;
    // The quarter second after the person's last frame within this many dB of the loudest is kept
    // whole (a word's tail); what is softer than the echo over it may go.
    double tailDB = 20;
};

void PrintTo(const GateCall& call, std::ostream* out) { *out << call.name; }

struct GateRun {
    static constexpr double seconds = 24;
    std::vector<float> far, near, mic, cleaned, gated;

    explicit GateRun(const GateCall& call) {
        const auto length = std::size_t(seconds * gateRate);
        far = test::speech("slt", length);
        const std::size_t from = call.person ? std::size_t(call.person->first * gateRate) : length;
        const std::size_t to = call.person ? std::size_t(call.person->second * gateRate) : length;
        for (std::size_t i = 0; i < length; ++i) {
            const bool plays = i < from ? call.farBefore : i < to ? call.farDuring : call.farAfter;
            if (!plays) far[i] = 0;
        }
        auto echo = test::convolve(far, test::echoPath(1920, 11));
        echo.resize(length);
        const float gain = std::pow(10.0f, call.echoDB / 20.0f);
        near.assign(length, 0.0f);
        const auto person = test::speech("rms", length);
        for (std::size_t i = from; i < to; ++i) near[i] = call.personLevel * person[i];
        mic = test::noise(length, 23, std::pow(10.0f, -50.0f / 20.0f));
        for (std::size_t i = 0; i < length; ++i) mic[i] += gain * echo[i] + near[i];

        EchoRemover remover;
        remover.keepLevels();
        cleaned = test::streamCall(remover, mic, far);
        EchoOnlyGate gate;
        gated = gate.pass(cleaned, remover.takeLevels());
        const auto rest = gate.finish();
        gated.insert(gated.end(), rest.begin(), rest.end());
    }

    bool silenced(std::size_t i) const { return gated[i] == 0.0f && cleaned[i] != 0.0f; }
    double silencedShare(std::size_t from, std::size_t to) const {
        std::size_t count = 0;
        for (std::size_t i = from; i < to; ++i) count += silenced(i) ? 1 : 0;
        return to > from ? double(count) / double(to - from) : 0;
    }
    // The person's 20 ms frames within 30 dB of the loudest: how many lost a sample to the gate.
    std::pair<int, int> personFramesCut() const {
        double loudest = 0;
        for (std::size_t f = 0; f + gateFrame <= near.size(); f += gateFrame)
            loudest = std::max(loudest, test::energy(near, f, f + gateFrame));
        int frames = 0, cut = 0;
        for (std::size_t f = 0; f + gateFrame <= near.size(); f += gateFrame) {
            if (loudest == 0 || test::energy(near, f, f + gateFrame) < loudest * 1e-3) continue;
            ++frames;
            for (std::size_t i = f; i < f + gateFrame; ++i)
                if (silenced(i)) {
                    ++cut;
                    break;
                }
        }
        return {frames, cut};
    }
};

class EchoOnlyGateCall : public ::testing::TestWithParam<GateCall> {};

TEST_P(EchoOnlyGateCall, SilencesTheEchoAloneAndKeepsThePerson) {
    const GateCall call = GetParam();
    const GateRun run(call);
    ASSERT_EQ(run.gated.size(), run.mic.size());
    // What is not silenced is handed on as the remover gave it, in place.
    for (std::size_t i = 0; i < run.gated.size(); ++i)
        if (run.gated[i] != 0.0f) {
            ASSERT_EQ(run.gated[i], run.cleaned[i]) << "sample " << i;
        }

    const auto [frames, cut] = run.personFramesCut();
    if (call.person) {
        EXPECT_GT(frames, 100);
        EXPECT_EQ(cut, 0) << cut << " of the person's " << frames << " frames cut";
        // A word's tail: the quarter second after it is kept.
        double loudest = 0;
        for (std::size_t f = 0; f + gateFrame <= run.near.size(); f += gateFrame)
            loudest = std::max(loudest, test::energy(run.near, f, f + gateFrame));
        std::size_t last = 0;
        for (std::size_t f = 0; f + gateFrame <= run.near.size(); f += gateFrame)
            if (test::energy(run.near, f, f + gateFrame) > std::pow(10.0, -call.tailDB / 10) * loudest)
                last = f + gateFrame;
        EXPECT_EQ(run.silencedShare(last, std::min(run.near.size(), last + gateRate / 4)), 0.0);
    }
    const std::size_t echoFrom =
        call.person ? std::size_t(call.person->second * gateRate) + gateRate / 2 : 8 * gateRate;
    const bool farAfter = call.person ? call.farAfter : call.farBefore;
    if (farAfter && call.silencedAtLeast > 0) {
        EXPECT_GE(run.silencedShare(echoFrom, run.mic.size()), call.silencedAtLeast);
    }
    EXPECT_LE(run.silencedShare(0, run.mic.size()), call.silencedAtMost);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Calls, EchoOnlyGateCall, ::testing::Values(
    // The far side talks and the person listens: most of what is left is silenced.
    GateCall{"echoAlone", true, true, true, 0, std::nullopt, 0, 0.7, 1.0},
    GateCall{"echoAloneInALoudRoom", true, true, true, 16, std::nullopt, 0, 0.7, 1.0},
    // The person answers in the far side's pause, the far side talks on after.
    GateCall{"thePersonInAPause", true, false, true, 0, std::pair{10.0, 16.0}, 0.3f, 0.6, 1.0},
    GateCall{"thePersonInAPauseOfALoudRoom", true, false, true, 16, std::pair{10.0, 16.0}, 0.3f, 0.6, 1.0},
    // The person talks over the far side. Loud double talk leaves the canceller a while to learn
    // the room again, so less is silenced after it.
    GateCall{"doubleTalk", true, true, true, 0, std::pair{10.0, 16.0}, 0.3f, 0.6, 1.0},
    GateCall{"doubleTalkInALoudRoom", true, true, true, 16, std::pair{10.0, 16.0}, 1.0f, 0.3, 1.0},
    // About 8 dB under the far side's echo at the microphone: its words are kept, the softest ends
    // of the last may go.
    GateCall{"softDoubleTalkInALoudRoom", true, true, true, 16, std::pair{10.0, 16.0}, 0.5f, 0.3, 1.0, 10},
    // The far side never plays: nothing is silenced, not even the room's noise.
    GateCall{"farSideSilent", false, false, false, 0, std::pair{4.0, 20.0}, 0.3f, 0, 0},
    GateCall{"farSideSilentAndNobodyTalks", false, false, false, 0, std::nullopt, 0, 0, 0}));
// clang-format on

// A leaking room: the far voice alone through the speakers into the microphone as loud as it
// played, the room `delay` long. What the gate hands on
// above the room's noise while only the far side talks is what a recogniser would take for the
// person: none of it may last as long as a word.
struct LeakingRoom {
    const char* name;
    int delay;
};

void PrintTo(const LeakingRoom& room, std::ostream* out) { *out << room.name; }

class EchoOnlyGateRoom : public ::testing::TestWithParam<LeakingRoom> {};

TEST_P(EchoOnlyGateRoom, HandsOnNoWordOfTheFarVoiceAlone) {
    const LeakingRoom room = GetParam();
    constexpr double seconds = 40;
    const auto length = std::size_t(seconds * gateRate);
    const auto far = test::speech("slt", length);
    const float gain = std::pow(10.0f, 16.0f / 20.0f);
    const float noiseRms = std::pow(10.0f, -50.0f / 20.0f);
    auto mic = test::noise(length, 29, noiseRms);
    const auto echo = test::convolve(far, test::echoPath(room.delay, 13));
    for (std::size_t i = 0; i < length; ++i) mic[i] += gain * echo[i];

    EchoRemover remover;
    remover.keepLevels();
    const auto cleaned = test::streamCall(remover, mic, far);
    EchoOnlyGate gate;
    auto gated = gate.pass(cleaned, remover.takeLevels());
    const auto rest = gate.finish();
    gated.insert(gated.end(), rest.begin(), rest.end());
    ASSERT_EQ(gated.size(), mic.size());

    // 20 ms frames handed on 10 dB over the room's noise, and the longest run of them; but for the
    // last quarter second, whose reference the call never gave (it comes 0.2 s behind).
    const double noiseFrame = double(noiseRms) * noiseRms * gateFrame;
    const std::size_t until = gated.size() - gateRate / 4;
    int heard = 0, run = 0, longest = 0;
    for (std::size_t f = 0; f + gateFrame <= until; f += gateFrame) {
        const bool loud = test::energy(gated, f, f + gateFrame) > 10 * noiseFrame;
        heard += loud ? 1 : 0;
        run = loud ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    const int frames = int(until / gateFrame);
    std::printf("%s: %d of %d frames handed on, the longest run %d ms\n", room.name, heard, frames, longest * 20);
    EXPECT_LE(longest * 20, 120) << "a stretch of the far voice as long as a word reaches the person's side";
    EXPECT_LE(double(heard) / frames, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Rooms, EchoOnlyGateRoom,
                         ::testing::Values(LeakingRoom{"callApp150", 2400}, LeakingRoom{"short50", 800},
                                           LeakingRoom{"long300", 4800}));

// A room that changes in the middle of a call (the person moves the laptop away from the wall):
// 150 ms for the first 20 s, 300 ms after, the far voice alone throughout but for the person's own
// sentence `personAt` seconds after the change, if any. The far voice must not reach the person's
// side while the remover finds the new delay and holds the room again; the person's sentence must,
// also when it starts a second after the change, over the far voice.
struct ChangingRoom {
    const char* name;
    std::optional<double> personAt;
};

void PrintTo(const ChangingRoom& room, std::ostream* out) { *out << room.name; }

class EchoOnlyGateChangingRoom : public ::testing::TestWithParam<ChangingRoom> {};

TEST_P(EchoOnlyGateChangingRoom, HandsOnNoWordOfTheFarVoiceAndThePersonsOwn) {
    const ChangingRoom room = GetParam();
    constexpr double seconds = 40, changeAt = 20, personFor = 3;
    const auto length = std::size_t(seconds * gateRate);
    const auto change = std::size_t(changeAt * gateRate);
    const auto far = test::speech("slt", length);
    const float gain = std::pow(10.0f, 16.0f / 20.0f);
    const float noiseRms = std::pow(10.0f, -50.0f / 20.0f);
    auto mic = test::noise(length, 29, noiseRms);
    const auto before = test::convolve(far, test::echoPath(2400, 13));
    const auto after = test::convolve(far, test::echoPath(4800, 13));
    for (std::size_t i = 0; i < length; ++i) mic[i] += gain * (i < change ? before[i] : after[i]);
    std::size_t personFrom = length, personTo = length;
    if (room.personAt) {
        personFrom = change + std::size_t(*room.personAt * gateRate);
        personTo = personFrom + std::size_t(personFor * gateRate);
        const auto person = test::speech("rms", length);
        for (std::size_t i = personFrom; i < personTo; ++i) mic[i] += 0.5f * person[i];
    }

    EchoRemover remover;
    remover.keepLevels();
    const auto cleaned = test::streamCall(remover, mic, far);
    EchoOnlyGate gate;
    auto gated = gate.pass(cleaned, remover.takeLevels());
    const auto rest = gate.finish();
    gated.insert(gated.end(), rest.begin(), rest.end());
    ASSERT_EQ(gated.size(), mic.size());

    // 20 ms frames of the far voice alone handed on 10 dB over the room's noise after the change,
    // and the longest run of them; but for the last quarter second, whose reference the call never
    // gave.
    const double noiseFrame = double(noiseRms) * noiseRms * gateFrame;
    const std::size_t until = gated.size() - gateRate / 4;
    int heard = 0, run = 0, longest = 0, frames = 0;
    for (std::size_t f = change; f + gateFrame <= until; f += gateFrame) {
        if (f + gateFrame > personFrom && f < personTo + gateRate / 2) continue;
        ++frames;
        const bool loud = test::energy(gated, f, f + gateFrame) > 10 * noiseFrame;
        heard += loud ? 1 : 0;
        run = loud ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    // The person's sentence: its loud frames, how many came through.
    int spoken = 0, kept = 0;
    for (std::size_t f = personFrom; f + gateFrame <= personTo; f += gateFrame) {
        if (test::energy(mic, f, f + gateFrame) < 1000 * noiseFrame) continue;
        ++spoken;
        kept += test::energy(gated, f, f + gateFrame) > 0 ? 1 : 0;
    }
    std::printf(
        "%s: %d of %d far frames after the change handed on, the longest run %d ms; %d of %d of the "
        "person's kept\n",
        room.name, heard, frames, longest * 20, kept, spoken);
    EXPECT_LE(longest * 20, 120) << "a stretch of the far voice as long as a word reaches the person's side";
    EXPECT_LE(double(heard) / frames, 0.03);
    if (room.personAt) {
        ASSERT_GT(spoken, 20);
        EXPECT_GE(double(kept) / spoken, 0.95);
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, EchoOnlyGateChangingRoom,
                         ::testing::Values(ChangingRoom{"farVoiceAlone", std::nullopt},
                                           ChangingRoom{"thePersonJustAfter", 1.0},
                                           ChangingRoom{"thePersonLater", 8.0}));

// The gate's own rule, block by block: one block in which the person may be heard keeps the ten
// blocks before it and the twenty after it; a silence of the speakers keeps everything.
TEST(EchoOnlyGate, KeepsTheBlocksAroundOneThePersonMayBeHeardIn) {
    constexpr int blocks = 120;
    constexpr int personBlock = 50;
    constexpr int quietFrom = 90;  // the speakers stop here
    std::vector<float> cleaned;
    std::vector<EchoOnlyGate::Levels> levels;
    for (int b = 0; b < blocks; ++b) {
        // The cleaned sound at −60 dBFS against a microphone at −20 dBFS: echo alone, but in the
        // block (and, through the window, the three after it) where it is as loud as the microphone.
        const float value = b == personBlock ? 0.1f : 0.001f;
        cleaned.insert(cleaned.end(), EchoOnlyGate::blockSize, value);
        levels.push_back({0.01f, b < quietFrom ? 0.01f : 0.0f});
    }
    EchoOnlyGate gate;
    // Handed over in uneven pieces, as the remover's chunks come.
    std::vector<float> out;
    std::size_t given = 0, levelsGiven = 0;
    for (const std::size_t piece : {700u, 1300u, 256u, 5000u, 9999u}) {
        const std::size_t count = std::min(piece, cleaned.size() - given);
        const std::size_t levelCount = (given + count) / EchoOnlyGate::blockSize - levelsGiven;
        const auto part =
            gate.pass(std::vector<float>(cleaned.begin() + long(given), cleaned.begin() + long(given + count)),
                      std::vector<EchoOnlyGate::Levels>(levels.begin() + long(levelsGiven),
                                                        levels.begin() + long(levelsGiven + levelCount)));
        out.insert(out.end(), part.begin(), part.end());
        given += count;
        levelsGiven += levelCount;
    }
    const auto rest = gate.pass(std::vector<float>(cleaned.begin() + long(given), cleaned.end()),
                                std::vector<EchoOnlyGate::Levels>(levels.begin() + long(levelsGiven), levels.end()));
    out.insert(out.end(), rest.begin(), rest.end());
    const auto last = gate.finish();
    out.insert(out.end(), last.begin(), last.end());
    ASSERT_EQ(out.size(), cleaned.size());

    // The person's block counts in the windows of the three blocks after it too.
    const int keptFrom = personBlock - EchoOnlyGate::aheadBlocks;
    const int keptTo = personBlock + EchoOnlyGate::windowBlocks - 1 + EchoOnlyGate::afterBlocks;
    // The speakers count as playing for a while after their last block.
    const int playingTo = quietFrom - 1 + EchoOnlyGate::speakersBlocks;
    for (int b = 0; b < blocks; ++b) {
        const bool kept = (b >= keptFrom && b <= keptTo) || b >= playingTo - EchoOnlyGate::aheadBlocks;
        SCOPED_TRACE(b);
        const float got = out[std::size_t(b) * EchoOnlyGate::blockSize];
        EXPECT_EQ(got, kept ? cleaned[std::size_t(b) * EchoOnlyGate::blockSize] : 0.0f);
    }
    const auto counts = gate.counts();
    EXPECT_EQ(counts.samples, std::int64_t(cleaned.size()));
    EXPECT_EQ(counts.silenced,
              std::int64_t(blocks - (keptTo - keptFrom + 1) - (blocks - (playingTo - 10))) * EchoOnlyGate::blockSize);
}

// A call's last block may be cut short; it is judged with its levels and handed on whole.
TEST(EchoOnlyGate, HandsOnAShortLastBlock) {
    EchoOnlyGate gate;
    std::vector<float> cleaned(EchoOnlyGate::blockSize * 3 + 100, 0.2f);
    auto out = gate.pass(cleaned, std::vector<EchoOnlyGate::Levels>(4, {0.04f, 0.0f}));
    const auto rest = gate.finish();
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, cleaned);
    EXPECT_EQ(gate.counts(), (EchoOnlyGate::Counts{std::int64_t(cleaned.size()), 0}));
}

}  // namespace
}  // namespace corvane::echo
