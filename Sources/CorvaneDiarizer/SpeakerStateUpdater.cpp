/*
 * Carries a diarizer's streaming state from one chunk to the next and returns the chunk's own
 * fine-grained probabilities. The update joins the FIFO's frames with the chunk's new ones, moves
 * the oldest out when they no longer fit or nothing new came, and appends those to the speaker
 * cache. When the cache would overflow, its frames and the moved ones are scored per speaker,
 * boosted and ranked, and the best are kept beside slots of a fixed silence embedding. The methods
 * are const and change only the state passed in, so calls for one stream must follow its chunk
 * order.
 */
#include "CorvaneDiarizer/SpeakerStateUpdater.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "CorvaneDiarizer/DiarizerError.hpp"

namespace corvane {
namespace {

constexpr float kLn2 = 0.6931472f;
// Marks a frame ruled out for a speaker. Adding a finite boost leaves it at minus infinity, so no
// later step can bring the frame back.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// Gives both the offset of a row's first value in a row-major array and the number of values in
// that many rows. Arguments must not be negative, as the product would wrap to a huge size.
size_t at(int64_t row, int64_t width) { return static_cast<size_t>(row * width); }

void needs(bool holds, const char* what) {
    if (!holds) throw DiarizerError(DiarizerError::Case::invalidState, what);
}

// Drops the fraction towards zero, so 33.9 gives 33 and -0.5 gives 0. The range is checked first
// because casting a NaN, an infinity or a value beyond int64_t is undefined behaviour.
int64_t wholePart(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw DiarizerError(DiarizerError::Case::invalidState, "a cache share is not a finite whole number");
    return static_cast<int64_t>(value);
}

// With a positive threshold the result is never zero or negative, which keeps the logarithms taken
// of it finite.
float clipped(float value, float threshold) {
    return std::min(std::max(value, threshold), std::numeric_limits<float>::max());
}

}  // namespace

SpeakerStateUpdater::SpeakerStateUpdater(DiarizerConfig config, std::vector<float> silenceEmbedding)
    : config_(std::move(config)), silenceEmbedding_(std::move(silenceEmbedding)) {}

// The speaker's own log(1 - p) is in the silence sum and is subtracted again, so clipping aside
// the score is log p plus log(1 - p) of every other speaker plus ln 2. It is above zero when the
// chance of this speaker talking alone exceeds one half: for 0.9 beside 0.1 it is about 0.48, for
// 0.9 beside 0.9 about -1.72. Overlapped speech therefore ranks low.
std::vector<float> SpeakerStateUpdater::logPredScores(std::span<const float> preds, int64_t frameCount) const {
    const int64_t s = config_.numSpeakers;
    const float t = config_.predScoreThreshold;
    std::vector<float> scores(at(frameCount, s));
    for (int64_t i = 0; i < frameCount; ++i) {
        float silence = 0;
        for (int64_t j = 0; j < s; ++j)
            silence += std::log(clipped(1.0f - preds[at(i, s) + static_cast<size_t>(j)], t));
        for (int64_t k = 0; k < s; ++k) {
            const float p = preds[at(i, s) + static_cast<size_t>(k)];
            scores[at(i, s) + static_cast<size_t>(k)] =
                std::log(clipped(p, t)) - std::log(clipped(1.0f - p, t)) + silence + kLn2;
        }
    }
    return scores;
}

// Rules out frames where the speaker is probably not talking and, for a speaker with enough
// positive scores, the overlapped ones too. A speaker with fewer than minPosScores keeps the
// overlapped frames, so that someone rarely heard alone still has candidates.
void SpeakerStateUpdater::disableLowScores(std::span<const float> preds, std::vector<float>& scores, int64_t frameCount,
                                           int64_t minPosScores) const {
    const int64_t s = config_.numSpeakers;
    std::vector<int64_t> positives(static_cast<size_t>(s), 0);
    for (int64_t i = 0; i < frameCount; ++i)
        for (int64_t k = 0; k < s; ++k)
            if (preds[at(i, s) + static_cast<size_t>(k)] > 0.5f && scores[at(i, s) + static_cast<size_t>(k)] > 0)
                ++positives[static_cast<size_t>(k)];
    // Needs the finished counts: whether a frame at the start is dropped depends on positives
    // found anywhere up to the end.
    for (int64_t i = 0; i < frameCount; ++i)
        for (int64_t k = 0; k < s; ++k) {
            float& score = scores[at(i, s) + static_cast<size_t>(k)];
            if (preds[at(i, s) + static_cast<size_t>(k)] <= 0.5f)
                score = kMinusInfinity;
            else if (score <= 0 && positives[static_cast<size_t>(k)] >= minPosScores)
                score = kMinusInfinity;
        }
}

// Raises each speaker's k best frames by scaleFactor times ln 2, ranking each speaker separately
// so that one with low scores also gets frames lifted. Ruled-out frames take no place, so fewer
// than k may be raised.
void SpeakerStateUpdater::boostTopKScores(std::vector<float>& scores, int64_t frameCount, int64_t k,
                                          float scaleFactor) const {
    if (k <= 0 || frameCount <= 0) return;
    const int64_t s = config_.numSpeakers;
    const auto keep = static_cast<size_t>(std::min(k, frameCount));
    std::vector<int64_t> kept;  // frames, highest score first; ties keep the earlier frame ahead
    kept.reserve(keep + 1);
    for (int64_t speaker = 0; speaker < s; ++speaker) {
        kept.clear();
        auto score = [&](int64_t frame) { return scores[at(frame, s) + static_cast<size_t>(speaker)]; };
        for (int64_t frame = 0; frame < frameCount; ++frame) {
            const float value = score(frame);
            if (value == kMinusInfinity) continue;
            if (kept.size() == keep && !(value > score(kept.back()))) continue;
            auto place = std::find_if(kept.begin(), kept.end(), [&](int64_t other) { return value > score(other); });
            kept.insert(place, frame);
            if (kept.size() > keep) kept.pop_back();
        }
        // Raised only once the speaker's ranking is complete, because the lambda reads the live
        // scores and an earlier change would disturb the comparisons.
        for (int64_t frame : kept) scores[at(frame, s) + static_cast<size_t>(speaker)] += scaleFactor * kLn2;
    }
}

// Picks the k best speaker-and-frame pairs over all speakers and returns exactly k slots, ordered
// by speaker and then by time. A frame that ranks for two speakers fills two slots.
SpeakerStateUpdater::TopK SpeakerStateUpdater::topKIndices(const std::vector<float>& scores, int64_t frameCount,
                                                           int64_t k) const {
    const int64_t s = config_.numSpeakers;
    const int64_t total = frameCount * s;
    const auto keep = static_cast<size_t>(std::max<int64_t>(0, std::min(total, k)));
    auto flatScore = [&](int64_t flat) {
        // Flat indices run through all frames of one speaker before the next, unlike the scores,
        // which are stored frame by frame. With 10 frames, flat index 23 is speaker 2, frame 3.
        const int64_t speaker = flat / frameCount;
        const int64_t frame = flat % frameCount;
        return scores[at(frame, s) + static_cast<size_t>(speaker)];
    };
    std::vector<int64_t> kept;  // flat indices, highest first; equal scores keep the smaller index ahead
    kept.reserve(keep + 1);
    for (int64_t flat = 0; flat < total && keep > 0; ++flat) {
        const float value = flatScore(flat);
        if (kept.size() == keep && !(value > flatScore(kept.back()))) continue;
        auto place = std::find_if(kept.begin(), kept.end(), [&](int64_t other) { return value > flatScore(other); });
        kept.insert(place, flat);
        if (kept.size() > keep) kept.pop_back();
    }
    // Slots start out as maxIndex, which means empty, so no real flat index may equal it. Picks
    // scored minus infinity stay empty as well.
    std::vector<int64_t> slots(static_cast<size_t>(std::max<int64_t>(k, 0)), DiarizerConfig::maxIndex);
    for (size_t slot = 0; slot < kept.size(); ++slot)
        if (flatScore(kept[slot]) != kMinusInfinity) slots[slot] = kept[slot];
    std::sort(slots.begin(), slots.end());
    TopK result{std::vector<int64_t>(slots.size(), 0), std::vector<bool>(slots.size(), false)};
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        if (slots[slot] == DiarizerConfig::maxIndex) {
            result.isDisabled[slot] = true;
            continue;
        }
        const int64_t frame = slots[slot] % frameCount;
        // The last spkcacheSilFramesPerSpk rows are the silence rows the caller appended. They
        // have no embedding behind them, so their slots are flagged rather than given a row to
        // copy.
        if (frame >= frameCount - config_.spkcacheSilFramesPerSpk)
            result.isDisabled[slot] = true;
        else
            result.indices[slot] = frame;
    }
    return result;
}

// Reduces frameCount rows to exactly spkcacheLen rows. The order matters: ruling out comes before
// boosting, so boosts go only to usable frames, and the silence rows come last, so they take no
// boost meant for speech.
SpeakerStateUpdater::Compressed SpeakerStateUpdater::compressSpkcache(std::span<const float> embs,
                                                                      std::span<const float> preds,
                                                                      int64_t frameCount) const {
    const int64_t s = config_.numSpeakers;
    const int64_t d = DiarizerConfig::preEncoderDims;
    const int64_t c = config_.spkcacheLen;
    needs(s > 0, "no speakers to keep frames for");
    // Each speaker's even share of the cache, less its silence slots. With 188 rows, 4 speakers
    // and 3 silence frames it is 47 - 3 = 44, and a rate of 0.75 then gives 33 frames.
    const double budget = static_cast<double>(c / s - config_.spkcacheSilFramesPerSpk);
    const int64_t strong = wholePart(static_cast<double>(config_.strongBoostRate) * budget);
    const int64_t weak = wholePart(static_cast<double>(config_.weakBoostRate) * budget);
    const int64_t minimum = wholePart(static_cast<double>(config_.minPosScoresRate) * budget);

    std::vector<float> scores = logPredScores(preds, frameCount);
    disableLowScores(preds, scores, frameCount, minimum);
    // Rows from index c on are the newest, since the caller puts the cache before the frames
    // leaving the FIFO. The bonus helps them against older frames.
    if (config_.scoresBoostLatest > 0 && frameCount > c)
        for (int64_t i = c; i < frameCount; ++i)
            for (int64_t k = 0; k < s; ++k) {
                float& score = scores[at(i, s) + static_cast<size_t>(k)];
                if (score != kMinusInfinity) score += config_.scoresBoostLatest;
            }
    boostTopKScores(scores, frameCount, strong, 2.0f);
    // Ranks the scores already raised by the strong boost, so a frame chosen both times gains 3 ln
    // 2, about 2.08, in all.
    boostTopKScores(scores, frameCount, weak, 1.0f);
    const int64_t scored = frameCount + config_.spkcacheSilFramesPerSpk;
    // Infinite scores win slots ahead of any real frame, giving each speaker its silence rows as
    // long as they all fit in c. Being the last frames of each speaker's flat range, they land
    // after that speaker's speech once the slots are sorted.
    scores.resize(at(scored, s), std::numeric_limits<float>::infinity());
    const TopK chosen = topKIndices(scores, scored, c);

    // Predictions start at zero and stay so for silence slots, which then count as nobody talking
    // when the cache is next compressed.
    Compressed out{std::vector<float>(at(c, d)), std::vector<float>(at(c, s), 0.0f)};
    for (int64_t j = 0; j < c; ++j) {
        if (chosen.isDisabled[static_cast<size_t>(j)]) {
            std::copy_n(silenceEmbedding_.begin(), d, out.embeddings.begin() + static_cast<std::ptrdiff_t>(at(j, d)));
            continue;
        }
        const int64_t row = chosen.indices[static_cast<size_t>(j)];
        std::copy_n(embs.begin() + static_cast<std::ptrdiff_t>(at(row, d)), d,
                    out.embeddings.begin() + static_cast<std::ptrdiff_t>(at(j, d)));
        std::copy_n(preds.begin() + static_cast<std::ptrdiff_t>(at(row, s)), s,
                    out.predictions.begin() + static_cast<std::ptrdiff_t>(at(j, s)));
    }
    return out;
}

// The predictions must be packed without gaps as cache, FIFO, left context, then new frames, using
// the lengths the state held before this call. Those lengths are read into locals first because
// the state is overwritten before the result is cut out.
DiarizerChunkResult SpeakerStateUpdater::update(DiarizerStreamingState& state, std::span<const float> chunkEmbeddings,
                                                int64_t chunkEncLength, std::span<const float> predictions,
                                                std::span<const float> highResPredictions, int64_t lc,
                                                int64_t rc) const {
    const int64_t s = config_.numSpeakers;
    const int64_t d = DiarizerConfig::preEncoderDims;
    const int64_t u = DiarizerConfig::upsampleFactor;
    const int64_t w = config_.chunkEncFrames();
    const int64_t c = config_.spkcacheLen;
    const int64_t f = config_.fifoLen;
    const int64_t lcache = state.spkcacheLength;
    const int64_t lfifo = state.fifoLength;

    needs(s > 0, "no speakers in the configuration");
    needs(lc >= 0 && rc >= 0 && lc + rc <= w, "the context does not fit the chunk window");
    needs(lcache >= 0 && lcache <= c && lfifo >= 0 && lfifo <= f, "the cache or FIFO length is out of range");
    // The arrays stay at full capacity whatever they hold; the two length fields tell how many
    // leading rows are valid.
    needs(state.spkcache.size() == at(c, d) && state.spkcachePreds.size() == at(c, s) &&
              state.fifo.size() == at(f, d) && state.fifoPreds.size() == at(f, s) &&
              silenceEmbedding_.size() >= static_cast<size_t>(d),
          "the state's arrays are not the configured sizes");
    // New frames exclude both contexts. With a window of 8 and a context of 1 each side, a full
    // chunk gives 6, a chunk of length 5 gives 4, and one of length 1 gives none. The check on lc
    // + rc above keeps the upper bound from falling below zero, which std::clamp requires.
    const int64_t core = std::clamp<int64_t>(chunkEncLength - lc, 0, w - lc - rc);
    const int64_t chunkRows = lcache + lfifo + lc + core;
    needs(chunkEmbeddings.size() >= at(lc + core, d), "the chunk embeddings are shorter than the window");
    needs(predictions.size() >= at(chunkRows, s), "the predictions are shorter than the packed rows");
    needs(highResPredictions.size() >= at(chunkRows * u, s), "the 10 ms predictions are shorter than the packed rows");

    // The FIFO candidate: the old FIFO frames with the model's newest predictions for them, then the
    // chunk's new frames.
    const int64_t k = lfifo + core;
    std::vector<float> candidateEmbs(at(k, d));
    std::vector<float> candidatePreds(at(k, s));
    std::copy_n(state.fifo.begin(), at(lfifo, d), candidateEmbs.begin());
    std::copy_n(chunkEmbeddings.begin() + static_cast<std::ptrdiff_t>(at(lc, d)), at(core, d),
                candidateEmbs.begin() + static_cast<std::ptrdiff_t>(at(lfifo, d)));
    std::copy_n(predictions.begin() + static_cast<std::ptrdiff_t>(at(lcache, s)), at(lfifo, s), candidatePreds.begin());
    std::copy_n(predictions.begin() + static_cast<std::ptrdiff_t>(at(lcache + lfifo + lc, s)), at(core, s),
                candidatePreds.begin() + static_cast<std::ptrdiff_t>(at(lfifo, s)));

    // With no new frames the whole FIFO is flushed to the cache. Otherwise frames leave only on
    // overflow, at least k - f of them so that the rest fits. With f = 40 and k = 46, a period of
    // 20 moves 20 and leaves 26, while a period of 2 still moves 6.
    int64_t pop = 0;
    if (core == 0)
        pop = lfifo;
    else if (k > f)
        pop = std::min(std::max(config_.spkcacheUpdatePeriod, k - f), k);

    // The old contents already live in the candidate arrays, so clearing loses nothing and leaves
    // zeros behind the last valid row.
    std::fill(state.fifo.begin(), state.fifo.end(), 0.0f);
    std::fill(state.fifoPreds.begin(), state.fifoPreds.end(), 0.0f);
    std::copy(candidateEmbs.begin() + static_cast<std::ptrdiff_t>(at(pop, d)), candidateEmbs.end(), state.fifo.begin());
    std::copy(candidatePreds.begin() + static_cast<std::ptrdiff_t>(at(pop, s)), candidatePreds.end(),
              state.fifoPreds.begin());
    state.fifoLength = k - pop;

    // An exact fit is still appended. Once compressed, the cache is full, so any later move of
    // frames takes the other branch.
    if (lcache + pop <= c) {
        if (pop > 0) {
            std::copy_n(candidateEmbs.begin(), at(pop, d),
                        state.spkcache.begin() + static_cast<std::ptrdiff_t>(at(lcache, d)));
            std::copy_n(candidatePreds.begin(), at(pop, s),
                        state.spkcachePreds.begin() + static_cast<std::ptrdiff_t>(at(lcache, s)));
            state.spkcacheLength = lcache + pop;
        }
    } else {
        const int64_t n = lcache + pop;
        std::vector<float> embs(at(n, d));
        std::vector<float> preds(at(n, s));
        std::copy_n(state.spkcache.begin(), at(lcache, d), embs.begin());
        std::copy_n(candidateEmbs.begin(), at(pop, d), embs.begin() + static_cast<std::ptrdiff_t>(at(lcache, d)));
        // Until the first compression the cache frames are scored with the model's current
        // predictions for them; after it, with the predictions the compression kept.
        const auto& cachePreds = state.spkcacheCompressed ? std::span<const float>(state.spkcachePreds) : predictions;
        std::copy_n(cachePreds.begin(), at(lcache, s), preds.begin());
        std::copy_n(candidatePreds.begin(), at(pop, s), preds.begin() + static_cast<std::ptrdiff_t>(at(lcache, s)));
        Compressed compressed = compressSpkcache(embs, preds, n);
        state.spkcache = std::move(compressed.embeddings);
        state.spkcachePreds = std::move(compressed.predictions);
        state.spkcacheLength = c;
        state.spkcacheCompressed = true;
    }

    DiarizerChunkResult result;
    // Skips the cache, FIFO and left context, each coarse row being u fine rows. With no new
    // frames the result is empty.
    const auto first = highResPredictions.begin() + static_cast<std::ptrdiff_t>(at((lcache + lfifo + lc) * u, s));
    result.probabilities.assign(first, first + static_cast<std::ptrdiff_t>(at(core * u, s)));
    result.frameCount = core * u;
    result.numSpeakers = s;
    return result;
}

}  // namespace corvane
