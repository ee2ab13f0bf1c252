/*
 * Finds where a personal file really lives and replaces, renames or copies it there, so that links
 * to it survive. write(), setAside() and keepCopy() each ask isKeptAsItIs() first and leave the
 * file alone when it says yes. The two rescue methods turn a FileError into a log line and
 * nullopt, whereas write() lets it reach the caller. The only state that changes is toldReadOnly_,
 * which stops refused writes from repeating their notice.
 */
#include "Foundation/PersonalFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// Bounds the walk in realFile(), which would otherwise never end on links that point at each
// other.
constexpr int kMaximumLinks = 32;

// The message carries the full path, so the callers here that log a failure use only errorNumber.
// An errno of 0 becomes EIO, so that a failure never carries the number for success.
[[noreturn]] void fail(const std::string& action, const std::filesystem::path& path, int error) {
    if (error == 0) error = EIO;
    throw FileError(action + " " + path.string() + ": " + std::strerror(error), error);
}

// A failed lstat counts as "no link"; that is how the walk in realFile() ends at a missing file.
bool isSymbolicLink(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The free aside name beside `file`: the stamped name, or with "-2", "-3" … after it when a file
// of that name is already there (two faults within one second).
std::filesystem::path freeAsideName(const std::filesystem::path& file, Date now, int attempt) {
    auto name = PersonalFile::asideName(file.filename().string(), now);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return file.parent_path() / name;
}

}  // namespace

PersonalFile::PersonalFile(std::filesystem::path path, const Logger& log, std::string description, mode_t mode)
    : path_(std::move(path)), log_(&log), description_(std::move(description)), mode_(mode) {}

std::string PersonalFile::asideName(const std::string& fileName, Date at) {
    // Rounds down before 1970 too: -0.5 becomes -1, where a plain cast would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(at.secondsSince1970));
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return fileName + ".unreadable-" + stamp;
}

std::filesystem::path PersonalFile::realFile() const {
    char buffer[PATH_MAX];
    // realpath() resolves links in the parent folders as well, but fails when the file does not
    // exist; the walk below covers that case and follows only the last component.
    if (::realpath(path_.c_str(), buffer)) return std::filesystem::path(buffer);

    // Missing, or a link that dangles: follow the links one by one to where the file would be.
    std::filesystem::path current = path_;
    for (int followed = 0;; ++followed) {
        if (!isSymbolicLink(current)) return current;
        // Tested after the link check, so a chain of exactly 32 links still resolves and only a
        // 33rd fails.
        if (followed == kMaximumLinks) fail("too many links at", path_, ELOOP);
        std::vector<char> target(PATH_MAX + 1);
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0) fail("cannot read link", current, errno);
        // readlink() writes no terminating zero, so the length it returned sets the end of the
        // text.
        std::filesystem::path next(std::string(target.data(), static_cast<size_t>(length)));
        // A relative target counts from the link's own folder, not the working folder: "/a/b/link"
        // pointing to "../c" becomes "/a/b/../c".
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

bool PersonalFile::isKeptAsItIs() const {
    std::filesystem::path real;
    try {
        real = realFile();
    } catch (const FileError&) {
        return false;  // the write itself reports it
    }
    struct stat info {};
    // A missing file is not "kept", so write() goes on and may create it.
    if (::stat(real.c_str(), &info) != 0) return false;
    if (!S_ISREG(info.st_mode)) return true;
    // The bits say what the person decided; access() adds what this process may do (another
    // owner, a read-only mount). A privileged process passes access(), never the bits.
    if ((info.st_mode & (S_IWUSR | S_IRUSR)) != (S_IWUSR | S_IRUSR)) return true;
    // Only a refusal of permission or a read-only mount counts; after another error the answer is
    // false and the operation itself meets the problem. errno is read only once access() has
    // failed.
    return ::access(real.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

std::optional<std::string> PersonalFile::read() const { return readWholeFile(path_); }

std::optional<std::filesystem::path> PersonalFile::setAside(Date now) const {
    if (isKeptAsItIs()) {
        log_->error(description_ + " " + path_.filename().string() +
                    " cannot be read and is read-only; left as it is, starting from defaults");
        return std::nullopt;
    }
    try {
        const auto real = realFile();
        // Tries the plain name, then "-2" up to "-99". The rename itself detects a taken name, so
        // no other process can slip a file in between a check and the move. Only EEXIST leads to
        // the next name.
        for (int attempt = 1; attempt < 100; ++attempt) {
            const auto aside = freeAsideName(real, now, attempt);
            // Never over an earlier copy: a file already under the aside name stays.
            if (::renameat2(AT_FDCWD, real.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
                log_->error(description_ + " " + path_.filename().string() + " cannot be read; moved aside as " +
                            aside.filename().string() + ", starting from defaults");
                return aside;
            }
            if (errno != EEXIST) fail("cannot move aside", real, errno);
        }
        // Thrown to the handler just below, so running out of names is logged like any other
        // failure.
        fail("no free name to move aside", real, EEXIST);
    } catch (const FileError& error) {
        log_->error(description_ + " " + path_.filename().string() +
                    " cannot be read nor moved aside; starting from defaults: " + std::strerror(error.errorNumber));
        return std::nullopt;
    }
}

std::optional<std::filesystem::path> PersonalFile::keepCopy(Date now) const {
    if (isKeptAsItIs()) return std::nullopt;
    try {
        const auto real = realFile();
        auto bytes = readWholeFile(real);
        // Without the bytes there is nothing to copy; stopping here avoids leaving an empty copy
        // that looks like a rescue.
        if (!bytes) fail("cannot read", real, EIO);
        for (int attempt = 1; attempt < 100; ++attempt) {
            const auto aside = freeAsideName(real, now, attempt);
            try {
                writeNewFile(aside, *bytes, kPrivateFileMode);
            } catch (const FileError& error) {
                // A taken name moves on to the next attempt; anything else is rethrown past the
                // loop to the outer handler, which logs it and answers nullopt.
                if (error.errorNumber == EEXIST) continue;
                throw;
            }
            log_->error(description_ + " " + path_.filename().string() +
                        " could be read only in part; a copy is kept as " + aside.filename().string());
            return aside;
        }
        fail("no free name for a copy of", real, EEXIST);
    } catch (const FileError& error) {
        log_->error(description_ + " " + path_.filename().string() +
                    " could be read only in part and no copy could be kept: " + std::strerror(error.errorNumber));
        return std::nullopt;
    }
}

bool PersonalFile::write(std::string_view bytes) const {
    if (isKeptAsItIs()) {
        if (!toldReadOnly_)
            log_->notice(description_ + " " + path_.filename().string() +
                         " is read-only; left as it is, changes are kept until the program quits");
        toldReadOnly_ = true;
        return false;
    }
    // Cleared before the write is tried, so even a write that throws lets the next read-only
    // refusal be logged.
    toldReadOnly_ = false;
    // The atomic replacement lands on the link's target, so a link the person made stays a link.
    writeFileAtomically(realFile(), bytes, mode_, kPrivateFolderMode);
    return true;
}

}  // namespace corvane
