/*
 * Checks how a drag is recognised before it is dropped. MIME names from the desktop become type
 * identifiers through dragTypeIdentifiers, and ShelfDropKind::classify turns those into files,
 * picture data, a link, text or unknown. FileInHand applies this to a press in progress: pressed
 * stores a change count, dragged compares it with the current one and reads the types once it
 * differs, and released or tick ends the hold. Its tests run on a counting pasteboard and hand-set
 * times, so they can check how seldom it looks.
 */
#include <gtest/gtest.h>

#include "Island/DropKinds.hpp"

namespace corvane {
namespace {

using Case = ShelfDropKind::Case;

// Files win over pictures, pictures over links and links over text, wherever the type stands in
// the list: a file URL listed after plain text still means files.
TEST(ShelfDropKind, ClassifiesByTheFirstRuleThatMatches) {
    struct Row {
        std::vector<std::string> types;
        ShelfDropKind expected;
    };
    // Matching is looser than equality but minds letter case: "com.example.webp" is a picture and
    // "public.url-name" a link, while "public.URL" is unknown. An unknown kind carries the first
    // type, or "That" when there is none.
    const Row rows[] = {
        {{}, ShelfDropKind::unknown("That")},
        {{"dyn.example"}, ShelfDropKind::unknown("dyn.example")},
        {{"public.utf8-plain-text", "public.file-url"}, ShelfDropKind::files()},
        {{"public.file-url", "public.png"}, ShelfDropKind::files()},
        {{"public.url", "public.png"}, ShelfDropKind::imageData()},
        {{"com.example.webp"}, ShelfDropKind::imageData()},
        {{"public.url", "public.utf8-plain-text"}, ShelfDropKind::webLink()},
        {{"public.url-name"}, ShelfDropKind::webLink()},
        {{"public.URL"}, ShelfDropKind::unknown("public.URL")},
        {{"x-private", "public.html"}, ShelfDropKind::text()},
        {{"NSStringPboardType"}, ShelfDropKind::text()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.types.empty() ? std::string("(none)") : row.types.front());
        EXPECT_EQ(ShelfDropKind::classify(row.types), row.expected);
    }
}

TEST(ShelfDropKind, SupportAndExplanations) {
    EXPECT_TRUE(ShelfDropKind::files().isSupported());
    EXPECT_TRUE(ShelfDropKind::imageData().isSupported());
    for (const ShelfDropKind& kind : {ShelfDropKind::webLink(), ShelfDropKind::text(), ShelfDropKind::unknown("x")})
        EXPECT_FALSE(kind.isSupported());
    // Supported kinds have nothing to explain, so their text is empty.
    EXPECT_EQ(ShelfDropKind::files().explanation(), "");
    EXPECT_EQ(ShelfDropKind::imageData().explanation(), "");
    EXPECT_EQ(ShelfDropKind::text().explanation(), "That's text, not a file. The Shelf holds files.");
    EXPECT_EQ(ShelfDropKind::webLink().explanation(),
              "That's a link with no image behind it. Drag the picture itself, or save it first.");
    EXPECT_EQ(ShelfDropKind::unknown("dyn.x").explanation(),
              "That isn't a file, so the Shelf can't hold it. Drag the file from the file manager instead.");
    EXPECT_EQ(ShelfDropKind::watchedTypeIdentifiers().front(), "public.file-url");
    EXPECT_EQ(ShelfDropKind::watchedTypeIdentifiers().size(), 8u);
}

TEST(DragTypes, TheDesktopsTypesMapToOneTable) {
    struct Row {
        std::vector<std::string> mime;
        std::vector<std::string> identifiers;
        Case kind;
    };
    // Names that mean the same collapse into one identifier, as the five plain-text names do, and
    // first-seen order is kept. A URL list alone stands for files, but beside a browser's link
    // type it becomes public.url. Picture subtypes without an identifier of their own become
    // public.image. A name that isn't known passes through unchanged, and a near miss such as
    // "text/plainish" is not taken for text.
    const Row rows[] = {
        {{"text/uri-list"}, {"public.file-url"}, Case::files},
        {{"text/uri-list", "text/x-moz-url"}, {"public.url"}, Case::webLink},
        {{"_NETSCAPE_URL", "text/uri-list", "text/plain"}, {"public.url", "public.utf8-plain-text"}, Case::webLink},
        {{"image/png"}, {"public.png"}, Case::imageData},
        {{"image/jpeg", "image/x-portable-pixmap"}, {"public.jpeg", "public.image"}, Case::imageData},
        {{"image/webp"}, {"org.webmproject.webp"}, Case::imageData},
        {{"text/uri-list", "text/x-moz-url", "image/png"}, {"public.url", "public.png"}, Case::imageData},
        {{"text/plain", "UTF8_STRING"}, {"public.utf8-plain-text"}, Case::text},
        {{"text/html"}, {"public.html"}, Case::text},
        {{"UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8", "text/plain;charset=ISO-8859-1"},
         {"public.utf8-plain-text"},
         Case::text},
        {{"x-special/gnome-copied-files", "text/uri-list"}, {"public.file-url"}, Case::files},
        {{"x-kde-passwordManagerHint", "UTF8_STRING"},
         {"org.nspasteboard.ConcealedType", "public.utf8-plain-text"},
         Case::text},
        {{"image/tiff", "image/gif"}, {"public.tiff", "com.compuserve.gif"}, Case::imageData},
        {{"text/plainish"}, {"text/plainish"}, Case::unknown},
        {{"application/x-qt-windows-mime"}, {"application/x-qt-windows-mime"}, Case::unknown},
        {{}, {}, Case::unknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mime.empty() ? std::string("(none)") : row.mime.front());
        const auto identifiers = dragTypeIdentifiers(row.mime);
        EXPECT_EQ(identifiers, row.identifiers);
        // Classifying the mapped result ties both steps together, so a changed identifier that
        // classify no longer knows fails here.
        EXPECT_EQ(ShelfDropKind::classify(identifiers).kind, row.kind);
    }
}

TEST(DragTypes, AUrlListIsJudgedByItsUrlsWhereTheyAreKnown) {
    using Urls = std::optional<std::vector<std::string>>;
    // Both lists contain a URL list and a link type. Without the URLs the first reads as files and
    // the second as a link; known URLs overrule either reading.
    const std::vector<std::string> toolkit{"text/uri-list", "text/x-moz-url", "text/plain"};
    const std::vector<std::string> browser{"text/x-moz-url", "text/uri-list", "text/html", "_NETSCAPE_URL"};
    struct Row {
        const char* name;
        std::vector<std::string> mime;
        Urls urls;
        ShelfDropKind kind;
    };
    const Row rows[] = {
        {"local files beside a link type", toolkit, Urls{{"file:///tmp/a.png"}}, ShelfDropKind::files()},
        {"a web URL", toolkit, Urls{{"https://example.com/"}}, ShelfDropKind::webLink()},
        {"a plain list of web URLs", {"text/uri-list"}, Urls{{"https://example.com/"}}, ShelfDropKind::webLink()},
        {"unknown URLs from a toolkit", toolkit, std::nullopt, ShelfDropKind::files()},
        {"unknown URLs from a browser", browser, std::nullopt, ShelfDropKind::webLink()},
        {"a browser's local file", browser, Urls{{"file:///tmp/a.png"}}, ShelfDropKind::files()},
        {"Qt's picture", {"application/x-qt-image"}, std::nullopt, ShelfDropKind::imageData()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShelfDropKind::classify(dragTypeIdentifiers(row.mime, row.urls)), row.kind);
    }
}

// One web URL among local ones is enough to refuse the list. A host is allowed only if it is empty
// or localhost, the scheme must be in lower case, and an empty list counts as no files.
TEST(DragTypes, OnlyLocalFileUrlsAreFiles) {
    EXPECT_TRUE(urlsAreLocalFiles({"file:///home/a/x.png", "file:/tmp/y", "file://localhost/tmp/z"}));
    EXPECT_FALSE(urlsAreLocalFiles({"file:///home/a/x.png", "https://example.com/x.png"}));
    EXPECT_FALSE(urlsAreLocalFiles({"file://otherhost/share/x.png"}));
    EXPECT_FALSE(urlsAreLocalFiles({"FILE:///x"}));
    EXPECT_FALSE(urlsAreLocalFiles({}));
}

// Stands in for the system's pasteboard and counts its reads. The returned functions hold a
// pointer to this object and look at its fields when called, so a test can change count or types
// between moves, and the object must outlive them.
struct Pasteboard {
    long long count = 0;
    std::vector<std::string> types;
    int countReads = 0;
    int typeReads = 0;
    std::function<long long()> changeCount() {
        return [this] {
            ++countReads;
            return count;
        };
    }
    std::function<std::vector<std::string>()> typeList() {
        return [this] {
            ++typeReads;
            return types;
        };
    }
};

Date at(double seconds) { return Date{1000 + seconds}; }

// Without a count from the press there is nothing to compare with, so the pasteboard isn't read at
// all, even though the moves are 0.2 seconds apart and a look would be due.
TEST(FileInHand, APressWithoutACountNeverHoldsAFile) {
    FileInHand hand;
    Pasteboard board{5, {"public.file-url"}};
    EXPECT_FALSE(hand.pressed(std::nullopt));
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hand.dragged(at(i * 0.2), board.changeCount(), board.typeList()));
    EXPECT_FALSE(hand.isHeld);
    EXPECT_EQ(board.countReads, 0);
}

TEST(FileInHand, LooksAtMostEveryTenthOfASecondUntilTheCountChanges) {
    FileInHand hand;
    Pasteboard board{7, {"public.file-url"}};
    // The count at the press equals the board's 7, so the file URL already lying there is left
    // over from before and must not count as being dragged.
    hand.pressed(7);
    EXPECT_FALSE(hand.dragged(at(0), board.changeCount(), board.typeList()));
    EXPECT_FALSE(hand.dragged(at(0.05), board.changeCount(), board.typeList()));
    EXPECT_EQ(board.countReads, 1);
    EXPECT_FALSE(hand.dragged(at(0.1), board.changeCount(), board.typeList()));
    EXPECT_EQ(board.countReads, 2);
    EXPECT_EQ(hand.carrying, std::nullopt);
    board.count = 8;
    // The last look was at 0.1, so 0.15 is within the tenth of a second and the new count goes
    // unseen until 0.2.
    EXPECT_FALSE(hand.dragged(at(0.15), board.changeCount(), board.typeList())) << "too soon to look";
    EXPECT_TRUE(hand.dragged(at(0.2), board.changeCount(), board.typeList()));
    EXPECT_TRUE(hand.isHeld);
    // The types are read only after the count has changed, hence once in the whole press.
    EXPECT_EQ(board.typeReads, 1);
    EXPECT_FALSE(hand.dragged(at(0.3), board.changeCount(), board.typeList())) << "already held";
    EXPECT_EQ(board.countReads, 3) << "a settled press reads nothing more";
    EXPECT_TRUE(hand.released());
    EXPECT_FALSE(hand.released());
    // The move at 0.3 was still recorded although the press was already settled.
    EXPECT_EQ(hand.lastMove, at(0.3)) << "release keeps the dates";
}

TEST(FileInHand, ATextDragSettlesThePressWithoutAFile) {
    FileInHand hand;
    Pasteboard board{1, {"public.utf8-plain-text"}};
    hand.pressed(0);
    EXPECT_FALSE(hand.dragged(at(0), board.changeCount(), board.typeList()));
    // false means decided and not a file, unlike nullopt, which means not decided yet. That is why
    // the file URL put on the board next makes no difference until a new press.
    EXPECT_EQ(hand.carrying, false);
    board.types = {"public.file-url"};
    EXPECT_FALSE(hand.dragged(at(1), board.changeCount(), board.typeList()));
    EXPECT_FALSE(hand.isHeld);
    hand.pressed(1);
    board.count = 2;
    EXPECT_TRUE(hand.dragged(at(2), board.changeCount(), board.typeList())) << "a new press decides again";
}

TEST(FileInHand, TheTickLetsGoAfterTwoQuietSecondsWithTheButtonUp) {
    FileInHand hand;
    Pasteboard board{1, {"public.png"}};
    hand.pressed(0);
    ASSERT_TRUE(hand.dragged(at(0), board.changeCount(), board.typeList()));
    // The times run backwards here on purpose of the check: had this tick counted as a move at 5,
    // the hold would not end at 2. The two seconds run from the last drag at 0, and the limit
    // itself counts, so 1.9 keeps the file and 2 lets it go.
    EXPECT_FALSE(hand.tick(at(5), true)) << "button down keeps it";
    EXPECT_FALSE(hand.tick(at(1.9), false));
    EXPECT_TRUE(hand.isHeld);
    EXPECT_TRUE(hand.tick(at(2), false));
    EXPECT_FALSE(hand.isHeld);
    EXPECT_FALSE(hand.tick(at(3), false)) << "nothing held";
}

// A drag that names its types only to the window under it is decided by that window's reading.
TEST(FileInHand, ADragWithoutNamedTypesWaitsForTheWindowUnderItToReadIt) {
    struct Row {
        bool carriesFiles;
        bool held;
    };
    for (const Row& r : {Row{true, true}, Row{false, false}}) {
        SCOPED_TRACE(r.carriesFiles ? "files" : "text");
        FileInHand hand;
        // The count has moved from 1 to 2 but the type list is empty, so a drag is under way whose
        // content can't be told yet.
        Pasteboard board{2, {}};
        hand.pressed(1);
        EXPECT_FALSE(hand.dragged(at(0), board.changeCount(), board.typeList()));
        EXPECT_TRUE(hand.unread);
        EXPECT_EQ(hand.carrying, std::nullopt);
        EXPECT_FALSE(hand.dragged(at(1), board.changeCount(), board.typeList()));
        EXPECT_EQ(board.typeReads, 1) << "an unread drag is not asked again";
        // read settles the open question and answers whether a file is now held; a second call
        // can't overturn it.
        EXPECT_EQ(hand.read(r.carriesFiles), r.held);
        EXPECT_EQ(hand.isHeld, r.held);
        EXPECT_FALSE(hand.unread);
        EXPECT_FALSE(hand.read(true)) << "read once a press";
        EXPECT_EQ(hand.released(), r.held);
        EXPECT_FALSE(hand.unread);
    }
    FileInHand named;
    Pasteboard board{2, {"public.file-url"}};
    named.pressed(1);
    ASSERT_TRUE(named.dragged(at(0), board.changeCount(), board.typeList()));
    // The answer false only says that nothing changed; the file found through the named types
    // stays in hand.
    EXPECT_FALSE(named.read(false)) << "a drag that named its types is not read again";
    EXPECT_TRUE(named.isHeld);
}

}  // namespace
}  // namespace corvane
