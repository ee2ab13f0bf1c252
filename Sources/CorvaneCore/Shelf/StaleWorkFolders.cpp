/*
 * Gathers the matching folders directly inside the shelf, then deletes them and counts the
 * successes.
 */
#include "Shelf/StaleWorkFolders.hpp"

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace corvane {

int removeStaleWorkFolders(const std::filesystem::path& shelf) {
    static constexpr std::string_view kPrefix = ".corvane-work-";
    // Deletion waits until the walk is over, so the iterator never runs over a folder that is
    // changing.
    std::vector<std::filesystem::path> stale;
    std::error_code error;
    for (std::filesystem::directory_iterator it(shelf, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // The bare prefix does not match. is_directory() follows links, so is_symlink() must rule
        // them out.
        if (name.starts_with(kPrefix) && name.size() > kPrefix.size() && it->is_directory(kind) &&
            !it->is_symlink(kind))
            stale.push_back(it->path());
    }
    int removed = 0;
    for (const auto& folder : stale) {
        std::error_code ignored;
        // remove_all never follows the links inside: only the folder's own entries go.
        if (std::filesystem::remove_all(folder, ignored) != static_cast<std::uintmax_t>(-1) && !ignored) ++removed;
    }
    return removed;
}

}  // namespace corvane
