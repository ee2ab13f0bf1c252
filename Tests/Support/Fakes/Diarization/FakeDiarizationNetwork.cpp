/*
 * Computes the scripted answers from the mask input alone, once per packed row and once at eight
 * rows per packed row. Each call is recorded first, then may fail, and only then produces its
 * outputs. An output goes either into the caller's backing or into a newly built array in the
 * returned map, and both ways share the same fill step.
 */
#include "Support/Fakes/Diarization/FakeDiarizationNetwork.hpp"

#include <cstring>
#include <stdexcept>

namespace corvane::test {

std::map<std::string, NetworkArray> FakeDiarizationNetwork::predict(
    const std::map<std::string, const NetworkArray*>& inputs, const std::map<std::string, NetworkArray*>& backings) {
    Run run;
    for (const auto& [name, array] : inputs) run.inputs[name] = *array;
    run.withBackings = !backings.empty();
    runs.push_back(run);
    // Only calls with backings use up the count: at 1, the first such call throws and the next
    // succeeds. The failed call is already in `runs`.
    if (!backings.empty() && failuresWithBackings > 0) {
        --failuresWithBackings;
        throw std::runtime_error("the backings are not supported");
    }
    const NetworkArray& mask = *inputs.at("output_mask");
    const int64_t t = mask.shape[1] - (rowShort ? 1 : 0);
    std::map<std::string, NetworkArray> outputs;
    for (const auto& [name, up] : {std::pair<std::string, int64_t>{"speaker_preds", 1}, {"speaker_preds_10ms", 8}}) {
        const auto backing = backings.find(name);
        // An output written to its backing is left out of the returned map; with `writeBackings`
        // off it is returned even though a backing was bound.
        if (backing != backings.end() && writeBackings) {
            fill(*backing->second, mask, up, 0);
            continue;
        }
        NetworkArray array;
        array.type = returnedType;
        array.shape = {1, t * up, 8};
        // Strides count elements, not bytes: t = 2, up = 8 and a padding of 2 give shape {1, 16,
        // 8} and strides {160, 10, 1}. The 0xff bytes left in the padding read as NaN in float32,
        // so a reader that ignores the strides gets visibly wrong values.
        array.strides = {t * up * (8 + rowPadding), 8 + rowPadding, 1};
        array.data.assign(static_cast<size_t>(t * up * (8 + rowPadding)) * NetworkArray::elementBytes(returnedType),
                          std::byte{0xff});
        fill(array, mask, up, rowPadding);
        outputs[name] = std::move(array);
    }
    return outputs;
}

void FakeDiarizationNetwork::fill(NetworkArray& array, const NetworkArray& mask, int64_t up, int64_t padding) {
    const int64_t rows = array.shape[1];
    const float* maskValues = reinterpret_cast<const float*>(mask.data.data());
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t k = 0; k < 8; ++k) {
            // Integer division maps output rows to packed rows: with up = 8, rows 8 to 15 all take
            // packed row 1.
            const float value = maskValues[r / up] * answer(r / up, k);
            const size_t at = static_cast<size_t>(r * (8 + padding) + k);
            put(array, at, value);
        }
}
void FakeDiarizationNetwork::put(NetworkArray& array, size_t at, float value) {
    switch (array.type) {
        case NetworkArray::Type::float16: {
            const uint16_t half = floatToHalf(value);
            std::memcpy(array.data.data() + at * 2, &half, 2);
            break;
        }
        case NetworkArray::Type::float32:
            std::memcpy(array.data.data() + at * 4, &value, 4);
            break;
        case NetworkArray::Type::float64: {
            const double wide = value;
            std::memcpy(array.data.data() + at * 8, &wide, 8);
            break;
        }
        case NetworkArray::Type::int32: {
            // The cast drops fractions, so the value is scaled first: row 1, speaker 2 under a
            // mask of 1 gives 0.25 + 1/1024, stored as 257.
            const int32_t whole = static_cast<int32_t>(value * 1024.0f);
            std::memcpy(array.data.data() + at * 4, &whole, 4);
            break;
        }
    }
}

}  // namespace corvane::test
