#include "CorvaneDiarizer/VoiceEmbedder.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <tuple>

#include "CorvaneDiarizer/StoredRows.hpp"

namespace corvane {
namespace {

constexpr int64_t kEmbMel = DiarizerConfig::melFeatures;
constexpr int64_t kEmbDims = DiarizerConfig::preEncoderDims;
constexpr int64_t kEmbSlots = DiarizerConfig::numSpeakers;
constexpr int64_t kEmbSub = DiarizerConfig::subsamplingFactor;
constexpr int64_t kEmbUp = DiarizerConfig::upsampleFactor;
constexpr int64_t kEmbStats = VoiceEmbedder::statisticsDims;

size_t cell(int64_t row, int64_t width) { return static_cast<size_t>(row * width); }

bool isZeroRow(std::span<const float> row) {
    return std::all_of(row.begin(), row.end(), [](float v) { return v == 0.0f; });
}

struct EmbedderSlots {
    std::vector<double> sums = std::vector<double>(static_cast<size_t>(kEmbSlots * kEmbStats), 0.0);
    std::vector<double> raw = std::vector<double>(static_cast<size_t>(kEmbSlots * kEmbStats), 0.0);
    std::vector<int64_t> counts = std::vector<int64_t>(static_cast<size_t>(kEmbSlots), 0);

    void add(int64_t slot, const float* z, const float* r, double sign) {
        for (int64_t i = 0; i < kEmbStats; ++i) sums[cell(slot, kEmbStats) + static_cast<size_t>(i)] += sign * z[i];
        for (int64_t i = 0; i < kEmbStats; ++i) raw[cell(slot, kEmbStats) + static_cast<size_t>(i)] += sign * r[i];
        counts[static_cast<size_t>(slot)] += sign > 0 ? 1 : -1;
    }
    double cosine(int64_t slot, const float* z) const {
        double dot = 0, a = 0, b = 0;
        for (int64_t i = 0; i < kEmbStats; ++i) {
            const double c = sums[cell(slot, kEmbStats) + static_cast<size_t>(i)];
            dot += c * z[i];
            a += c * c;
            b += static_cast<double>(z[i]) * z[i];
        }
        if (a <= 0 || b <= 0) return 0;
        return dot / std::sqrt(a * b);
    }
    // The open slot of highest cosine, with that cosine; -1 when no slot is open.
    std::pair<int64_t, double> best(const float* z) const {
        int64_t slot = -1;
        double value = -std::numeric_limits<double>::infinity();
        for (int64_t k = 0; k < kEmbSlots; ++k) {
            if (counts[static_cast<size_t>(k)] <= 0) continue;
            const double c = cosine(k, z);
            if (c > value) {
                value = c;
                slot = k;
            }
        }
        return {slot, value};
    }
    // The root-mean-square distance of raw statistics `r` from the slot's mean.
    double distance(int64_t slot, const float* r) const {
        const double n = static_cast<double>(counts[static_cast<size_t>(slot)]);
        double sum = 0;
        for (int64_t i = 0; i < kEmbStats; ++i) {
            const double d = r[i] - raw[cell(slot, kEmbStats) + static_cast<size_t>(i)] / n;
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(kEmbStats));
    }
    double meanDistance(int64_t a, int64_t b) const {
        const double na = static_cast<double>(counts[static_cast<size_t>(a)]);
        const double nb = static_cast<double>(counts[static_cast<size_t>(b)]);
        double sum = 0;
        for (int64_t i = 0; i < kEmbStats; ++i) {
            const double d = raw[cell(a, kEmbStats) + static_cast<size_t>(i)] / na -
                             raw[cell(b, kEmbStats) + static_cast<size_t>(i)] / nb;
            sum += d * d;
        }
        return std::sqrt(sum / static_cast<double>(kEmbStats));
    }
    int64_t open() const {
        return std::count_if(counts.begin(), counts.end(), [](int64_t count) { return count > 0; });
    }
    int64_t firstFree() const {
        for (int64_t k = 0; k < kEmbSlots; ++k)
            if (counts[static_cast<size_t>(k)] <= 0) return k;
        return -1;
    }
};

// The cepstrum c1…c19 of every 10 ms frame: the DCT `dct` (coefficients × mel values) of its
// log-mel values.
std::vector<float> cepstraOf(std::span<const float> features, int64_t length, std::span<const float> dct) {
    constexpr int64_t coefficients = VoiceEmbedder::cepstralCoefficients;
    std::vector<float> cepstra(cell(length, coefficients));
    for (int64_t m = 0; m < length; ++m) {
        const float* logMel = features.data() + cell(m, kEmbMel);
        for (int64_t k = 0; k < coefficients; ++k) {
            const float* basis = dct.data() + cell(k, kEmbMel);
            float sum = 0;
            for (int64_t n = 0; n < kEmbMel; ++n) sum += basis[n] * logMel[n];
            cepstra[cell(m, coefficients) + static_cast<size_t>(k)] = sum;
        }
    }
    return cepstra;
}

// Which of a chunk's encoder frames hold a voice, and which of them have enough voice around
// them to open a slot.
struct FrameVoices {
    std::vector<bool> voiced;
    std::vector<bool> steady;
};

// Each of the first `frames` encoder frames with a voice: mean and spread of the voiced cepstra of
// the second around it, written into its row of `embeddings` (`width` rows).
FrameVoices describeFrames(const std::vector<float>& cepstra, const std::vector<bool>& voiced, int64_t length,
                           int64_t frames, int64_t width, std::vector<float>& embeddings) {
    constexpr int64_t coefficients = VoiceEmbedder::cepstralCoefficients;
    FrameVoices described{std::vector<bool>(static_cast<size_t>(width), false),
                          std::vector<bool>(static_cast<size_t>(width), false)};
    for (int64_t t = 0; t < frames; ++t) {
        int64_t voicedInFrame = 0;
        for (int64_t m = t * kEmbSub; m < std::min(length, (t + 1) * kEmbSub); ++m)
            voicedInFrame += voiced[static_cast<size_t>(m)];
        if (voicedInFrame == 0) continue;
        const int64_t centre = t * kEmbSub + kEmbSub / 2;
        const int64_t from = std::max<int64_t>(0, centre - VoiceEmbedder::statisticsFrames / 2);
        const int64_t to = std::min(length, centre + VoiceEmbedder::statisticsFrames / 2);
        double sums[coefficients] = {};
        double squares[coefficients] = {};
        int64_t n = 0;
        for (int64_t m = from; m < to; ++m) {
            if (!voiced[static_cast<size_t>(m)]) continue;
            ++n;
            for (int64_t k = 0; k < coefficients; ++k) {
                const double c = cepstra[cell(m, coefficients) + static_cast<size_t>(k)];
                sums[k] += c;
                squares[k] += c * c;
            }
        }
        float* row = embeddings.data() + cell(t, kEmbDims);
        for (int64_t k = 0; k < coefficients; ++k) {
            const double mean = sums[k] / static_cast<double>(n);
            row[k] = static_cast<float>(mean);
            row[coefficients + k] =
                static_cast<float>(std::sqrt(std::max(0.0, squares[k] / static_cast<double>(n) - mean * mean)));
        }
        described.voiced[static_cast<size_t>(t)] = true;
        if (n >= VoiceEmbedder::minWindowVoiced) described.steady[static_cast<size_t>(t)] = true;
    }
    return described;
}

// A stored cache or FIFO row with the slot it was given.
struct StoredRow {
    const float* values;
    int64_t slot;
};

// The stored rows [first, count) of `embs` that have a slot by `preds` and hold statistics.
void collectStored(std::vector<StoredRow>& stored, const std::vector<float>& embs, const std::vector<float>& preds,
                   int64_t count, int64_t first = 0) {
    for (int64_t i = std::max<int64_t>(first, 0);
         i < count && cell(i + 1, kEmbDims) <= embs.size() && cell(i + 1, kEmbSlots) <= preds.size(); ++i) {
        const float* values = embs.data() + cell(i, kEmbDims);
        const int64_t slot =
            StoredRows::strongestSlot(std::span<const float>(preds).subspan(cell(i, kEmbSlots), kEmbSlots));
        if (slot >= 0 && !isZeroRow(std::span<const float>(values, kEmbStats))) stored.push_back({values, slot});
    }
}

// The clustering of one chunk: the slots as the stored rows fill them, and the chunk's voiced
// frames (`fresh`) with their normalised statistics and the slot each is given.
struct ChunkClustering {
    const float* embeddings;  // the chunk's rows of statistics
    std::vector<int64_t> fresh;
    std::vector<std::vector<float>> zs;
    std::vector<int64_t> assigned;
    EmbedderSlots slots;
    double mean[kEmbStats] = {};
    double spread[kEmbStats] = {};

    // The normalised statistics of the stored rows heard a second or more before the chunk.
    std::vector<std::vector<float>> earlier;

    // `stored` begins with the `earlierRows` that lie a second or more before the chunk.
    ChunkClustering(const std::vector<StoredRow>& stored, size_t earlierRows, const std::vector<float>& chunkEmbeddings,
                    const std::vector<bool>& frameVoiced, int64_t width)
        : embeddings(chunkEmbeddings.data()) {
        for (int64_t t = 0; t < width; ++t)
            if (frameVoiced[static_cast<size_t>(t)]) fresh.push_back(t);
        normaliseOver(stored);
        earlier.reserve(earlierRows);
        for (size_t i = 0; i < stored.size(); ++i) {
            std::vector<float> z = normalised(stored[i].values);
            slots.add(stored[i].slot, z.data(), stored[i].values, 1);
            if (i < earlierRows) earlier.push_back(std::move(z));
        }
        zs.reserve(fresh.size());
        for (int64_t t : fresh) zs.push_back(normalised(embeddings + cell(t, kEmbDims)));
        assigned.assign(fresh.size(), -1);
    }

    const float* rowOf(size_t i) const { return embeddings + cell(fresh[i], kEmbDims); }

    // Normalised over the packed sequence, so the statistics weigh alike whatever their scale.
    void normaliseOver(const std::vector<StoredRow>& stored) {
        const auto everyRow = [&](auto&& visit) {
            for (const StoredRow& row : stored) visit(row.values);
            for (int64_t t : fresh) visit(embeddings + cell(t, kEmbDims));
        };
        const double rows = static_cast<double>(stored.size() + fresh.size());
        if (rows <= 0) return;
        everyRow([&](const float* v) {
            for (int64_t i = 0; i < kEmbStats; ++i) mean[i] += v[i];
        });
        for (double& m : mean) m /= rows;
        everyRow([&](const float* v) {
            for (int64_t i = 0; i < kEmbStats; ++i) spread[i] += (v[i] - mean[i]) * (v[i] - mean[i]);
        });
        for (double& s : spread) s = std::sqrt(s / rows) + 1e-6;
    }
    std::vector<float> normalised(const float* v) const {
        std::vector<float> z(static_cast<size_t>(kEmbStats));
        for (int64_t i = 0; i < kEmbStats; ++i)
            z[static_cast<size_t>(i)] = static_cast<float>((v[i] - mean[i]) / spread[i]);
        return z;
    }

    // Whether `newSlotNeighbours` frames heard a second or more before fresh frame `i` lie within
    // `newSlotNeighbour` of it: stored rows from before the chunk, or earlier frames of it.
    bool heardBefore(size_t i) const {
        const std::vector<float>& frame = zs[i];
        size_t near = 0;
        const auto counts = [&](const std::vector<float>& z) {
            double dot = 0, a = 0, b = 0;
            for (size_t k = 0; k < z.size(); ++k) {
                dot += static_cast<double>(z[k]) * frame[k];
                a += static_cast<double>(z[k]) * z[k];
                b += static_cast<double>(frame[k]) * frame[k];
            }
            if (a > 0 && b > 0 && dot / std::sqrt(a * b) >= VoiceEmbedder::newSlotNeighbour) ++near;
            return near >= VoiceEmbedder::newSlotNeighbours;
        };
        if (std::any_of(earlier.begin(), earlier.end(), counts)) return true;
        for (size_t j = 0; j < i && fresh[j] + VoiceEmbedder::neighbourGapFrames <= fresh[i]; ++j)
            if (counts(zs[j])) return true;
        return false;
    }

    // One pass in order, opening slots as new voices come.
    void openSlots(const std::vector<bool>& frameSteady) {
        for (size_t i = 0; i < fresh.size(); ++i) {
            const float* r = rowOf(i);
            auto [slot, cosine] = slots.best(zs[i].data());
            const bool steady = frameSteady[static_cast<size_t>(fresh[i])];
            const double opening = slots.open() >= 2 ? VoiceEmbedder::furtherSlotCosine : VoiceEmbedder::newSlotCosine;
            if (slot < 0 || (steady && cosine < opening && slots.distance(slot, r) > VoiceEmbedder::newSlotDistance &&
                             !heardBefore(i))) {
                const int64_t free = slots.firstFree();
                if (free >= 0) slot = free;
            }
            assigned[i] = slot;
            slots.add(slot, zs[i].data(), r, 1);
        }
    }
    // The slots that hold frames and no stored row: opened by this chunk.
    std::vector<int64_t> openedHere(const std::vector<StoredRow>& stored) const {
        std::vector<int64_t> opened;
        for (int64_t k = 0; k < kEmbSlots; ++k)
            if (slots.counts[static_cast<size_t>(k)] > 0 &&
                std::none_of(stored.begin(), stored.end(), [&](const StoredRow& row) { return row.slot == k; }))
                opened.push_back(k);
        return opened;
    }
    // Warm-up: a slot this chunk opened keeps its frames only once it has enough of them; fewer
    // were an odd stretch of one voice rather than a new one, and rejoin the nearest other slot.
    void warmUp(const std::vector<int64_t>& opened, bool anyOther) {
        for (int64_t k : opened) {
            if (!anyOther || slots.counts[static_cast<size_t>(k)] >= VoiceEmbedder::minSlotFrames) continue;
            for (size_t i = 0; i < fresh.size(); ++i)
                if (assigned[i] == k) slots.add(k, zs[i].data(), rowOf(i), -1);
            for (size_t i = 0; i < fresh.size(); ++i)
                if (assigned[i] == k) {
                    const int64_t best = slots.best(zs[i].data()).first;
                    const int64_t slot = best >= 0 ? best : k;
                    assigned[i] = slot;
                    slots.add(slot, zs[i].data(), rowOf(i), 1);
                }
        }
    }
    // A slot opened here whose voice lies as near another slot's as one voice's halves would is
    // that voice: its frames join it.
    void mergeNearSlots(const std::vector<int64_t>& opened) {
        for (int64_t k : opened) {
            if (slots.counts[static_cast<size_t>(k)] <= 0) continue;
            int64_t nearest = -1;
            double distance = VoiceEmbedder::mergeDistance;
            for (int64_t other = 0; other < kEmbSlots; ++other) {
                if (other == k || slots.counts[static_cast<size_t>(other)] <= 0) continue;
                const double d = slots.meanDistance(k, other);
                if (d < distance) {
                    distance = d;
                    nearest = other;
                }
            }
            if (nearest < 0) continue;
            for (size_t i = 0; i < fresh.size(); ++i)
                if (assigned[i] == k) {
                    const float* r = rowOf(i);
                    slots.add(k, zs[i].data(), r, -1);
                    slots.add(nearest, zs[i].data(), r, 1);
                    assigned[i] = nearest;
                }
        }
    }
    // One voice speaks a stretch of speech with no pause in it, unless another takes over in it:
    // each such run of the chunk's frames goes whole to the slot most of its frames chose (a run
    // that goes on from the stored rows' last one counting their slots too), or, where its two
    // parts each hold `minTurnFrames` that mostly chose one slot, a different one each, the parts
    // go to their own. Frames that mix the two voices in their statistics, about a second around
    // a change, may choose a slot of neither, and go with their part.
    void smoothRuns(const std::vector<int64_t>& carried) {
        size_t first = 0;
        while (first < fresh.size()) {
            size_t last = first;
            while (last + 1 < fresh.size() && fresh[last + 1] - fresh[last] <= VoiceEmbedder::runGapFrames) ++last;
            std::vector<double> before(static_cast<size_t>(kEmbSlots), 0.0);
            if (first == 0 && fresh[0] < VoiceEmbedder::runGapFrames)
                for (int64_t slot : carried) before[static_cast<size_t>(slot)] += 1;
            const auto [slot, split, next] = runSlots(first, last, std::move(before));
            for (size_t i = first; i <= last; ++i) give(i, i < split ? slot : next);
            first = last + 1;
        }
    }
    // The slot of frames [first, last] with `votes` already cast for the first; where two parts
    // are found, each of a voice of its own, the first part's slot, where the second begins, and
    // its slot.
    std::tuple<int64_t, size_t, int64_t> runSlots(size_t first, size_t last, std::vector<double> votes) const {
        const auto top = [](const std::vector<double>& v) {
            const auto at = std::max_element(v.begin(), v.end());
            return std::pair{static_cast<int64_t>(at - v.begin()), *at};
        };
        std::vector<double> after(static_cast<size_t>(kEmbSlots), 0.0);
        for (size_t i = first; i <= last; ++i) after[static_cast<size_t>(assigned[i])] += 1;
        std::vector<double> whole = votes;
        for (size_t k = 0; k < whole.size(); ++k) whole[k] += after[k];
        const int64_t majority = top(whole).first;
        std::tuple<int64_t, size_t, int64_t> best{majority, last + 1, majority};
        double bestAgreeing = 0;
        const auto part = static_cast<size_t>(VoiceEmbedder::minTurnFrames);
        double frames = std::accumulate(votes.begin(), votes.end(), 0.0);
        for (size_t split = first; split <= last; ++split) {
            if (split > first) {
                votes[static_cast<size_t>(assigned[split - 1])] += 1;
                after[static_cast<size_t>(assigned[split - 1])] -= 1;
                frames += 1;
            }
            if (split - first < part || last + 1 - split < part) continue;
            const auto [a, agreeA] = top(votes);
            const auto [b, agreeB] = top(after);
            const double rest = static_cast<double>(last + 1 - split);
            if (a == b || agreeA < VoiceEmbedder::turnAgreement * frames ||
                agreeB < VoiceEmbedder::turnAgreement * rest)
                continue;
            if (agreeA + agreeB > bestAgreeing) {
                bestAgreeing = agreeA + agreeB;
                best = {a, split, b};
            }
        }
        return best;
    }
    void give(size_t i, int64_t slot) {
        if (assigned[i] == slot) return;
        slots.add(assigned[i], zs[i].data(), rowOf(i), -1);
        assigned[i] = slot;
        slots.add(slot, zs[i].data(), rowOf(i), 1);
    }
    // The chunk's frames settle on the slots' final centroids.
    void settle() {
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < fresh.size(); ++i) {
                const float* r = rowOf(i);
                slots.add(assigned[i], zs[i].data(), r, -1);
                const int64_t slot = slots.best(zs[i].data()).first;
                assigned[i] = slot >= 0 ? slot : assigned[i];
                slots.add(assigned[i], zs[i].data(), r, 1);
            }
    }
};

// The slots of the stored FIFO's last run of voiced rows, when it reaches the FIFO's end: the
// speech the chunk may go on with.
std::vector<int64_t> carriedRun(const DiarizerStreamingState& state) {
    std::vector<int64_t> slots;
    int64_t gap = 0;
    for (int64_t i = state.fifoLength - 1; i >= 0; --i) {
        if (cell(i + 1, kEmbDims) > state.fifo.size() || cell(i + 1, kEmbSlots) > state.fifoPreds.size()) break;
        const float* values = state.fifo.data() + cell(i, kEmbDims);
        const int64_t slot =
            StoredRows::strongestSlot(std::span<const float>(state.fifoPreds).subspan(cell(i, kEmbSlots), kEmbSlots));
        if (slot < 0 || isZeroRow(std::span<const float>(values, kEmbStats))) {
            if (++gap >= VoiceEmbedder::runGapFrames) break;
            continue;
        }
        gap = 0;
        slots.push_back(slot);
    }
    return slots;
}

// The chunk's frames, from row `first`, are sure of their slot by their cosine; the high-resolution
// rows only where their 10 ms frame holds a voice.
void predictFresh(DiarizationModel::Output& out, const ChunkClustering& clustering, int64_t first, int64_t length,
                  const std::vector<bool>& voiced) {
    for (size_t i = 0; i < clustering.fresh.size(); ++i) {
        const int64_t t = clustering.fresh[i];
        const int64_t slot = clustering.assigned[i];
        const float cosine = static_cast<float>(std::max(0.0, clustering.slots.cosine(slot, clustering.zs[i].data())));
        const float p = 0.6f + 0.39f * cosine;
        out.predictions[cell(first + t, kEmbSlots) + static_cast<size_t>(slot)] = p;
        for (int64_t u = 0; u < kEmbUp; ++u) {
            const int64_t m = t * kEmbSub + u;
            if (m < length && voiced[static_cast<size_t>(m)])
                out.highResPredictions[cell((first + t) * kEmbUp + u, kEmbSlots) + static_cast<size_t>(slot)] = p;
        }
    }
}

}  // namespace

VoiceEmbedder::VoiceEmbedder()
    : dct_(static_cast<size_t>(cepstralCoefficients * kEmbMel)), silence_(static_cast<size_t>(kEmbDims), 0.0f) {
    const double pi = 3.14159265358979323846;
    for (int64_t k = 0; k < cepstralCoefficients; ++k)
        for (int64_t n = 0; n < kEmbMel; ++n)
            dct_[cell(k, kEmbMel) + static_cast<size_t>(n)] = static_cast<float>(std::cos(
                pi / static_cast<double>(kEmbMel) * (static_cast<double>(n) + 0.5) * static_cast<double>(k + 1)));
}

std::vector<bool> VoiceEmbedder::voicedFrames(std::span<const float> features, int64_t length) {
    std::vector<float> energy(static_cast<size_t>(std::max<int64_t>(length, 0)));
    float loudest = -std::numeric_limits<float>::infinity();
    for (int64_t m = 0; m < length; ++m) {
        float sum = 0;
        for (int64_t j = 0; j < kEmbMel; ++j) sum += features[cell(m, kEmbMel) + static_cast<size_t>(j)];
        energy[static_cast<size_t>(m)] = sum / static_cast<float>(kEmbMel);
        loudest = std::max(loudest, energy[static_cast<size_t>(m)]);
    }
    const float threshold = std::max(silenceFloor, loudest - silenceRange);
    std::vector<bool> voiced(energy.size());
    for (size_t m = 0; m < energy.size(); ++m) voiced[m] = energy[m] > threshold;
    return voiced;
}

DiarizationModel::Output VoiceEmbedder::runSplit(std::span<const float> chunk, int64_t chunkLength,
                                                 const DiarizerStreamingState& state, const DiarizerConfig& config) {
    const auto started = std::chrono::steady_clock::now();
    const int64_t w = config.chunkEncFrames();
    const int64_t packed = config.packedFrames();
    const int64_t lcache = state.spkcacheLength;
    const int64_t lfifo = state.fifoLength;
    const int64_t length =
        std::clamp<int64_t>(chunkLength, 0, std::min(w * kEmbSub, static_cast<int64_t>(chunk.size()) / kEmbMel));

    Output out;
    out.predictions.assign(cell(packed, kEmbSlots), 0.0f);
    out.highResPredictions.assign(cell(packed * kEmbUp, kEmbSlots), 0.0f);
    out.chunkEmbeddings.assign(cell(w, kEmbDims), 0.0f);
    out.chunkLength = (length + kEmbSub - 1) / kEmbSub;

    // Cepstra of every 10 ms frame, which frames hold a voice, and each encoder frame's statistics.
    const std::vector<bool> voiced = voicedFrames(chunk, length);
    const std::vector<float> cepstra = cepstraOf(chunk, length, dct_);
    const FrameVoices frames = describeFrames(cepstra, voiced, length, out.chunkLength, w, out.chunkEmbeddings);

    // The rows that take part: stored cache and FIFO rows with a slot, and the chunk's voiced frames.
    std::vector<StoredRow> stored;
    collectStored(stored, state.spkcache, state.spkcachePreds, lcache);
    // The FIFO's newest rows lie too close to the chunk to tell whether a voice was heard before.
    const int64_t apart = std::max<int64_t>(0, lfifo - neighbourGapFrames);
    collectStored(stored, state.fifo, state.fifoPreds, apart);
    const size_t earlierRows = stored.size();
    collectStored(stored, state.fifo, state.fifoPreds, lfifo, apart);
    ChunkClustering clustering(stored, earlierRows, out.chunkEmbeddings, frames.voiced, w);

    clustering.openSlots(frames.steady);
    const std::vector<int64_t> openedHere = clustering.openedHere(stored);
    clustering.warmUp(openedHere, !stored.empty() || openedHere.size() > 1);
    clustering.mergeNearSlots(openedHere);
    clustering.settle();
    clustering.smoothRuns(carriedRun(state));
    std::vector<int64_t> stillOpen;
    for (int64_t k : openedHere)
        if (clustering.slots.counts[static_cast<size_t>(k)] > 0) stillOpen.push_back(k);
    clustering.warmUp(stillOpen, !stored.empty() || stillOpen.size() > 1);
    clustering.mergeNearSlots(stillOpen);

    StoredRows::keep(out, state.spkcachePreds, lcache, 0);
    StoredRows::keep(out, state.fifoPreds, lfifo, lcache);
    predictFresh(out, clustering, lcache + lfifo, length, voiced);
    out.predictSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

}  // namespace corvane
