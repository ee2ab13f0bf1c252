/*
 * Keeps a staged copy of the hook binary in step with the one lying beside an executable.
 * refreshIfInstalled ties the steps together: it checks that a copy exists, finds the source,
 * compares the two and only then calls stage. stage reports failures by throwing, while isOutdated
 * turns its own into "outdated", so that a doubtful copy is staged again.
 */
#include "Wire/HookBinaryStager.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Locations.hpp"

namespace corvane {

namespace {

// A link whose target is gone counts as missing, because stat looks at the target and not at the
// link.
bool existsFollowingLinks(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::optional<off_t> sizeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return info.st_size;
}

// The error number comes in as an argument, so later calls that change errno cannot alter what is
// reported.
[[noreturn]] void fail(const std::string& action, const std::filesystem::path& path, int error) {
    throw FileError(action + " " + path.string() + ": " + std::strerror(error), error);
}

}  // namespace

std::filesystem::path HookBinaryStager::defaultStagedURL() {
    return locations::home() / ".corvane" / "bin" / std::string(binaryName);
}

std::optional<std::filesystem::path> HookBinaryStager::locateSourceHook(
    const std::optional<std::filesystem::path>& executable) {
    if (!executable || executable->empty()) return std::nullopt;
    std::filesystem::path resolved = *executable;
    char buffer[PATH_MAX];
    // Links are resolved so that the search happens in the real program's folder: a link
    // /usr/bin/app to /opt/app/app leads to /opt/app/corvane-hook. If realpath fails, the path is
    // used as given.
    if (::realpath(executable->c_str(), buffer)) resolved = buffer;
    auto candidate = resolved.parent_path() / std::string(binaryName);
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return candidate;
}

std::filesystem::path HookBinaryStager::stage(const std::filesystem::path& source,
                                              const std::filesystem::path& destination) {
    createFolders(destination.parent_path(), folderMode);
    // The source is read completely before the destination is touched, so an unreadable source
    // leaves the earlier copy in place. EIO stands in when errno is zero, so the error never
    // carries the code for success.
    auto bytes = readWholeFile(source);
    if (!bytes) fail("cannot read", source, errno ? errno : EIO);

    // A rename replaces a file but not a folder; a link is removed too, so that the staged copy
    // is always a real file of ours.
    struct stat info {};
    // lstat sees the link itself; stat would report its target and the link branch would never
    // run.
    if (::lstat(destination.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            std::error_code error;
            std::filesystem::remove_all(destination, error);
            if (error) fail("cannot remove", destination, error.value());
        } else if (S_ISLNK(info.st_mode)) {
            if (::unlink(destination.c_str()) != 0) fail("cannot remove", destination, errno);
        }
    }
    writeFileAtomically(destination, *bytes, stagedFileMode, folderMode);
    return destination;
}

bool HookBinaryStager::isOutdated(const std::filesystem::path& source,
                                  const std::filesystem::path& destination) noexcept {
    try {
        if (!existsFollowingLinks(destination)) return true;
        auto sourceSize = sizeOf(source);
        auto destinationSize = sizeOf(destination);
        // Sizes settle most differences without reading either file; only equal sizes need the
        // byte comparison below.
        if (!sourceSize || !destinationSize || *sourceSize != *destinationSize) return true;
        auto sourceBytes = readWholeFile(source);
        auto destinationBytes = readWholeFile(destination);
        if (!sourceBytes || !destinationBytes) return true;
        return *sourceBytes != *destinationBytes;
    } catch (...) {
        // An exception leaving a noexcept function would end the process, and staging once more is
        // the harmless answer.
        return true;
    }
}

bool HookBinaryStager::refreshIfInstalled(const std::optional<std::filesystem::path>& executable,
                                          const std::filesystem::path& destination) {
    // Must come before isOutdated, which calls a missing copy outdated; without this check a
    // refresh would perform a first installation.
    if (!existsFollowingLinks(destination)) return false;
    auto source = locateSourceHook(executable);
    if (!source) return false;
    if (!isOutdated(*source, destination)) return false;
    stage(*source, destination);
    return true;
}

}  // namespace corvane
