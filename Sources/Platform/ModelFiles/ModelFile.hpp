#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace corvane {

// The most a model's JSON or tokenizer file may hold. Whisper's largest, large-v3's tokenizer.json,
// is about 2.5 MB; anything far past that is no model's file and would only be read to be refused.
inline constexpr std::uint64_t kMaxModelTextBytes = 16u << 20;

// One of a model's small files read whole: opened without waiting (a FIFO in its place must not
// hang the reader), checked to be a regular file of at most `maxBytes` through the same
// descriptor, and only then read. Throws WhisperFileError naming the file and what is wrong.
std::string readModelTextFile(const std::filesystem::path& path, std::uint64_t maxBytes = kMaxModelTextBytes);

// One of a model's weights files, mapped read-only rather than read: only the pages touched cost
// memory. Refuses (WhisperFileError) what is not a non-empty regular file.
class MappedModelFile {
public:
    explicit MappedModelFile(const std::filesystem::path& path);
    ~MappedModelFile();
    MappedModelFile(const MappedModelFile&) = delete;
    MappedModelFile& operator=(const MappedModelFile&) = delete;

    std::span<const std::byte> bytes() const { return {data_, size_}; }

private:
    std::byte* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace corvane
