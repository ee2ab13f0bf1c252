#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// The one way the installers change an agent's configuration file, which belongs to the person:
// a write never leaves a half-written file, goes through symbolic links to the real file instead
// of replacing the link, keeps the file's permission bits, and keeps one copy of what the file
// held before the first change ("<path>.corvane.bak", never updated afterwards; none when there
// was no file, or when it already held Corvane's entries).
class ConfigFileWriter final {
public:
    // Replaces the content of the file at `location`: a private temporary file beside the real
    // file ("<name>.corvane-<UUID>.tmp"), written and synced, renamed over it. Throws FileError;
    // the real file is then either untouched or fully replaced. A failed backup never fails it.
    // A file without its owner's write permission is left untouched (FileError with a plain
    // sentence): the person made it read-only.
    static void replace(const std::filesystem::path& location, std::string_view bytes);

    // The real file behind any symbolic links: the canonical path when it resolves, else the
    // links followed one by one (relative targets against the link's folder); a file that does
    // not exist yet is where the last link points. Throws FileError (ELOOP after 32 links).
    static std::filesystem::path realFile(const std::filesystem::path& location);

    // A new file that must not exist yet, mode 0600, with the bytes flushed to disk. Throws
    // FileError; nothing is left behind on failure.
    static void createPrivateFile(const std::filesystem::path& path, std::string_view bytes);

    // Whether a file's bytes already name the hook tool, so that they are not the person's own.
    static bool namesTheHookTool(std::string_view bytes);

    ConfigFileWriter() = delete;

private:
    static bool isSymbolicLink(const std::filesystem::path& path);
    static void backUpOnce(std::string_view bytes, const std::filesystem::path& backup);
};

}  // namespace corvane
