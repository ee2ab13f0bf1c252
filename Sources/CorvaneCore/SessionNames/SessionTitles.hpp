#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The latest summary or custom title that an agent wrote into its transcript (a file of JSON
// lines), found without reading more than a budget of bytes.
struct TranscriptTitles {
    // Size of each chunk read from a transcript larger than the budget (its head and its tail).
    static constexpr uint64_t kChunkSize = 1024 * 1024;
    // The budget the application passes.
    static constexpr uint64_t kDefaultByteBudget = 16 * 1024 * 1024;
    // Only lines holding one of these exact byte strings are parsed.
    static constexpr std::string_view kSummaryMarker = R"("type":"summary")";
    static constexpr std::string_view kCustomTitleMarker = R"("type":"custom-title")";

    // The path comes from the agent's hook input: it is opened without blocking and read only when
    // it names a regular file, so a FIFO or a device there cannot stall the reader. Nothing when
    // the file cannot be opened, is not a regular file, is empty or holds no title.
    static std::optional<std::string> latestSummary(const std::filesystem::path& path,
                                                    uint64_t byteBudget = kDefaultByteBudget);
    // The same over an open descriptor (not closed here). A budget at least the size reads the
    // whole file; a smaller one reads only its first and last kChunkSize bytes.
    static std::optional<std::string> latestSummary(int fileDescriptor, uint64_t byteBudget = kDefaultByteBudget);

    // The value of the last qualifying line of a chunk, or `current` when none qualifies.
    static std::optional<std::string> scan(std::string_view chunk, std::optional<std::string> current);

    TranscriptTitles() = delete;
};

}  // namespace corvane
