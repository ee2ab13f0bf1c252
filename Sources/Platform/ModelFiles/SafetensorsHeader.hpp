#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace corvane {

enum class TensorType { float32, float16, bfloat16 };

// The bytes one value of a type takes.
std::size_t byteSize(TensorType type);

// One tensor of a safetensors file: its type, shape and where its bytes lie, counted from the
// start of the file.
struct SafetensorsTensor {
    TensorType type = TensorType::float32;
    std::vector<int64_t> shape;
    uint64_t begin = 0;
    uint64_t end = 0;

    bool operator==(const SafetensorsTensor&) const = default;
};

// The header of a safetensors file: an 8-byte little-endian length, then that many bytes of JSON
// naming each tensor's dtype, shape and data_offsets (relative to the data after the header).
// Every tensor must lie inside the file, take exactly its shape's bytes and overlap no other; a file
// that does not add up throws WhisperFileError. Only the floating-point types a model's weights
// come in are read.
std::map<std::string, SafetensorsTensor> readSafetensorsHeader(std::span<const std::byte> file);

}  // namespace corvane
