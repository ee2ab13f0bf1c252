#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvane {

// A file operation that failed; carries the errno and the path for the log.
struct FileError : std::runtime_error {
    FileError(const std::string& what, int error) : std::runtime_error(what), errorNumber(error) {}
    int errorNumber;
};

inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr mode_t kPrivateFolderMode = 0700;

// Creates `folder` and its missing parents with `mode` (existing folders are left as they are).
// Throws FileError.
void createFolders(const std::filesystem::path& folder, mode_t mode = kPrivateFolderMode);

// Replaces `target` atomically: a temporary file is created beside it with O_CREAT|O_EXCL|O_CLOEXEC
// and its final mode from the start, written, fsync'ed and renamed over the target, so readers see
// either the old or the new file and a file never exists with a wider mode than asked for.
// `mode` nullopt means the process's default mode (0666 under the umask). Missing folders are
// created with `folderMode`. Throws FileError; on failure the old file is untouched.
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::optional<mode_t> mode = kPrivateFileMode, mode_t folderMode = kPrivateFolderMode);

// Same, but reports failure as false instead of throwing.
bool tryWriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                            std::optional<mode_t> mode = kPrivateFileMode,
                            mode_t folderMode = kPrivateFolderMode) noexcept;

// Creates `path` exclusively (O_CREAT|O_EXCL|O_CLOEXEC) with `mode` from the start, writes `bytes`
// and fsyncs it. On failure the new file is removed and FileError is thrown.
void writeNewFile(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

// Reads a whole regular file, opened without blocking; nullopt when it cannot be opened or read or
// is something else (a FIFO, a device, a folder), since any of those could stall the reader.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Reads a text file the person or an agent keeps (settings, policy, config). The file is opened
// without blocking and must be a regular file: a FIFO or device there would otherwise stall the
// reader for good. A leading UTF-8 byte-order mark is dropped, since editors add one and it is not
// part of the text. nullopt when it cannot be read; `error` then holds the reason (an errno value,
// EINVAL for something that is not a regular file).
std::optional<std::string> readPersonalTextFile(const std::filesystem::path& path, int* error = nullptr);

}  // namespace corvane
