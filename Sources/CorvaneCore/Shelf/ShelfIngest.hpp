#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// How offered files arrive on the shelf: a pointer drag (moving only when the source offers a move
// and the person does not hold the copy modifier), or handed over by the program itself.
struct ShelfIngestGesture {
    bool isDrag = true;
    bool allowsMove = false;

    static ShelfIngestGesture fromPointerDrag(std::optional<bool> sourceAllowsMove, bool copyHeld) {
        return {true, sourceAllowsMove.value_or(false) && !copyHeld};
    }
    static ShelfIngestGesture handoff() { return {false, false}; }
    bool operator==(const ShelfIngestGesture&) const = default;
};

enum class ShelfIngestDisposition { move, copy, refuse };

// Whether an item lies directly in the shelf folder (its parent, normalised lexically, is the
// folder): only such items are the shelf's own.
struct ShelfOwnership {
    static bool owns(const std::filesystem::path& item, const std::filesystem::path& tray);
};

// A name from outside (a URL's last component, a provider's name) made one safe path component:
// no "/" or NUL, not "." or "..", no leading dot, at most 255 bytes (cut on a UTF-8 boundary).
// Empty when nothing usable is left.
std::string safeComponent(std::string_view name);

struct ShelfIngestPlan {
    struct Item {
        std::filesystem::path source;
        std::filesystem::path destination;
        ShelfIngestDisposition disposition = ShelfIngestDisposition::copy;
        std::string name() const { return destination.filename().string(); }
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;

    bool isEmpty() const { return items.empty(); }
    std::vector<std::string> names() const;

    static ShelfIngestDisposition decide(const std::filesystem::path& source, const std::filesystem::path& tray,
                                         ShelfIngestGesture gesture);
    // One item per offered source not already on the shelf, each under a name unique against
    // `existing` and the names chosen before it.
    static ShelfIngestPlan plan(const std::vector<std::filesystem::path>& sources, const std::filesystem::path& tray,
                                const std::set<std::string>& existing, ShelfIngestGesture gesture);
    bool operator==(const ShelfIngestPlan&) const = default;
};

// One file that did not go where it was sent; also the drop box's per-file failure.
struct ShelfFailure {
    std::string name;
    std::string reason;
    bool operator==(const ShelfFailure&) const = default;
};

// One item that left its folder for the shelf: its name on the shelf and where it was before,
// so that it can be put back.
struct ShelfMovedItem {
    std::string name;
    std::filesystem::path origin;
    bool operator==(const ShelfMovedItem&) const = default;
};

struct ShelfIngestResult {
    int64_t added = 0;
    std::vector<ShelfFailure> failures;
    // The items that were moved rather than copied (the source is gone, the shelf holds it).
    std::vector<ShelfMovedItem> moved;
    // The summary for the shelf's error line; none when nothing failed.
    std::optional<std::string> message() const;
    bool operator==(const ShelfIngestResult&) const = default;
};

// What to do after a move failed, from what lies where afterwards.
struct ShelfMoveRecovery {
    enum class Case { copy, copyClearingDestination, succeeded, giveUp };
    static Case after(bool sourceExists, bool destinationExists, bool destinationPredated);
};

// The operation a drop target reports at the end of a drag out of the shelf, as the drag
// operation bits (copy 1, link 2, generic 4, private 8, move 16, delete 32; 0 = declined).
struct ShelfDragOperation {
    static constexpr unsigned declined = 0, copy = 1, link = 2, generic = 4, unspecified = 8, move = 16, remove = 32;
    unsigned rawValue = declined;
    bool operator==(const ShelfDragOperation&) const = default;
};

// What becomes of a shelf file after a drag out: only a plain move or delete takes it off the
// shelf; when the file is still there the shelf puts it in the Trash itself, so the move holds.
enum class ShelfDragOutcome { keep, trash, vanished };
ShelfDragOutcome decideDragOutcome(ShelfDragOperation operation, bool sourceExists);

}  // namespace corvane
