/*
 * Keeps the clipboard items in one order, pinned first and then newest first, and merges repeated
 * copies. Insertion, promotion and trimming rely on that order for binary searches and for finding
 * the oldest items at the tail. Beside the items stands a count of each fingerprint, rebuilt when
 * it is next needed after being marked invalid or when the number of items no longer agrees. A
 * change that keeps the number of items but alters fingerprints must therefore clear indexValid_.
 */
#include "Clipboard/ClipboardHistory.hpp"

#include <algorithm>
#include <unordered_map>

#include "Clipboard/ClipboardText.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

// History order: pinned first, then newer first.
bool comesBefore(const ClipboardItem& x, const ClipboardItem& y) {
    // Items equal in both respects come before neither, as the sorts and binary searches require.
    if (x.pinned != y.pinned) return x.pinned;
    return x.copiedAt > y.copiedAt;
}

}  // namespace

ClipboardHistory::ClipboardHistory(std::vector<ClipboardItem> list)
    : items(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end())) {
    sort();
}

void ClipboardHistory::sort() { std::stable_sort(items.begin(), items.end(), comesBefore); }

// Moves the one item whose rank has changed; the others must already be in order. With times 50,
// 40, 30, 20, changing 30 to 60 rotates it to the front: 60, 50, 40, 20. Changing 50 to 25 instead
// takes the second path and gives 40, 30, 25, 20. An item already in place stays there.
void ClipboardHistory::reposition(size_t index) {
    const auto at = items.begin() + static_cast<std::ptrdiff_t>(index);
    // A stable sort would leave it after the items of its rank that stood before it, and before
    // those that stood after it.
    if (at != items.begin() && comesBefore(*at, *(at - 1))) {
        const auto place = std::upper_bound(items.begin(), at, *at, comesBefore);
        std::rotate(place, at, at + 1);
        return;
    }
    const auto place = std::lower_bound(at + 1, items.end(), *at, comesBefore);
    std::rotate(at, at + 1, place);
}

// The size comparison catches removals that did not clear the flag, as in a copy made by
// dropping().
void ClipboardHistory::indexFingerprints() {
    if (indexValid_ && indexed_ == items.size()) return;
    fingerprints_.clear();
    for (const ClipboardItem& i : items) ++fingerprints_[i.fingerprint];
    indexed_ = items.size();
    indexValid_ = true;
}

// Call it once for each item already taken out of `items`, so that indexed_ matches the size
// again. An entry is erased at zero, because insert() takes the presence of a key as a sign of a
// repeat.
void ClipboardHistory::forgetFingerprint(const std::string& fingerprint) {
    const auto found = fingerprints_.find(fingerprint);
    if (found != fingerprints_.end() && --found->second <= 0) fingerprints_.erase(found);
    --indexed_;
}

ClipboardHistory::Insertion ClipboardHistory::insert(ClipboardItem item, int capacity) {
    // A copy new to the history, the usual case, is told from the index without reading every item.
    indexFingerprints();
    auto repeated = items.end();
    if (fingerprints_.count(item.fingerprint) > 0)
        repeated = std::find_if(items.begin(), items.end(), [&](const ClipboardItem& existing) {
            return existing.fingerprint == item.fingerprint;
        });
    if (repeated != items.end()) {
        // Only text takes over the new payload and source; any other repeat keeps what it had. The
        // fingerprints are equal, so the index needs no change.
        if (repeated->text() && item.text()) {
            repeated->payload = item.payload;
            repeated->sourceAppId = item.sourceAppId;
            repeated->sourceAppName = item.sourceAppName;
        }
        // Copied because promote() may rotate the items, after which `repeated` would stand for
        // another one.
        const std::string id = repeated->id;
        promote(id, item.copiedAt);
        return Insertion::merged(id);
    }
    // The id, place and fingerprint are all read before the item is moved from.
    const std::string id = item.id;
    // After every item of its rank already there, where a stable sort of the appended item puts it.
    const auto place = std::upper_bound(items.begin(), items.end(), item, comesBefore);
    ++fingerprints_[item.fingerprint];
    ++indexed_;
    items.insert(place, std::move(item));
    Insertion insertion = Insertion::added(id);
    // The new item can itself be dropped, for instance when it is unpinned and capacity is 0; the
    // result still says added.
    for (const ClipboardItem& dropped : trim(capacity))
        if (auto file = dropped.imageFile()) insertion.droppedPictures.push_back(*file);
    return insertion;
}

// An unknown id changes nothing. The time may be earlier than the old one, since reposition()
// moves an item either way.
void ClipboardHistory::promote(const std::string& id, Date at) {
    auto it = std::find_if(items.begin(), items.end(), [&](const ClipboardItem& i) { return i.id == id; });
    if (it == items.end()) return;
    it->copiedAt = at;
    it->copyCount += 1;
    reposition(static_cast<size_t>(it - items.begin()));
}

std::vector<ClipboardItem> ClipboardHistory::trim(int capacity) {
    // Must run before the removal, so that the items forgotten below have been counted.
    indexFingerprints();
    std::vector<ClipboardItem> dropped;
    // In history order the pinned items come first, so the unpinned ones past the limit are the
    // tail: dropping it reads only the pinned items and the dropped ones.
    const auto firstUnpinned =
        std::find_if(items.begin(), items.end(), [](const ClipboardItem& i) { return !i.pinned; });
    const auto unpinned = items.end() - firstUnpinned;
    // Pinned items do not count towards capacity, and a negative capacity acts as 0. With 2
    // pinned, 5 unpinned and capacity 3, excess is 2 and the two oldest unpinned items go.
    const auto excess = unpinned - std::ptrdiff_t(std::max(capacity, 0));
    if (excess <= 0) return dropped;
    const auto cut = items.end() - excess;
    dropped.assign(std::make_move_iterator(cut), std::make_move_iterator(items.end()));
    items.erase(cut, items.end());
    for (const ClipboardItem& item : dropped) forgetFingerprint(item.fingerprint);
    return dropped;
}

// The first item of each text survives with its id and pin, so in history order a pinned one wins
// over an unpinned one, then the newer. Items without text pass through untouched.
void ClipboardHistory::mergeRepeatedText() {
    indexValid_ = false;
    std::deque<ClipboardItem> result;
    // Holds indexes into `result`, which stay right as items are appended.
    std::unordered_map<std::string, size_t> positions;
    for (ClipboardItem& item : items) {
        const auto text = item.text();
        if (!text) {
            result.push_back(std::move(item));
            continue;
        }
        const std::string fingerprint = ClipboardItem::textFingerprint(*text);
        auto found = positions.find(fingerprint);
        if (found == positions.end()) {
            item.fingerprint = fingerprint;
            positions.emplace(fingerprint, result.size());
            result.push_back(std::move(item));
            continue;
        }
        ClipboardItem& kept = result[found->second];
        // The kept item may be pinned yet older: pinned at 10 with 2 copies and unpinned at 50
        // with 1 become pinned at 50 with 3. The changed times are why a sort follows.
        kept.copiedAt = std::max(kept.copiedAt, item.copiedAt);
        kept.copyCount += item.copyCount;
    }
    items = std::move(result);
    sort();
}

// The index stays valid, since neither fingerprints nor the number of items change.
void ClipboardHistory::setPinned(bool pinned, const std::string& id) {
    auto it = std::find_if(items.begin(), items.end(), [&](const ClipboardItem& i) { return i.id == id; });
    if (it == items.end()) return;
    it->pinned = pinned;
    sort();
}

void ClipboardHistory::remove(const std::string& id) {
    indexValid_ = false;
    std::erase_if(items, [&](const ClipboardItem& i) { return i.id == id; });
}

void ClipboardHistory::clearUnpinned() {
    indexValid_ = false;
    std::erase_if(items, [](const ClipboardItem& i) { return !i.pinned; });
}

void ClipboardHistory::clearAll() {
    indexValid_ = false;
    items.clear();
}

// The pointer leads into `items`, so use it before the history is next changed.
const ClipboardItem* ClipboardHistory::item(const std::string& id) const {
    auto it = std::find_if(items.begin(), items.end(), [&](const ClipboardItem& i) { return i.id == id; });
    return it == items.end() ? nullptr : &*it;
}

// Both sides are trimmed and folded before the substring test. A blank search returns everything;
// results are copies in history order.
std::vector<ClipboardItem> ClipboardHistory::matching(std::string_view search) const {
    const std::string wanted = text::folded(text::trimmed(search));
    if (wanted.empty()) return {items.begin(), items.end()};
    std::vector<ClipboardItem> out;
    for (const ClipboardItem& i : items)
        if (text::folded(text::trimmed(i.searchableText())).find(wanted) != std::string::npos) out.push_back(i);
    return out;
}

std::set<std::string> ClipboardHistory::referencedImageFiles() const {
    std::set<std::string> files;
    for (const ClipboardItem& i : items)
        if (auto file = i.imageFile()) files.insert(*file);
    return files;
}

ClipboardHistory ClipboardHistory::dropping(const std::function<bool(const ClipboardItem&)>& test) const {
    ClipboardHistory copy = *this;
    std::erase_if(copy.items, test);
    return copy;
}

std::vector<std::string> ClipboardHistory::imageItemsToEvict(const std::map<std::string, long long>& sizes,
                                                             long long budget) const {
    std::vector<const ClipboardItem*> pictures;
    for (const ClipboardItem& i : items)
        if (i.isImage()) pictures.push_back(&i);
    if (pictures.empty()) return {};
    const auto sizeOf = [&](const ClipboardItem& i) {
        auto found = sizes.find(*i.imageFile());
        // A picture with no known size counts as 0, so choosing it does not lower the total.
        return found == sizes.end() ? 0LL : found->second;
    };
    long long total = 0;
    for (const ClipboardItem* i : pictures) total += sizeOf(*i);
    if (total <= budget) return {};
    std::vector<std::string> chosen;
    // Walks from the oldest unpinned picture. With sizes 40, 30, 50 from newest to oldest and a
    // budget of 60, the total falls from 120 to 70 to 40, choosing the last two. Pinned pictures
    // count in the total but are not chosen, so it can stay over budget.
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) {
        if ((*it)->pinned) continue;
        if (total <= budget) break;
        chosen.push_back((*it)->id);
        total -= sizeOf(**it);
    }
    return chosen;
}

}  // namespace corvane
