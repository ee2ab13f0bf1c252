/*
 * Catches SIGPIPE and appends a short report with a stack trace to a log. install() prepares in
 * normal context what the handler relies on, an open descriptor, a zeroed report count and a
 * loaded unwinder, because the handler itself may not allocate or lock. The two sides share state
 * only through two atomics.
 */
#include "CorvaneApp/Services/LaunchRules/BrokenPipeGuard.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"

namespace corvane {

namespace {

// -1 means no log: the handler then only returns.
std::atomic<int> logDescriptor{-1};
std::atomic<int> reportsWritten{0};

void writeText(int fd, const char* text, size_t length) {
    while (length > 0) {
        ssize_t wrote = ::write(fd, text, length);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += wrote;
        length -= static_cast<size_t>(wrote);
    }
}

void writeText(int fd, const char* text) { writeText(fd, text, std::strlen(text)); }

// Only calls that are safe in a signal handler; errno is kept for the failing write.
void onBrokenPipe(int) {
    int savedErrno = errno;
    int fd = logDescriptor.load();
    // The descriptor is tested first, so signals without a log use up no reports. fetch_add()
    // returns the old count, so 0 to 9 pass and the eleventh signal writes nothing.
    if (fd >= 0 && reportsWritten.fetch_add(1) < BrokenPipeGuard::kMaximumReports) {
        char digits[24];
        size_t length = 0;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        long long seconds = now.tv_sec;
        do {
            // Digits are filled in from the end of the buffer: for 123 they land at indexes 23, 22
            // and 21, and the text starts at 24 - 3 = 21.
            digits[sizeof digits - 1 - length++] = static_cast<char>('0' + seconds % 10);
            seconds /= 10;
        } while (seconds > 0 && length < sizeof digits);
        writeText(fd, "broken pipe at ");
        writeText(fd, digits + sizeof digits - length, length);
        writeText(fd, ", the write failed and Corvane carried on\n");
        void* frames[BrokenPipeGuard::kMaximumFrames];
        int count = ::backtrace(frames, BrokenPipeGuard::kMaximumFrames);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
    }
    errno = savedErrno;
}

}  // namespace

std::filesystem::path BrokenPipeGuard::standardLog() { return locations::applicationSupport() / "brokenpipe.log"; }

void BrokenPipeGuard::install(const std::optional<std::filesystem::path>& log) {
    int fd = -1;
    if (log) {
        try {
            createFolders(log->parent_path(), kPrivateFolderMode);
        } catch (const FileError&) {
        }
        struct stat info {};
        // lstat() does not follow a link, so a link is not deleted here; O_NOFOLLOW then makes the
        // open fail and fd stays -1.
        if (::lstat(log->c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > kMaximumLogSize)
            ::unlink(log->c_str());
        fd = ::open(log->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    }
    // The new descriptor is published before the old one is closed, so a handler that starts later
    // does not pick up a closed one.
    int previous = logDescriptor.exchange(fd);
    if (previous >= 0) ::close(previous);
    reportsWritten.store(0);

    // backtrace() loads its unwinder on first use, which allocates: do it here, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    reinstallHandler();
}

void BrokenPipeGuard::reinstallHandler() {
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace corvane
