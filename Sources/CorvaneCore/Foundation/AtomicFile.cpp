/*
 * Replaces or creates files with synced contents, and reads whole regular files. A replacing write
 * makes the missing folders, fills a temporary file beside the target and renames it over the
 * target last, so an earlier failure leaves the target alone. Replacing and exclusive writes share
 * createWrittenFile, which removes its own file if a step after creation fails. Both readers share
 * readRegularFile. Write errors travel as FileError, which tryWriteFileAtomically turns into
 * false.
 */
#include "Foundation/AtomicFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "Foundation/UniqueFd.hpp"

namespace corvane {

namespace {

std::string describe(const std::string& action, const std::filesystem::path& path, int error) {
    return action + " " + path.string() + ": " + std::strerror(error);
}

// One generator per thread, so no lock is needed; 36 is the length of the alphabet.
std::string randomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 10; ++i) suffix.push_back(alphabet[generator() % 36]);
    return suffix;
}

}  // namespace

void createFolders(const std::filesystem::path& folder, mode_t mode) {
    if (folder.empty()) return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return;
        throw FileError(describe("not a folder", folder, ENOTDIR), ENOTDIR);
    }
    // Parents come first, since mkdir makes one level only. The root is its own parent, which ends
    // the recursion.
    auto parent = folder.parent_path();
    if (!parent.empty() && parent != folder) createFolders(parent, mode);
    // EEXIST is accepted because another process may create the folder between the stat and this
    // call.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) {
        int error = errno;
        throw FileError(describe("cannot create folder", folder, error), error);
    }
}

namespace {

void createWrittenFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode, bool followUmask) {
    // O_EXCL makes an existing name fail here, before any cleanup applies, so a file that was
    // already there is never unlinked.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!file) {
        int error = errno;
        throw FileError(describe("cannot create", path, error), error);
    }
    // Keeps errno first, as closing and unlinking may overwrite it.
    auto abandon = [&](const char* action) {
        int error = errno;
        file.reset();
        ::unlink(path.c_str());
        throw FileError(describe(action, path, error), error);
    };
    // The umask may have narrowed the mode; an explicit mode is what the caller asked for.
    if (!followUmask && ::fchmod(file.get(), mode) != 0) abandon("cannot set mode of");
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than offered: if 6 of 10 go out, the next round offers the
        // last 4.
        ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("cannot write");
        }
        written += static_cast<size_t>(n);
    }
    // Must precede the rename, or a crash could leave the target's name on incomplete data.
    if (::fsync(file.get()) != 0) abandon("cannot sync");
    if (file.close() != 0) abandon("cannot close");
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode,
                         mode_t folderMode) {
    auto folder = target.parent_path();
    createFolders(folder, folderMode);

    // A fresh name each attempt: a name left by a crashed writer is never reused.
    for (int attempt = 0;; ++attempt) {
        // The same folder means the same filesystem, which rename requires.
        auto temporary = folder / ("." + target.filename().string() + ".tmp-" + randomSuffix());
        try {
            // Without a mode the umask applies to 0666, so a umask of 022 gives 0644.
            createWrittenFile(temporary, bytes, mode.value_or(0666), !mode.has_value());
        } catch (const FileError& error) {
            // Attempts 0 to 15 may retry on a taken name; the seventeenth passes the error on.
            if (error.errorNumber == EEXIST && attempt < 16) continue;
            throw;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            int error = errno;
            ::unlink(temporary.c_str());
            throw FileError(describe("cannot move into place", target, error), error);
        }
        return;
    }
}

void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    createWrittenFile(path, bytes, mode, false);
}

bool tryWriteFileAtomically(const std::filesystem::path& target, std::string_view bytes, std::optional<mode_t> mode,
                            mode_t folderMode) noexcept {
    try {
        writeFileAtomically(target, bytes, mode, folderMode);
        return true;
    } catch (...) {
        return false;
    }
}

namespace {

// Opens without blocking (a FIFO with no writer would stall an ordinary open for good) and reads
// only a regular file; /proc's files count as regular. On failure `error` holds an errno value,
// EINVAL for something that is not a regular file.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, int* error) {
    auto failed = [error](int code) -> std::optional<std::string> {
        if (error) *error = code;
        return std::nullopt;
    };
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return failed(errno);
    struct stat info {};
    // Checks the open descriptor, not the path, so the file tested is the one read.
    if (::fstat(file.get(), &info) != 0) return failed(errno);
    if (!S_ISREG(info.st_mode)) return failed(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    std::string contents;
    char buffer[65536];
    for (;;) {
        // Reads to the end instead of relying on st_size, which is 0 for many /proc files.
        ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed(errno);
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    return contents;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path) { return readRegularFile(path, nullptr); }

std::optional<std::string> readPersonalTextFile(const std::filesystem::path& path, int* error) {
    auto contents = readRegularFile(path, error);
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (contents && std::string_view(*contents).starts_with(byteOrderMark)) contents->erase(0, byteOrderMark.size());
    return contents;
}

}  // namespace corvane
