/*
 * Makes test conversations whose speakers are known for each 10 ms, and measures how well a
 * diarizer finds them. voiceBank() gathers spoken lines from speech synthesizers and recordings,
 * conversation() strings them into turns with a truth track beside the audio, and clipSet() lists
 * the fixed conversations of one half. hearPlain() runs PlainVoices over a clip and passes its
 * segments to score(). The tuning half and the held-out half use different sentences, recordings
 * and seeds, so settings chosen on one are measured on material not used for choosing. A bank's
 * `why` has to be checked before clips are made from it.
 */
#include "VoiceClips.hpp"

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>

#include "Support/ChildProcess.hpp"
#include "Support/LibriVox.hpp"
#include "Support/PinkNoise.hpp"
#include "Support/PiperSpeech.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WavFile.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;

// Samples in 10 ms at 16 kHz, the step of the truth track. Turns and gaps begin on multiples of
// it.
constexpr size_t kFrame = 160;
constexpr double kRate = 16000;

// Two halves of sentences that share none: the tuning clips speak the first, the held-out the second.
const std::vector<std::string> kTuningLines = {
    "The harbour was quiet when the first boats came back before dawn, heavy with the night's catch.",
    "Nobody on the pier had expected the storm to pass so quickly.",
    "My brother counted the crates twice and still found one missing from the stack by the gate.",
    "Perhaps it fell overboard somewhere near the northern rocks.",
    "The old captain said that the sea always keeps what it takes, and that we should let it go.",
    "We laughed at him, but nobody wanted to look for it in the dark.",
    "By seven the market had opened and the gulls were circling again over the fish stalls.",
    "A woman from the bakery brought warm bread for the tired crew.",
    "Her son wanted to know whether we had seen any whales this time, or only the usual seals.",
    "We told him about the dolphins that followed us for an hour.",
    "Later the harbour master came down with a stack of papers and a pen that did not work.",
    "Every boat had to report its catch before noon on market days.",
};
const std::vector<std::string> kHeldOutLines = {
    "The train left the station twenty minutes late because of a fault in the signals near the bridge.",
    "I think we should move the review to Thursday afternoon.",
    "The budget for the second quarter is still waiting for the finance team to sign it off.",
    "Could you send me the slides before the meeting starts?",
    "Our customers asked for a simpler way to export their reports, so we built one last month.",
    "That sounds fine to me, as long as the tests pass first.",
    "The new office has more light, but the heating does not work on the third floor.",
    "Let us ask the design team what they think about the colours.",
    "When the server went down on Sunday night, nobody noticed until the morning shift arrived.",
    "I will write a short summary and share it with everyone tomorrow.",
    "The garden behind the library is open again after the long repairs to the old stone wall.",
    "Please remember to lock the door when you leave the building.",
};

// 16 kHz mono floats of a sound file sox reads (`rawInput` for the man's headerless clips).
std::vector<float> soxRead(const fs::path& source, const fs::path& target, bool rawInput, std::string& why) {
    // sox applies format options to the file named after them, so the order matters: the input's
    // options, the source, the output's options, the target. A headerless input has to be
    // described in full; other files tell their own format.
    std::vector<std::string> args;
    if (rawInput) args = {"-r", "16000", "-e", "signed", "-b", "16", "-c", "1", "-t", "raw"};
    args.push_back(source.string());
    for (const char* a : {"-r", "16000", "-c", "1", "-e", "floating-point", "-b", "32", "-t", "raw"}) args.push_back(a);
    args.push_back(target.string());
    const auto run = ChildProcess::run("sox", args);
    // On failure the caller gets no samples and a reason in `why`; on success `why` is left as it
    // was, so an earlier reason survives.
    if (run.exitStatus != 0) {
        why = "sox could not read " + source.string() + ": " + run.err;
        return {};
    }
    return readRawFloats(target);
}

// The line without its leading and trailing quiet, at one level.
std::vector<float> trimmed(std::vector<float> samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    // Pure silence or no samples at all give an empty line. Past this point the peak sample itself
    // counts as loud, so both searches below are sure to find one.
    if (peak <= 0) return {};
    // Relative to the line's own peak, so soft and loud voices are trimmed alike.
    const auto loud = [&](float s) { return std::abs(s) > 0.05f * peak; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    // base() of the reverse iterator points one past the last loud sample. With loud samples from
    // index 3 to 9, first is 3 and last is 10, so 7 samples are kept.
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    std::vector<float> out(first, last);
    double power = 0;
    for (float s : out) power += static_cast<double>(s) * s;
    // Brings each line to an RMS of 0.08, so that voices cannot be told apart by how loud their
    // source was. A line at 0.2 is multiplied by 0.4.
    const double rms = std::sqrt(power / static_cast<double>(std::max<size_t>(out.size(), 1)));
    if (rms > 0)
        for (float& s : out) s = static_cast<float>(s * 0.08 / rms);
    return out;
}

}  // namespace

// Fills the bank voice by voice. A synthesizer that fails ends the work at once and leaves a
// partly filled bank with the reason in `why`. A file that sox cannot read sets `why` as well, but
// the loop goes on with an empty line in its place.
VoiceBank voiceBank(ClipHalf half) {
    VoiceBank bank;
    const std::vector<std::string>& lines = half == ClipHalf::tuning ? kTuningLines : kHeldOutLines;
    const TemporaryFolder folder;
    int index = 0;
    for (const char* voice : {"kal", "slt", "rms", "awb"}) {
        for (const std::string& line : lines) {
            // The running index gives each sentence its own file, across voices too. The converted
            // line.f32 is written anew each time and is read before the next one replaces it.
            const fs::path wav = folder.path() / (std::to_string(index++) + ".wav");
            const auto run = ChildProcess::run("flite", {"-voice", voice, "-t", line, "-o", wav.string()});
            if (run.exitStatus != 0) {
                bank.why = std::string("flite could not speak with ") + voice + ": " + run.err;
                return bank;
            }
            bank.lines[voice].push_back(trimmed(soxRead(wav, folder.path() / "line.f32", false, bank.why)));
        }
    }
    // Maps the short names that clipSet() uses to the names of the Piper voices.
    for (const auto& [name, piper] : std::map<std::string, std::string>{
             {"cori", "en_GB-cori-high"}, {"john", "en_US-john-medium"}, {"ljspeech", "en_US-ljspeech-medium"}}) {
        const PiperSpeech speech = speakWithPiper(piper, lines);
        if (!speech) {
            bank.why = speech.why;
            return bank;
        }
        for (const fs::path& file : speech.files)
            bank.lines[name].push_back(trimmed(soxRead(file, folder.path() / "line.f32", false, bank.why)));
    }
    // The real speakers' recordings, dealt out between the halves.
    const std::vector<fs::path> readings = libriVoxReadings();
    const std::vector<fs::path> man = manClips();
    const std::set<size_t> tuningReadings = {0, 2, 4};
    // Equal truth values mean the recording belongs to this half. For the held-out half, reading 1
    // gives false == false and is taken, while reading 2 gives true == false and is left.
    for (size_t i = 0; i < readings.size(); ++i)
        if ((tuningReadings.count(i) > 0) == (half == ClipHalf::tuning))
            bank.lines["reader"].push_back(trimmed(soxRead(readings[i], folder.path() / "line.f32", false, bank.why)));
    // The man's clip 1 goes to the held-out half, the others to tuning. These files have no
    // header, hence the raw flag.
    for (size_t i = 0; i < man.size(); ++i)
        if ((i != 1) == (half == ClipHalf::tuning))
            bank.lines["man"].push_back(trimmed(soxRead(man[i], folder.path() / "line.f32", true, bank.why)));
    // Looking a name up with [] also creates it, so after this both names exist in the bank even
    // when they have no lines.
    if (bank.lines["reader"].empty() || bank.lines["man"].empty())
        bank.why = "the real speakers' recordings are missing (pocketsphinx-testdata is needed)";
    return bank;
}

// Builds turns until the clip is at least `seconds` long; the last turn is not cut, so the clip
// may run over. One generator serves the voice, turn length, line, starting place, gain and gap in
// that order, so adding or moving a draw changes the rest of the conversation for the same seed.
VoiceClip conversation(const VoiceBank& bank, const std::vector<std::string>& voices, double seconds, uint32_t seed,
                       std::optional<double> noiseBelow, Gaps gaps) {
    VoiceClip clip;
    clip.voices = static_cast<int>(voices.size());
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turnLength(2.0, 8.0);
    std::uniform_real_distribution<double> gapLength(gaps.shortest, gaps.longest);
    std::uniform_real_distribution<double> level(0.7, 1.4);
    std::vector<int> spoken;  // per 10 ms, before noise: the voice where its frame is not quiet
    // No voice has this number, so the first turn may go to anyone.
    int previous = -1;
    while (static_cast<double>(clip.audio.size()) / kRate < seconds) {
        int voice = 0;
        // With a single voice the redraw below would never end, since the voice would always equal
        // the previous one. With two voices the redraw makes them alternate.
        if (voices.size() > 1) {
            do voice = static_cast<int>(random() % voices.size());
            while (voice == previous);
        }
        previous = voice;
        // The voice has to be in the bank, or at() throws, and it needs at least one line for the
        // remainder below.
        const auto& lines = bank.lines.at(voices[static_cast<size_t>(voice)]);
        const auto wanted = static_cast<size_t>(turnLength(random) * kRate);
        std::vector<float> turn;
        size_t line = random() % lines.size();
        while (turn.size() < wanted) {
            const auto& samples = lines[line];
            turn.insert(turn.end(), samples.begin(), samples.end());
            // A pause of 0.15 s, 2400 samples, follows each line. It also lets the loop move
            // forward when a line is empty.
            turn.insert(turn.end(), static_cast<size_t>(0.15 * kRate), 0.0f);
            line = (line + 1) % lines.size();
        }
        // A line longer than the turn is heard from a random place in it.
        const size_t from = turn.size() > wanted ? random() % (turn.size() - wanted + 1) : 0;
        // The start is drawn from 0 to size − wanted, both included, so the end stays inside the
        // turn. With 50000 samples and 48000 wanted it lies between 0 and 2000.
        turn = std::vector<float>(turn.begin() + static_cast<std::ptrdiff_t>(from),
                                  turn.begin() + static_cast<std::ptrdiff_t>(from + wanted));
        // One gain for the whole turn, so the same voice comes back at different levels and
        // loudness is no clue to who speaks.
        const auto gain = static_cast<float>(level(random));
        for (float& s : turn) s *= gain;
        // Turns begin on a frame, so the truth lines up with the frames.
        const size_t start = clip.audio.size();
        // The end is that of the speech itself, noted before the padding to a whole frame.
        clip.turns.push_back(
            {voice, static_cast<double>(start) / kRate, static_cast<double>(start + turn.size()) / kRate});
        clip.audio.insert(clip.audio.end(), turn.begin(), turn.end());
        // Rounds up to a whole frame, so the next turn or gap starts on one: 48050 samples become
        // 301 * 160 = 48160.
        clip.audio.resize((clip.audio.size() + kFrame - 1) / kFrame * kFrame, 0.0f);
        // truth and spoken get one entry per frame here and again for the gap, so both stay as
        // long as the audio in frames. The loops further down index one by the other.
        for (size_t f = start; f < clip.audio.size(); f += kFrame) {
            double energy = 0;
            for (size_t i = f; i < f + kFrame; ++i) energy += static_cast<double>(clip.audio[i]) * clip.audio[i];
            clip.truth.push_back(voice);
            // Quiet is judged on the clean audio. Once noise is mixed in, a pause inside a turn
            // could pass the limit of 0.01 and be scored as speech.
            spoken.push_back(std::sqrt(energy / kFrame) > 0.01 ? voice : -1);
        }
        // Rounds down to whole frames: 5000 samples become 4960. Gaps of 0 to 0 insert nothing,
        // and the next voice follows directly.
        const auto gap = static_cast<size_t>(gapLength(random) * kRate) / kFrame * kFrame;
        clip.audio.insert(clip.audio.end(), gap, 0.0f);
        clip.truth.insert(clip.truth.end(), gap / kFrame, -1);
        spoken.insert(spoken.end(), gap / kFrame, -1);
    }
    // Speech power is averaged over the frames that are not quiet, so long pauses do not make the
    // noise weaker. The noise itself runs through the gaps as well.
    if (noiseBelow) {
        double speech = 0;
        size_t count = 0;
        for (size_t f = 0; f < spoken.size(); ++f) {
            if (spoken[f] < 0) continue;
            for (size_t i = f * kFrame; i < (f + 1) * kFrame; ++i)
                speech += static_cast<double>(clip.audio[i]) * clip.audio[i];
            count += kFrame;
        }
        const std::vector<double> noise = pinkNoise(clip.audio.size(), seed);
        double noisePower = 0;
        for (double n : noise) noisePower += n * n;
        noisePower /= static_cast<double>(noise.size());
        // noiseBelow is in decibels: 15 means a power ratio of 10^1.5, about 31.6. With a speech
        // power of 0.0064 and a noise power of 1, the gain is sqrt(0.0064 / 31.6), about 0.014.
        const double gain =
            std::sqrt(speech / static_cast<double>(count) / std::pow(10.0, *noiseBelow / 10) / noisePower);
        for (size_t i = 0; i < clip.audio.size(); ++i) clip.audio[i] += static_cast<float>(gain * noise[i]);
    }
    // The scored frames are the turns' frames that are not quiet.
    for (size_t f = 0; f < clip.truth.size(); ++f)
        if (spoken[f] < 0 && clip.truth[f] >= 0) clip.truth[f] = -2;
    return clip;
}

std::vector<VoiceClip> clipSet(const VoiceBank& bank, ClipHalf half) {
    // The numbers added to this base are all below 100, so no seed of one half turns up in the
    // other.
    const uint32_t seeds = half == ClipHalf::tuning ? 100 : 200;
    std::vector<VoiceClip> clips;
    // The clip is named after its voices, such as kal+slt, and the kind tells apart clips that
    // have the same voices.
    const auto add = [&](std::string kind, std::vector<std::string> voices, double seconds, uint32_t seed,
                         std::optional<double> noise = std::nullopt, Gaps gaps = {}) {
        VoiceClip clip = conversation(bank, voices, seconds, seeds + seed, noise, gaps);
        clip.kind = std::move(kind);
        for (const auto& v : voices) clip.name += (clip.name.empty() ? "" : "+") + v;
        clips.push_back(std::move(clip));
    };
    // A pair's place in the list is part of its seed, so changing the order changes the clips, not
    // just their sequence.
    const std::vector<std::vector<std::string>> pairs = {{"kal", "slt"},      {"rms", "cori"},   {"john", "ljspeech"},
                                                         {"awb", "rms"},      {"reader", "man"}, {"slt", "john"},
                                                         {"cori", "ljspeech"}};
    for (size_t i = 0; i < pairs.size(); ++i) add("two voices", pairs[i], 60, static_cast<uint32_t>(i));
    const std::vector<std::vector<std::string>> triples = {
        {"kal", "slt", "rms"}, {"cori", "john", "ljspeech"}, {"reader", "man", "slt"}, {"awb", "ljspeech", "john"}};
    for (size_t i = 0; i < triples.size(); ++i) add("three voices", triples[i], 90, static_cast<uint32_t>(10 + i));
    // The same pairs as above but with other seeds, so these are new conversations and not the
    // quiet ones with noise added.
    for (size_t i = 0; i < pairs.size(); ++i) add("noisy", pairs[i], 60, static_cast<uint32_t>(20 + i), 15.0);
    if (half == ClipHalf::tuning) {
        add("10 minutes", {"ljspeech", "rms"}, 600, 30);
    } else {
        add("10 minutes", {"cori", "john"}, 600, 30);
        add("10 minutes", {"reader", "man"}, 600, 31);
    }
    // These share a seed, but each has its own voice. A people count above 1 here means that one
    // speaker was heard as several.
    for (const char* voice : {"reader", "slt", "john", "cori"}) add("one voice", {voice}, 45, 40);
    // One voice answering the other at once: no pause cuts the turns, only a change of voice does.
    for (size_t i = 0; i < pairs.size(); ++i)
        add("no pause", pairs[i], 60, static_cast<uint32_t>(50 + i), std::nullopt, Gaps{0, 0});
    return clips;
}

// Gives the share of scored frames credited to the right speaker, the number of voices found, and
// the longest stretch in seconds that a segment runs into another speaker's turn. Speaker numbers
// in the segments need not match those of the clip.
ClipScore score(const VoiceClip& clip, const std::vector<DiarizerSegment>& segments) {
    ClipScore result;
    std::vector<int64_t> found(clip.truth.size(), -1);
    std::set<int64_t> people;
    for (const auto& segment : segments) {
        people.insert(segment.speakerIndex);
        // Times are rounded to the nearest frame, since a time like 0.46 may divide to slightly
        // under 46 and be cut to 45. Ends past the clip are held to its length, and where segments
        // overlap the later one in the list wins.
        const auto from = static_cast<size_t>(std::max(0.0, std::round(segment.startSeconds / 0.01)));
        const auto to =
            std::min(found.size(), static_cast<size_t>(std::max(0.0, std::round(segment.endSeconds / 0.01))));
        for (size_t f = from; f < to; ++f) found[f] = segment.speakerIndex;
    }
    result.people = static_cast<int64_t>(people.size());
    const std::vector<int64_t> ids(people.begin(), people.end());
    std::map<std::pair<int, int64_t>, double> overlap;
    double scored = 0;
    for (size_t f = 0; f < clip.truth.size(); ++f) {
        // Leaves out both −1, the gaps between turns, and −2, the quiet frames inside a turn.
        // Speech reported there does not lower the accuracy.
        if (clip.truth[f] < 0) continue;
        scored += 1;
        // A frame in which nobody was found still counts as scored, so missed speech lowers the
        // accuracy.
        if (found[f] >= 0) overlap[{clip.truth[f], found[f]}] += 1;
    }
    // The one-to-one mapping of speakers to found voices that agrees on the most frames.
    double best = 0;
    std::vector<bool> used(ids.size(), false);
    // Tries each way to give the speakers different found voices. If speaker 0 shares 40 frames
    // with voice 5 and 10 with voice 6, and speaker 1 shares 30 and 5, then 40 + 5 = 45 beats 10 +
    // 30 = 40. The work grows steeply with the number of speakers; the clips of clipSet() have at
    // most three.
    std::function<void(int, double)> search = [&](int voice, double agreed) {
        if (voice == clip.voices) {
            best = std::max(best, agreed);
            return;
        }
        // Leaves this speaker without a found voice, which is needed when fewer voices were found
        // than speak.
        search(voice + 1, agreed);
        for (size_t k = 0; k < ids.size(); ++k) {
            if (used[k]) continue;
            used[k] = true;
            // A pair that never met has no entry and adds 0; find() looks it up without creating
            // one.
            const auto at = overlap.find({voice, ids[k]});
            search(voice + 1, agreed + (at == overlap.end() ? 0 : at->second));
            // Frees the voice again for the other branches of the search.
            used[k] = false;
        }
    };
    search(0, 0);
    result.accuracy = scored > 0 ? best / scored : 0;
    // How far each segment runs into the turns of a speaker other than its own (the one it shares
    // the most time with).
    for (const auto& segment : segments) {
        // byVoice sums the shared time of each speaker to find the segment's owner, while turns
        // keeps the overlaps apart so that the longest single one can be taken.
        std::map<int, double> byVoice;
        std::vector<std::pair<int, double>> turns;
        for (const ClipTurn& turn : clip.turns) {
            const double shared =
                std::min<double>(turn.end, segment.endSeconds) - std::max<double>(turn.start, segment.startSeconds);
            if (shared <= 0) continue;
            byVoice[turn.voice] += shared;
            turns.push_back({turn.voice, shared});
        }
        // A segment that touches no turn has no owner, and max_element on an empty map would give
        // an iterator that must not be read.
        if (byVoice.empty()) continue;
        const int own = std::max_element(byVoice.begin(), byVoice.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first;
        // For a segment from 10 to 16 s over voice 0 until 14 s and voice 1 from 14.2 s on, voice
        // 0 owns it with 4 s and the crossing is 1.8 s.
        for (const auto& [voice, shared] : turns)
            if (voice != own) result.worstCrossing = std::max(result.worstCrossing, shared);
    }
    return result;
}

ClipScore hearPlain(const VoiceClip& clip, const PlainVoices::Settings& settings) {
    timespec began{};
    // Counts the processor time of this thread, so waiting is left out, as is work done on other
    // threads. The clock is read again before score() runs, which keeps the scoring out of the
    // figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &began);
    PlainVoices voices(settings);
    // Pieces of 100 ms, as a live stream would bring them; the last one may be shorter.
    const size_t piece = 1600;
    for (size_t at = 0; at < clip.audio.size(); at += piece)
        voices.append(std::span<const float>(clip.audio).subspan(at, std::min(piece, clip.audio.size() - at)));
    // Comes before segments() is read, so that the end of the audio is taken into account.
    voices.finish();
    const std::vector<DiarizerSegment> segments = voices.segments();
    timespec ended{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ended);
    ClipScore result = score(clip, segments);
    // The nanosecond difference may be negative and the sum is still right: from 1.9 s to 3.1 s it
    // is 2 − 0.8 = 1.2 s.
    result.processorSeconds =
        static_cast<double>(ended.tv_sec - began.tv_sec) + static_cast<double>(ended.tv_nsec - began.tv_nsec) * 1e-9;
    return result;
}

}  // namespace corvane::test
