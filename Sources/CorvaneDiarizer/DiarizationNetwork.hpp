#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A small strided multi-array, as a network runtime hands its tensors over: a shape, strides in
// elements, an element type and the bytes behind them.
struct NetworkArray {
    enum class Type { float16, float32, float64, int32 };

    Type type = Type::float32;
    std::vector<int64_t> shape;
    std::vector<int64_t> strides;  // empty: unknown layout
    std::vector<std::byte> data;

    // A zero-filled array with contiguous strides.
    static NetworkArray zeros(Type type, std::vector<int64_t> shape);
    static std::vector<int64_t> contiguousStrides(const std::vector<int64_t>& shape);
    static size_t elementBytes(Type type);
    int64_t count() const;
    // Element `index` in logical row-major order, through the strides, as a float.
    float element(int64_t index) const;
    float* floats() { return reinterpret_cast<float*>(data.data()); }
};

// 16-bit IEEE half to single precision, and back (round to nearest even).
float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value);

// The diarization network behind the model folder's files: the type it declares for an output,
// and one prediction from named inputs, writing its outputs into the backings it is given where it
// can. No backend on this computer runs the model's files; tests script one.
class DiarizationNetwork {
public:
    virtual ~DiarizationNetwork() = default;
    virtual std::optional<NetworkArray::Type> outputType(const std::string& name) const = 0;
    // Throws on failure. Outputs written into a backing may be left out of the result.
    virtual std::map<std::string, NetworkArray> predict(const std::map<std::string, const NetworkArray*>& inputs,
                                                        const std::map<std::string, NetworkArray*>& backings) = 0;
};

}  // namespace corvane
