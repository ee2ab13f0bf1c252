/*
 * Moves and copies files on and off the shelf through a replaceable set of file operations,
 * gathering failures per item instead of stopping. On the way in, each planned item is placed, and
 * a failed move is judged by what lies at both ends. On the way out, an item is first checked for
 * its kind and for recent writing, then moved under a name found free in the target folder. Error
 * codes become sentences for the person, while the raw text of unexpected ones goes to the log.
 */
#include "Shelf/ShelfFiles.hpp"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "Foundation/Log.hpp"
#include "Foundation/NoReplaceFiles.hpp"
#include "Shelf/WorkspaceLayout.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"

namespace corvane {

namespace {

const Logger& shelfLog() { return Log::category("shelf"); }

// A file another program is still writing changes between two looks a moment apart; moved now it
// would arrive cut. Only a file changed in the last seconds is looked at twice.
bool stillBeingWritten(const std::filesystem::path& path) {
    // Folders, links and missing items answer false at once, so a folder whose contents are still
    // being written is not held back here.
    struct stat first {};
    if (::lstat(path.c_str(), &first) != 0 || !S_ISREG(first.st_mode)) return false;
    const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(first.st_mtim.tv_sec));
    // A modification time in the future gives a negative age and so counts as recent.
    if (std::chrono::system_clock::now() - changed > std::chrono::seconds(3)) return false;
    // Blocks the calling thread, once for each recently changed file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    struct stat second {};
    if (::lstat(path.c_str(), &second) != 0) return false;
    // The nanoseconds catch a rewrite that keeps the size and falls within the same second.
    return second.st_size != first.st_size || second.st_mtim.tv_sec != first.st_mtim.tv_sec ||
           second.st_mtim.tv_nsec != first.st_mtim.tv_nsec;
}

// Looks at the link itself, so a link whose target is gone still counts as existing.
bool existsNoFollow(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::error_code place(const ShelfIngestPlan::Item& item, const ShelfFileLayer& files) {
    if (item.disposition != ShelfIngestDisposition::move) return files.copy(item.source, item.destination);
    // Must be asked before the move: afterwards, a leftover of the failed move could not be told
    // from a file that was there already, and that file must not be removed.
    const bool predated = files.exists(item.destination);
    const std::error_code moveError = files.move(item.source, item.destination);
    if (!moveError) return {};
    switch (ShelfMoveRecovery::after(files.exists(item.source), files.exists(item.destination), predated)) {
        case ShelfMoveRecovery::Case::copy:
            return files.copy(item.source, item.destination);
        case ShelfMoveRecovery::Case::copyClearingDestination:
            // The destination was absent before the move, so what lies there now is taken as its
            // leftover. It has to go first, since a copy that never replaces would fail on it.
            files.remove(item.destination);
            return files.copy(item.source, item.destination);
        case ShelfMoveRecovery::Case::succeeded:
            return {};
        case ShelfMoveRecovery::Case::giveUp:
            break;
    }
    // Giving up reports the move's own error; after a fallback copy the caller gets the copy's
    // result instead.
    return moveError;
}

}  // namespace

ShelfFileLayer ShelfFileLayer::real() {
    // The order must match the struct's fields: move and copy have the same type, so swapping them
    // would still compile.
    return {
        [](const std::filesystem::path& from, const std::filesystem::path& to) { return moveNoReplace(from, to); },
        [](const std::filesystem::path& from, const std::filesystem::path& to) { return copyNoReplace(from, to); },
        existsNoFollow,
        [](const std::filesystem::path& path) {
            std::error_code ignored;
            // Takes a folder with its contents, but a link only as itself. The error is dropped
            // because remove answers nothing; a destination still in place shows up when the next
            // copy fails.
            std::filesystem::remove_all(path, ignored);
        },
    };
}

ShelfIngestResult runIngestPlan(const ShelfIngestPlan& plan, const ShelfFileLayer& files) {
    ShelfIngestResult result;
    for (const auto& item : plan.items) {
        if (auto error = place(item, files)) {
            shelfLog().error("shelf add: " + error.message());
            result.failures.push_back({item.source.filename().string(), PlainProblem::file(error)});
        } else {
            ++result.added;
            // A move that fell back to copying leaves its source behind: it counts as added but is
            // not listed as moved, as there is nothing to put back.
            if (item.disposition == ShelfIngestDisposition::move && !files.exists(item.source))
                result.moved.push_back({item.name(), item.source});
        }
    }
    return result;
}

std::optional<std::string> ShelfRelocationResult::message() const {
    if (failures.empty()) return std::nullopt;
    if (failures.size() == 1)
        return l10n::tr("%@ couldn't be moved to %@. %@",
                        {failures.front().name, destination, failures.front().reason});
    const auto count = static_cast<long long>(failures.size());
    return l10n::trPlural("%lld item couldn't be moved to %@. %@", "%lld items couldn't be moved to %@. %@", count,
                          {count, destination, failures.front().reason});
}

ShelfRelocationResult relocate(const std::vector<std::filesystem::path>& items, const std::filesystem::path& folder,
                               const std::string& destinationLabel, const ShelfFileLayer& files,
                               const std::vector<std::string>& names) {
    ShelfRelocationResult result;
    result.destination = destinationLabel;
    for (size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        const std::string name = item.filename().string();
        // `names` may be shorter than `items` or hold empty entries; those items keep their shelf
        // name.
        const std::string wanted = index < names.size() && !names[index].empty() ? names[index] : name;
        // A socket, a device or a pipe cannot be moved across file systems, and trying again
        // would not change that: say what it is instead.
        std::error_code kindError;
        // A missing item or a failed lookup passes this check; the move then fails and the
        // branches after it find the words.
        const auto kind = std::filesystem::symlink_status(item, kindError).type();
        if (!kindError && kind != std::filesystem::file_type::regular &&
            kind != std::filesystem::file_type::directory && kind != std::filesystem::file_type::symlink &&
            kind != std::filesystem::file_type::not_found) {
            result.failures.push_back({name, l10n::tr("It isn't a file or a folder.")});
            continue;
        }
        if (stillBeingWritten(item)) {
            result.failures.push_back({name, l10n::tr("It's still being written. Try again once it's finished.")});
            continue;
        }
        std::error_code error;
        std::filesystem::path destination;
        // Attempts 0 to 4 make the five tries. Only "file exists" leads to another one, and the
        // folder is listed afresh each time so that a name taken since the last listing is
        // avoided.
        for (int attempt = 0;; ++attempt) {
            destination = folder / WorkspaceLayout::uniqueName(wanted, namesIn(folder));
            error = files.move(item, destination);
            if (error != std::errc::file_exists || attempt > 3) break;
        }
        if (!error) {
            // The shelf name is recorded, even when the item landed under another one, so the
            // caller can match it to its own items.
            result.moved.push_back(name);
            continue;
        }
        // Comes before the existence checks, so a refused move is reported as such wherever the
        // item seems to be.
        if (PlainProblem::isPermission(error)) {
            result.failures.push_back({name, PlainProblem::notAllowed()});
            continue;
        }
        if (!files.exists(item)) {
            // Gone from the shelf: moved only when it is at its destination, else lost.
            if (files.exists(destination)) {
                result.moved.push_back(name);
            } else {
                shelfLog().error("shelf move: " + error.message());
                result.failures.push_back({name, l10n::tr("It's no longer where it was.")});
            }
            continue;
        }
        shelfLog().error("shelf move: " + error.message());
        result.failures.push_back({name, PlainProblem::file(error)});
    }
    return result;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    // The error is tested first, so a folder that can't be opened ends the loop at once; a failure
    // part way keeps the names read so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.insert(entry->path().filename().string());
    return names;
}

}  // namespace corvane
