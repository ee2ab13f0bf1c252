#pragma once

#include <filesystem>
#include <system_error>

namespace corvane {

// Moving and copying without ever replacing what is already there. `rename(2)` silently replaces a
// file at the target, so every move into or out of the person's folders goes through these
// instead. A target that exists fails with `std::errc::file_exists` and stays untouched.
// Symbolic links are never followed: a link is moved or copied as the link itself.
// Both answer an empty error code on success, otherwise the errno of the step that failed.

// Moves `from` to `to`. On one file system this is `renameat2(RENAME_NOREPLACE)`; where the file
// system does not offer that, a file (or link) is hard-linked to the target and then unlinked, and
// a folder is copied. Across file systems the whole tree is copied with `copyNoReplace` and the
// source removed only after the copy is complete; when the copy fails, nothing of it is left and
// the source is as it was. When removing the source fails after a complete copy, the copy stays
// (nothing is lost) and that removal's error is answered.
std::error_code moveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Copies the file, link or folder tree at `from` to `to`, creating every entry exclusively (a file
// with O_EXCL, a folder with mkdir, a link with symlink), keeping permission bits and modification
// and access times. Links are copied as links, FIFOs recreated; sockets and devices fail the copy.
// On failure whatever this call created is removed again.
std::error_code copyNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// The bytes of the regular files below `path` (the file itself when it is one), without following
// links: links, folders and anything else add nothing, nor do unreadable entries.
std::int64_t byteCountNoFollow(const std::filesystem::path& path) noexcept;

}  // namespace corvane
