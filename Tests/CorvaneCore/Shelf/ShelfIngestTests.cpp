/*
 * Checks the rules for files that are put on the shelf or dragged off it, mostly as tables of
 * inputs and expected answers. A gesture says whether a move is allowed, the decision turns that
 * and the file's place into move, copy or refuse, and the plan gives the accepted files free names
 * in the tray. The rule tests use made-up paths and need no files. The folder test works on the
 * disk, so it runs in the isolated home of its fixture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "Foundation/AtomicFile.hpp"
#include "Shelf/ShelfIngest.hpp"
#include "Shelf/WorkspaceLayout.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
namespace fs = std::filesystem;

// The first argument is the offer of a move, empty when nothing is known about it, and the second
// is the copy key. The gesture's second flag comes out true for (true, false) alone. An unknown
// offer counts as no offer, so the original stays where it is.
TEST(ShelfIngestGestureRules, OnlyAnOfferedMoveWithoutTheCopyKeyMoves) {
    EXPECT_EQ(ShelfIngestGesture::fromPointerDrag(true, false), (ShelfIngestGesture{true, true}));
    EXPECT_EQ(ShelfIngestGesture::fromPointerDrag(true, true), (ShelfIngestGesture{true, false}));
    EXPECT_EQ(ShelfIngestGesture::fromPointerDrag(std::nullopt, false), (ShelfIngestGesture{true, false}));
    EXPECT_EQ(ShelfIngestGesture::fromPointerDrag(false, false), (ShelfIngestGesture{true, false}));
}

// The tray is compared by meaning and not by spelling: "/tmp/w/tray/" and "/tmp/w/./tray" both
// hold /tmp/w/tray/a.pdf directly, so that file is refused. A file in a subfolder of the tray is
// not directly in it and can still move up.
TEST(ShelfIngestPlanRules, Decide) {
    const fs::path tray = "/tmp/w/tray";
    const auto move = ShelfIngestGesture{true, true};
    struct Case {
        const char* source;
        fs::path tray;
        ShelfIngestGesture gesture;
        ShelfIngestDisposition expected;
    } cases[] = {
        {"/tmp/w/tray/a.pdf", tray, move, ShelfIngestDisposition::refuse},
        {"/tmp/w/tray/a.pdf", "/tmp/w/tray/", move, ShelfIngestDisposition::refuse},
        {"/tmp/w/tray/a.pdf", "/tmp/w/./tray", move, ShelfIngestDisposition::refuse},
        {"/tmp/w/tray/sub/a.pdf", tray, move, ShelfIngestDisposition::move},
        {"/home/me/a.pdf", tray, move, ShelfIngestDisposition::move},
        {"/home/me/a.pdf", tray, ShelfIngestGesture{true, false}, ShelfIngestDisposition::copy},
        {"/home/me/a.pdf", tray, ShelfIngestGesture::handoff(), ShelfIngestDisposition::copy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ShelfIngestPlan::decide(c.source, c.tray, c.gesture), c.expected);
    }
}

TEST(ShelfIngestPlanRules, PlanNamesAndSkipsOwnFiles) {
    const fs::path tray = "/tmp/w/tray";
    EXPECT_TRUE(ShelfIngestPlan::plan({}, tray, {}, ShelfIngestGesture::handoff()).isEmpty());
    // The tray's own files are left out of the plan, not listed in it as refused.
    EXPECT_TRUE(ShelfIngestPlan::plan({"/tmp/w/tray/x"}, tray, {}, {true, true}).isEmpty());

    // A name is taken if it is in the tray already or was given out earlier in the same plan. The
    // second invoice.pdf meets the first and becomes "invoice 2.pdf", and notes.txt meets the
    // existing one. The tray's own.txt uses up no place, so items[1] is /b/invoice.pdf.
    auto plan = ShelfIngestPlan::plan({"/a/invoice.pdf", "/tmp/w/tray/own.txt", "/b/invoice.pdf", "/c/notes.txt"}, tray,
                                      {"notes.txt"}, {true, true});
    EXPECT_EQ(plan.names(), (std::vector<std::string>{"invoice.pdf", "invoice 2.pdf", "notes 2.txt"}));
    // The size is asserted because the lines below index into the items.
    ASSERT_EQ(plan.items.size(), 3u);
    EXPECT_EQ(plan.items[1].source, "/b/invoice.pdf");
    EXPECT_EQ(plan.items[1].destination, tray / "invoice 2.pdf");
    for (const auto& item : plan.items) EXPECT_EQ(item.disposition, ShelfIngestDisposition::move);
    for (const auto& item : ShelfIngestPlan::plan({"/a/x", "/b/y"}, tray, {}, ShelfIngestGesture::handoff()).items)
        EXPECT_EQ(item.disposition, ShelfIngestDisposition::copy);
    // A folder offered with a trailing slash keeps its own name.
    EXPECT_EQ(ShelfIngestPlan::plan({"/a/photos/"}, tray, {}, {}).names(), std::vector<std::string>{"photos"});
}

// The message speaks of failures alone, so two items without a failure give none. One failure is
// named with its reason; with three, the count replaces the name and the first reason stands for
// the rest.
TEST(ShelfIngestResultRules, Message) {
    EXPECT_EQ(ShelfIngestResult{}.message(), std::nullopt);
    EXPECT_EQ((ShelfIngestResult{2, {}, {}}).message(), std::nullopt);
    EXPECT_EQ((ShelfIngestResult{0, {{"a.pdf", "It's gone."}}, {}}).message(),
              "a.pdf couldn't go on the Shelf. It's gone.");
    EXPECT_EQ((ShelfIngestResult{1, {{"a", "First."}, {"b", "Second."}, {"c", "Third."}}, {}}).message(),
              "3 items couldn't go on the Shelf. First.");
}

// What is left after a broken-off move decides the next step. A destination that was there before
// the move may be somebody else's file, so it is neither cleared nor taken as success. With the
// source gone and a new destination, the move did in fact finish.
TEST(ShelfMoveRecoveryRules, EveryRow) {
    using C = ShelfMoveRecovery::Case;
    struct Case {
        bool source, destination, predated;
        C expected;
    } cases[] = {
        {true, false, false, C::copy},
        {true, true, true, C::giveUp},
        {true, true, false, C::copyClearingDestination},
        {false, true, false, C::succeeded},
        {false, true, true, C::giveUp},
        {false, false, false, C::giveUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << c.destination << c.predated);
        EXPECT_EQ(ShelfMoveRecovery::after(c.source, c.destination, c.predated), c.expected);
    }
}

// Separators and leading dots go, and the rest is joined: "../../etc" loses its slashes to become
// "....etc", then its dots to become "etc". An empty result means that no usable name was left.
TEST(ShelfNames, SafeComponentsAndDroppedPictures) {
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {{"photo.png", "photo.png"},
                 {"../../etc", "etc"},
                 {".hidden", "hidden"},
                 {"..", ""},
                 {".", ""},
                 {"a/b", "ab"},
                 {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(safeComponent(c.in), c.out);
    }
    // The length is passed because a plain C string would end at the zero byte and the test would
    // see just "a".
    EXPECT_EQ(safeComponent(std::string("a\0b", 3)), "ab");
    std::string longName(300, 'x');
    EXPECT_EQ(safeComponent(longName).size(), 255u);
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // é, two bytes each
    // The 400 bytes must shrink to at most 255, but 255 is odd and would cut a two-byte character
    // in half. The result is 127 whole characters, 254 bytes.
    EXPECT_EQ(safeComponent(accents).size(), 254u);

    EXPECT_EQ(WorkspaceLayout::droppedImageName("photo.jpeg", "png"), "photo.png");
    EXPECT_EQ(WorkspaceLayout::droppedImageName(std::nullopt, "png"), "Dropped image.png");
    EXPECT_EQ(WorkspaceLayout::droppedImageName(".", "png"), "Dropped image.png");
    // A leading dot does not start an extension, so ".hidden" is kept whole and gains ".png",
    // while "photo.jpeg" has its extension replaced.
    EXPECT_EQ(WorkspaceLayout::droppedImageName(".hidden", "png"), ".hidden.png");
}

class WorkspaceFolders : public corvane::test::IsolatedTest {};

TEST_F(WorkspaceFolders, EnsureExistsMakesPrivateFoldersButNotMeetings) {
    WorkspaceLayout layout{home.root() / "w"};
    layout.ensureExists();
    EXPECT_EQ(corvane::test::modeOf(layout.workspace()), 0700u);
    EXPECT_EQ(corvane::test::modeOf(layout.tray()), 0700u);
    EXPECT_FALSE(fs::exists(layout.meetings()));
    // A second call on folders that already exist must pass without an error.
    layout.ensureExists();

    WorkspaceLayout blocked{home.root() / "b"};
    fs::create_directories(blocked.root);
    // A plain file where the folder belongs makes the call throw, and no tray is left behind.
    corvane::test::writeFile(blocked.workspace(), "in the way");
    EXPECT_THROW(blocked.ensureExists(), FileError);
    EXPECT_FALSE(fs::exists(blocked.tray()));
}

// The operation is a set of bits, and it must equal move or remove exactly. With copy set beside
// move the receiver may have only copied, so the file is kept. A plain move whose file is already
// gone is reported as vanished, with nothing left to put in the trash.
TEST(ShelfDragOutcomeRules, OnlyAPlainMoveOrDeleteTakesTheFile) {
    using O = ShelfDragOperation;
    struct Case {
        unsigned operation;
        bool exists;
        ShelfDragOutcome expected;
    } cases[] = {
        {O::move, true, ShelfDragOutcome::trash},          {O::move, false, ShelfDragOutcome::vanished},
        {O::remove, true, ShelfDragOutcome::trash},        {O::copy, false, ShelfDragOutcome::keep},
        {O::generic, true, ShelfDragOutcome::keep},        {O::declined, false, ShelfDragOutcome::keep},
        {O::move | O::copy, true, ShelfDragOutcome::keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(decideDragOutcome({c.operation}, c.exists), c.expected);
    }
}
