#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "CorvaneDiarizer/DiarizationModel.hpp"

namespace corvane {

// What our own model (the voice embedder) reads of the speaker cache and FIFO rows it is handed: each row's slot, and
// its predictions kept as they were stored.
namespace StoredRows {

// The slot a stored row was given: its strongest of `numSpeakers` predictions above one half, else
// -1.
int64_t strongestSlot(std::span<const float> preds);

// The first `count` rows of stored predictions `preds` into the output's predictions at the encoder
// rate and at 10 ms, from packed row `offset` on.
void keep(DiarizationModel::Output& out, const std::vector<float>& preds, int64_t count, int64_t offset);

}  // namespace StoredRows
}  // namespace corvane
