#include "Shelf/HomeTrash.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/UniqueFd.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongestName = 255;
constexpr std::string_view kInfoExtension = ".trashinfo";
// Enough for a name trashed many times over, few enough that a move always returns at once.
constexpr int kAttempts = 200;
// Longer "extensions" are part of the name: a cut keeps the base readable.
constexpr std::size_t kLongestExtension = 16;

// The longest start of `text` of at most `bytes` bytes that ends on a UTF-8 character boundary.
std::string_view cutOnBoundary(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// RFC 2396 escaping of an absolute path, as the trash's Path= key expects: "/" and the unreserved
// characters stay, every other byte becomes %XX.
std::string escapedPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') ||
                           std::string_view("/-_.!~*'()").find(c) != std::string_view::npos;
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string localTimestamp(Date at) {
    const auto seconds = static_cast<std::time_t>(at.secondsSince1970);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    return text;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

HomeTrash::HomeTrash(fs::path folder) : folder_(std::move(folder)) {}

fs::path HomeTrash::defaultFolder() { return locations::applicationSupportBase() / "Trash"; }

std::string HomeTrash::candidateName(std::string_view fileName, int attempt) {
    std::string_view base = fileName;
    std::string_view extension;
    const auto dot = fileName.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && fileName.size() - dot <= kLongestExtension) {
        base = fileName.substr(0, dot);
        extension = fileName.substr(dot);
    }
    const std::string suffix = attempt > 1 ? " " + std::to_string(attempt) : std::string();
    const std::size_t room = kLongestName - kInfoExtension.size() - suffix.size() - extension.size();
    return std::string(cutOnBoundary(base, room)) + suffix + std::string(extension);
}

int HomeTrash::moveToTrash(const fs::path& path, Date now) const {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno;
    std::error_code error;
    const fs::path source = fs::absolute(path, error);
    if (error) return error.value();
    const fs::path files = folder_ / "files";
    const fs::path infos = folder_ / "info";
    try {
        createFolders(files, kPrivateFolderMode);
        createFolders(infos, kPrivateFolderMode);
    } catch (const FileError& failure) {
        return failure.errorNumber;
    }
    const std::string record =
        "[Trash Info]\nPath=" + escapedPath(source.string()) + "\nDeletionDate=" + localTimestamp(now) + "\n";
    const std::string fileName = source.filename().string();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string name = candidateName(fileName, attempt);
        const fs::path infoPath = infos / (name + std::string(kInfoExtension));
        // The info file is the claim on the name: made exclusively first, so two movers never share it.
        UniqueFd claim(::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!claim) {
            if (errno == EEXIST) continue;
            return errno;
        }
        if (!writeAll(claim.get(), record) || ::fsync(claim.get()) != 0 || claim.close() != 0) {
            const int failure = errno;
            ::unlink(infoPath.c_str());
            return failure;
        }
        if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, (files / name).c_str(), RENAME_NOREPLACE) == 0) return 0;
        const int failure = errno;
        ::unlink(infoPath.c_str());
        if (failure != EEXIST) return failure;
    }
    return EEXIST;
}

}  // namespace corvane
