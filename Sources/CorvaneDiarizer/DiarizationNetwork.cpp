/*
 * Stores strided arrays as raw bytes, reads their elements back as floats, and converts between
 * half and single precision. An index in row-major order is turned through shape and strides into
 * a byte offset, so padded layouts read the same as dense ones. Half floats go through halfToFloat
 * on the way out.
 */
#include "CorvaneDiarizer/DiarizationNetwork.hpp"

#include <cmath>
#include <cstring>

namespace corvane {

// Built from the last dimension back: shape {2, 3, 4} gives {12, 4, 1}. An empty shape gives no
// strides.
std::vector<int64_t> NetworkArray::contiguousStrides(const std::vector<int64_t>& shape) {
    std::vector<int64_t> strides(shape.size(), 1);
    for (size_t i = shape.size(); i-- > 1;) strides[i - 1] = strides[i] * shape[i];
    return strides;
}

size_t NetworkArray::elementBytes(Type type) {
    switch (type) {
        case Type::float16:
            return 2;
        case Type::float32:
            return 4;
        case Type::float64:
            return 8;
        case Type::int32:
            return 4;
    }
    return 4;
}

NetworkArray NetworkArray::zeros(Type type, std::vector<int64_t> shape) {
    NetworkArray array;
    array.type = type;
    // The strides must be taken before the shape is moved away.
    array.strides = contiguousStrides(shape);
    array.shape = std::move(shape);
    array.data.assign(static_cast<size_t>(array.count()) * elementBytes(type), std::byte{0});
    return array;
}

// An empty shape counts as one element, and a zero extent makes the count 0.
int64_t NetworkArray::count() const {
    int64_t n = 1;
    for (int64_t d : shape) n *= d;
    return n;
}

float NetworkArray::element(int64_t index) const {
    const std::vector<int64_t> layout = strides.size() == shape.size() ? strides : contiguousStrides(shape);
    int64_t offset = 0;
    // Peels the coordinates off from the last dimension. With shape {2, 3} and strides {4, 1},
    // index 4 gives column 1 and row 1, so offset 1 + 4 = 5.
    for (size_t i = shape.size(); i-- > 0;) {
        // An extent of 0 would divide by zero below.
        const int64_t extent = shape[i] > 0 ? shape[i] : 1;
        offset += (index % extent) * layout[i];
        index /= extent;
    }
    const size_t at = static_cast<size_t>(offset) * elementBytes(type);
    // An element beyond the stored bytes reads as 0 instead of running past the buffer.
    if (at + elementBytes(type) > data.size()) return 0.0f;
    switch (type) {
        case Type::float16: {
            uint16_t half = 0;
            std::memcpy(&half, data.data() + at, 2);
            return halfToFloat(half);
        }
        case Type::float32: {
            float value = 0;
            std::memcpy(&value, data.data() + at, 4);
            return value;
        }
        case Type::float64: {
            double value = 0;
            std::memcpy(&value, data.data() + at, 8);
            return static_cast<float>(value);
        }
        case Type::int32: {
            int32_t value = 0;
            std::memcpy(&value, data.data() + at, 4);
            return static_cast<float>(value);
        }
    }
    return 0.0f;
}

// The magnitude is built first: 0x3c00 has exponent 15 and mantissa 0, so 1024 × 2^(15 - 25) = 1.
// Exponent 0 has no implicit leading bit.
float halfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    const uint32_t mantissa = half & 0x3ffu;
    float value = 0;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? std::nanf("") : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), static_cast<int>(exponent) - 25);
    // The sign goes in as a bit, so 0x8000 becomes -0.0.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    bits |= sign;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint16_t floatToHalf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const float magnitude = std::fabs(value);
    if (std::isnan(value)) return static_cast<uint16_t>(sign | 0x7e00u);
    // 65520 lies halfway between 65504, the largest finite half, and 65536; the tie rounds to
    // infinity.
    if (magnitude >= 65520.0f) return static_cast<uint16_t>(sign | 0x7c00u);
    // Rounding up to 1024 here yields 0x0400, which is already the smallest normal half.
    if (magnitude < 6.1035156e-05f) {  // subnormal halves: steps of 2^-24
        return static_cast<uint16_t>(sign | static_cast<uint16_t>(std::nearbyint(std::ldexp(magnitude, 24))));
    }
    int exponent = 0;
    const float fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction × 2^exponent, fraction in [0.5, 1)
    uint32_t mantissa = static_cast<uint32_t>(std::nearbyint(std::ldexp(fraction, 11)));  // 1024…2048
    // The rounding carried into a twelfth bit: halve the mantissa and raise the exponent.
    if (mantissa == 2048) {
        mantissa = 1024;
        ++exponent;
    }
    // frexp gives 1.0 as 0.5 × 2^1, hence the -1: the biased exponent is 15 and the result 0x3c00.
    const uint32_t biased = static_cast<uint32_t>(exponent - 1 + 15);
    if (biased >= 31) return static_cast<uint16_t>(sign | 0x7c00u);
    return static_cast<uint16_t>(sign | (biased << 10) | (mantissa & 0x3ffu));
}

}  // namespace corvane
