/*
 * Appends time-stamped lines to a log file and keeps its size in check. note() checks the gate and
 * the switch, builds the text, then writes under the mutex. When an append leaves the file above
 * kCap, it calls trimIfNeeded(), which rewrites it as a cut note and the newest half.
 */
#include "CorvaneApp/IslandModel/HoverTrace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

HoverTrace::HoverTrace(const OwnerLogs& gate, const DefaultsStore* defaults) : gate_(gate), defaults_(defaults) {}

bool HoverTrace::isEnabled() const {
    // The variable counts by being present, even when empty, and overrides the stored setting.
    if (std::getenv("CORVANE_DEBUG") != nullptr) return true;
    if (!defaults_) return false;
    const auto stored = defaults_->value("HoverTrace");
    // Only a real boolean counts; a stored text "true" leaves the trace off.
    return stored && stored->is_boolean() && stored->get<bool>();
}

std::filesystem::path HoverTrace::file() { return locations::applicationSupport() / "hover.log"; }

void HoverTrace::trimIfNeeded(const std::filesystem::path& path, std::uintmax_t cap) {
    // Opened without O_TRUNC and cut afterwards, so the file stays the same file with its mode.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    // Anything but a regular file, such as a pipe, is left alone.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) <= cap) {
        ::close(fd);
        return;
    }
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A read that ended early leaves zero bytes at the end, which must not reach the log.
    bytes.resize(got);
    // The newest half, from the start of a line.
    std::size_t from = bytes.size() > cap / 2 ? bytes.size() - cap / 2 : 0;
    // With a cap of 1000 and 1200 bytes, `from` is 700. If byte 699 is no newline, the cut moves
    // past the next one; if none follows, only the note is kept.
    if (from > 0 && bytes[from - 1] != '\n') {
        const auto next = bytes.find('\n', from);
        from = next == std::string::npos ? bytes.size() : next + 1;
    }
    std::string kept(kCutNote);
    kept += '\n';
    kept.append(bytes, from, std::string::npos);
    // The kept text is already in memory, so when truncating fails the file stays as it was.
    if (::ftruncate(fd, 0) == 0) {
        std::size_t written = 0;
        while (written < kept.size()) {
            const ssize_t n = ::pwrite(fd, kept.data() + written, kept.size() - written, static_cast<off_t>(written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
}

void HoverTrace::note(const std::function<std::string()>& message) const {
    if (!gate_.isOpen()) return;
    if (!isEnabled()) return;
    const std::filesystem::path path = file();
    // Built only once tracing is known to be on, and before locking, so a message that itself
    // traces does not block on this mutex.
    const std::string text = message();

    std::lock_guard lock(mutex_);
    const Date now = Date::now();
    // Stamps count from this object's first note to get this far, which reads 0.00.
    if (!startTime_) startTime_ = now;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7.2f", now.secondsSince(*startTime_));
    const std::string line = std::string(stamp) + "  " + text + "\n";

    // The folder is made owner-only and the file is created owner-only from the start, so the
    // trace is never open to others in between. Failures are ignored: the trace never matters more
    // than the island.
    const std::filesystem::path folder = path.parent_path();
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder.parent_path(), ignored);
        ::mkdir(folder.c_str(), 0700);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* bytes = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    struct stat info {};
    const bool over = ::fstat(fd, &info) == 0 && static_cast<std::uintmax_t>(info.st_size) > kCap;
    ::close(fd);
    // Still under the mutex, so no other note() on this object can append during the rewrite.
    if (over) trimIfNeeded(path);
}

}  // namespace corvane
