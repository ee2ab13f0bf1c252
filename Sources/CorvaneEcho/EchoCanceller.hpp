#pragma once

#include <array>
#include <vector>

#include "CorvaneEcho/EchoFFT.hpp"
#include "CorvaneEcho/FrequencyBins.hpp"

namespace corvane::echo {

// Removes from the microphone what the speakers played, one block of 256 samples at a time: a
// partitioned-block frequency-domain adaptive filter (16 partitions of 256 taps) run as a learning
// filter and a used filter, guards against a filter that makes the microphone louder, and a
// per-bin residual suppressor whose output, by overlap-add, is the cleaned previous block.
// Not safe for use from two threads at once; the owner serialises every call.
class EchoCanceller {
public:
    static constexpr int blockSize = 256;
    static constexpr int partitions = 16;
    // The power ratio of 0.048 dB: a bin's residual ratio rises by at most 3 dB per second.
    static constexpr float ratioRise = 1.0111138f;

    EchoCanceller();

    // mic, reference and output each hold exactly 256 samples.
    void process(const float* mic, const float* reference, float* output);
    // Forgets the echo path; the suppressor's frame history, gains, sums and counters stay.
    void forgetTheRoom();
    // Puts the echo path in use aside, as the room it has learnt.
    void rememberTheRoom();
    // The reference is about to jump to another delay behind the microphone: forgets the speakers'
    // recent blocks and takes up the room put aside (its shape is that of a room moved as a whole),
    // else keeps the echo path as it is.
    void moveTheRoom();

    // How the last block's prediction met the microphone before any guard acted on it: their
    // product and the prediction's energy, and the energy of what was left. A filter that knows the
    // room predicts a part of what the microphone took, the first two near equal, whatever else the
    // room adds; one whose room moved predicts sound that is not there, and the product falls
    // towards nothing.
    struct Fit {
        float product = 0;
        float predicted = 0;
        float left = 0;
        bool operator==(const Fit&) const = default;
    };
    Fit lastFit() const { return fit_; }

    double heard() const { return heard_; }
    double leftAfterFilter() const { return leftAfterFilter_; }
    double leftAfterAll() const { return leftAfterAll_; }
    // The same two sums over about the last second the speakers played, older blocks fading: how
    // well the echo is taken out now, which the sums since the start hide for as long as the
    // seconds before the room was found weigh in them.
    double recentlyHeard() const { return recentlyHeard_; }
    double recentlyLeft() const { return recentlyLeft_; }
    int wipes() const { return wipes_; }
    int passedThrough() const { return passedThrough_; }

    // Read back by the tests.
    struct Energies {
        float mic, used, learning, slowMic, slowUsed, slowLearning;
    };
    Energies energies() const { return {micEnergy_, usedEnergy_, learningEnergy_, slowMic_, slowUsed_, slowLearning_}; }
    const std::vector<FrequencyBins>& learningFilter() const { return learning_; }
    const std::vector<FrequencyBins>& usedFilter() const { return used_; }
    const std::vector<float>& gain() const { return gain_; }
    const std::vector<float>& residualRatio() const { return residualRatio_; }
    const std::vector<float>& overlap() const { return overlap_; }

private:
    void predict(const std::vector<FrequencyBins>& filter, float* prediction);
    void learn(const float* leftover);
    void suppress(const float* prediction, const float* leftover, bool speakersPlayed, float* output);
    void windowed(const float* first, const float* second, FrequencyBins& into, bool keepTop);

    static constexpr int n_ = blockSize;
    EchoFFT fft_{2 * blockSize};
    std::vector<FrequencyBins> history_;
    std::vector<float> previousReference_;
    std::vector<FrequencyBins> learning_;
    std::vector<FrequencyBins> used_;
    std::vector<FrequencyBins> remembered_;
    std::vector<float> referencePower_;
    float micEnergy_ = 0, usedEnergy_ = 0, learningEnergy_ = 0;
    float slowMic_ = 0, slowUsed_ = 0, slowLearning_ = 0;
    std::vector<float> leftoverPower_, predictionPower_;
    FrequencyBins cross_{blockSize};
    std::vector<float> residualRatio_;
    std::vector<float> previousPrediction_, previousLeftover_;
    std::vector<float> overlap_;
    std::vector<float> window_;
    std::vector<float> frame_, time_;
    FrequencyBins echoBins_{blockSize}, work_{blockSize}, work2_{blockSize}, predictionBins_{blockSize},
        leftoverBins_{blockSize};
    std::vector<float> power_, step_;
    std::vector<float> gain_;
    double heard_ = 0, leftAfterFilter_ = 0, leftAfterAll_ = 0;
    double recentlyHeard_ = 0, recentlyLeft_ = 0;
    int wipes_ = 0;
    int passedThrough_ = 0;
    Fit fit_;
    // The block's predictions and leftovers (the only per-block arrays), kept to avoid allocating.
    std::vector<float> usedPrediction_, usedLeftover_, learningPrediction_, learningLeftover_;
    std::vector<float> prediction_, leftover_;
};

}  // namespace corvane::echo
