#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/Date.hpp"

namespace corvane {

class Logger;

// A file of the person's that the program reads at start and rewrites as things change (the
// settings, the session cache, the gate log). Whatever the person did to it is kept:
// - what cannot be parsed is never saved over: it is moved aside once, beside the real file, as
//   "<name>.unreadable-<yyyyMMdd-HHmmss>" (local time) with one log line, and the owner starts from
//   its defaults; when only parts of it could be read, a copy is kept under that name instead and
//   the file stays for the owner to rewrite;
// - a symbolic link is written through: the file it ends at is replaced atomically, the link stays;
// - a read-only file (or one it may not read, or anything there that is not a regular file) is left
//   as it is, with one log line, and the owner keeps its changes in memory.
// Log lines name the file by its own name only; paths stay out of the log. Not thread-safe: the
// owner serialises its calls.
class PersonalFile final {
public:
    // `description` names the file in log lines ("settings file"); `mode` is what a written file
    // gets (the temporary file beside it is created with that mode from the start).
    PersonalFile(std::filesystem::path path, const Logger& log, std::string description,
                 mode_t mode = kPrivateFileMode);

    const std::filesystem::path& path() const { return path_; }

    // The file the path ends at after following its symbolic links; for a link that dangles, where
    // it points. Throws FileError (ELOOP after 32 links, or a link that cannot be read).
    std::filesystem::path realFile() const;

    // Whether writes would be refused: the real file exists and is not a regular file, lacks its
    // owner's write or read permission, or cannot be written or read by this process (what cannot
    // be read would be lost if it were replaced).
    bool isKeptAsItIs() const;

    // The file's bytes as they are (a byte-order mark included); nullopt when it is missing or
    // cannot be read.
    std::optional<std::string> read() const;

    // What was read could not be parsed: moves the real file aside and logs one line. A read-only
    // file stays where it is (nothing will be written over it). The new path, or nullopt when the
    // file stayed or could not be moved (also logged).
    std::optional<std::filesystem::path> setAside(Date now = Date::now()) const;

    // Only parts of what was read could be used: keeps a copy of the file's current bytes under the
    // aside name (owner-only) and logs one line; the file stays. Nothing for a read-only file.
    std::optional<std::filesystem::path> keepCopy(Date now = Date::now()) const;

    // Replaces the content, through symbolic links. False when the file is read-only: it is left
    // as it is and the first refusal is logged (once again after it has been writable meanwhile).
    // Throws FileError for any other failure; the old content then stays.
    bool write(std::string_view bytes) const;

    // "<fileName>.unreadable-<yyyyMMdd-HHmmss>", the time in the local time zone.
    static std::string asideName(const std::string& fileName, Date at);

private:
    std::filesystem::path path_;
    const Logger* log_;
    std::string description_;
    mode_t mode_;
    mutable bool toldReadOnly_ = false;
};

}  // namespace corvane
