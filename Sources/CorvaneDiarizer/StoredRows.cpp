/*
 * Finds the slot a stored row belongs to, and copies stored predictions unchanged into a model
 * output, once per encoder row and repeated for each of its 10 ms rows.
 */
#include "CorvaneDiarizer/StoredRows.hpp"

#include <algorithm>

namespace corvane::StoredRows {

int64_t strongestSlot(std::span<const float> preds) {
    int64_t best = -1;
    // The comparison is strict, so exactly 0.5 gives no slot, the lower index wins a tie and NaN
    // is passed over.
    float value = 0.5f;
    const auto slots = std::min<size_t>(preds.size(), static_cast<size_t>(DiarizerConfig::numSpeakers));
    for (size_t k = 0; k < slots; ++k)
        if (preds[k] > value) {
            value = preds[k];
            best = static_cast<int64_t>(k);
        }
    return best;
}

void keep(DiarizationModel::Output& out, const std::vector<float>& preds, int64_t count, int64_t offset) {
    constexpr int64_t slots = DiarizerConfig::numSpeakers;
    constexpr int64_t up = DiarizerConfig::upsampleFactor;
    const auto at = [](int64_t row) { return static_cast<std::ptrdiff_t>(row * slots); };
    // Stops before a row `preds` does not hold in full.
    for (int64_t i = 0; i < count && static_cast<size_t>(at(i + 1)) <= preds.size(); ++i) {
        const auto from = preds.begin() + at(i);
        std::copy_n(from, slots, out.predictions.begin() + at(offset + i));
        for (int64_t u = 0; u < up; ++u)
            std::copy_n(from, slots, out.highResPredictions.begin() + at((offset + i) * up + u));
    }
}

}  // namespace corvane::StoredRows
