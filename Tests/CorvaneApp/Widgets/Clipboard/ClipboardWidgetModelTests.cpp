#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <filesystem>

#include "Clipboard/ClipboardLimits.hpp"
#include "Clipboard/ClipboardStore.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardRowView.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Fakes/FakeDesktopClipboard.hpp"
#include "Support/Fakes/FakePasteService.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using test::FakeDesktopClipboard;

// The initialiser runs before main, which is when googletest must learn of the environment.
// Googletest takes ownership of the object, so nothing here deletes it; the variable is there to
// give the call a place to run.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new test::WidgetViewsEnvironment);

const std::string kText = "text/plain;charset=utf-8";

// An offer lists its types first, then its text, then bytes keyed by type. The text is optional:
// std::nullopt means there is none, while an empty string is text that happens to be empty, and
// the model gives the two different skip reasons.
FakeDesktopClipboard::Offer textOffer(std::string text) { return {{kText}, std::move(text), {}, {}}; }

// Makes a really encoded picture, so the model's decoding and size reading run as they would on a
// copied one.
std::string pngOf(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The length is passed explicitly because PNG data contains zero bytes; building the string
    // from the pointer alone would cut it at the first one.
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A grabber that refuses what a test marks as taken.
class StandInGrabber final : public HotkeyGrabber {
public:
    // Read at each grab, so a test can flip it between two registrations and only the later one is
    // refused.
    bool taken = false;
    int grabs = 0;
    int32_t grab(uint32_t, uint32_t, uint32_t) override {
        // Counted before the answer is chosen, so refused attempts are included.
        ++grabs;
        return taken ? kTaken : kGrabbed;
    }
    void release(uint32_t) override {}
};

class ClipboardModelTest : public ::testing::Test {
protected:
    // Several tests compare whole sentences and labels such as "10 files", so the language has to
    // be fixed before a model or a row builds them.
    void SetUp() override { l10n::setUp("en"); }

    // The model reads the fixture's defaults, so a test that needs a setting from the beginning
    // stores it before calling this. The callbacks capture the fixture, which is fine while the
    // model is a local of the test body and is destroyed first.
    std::unique_ptr<ClipboardWidgetModel> make(bool start = true) {
        ClipboardWidgetModel::Services services;
        services.clipboard = &clipboard;
        services.clock = &clock;
        // Asks for the member at the time of the call rather than copying it now, so a test can
        // change the front application after the model has started.
        services.frontApplication = [this] { return front; };
        services.paste = &paste;
        services.hotkeys = &center;
        services.moments = &moments;
        services.callNotesTyping = [this] { return callNotesTyping; };
        // Has to stay the same path as the one in stored(), or the tests would compare the history
        // with a file the model does not write.
        services.storeFile = home.root() / "state" / "clipboard.json";
        auto model = std::make_unique<ClipboardWidgetModel>(defaults, ClipboardHistory{}, std::move(services));
        // Set before start, so that no closing of the island can be missed by the count.
        model->onNavigateAway = [this] { ++navigatedAway; };
        if (start) model->start();
        return model;
    }

    // Another program copies; the poll sees it at its next tick.
    void copied(FakeDesktopClipboard::Offer offer) {
        clipboard.offer(std::move(offer));
        // Moves time by exactly one poll, so each call gives the model one look at one offer.
        // Several offers without this step would be seen as the last one alone.
        clock.advance(ClipboardWidgetModel::pollSeconds);
    }

    // Opens a new store on each call, so the answer comes from the disk and not from the model's
    // memory. Before the first save the tests expect an empty history here.
    ClipboardHistory stored() const { return ClipboardStore(home.root() / "state" / "clipboard.json").load(); }

    // Members are built in the order they stand, and defaults takes its path from home, so home
    // comes first. They are destroyed in reverse, so the directory outlives what uses it.
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    FakeDesktopClipboard clipboard;
    test::HandClock clock{Date{1'800'000'000}};
    test::FakePasteService paste;
    StandInGrabber grabber;
    // Keeps a pointer to the grabber above, which therefore has to be declared earlier.
    HotkeyCenter center{&grabber};
    Moments moments;
    // The source recorded with a copy, and the id the ignore rules compare. Tests replace it to
    // act as another program.
    std::optional<FrontApplication> front = FrontApplication{"debian-xterm", "XTerm"};
    bool callNotesTyping = false;
    int navigatedAway = 0;
};

// Three copies give two items: the third differs from the first only by leading spaces, so it
// raises that item's count to 2 and moves it to the front. The item then shows the spelling copied
// last, spaces included.
TEST_F(ClipboardModelTest, ARepeatedTextIsOneItemWithTwoCopiesAndTheSourceInFront) {
    // Offered before the model exists, so that it is already there when the model starts.
    clipboard.offer(textOffer("on the board before launch"));
    auto model = make();
    clock.advance(1);
    EXPECT_TRUE(model->history().items.empty()) << "what was there at launch is not recorded";

    copied(textOffer("first sentence"));
    copied(textOffer("another one"));
    copied(textOffer("  first sentence"));
    ASSERT_EQ(model->history().items.size(), 2u);
    const ClipboardItem& head = model->history().items.front();
    EXPECT_EQ(head.text(), "  first sentence");
    EXPECT_EQ(head.copyCount, 2);
    EXPECT_EQ(head.sourceAppId, "debian-xterm");
    EXPECT_EQ(head.sourceAppName, "XTerm");

    EXPECT_TRUE(stored().items.empty()) << "the save waits a second after the last change";
    clock.advance(ClipboardWidgetModel::saveDelaySeconds);
    // The clock only sets the save going; the writing happens on another thread in real time.
    // Reading the file without this wait would race with it.
    ASSERT_TRUE(test::waitUntil([&] { return model->savedCount() == 1; })) << "the file is written off the main thread";
    EXPECT_EQ(stored(), model->history());
}

TEST_F(ClipboardModelTest, TwoChangesWithinOneTickRecordOnlyTheStateAtTheTick) {
    auto model = make();
    clipboard.offer(textOffer("gone before the tick"));
    clipboard.offer(textOffer("there at the tick"));
    clock.advance(ClipboardWidgetModel::pollSeconds);
    ASSERT_EQ(model->history().items.size(), 1u);
    EXPECT_EQ(model->history().items.front().text(), "there at the tick");
}

// Each case gets a new model, so a reason left by the case before cannot make the next one pass.
TEST_F(ClipboardModelTest, WhatTheRulesRefuseLeavesAReasonAndNoItem) {
    struct Case {
        const char* name;
        FakeDesktopClipboard::Offer offer;
        ClipboardSkipReason reason;
    };
    // One byte above the limit, the smallest text that must be refused; the 'y' text further down
    // is exactly at the limit and must be kept.
    const std::string large(ClipboardLimits::maximumTextBytes + 1, 'x');
    // The marked case also carries ordinary text, so the marker type alone has to cause the
    // refusal. A known picture type whose bytes do not decode counts as empty, while types the
    // model cannot use at all count as unsupported.
    const std::vector<Case> cases{
        {"a password manager's marker",
         {{"x-kde-passwordManagerHint", kText}, "secret", {}, {}},
         {ClipboardSkipReason::MarkedPrivate{"x-kde-passwordManagerHint"}}},
        {"too large", textOffer(large), {ClipboardSkipReason::TooLarge{ClipboardLimits::maximumTextBytes + 1}}},
        {"empty text", textOffer(""), {ClipboardSkipReason::Empty{}}},
        {"nothing usable", {{"application/x-unknown"}, std::nullopt, {}, {}}, {ClipboardSkipReason::Unsupported{}}},
        {"a URL list without files", {{"text/uri-list"}, std::nullopt, {}, {}}, {ClipboardSkipReason::Unsupported{}}},
        {"a picture that does not decode",
         {{"image/png"}, std::nullopt, {{"image/png", "not a picture"}}, {}},
         {ClipboardSkipReason::Empty{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = make();
        copied(c.offer);
        EXPECT_TRUE(model->history().items.empty());
        // Stops the test here on failure, since the next line dereferences the optional.
        ASSERT_TRUE(model->lastSkip());
        EXPECT_EQ(*model->lastSkip(), c.reason);
    }
    // Exactly the limit is still kept, and a kept copy clears the reason.
    auto model = make();
    copied(textOffer(large));
    // The notice is dismissed first, so the last expectation shows that a kept copy resets the
    // dismissal along with the reason.
    model->setSkipNoticeDismissed(true);
    copied(textOffer(std::string(ClipboardLimits::maximumTextBytes, 'y')));
    EXPECT_EQ(model->history().items.size(), 1u);
    EXPECT_FALSE(model->lastSkip());
    EXPECT_FALSE(model->skipNoticeDismissed());
}

TEST_F(ClipboardModelTest, IgnoredAppsAndTheVendorSwitchDecideBySource) {
    // Stored before the model is made, so this also covers reading the list back from the
    // defaults.
    defaults.set(ClipboardWidgetModel::ignoredAppsKey, std::vector<std::string>{"debian-xterm"});
    auto model = make();
    copied(textOffer("typed in the terminal"));
    EXPECT_TRUE(model->history().items.empty());
    EXPECT_EQ(model->lastSkip(), (ClipboardSkipReason{ClipboardSkipReason::IgnoredApp{"debian-xterm"}}));

    model->stopIgnoringApp("debian-xterm");
    // Removing an id that is not in the list has to be harmless.
    model->stopIgnoringApp("not in the list");
    front = FrontApplication{"keepassxc", "KeePassXC"};
    copied(textOffer("from the password manager"));
    EXPECT_TRUE(model->history().items.empty()) << "a password manager is ignored by default";

    // The switch governs the password managers known by their application id. It does not open the
    // way for marked content, as the next copy shows.
    model->setIgnoresPasswordManagerTypes(false);
    copied(textOffer("from the password manager, switch off"));
    EXPECT_EQ(model->history().items.size(), 1u);
    copied({{"x-kde-passwordManagerHint", kText}, "marked", {}, {}});
    EXPECT_EQ(model->history().items.size(), 1u) << "markers count whatever the switch says";

    // A duplicate and an empty id add nothing, so three calls leave one entry. The terminal's id
    // was removed above, so it must be missing from both the list in memory and the stored one.
    model->ignoreApp("org.example.App");
    model->ignoreApp("org.example.App");
    model->ignoreApp("");
    EXPECT_EQ(model->extraIgnoredApps(), std::vector<std::string>{"org.example.App"});
    EXPECT_EQ(defaults.value(ClipboardWidgetModel::ignoredAppsKey), nlohmann::json({"org.example.App"}));
}

TEST_F(ClipboardModelTest, APictureIsKeptOnceAsPngWithItsPixelSize) {
    auto model = make();
    const std::string png = pngOf(64, 48);
    copied({{"image/png"}, std::nullopt, {{"image/png", png}}, {}});
    copied({{"image/png"}, std::nullopt, {{"image/png", png}}, {}});
    ASSERT_EQ(model->history().items.size(), 1u);
    const auto& item = model->history().items.front();
    const auto* image = std::get_if<ClipboardItem::Image>(&item.payload);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 64);
    EXPECT_EQ(image->height, 48);
    // Counts files on the disk, not items: a repeated picture could leave one item and still leave
    // a second file that no item refers to.
    EXPECT_EQ(model->store().imageSizes().size(), 1u) << "the second copy's file is removed";
    // Compares all the permission bits and not just the owner's, so a single bit for group or
    // others fails the test: the file must be exactly 0600.
    EXPECT_EQ(
        std::filesystem::status(model->store().imagePath(image->file)).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A JPEG alone is read too.
    QImage photo(10, 8, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG");
    copied({{"image/jpeg"}, std::nullopt, {{"image/jpeg", std::string(jpeg.constData(), size_t(jpeg.size()))}}, {}});
    EXPECT_EQ(model->history().items.size(), 2u);
}

// The files of one copy are one row of the first ten, the first first; choosing it copies them all.
TEST_F(ClipboardModelTest, FilesOfOneCopyMakeOneRowOfTheFirstTen) {
    auto model = make();
    // The offer has text beside the files, and the files must win.
    FakeDesktopClipboard::Offer offer{{"text/uri-list", "x-special/gnome-copied-files", kText}, "text too", {}, {}};
    for (int i = 0; i < 15; ++i) offer.files.push_back("/tmp/file-" + std::to_string(i));
    copied(offer);
    ASSERT_EQ(model->history().items.size(), 1u);
    // A copy and not a reference, because the next copy changes the history while the row is still
    // needed.
    const ClipboardItem row = model->history().items.front();
    const auto paths = row.filePaths();
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(row.filePath(), "/tmp/file-0");
    EXPECT_EQ(paths.front(), "/tmp/file-0");
    EXPECT_EQ(paths.back(), "/tmp/file-9");
    // The preview names the first file and counts the other kept ones: of 15 files offered 10 are
    // kept, so it says 9 more and not 14.
    EXPECT_EQ(row.preview(), "file-0 and 9 more");
    EXPECT_EQ(row.sizeLabel(), "10 files");
    copied(offer);
    EXPECT_EQ(model->history().items.size(), 1u) << "the same copy again is the same row";
    model->activate(row);
    ASSERT_FALSE(clipboard.writes.empty());
    ASSERT_EQ(clipboard.writes.back().files.size(), 10u);
    EXPECT_EQ(clipboard.writes.back().files.front(), "/tmp/file-0");
    EXPECT_EQ(clipboard.writes.back().files.back(), "/tmp/file-9");
}

// The URL list is offered but names no file, so the text decides. The same list without any text
// is refused as unsupported in the rules test above.
TEST_F(ClipboardModelTest, ACopiedLinkIsKeptAsTextNotAsAFile) {
    auto model = make();
    copied({{"text/uri-list", "text/x-moz-url", kText}, "https://example.org/", {}, {}});
    ASSERT_EQ(model->history().items.size(), 1u);
    EXPECT_EQ(model->history().items.front().text(), "https://example.org/");
}

// The capacity counts unpinned items only. After five copies the oldest, "item 0", is pinned and
// goes to the front; a capacity of 2 then keeps "item 4" and "item 3" beside it, three in all, and
// a capacity of 0 leaves the pinned one alone.
TEST_F(ClipboardModelTest, CapacityTrimsUnpinnedItemsAndIsStored) {
    auto model = make();
    for (int i = 0; i < 5; ++i) copied(textOffer("item " + std::to_string(i)));
    model->togglePin(model->history().items.back());
    model->setCapacity(2);
    ASSERT_EQ(model->history().items.size(), 3u);
    EXPECT_TRUE(model->history().items.front().pinned);
    EXPECT_EQ(model->history().items[1].text(), "item 4");
    EXPECT_EQ(defaults.value(ClipboardWidgetModel::capacityKey), nlohmann::json(2));
    model->setCapacity(0);
    EXPECT_EQ(model->history().items.size(), 1u);
}

// Switching on differs from launching: what is on the clipboard at launch is passed over, but a
// change made while the widget was off is taken at the next tick.
TEST_F(ClipboardModelTest, SwitchedOffNothingIsReadAndTheChangeIsTakenOnceWhenBackOn) {
    auto model = make();
    model->setEnabled(false);
    clipboard.offer(textOffer("while off"));
    clock.advance(2);
    EXPECT_TRUE(model->history().items.empty());
    model->setEnabled(true);
    clock.advance(ClipboardWidgetModel::pollSeconds);
    EXPECT_EQ(model->history().items.size(), 1u);
}

// A clipboard that tells its changes is read when told, with no poll: a change it does not tell is
// never seen, however long the clock runs. Off, a told change is not taken; back on, it is, once.
TEST_F(ClipboardModelTest, AClipboardThatTellsItsChangesIsReadWhenToldAndNeverPolled) {
    // Set before the model is made, so that it finds a telling clipboard when it starts. Clearing
    // it further down makes the next offer silent, and no poll may begin because of that.
    clipboard.tells = true;
    auto model = make();
    clipboard.offer(textOffer("told at once"));
    ASSERT_EQ(model->history().items.size(), 1u) << "read as told, before any time passes";
    EXPECT_EQ(model->history().items[0].text(), "told at once");
    clipboard.tells = false;
    clipboard.offer(textOffer("never told"));
    clock.advance(10 * ClipboardWidgetModel::pollSeconds);
    EXPECT_EQ(model->history().items.size(), 1u) << "nothing polls a clipboard that tells";
    clipboard.tells = true;
    model->setEnabled(false);
    clipboard.offer(textOffer("while off"));
    clock.advance(2);
    EXPECT_EQ(model->history().items.size(), 1u);
    model->setEnabled(true);
    // No time passes between switching on and this check, so the switch itself has to read the
    // clipboard.
    ASSERT_EQ(model->history().items.size(), 2u) << "taken when switched back on";
    EXPECT_EQ(model->history().items[0].text(), "while off");
    clock.advance(2);
    EXPECT_EQ(model->history().items.size(), 2u);
}

// Follows one choice along the clock: the write happens at once, the flash ends and the island
// closes, the paste comes after its own delay, and the promotion comes last. Each step is checked
// just before and just after it is due, so a changed order shows up.
TEST_F(ClipboardModelTest, ChoosingFlashesClosesPastesAndPromotesWithoutANewItem) {
    defaults.set(ClipboardWidgetModel::autoPasteKey, true);
    auto model = make();
    copied(textOffer("older"));
    copied(textOffer("newer"));
    // Held by value, because the promotion reorders the list this item is taken from.
    const ClipboardItem older = model->history().items.back();
    const long long writesBefore = static_cast<long long>(clipboard.writes.size());

    clock.advance(0.1);
    model->activate(older);
    ASSERT_EQ(clipboard.writes.size(), size_t(writesBefore + 1));
    EXPECT_EQ(clipboard.writes.back().text, "older");
    EXPECT_EQ(model->flashing(), older.id);
    EXPECT_EQ(navigatedAway, 0);

    clock.advance(ClipboardWidgetModel::flashSeconds);
    EXPECT_FALSE(model->flashing());
    EXPECT_EQ(navigatedAway, 1);
    EXPECT_EQ(paste.pastes, 0) << "the paste waits its 80 ms";
    clock.advance(ClipboardWidgetModel::pasteDelaySeconds);
    EXPECT_EQ(paste.pastes, 1);
    EXPECT_NE(model->history().items.front().id, older.id) << "promotion waits";

    clock.advance(ClipboardWidgetModel::promoteDelaySeconds);
    ASSERT_EQ(model->history().items.size(), 2u);
    EXPECT_EQ(model->history().items.front().id, older.id);
    // Choosing an item counts as copying it again, which takes the count from 1 to 2.
    EXPECT_EQ(model->history().items.front().copyCount, 2);

    clock.advance(ClipboardWidgetModel::pollSeconds);
    EXPECT_EQ(model->history().items.size(), 2u) << "our own write is not recorded";
}

// A paste must not land in the island itself, so the model keeps checking which window is in
// front. In the table, ownFrontChecks is how many checks answer that ours still is: 10 ends in
// time for a paste, 1000 outlasts the model's patience.
TEST_F(ClipboardModelTest, ThePasteWaitsForAnotherWindowInFrontAndGivesUpAfterHalfASecond) {
    struct Case {
        const char* name;
        bool trusted;
        bool autoPaste;
        int ownFrontChecks;
        int pastes;
    };
    const std::vector<Case> cases{
        {"another window at once", true, true, 0, 1}, {"ours for a while", true, true, 10, 1},
        {"ours throughout", true, true, 1000, 0},     {"no XTest", false, true, 0, 0},
        {"automatic paste off", true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paste.pastes = 0;
        paste.frontChecks = 0;
        paste.trusted = c.trusted;
        paste.ownFrontChecks = c.ownFrontChecks;
        defaults.set(ClipboardWidgetModel::autoPasteKey, c.autoPaste);
        auto model = make();
        copied(textOffer("to paste"));
        model->activate(model->history().items.front());
        // Long enough for the flash, the paste delay and the whole wait for another window to pass
        // in one step.
        clock.advance(2);
        EXPECT_EQ(paste.pastes, c.pastes);
        EXPECT_GT(navigatedAway, 0) << "the island closes in every case";
        navigatedAway = 0;
        // If the model went on checking, only the paste count would be right; the bound shows that
        // it stopped asking.
        if (c.ownFrontChecks == 1000) {
            EXPECT_LE(paste.frontChecks, 27);
        }
    }
}

TEST_F(ClipboardModelTest, APictureRowLoadsItsFileOffTheMainThreadAtTheSizeItShows) {
    struct Case {
        int width, height;
        QSize held;  // the thumbnail, 26 × 20 at scale 1, covered in the picture's shape
    };
    // Covering takes the larger of the two ratios: 1600x1000 gives max(26/1600, 20/1000) = 0.02,
    // so 32x20, and 1000x1600 gives 0.026, so 26x41.6, rounded to 42. For 40x20 the ratio is
    // exactly 1. For 20x10 it would be 2, but a small picture is not enlarged and keeps its size.
    for (const Case& c :
         {Case{1600, 1000, {32, 20}}, Case{1000, 1600, {26, 42}}, Case{40, 20, {40, 20}}, Case{20, 10, {20, 10}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto model = make();
        copied({{"image/png"}, std::nullopt, {{"image/png", pngOf(c.width, c.height)}}, {}});
        ClipboardRowView row(*model, model->history().items.front(), false, false, std::nullopt);
        // A picture still being decoded must not be shown as missing, so this is checked before
        // the wait.
        EXPECT_FALSE(row.isMissingPicture());
        ASSERT_TRUE(test::waitUntil([&] { return row.hasDecodedPicture(); }));
        // The decoded size is in device pixels; dividing by the ratio gives the units the table is
        // written in.
        const QSize held = row.decodedPictureSize() / row.devicePixelRatioF();
        EXPECT_EQ(held, c.held);
    }
}

TEST_F(ClipboardModelTest, APictureWhoseFileIsGoneLeavesTheClipboardAndCanBeRemoved) {
    auto model = make();
    copied({{"image/png"}, std::nullopt, {{"image/png", pngOf(4, 4)}}, {}});
    const ClipboardItem picture = model->history().items.front();
    // Deletes the file behind the model's back, so it finds out only when the item is chosen.
    std::filesystem::remove(model->store().imagePath(*picture.imageFile()));
    const size_t writes = clipboard.writes.size();
    model->activate(picture);
    EXPECT_EQ(clipboard.writes.size(), writes);
    EXPECT_EQ(model->pictureGone(), picture.id);
    clock.advance(1);
    // A failed choice must not close the island, even after the time in which a good one would
    // have.
    EXPECT_EQ(navigatedAway, 0);
    model->removeGonePicture();
    EXPECT_FALSE(model->pictureGone());
    EXPECT_TRUE(model->history().items.empty());
}

// Typing a search and pressing Return takes the search's top row, with no arrow key first.
TEST_F(ClipboardModelTest, ReturnAfterASearchTakesItsTopRow) {
    auto model = make();
    // The newest copy stands first, so the search yields "alpha two" and then "alpha one", and the
    // top row is "alpha two".
    for (const char* text : {"alpha one", "beta", "alpha two", "gamma"}) copied(textOffer(text));
    model->beginKeyboardSession();
    model->setQuery("alpha");
    ASSERT_EQ(model->items().size(), 2u);
    // Makes sure that the Return below has no selection to fall back on.
    ASSERT_FALSE(model->selected());
    EXPECT_TRUE(model->handleKey(Qt::Key_Return, Qt::NoModifier));
    ASSERT_EQ(clipboard.writes.size(), 1u);
    EXPECT_EQ(clipboard.writes.back().text, "alpha two");
    model->setQuery("nothing like it");
    ASSERT_TRUE(model->items().empty());
    EXPECT_TRUE(model->handleKey(Qt::Key_Return, Qt::NoModifier))
        << "Return on an empty list is used, and does nothing";
    EXPECT_EQ(clipboard.writes.size(), 1u);
    model->endKeyboardSession();
}

// The returned bool says whether the model used the key; false lets it go on to the search field.
// The clock stands still after the copies, so the delayed closing and promotion of chosen items do
// not happen here and the order stays predictable.
TEST_F(ClipboardModelTest, KeysFollowTheTable) {
    auto model = make();
    for (const char* text : {"c", "b", "a"}) copied(textOffer(text));
    model->togglePin(model->history().items.back());  // "c" pinned: c, a, b
    const auto ids = [&] {
        std::vector<std::string> out;
        for (const auto& item : model->items()) out.push_back(*item.text());
        return out;
    };
    ASSERT_EQ(ids(), (std::vector<std::string>{"c", "a", "b"}));
    const auto selectedText = [&]() -> std::string {
        auto item = model->selected();
        return item ? *item->text() : "";
    };

    EXPECT_TRUE(model->handleKey(Qt::Key_Return, Qt::NoModifier)) << "Return without a selection is used";
    ASSERT_EQ(clipboard.writes.size(), 1u) << "Return without a selection takes the top row";
    EXPECT_EQ(clipboard.writes.back().text, "c");
    EXPECT_EQ(ids(), (std::vector<std::string>{"c", "a", "b"}));
    // The Return above took the top row without selecting it, so Up still starts from no
    // selection.
    EXPECT_TRUE(model->handleKey(Qt::Key_Up, Qt::NoModifier));
    EXPECT_EQ(selectedText(), "b") << "Up with no selection takes the last";
    EXPECT_TRUE(model->handleKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(selectedText(), "b") << "no wrap-around";
    EXPECT_EQ(model->scrollTarget(), model->selection());

    // Pins the selected "b" and then removes it, so a pin does not protect against an explicit
    // removal. That leaves "c" pinned and "a" unpinned for the number keys below.
    EXPECT_TRUE(model->handleKey(Qt::Key_P, Qt::AltModifier));
    EXPECT_TRUE(model->history().item(*model->selection())->pinned);
    EXPECT_TRUE(model->handleKey(Qt::Key_Backspace, Qt::AltModifier));
    EXPECT_EQ(model->history().items.size(), 2u);

    EXPECT_FALSE(model->handleKey(Qt::Key_C, Qt::ControlModifier)) << "Ctrl+C reaches the search field";
    EXPECT_FALSE(model->handleKey(Qt::Key_V, Qt::ControlModifier));
    EXPECT_FALSE(model->handleKey(Qt::Key_0, Qt::ControlModifier));
    EXPECT_FALSE(model->handleKey(Qt::Key_X, Qt::NoModifier)) << "typing reaches the search field";
    EXPECT_TRUE(model->handleKey(Qt::Key_3, Qt::AltModifier)) << "a missing pinned number is used anyway";

    EXPECT_TRUE(model->handleKey(Qt::Key_1, Qt::ControlModifier));
    ASSERT_FALSE(clipboard.writes.empty());
    EXPECT_EQ(clipboard.writes.back().text, "a") << "Ctrl+1: the newest unpinned item";
    EXPECT_TRUE(model->handleKey(Qt::Key_1, Qt::AltModifier));
    EXPECT_EQ(clipboard.writes.back().text, "c") << "Alt+1: the first pinned item";

    // Escape works in two stages: with a search typed it only clears the search, and only with an
    // empty one does it leave.
    model->setQuery("zz");
    EXPECT_TRUE(model->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(model->query(), "");
    EXPECT_EQ(navigatedAway, 0);
    EXPECT_TRUE(model->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_EQ(navigatedAway, 1);

    // While call notes are being typed the model gives up even the keys it used above, so they
    // reach the notes.
    callNotesTyping = true;
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape), int(Qt::Key_Down), int(Qt::Key_Up)})
        EXPECT_FALSE(model->handleKey(key, Qt::NoModifier));
}

TEST_F(ClipboardModelTest, TheKeyboardSessionRoutesKeysReachingOurWindows) {
    auto model = make();
    copied(textOffer("only"));
    // The window needs no widget and is not shown: the session has to notice a key press sent to
    // any window of the application.
    QWindow window;
    model->beginKeyboardSession();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &down);
    EXPECT_EQ(model->selected().value().text(), "only");
    model->endKeyboardSession();
    // Ending the session drops the selection, so a later one starts without an old row selected.
    EXPECT_FALSE(model->selection());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &again);
    EXPECT_FALSE(model->selection()) << "no routing after the session ends";
}

// With the keyboard on a button of the island (a card's button above the list), Return presses
// that button and no clip is chosen; with it anywhere else, Return chooses the selected clip.
TEST_F(ClipboardModelTest, ReturnOnAFocusedButtonPressesItInsteadOfChoosingAClip) {
    auto model = make();
    copied(textOffer("only"));
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Open in a window"), &window);
    auto* field = new QLineEdit(&window);
    field->move(0, 40);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    // Return on a focused push button presses it, as the island's rings make it do.
    button->setAutoDefault(true);
    window.show();
    window.activateWindow();
    // A widget has keyboard focus only in an active window, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    model->beginKeyboardSession();
    // Keys reach the window first, where the session looks at them, as they come from the desktop.
    const auto press = [&](Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.windowHandle(), &up);
    };
    field->setFocus(Qt::TabFocusReason);
    // Selects the clip first, so that Return on the button has a selected clip it could wrongly
    // choose, and the last comparison has an id to read.
    press(Qt::Key_Down);
    ASSERT_TRUE(model->selected());

    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    press(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_FALSE(model->flashing()) << "no clip was chosen";

    field->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(model->flashing(), model->selected()->id) << "the selected clip was chosen";
    model->endKeyboardSession();
}

// The default shortcut is registered once at start. Switching the hotkey off and on again asks for
// a new grab, which is how the refusal set in between comes to light.
TEST_F(ClipboardModelTest, TheHotKeyIsRegisteredWhileBothSwitchesAreOnAndARefusalIsASentence) {
    auto model = make();
    EXPECT_EQ(grabber.grabs, 1);
    EXPECT_FALSE(model->hotkeyError());
    EXPECT_EQ(model->hotkeyName(), "Shift+Super+C");
    EXPECT_EQ(defaults.value(ClipboardWidgetModel::hotkeyKey), std::nullopt) << "the default is not written";
    model->setHotkeyEnabled(false);
    EXPECT_FALSE(model->hotkeyName());
    grabber.taken = true;
    model->setHotkeyEnabled(true);
    EXPECT_EQ(model->hotkeyError(), "Shift+Super+C is already used by another app. Pick a different shortcut.");
    // With the widget off no shortcut is wanted, so the message about the refused one has to go as
    // well.
    model->setEnabled(false);
    EXPECT_FALSE(model->hotkeyError());
}

TEST_F(ClipboardModelTest, OwnCopiesAreRecordedOnceAsCorvaneBeforeAndAfterTheModelExists) {
    CorvaneCopy copy(clipboard);
    // No history is attached yet, so the text has to reach the clipboard without one.
    copy.put("before the history");
    EXPECT_EQ(clipboard.writes.back().text, "before the history");

    // Shared, because the copier is handed the model too; the test later gives up its own
    // reference and goes on copying.
    std::shared_ptr<ClipboardWidgetModel> model = make();
    copy.setHistory(model);
    copy.put("support details");
    copy.put("support details");
    // Lets the poll run past our own writes. The count must stay at 2, one for each put, and the
    // source must stay Corvane although the front application is XTerm.
    clock.advance(2);
    ASSERT_EQ(model->history().items.size(), 1u);
    EXPECT_EQ(model->history().items.front().copyCount, 2);
    EXPECT_EQ(model->history().items.front().sourceAppId, "corvane");
    EXPECT_EQ(model->history().items.front().sourceAppName, "Corvane");

    model->setEnabled(false);
    copy.put("with the widget off");
    EXPECT_EQ(clipboard.writes.back().text, "with the widget off");
    EXPECT_EQ(model->history().items.size(), 1u);

    model.reset();
    copy.put("after the history went");
    EXPECT_EQ(clipboard.writes.back().text, "after the history went");
}

// Dictated words left on the clipboard carry the password managers' marker: the history, which
// reads the clipboard as any other, keeps nothing of them, and nothing reaches clipboard.json.
TEST_F(ClipboardModelTest, AConcealedOwnCopyIsOnTheClipboardButNeverInTheHistory) {
    std::shared_ptr<ClipboardWidgetModel> model = make();
    CorvaneCopy copy(clipboard);
    copy.setHistory(model);
    copy.put("kept");
    clock.advance(2);
    ASSERT_EQ(model->history().items.size(), 1u);
    copy.putConcealed("my secret words");
    EXPECT_EQ(clipboard.writes.back().text, "my secret words");
    EXPECT_TRUE(clipboard.writes.back().concealed);
    clock.advance(2);
    ASSERT_EQ(model->history().items.size(), 1u);
    EXPECT_EQ(model->history().items.front().text(), "kept");
    // Writes at once instead of waiting for the delayed save, so the file can be read on the next
    // line.
    model->persistNow();
    // Reads the raw file and not a parsed history, so the words would be found in whatever field
    // they had ended up in.
    const auto file = test::readFile(home.root() / "state" / "clipboard.json");
    EXPECT_NE(file.find("kept"), std::string::npos) << "the history was written";
    EXPECT_EQ(file.find("my secret words"), std::string::npos);
}

TEST_F(ClipboardModelTest, QuittingWithinTheSecondStillWritesTheCopy) {
    auto model = make();
    copied(textOffer("just copied"));
    EXPECT_TRUE(stored().items.empty());
    // Finishes writing before it returns, unlike the delayed save, so the file is read without a
    // wait.
    model->persistNow();
    ASSERT_EQ(stored().items.size(), 1u);
    // Runs past the time at which the delayed save was due, while the model still exists.
    clock.advance(2);
}

}  // namespace
}  // namespace corvane
