#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Clipboard/ClipboardItem.hpp"

namespace corvane {

// The recorded clipboard items in history order (pinned first, then the rest, each group newest
// first, ties kept in their earlier order) with every rule that changes them. A plain value; it
// touches no files.
struct ClipboardHistory {
    static constexpr int defaultCapacity = 200;
    static constexpr int minimumCapacity = 20;
    static constexpr int maximumCapacity = 1000;

    // What an insertion did: the copy became a new item, or it repeated the item with this id; and
    // the picture files of the items the trim dropped to make room, whose files may go.
    struct Insertion {
        enum class Kind { added, merged };
        Kind kind = Kind::added;
        std::string id;
        std::vector<std::string> droppedPictures;
        bool operator==(const Insertion&) const = default;
        static Insertion added(std::string id) { return {Kind::added, std::move(id), {}}; }
        static Insertion merged(std::string id) { return {Kind::merged, std::move(id), {}}; }
    };

    // A deque, so that a copy put in near the front moves only the items before it. Change the
    // items through the rules below; a change made to them directly (a test's) is seen
    // by the fingerprint index only when it changes their number.
    std::deque<ClipboardItem> items;

    ClipboardHistory() = default;
    // Takes the items and sorts them into history order.
    explicit ClipboardHistory(std::vector<ClipboardItem> items);

    bool operator==(const ClipboardHistory& other) const { return items == other.items; }

    // Merges a copy into the item with the same fingerprint (a text takes the new text and source),
    // promoting it; otherwise adds it and trims the unpinned items to `capacity`. Each moves one
    // item to its place in the order, without sorting the rest again.
    Insertion insert(ClipboardItem item, int capacity);
    // Copied again at `at`: one more copy, moved to its place by the date.
    void promote(const std::string& id, Date at);
    // Keeps every pinned item and the first `capacity` unpinned ones; below 1 keeps no unpinned one.
    // Answers the items it dropped.
    std::vector<ClipboardItem> trim(int capacity);
    // Renews the text fingerprints and folds texts that share one (later date, summed count).
    void mergeRepeatedText();
    void setPinned(bool pinned, const std::string& id);
    void remove(const std::string& id);
    void clearUnpinned();
    void clearAll();

    const ClipboardItem* item(const std::string& id) const;
    // The items whose searchable text contains the trimmed, folded search text; all for an empty one.
    std::vector<ClipboardItem> matching(std::string_view search) const;
    // The picture file names the items name.
    std::set<std::string> referencedImageFiles() const;
    ClipboardHistory dropping(const std::function<bool(const ClipboardItem&)>& test) const;
    // The unpinned picture items to drop, oldest first, until the pictures fit `budget`; sizes by
    // file name, a missing name counting 0.
    std::vector<std::string> imageItemsToEvict(const std::map<std::string, long long>& sizes, long long budget) const;

private:
    void sort();
    // Moves the item at `index`, whose date changed, to its place among the others (which are in
    // order); among items of the same rank it keeps its earlier position.
    void reposition(size_t index);
    // The index of the items' fingerprints (how many items carry each), read again from the items
    // when a rule other than insert and trim changed them or their number no longer matches.
    void indexFingerprints();
    void forgetFingerprint(const std::string& fingerprint);

    std::unordered_map<std::string, int> fingerprints_;
    size_t indexed_ = 0;
    bool indexValid_ = false;
};

}  // namespace corvane
