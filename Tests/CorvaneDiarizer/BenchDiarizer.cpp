// The diarizer's processor share of the audio it hears, for scripts/bench-diarizer: two hours of
// two buzzing voices heard by the built-in voice embedder, and ten minutes of real speech heard by
// the trained speaker encoder. Each figure is printed beside its goal; the exit status is 1 when a
// goal is missed and 2 when a run could not be made. Not a test: a busy machine stretches these.
//
//   corvane-bench-diarizer [buzzing|speech]...      (default: both)

#include <cstdio>
#include <cstring>
#include <string>

#include "DiarizerCostRuns.hpp"
#include "Support/VoiceEncoderFile.hpp"

namespace {

// Prints the figure beside its goal and answers whether it meets it.
bool report(const char* what, const corvane::test::DiarizerCost& cost, double goal) {
    const double share = cost.processorShare();
    const bool met = share < goal;
    std::printf("%-44s %8.1f s of processor for %6.0f s of audio: %6.3f %%  (goal < %.0f %%)  %s\n", what,
                cost.processorSeconds.value_or(0), cost.audioSeconds, 100 * share, 100 * goal, met ? "ok" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    bool buzzing = argc < 2, speech = argc < 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "buzzing") == 0) {
            buzzing = true;
        } else if (std::strcmp(argv[i], "speech") == 0) {
            speech = true;
        } else {
            std::fprintf(stderr, "usage: corvane-bench-diarizer [buzzing|speech]...\n");
            return 2;
        }
    }
    bool met = true;
    if (buzzing)
        met = report("two hours, two buzzing voices, embedder", corvane::test::buzzingVoices(2 * 3600, true), 0.02) &&
              met;
    if (speech) {
        const corvane::test::VoiceEncoderFolder found = corvane::test::voiceEncoderFolder();
        if (!found) {
            std::fprintf(stderr, "corvane-bench-diarizer: no speaker encoder: %s\n", found.why.c_str());
            return 2;
        }
        std::string why;
        const auto cost = corvane::test::speechToTheEncoder(found.folder, 600, true, &why);
        if (!cost) {
            std::fprintf(stderr, "corvane-bench-diarizer: %s\n", why.c_str());
            return 2;
        }
        met = report("ten minutes of speech, trained encoder", *cost, 0.03) && met;
    }
    return met ? 0 : 1;
}
