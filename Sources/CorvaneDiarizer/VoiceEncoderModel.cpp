#include "CorvaneDiarizer/VoiceEncoderModel.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "CorvaneDiarizer/DiarizerError.hpp"
#include "CorvaneDiarizer/StoredRows.hpp"
#include "CorvaneDiarizer/VoiceEmbedder.hpp"

namespace corvane {
namespace {

constexpr int64_t kDims = DiarizerConfig::preEncoderDims;
constexpr int64_t kSlots = DiarizerConfig::numSpeakers;
constexpr int64_t kSub = DiarizerConfig::subsamplingFactor;
constexpr int64_t kUp = DiarizerConfig::upsampleFactor;
constexpr int64_t kVoice = VoiceEncoder::dims;
static_assert(kVoice <= kDims, "a description fits an embedding row");

size_t slotCell(int64_t row, int64_t width) { return static_cast<size_t>(row * width); }

// Each slot's voice as the sum of its descriptions, and how many rows and windows made it.
struct Voices {
    std::vector<double> sums = std::vector<double>(static_cast<size_t>(kSlots * kVoice), 0.0);
    std::vector<double> weights = std::vector<double>(static_cast<size_t>(kSlots), 0.0);

    void add(int64_t slot, const float* description, double weight) {
        for (int64_t i = 0; i < kVoice; ++i)
            sums[slotCell(slot, kVoice) + static_cast<size_t>(i)] += weight * description[i];
        weights[static_cast<size_t>(slot)] += weight;
    }
    bool open(int64_t slot) const { return weights[static_cast<size_t>(slot)] > 1e-9; }
    double cosine(int64_t slot, const float* description) const {
        double dot = 0, a = 0, b = 0;
        for (int64_t i = 0; i < kVoice; ++i) {
            const double s = sums[slotCell(slot, kVoice) + static_cast<size_t>(i)];
            dot += s * description[i];
            a += s * s;
            b += static_cast<double>(description[i]) * description[i];
        }
        return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0.0;
    }
    // The cosine between two slots' voices.
    double between(int64_t a, int64_t b) const {
        double dot = 0, x = 0, y = 0;
        for (int64_t i = 0; i < kVoice; ++i) {
            const double p = sums[slotCell(a, kVoice) + static_cast<size_t>(i)];
            const double q = sums[slotCell(b, kVoice) + static_cast<size_t>(i)];
            dot += p * q;
            x += p * p;
            y += q * q;
        }
        return x > 0 && y > 0 ? dot / std::sqrt(x * y) : 0.0;
    }
    // The open slot nearest `description`, other than `except`, with its cosine; -1 when none.
    std::pair<int64_t, double> nearest(const float* description, int64_t except = -1) const {
        int64_t slot = -1;
        double value = -2;
        for (int64_t k = 0; k < kSlots; ++k) {
            if (k == except || !open(k)) continue;
            const double c = cosine(k, description);
            if (c > value) {
                value = c;
                slot = k;
            }
        }
        return {slot, value};
    }
    int64_t firstFree() const {
        for (int64_t k = 0; k < kSlots; ++k)
            if (!open(k)) return k;
        return -1;
    }
};

void addStoredVoices(Voices& voices, const std::vector<float>& rows, const std::vector<float>& preds, int64_t count) {
    for (int64_t i = 0; i < count && slotCell(i + 1, kDims) <= rows.size() && slotCell(i + 1, kSlots) <= preds.size();
         ++i) {
        const float* row = rows.data() + slotCell(i, kDims);
        const int64_t slot =
            StoredRows::strongestSlot(std::span<const float>(preds).subspan(slotCell(i, kSlots), kSlots));
        if (slot < 0 || std::all_of(row, row + kVoice, [](float v) { return v == 0.0f; })) continue;
        voices.add(slot, row, 1.0);
    }
}

}  // namespace

VoiceEncoderModel::VoiceEncoderModel(std::shared_ptr<const VoiceEncoder> encoder)
    : encoder_(std::move(encoder)), silence_(static_cast<size_t>(kDims), 0.0f) {
    if (!encoder_) throw DiarizerError(DiarizerError::Case::modelLoadFailed, "no voice encoder");
}

std::shared_ptr<DiarizationModel> VoiceEncoderModel::load(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / fileName;
    // Only a name that is not there at all is "no encoder": anything else in its place (a FIFO,
    // a folder) is the encoder's reader's to refuse with its reason.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        throw VoiceEncoderRefusal(file, "there is no such file");
    return std::make_shared<VoiceEncoderModel>(VoiceEncoder::load(file));
}

DiarizationModel::Output VoiceEncoderModel::runSplit(std::span<const float> chunk, int64_t chunkLength,
                                                     const DiarizerStreamingState& state,
                                                     const DiarizerConfig& config) {
    // Without the samples there is nothing to describe: the chunk gives no voice.
    return runSplitHearing(chunk, chunkLength, {}, state, config);
}

DiarizationModel::Output VoiceEncoderModel::runSplitHearing(std::span<const float> chunk, int64_t chunkLength,
                                                            std::span<const float> samples,
                                                            const DiarizerStreamingState& state,
                                                            const DiarizerConfig& config) {
    const auto started = std::chrono::steady_clock::now();
    const int64_t w = config.chunkEncFrames();
    const int64_t packed = config.packedFrames();
    const int64_t lcache = state.spkcacheLength;
    const int64_t lfifo = state.fifoLength;
    const int64_t melLength = std::clamp<int64_t>(
        chunkLength, 0, std::min(w * kSub, static_cast<int64_t>(chunk.size()) / DiarizerConfig::melFeatures));

    Output out;
    out.predictions.assign(slotCell(packed, kSlots), 0.0f);
    out.highResPredictions.assign(slotCell(packed * kUp, kSlots), 0.0f);
    out.chunkEmbeddings.assign(slotCell(w, kDims), 0.0f);
    out.chunkLength = (melLength + kSub - 1) / kSub;
    StoredRows::keep(out, state.spkcachePreds, lcache, 0);
    StoredRows::keep(out, state.fifoPreds, lfifo, lcache);

    // Which 10 ms frames hold a voice, by the same rule as the voice embedder's, and which windows
    // of the heard samples hold enough of it to describe.
    const std::vector<bool> voiced = VoiceEmbedder::voicedFrames(chunk, melLength);
    const int64_t heardFrames = std::min(melLength, static_cast<int64_t>(samples.size()) / VoiceEncoder::hopSamples);
    const int64_t frames = (heardFrames + kSub - 1) / kSub;
    const auto voicedIn = [&](int64_t from, int64_t to) {
        int64_t n = 0;
        for (int64_t m = from * kSub; m < std::min(melLength, to * kSub); ++m) n += voiced[static_cast<size_t>(m)];
        return n;
    };
    // The runs of speech between pauses, each described by windows of its own so that no window
    // hears two people across the pause between their turns: one window for a short run, else
    // windows every hop, the last ending with the run.
    struct Window {
        int64_t start = 0;  // encoder frames
        int64_t length = 0;
    };
    std::vector<Window> windows;
    for (int64_t t = 0; t < frames;) {
        if (voicedIn(t, t + 1) == 0) {
            ++t;
            continue;
        }
        int64_t end = t + 1;
        for (int64_t gap = 0; end + gap < frames && gap < VoiceEmbedder::runGapFrames;) {
            if (voicedIn(end + gap, end + gap + 1) > 0) {
                end += gap + 1;
                gap = 0;
            } else {
                ++gap;
            }
        }
        const int64_t length = end - t;
        if (length >= minRunFrames) {
            const int64_t span = std::min(windowEncoderFrames, length);
            for (int64_t s = t;; s += hopEncoderFrames) {
                const int64_t start = std::min(s, end - span);
                windows.push_back({start, span});
                if (start + span >= end) break;
            }
        }
        t = end;
    }
    std::vector<VoiceEncoder::Stretch> stretches;
    for (const Window& window : windows)
        stretches.push_back({window.start * kSub * VoiceEncoder::hopSamples, window.length * kSub});
    const std::vector<float> descriptions = encoder_->describeSamples(samples, stretches);
    const auto description = [&](size_t i) { return descriptions.data() + slotCell(static_cast<int64_t>(i), kVoice); };

    // Each voiced encoder frame takes the window around it whose middle lies nearest, or, in a run
    // too short for a window, the nearest window within a hop.
    std::vector<int64_t> windowOf(static_cast<size_t>(w), -1);
    for (int64_t t = 0; t < frames; ++t) {
        if (voicedIn(t, t + 1) == 0) continue;
        int64_t best = -1;
        std::pair<int64_t, double> nearest;
        for (size_t i = 0; i < windows.size(); ++i) {
            const Window& window = windows[i];
            const int64_t outside = std::max<int64_t>({0, window.start - t, t + 1 - (window.start + window.length)});
            const double centre = std::abs(static_cast<double>(window.start) + window.length / 2.0 - (t + 0.5));
            const std::pair<int64_t, double> distance{outside, centre};
            if (best < 0 || distance < nearest) {
                best = static_cast<int64_t>(i);
                nearest = distance;
            }
        }
        if (best >= 0 && nearest.first <= hopEncoderFrames) windowOf[static_cast<size_t>(t)] = best;
    }
    std::vector<double> framesOfWindow(windows.size(), 0.0);
    for (int64_t window : windowOf)
        if (window >= 0) framesOfWindow[static_cast<size_t>(window)] += 1;

    // The voices heard so far, from the stored rows; then each window in order joins the nearest
    // voice or opens a slot.
    Voices voices;
    addStoredVoices(voices, state.spkcache, state.spkcachePreds, lcache);
    addStoredVoices(voices, state.fifo, state.fifoPreds, lfifo);
    std::vector<bool> storedOpen(static_cast<size_t>(kSlots));
    for (int64_t k = 0; k < kSlots; ++k) storedOpen[static_cast<size_t>(k)] = voices.open(k);
    std::vector<int64_t> slotOf(windows.size(), -1);
    for (size_t i = 0; i < windows.size(); ++i) {
        if (framesOfWindow[i] <= 0) continue;
        // The slot the window lies nearest by how far it clears the slot's bar: the mean of a few
        // windows lies further from the voice's next window than the mean of many does.
        int64_t slot = -1;
        double clearance = 0;
        for (int64_t k = 0; k < kSlots; ++k) {
            if (!voices.open(k)) continue;
            const bool young = voices.weights[static_cast<size_t>(k)] < static_cast<double>(youngFrames);
            const double bar = young ? youngVoice : sameVoice;
            const double clears = voices.cosine(k, description(i)) - bar;
            if (slot < 0 || clears > clearance) {
                slot = k;
                clearance = clears;
            }
        }
        if (slot < 0 || clearance < 0) {
            const int64_t free = voices.firstFree();
            if (free >= 0) slot = free;
        }
        slotOf[i] = slot;
        voices.add(slot, description(i), framesOfWindow[i]);
    }
    // A slot opened here with too few windows was an odd stretch of a voice heard already, or a
    // voice heard for too short a time to count: it joins the nearest other voice.
    for (int64_t k = 0; k < kSlots; ++k) {
        if (storedOpen[static_cast<size_t>(k)] || !voices.open(k)) continue;
        if (voices.weights[static_cast<size_t>(k)] >= static_cast<double>(minSlotFrames)) continue;
        for (size_t i = 0; i < slotOf.size(); ++i) {
            if (slotOf[i] != k) continue;
            voices.add(k, description(i), -framesOfWindow[i]);
            const int64_t other = voices.nearest(description(i), k).first;
            if (other < 0) {
                voices.add(k, description(i), framesOfWindow[i]);
                continue;
            }
            slotOf[i] = other;
            voices.add(other, description(i), framesOfWindow[i]);
        }
    }

    // Two slots whose voices lie as near as one voice's own stretches do are one voice split
    // between them (a voice first heard in a few words, then at length): the lighter one's
    // windows of this chunk join the heavier.
    std::vector<bool> joined(static_cast<size_t>(kSlots), false);
    for (;;) {
        int64_t a = -1, b = -1;
        double nearest = oneVoice;
        for (int64_t x = 0; x < kSlots; ++x)
            for (int64_t y = x + 1; y < kSlots; ++y) {
                if (!voices.open(x) || !voices.open(y) || joined[static_cast<size_t>(x)] ||
                    joined[static_cast<size_t>(y)])
                    continue;
                const double c = voices.between(x, y);
                if (c >= nearest) {
                    nearest = c;
                    a = x;
                    b = y;
                }
            }
        if (a < 0) break;
        // A slot opened here joins the one stored, whose number was shown already; of two stored
        // ones the lighter joins the heavier.
        const bool aStored = storedOpen[static_cast<size_t>(a)], bStored = storedOpen[static_cast<size_t>(b)];
        if (aStored == bStored ? voices.weights[static_cast<size_t>(a)] < voices.weights[static_cast<size_t>(b)]
                               : bStored)
            std::swap(a, b);
        for (size_t i = 0; i < slotOf.size(); ++i)
            if (slotOf[i] == b) {
                voices.add(b, description(i), -framesOfWindow[i]);
                voices.add(a, description(i), framesOfWindow[i]);
                slotOf[i] = a;
            }
        joined[static_cast<size_t>(b)] = true;
    }

    const int64_t first = lcache + lfifo;
    for (int64_t t = 0; t < frames; ++t) {
        const int64_t window = windowOf[static_cast<size_t>(t)];
        if (window < 0) continue;
        const int64_t slot = slotOf[static_cast<size_t>(window)];
        if (slot < 0) continue;
        std::copy_n(description(static_cast<size_t>(window)), kVoice, out.chunkEmbeddings.data() + slotCell(t, kDims));
        const double cosine = std::max(0.0, voices.cosine(slot, description(static_cast<size_t>(window))));
        const float p = static_cast<float>(0.6 + 0.39 * cosine);
        out.predictions[slotCell(first + t, kSlots) + static_cast<size_t>(slot)] = p;
        for (int64_t u = 0; u < kUp; ++u) {
            const int64_t m = t * kSub + u;
            if (m < melLength && voiced[static_cast<size_t>(m)])
                out.highResPredictions[slotCell((first + t) * kUp + u, kSlots) + static_cast<size_t>(slot)] = p;
        }
    }
    out.predictSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return out;
}

}  // namespace corvane
