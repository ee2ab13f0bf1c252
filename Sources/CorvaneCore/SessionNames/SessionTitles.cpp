#include "SessionNames/SessionTitles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <vector>

#include "Foundation/JsonWriter.hpp"
#include "Foundation/UniqueFd.hpp"

namespace corvane {

namespace {

// Reads `length` bytes at `offset`; an empty chunk when the read fails.
std::string readChunk(int fd, uint64_t offset, uint64_t length) {
    std::string chunk(length, '\0');
    size_t filled = 0;
    while (filled < length) {
        ssize_t n = ::pread(fd, chunk.data() + filled, length - filled, static_cast<off_t>(offset + filled));
        if (n < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (n == 0) break;  // the file shrank meanwhile
        filled += static_cast<size_t>(n);
    }
    chunk.resize(filled);
    return chunk;
}

}  // namespace

std::optional<std::string> TranscriptTitles::scan(std::string_view chunk, std::optional<std::string> current) {
    size_t start = 0;
    while (start < chunk.size()) {
        size_t end = chunk.find('\n', start);
        if (end == std::string_view::npos) end = chunk.size();
        std::string_view line = chunk.substr(start, end - start);
        start = end + 1;
        if (line.size() <= 20 || line.front() != '{') continue;
        if (line.find(kSummaryMarker) == std::string_view::npos &&
            line.find(kCustomTitleMarker) == std::string_view::npos)
            continue;
        auto object = parseJson(line);
        if (!object) continue;
        auto type = json::lenientString(*object, "type");
        const char* key = nullptr;
        if (type == "summary")
            key = "summary";
        else if (type == "custom-title")
            key = "customTitle";
        else
            continue;
        if (auto value = json::lenientString(*object, key); value && !value->empty()) current = std::move(value);
    }
    return current;
}

std::optional<std::string> TranscriptTitles::latestSummary(int fd, uint64_t byteBudget) {
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end <= 0) return std::nullopt;
    auto size = static_cast<uint64_t>(end);
    std::optional<std::string> result;
    if (byteBudget >= size || size <= kChunkSize) {
        // A file no larger than one chunk is read whole even under a smaller budget: its head and
        // its tail would both be the whole file.
        result = scan(readChunk(fd, 0, size), result);
    } else {
        result = scan(readChunk(fd, 0, kChunkSize), result);
        result = scan(readChunk(fd, size - kChunkSize, kChunkSize), result);
    }
    return result;
}

std::optional<std::string> TranscriptTitles::latestSummary(const std::filesystem::path& path, uint64_t byteBudget) {
    // Opening without blocking and checking the open descriptor (not the path beforehand, which
    // would race) keeps a FIFO or a device at this path from hanging the reader.
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return latestSummary(file.get(), byteBudget);
}

}  // namespace corvane
