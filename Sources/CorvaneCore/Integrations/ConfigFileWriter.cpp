#include "Integrations/ConfigFileWriter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/RandomIdentifier.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr int kMaximumLinks = 32;
constexpr mode_t kModeBits = 07777;  // permissions with set-user-id, set-group-id and sticky

[[noreturn]] void fail(const std::string& action, const std::filesystem::path& path, int error) {
    if (error == 0) error = EIO;
    throw FileError(action + " " + path.string() + ": " + std::strerror(error), error);
}

}  // namespace

bool ConfigFileWriter::isSymbolicLink(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::filesystem::path ConfigFileWriter::realFile(const std::filesystem::path& location) {
    char buffer[PATH_MAX];
    if (::realpath(location.c_str(), buffer)) return std::filesystem::path(buffer);

    std::filesystem::path current = location;
    for (int followed = 0;; ++followed) {
        // After the last link allowed, the next path is not even looked at.
        if (followed == kMaximumLinks) fail("too many links at", location, ELOOP);
        if (!isSymbolicLink(current)) return current;
        std::vector<char> target(PATH_MAX + 1);
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (length < 0) fail("cannot read link", current, errno);
        std::filesystem::path next(std::string(target.data(), static_cast<size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

void ConfigFileWriter::createPrivateFile(const std::filesystem::path& path, std::string_view bytes) {
    writeNewFile(path, bytes, 0600);
}

bool ConfigFileWriter::namesTheHookTool(std::string_view bytes) {
    return bytes.find("corvane-hook") != std::string_view::npos;
}

void ConfigFileWriter::backUpOnce(std::string_view bytes, const std::filesystem::path& backup) {
    // Never write through a link someone put at the backup's place.
    if (isSymbolicLink(backup)) ::unlink(backup.c_str());
    struct stat info {};
    if (::lstat(backup.c_str(), &info) == 0) return;
    try {
        createPrivateFile(backup, bytes);
    } catch (const FileError&) {
        // A backup that cannot be made does not stop the write.
    }
}

void ConfigFileWriter::replace(const std::filesystem::path& location, std::string_view bytes) {
    const auto real = realFile(location);
    const auto folder = real.parent_path();
    createFolders(folder, 0777);  // default attributes: what the umask allows

    std::optional<std::string> previous;
    std::optional<mode_t> previousMode;
    struct stat info {};
    if (::stat(real.c_str(), &info) == 0) {
        // A file the person made read-only is a decision to keep it as it is.
        if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0)
            throw FileError(l10n::tr("%@ is read-only, so Corvane left it unchanged.", {location.string()}), EACCES);
        previousMode = info.st_mode & kModeBits;
        if (S_ISREG(info.st_mode)) previous = readWholeFile(real);
    }

    const auto temporary = folder / (real.filename().string() + ".corvane-" + RandomIdentifier::uuid() + ".tmp");
    createPrivateFile(temporary, bytes);
    if (::rename(temporary.c_str(), real.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        fail("cannot replace", real, error);
    }

    if (previousMode) {
        struct stat now {};
        if (::stat(real.c_str(), &now) != 0 || (now.st_mode & kModeBits) != *previousMode)
            ::chmod(real.c_str(), *previousMode);
    }
    // The backup is of what the person had: a file already holding Corvane's own entries (one it
    // made moments ago, between two steps of a connection) is no such thing.
    if (previous && !namesTheHookTool(*previous))
        backUpOnce(*previous, std::filesystem::path(location.string() + ".corvane.bak"));
}

}  // namespace corvane
