// The safetensors header: a well-formed file is read with its offsets from the start of the file,
// and every header that does not add up is refused with a reason.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ModelFiles/SafetensorsHeader.hpp"
#include "Platform/ModelFiles/WhisperFileError.hpp"

namespace corvane {
namespace {

// A file of the header `json` (its length first) followed by `dataBytes` bytes of data.
std::vector<std::byte> fileOf(const std::string& json, std::size_t dataBytes, std::optional<uint64_t> length = {}) {
    // A given `length` replaces the true one in the prefix only; the header and data keep their
    // real sizes, so a test can make the prefix lie about the file.
    const uint64_t n = length.value_or(json.size());
    std::vector<std::byte> file(8 + json.size() + dataBytes);
    // The length is stored low byte first, whatever the host's own byte order: 1000 is 0x3E8, so
    // the file starts E8 03 and six zero bytes.
    for (int i = 0; i < 8; ++i) file[static_cast<std::size_t>(i)] = static_cast<std::byte>((n >> (8 * i)) & 0xFF);
    std::memcpy(file.data() + 8, json.data(), json.size());
    return file;
}

TEST(SafetensorsHeaderTest, ReadsEveryTensorWithItsPlaceInTheFile) {
    // 8 bytes of header keep the data aligned, as the hub's files are.
    const std::string json =
        R"({"__metadata__":{"format":"pt"},"a":{"dtype":"F32","shape":[2,3],"data_offsets":[0,24]},)"
        R"("b":{"dtype":"F16","shape":[4],"data_offsets":[24,32]}})";
    // JSON allows trailing spaces, so padding leaves the header's meaning alone. A length of 61
    // gets 8 - 5 = 3 spaces; the outer `% 8` makes it none, not eight, when the length is already
    // a multiple.
    std::string padded = json + std::string((8 - json.size() % 8) % 8, ' ');
    const auto file = fileOf(padded, 32);
    const auto tensors = readSafetensorsHeader(file);
    // Two, not three: `__metadata__` sits beside the tensors in the JSON but must not be returned
    // as one.
    ASSERT_EQ(tensors.size(), 2u);
    // `data_offsets` count from the first data byte, which follows the 8-byte prefix and the
    // padded header, so both are added to get places in the file.
    const uint64_t start = 8 + padded.size();
    EXPECT_EQ(tensors.at("a"), (SafetensorsTensor{TensorType::float32, {2, 3}, start, start + 24}));
    EXPECT_EQ(tensors.at("b"), (SafetensorsTensor{TensorType::float16, {4}, start + 24, start + 32}));
}

TEST(SafetensorsHeaderTest, RefusesHeadersThatDoNotAddUp) {
    struct Case {
        const char* what;
        std::string json;
        std::size_t data;
        // When empty, `fileOf` writes the padded header's true length.
        std::optional<uint64_t> length;
        const char* reason;
    };
    // Each case has to pass the checks that come before the one it aims at. The overflowing shape
    // multiplies to 2^96, which wraps to 0 in 64 bits, so it must be refused as too large and not
    // merely as a wrong byte count.
    const std::vector<Case> cases{
        {"length past the end", R"({})", 0, 1000, "past the file's end"},
        {"a huge length", R"({})", 0, uint64_t{1} << 62, "past the file's end"},
        // Inside the file, but more than any model's header: refused before it is parsed.
        {"a header past the cap", R"({})", (16u << 20) + 8, (16u << 20) + 8, "more than any model's header"},
        {"not JSON", R"({"a":)", 0, {}, "not JSON"},
        {"not an object", R"([1,2])", 0, {}, "not a JSON object"},
        {"no dtype", R"({"a":{"shape":[1],"data_offsets":[0,4]}})", 4, {}, "no dtype"},
        {"an unread type", R"({"a":{"dtype":"I64","shape":[1],"data_offsets":[0,8]}})", 8, {}, "not read"},
        {"no shape", R"({"a":{"dtype":"F32","data_offsets":[0,4]}})", 4, {}, "no shape"},
        {"a negative dimension", R"({"a":{"dtype":"F32","shape":[-1],"data_offsets":[0,4]}})", 4, {}, "whole numbers"},
        {"one offset", R"({"a":{"dtype":"F32","shape":[1],"data_offsets":[0]}})", 4, {}, "data_offsets"},
        {"offsets backwards", R"({"a":{"dtype":"F32","shape":[0],"data_offsets":[4,0]}})", 4, {}, "outside the file"},
        {"past the data", R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]}})", 4, {}, "outside the file"},
        {"size not the shape's", R"({"a":{"dtype":"F32","shape":[3],"data_offsets":[0,8]}})", 8, {}, "bytes"},
        {"half-size type", R"({"a":{"dtype":"F16","shape":[4],"data_offsets":[0,16]}})", 16, {}, "bytes"},
        {"overflowing shape",
         R"({"a":{"dtype":"F32","shape":[4294967296,4294967296,4294967296],"data_offsets":[0,4]}})",
         4,
         {},
         "too large"},
        {"overlap",
         R"({"a":{"dtype":"F32","shape":[2],"data_offsets":[0,8]},"b":{"dtype":"F32","shape":[2],"data_offsets":[4,12]}})",
         12,
         {},
         "share bytes"},
        {"misaligned", R"({"a":{"dtype":"F32","shape":[1],"data_offsets":[2,6]}})", 8, {}, "aligned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Pad the header to 8 bytes so that only the case's own fault is in it.
        std::string json = c.json + std::string((8 - c.json.size() % 8) % 8, ' ');
        const auto file = fileOf(json, c.data, c.length);
        try {
            readSafetensorsHeader(file);
            ADD_FAILURE() << "accepted";
        } catch (const WhisperFileError& error) {
            // Matching the reason keeps a case from passing because some other check refused it
            // first.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("model.safetensors"), std::string::npos) << error.what();
        }
    }
    // With no bytes at all there is not even a length prefix to read.
    EXPECT_THROW(readSafetensorsHeader(std::span<const std::byte>()), WhisperFileError);
}

TEST(SafetensorsHeaderTest, EveryDamagedByteIsReadOrRefusedNeverOverrun) {
    const std::string json =
        R"({"a":{"dtype":"F32","shape":[2,2],"data_offsets":[0,16]},"b":{"dtype":"F16","shape":[2],"data_offsets":[16,20]}})";
    const std::string padded = json + std::string((8 - json.size() % 8) % 8, ' ');
    // The tensors end at 20 of the 24 data bytes, so a slightly larger offset can still lie inside
    // the file.
    const auto intact = fileOf(padded, 24);
    std::size_t refused = 0;
    // Only the prefix and the header are damaged; the data bytes after them are left alone.
    for (std::size_t at = 0; at < 8 + padded.size(); ++at) {
        // The values are a NUL, a quote, the digit 9, an opening brace and a byte that UTF-8 does
        // not allow. A 9 can turn the offset 16 into 96, past the data, while a quote written over
        // a quote changes nothing, so both outcomes are accepted.
        for (const int value : {0x00, 0x22, 0x39, 0x7B, 0xFF}) {
            auto file = intact;
            file[at] = static_cast<std::byte>(value);
            try {
                // What is read must still lie inside the file.
                for (const auto& [name, tensor] : readSafetensorsHeader(file))
                    ASSERT_LE(tensor.end, file.size()) << name;
            } catch (const WhisperFileError&) {
                // Any other exception type escapes this handler and fails the test.
                ++refused;
            }
        }
    }
    // Guards against a reader that accepts everything: 0xFF in the prefix's last byte alone claims
    // a length far past the file's end.
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace corvane
