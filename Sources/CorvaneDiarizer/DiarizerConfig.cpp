/*
 * Keeps the named chunking presets in one table that both the factory functions and the lookup by
 * name read. A configuration in turn fixes the buffer sizes of the streaming state, which is
 * allocated in full at the start and filled later.
 */
#include "CorvaneDiarizer/DiarizerConfig.hpp"

#include <array>

namespace corvane {
namespace {

// A plain literal type, so that the table can be constexpr; DiarizerConfig has no constexpr
// constructor.
struct PresetRow {
    std::string_view name;
    int64_t chunkLen;
    int64_t chunkLeftContext;
    int64_t chunkRightContext;
    int64_t fifoLen;
    int64_t spkcacheLen;
    int64_t spkcacheUpdatePeriod;

    DiarizerConfig config() const {
        // Passed by position: the six values share one type, so a swapped pair would still
        // compile.
        return {chunkLen, chunkLeftContext, chunkRightContext, fifoLen, spkcacheLen, spkcacheUpdatePeriod};
    }
};

// Lengths are in encoder frames of 80 ms. "low" has a core of 9 and a right context of 4: chunks
// of 0.72 s, a latency of 13 × 0.08 = 1.04 s, and 264 + 264 + 13 = 541 packed frames.
constexpr std::array kPresets{
    PresetRow{"offline", 340, 0, 40, 40, 264, 300},
    PresetRow{"low", 9, 0, 4, 264, 264, 222},
    PresetRow{"verylow", 6, 0, 2, 264, 264, 222},
    PresetRow{"ultra", 3, 0, 1, 264, 264, 222},
    PresetRow{"fast", 9, 0, 4, 40, 264, 40},
    PresetRow{"efficient", 48, 0, 4, 264, 264, 222},
    PresetRow{"fast24", 24, 0, 4, 40, 264, 40},
    PresetRow{"fast32", 32, 0, 4, 40, 264, 40},
    PresetRow{"fast128", 128, 0, 4, 40, 264, 40},
    PresetRow{"fast32-split", 32, 0, 4, 40, 264, 40},
    PresetRow{"fast32-split-w8a8", 32, 0, 4, 40, 264, 40},
    PresetRow{"c128-split", 128, 0, 4, 40, 264, 40},
    PresetRow{"c128-split-w8a8", 128, 0, 4, 40, 264, 40},
    PresetRow{"c192-split", 192, 0, 4, 40, 264, 40},
    PresetRow{"c256-split", 256, 0, 4, 40, 264, 40},
};

DiarizerConfig row(std::string_view name) {
    for (const PresetRow& preset : kPresets)
        if (preset.name == name) return preset.config();
    return kPresets.front().config();  // not reached: every caller names a row of the table
}

}  // namespace

// Sets the lengths only; the thresholds and boost rates keep their defaults from the class.
DiarizerConfig::DiarizerConfig(int64_t chunkLen, int64_t chunkLeftContext, int64_t chunkRightContext, int64_t fifoLen,
                               int64_t spkcacheLen, int64_t spkcacheUpdatePeriod)
    : chunkLen(chunkLen),
      chunkLeftContext(chunkLeftContext),
      chunkRightContext(chunkRightContext),
      fifoLen(fifoLen),
      spkcacheLen(spkcacheLen),
      spkcacheUpdatePeriod(spkcacheUpdatePeriod) {}

DiarizerConfig DiarizerConfig::offline() { return row("offline"); }
DiarizerConfig DiarizerConfig::low() { return row("low"); }
DiarizerConfig DiarizerConfig::veryLow() { return row("verylow"); }
DiarizerConfig DiarizerConfig::ultraLow() { return row("ultra"); }
DiarizerConfig DiarizerConfig::fast() { return row("fast"); }
DiarizerConfig DiarizerConfig::efficient() { return row("efficient"); }
DiarizerConfig DiarizerConfig::fast24() { return row("fast24"); }
DiarizerConfig DiarizerConfig::fast32() { return row("fast32"); }
DiarizerConfig DiarizerConfig::fast128() { return row("fast128"); }

// The match is exact and case-sensitive.
std::optional<DiarizerConfig> DiarizerConfig::preset(std::string_view name) {
    for (const PresetRow& row : kPresets)
        if (row.name == name) return row.config();
    return std::nullopt;
}

// Buffers get their full capacity in zeros while both lengths start at 0, so the lengths, not the
// vector sizes, tell how many rows are valid. For "fast" the cache holds 264 × 512 = 135168 floats
// and the FIFO 40 × 512 = 20480.
DiarizerStreamingState::DiarizerStreamingState(const DiarizerConfig& config)
    : spkcache(static_cast<size_t>(config.spkcacheLen * DiarizerConfig::preEncoderDims), 0.0f),
      spkcachePreds(static_cast<size_t>(config.spkcacheLen * DiarizerConfig::numSpeakers), 0.0f),
      fifo(static_cast<size_t>(config.fifoLen * DiarizerConfig::preEncoderDims), 0.0f),
      fifoPreds(static_cast<size_t>(config.fifoLen * DiarizerConfig::numSpeakers), 0.0f) {}

}  // namespace corvane
