/*
 * Decides how offered files come onto the shelf and what happens after a failed move or a drag
 * out, without touching the disk. A plan skips sources already lying in the tray, cleans each
 * remaining name, makes it unique and gives every item the same move or copy disposition. The
 * caller carries the plan out and feeds what it finds on disk back into the recovery and drag
 * decisions.
 */
#include "Shelf/ShelfIngest.hpp"

#include "Shelf/WorkspaceLayout.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Works on the text of the path alone: links are not resolved, so two routes to one folder through
// a link compare as different.
std::filesystem::path standardized(const std::filesystem::path& path) {
    auto normal = path.lexically_normal();
    // "/tmp/w/tray/" and "/tmp/w/tray" are the same folder.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
        normal = normal.parent_path();
    return normal;
}

}  // namespace

bool ShelfOwnership::owns(const std::filesystem::path& item, const std::filesystem::path& tray) {
    // For the tray "/tmp/w/tray", "/tmp/w/tray/../tray/a.txt" is owned, but
    // "/tmp/w/tray/sub/a.txt" is not, as its parent is "sub".
    return standardized(standardized(item).parent_path()) == standardized(tray);
}

std::string safeComponent(std::string_view name) {
    std::string safe;
    for (char c : name)
        if (c != '/' && c != '\0') safe += c;
    // All leading dots go, after the slashes: "../a" becomes "..a" and then "a", while ".." leaves
    // nothing.
    size_t start = safe.find_first_not_of('.');
    safe = start == std::string::npos ? std::string() : safe.substr(start);
    if (safe.size() > 255) {
        // Index 255 is the first byte to be dropped. If a three-byte character fills bytes 254 to
        // 256, the loop steps back to 254 and the whole character goes.
        size_t cut = 255;
        // Never end inside a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
        safe.resize(cut);
    }
    return safe;
}

std::vector<std::string> ShelfIngestPlan::names() const {
    std::vector<std::string> result;
    for (const Item& item : items) result.push_back(item.name());
    return result;
}

ShelfIngestDisposition ShelfIngestPlan::decide(const std::filesystem::path& source, const std::filesystem::path& tray,
                                               ShelfIngestGesture gesture) {
    if (ShelfOwnership::owns(source, tray)) return ShelfIngestDisposition::refuse;
    return gesture.isDrag && gesture.allowsMove ? ShelfIngestDisposition::move : ShelfIngestDisposition::copy;
}

ShelfIngestPlan ShelfIngestPlan::plan(const std::vector<std::filesystem::path>& sources,
                                      const std::filesystem::path& tray, const std::set<std::string>& existing,
                                      ShelfIngestGesture gesture) {
    const auto disposition =
        gesture.isDrag && gesture.allowsMove ? ShelfIngestDisposition::move : ShelfIngestDisposition::copy;
    std::set<std::string> taken = existing;
    ShelfIngestPlan result;
    for (const auto& source : sources) {
        if (ShelfOwnership::owns(source, tray)) continue;
        // Normalising first matters for a folder given as "/home/docs/", whose filename would
        // otherwise be empty.
        std::string wanted = safeComponent(standardized(source).filename().string());
        if (wanted.empty()) wanted = "Item";
        std::string name = WorkspaceLayout::uniqueName(wanted, taken);
        // Two sources with the same filename from different folders would otherwise share one
        // destination.
        taken.insert(name);
        result.items.push_back({source, tray / name, disposition});
    }
    return result;
}

std::optional<std::string> ShelfIngestResult::message() const {
    if (failures.empty()) return std::nullopt;
    if (failures.size() == 1)
        return l10n::tr("%@ couldn't go on the Shelf. %@", {failures.front().name, failures.front().reason});
    const auto count = static_cast<long long>(failures.size());
    return l10n::trPlural("%lld item couldn't go on the Shelf. %@", "%lld items couldn't go on the Shelf. %@", count,
                          {count, failures.front().reason});
}

ShelfMoveRecovery::Case ShelfMoveRecovery::after(bool sourceExists, bool destinationExists, bool destinationPredated) {
    if (sourceExists && !destinationExists) return Case::copy;
    // A destination that was there before the move belongs to something else, so it is neither
    // cleared nor taken as proof of success.
    if (sourceExists && destinationExists) return destinationPredated ? Case::giveUp : Case::copyClearingDestination;
    if (!sourceExists && destinationExists && !destinationPredated) return Case::succeeded;
    return Case::giveUp;
}

ShelfDragOutcome decideDragOutcome(ShelfDragOperation operation, bool sourceExists) {
    // Compares whole values, not bits: move together with copy (16 + 1 = 17) keeps the file.
    if (operation.rawValue != ShelfDragOperation::move && operation.rawValue != ShelfDragOperation::remove)
        return ShelfDragOutcome::keep;
    return sourceExists ? ShelfDragOutcome::trash : ShelfDragOutcome::vanished;
}

}  // namespace corvane
