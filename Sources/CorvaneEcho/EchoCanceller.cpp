/*
 * Takes the speakers' sound out of the microphone in two stages: a linear filter split over past
 * blocks, then a gain for each frequency bin on what the filter leaves. Two sets of weights run on
 * one history of reference spectra: `learning_` adapts while the speakers play, and process()
 * copies it to `used_` when it does better. Blocks must come in order, since history, energies and
 * overlap carry over between calls. The stages share scratch buffers, so their order within a
 * block matters.
 */
#include "CorvaneEcho/EchoCanceller.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace corvane::echo {

namespace {

constexpr int N = EchoCanceller::blockSize;
constexpr int frameSize = 2 * N;
// Powers under this are silence: kept at exactly 0, they never decay through the slow range of
// the smallest floats.
constexpr float smallestPower = 1e-30f;
// The recent sums fade with a time constant of a second of blocks (62.5 at 16 kHz).
constexpr double recentKeep = 1.0 - 1.0 / 62.5;
// 120 dB: a prediction weaker than this against the leftover is none.
constexpr float minimumShare = 1e-12f;

float flushed(float value) { return std::abs(value) < smallestPower ? 0.0f : value; }

float energy(const float* x) {
    float sum = 0;
    for (int i = 0; i < N; ++i) sum += x[i] * x[i];
    return sum;
}

void clear(std::vector<FrequencyBins>& bins) {
    for (auto& s : bins) s.zero();
}

void copy(const std::vector<FrequencyBins>& from, std::vector<FrequencyBins>& to) {
    for (std::size_t k = 0; k < from.size(); ++k) {
        to[k].real = from[k].real;
        to[k].imag = from[k].imag;
    }
}

}  // namespace

EchoCanceller::EchoCanceller()
    : history_(partitions, FrequencyBins(N)),
      previousReference_(N, 0.0f),
      learning_(partitions, FrequencyBins(N)),
      used_(partitions, FrequencyBins(N)),
      referencePower_(N, 0.0f),
      leftoverPower_(N, 0.0f),
      predictionPower_(N, 0.0f),
      residualRatio_(N, 1.0f),
      previousPrediction_(N, 0.0f),
      previousLeftover_(N, 0.0f),
      overlap_(N, 0.0f),
      window_(frameSize),
      frame_(frameSize, 0.0f),
      time_(frameSize, 0.0f),
      power_(N, 0.0f),
      step_(N, 0.0f),
      gain_(N, 1.0f),
      usedPrediction_(N),
      usedLeftover_(N),
      learningPrediction_(N),
      learningLeftover_(N),
      prediction_(N),
      leftover_(N) {
    // The sine window is applied before and after the FFT, so points N apart weigh in as sin² +
    // cos² = 1 and overlap-add restores a frame whose gains are 1.
    for (int j = 0; j < frameSize; ++j) window_[std::size_t(j)] = float(std::sin(std::numbers::pi * j / frameSize));
}

// Each pointer holds N samples. `output` may be the `mic` buffer, as both inputs are last read
// before suppress() writes. The sound comes out one block late: this call's frame completes the
// previous block's leftover.
void EchoCanceller::process(const float* mic, const float* reference, float* output) {
    const float R = energy(reference);
    const bool speakersPlayed = R / float(N) > 1e-8f;

    // The oldest bins are reused for the newest frame.
    std::rotate(history_.rbegin(), history_.rbegin() + 1, history_.rend());
    // history_[0] becomes the spectrum of the last block and this one together, as overlap-save
    // needs; history_[k] is the same from k blocks ago.
    std::copy(previousReference_.begin(), previousReference_.end(), frame_.begin());
    std::copy(reference, reference + N, frame_.begin() + N);
    std::copy(reference, reference + N, previousReference_.begin());
    fft_.forward(frame_.data(), history_[0], false);

    predict(used_, usedPrediction_.data());
    for (int i = 0; i < N; ++i) usedLeftover_[std::size_t(i)] = mic[i] - usedPrediction_[std::size_t(i)];
    predict(learning_, learningPrediction_.data());
    for (int i = 0; i < N; ++i) learningLeftover_[std::size_t(i)] = mic[i] - learningPrediction_[std::size_t(i)];

    // Both leftovers are taken before this step, so the comparison below judges weights on a block
    // they have not learned from. In silence the reference power would sink and the step size
    // swell, hence the condition.
    if (speakersPlayed) learn(learningLeftover_.data());

    const float Em = energy(mic);
    const float Eu = energy(usedLeftover_.data());
    const float El = energy(learningLeftover_.data());
    const float slowKeep = 0.95f;
    const float slowTake = 1.0f - slowKeep;
    micEnergy_ = 0.6f * micEnergy_ + 0.4f * Em;
    usedEnergy_ = 0.6f * usedEnergy_ + 0.4f * Eu;
    learningEnergy_ = 0.6f * learningEnergy_ + 0.4f * El;
    slowMic_ = slowKeep * slowMic_ + slowTake * Em;
    slowLearning_ = slowKeep * slowLearning_ + slowTake * El;

    // The learning filter must beat the used one by 15 % and the bare mic too. Against a used
    // energy of 1.0, 0.8 can be copied, 0.9 changes nothing, and only above 4.0 can it be set back
    // to the used weights.
    if (learningEnergy_ < 0.85f * usedEnergy_ && learningEnergy_ < micEnergy_ && slowLearning_ <= slowMic_) {
        copy(learning_, used_);
        usedEnergy_ = learningEnergy_;
        prediction_ = learningPrediction_;
        leftover_ = learningLeftover_;
    } else {
        prediction_ = usedPrediction_;
        leftover_ = usedLeftover_;
        if (learningEnergy_ > 4.0f * usedEnergy_ && learningEnergy_ > micEnergy_) {
            copy(used_, learning_);
            learningEnergy_ = usedEnergy_;
            slowLearning_ = slowUsed_;
        }
    }
    slowUsed_ = slowKeep * slowUsed_ + slowTake * energy(leftover_.data());
    fit_.product = 0;
    for (int i = 0; i < N; ++i) fit_.product += mic[i] * prediction_[std::size_t(i)];
    fit_.predicted = energy(prediction_.data());
    fit_.left = energy(leftover_.data());

    // A filter whose leftover averages a quarter over the mic adds sound, so it starts again from
    // zero. Its averages restart at the mic's, which is what a zero filter leaves; the old excess
    // would wipe it again next block.
    if (slowLearning_ > 1.25f * slowMic_) {
        clear(learning_);
        learningEnergy_ = micEnergy_;
        slowLearning_ = slowMic_;
        ++wipes_;
    }
    if (slowUsed_ > 1.25f * slowMic_) {
        clear(used_);
        usedEnergy_ = micEnergy_;
        slowUsed_ = slowMic_;
        ++wipes_;
    }

    // The wipes act on later blocks; this one is judged alone. If subtraction made it louder, the
    // suppressor gets the mic itself and a zero prediction.
    if (energy(leftover_.data()) > 1.25f * Em) {
        std::copy(mic, mic + N, leftover_.begin());
        std::fill(prediction_.begin(), prediction_.end(), 0.0f);
        ++passedThrough_;
    }

    suppress(prediction_.data(), leftover_.data(), speakersPlayed, output);

    if (speakersPlayed) {
        heard_ += double(Em);
        leftAfterFilter_ += double(energy(leftover_.data()));
        const double left = double(energy(output));
        leftAfterAll_ += left;
        recentlyHeard_ = recentlyHeard_ * recentKeep + double(Em);
        recentlyLeft_ = recentlyLeft_ * recentKeep + left;
    }
}

// Filter part k multiplies the reference spectrum of k blocks ago and the products add up, so
// history_[0] must already hold the current block.
void EchoCanceller::predict(const std::vector<FrequencyBins>& filter, float* prediction) {
    echoBins_.zero();
    float* __restrict er = echoBins_.real.data();
    float* __restrict ei = echoBins_.imag.data();
    for (int k = 0; k < partitions; ++k) {
        const float* __restrict fr = filter[std::size_t(k)].real.data();
        const float* __restrict fi = filter[std::size_t(k)].imag.data();
        const float* __restrict hr = history_[std::size_t(k)].real.data();
        const float* __restrict hi = history_[std::size_t(k)].imag.data();
        for (int b = 0; b < N; ++b) {
            er[b] += fr[b] * hr[b] - fi[b] * hi[b];
            ei[b] += fr[b] * hi[b] + fi[b] * hr[b];
        }
    }
    fft_.inverse(echoBins_, time_.data());
    // Overlap-save: the second half is the valid part of the circular convolution.
    std::copy(time_.begin() + N, time_.end(), prediction);
}

void EchoCanceller::learn(const float* leftover) {
    float* power = power_.data();
    float* step = step_.data();
    float* referencePower = referencePower_.data();
    std::fill(power_.begin(), power_.end(), 0.0f);
    for (const auto& h : history_) {
        const float* hr = h.real.data();
        const float* hi = h.imag.data();
        for (int b = 0; b < N; ++b) power[b] += hr[b] * hr[b] + hi[b] * hi[b];
    }
    float sum = 0;
    for (int b = 0; b < N; ++b) sum += power[b];
    const float m = sum / float(N);
    // Dividing by each bin's own reference power lets loud and quiet bands learn at a like speed.
    // The 1 % of the mean bounds a nearly empty bin: with m = 1 and no power there, the step is
    // about 0.5 / 0.01 = 50.
    for (int b = 0; b < N; ++b) {
        referencePower[b] = 0.7f * referencePower[b] + 0.3f * power[b];
        step[b] = 0.5f / (referencePower[b] + 0.01f * m + 1e-9f);
    }
    // Zeros fill the half that predict() throws away, so only valid samples steer the weights.
    // leftoverBins_ is borrowed here; suppress() refills it later in the block.
    std::fill(frame_.begin(), frame_.begin() + N, 0.0f);
    std::copy(leftover, leftover + N, frame_.begin() + N);
    fft_.forward(frame_.data(), leftoverBins_, false);
    const float* er = leftoverBins_.real.data();
    const float* ei = leftoverBins_.imag.data();
    for (int k = 0; k < partitions; ++k) {
        const float* hr = history_[std::size_t(k)].real.data();
        const float* hi = history_[std::size_t(k)].imag.data();
        float* gr = work_.real.data();
        float* gi = work_.imag.data();
        for (int b = 0; b < N; ++b) {
            // conj(h)·e, scaled by the bin's step.
            gr[b] = (hr[b] * er[b] + hi[b] * ei[b]) * step[b];
            gi[b] = (hr[b] * ei[b] - hi[b] * er[b]) * step[b];
        }
        fft_.inverse(work_, time_.data());
        // The gradient constraint: only the first half of the taps may change.
        std::fill(time_.begin() + N, time_.end(), 0.0f);
        fft_.forward(time_.data(), work2_, false);
        float* fr = learning_[std::size_t(k)].real.data();
        float* fi = learning_[std::size_t(k)].imag.data();
        const float* wr = work2_.real.data();
        const float* wi = work2_.imag.data();
        for (int b = 0; b < N; ++b) {
            fr[b] += wr[b];
            fi[b] += wi[b];
        }
    }
}

void EchoCanceller::windowed(const float* first, const float* second, FrequencyBins& into, bool keepTop) {
    for (int i = 0; i < N; ++i) {
        frame_[std::size_t(i)] = first[i] * window_[std::size_t(i)];
        frame_[std::size_t(i + N)] = second[i] * window_[std::size_t(i + N)];
    }
    fft_.forward(frame_.data(), into, keepTop);
}

void EchoCanceller::suppress(const float* prediction, const float* leftover, bool speakersPlayed, float* output) {
    FrequencyBins& P = predictionBins_;
    FrequencyBins& L = leftoverBins_;
    windowed(previousPrediction_.data(), prediction, P, false);
    windowed(previousLeftover_.data(), leftover, L, true);
    std::copy(prediction, prediction + N, previousPrediction_.begin());
    std::copy(leftover, leftover + N, previousLeftover_.begin());

    // With keepTop the top bin travels in the imaginary part of bin 0. It is lifted out so that it
    // does not count in bin 0's powers, and put back, with its neighbour's gain, before the
    // inverse.
    const float top = L.imag[0];
    L.imag[0] = 0.0f;

    const float keep = 0.8f;
    const float take = 1.0f - keep;
    float* lre = L.real.data();
    float* lim = L.imag.data();
    const float* pre = P.real.data();
    const float* pim = P.imag.data();
    float* lp = leftoverPower_.data();
    float* pp = predictionPower_.data();
    float* cre = cross_.real.data();
    float* cim = cross_.imag.data();
    float* ratio = residualRatio_.data();
    float* gain = gain_.data();
    for (int b = 0; b < N; ++b) {
        lp[b] = flushed(keep * lp[b] + take * (lre[b] * lre[b] + lim[b] * lim[b]));
        pp[b] = flushed(keep * pp[b] + take * (pre[b] * pre[b] + pim[b] * pim[b]));
        // conj(P)·L, averaged over blocks like the powers: without that averaging the coherence
        // below would come out as 1 for unrelated signals too.
        cre[b] = flushed(keep * cre[b] + take * (pre[b] * lre[b] + pim[b] * lim[b]));
        cim[b] = flushed(keep * cim[b] + take * (pre[b] * lim[b] - pim[b] * lre[b]));
    }
    for (int b = 0; b < N; ++b) {
        const float Lp = lp[b];
        const float Pp = pp[b];
        // A prediction this far under the leftover holds no echo worth taking out. Without this
        // bound, seconds of silent speakers let the prediction's power sink towards the smallest
        // floats, where Lp·Pp and the cross power both round to 0 and the coherence turns 0/0:
        // every sample after it would be no number until the speakers play again.
        if (Lp > 0 && Pp > minimumShare * Lp) {
            // In double: the product of two small powers must not round to 0.
            const double cross = double(cre[b]) * cre[b] + double(cim[b]) * cim[b];
            const auto coherence = float(std::min(cross / (double(Lp) * double(Pp)), 1.0));
            const float share = std::max((coherence - 0.15f) / 0.85f, 0.0f);
            // Tracks how much leftover remains per unit of prediction. A fall is followed at once,
            // a rise at most by the factor ratioRise a block, so a near voice lifting Lp is not
            // quickly taken for echo.
            if (speakersPlayed) ratio[b] = std::min(std::min(Lp / Pp, ratio[b] * ratioRise), 1.0f);
            // The larger of two estimates wins. With Lp = 1, Pp = 2, a ratio of 0.1 and a share of
            // 0.2, the echo is max(0.2, 0.6) = 0.6 and the gain 0.4; the floor of 0.03 is about
            // -30 dB.
            const float echo = std::max(Lp * share, 3.0f * ratio[b] * Pp);
            gain[b] = std::max(1.0f - echo / Lp, 0.03f);
        } else {
            gain[b] = 1.0f;
        }
    }
    for (int b = 0; b < N; ++b) {
        lre[b] *= gain[b];
        lim[b] *= gain[b];
    }
    lim[0] = top * gain[N - 1];
    fft_.inverse(L, time_.data());
    for (int i = 0; i < N; ++i) {
        output[i] = overlap_[std::size_t(i)] + time_[std::size_t(i)] * window_[std::size_t(i)];
        overlap_[std::size_t(i)] = time_[std::size_t(i + N)] * window_[std::size_t(i + N)];
    }
}

// previousLeftover_ and overlap_ stay, so the block in flight still comes out, and remembered_
// stays for moveTheRoom().
void EchoCanceller::forgetTheRoom() {
    clear(history_);
    clear(learning_);
    clear(used_);
    std::fill(previousReference_.begin(), previousReference_.end(), 0.0f);
    std::fill(referencePower_.begin(), referencePower_.end(), 0.0f);
    std::fill(residualRatio_.begin(), residualRatio_.end(), 1.0f);
    micEnergy_ = usedEnergy_ = learningEnergy_ = 0;
    slowMic_ = slowUsed_ = slowLearning_ = 0;
    fit_ = {};
}

// Saves the used weights, not the learning ones. Until the first call remembered_ is empty, which
// moveTheRoom() takes as nothing to restore.
void EchoCanceller::rememberTheRoom() {
    remembered_.resize(used_.size(), FrequencyBins(N));
    copy(used_, remembered_);
}

// Drops the reference history and energies but, unlike forgetTheRoom(), keeps weights: both
// filters return to the remembered ones, or stay as they are if none were saved. The residual
// ratios carry over too.
void EchoCanceller::moveTheRoom() {
    clear(history_);
    std::fill(previousReference_.begin(), previousReference_.end(), 0.0f);
    if (!remembered_.empty()) {
        copy(remembered_, used_);
        copy(remembered_, learning_);
    }
    micEnergy_ = usedEnergy_ = learningEnergy_ = 0;
    slowMic_ = slowUsed_ = slowLearning_ = 0;
    fit_ = {};
}

}  // namespace corvane::echo
