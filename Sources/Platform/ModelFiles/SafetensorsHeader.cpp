/*
 * Turns the start of a safetensors file into a map from tensor name to type, shape and byte range.
 * readSafetensorsHeader first bounds the JSON text by the file's size, then parses it, checks each
 * entry alone, and last compares the ranges with one another. A failed check goes through refuse,
 * which throws, so a caller gets either a map that passed them all or no map. The tensors' own
 * bytes are not looked at.
 */
#include "Platform/ModelFiles/SafetensorsHeader.hpp"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "Platform/ModelFiles/ModelFile.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {

namespace {

// A header larger than this is no model's (Whisper large's names its tensors in about 150 kB): it
// would only be parsed, at many times its size, to be refused.
constexpr uint64_t kMaxHeaderBytes = kMaxModelTextBytes;

[[noreturn]] void refuse(const std::string& why) { throw WhisperFileError("model.safetensors: " + why); }

// The match is exact, so "f32" or an integer type such as "I64" is refused. It needs no return at
// its end because refuse never returns.
TensorType parseType(const std::string& name, const std::string& tensor) {
    if (name == "F32") return TensorType::float32;
    if (name == "F16") return TensorType::float16;
    if (name == "BF16") return TensorType::bfloat16;
    refuse("tensor \"" + tensor + "\" has the type \"" + name + "\", which is not read");
}

}  // namespace

std::size_t byteSize(TensorType type) { return type == TensorType::float32 ? 4 : 2; }

std::map<std::string, SafetensorsTensor> readSafetensorsHeader(std::span<const std::byte> file) {
    if (file.size() < 8) refuse("the file is shorter than its header's length");
    uint64_t length = 0;
    // Starts from the last byte, which is the most significant: bytes 10 01 00 00 00 00 00 00
    // (hex) give 0x01, then 0x0110, which is 272.
    for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<uint8_t>(file[static_cast<std::size_t>(i)]);
    // The subtraction cannot wrap, since at least 8 bytes are there by now; adding 8 to the length
    // instead could overflow for a huge one.
    if (length > file.size() - 8) refuse("the header's length runs past the file's end");
    if (length > kMaxHeaderBytes)
        refuse("the header's length (" + std::to_string(length) + " bytes) is more than any model's header takes");
    const uint64_t dataStart = 8 + length;
    const uint64_t dataSize = file.size() - dataStart;

    nlohmann::json header;
    try {
        header = nlohmann::json::parse(reinterpret_cast<const char*>(file.data()) + 8,
                                       reinterpret_cast<const char*>(file.data()) + dataStart);
    } catch (const nlohmann::json::exception& error) {
        refuse(std::string("the header is not JSON (") + error.what() + ")");
    }
    if (!header.is_object()) refuse("the header is not a JSON object");

    std::map<std::string, SafetensorsTensor> tensors;
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const auto& [name, entry] : header.items()) {
        if (name == "__metadata__") continue;
        if (!entry.is_object()) refuse("tensor \"" + name + "\" is not an object");
        const auto dtype = entry.find("dtype");
        const auto shape = entry.find("shape");
        const auto offsets = entry.find("data_offsets");
        if (dtype == entry.end() || !dtype->is_string()) refuse("tensor \"" + name + "\" has no dtype");
        if (shape == entry.end() || !shape->is_array()) refuse("tensor \"" + name + "\" has no shape");
        if (offsets == entry.end() || !offsets->is_array() || offsets->size() != 2 ||
            !(*offsets)[0].is_number_unsigned() || !(*offsets)[1].is_number_unsigned())
            refuse("tensor \"" + name + "\" has no data_offsets of two whole numbers");
        SafetensorsTensor tensor;
        tensor.type = parseType(dtype->get<std::string>(), name);
        uint64_t count = 1;
        // Shape [80, 3] takes count from 1 to 80 to 240, which is 480 bytes as F16. An empty shape
        // leaves count at 1, a single value.
        for (const auto& dimension : *shape) {
            if (!dimension.is_number_unsigned())
                refuse("tensor \"" + name + "\" has a shape that is not whole numbers");
            const auto size = dimension.get<uint64_t>();
            // The first test keeps the cast to int64_t below from turning negative, the second
            // keeps the product from wrapping to a small count that could match the offsets. A
            // dimension of 0 skips the division and makes the count 0.
            if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ||
                (size != 0 && count > std::numeric_limits<uint64_t>::max() / size))
                refuse("tensor \"" + name + "\" has a shape too large for any file");
            count *= size;
            tensor.shape.push_back(static_cast<int64_t>(size));
        }
        const auto begin = (*offsets)[0].get<uint64_t>();
        const auto end = (*offsets)[1].get<uint64_t>();
        if (begin > end || end > dataSize) refuse("tensor \"" + name + "\" lies outside the file");
        if (count > std::numeric_limits<uint64_t>::max() / byteSize(tensor.type) ||
            end - begin != count * byteSize(tensor.type))
            refuse("tensor \"" + name + "\" takes " + std::to_string(end - begin) +
                   " bytes, which its shape and type do not");
        // Offset and data start must each be a multiple of the type's size: with an F32 tensor,
        // begin 6 is refused because 6 % 4 is 2.
        if (begin % byteSize(tensor.type) != 0 || dataStart % byteSize(tensor.type) != 0)
            refuse("tensor \"" + name + "\" is not aligned to its type");
        tensor.begin = dataStart + begin;
        tensor.end = dataStart + end;
        spans.emplace_back(begin, end);
        tensors.emplace(name, std::move(tensor));
    }
    // Sorted by begin, only neighbours need comparing: (0, 8) and (8, 12) pass because end is
    // exclusive, (0, 8) and (4, 12) do not.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].first < spans[i - 1].second) refuse("two tensors share bytes");
    return tensors;
}

}  // namespace corvane
