/*
 * Exercises the clipboard history: its order, merging of repeats, trimming, search and the choice
 * of pictures to evict. Pinned items come first, and within both groups the newest comes first. An
 * insert looks for an item with the same fingerprint; a hit refreshes that item, while a miss adds
 * the new one and trims the unpinned items to the capacity given. Items can also be changed
 * directly through the items member, so later tests check that repeats are still found afterwards.
 * Randomised steps compare the kept order with a full stable sort.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Clipboard/ClipboardHistory.hpp"
#include "Clipboard/ClipboardLimits.hpp"
#include "CorvaneCore/Clipboard/ClipboardTestItems.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

std::vector<std::string> ids(const std::vector<ClipboardItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.id);
    return out;
}

// Copies the items into a vector first, so that the overload above does the work.
std::vector<std::string> ids(const ClipboardHistory& history) {
    return ids({history.items.begin(), history.items.end()});
}

using Ids = std::vector<std::string>;

TEST(ClipboardHistoryOrder, PinnedFirstNewestFirstTiesKeepTheirOrder) {
    // The items are handed over unsorted on purpose: the constructor has to put them in order, and
    // tie-1 stays ahead of tie-2 because it was given first.
    ClipboardHistory history({textItem("old", "a", 1), textItem("pin-old", "b", 2, true), textItem("new", "c", 9),
                              textItem("tie-1", "d", 5), textItem("pin-new", "e", 8, true), textItem("tie-2", "f", 5)});
    EXPECT_EQ(ids(history), (Ids{"pin-new", "pin-old", "new", "tie-1", "tie-2", "old"}));

    // A new item with the same date goes after the one already there.
    history.insert(textItem("tie-3", "g", 5), 200);
    EXPECT_EQ(ids(history), (Ids{"pin-new", "pin-old", "new", "tie-1", "tie-2", "tie-3", "old"}));

    // Pinning changes the group but not the date: old, with date 1, lands behind pin-old, with
    // date 2, yet ahead of new, with date 9.
    history.setPinned(true, "old");
    EXPECT_EQ(ids(history), (Ids{"pin-new", "pin-old", "old", "new", "tie-1", "tie-2", "tie-3"}));
    // Promotion sets the date and counts one more copy. Date 10 lifts tie-2 above new at 9, but
    // not above the pinned items, even those with older dates.
    history.promote("tie-2", Date{10});
    EXPECT_EQ(ids(history), (Ids{"pin-new", "pin-old", "old", "tie-2", "new", "tie-1", "tie-3"}));
    EXPECT_EQ(history.item("tie-2")->copyCount, 2);

    // An unknown id must change nothing, so whole histories are compared and not just their ids.
    const ClipboardHistory before = history;
    history.promote("nobody", Date{99});
    history.setPinned(true, "nobody");
    history.remove("nobody");
    EXPECT_EQ(history, before);
    EXPECT_EQ(history.item("nobody"), nullptr);
}

TEST(ClipboardHistoryInsert, ARepeatedTextMergesIntoThePinnedItem) {
    ClipboardHistory history(
        {textItem("P1", "other", 50, true), textItem("P2", "hello", 10, true), textItem("U", "x", 40)});
    // Whitespace around a text does not count when repeats are looked for, so this matches the
    // stored hello. The merge then takes over the new text as copied, along with its date and
    // source, but keeps the id and the pin.
    ClipboardItem copy = textItem("NEW", "  hello\n", 60);
    copy.sourceAppId = "org.gnome.TextEditor";
    copy.sourceAppName = "Text Editor";
    EXPECT_EQ(history.insert(copy, 1), ClipboardHistory::Insertion::merged("P2"));
    // P2 moves ahead of P1 because the merge raised its date from 10 to 60, past 50.
    EXPECT_EQ(ids(history), (Ids{"P2", "P1", "U"}));
    const ClipboardItem& merged = history.items.front();
    EXPECT_TRUE(merged.pinned);
    EXPECT_EQ(merged.copyCount, 2);
    EXPECT_EQ(merged.copiedAt, Date{60});
    EXPECT_EQ(merged.text(), "  hello\n");
    EXPECT_EQ(merged.sourceAppId, "org.gnome.TextEditor");
    EXPECT_EQ(merged.sourceAppName, "Text Editor");
    EXPECT_EQ(history.item("NEW"), nullptr);

    // The same text again without a source clears the source.
    EXPECT_EQ(history.insert(textItem("NEWER", "hello", 70), 1).kind, ClipboardHistory::Insertion::Kind::merged);
    EXPECT_EQ(history.items.front().sourceAppName, std::nullopt);
}

TEST(ClipboardHistoryInsert, ARepeatedPictureKeepsItsFileAndSource) {
    ClipboardItem stored = imageItem("IMG", "A.png", 10);
    stored.sourceAppName = "GIMP";
    ClipboardHistory history({stored, textItem("T", "x", 20)});
    ClipboardItem again = imageItem("IMG2", "A.png", 30);
    // Replacing the payload leaves the fingerprint as it was, so this stands for the same picture
    // saved under a second file name.
    again.payload = ClipboardItem::Image{"B.png", 1, 1};
    again.sourceAppName = "Firefox";
    EXPECT_EQ(history.insert(again, 200), ClipboardHistory::Insertion::merged("IMG"));
    // Unlike a text, a picture keeps its stored payload and source when it is merged. Taking over
    // B.png would leave A.png without an item that refers to it.
    EXPECT_EQ(history.items.front().payload, (ClipboardItem::Payload{ClipboardItem::Image{"A.png", 1280, 800}}));
    EXPECT_EQ(history.items.front().sourceAppName, "GIMP");
    EXPECT_EQ(history.referencedImageFiles(), (std::set<std::string>{"A.png"}));
}

TEST(ClipboardHistoryInsert, AddsTrimToTheCapacityAndMergesNever) {
    struct Row {
        const char* name;
        double copiedAt;
        int capacity;
        Ids kept;
    };
    // Capacity counts unpinned items only. With capacity 3, adding NEW makes four of them beside
    // P, so the oldest goes: U1 for a date of 10, but NEW itself for a date of 0.5. A negative
    // capacity works like 0.
    const Row rows[] = {
        {"the oldest unpinned goes", 10, 3, {"P", "NEW", "U3", "U2"}},
        {"an older new item trims itself", 0.5, 3, {"P", "U3", "U2", "U1"}},
        {"capacity 0 keeps only pinned", 10, 0, {"P"}},
        {"a negative capacity too", 10, -4, {"P"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClipboardHistory history(
            {textItem("U1", "1", 1), textItem("U2", "2", 2), textItem("U3", "3", 3), textItem("P", "p", 0, true)});
        // The result is added even where the trim removes NEW straight away, so it is no proof
        // that the item is still in the history.
        EXPECT_EQ(history.insert(textItem("NEW", "new", row.copiedAt), row.capacity),
                  ClipboardHistory::Insertion::added("NEW"));
        EXPECT_EQ(ids(history), row.kept);
    }
    // Over capacity after unpinning: a merge leaves the count alone, an add trims.
    ClipboardHistory history({textItem("P1", "a", 5, true), textItem("P2", "b", 4, true), textItem("U", "c", 3)});
    // Unpinning does not trim, so three unpinned items now stand against a capacity of 1. The copy
    // of c merges into U and all three stay. Adding Y with capacity 2 then leaves Y at 10 and U at
    // 9, and drops P1 and P2.
    history.setPinned(false, "P1");
    history.setPinned(false, "P2");
    EXPECT_EQ(history.insert(textItem("X", "c", 9), 1).kind, ClipboardHistory::Insertion::Kind::merged);
    EXPECT_EQ(history.items.size(), 3u);
    history.insert(textItem("Y", "d", 10), 2);
    EXPECT_EQ(ids(history), (Ids{"Y", "U"}));
}

TEST(ClipboardHistoryInsert, TwoHundredUnpinnedAtTheDefaultCapacity) {
    std::vector<ClipboardItem> items;
    // Dates run from 100 to 299, so U0 is the oldest unpinned item. The pinned ones below have
    // dates from 0 to 4, older still, and must survive all the same.
    for (int i = 0; i < 200; ++i) items.push_back(textItem("U" + std::to_string(i), std::to_string(i), 100 + i));
    for (int i = 0; i < 5; ++i) items.push_back(textItem("P" + std::to_string(i), "p" + std::to_string(i), i, true));
    ClipboardHistory history(items);
    history.insert(textItem("NEW", "new", 1000), ClipboardHistory::defaultCapacity);
    EXPECT_EQ(history.items.size(), 205u);
    EXPECT_EQ(history.item("U0"), nullptr);
    EXPECT_NE(history.item("U1"), nullptr);
    EXPECT_NE(history.item("P0"), nullptr);
    // The five pinned items take indexes 0 to 4, so the newest unpinned item is at 5.
    EXPECT_EQ(history.items[5].id, "NEW");
}

TEST(ClipboardHistoryTrim, KeepsPinnedAndTheNewestUnpinned) {
    ClipboardHistory history({textItem("U1", "1", 1), textItem("P", "p", 0, true), textItem("U2", "2", 2)});
    ClipboardHistory one = history;
    one.trim(1);
    EXPECT_EQ(ids(one), (Ids{"P", "U2"}));
    ClipboardHistory none = history;
    none.trim(0);
    EXPECT_EQ(ids(none), (Ids{"P"}));
    none = history;
    none.trim(-1);
    EXPECT_EQ(ids(none), (Ids{"P"}));
    ClipboardHistory cleared = history;
    cleared.clearUnpinned();
    EXPECT_EQ(ids(cleared), (Ids{"P"}));
    cleared.clearAll();
    EXPECT_TRUE(cleared.items.empty());
    // Dropping returns a changed copy; the history it is called on still has its three items, as
    // the next check shows.
    EXPECT_EQ(ids(history.dropping([](const ClipboardItem& i) { return i.id == "U2"; })), (Ids{"P", "U1"}));
    EXPECT_EQ(history.items.size(), 3u);
}

TEST(ClipboardHistoryMerge, RepeatedTextsFoldIntoTheFirst) {
    const double ten = 36000;
    const double nine = 32400;
    ClipboardItem later = textItem("TEN", "note\n", ten);
    ClipboardItem earlier = textItem("NINE", "note", nine);
    earlier.copyCount = 2;
    // A wrong stored fingerprint must not hide the repeat: the merge works from the text itself
    // and writes the right fingerprint back.
    later.fingerprint = "t:stale";
    ClipboardHistory history({earlier, later, imageItem("I1", "A.png", 1), imageItem("I2", "A.png", 2)});
    history.mergeRepeatedText();
    // TEN comes first by date and absorbs NINE, for a count of 1 + 2 = 3. The two pictures share a
    // file but stay apart, since only texts are folded here.
    ASSERT_EQ(ids(history), (Ids{"TEN", "I2", "I1"}));
    EXPECT_EQ(history.items[0].copyCount, 3);
    EXPECT_EQ(history.items[0].copiedAt, Date{ten});
    EXPECT_EQ(history.items[0].text(), "note\n");
    EXPECT_EQ(history.items[0].fingerprint, ClipboardItem::textFingerprint("note"));

    // The pinned one survives and takes the later date.
    ClipboardHistory pinned({textItem("OLD", "x", 1, true), textItem("NEW", " x", 5)});
    pinned.mergeRepeatedText();
    ASSERT_EQ(ids(pinned), (Ids{"OLD"}));
    EXPECT_TRUE(pinned.items[0].pinned);
    EXPECT_EQ(pinned.items[0].copiedAt, Date{5});
    EXPECT_EQ(pinned.items[0].copyCount, 2);
}

TEST(ClipboardHistorySearch, TrimsFoldsAndNeverSplits) {
    ClipboardItem word = textItem("W", "Voilà un café crème", 3);
    ClipboardItem other = textItem("O", "crème café", 2);
    ClipboardItem source = imageItem("I", "A.png", 1);
    source.sourceAppName = "Éditeur";
    source.sourceAppId = "org.example.secretword";
    ClipboardHistory history({word, other, source});
    struct Row {
        const char* search;
        Ids found;
    };
    // A search of nothing but whitespace finds everything. Otherwise the ends are trimmed, case
    // and accents are ignored, and the rest is looked for as one phrase: CAFE CREME finds W but
    // not O, which has the same words the other way round. The source app's name is searched, its
    // id is not.
    const Row rows[] = {
        {"   ", {"W", "O", "I"}}, {"\n CAFE CREME \t", {"W"}}, {"CAFÉ", {"W", "O"}}, {"creme cafe", {"O"}},
        {"image editeur", {"I"}}, {"secretword", {}},          {"STRASSE", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.search);
        EXPECT_EQ(ids(history.matching(row.search)), row.found);
    }
}

TEST(ClipboardPictureBudget, EvictsOldestUnpinnedPicturesUntilTheRestFits) {
    const long long mib = 1048576;
    struct Row {
        const char* name;
        std::vector<ClipboardItem> items;
        std::map<std::string, long long> sizes;
        long long budget;
        Ids chosen;
    };
    // Pictures are chosen oldest first until the total is within the budget. 100 + 150 against 250
    // is not over, so nothing goes; three of 100 MiB against 250 MiB lose the oldest and stop at
    // 200. Pinned pictures count towards the total but are not chosen, so the list may end with
    // the budget still exceeded: 300 MiB remain after U2 and U1. A picture without a known size is
    // listed but frees nothing, so A has to follow Z.
    const Row rows[] = {
        {"no pictures", {textItem("T", "t", 1)}, {}, 0, {}},
        {"exactly the budget", {imageItem("A", "a", 3), imageItem("B", "b", 2)}, {{"a", 100}, {"b", 150}}, 250, {}},
        {"three of 100 MiB",
         {imageItem("N", "n", 3), imageItem("M", "m", 2), imageItem("O", "o", 1)},
         {{"n", 100 * mib}, {"m", 100 * mib}, {"o", 100 * mib}},
         ClipboardLimits::imageDirectoryBudget,
         {"O"}},
        {"pinned pictures over budget",
         {imageItem("P", "p", 1, true), imageItem("U1", "u1", 3), imageItem("U2", "u2", 2), fileItem("F", "/f", 0)},
         {{"p", 300 * mib}, {"u1", mib}, {"u2", mib}},
         ClipboardLimits::imageDirectoryBudget,
         {"U2", "U1"}},
        {"a missing size is chosen without lowering the total",
         {imageItem("A", "a", 3), imageItem("Z", "gone", 1)},
         {{"a", 300}, {"unnamed", 900}},
         200,
         {"Z", "A"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClipboardHistory(row.items).imageItemsToEvict(row.sizes, row.budget), row.chosen);
    }
}

TEST(ClipboardLimits, LimitsAreInclusive) {
    // Each limit is tested at its last accepted size and one byte above it: 262144 is 256 KiB and
    // 16777216 is 16 MiB.
    EXPECT_TRUE(ClipboardLimits::acceptsText(262144));
    EXPECT_FALSE(ClipboardLimits::acceptsText(262145));
    EXPECT_TRUE(ClipboardLimits::acceptsImage(16777216));
    EXPECT_FALSE(ClipboardLimits::acceptsImage(16777217));
    EXPECT_EQ(ClipboardLimits::imageDirectoryBudget, 250LL * 1048576);
}

}  // namespace

namespace {

// What a full stable sort of the same items makes: the order the history keeps without sorting.
Ids sortedIds(std::vector<ClipboardItem> items) {
    // The sort must be stable, because equal dates are meant to keep the order in which the items
    // stood before.
    std::stable_sort(items.begin(), items.end(), [](const ClipboardItem& x, const ClipboardItem& y) {
        if (x.pinned != y.pinned) return x.pinned;
        return x.copiedAt > y.copiedAt;
    });
    return ids(items);
}

TEST(ClipboardHistoryOrder, InsertsAndPromotionsLandWhereAFullSortPutsThem) {
    // Dates on a coarse grid, so that ties of every kind come up: before, after and among equals.
    ClipboardHistory history;
    std::vector<ClipboardItem> reference;
    unsigned seed = 7;
    // Gives values from 0 to 8 from a fixed seed, so a failing step can be repeated. The
    // multiplication overflows by design, which is well defined for unsigned numbers. Only nine
    // different dates over 400 steps make ties frequent.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 9; };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const auto pick = next();
        // Four of the nine values insert and the other five promote. An empty history has to
        // insert, as there is nothing to promote and the remainder below would divide by zero.
        if (pick < 4 || history.items.empty()) {
            ClipboardItem item = textItem("I" + std::to_string(step), "t" + std::to_string(step), next(), next() == 0);
            // The reference starts from the history as it stands before the step, with the new
            // item at the end, so the stable sort puts it behind items of equal date.
            reference.assign(history.items.begin(), history.items.end());
            reference.push_back(item);
            // A capacity above the number of steps keeps trimming out of this comparison.
            history.insert(item, 1000);
        } else {
            const std::string id = history.items[next() % history.items.size()].id;
            const Date at{double(next())};
            reference.assign(history.items.begin(), history.items.end());
            // The date is changed in place, so where the item ends up among equals depends on
            // where it stood: one coming down from a later date stays ahead of them, one coming up
            // from an earlier date goes behind. Promotion has to land in the same spot.
            for (auto& item : reference)
                if (item.id == id) item.copiedAt = at;
            history.promote(id, at);
        }
        ASSERT_EQ(ids(history), sortedIds(reference));
    }
}

TEST(ClipboardHistoryTrim, AnInsertionAtTheLimitDropsTheOldestAndNamesItsPicture) {
    ClipboardHistory history({imageItem("P", "p.png", 1), textItem("T", "t", 2), textItem("PIN", "q", 0, true)});
    // N at 3 and T at 2 fill the capacity, so the picture P at 1 is dropped and its file name is
    // reported with the insertion.
    const auto insertion = history.insert(textItem("N", "n", 3), 2);
    EXPECT_EQ(insertion.kind, ClipboardHistory::Insertion::Kind::added);
    EXPECT_EQ(insertion.droppedPictures, (std::vector<std::string>{"p.png"}));
    EXPECT_EQ(ids(history), (Ids{"PIN", "N", "T"}));

    const auto second = history.insert(textItem("M", "m", 4), 2);
    EXPECT_TRUE(second.droppedPictures.empty()) << "a dropped text has no file";
    EXPECT_EQ(ids(history), (Ids{"PIN", "M", "N"}));
    // Trimming returns the items it removed, newest first, and leaves the pinned one in place.
    EXPECT_EQ(ids(history.trim(0)), (Ids{"M", "N"}));
    EXPECT_EQ(ids(history), (Ids{"PIN"}));
}

}  // namespace

// A copy is told from the items it repeats by an index of their fingerprints: every rule that drops
// or changes items leaves the index telling the same as a look at every item would.
TEST(ClipboardHistoryInsert, ARepeatIsFoundAfterEveryKindOfChange) {
    using Kind = ClipboardHistory::Insertion::Kind;
    struct Case {
        const char* name;
        std::function<void(ClipboardHistory&)> change;
        std::string copied;
        Kind expected;
        const char* mergedInto;
    };
    // Each change runs on P, A, B and W, with dates 0 to 3 and P pinned. Inserting X with capacity
    // 2 keeps X and W and drops A, so copying a again must add it; a leftover index entry would
    // point at an item that is gone. The opposite error is covered by the item pushed straight
    // into items, which has to be found although no method of the history added it.
    const std::vector<Case> cases = {
        {"a text still there", [](ClipboardHistory&) {}, "a", Kind::merged, "A"},
        {"a text new to the history", [](ClipboardHistory&) {}, "z", Kind::added, ""},
        {"the copy just added", [](ClipboardHistory& h) { h.insert(textItem("X", "x", 5), 10); }, "x", Kind::merged,
         "X"},
        {"a text the trim dropped", [](ClipboardHistory& h) { h.insert(textItem("X", "x", 5), 2); }, "a", Kind::added,
         ""},
        {"a text trimmed through the rule itself", [](ClipboardHistory& h) { h.trim(1); }, "b", Kind::added, ""},
        {"a removed item's text", [](ClipboardHistory& h) { h.remove("B"); }, "b", Kind::added, ""},
        {"cleared but pinned", [](ClipboardHistory& h) { h.clearUnpinned(); }, "p", Kind::merged, "P"},
        {"cleared", [](ClipboardHistory& h) { h.clearUnpinned(); }, "a", Kind::added, ""},
        {"all cleared", [](ClipboardHistory& h) { h.clearAll(); }, "p", Kind::added, ""},
        {"an item put in directly", [](ClipboardHistory& h) { h.items.push_back(textItem("D", "d", 0)); }, "d",
         Kind::merged, "D"},
        {"a stale fingerprint renewed",
         [](ClipboardHistory& h) {
             // Stored under the wrong fingerprint, this item can be matched only once
             // mergeRepeatedText has renewed the fingerprint and the index has followed.
             ClipboardItem stale = textItem("S", "s", 0);
             stale.fingerprint = "t:stale";
             h.items.push_back(stale);
             h.mergeRepeatedText();
         },
         "s", Kind::merged, "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardHistory history({textItem("P", "p", 0, true), textItem("A", "a", 1), textItem("B", "b", 2)});
        history.insert(textItem("W", "w", 3), 10);  // the index is read before the change
        c.change(history);
        // With date 100 and capacity 10 the copy is never trimmed, so the result depends only on
        // whether the repeat was found.
        const auto insertion = history.insert(textItem("NEW", c.copied, 100), 10);
        EXPECT_EQ(insertion.kind, c.expected);
        if (c.expected == Kind::merged) {
            EXPECT_EQ(insertion.id, c.mergedInto);
        }
        // Checks the outcome apart from what the insertion reports: a missed repeat would leave
        // two items with this text, and a merge into a vanished item none.
        size_t carrying = 0;
        for (const ClipboardItem& item : history.items) carrying += item.text() == c.copied ? 1 : 0;
        EXPECT_EQ(carrying, 1u) << "one item carries the copied text";
    }
}
