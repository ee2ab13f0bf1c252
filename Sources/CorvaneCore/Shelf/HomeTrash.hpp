#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "Foundation/Date.hpp"

namespace corvane {

// The person's home trash in the freedesktop layout: <data home>/Trash with `files/` holding what
// was trashed and `info/<name>.trashinfo` saying where it came from and when. Each move is bounded:
// a name too long to carry ".trashinfo" is shortened, and only a fixed number of free names is
// tried, so a move always returns. Only moves within one file system; nothing is ever copied.
class HomeTrash final {
public:
    // `folder` is the trash itself ("~/.local/share/Trash"); it is made (0700) on the first move.
    explicit HomeTrash(std::filesystem::path folder);

    // $XDG_DATA_HOME/Trash when that is absolute, else ~/.local/share/Trash.
    static std::filesystem::path defaultFolder();

    const std::filesystem::path& folder() const { return folder_; }

    // Moves `path` (a file or folder, a link itself rather than what it points to) into the trash,
    // stamped with `now` in local time. Answers 0, or the errno value of what stopped it (EXDEV on
    // another file system, EEXIST when no free name was left); then nothing was moved.
    int moveToTrash(const std::filesystem::path& path, Date now = Date::now()) const;

    // The name the trash holds the `attempt`-th candidate of `fileName` under (1 is the first):
    // "<base> <n><extension>" from the second on, the base cut on a UTF-8 boundary so that the name
    // with ".trashinfo" fits in 255 bytes.
    static std::string candidateName(std::string_view fileName, int attempt);

private:
    std::filesystem::path folder_;
};

}  // namespace corvane
