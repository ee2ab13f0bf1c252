/*
 * Measures how well StreamingDiarizer with a VoiceEmbedder tells speakers apart, on speech
 * synthesised by flite or piper or taken from recordings. A test gathers turns, laidOut joins them
 * into one call with a label per 10 ms, and diarize streams that call and scores the slots found
 * against the labels. Slot numbers need not equal voice numbers, so scoring searches for the best
 * pairing of the two. Noise has to be added after laidOut, because the labels come from the
 * loudness of the clean speech. One test instead compares streaming in pieces of several sizes
 * with processing a whole recording at once.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "CorvaneDiarizer/StreamingDiarizer.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/LibriVox.hpp"
#include "Support/PinkNoise.hpp"
#include "Support/PiperSpeech.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WavFile.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Width of one row of probabilities: the value for slot k of frame f sits at f * kSpeechSlots + k.
constexpr int64_t kSpeechSlots = DiarizerConfig::numSpeakers;
// 10 ms at 16 kHz. The truth labels and the rows of probabilities are compared index by index on
// this grid, so both have to keep this step.
constexpr size_t kFrameSamples = 160;

// Sixteen sentences, so two alternating voices speak eight each. The test with the reader picks a
// sentence by the index of the reading, so it can use at most sixteen readings.
const char* const kPassage[] = {
    "The harbour was quiet when the first boats came back before dawn.",
    "Nobody on the pier had expected the storm to pass so quickly.",
    "My brother counted the crates twice and still found one missing.",
    "Perhaps it fell overboard somewhere near the northern rocks.",
    "The old captain said that the sea always keeps what it takes.",
    "We laughed at him, but nobody wanted to look for it in the dark.",
    "By seven the market had opened and the gulls were circling again.",
    "A woman from the bakery brought warm bread for the tired crew.",
    "Her son wanted to know whether we had seen any whales this time.",
    "We told him about the dolphins that followed us for an hour.",
    "Later the harbour master came down with a stack of papers.",
    "Every boat had to report its catch before noon on market days.",
    "The forms were longer than last year and twice as confusing.",
    "Still, the sun was warm and the water shone like polished glass.",
    "In the afternoon we mended the nets and painted the hull.",
    "When the evening came, everyone agreed it had been a good day.",
};

// Speech made here from text: each turn's samples, 16 kHz, and which voice speaks it.
struct Turn {
    std::vector<float> samples;
    // Counted from 0 without gaps: laidOut takes the highest number plus one as the count of
    // voices, and diarize uses the number as a row index.
    int voice = 0;
};

// 16 kHz mono 32-bit samples of any sound file sox reads.
std::vector<float> resampled(const fs::path& source, const fs::path& target) {
    // The output is headerless 32-bit floats, which is why rate, channels and encoding are all
    // spelled out. A failed run is reported with EXPECT, as ASSERT cannot be used in a function
    // that returns a value; the test therefore goes on after it.
    const auto run = test::ChildProcess::run("sox", {source.string(), "-r", "16000", "-c", "1", "-e", "floating-point",
                                                     "-b", "32", "-t", "raw", target.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return test::readRawFloats(target);
}

// Flite writes a WAV file, which sox then turns into raw 16 kHz floats. The index is part of both
// file names, so the lines of one voice do not overwrite each other in the shared folder.
std::vector<float> spoken(const fs::path& folder, const std::string& voice, const std::string& text, int index) {
    const fs::path wav = folder / (voice + std::to_string(index) + ".wav");
    const auto run = test::ChildProcess::run("flite", {"-voice", voice, "-t", text, "-o", wav.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return resampled(wav, folder / (voice + std::to_string(index) + ".f32"));
}

struct Measured {
    // Speech frames for which no slot rises above one half count against this, as they stay in the
    // divisor.
    double agreement = 0;            // speech frames whose strongest slot is their voice's
    // Indexed by slot and counted without regard to which voice speaks. The sum falls short of 1
    // by the share of speech frames that got no slot.
    std::vector<double> slotShares;  // share of the speech frames per slot
    double quietPauses = 0;          // pause frames with no slot above one half
    double processorShare = 0;       // processor time over the call's length
};

// The turns' voices, 0.4 s apart, and per 10 ms frame which voice speaks there: -1 in a pause, -2
// in quiet inside a turn.
struct Conversation {
    // A whole number of frames long: truth.size() * kFrameSamples samples.
    std::vector<float> audio;
    std::vector<int> truth;
    // The highest voice number plus one, or 0 when there are no turns.
    int voices = 0;
};

// Each turn is padded to whole frames and the pause is exactly 40 frames, so every turn starts on
// a frame boundary and audio and truth stay in step.
Conversation laidOut(const std::vector<Turn>& turns) {
    Conversation call;
    const size_t pause = 6400;
    for (const Turn& turn : turns) {
        const size_t start = call.audio.size();
        call.audio.insert(call.audio.end(), turn.samples.begin(), turn.samples.end());
        // Rounds the turn up to whole frames with zeros: 1000 samples become 7 frames, or 1120
        // samples. Without this the labels of later turns would drift against the audio.
        call.audio.resize(start + (turn.samples.size() + kFrameSamples - 1) / kFrameSamples * kFrameSamples, 0.0f);
        for (size_t f = start; f < call.audio.size(); f += kFrameSamples) {
            double energy = 0;
            for (size_t i = f; i < f + kFrameSamples; ++i) energy += static_cast<double>(call.audio[i]) * call.audio[i];
            // A frame counts as speech when its root mean square is above 0.01 of full scale.
            // Quieter frames get -2, so that a breath or a gap between words is scored neither as
            // speech nor as a pause.
            call.truth.push_back(std::sqrt(energy / kFrameSamples) > 0.01 ? turn.voice : -2);
        }
        call.audio.insert(call.audio.end(), pause, 0.0f);
        call.truth.insert(call.truth.end(), pause / kFrameSamples, -1);
        call.voices = std::max(call.voices, turn.voice + 1);
    }
    return call;
}

// Pink noise over the whole call, `belowDB` under the mean power of its speech frames.
void addPinkNoise(Conversation& call, double belowDB) {
    // Sums over labelled speech frames alone. Pauses would lower the mean and so make the noise
    // weaker than asked for.
    double speech = 0;
    size_t speechFrames = 0;
    for (size_t f = 0; f < call.truth.size(); ++f) {
        if (call.truth[f] < 0) continue;
        for (size_t i = f * kFrameSamples; i < (f + 1) * kFrameSamples; ++i)
            speech += static_cast<double>(call.audio[i]) * call.audio[i];
        ++speechFrames;
    }
    // Stops a division by zero below. It leaves this function alone, so the calling test carries
    // on with a failure recorded and no noise added.
    ASSERT_GT(speechFrames, 0u);
    speech /= static_cast<double>(speechFrames * kFrameSamples);
    const std::vector<double> pink = test::pinkNoise(call.audio.size(), 11);
    double power = 0;
    for (double value : pink) power += value * value;
    power /= static_cast<double>(pink.size());
    // The decibels are a ratio of powers, and the square root turns the result into a factor for
    // samples. At 15 dB the noise has 10^-1.5, about 0.032, of the speech power; with speech at
    // 0.04 and pink noise at 1 the gain is about 0.036.
    const double gain = std::sqrt(speech / power * std::pow(10.0, -belowDB / 10.0));
    for (size_t i = 0; i < pink.size(); ++i) call.audio[i] += static_cast<float>(gain * pink[i]);
}

// Feeds the call in 100 ms pieces as the voices listener does and compares each 10 ms frame's
// strongest slot above one half with the voice speaking there, after the best matching of slots to
// voices.
Measured diarize(const Conversation& call) {
    const std::vector<float>& audio = call.audio;
    const std::vector<int>& truth = call.truth;
    // A new diarizer for each call, so nothing learnt about one call's speakers reaches the next
    // measurement. It is built before the clock starts, which keeps its construction out of the
    // processor share.
    StreamingDiarizer diarizer(*DiarizerConfig::preset("c128-split-w8a8"), std::make_shared<VoiceEmbedder>());
    std::vector<float> probabilities;
    auto keep = [&](const std::vector<DiarizerChunkResult>& results) {
        for (const auto& r : results)
            probabilities.insert(probabilities.end(), r.probabilities.begin(), r.probabilities.end());
    };
    // std::clock counts processor time of the whole process, so work on several threads adds up
    // and the share can exceed the elapsed time.
    const std::clock_t started = std::clock();
    for (size_t at = 0; at < audio.size(); at += 1600) {
        // The last piece may be shorter than 100 ms.
        const size_t n = std::min<size_t>(1600, audio.size() - at);
        diarizer.appendAudio(std::span<const float>(audio).subspan(at, n));
        keep(diarizer.processBufferedAudio());
    }
    // Ending the stream yields the results still held back, so it has to come after the last piece
    // and before the frames are counted.
    keep(diarizer.finishStream());
    const double processor = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    const size_t frames = std::min(truth.size(), probabilities.size() / kSpeechSlots);
    // At most two frames, 20 ms, may be missing at the end. The frames beyond the shorter of the
    // two sequences are not scored, so a larger shortfall would otherwise go unnoticed.
    EXPECT_GE(frames + 2, truth.size());

    // Gives -1 when no slot is above one half. The comparison is strict, so a value of exactly 0.5
    // does not count, and of two equal slots the lower one wins.
    auto strongest = [&](size_t frame) {
        int64_t best = -1;
        float value = 0.5f;
        for (int64_t k = 0; k < kSpeechSlots; ++k)
            if (probabilities[frame * kSpeechSlots + static_cast<size_t>(k)] > value) {
                value = probabilities[frame * kSpeechSlots + static_cast<size_t>(k)];
                best = k;
            }
        return best;
    };
    // A single voice gets a second row that stays all zero. It adds nothing to any sum, so the
    // agreement is then simply the share of the strongest slot.
    const size_t voices = static_cast<size_t>(std::max(call.voices, 2));
    // Rows are voices and columns are slots; a cell counts the speech frames of that voice in
    // which that slot was strongest.
    std::vector<std::vector<double>> counts(voices, std::vector<double>(kSpeechSlots, 0.0));
    Measured measured;
    measured.slotShares.assign(kSpeechSlots, 0.0);
    double speech = 0, pauses = 0, quiet = 0;
    for (size_t f = 0; f < frames; ++f) {
        const int64_t slot = strongest(f);
        // Frames labelled -2 match neither branch and so change no figure.
        if (truth[f] == -1) {
            ++pauses;
            quiet += slot < 0;
        } else if (truth[f] >= 0) {
            ++speech;
            if (slot >= 0) {
                counts[static_cast<size_t>(truth[f])][static_cast<size_t>(slot)] += 1;
                measured.slotShares[static_cast<size_t>(slot)] += 1;
            }
        }
    }
    // Every way of giving each voice a slot of its own: the one that agrees most.
    std::vector<size_t> slotOf(voices, 0);
    double best = 0;
    // Tries the slots for one voice after another, carrying the sum of agreeing frames. The lambda
    // gets itself as an argument because it cannot name itself inside its own body. With counts
    // {90, 5} and {10, 40} the pairings give 130 or 15, and best becomes 130. It needs at least as
    // many slots as voices; with fewer, no pairing is completed and best stays 0.
    const auto match = [&](auto&& self, size_t voice, double sum) -> void {
        if (voice == voices) {
            best = std::max(best, sum);
            return;
        }
        for (size_t k = 0; k < kSpeechSlots; ++k) {
            // Only the entries before `voice` are current choices; later ones are left over from
            // branches already tried and must not be looked at. This also makes undoing a choice
            // unnecessary.
            if (std::find(slotOf.begin(), slotOf.begin() + static_cast<std::ptrdiff_t>(voice), k) !=
                slotOf.begin() + static_cast<std::ptrdiff_t>(voice))
                continue;
            slotOf[voice] = k;
            self(self, voice + 1, sum + counts[voice][k]);
        }
    };
    match(match, 0, 0.0);
    // The divisor is every speech frame scored, so the call must contain some speech.
    measured.agreement = best / speech;
    for (double& share : measured.slotShares) share /= speech;
    // A call without pause frames counts as fully quiet.
    measured.quietPauses = pauses > 0 ? quiet / pauses : 1;
    measured.processorShare = processor / (static_cast<double>(audio.size()) / DiarizerConfig::sampleRate);
    return measured;
}

Measured diarize(const std::vector<Turn>& turns) { return diarize(laidOut(turns)); }

// The share must be exceeded, so that a slot touched for a moment is not taken for a speaker: at
// 0.05 and 1000 speech frames a slot needs at least 51.
int slotsAbove(const Measured& m, double share) {
    return static_cast<int>(
        std::count_if(m.slotShares.begin(), m.slotShares.end(), [&](double s) { return s > share; }));
}

// Largest first, by sorting through reverse iterators. The slot numbers are lost, so the result
// tells how speech is spread but not over which slots.
std::vector<double> sortedShares(const Measured& m) {
    std::vector<double> shares = m.slotShares;
    std::sort(shares.rbegin(), shares.rend());
    return shares;
}

class VoiceEmbedderSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing program is
        // reported by its name and not as poor agreement.
        for (const char* program : {"flite", "sox"}) ASSERT_TRUE(test::haveProgram(program)) << program << " is needed";
        ASSERT_FALSE(folder_.path().empty());
    }
    // The first voice speaks the even sentences and the second the odd ones. The labels 0 and 1
    // alternate even if both names are the same; the slot shares are then the figure to look at,
    // since the matching would expect two slots.
    std::vector<Turn> passage(const std::string& first, const std::string& second) {
        std::vector<Turn> turns;
        int index = 0;
        for (const char* sentence : kPassage) {
            const int voice = index % 2;
            turns.push_back({spoken(folder_.path(), voice == 0 ? first : second, sentence, index), voice});
            ++index;
        }
        return turns;
    }
    test::TemporaryFolder folder_;
};

TEST_F(VoiceEmbedderSpeech, TwoSyntheticVoicesAreToldApart) {
    const Measured m = diarize(passage("rms", "awb"));
    RecordProperty("agreement", std::to_string(m.agreement));
    const auto shares = sortedShares(m);
    std::printf("rms/awb agreement %.3f, shares %.3f %.3f %.3f, quiet pauses %.3f\n", m.agreement, shares[0], shares[1],
                shares[2], m.quietPauses);
    // Checked besides the agreement, because a third slot holding a modest part of the speech
    // could still leave the agreement above its bound.
    EXPECT_EQ(slotsAbove(m, 0.05), 2);
    EXPECT_GE(m.agreement, 0.85);
    EXPECT_GT(m.quietPauses, 0.5);
}

TEST_F(VoiceEmbedderSpeech, OneVoiceStaysOneSpeaker) {
    const Measured m = diarize(passage("slt", "slt"));
    const auto shares = sortedShares(m);
    std::printf("slt/slt shares %.3f %.3f %.3f, quiet pauses %.3f\n", shares[0], shares[1], shares[2], m.quietPauses);
    // Speech straying to a second slot is tolerated up to a fifth.
    EXPECT_LE(shares[1], 0.20);
}

TEST_F(VoiceEmbedderSpeech, AWholeRecordingGivesTheStreamsProbabilitiesForAnyPieces) {
    std::vector<float> audio;
    int index = 0;
    for (const char* sentence : {kPassage[0], kPassage[1], kPassage[2]}) {
        const auto samples = spoken(folder_.path(), index % 2 ? "awb" : "rms", sentence, index);
        audio.insert(audio.end(), samples.begin(), samples.end());
        audio.insert(audio.end(), 6400, 0.0f);
        ++index;
    }
    const DiarizerConfig config = *DiarizerConfig::preset("c128-split-w8a8");
    StreamingDiarizer whole(config, std::make_shared<VoiceEmbedder>());
    // The reference: the same audio handed over in one call, which every streamed run below has to
    // reproduce.
    const auto expected = whole.processComplete(audio, std::nullopt);
    ASSERT_GT(expected.frameCount, 1000);
    // Counts values above one half over all slots, to make sure that the comparison below is not
    // one of near silence with near silence. From here on the name hides the function `spoken`.
    const auto spoken =
        std::count_if(expected.probabilities.begin(), expected.probabilities.end(), [](float p) { return p > 0.5f; });
    EXPECT_GT(spoken, expected.frameCount / 2);

    std::mt19937 random(3);
    std::uniform_int_distribution<size_t> anySize(1, 5000);
    // The 0 stands for pieces of random size, from 1 to 5000 samples, drawn from a generator with
    // a fixed seed.
    for (size_t piece : {size_t{1}, size_t{100}, size_t{1600}, size_t{16000}, size_t{0}}) {
        StreamingDiarizer streaming(config, std::make_shared<VoiceEmbedder>());
        std::vector<float> streamed;
        auto keep = [&](const std::vector<DiarizerChunkResult>& results) {
            for (const auto& r : results)
                streamed.insert(streamed.end(), r.probabilities.begin(), r.probabilities.end());
        };
        for (size_t at = 0; at < audio.size();) {
            // Cut to what is left, so that the last piece ends exactly with the audio.
            const size_t n = std::min(piece ? piece : anySize(random), audio.size() - at);
            streaming.appendAudio(std::span<const float>(audio).subspan(at, n));
            at += n;
            // Single samples are still appended one by one, but processed once per 1600 and at the
            // end, which spares a processing call for every sample.
            if (piece != 1 || at % 1600 == 0 || at == audio.size()) keep(streaming.processBufferedAudio());
        }
        keep(streaming.finishStream());
        // The count must match exactly before values are compared by index; the values themselves
        // may differ by 1e-5, which leaves room for rounding.
        ASSERT_EQ(streamed.size(), expected.probabilities.size()) << piece;
        for (size_t i = 0; i < streamed.size(); ++i)
            ASSERT_NEAR(streamed[i], expected.probabilities[i], 1e-5f) << "pieces of " << piece << ", value " << i;
    }
}

TEST_F(VoiceEmbedderSpeech, AReaderAndASyntheticVoiceAreToldApart) {
    ASSERT_TRUE(fs::is_directory(test::libriVoxFolder())) << "pocketsphinx-testdata is needed";
    const std::vector<fs::path> readings = test::libriVoxReadings();
    ASSERT_GE(readings.size(), 4u);
    std::vector<Turn> turns;
    for (size_t i = 0; i < readings.size(); ++i) {
        // The reading is voice 0 and the synthetic line after it voice 1, so the two alternate
        // throughout.
        turns.push_back({resampled(readings[i], folder_.path() / ("reader" + std::to_string(i) + ".f32")), 0});
        turns.push_back({spoken(folder_.path(), "awb", kPassage[i], static_cast<int>(i)), 1});
    }
    const Measured m = diarize(turns);
    const auto shares = sortedShares(m);
    std::printf("reader/awb agreement %.3f, shares %.3f %.3f %.3f\n", m.agreement, shares[0], shares[1], shares[2]);
    EXPECT_EQ(slotsAbove(m, 0.05), 2);
    EXPECT_GE(m.agreement, 0.75);
}

// Real human speech of two people: the LibriVox reader's sentences and, between them, a man's
// clips of pocketsphinx-testdata; and the reader alone.
TEST_F(VoiceEmbedderSpeech, TwoRealVoicesTakingTurnsAndOneReadingAlone) {
    ASSERT_TRUE(fs::is_directory(test::libriVoxFolder())) << "pocketsphinx-testdata is needed";
    const std::vector<fs::path> readings = test::libriVoxReadings();
    // The exact count fixes the length of the test: two rounds of five readings make twenty turns
    // with the man and ten alone.
    ASSERT_EQ(readings.size(), 5u);
    std::vector<std::vector<float>> reader, man;
    for (size_t i = 0; i < readings.size(); ++i)
        reader.push_back(resampled(readings[i], folder_.path() / ("reader" + std::to_string(i) + ".f32")));
    for (const fs::path& clip : test::manClips()) {
        const fs::path f32 = folder_.path() / (clip.stem().string() + ".f32");
        // The clips are raw 16-bit samples without a header, so sox has to be told the format of
        // the input too, which `resampled` does not do.
        const auto run = test::ChildProcess::run(
            "sox", {"-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", clip.string(), "-e",
                    "floating-point", "-b", "32", "-t", "raw", f32.string()});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        man.push_back(test::readRawFloats(f32));
    }
    std::vector<Turn> both, alone;
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < reader.size(); ++i) {
            both.push_back({reader[i], 0});
            // The second round shifts the clips by one, so that a reading is followed by another
            // clip than before when there is more than one. With three clips the rounds use 0 1 2
            // 0 1 and then 1 2 0 1 2.
            both.push_back({man[(i + static_cast<size_t>(round)) % man.size()], 1});
            alone.push_back({reader[i], 0});
        }
    const Measured two = diarize(both);
    const auto twoShares = sortedShares(two);
    std::printf("reader/man agreement %.3f, shares %.3f %.3f %.3f\n", two.agreement, twoShares[0], twoShares[1],
                twoShares[2]);
    const Measured one = diarize(alone);
    const auto oneShares = sortedShares(one);
    std::printf("reader alone shares %.3f %.3f %.3f\n", oneShares[0], oneShares[1], oneShares[2]);
    EXPECT_EQ(slotsAbove(two, 0.05), 2);
    EXPECT_GE(two.agreement, 0.90);
    EXPECT_LE(oneShares[1], 0.05);
}

// Turns of a conversation from a second to a quarter of a minute: the voices take them in turn.
const char* const kTurns[] = {
    "Right.",
    "The harbour was quiet when the first boats came back before dawn, and nobody on the pier had expected the "
    "storm to pass so quickly. My brother counted the crates twice and still found one missing. Perhaps it fell "
    "overboard somewhere near the northern rocks.",
    "Yes, I think so too.",
    "The old captain said that the sea always keeps what it takes.",
    "We laughed at him, but nobody wanted to look for it in the dark.",
    "Sure, go on.",
    "By seven the market had opened and the gulls were circling again. A woman from the bakery brought warm bread "
    "for the tired crew.",
    "Her son wanted to know whether we had seen any whales this time, so we told him about the dolphins that "
    "followed us for an hour.",
    "Later the harbour master came down with a stack of papers.",
    "Every boat had to report its catch before noon on market days. The forms were longer than last year and twice "
    "as confusing, and half of the crew had never filled one in before.",
    "Exactly.",
    "Still, the sun was warm and the water shone like polished glass.",
    "In the afternoon we mended the nets and painted the hull.",
    "When the evening came, everyone agreed it had been a good day.",
    "Of course.",
    "Tomorrow we leave again before the sun is up, and if the weather holds we will be back by Friday with a full "
    "hold.",
};

// Where a voice of the tests comes from: a piper voice of the hub by name, a flite voice, or the
// LibriVox reader of pocketsphinx-testdata (her sentences in order, whatever the text) or the man
// of its clips.
struct VoiceSource {
    // Either "piper:" and a voice, or exactly "reader" or "man"; from any other name spokenBy cuts
    // the first six characters, so "flite:awb" becomes "awb".
    std::string name;
};

struct VoiceCall {
    const char* name;
    std::vector<VoiceSource> voices;  // taking the turns in turn; one voice speaks them all alone
    std::optional<double> noiseBelowDB;
    // The least share of the speech time given to the right voice after the best matching of slots
    // to voices (alone: the share of its one slot), and whether every voice must get a slot of its
    // own. Where the embedder does not yet tell the voices apart, the case holds it at what it does
    // today, so that it gets no worse.
    double minAgreement;
    // Not looked at for a call with one voice. When false, the bound on the agreement still
    // applies.
    bool eachVoiceASlot = true;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by its
// name.
void PrintTo(const VoiceCall& call, std::ostream* out) { *out << call.name; }

// Inherits the check for flite and sox, so both are required even for a call spoken by piper
// alone.
class VoiceEmbedderCall : public VoiceEmbedderSpeech, public ::testing::WithParamInterface<VoiceCall> {
protected:
    // Every turn of kTurns that `voice` speaks, 16 kHz, by its index.
    std::map<size_t, std::vector<float>> spokenBy(const VoiceSource& voice, const std::vector<size_t>& turns) {
        std::map<size_t, std::vector<float>> samples;
        if (voice.name.rfind("piper:", 0) == 0) {
            std::vector<std::string> lines;
            for (size_t t : turns) lines.push_back(kTurns[t]);
            // All lines go to piper in one request, and its files are matched to the turns by
            // position.
            const test::PiperSpeech speech = test::speakWithPiper(voice.name.substr(6), lines);
            EXPECT_TRUE(speech) << speech.why;
            for (size_t i = 0; i < speech.files.size(); ++i)
                samples[turns[i]] = resampled(
                    speech.files[i], folder_.path() / (voice.name.substr(6) + std::to_string(turns[i]) + ".f32"));
        } else if (voice.name == "reader") {
            const std::vector<fs::path> readings = test::libriVoxReadings();
            EXPECT_FALSE(readings.empty()) << "pocketsphinx-testdata is needed";
            // Readings are used again from the start when there are more turns than readings: with
            // five, the sixth turn gets the first reading. The check for an empty list comes
            // before the remainder is taken.
            for (size_t i = 0; i < turns.size() && !readings.empty(); ++i)
                samples[turns[i]] = resampled(readings[i % readings.size()],
                                              folder_.path() / ("reader" + std::to_string(turns[i]) + ".f32"));
        } else if (voice.name == "man") {
            const std::vector<fs::path> clips = test::manClips();
            for (size_t i = 0; i < turns.size(); ++i) {
                const fs::path& clip = clips[i % clips.size()];
                const fs::path f32 = folder_.path() / ("man" + std::to_string(turns[i]) + ".f32");
                const auto run = test::ChildProcess::run(
                    "sox", {"-t", "raw", "-r", "16000", "-e", "signed", "-b", "16", "-c", "1", clip.string(), "-e",
                            "floating-point", "-b", "32", "-t", "raw", f32.string()});
                EXPECT_EQ(run.exitStatus, 0) << run.err;
                samples[turns[i]] = test::readRawFloats(f32);
            }
        } else {
            for (size_t t : turns)
                samples[t] = spoken(folder_.path(), voice.name.substr(6), kTurns[t], static_cast<int>(t));
        }
        return samples;
    }
};

TEST_P(VoiceEmbedderCall, EachVoiceKeepsItsNumber) {
    const VoiceCall& call = GetParam();
    const size_t voices = call.voices.size();
    std::vector<std::map<size_t, std::vector<float>>> spokenTurns;
    for (size_t v = 0; v < voices; ++v) {
        std::vector<size_t> turns;
        // Deals the turns out in rotation: with three voices, voice 1 speaks turns 1, 4, 7, 10 and
        // 13.
        for (size_t t = v; t < std::size(kTurns); t += voices) turns.push_back(t);
        spokenTurns.push_back(spokenBy(call.voices[v], turns));
    }
    std::vector<Turn> turns;
    for (size_t t = 0; t < std::size(kTurns); ++t) {
        const auto& samples = spokenTurns[t % voices][t];
        // Looking up a turn that spokenBy could not supply inserts an empty entry, which is caught
        // here before an empty turn can enter the call.
        ASSERT_FALSE(samples.empty()) << call.voices[t % voices].name << " spoke nothing of turn " << t;
        turns.push_back({samples, static_cast<int>(t % voices)});
    }
    Conversation conversation = laidOut(turns);
    // Has to follow laidOut: noise present earlier could lift quiet frames over the speech
    // threshold and change their labels.
    if (call.noiseBelowDB) addPinkNoise(conversation, *call.noiseBelowDB);
    const Measured m = diarize(conversation);
    const auto shares = sortedShares(m);
    std::printf("%s: agreement %.3f, shares %.3f %.3f %.3f %.3f, processor %.2f %%\n", call.name, m.agreement,
                shares[0], shares[1], shares[2], shares[3], 100 * m.processorShare);
    RecordProperty("agreement", std::to_string(m.agreement));
    if (voices == 1) {
        // The largest share stands in for the agreement, as a lone voice is right in whichever
        // slot it settles.
        EXPECT_GE(shares[0], call.minAgreement);
    } else {
        if (call.eachVoiceASlot) {
            EXPECT_EQ(slotsAbove(m, 0.05), static_cast<int>(voices));
        }
        EXPECT_GE(m.agreement, call.minAgreement);
    }
}

// Empty braces for the noise leave the call clean. The matching credits a slot to one voice alone,
// so two voices sharing a slot cap the agreement at the share of the one that speaks more: with 60
// % and 40 % of the speech it reaches 0.60 at most. This is why the cases that allow shared slots
// have lower bounds.
INSTANTIATE_TEST_SUITE_P(
    Calls, VoiceEmbedderCall,
    ::testing::Values(
        VoiceCall{"ljspeechAndCori", {{"piper:en_US-ljspeech-medium"}, {"piper:en_GB-cori-high"}}, {}, 0.90},
        VoiceCall{"johnAndCori", {{"piper:en_US-john-medium"}, {"piper:en_GB-cori-high"}}, {}, 0.90},
        VoiceCall{"coriAlone", {{"piper:en_GB-cori-high"}}, {}, 0.95},
        // Long turns of one voice, whose statistics wander from sentence to sentence.
        VoiceCall{"ljspeechAlone", {{"piper:en_US-ljspeech-medium"}}, {}, 0.95},
        VoiceCall{"johnAlone", {{"piper:en_US-john-medium"}}, {}, 0.95},
        VoiceCall{"theReaderAloneInNoise", {{"reader"}}, 15.0, 0.95},
        VoiceCall{"ljspeechAloneInNoise", {{"piper:en_US-ljspeech-medium"}}, 15.0, 0.95},
        VoiceCall{"ljspeechAndJohn", {{"piper:en_US-ljspeech-medium"}, {"piper:en_US-john-medium"}}, {}, 0.90},
        VoiceCall{"ljspeechJohnAndTheReader",
                  {{"piper:en_US-ljspeech-medium"}, {"piper:en_US-john-medium"}, {"reader"}},
                  {},
                  0.90},
        // Not yet told apart: two of the three piper voices share a slot; and under the noise every
        // voice shares one.
        VoiceCall{"ljspeechJohnAndCori",
                  {{"piper:en_US-ljspeech-medium"}, {"piper:en_US-john-medium"}, {"piper:en_GB-cori-high"}},
                  {},
                  0.80,
                  false},

        VoiceCall{"ljspeechAndJohnInNoise",
                  {{"piper:en_US-ljspeech-medium"}, {"piper:en_US-john-medium"}},
                  15.0,
                  0.65,
                  false},
        VoiceCall{
            "ljspeechAndCoriInNoise", {{"piper:en_US-ljspeech-medium"}, {"piper:en_GB-cori-high"}}, 15.0, 0.62, false},
        VoiceCall{"theReaderAndTheManInNoise", {{"reader"}, {"man"}}, 15.0, 0.65, false}));

}  // namespace
}  // namespace corvane
