#include "Foundation/NoReplaceFiles.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/UniqueFd.hpp"

namespace corvane {

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }
std::error_code errorOf(int number) { return {number, std::system_category()}; }

int renameNoReplace(const char* from, const char* to) {
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
}

// Removes a tree this call created, without following links. Folders copied read-only are opened
// up first, or their entries could not go.
void openUpFolders(const std::filesystem::path& path) noexcept {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
    ::chmod(path.c_str(), 0700);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(path, error), end; !error && entry != end; entry.increment(error))
        openUpFolders(entry->path());
}

void removeTree(const std::filesystem::path& path) noexcept {
    openUpFolders(path);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::error_code copyTimes(int folderFd, const char* name, const struct stat& source) {
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    if (::utimensat(folderFd, name, times, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
    return {};
}

// Copies the bytes [from, to) of `in` to the same place in `out`.
std::error_code copyRange(int in, int out, off_t from, off_t to) {
    // copy_file_range shares extents where the file system can; plain reads and writes otherwise.
    off_t inAt = from, outAt = from;
    while (inAt < to) {
        ssize_t copied = ::copy_file_range(in, &inAt, out, &outAt, static_cast<size_t>(to - inAt), 0);
        if (copied == 0) return {};
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        return lastError();
    }
    char buffer[1 << 16];
    while (inAt < to) {
        const auto wanted = static_cast<size_t>(std::min<off_t>(to - inAt, static_cast<off_t>(sizeof buffer)));
        ssize_t got = ::pread(in, buffer, wanted, inAt);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        for (ssize_t written = 0; written < got;) {
            ssize_t put = ::pwrite(out, buffer + written, static_cast<size_t>(got - written), inAt + written);
            if (put < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            written += put;
        }
        inAt += got;
    }
    return {};
}

// Copies a file's data and leaves its holes holes: a sparse disk image stays as small on disk.
std::error_code copyFileBytes(int in, int out) {
    struct stat status {};
    if (::fstat(in, &status) != 0) return lastError();
    const off_t size = status.st_size;
    off_t data = ::lseek(in, 0, SEEK_DATA);
    if (data < 0 && errno != ENXIO) {
        // A file system that cannot tell its holes: everything is data.
        if (auto error = copyRange(in, out, 0, size)) return error;
        return {};
    }
    while (data >= 0 && data < size) {
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) hole = size;
        if (auto error = copyRange(in, out, data, std::min(hole, size))) return error;
        data = ::lseek(in, hole, SEEK_DATA);
    }
    // The holes at the end, and the size, come from the length alone.
    if (::ftruncate(out, size) != 0) return lastError();
    return {};
}

// Copies the entry `name` of the open folder `fromFolder` to `name` in `toFolder`, given its lstat.
// `created` is set once the entry itself exists at the target, so a failure knows what is its own.
std::error_code copyEntry(int fromFolder, const char* fromName, int toFolder, const char* toName,
                          const struct stat& source, bool& created);

std::error_code copyFolderContents(int fromFd, int toFd) {
    int listFd = ::dup(fromFd);
    if (listFd < 0) return lastError();
    DIR* listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return lastError();
    }
    std::vector<std::string> names;
    errno = 0;
    while (struct dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    int readError = errno;
    ::closedir(listing);
    if (readError != 0) return errorOf(readError);
    for (const std::string& name : names) {
        struct stat source {};
        if (::fstatat(fromFd, name.c_str(), &source, AT_SYMLINK_NOFOLLOW) != 0) return lastError();
        bool inner = false;
        if (auto error = copyEntry(fromFd, name.c_str(), toFd, name.c_str(), source, inner)) return error;
    }
    return {};
}

std::error_code copyEntry(int fromFolder, const char* fromName, int toFolder, const char* toName,
                          const struct stat& source, bool& created) {
    const mode_t permissions = source.st_mode & 07777;
    switch (source.st_mode & S_IFMT) {
        case S_IFREG: {
            UniqueFd in(::openat(fromFolder, fromName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
            if (!in) return lastError();
            // Owner-only until complete; the source's bits are set once the bytes are in.
            UniqueFd out(::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!out) return lastError();
            created = true;
            if (auto error = copyFileBytes(in.get(), out.get())) return error;
            if (::fchmod(out.get(), permissions) != 0) return lastError();
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            if (::futimens(out.get(), times) != 0) return lastError();
            return {};
        }
        case S_IFDIR: {
            if (::mkdirat(toFolder, toName, 0700) != 0) return lastError();
            created = true;
            UniqueFd from(::openat(fromFolder, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!from) return lastError();
            UniqueFd to(::openat(toFolder, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!to) return lastError();
            if (auto error = copyFolderContents(from.get(), to.get())) return error;
            // Bits and times last: a read-only folder still takes its entries, and adding them does
            // not move its modification time afterwards.
            if (::fchmod(to.get(), permissions) != 0) return lastError();
            const struct timespec times[2] = {source.st_atim, source.st_mtim};
            if (::futimens(to.get(), times) != 0) return lastError();
            return {};
        }
        case S_IFLNK: {
            std::string target(static_cast<size_t>(source.st_size) + 1, '\0');
            ssize_t length = ::readlinkat(fromFolder, fromName, target.data(), target.size());
            if (length < 0) return lastError();
            target.resize(static_cast<size_t>(length));
            if (::symlinkat(target.c_str(), toFolder, toName) != 0) return lastError();
            created = true;
            return copyTimes(toFolder, toName, source);
        }
        case S_IFIFO:
            if (::mkfifoat(toFolder, toName, permissions) != 0) return lastError();
            created = true;
            return copyTimes(toFolder, toName, source);
        default:
            return errorOf(ENOTSUP);
    }
}

}  // namespace

std::error_code copyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return lastError();
    bool created = false;
    auto error = copyEntry(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), source, created);
    if (error && created) removeTree(to);
    return error;
}

std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    if (renameNoReplace(from.c_str(), to.c_str()) == 0) return {};
    const int renameError = errno;
    if (renameError != EXDEV && renameError != EINVAL && renameError != ENOSYS) return errorOf(renameError);
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return lastError();
    if (renameError != EXDEV && !S_ISDIR(source.st_mode)) {
        // The file system cannot refuse a replacing rename; a hard link can only be made new.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) != 0) {
                auto error = lastError();
                ::unlink(to.c_str());
                return error;
            }
            return {};
        }
        if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EOPNOTSUPP) return lastError();
    }
    // When `to` already exists the copy fails before anything is written.
    if (auto error = copyNoReplace(from, to)) return error;
    std::error_code removal;
    std::filesystem::remove_all(from, removal);
    return removal;
}

std::int64_t byteCountNoFollow(const std::filesystem::path& path) noexcept {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return 0;
    if (!S_ISDIR(status.st_mode)) return S_ISREG(status.st_mode) ? static_cast<std::int64_t>(status.st_size) : 0;
    std::int64_t total = 0;
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(path, std::filesystem::directory_options::skip_permission_denied,
                                                       error);
    if (error) return 0;
    for (auto end = std::filesystem::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        struct stat entry {};
        if (::lstat(walk->path().c_str(), &entry) != 0) continue;
        if (S_ISREG(entry.st_mode)) total += static_cast<std::int64_t>(entry.st_size);
    }
    return total;
}

}  // namespace corvane
