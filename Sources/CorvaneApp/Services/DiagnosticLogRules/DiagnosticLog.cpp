/*
 * Appends time-stamped lines to one file and looks at its size before each of them. write makes
 * the line first, then takes the lock, makes the folder if the log may, lets keepSmall shorten the
 * file and appends. The file is opened anew for each line, so one that was removed in between is
 * simply created again.
 */
#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"

namespace corvane {

namespace {

// Opens the file for appending: created owner-only, never through a link.
int openForAppend(const std::filesystem::path& file) {
    // O_APPEND puts each write at the current end, also after the file was shortened. The mode
    // counts only when the file is created; an existing file keeps its own.
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        // A write may be interrupted or take only part of the bytes: the first is tried again, the
        // second goes on with the rest.
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

// An empty `now` is replaced by the system clock, so write can call now_ without a check.
DiagnosticLog::DiagnosticLog(const OwnerLogs& gate, std::filesystem::path file, SizeRule rule, Now now, Folder folder)
    : gate_(gate),
      file_(std::move(file)),
      rule_(std::move(rule)),
      now_(now ? std::move(now) : Now([] { return std::time(nullptr); })),
      folder_(folder) {}

std::string DiagnosticLog::timeOfDay(std::time_t at) {
    std::tm local{};
    // localtime_r fills a local struct, which matters because write calls this before it takes the
    // lock.
    localtime_r(&at, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, length);
}

void DiagnosticLog::keepSmall() {
    // A rule of the log's own gets the path before any check here, so it must cope with a file
    // that does not exist yet.
    if (rule_.kind == SizeRule::Kind::own) {
        if (rule_.keepSmall) rule_.keepSmall(file_);
        return;
    }
    struct stat info {};
    // lstat looks at a link itself, not its target, so a link is left alone like anything else
    // that is not a regular file.
    if (::lstat(file_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (static_cast<uint64_t>(info.st_size) <= rule_.limit) return;
    if (rule_.kind == SizeRule::Kind::restart) {
        ::unlink(file_.c_str());
        return;
    }
    // Keep the newest whole lines: read the tail, then write it back in place.
    const int fd = ::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    const auto size = static_cast<uint64_t>(info.st_size);
    // With a limit of 65536 and a keep of 32768, a file of 70000 bytes is read from offset 37232.
    const uint64_t from = size > rule_.keep ? size - rule_.keep : 0;
    std::string tail(size - from, '\0');
    const ssize_t got = ::pread(fd, tail.data(), tail.size(), static_cast<off_t>(from));
    if (got >= 0) {
        tail.resize(static_cast<size_t>(got));
        if (from > 0) {
            const size_t newline = tail.find('\n');
            // The tail most likely begins inside a line, so everything up to the first newline
            // goes; a tail without a newline is dropped whole.
            tail.erase(0, newline == std::string::npos ? tail.size() : newline + 1);
        }
        if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, tail.data(), tail.size(), 0) < 0) {
            // Ignored as every file error of a diagnostic log: the next line starts it anew.
        }
    }
    ::close(fd);
}

void DiagnosticLog::write(std::string_view text) {
    if (!gate_.isOpen()) return;
    std::string line = timeOfDay(now_());
    line += "  ";
    line += text;
    line += '\n';
    // Held until the file is closed, so that no other thread's line lands between the reading of
    // the tail and its writing back.
    std::lock_guard lock(mutex_);
    std::error_code ignored;
    // Only a folder made just now gets the owner-only mode; one that was already there keeps its
    // permissions.
    if (folder_ == Folder::create && !std::filesystem::exists(file_.parent_path(), ignored) &&
        std::filesystem::create_directories(file_.parent_path(), ignored))
        std::filesystem::permissions(file_.parent_path(), std::filesystem::perms::owner_all, ignored);
    keepSmall();
    const int fd = openForAppend(file_);
    if (fd < 0) return;
    (void)writeAll(fd, line);
    ::close(fd);
}

}  // namespace corvane
