/*
 * Shrinks a log file that has outgrown its cap, giving up the least useful lines first.
 * `trimIfNeeded` reads the whole file, repairs its UTF-8, passes the text to `trimmed` and writes
 * the result back into the same file. `trimmed` works on text alone: it sorts lines into three
 * classes by their message and drops from the lowest class until the rest fits.
 */
#include "MeetingStore/MeetingLogTrim.hpp"

#include <fcntl.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <system_error>
#include <vector>

namespace corvane::MeetingLogTrim {

namespace {

std::string_view messageOf(std::string_view line) {
    // The message starts after the first pair of blanks: "12:00  sides: a" gives "sides: a".
    auto at = line.find("  ");
    if (at == std::string_view::npos) return {};
    return line.substr(at + 2);
}

bool hasMessage(std::string_view line) { return line.find("  ") != std::string_view::npos; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool startsCall(std::string_view line) {
    if (!hasMessage(line)) return false;
    auto message = messageOf(line);
    return startsWith(message, "call started: ") || startsWith(message, "notes: new ");
}

bool isCheckUp(std::string_view line) {
    if (!hasMessage(line)) return false;
    auto message = messageOf(line);
    return startsWith(message, "sides: ") || startsWith(message, "echo: delay ") ||
           startsWith(message, "echo: no delay found");
}

// Invalid UTF-8 becomes U+FFFD, as a reader of the log would show it.
std::string repairedUtf8(const std::string& bytes) {
    // Repair can lengthen the text, since U+FFFD takes three bytes in UTF-8, so it has to come
    // before the trimming that measures bytes.
    icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(bytes);
    std::string out;
    decoded.toUTF8String(out);
    return out;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // `write` may take only part of the bytes, so each round goes on from what is already
        // written; an interrupted call is simply repeated.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string trimmed(std::string_view text, std::size_t keep) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Empty lines are left out here, so they neither count towards the size nor survive a cut.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // The note of an earlier cut is removed first, or each new cut would stack another one on top.
    if (!lines.empty() && lines.front() == cutNote) lines.erase(lines.begin());

    size_t total = 0;
    // The extra byte for each line is its newline.
    for (auto line : lines) total += line.size() + 1;
    if (total <= keep) return std::string(text);
    // From here on the note is certain to be written, so its bytes count against `keep` too.
    total += cutNote.size() + 1;

    std::vector<bool> opening(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!startsCall(lines[i])) continue;
        // The starting line counts as one of the `openingLines`; a second start inside that
        // stretch extends it.
        for (size_t j = i; j < lines.size() && j < i + openingLines; ++j) opening[j] = true;
    }
    auto dropClass = [&](size_t i) { return opening[i] ? 2 : (isCheckUp(lines[i]) ? 0 : 1); };
    std::vector<size_t> order(lines.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // The sort must be stable: within a class the indices stay ascending, so the oldest lines go
    // first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dropClass(a) < dropClass(b); });

    std::vector<bool> dropped(lines.size(), false);
    for (size_t i : order) {
        if (total <= keep) break;
        dropped[i] = true;
        total -= lines[i].size() + 1;
    }

    std::string out(cutNote);
    out += '\n';
    // Walks in the original order, not the drop order, so the remaining lines stay chronological.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (dropped[i]) continue;
        out += lines[i];
        out += '\n';
    }
    return out;
}

void trimIfNeeded(const std::filesystem::path& path, std::uintmax_t cap, std::size_t keep) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    // A file whose size cannot be read, such as a missing one, is left alone; one of exactly `cap`
    // bytes is not cut either.
    if (error || size <= cap) return;

    auto discard = [&] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    };

    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return discard();
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return discard();
    }
    std::string result = trimmed(repairedUtf8(bytes), keep);

    // Opened without O_TRUNC and cut afterwards, so the file stays the same file with its mode.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return discard();
    // The new descriptor stands at offset 0, so after the truncation writing begins at the start
    // of the file.
    bool ok = ::ftruncate(fd, 0) == 0 && writeAll(fd, result);
    ::close(fd);
    if (!ok) discard();
}

}  // namespace corvane::MeetingLogTrim
