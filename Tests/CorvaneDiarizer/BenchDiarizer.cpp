// The diarizer's processor share of the audio it hears, for scripts/bench-diarizer: ten minutes of
// two voices heard by the plain voice feature, and two hours of two buzzing voices heard by the
// built-in voice embedder. Each figure is printed beside its goal; the exit status is 1 when a goal
// is missed and 2 when a run could not be made. Not a test: a busy machine stretches these.
//
//   corvane-bench-diarizer [plain|buzzing]...      (default: both)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DiarizerCostRuns.hpp"
#include "VoiceClips.hpp"

namespace {

// Prints the figure beside its goal and answers whether it meets it.
bool report(const char* what, const corvane::test::DiarizerCost& cost, double goal) {
    const double share = cost.processorShare();
    const bool met = share < goal;
    std::printf("%-44s %8.1f s of processor for %6.0f s of audio: %6.3f %%  (goal < %.0f %%)  %s\n", what,
                cost.processorSeconds.value_or(0), cost.audioSeconds, 100 * share, 100 * goal, met ? "ok" : "MISSED");
    return met;
}

using corvane::PlainVoices;
using corvane::test::ClipHalf;

struct KindScore {
    double accuracy = 0;
    int clips = 0;
    int rightCount = 0;
    double worstCrossing = 0;
    double processor = 0;
    double audio = 0;
};

// Every clip of `clips` heard with `settings`, summed up by kind in the table's order.
std::vector<std::pair<std::string, KindScore>> scoreKinds(const std::vector<corvane::test::VoiceClip>& clips,
                                                          const PlainVoices::Settings& settings, bool each) {
    std::vector<std::pair<std::string, KindScore>> kinds;
    for (const auto& clip : clips) {
        const auto scored = corvane::test::hearPlain(clip, settings);
        auto at = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == clip.kind; });
        if (at == kinds.end()) {
            kinds.push_back({clip.kind, {}});
            at = kinds.end() - 1;
        }
        KindScore& kind = at->second;
        kind.accuracy += scored.accuracy;
        kind.clips += 1;
        kind.rightCount += scored.people == clip.voices;
        kind.worstCrossing = std::max(kind.worstCrossing, scored.worstCrossing);
        kind.processor += scored.processorSeconds;
        kind.audio += static_cast<double>(clip.audio.size()) / 16000.0;
        if (each)
            std::printf("  %-13s %-22s %5.1f %%  %lld of %d people  crossing %.2f s\n", clip.kind.c_str(),
                        clip.name.c_str(), 100 * scored.accuracy, static_cast<long long>(scored.people), clip.voices,
                        scored.worstCrossing);
    }
    return kinds;
}

// What one table of kinds weighs for tuning: the mean accuracy, a wrong count costing as much as
// a tenth of a clip's accuracy, one voice split costing most.
double merit(const std::vector<std::pair<std::string, KindScore>>& kinds) {
    double total = 0;
    for (const auto& [name, kind] : kinds) {
        total += kind.accuracy / kind.clips;
        total -= 0.1 * (kind.clips - kind.rightCount) / kind.clips * (name == "one voice" ? 3 : 1);
    }
    return total;
}

int tune() {
    const auto bank = corvane::test::voiceBank(ClipHalf::tuning);
    if (!bank.why.empty()) {
        std::fprintf(stderr, "corvane-bench-diarizer: %s\n", bank.why.c_str());
        return 2;
    }
    const auto clips = corvane::test::clipSet(bank, ClipHalf::tuning);
    double bestMerit = -1e9;
    PlainVoices::Settings best;
    for (double link : {0.8, 0.9, 1.0})
        for (double penalty : {5.0, 8.0, 11.0})
            for (double least : {0.5, 0.6, 0.7}) {
                PlainVoices::Settings settings;
                settings.linkDistance = link;
                settings.penaltyWeight = penalty;
                settings.leastDifference = least;
                const auto kinds = scoreKinds(clips, settings, false);
                const double m = merit(kinds);
                std::printf("link %.2f penalty %.0f least %.2f:", link, penalty, least);
                for (const auto& [name, kind] : kinds)
                    std::printf("  %s %.1f %% (%d/%d)", name.c_str(), 100 * kind.accuracy / kind.clips, kind.rightCount,
                                kind.clips);
                std::printf("  merit %.3f\n", m);
                if (m > bestMerit) {
                    bestMerit = m;
                    best = settings;
                }
            }
    std::printf("best: link %.2f penalty %.0f least %.2f\n", best.linkDistance, best.penaltyWeight,
                best.leastDifference);
    return 0;
}

int table(ClipHalf half) {
    const auto bank = corvane::test::voiceBank(half);
    if (!bank.why.empty()) {
        std::fprintf(stderr, "corvane-bench-diarizer: %s\n", bank.why.c_str());
        return 2;
    }
    const auto kinds = scoreKinds(corvane::test::clipSet(bank, half), PlainVoices::Settings{}, true);
    std::printf(
        "| clips | accuracy | right number of people | longest run into another turn | "
        "processor per minute of audio |\n|---|---|---|---|---|\n");
    for (const auto& [name, kind] : kinds)
        std::printf("| %s | %.1f %% | %d of %d | %.2f s | %.3f s |\n", name.c_str(), 100 * kind.accuracy / kind.clips,
                    kind.rightCount, kind.clips, kind.worstCrossing, 60 * kind.processor / kind.audio);
    return 0;
}

// The plain feature's share of one core over ten minutes of two voices, change finding included.
bool plainCost() {
    const auto bank = corvane::test::voiceBank(ClipHalf::heldOut);
    if (!bank.why.empty()) {
        std::fprintf(stderr, "corvane-bench-diarizer: %s\n", bank.why.c_str());
        return false;
    }
    const auto clip = corvane::test::conversation(bank, {"cori", "john"}, 600, 230);
    const auto scored = corvane::test::hearPlain(clip, PlainVoices::Settings{});
    corvane::test::DiarizerCost cost;
    cost.processorSeconds = scored.processorSeconds;
    cost.audioSeconds = static_cast<double>(clip.audio.size()) / 16000.0;
    return report("ten minutes, two voices, plain voice feature", cost, 0.03);
}

// A recording (16 kHz mono 32-bit floats, headerless) heard by the plain feature as a call hears
// it, 100 ms at a time: the people found every ten seconds of audio, then each piece with its voice;
// with a distance, the linkage stops there instead, to see how near a recording's voices lie.
int stream(const char* path, std::optional<double> linkDistance) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> audio(bytes.size() / sizeof(float));
    std::memcpy(audio.data(), bytes.data(), audio.size() * sizeof(float));
    if (audio.empty()) {
        std::fprintf(stderr, "corvane-bench-diarizer: no samples in %s\n", path);
        return 2;
    }
    PlainVoices::Settings settings;
    if (linkDistance) settings.linkDistance = *linkDistance;
    PlainVoices voices(settings);
    const size_t piece = 1600;
    for (size_t at = 0; at < audio.size(); at += piece) {
        voices.append(std::span<const float>(audio).subspan(at, std::min(piece, audio.size() - at)));
        if ((at / piece + 1) % 100 == 0)
            std::printf("%6.0f s: %lld people, %zu pieces\n", static_cast<double>(at + piece) / 16000.0,
                        static_cast<long long>(voices.people()), voices.pieces().size());
    }
    voices.finish();
    std::printf("at the end: %lld people\n", static_cast<long long>(voices.people()));
    for (const auto& segment : voices.segments())
        std::printf("  %7.2f-%7.2f s  person %lld\n", segment.startSeconds, segment.endSeconds,
                    static_cast<long long>(segment.speakerIndex));
    return 0;
}

// How far from each change of voice of the tuning clips with no pause the nearest cut lies, in
// seconds (negative: the cut comes early), to see which changes the change finder places badly.
int changes() {
    const auto bank = corvane::test::voiceBank(ClipHalf::tuning);
    if (!bank.why.empty()) {
        std::fprintf(stderr, "corvane-bench-diarizer: %s\n", bank.why.c_str());
        return 2;
    }
    for (const auto& clip : corvane::test::clipSet(bank, ClipHalf::tuning)) {
        if (clip.kind != "no pause") continue;
        PlainVoices voices;
        voices.append(clip.audio);
        voices.finish();
        std::printf("%-16s", clip.name.c_str());
        for (size_t i = 1; i < clip.turns.size(); ++i) {
            const double change = clip.turns[i].start;
            double nearest = 1e9;
            for (const auto& piece : voices.pieces()) {
                const double cut = static_cast<double>(piece.first) * PlainVoices::frameSeconds;
                if (std::abs(cut - change) < std::abs(nearest)) nearest = cut - change;
            }
            std::printf(" %+.2f", nearest);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool buzzing = argc < 2, plain = argc < 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "buzzing") == 0) {
            buzzing = true;
        } else if (std::strcmp(argv[i], "plain") == 0) {
            plain = true;
        } else if (std::strcmp(argv[i], "tune") == 0) {
            return tune();
        } else if (std::strcmp(argv[i], "clips") == 0) {
            return table(ClipHalf::heldOut);
        } else if (std::strcmp(argv[i], "changes") == 0) {
            return changes();
        } else if (std::strcmp(argv[i], "tuning-clips") == 0) {
            return table(ClipHalf::tuning);
        } else if (std::strcmp(argv[i], "stream") == 0 && i + 1 < argc) {
            return stream(argv[i + 1], i + 2 < argc ? std::optional<double>(std::atof(argv[i + 2])) : std::nullopt);
        } else {
            std::fprintf(stderr,
                         "usage: corvane-bench-diarizer [buzzing|plain]... | tune | clips | tuning-clips | changes | "
                         "stream FILE [DISTANCE]\n");
            return 2;
        }
    }
    bool met = true;
    if (plain) met = plainCost() && met;
    if (buzzing)
        met = report("two hours, two buzzing voices, embedder", corvane::test::buzzingVoices(2 * 3600, true), 0.02) &&
              met;
    return met ? 0 : 1;
}
