/*
 * Checks the Calls page from the stored call to the painted widget. The fixture writes calls
 * through a real MeetingStore into a temporary home, a CallNotesLibrary loads them, and a
 * CallNotesView on top of that library is asked for its rows, tools, focus and overlay. Loading
 * and searching finish later, so tests wait for loaded() or searched() before they look. The view
 * works on a reference to the library, so the library is created first and must outlive it. The
 * library's hooks reach back into the fixture, which lets a test pretend that a recording is being
 * read and see which files were handed on.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsPage/CallNotesDetail.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesDrop.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallTranscript.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/Pictures/IslandPicture.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Text.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Tab = CallNotesLibrary::Tab;

// "Person <n>" stays as it is; pages are stored as given.
class PageRules : public MeetingNotesRules {
public:
    std::string applyNames(std::string_view page, const MeetingRecord&) const override { return std::string(page); }
    int useWord(std::string_view, const std::vector<std::string>&, MeetingRecord&) const override { return 0; }
    std::string answer(std::string_view page, std::string_view, const std::vector<std::string>&, bool,
                       const std::optional<std::string>&) const override {
        return std::string(page);
    }
};

// Offsets are seconds from the start, and the transcript tests count on them: the mark at 11 falls
// in the line from 10 to 14, the jot at 30 follows the line ending at 26, the pause runs from 60
// to 120, and the switch at 190 precedes the line at 200. Moving one can change the order or
// number of rows they expect.
MeetingRecord richCall(Date start) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = start;
    record.endedAt = start.addingSeconds(38 * 60);
    record.event = MeetingEvent{"Budget review", start, {}};
    // The first two lines share voice 1 so that they join into one turn. "spring" is in the first
    // line and "line" in the third, which lets the search test find calls that have no notes page.
    // The Spanish line stays last because the live test cuts it off with resize(3).
    record.segments = {MeetingSegment(MeetingSpeaker::them, 2, 9, "Shall we start with the budget for the spring?", 1),
                       MeetingSegment(MeetingSpeaker::them, 10, 14, "The numbers came in on Friday.", 1),
                       MeetingSegment(MeetingSpeaker::me, 20, 26, "Yes, let's go through them line by line."),
                       MeetingSegment(MeetingSpeaker::them, 200, 206, "Vale, seguimos en español.", 2)};
    record.jots = {MeetingJot{30, "ask about the travel line"}};
    record.marks = {11};
    record.pauses = {MeetingPause{60, 120}};
    record.listenings = {MeetingListening{MeetingSpeaker::them, 0, "en-US"},
                         MeetingListening{MeetingSpeaker::them, 190, "es-ES"}};
    return record;
}

// googletest makes a new instance of the fixture for each test, so the home, the stored calls, the
// reading state and the list of dropped files start fresh every time.
class CallsPageViewsTest : public ::testing::Test {
protected:
    // Widgets need an application object before the first of them is built; one is enough for the
    // whole suite.
    static void SetUpTestSuite() { test::ensurePictureApplication(); }

    void SetUp() override {
        // The text scale is global to the process and one test raises it to 1.4. It is set back
        // here and again in TearDown, which also runs after a failed ASSERT, so no test inherits
        // another's scale.
        Theme::setTextScale(1.0);
        root = home.root() / "Meetings";
        fs::create_directories(root);
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    // Stores one call and returns its folder, which tests need to rewrite the record, cut a copy
    // of it in half or follow the call live. Without a page no notes are saved. It has to run
    // before the library's reload for the call to be in the list.
    fs::path save(const MeetingRecord& record, const std::optional<std::string>& page = std::nullopt) {
        const MeetingStore store(root);
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
        if (page) store.saveNotes(*page, folder, PageRules());
        return folder;
    }

    // Returns a library that has finished its first load. Its hooks capture the fixture, so it
    // must not outlive the test. The reading hook returns the member's value at the moment it is
    // asked, so a test can set reading long after loading. The wait uses EXPECT because
    // googletest's ASSERT macros need a function that returns void; on a timeout the failure is
    // recorded and the library is returned all the same.
    std::unique_ptr<CallNotesLibrary> loaded() {
        CallNotesLibrary::Services services;
        services.rules = std::make_shared<PageRules>();
        auto library = std::make_unique<CallNotesLibrary>(MeetingStore(root), services);
        library->setRecordings(
            CallNotesLibrary::Recordings{[this] { return reading; }, [](const fs::path&) { return true; }, [] {},
                                         [this](const fs::path& file) { dropped.push_back(file); }, [] {}});
        library->setTakeNotes(
            CallNotesLibrary::TakeNotes{[] { return MeetingNotesFlow::HandButton::takeNotes; }, [] {}});
        library->reload();
        EXPECT_TRUE(test::waitUntil([&] { return library->loaded(); }));
        return library;
    }

    // Stores three calls on three different days, which the sidebar shows as six rows: a heading
    // and a call for each day. Only today's call has a notes page, with two open to-dos.
    void seed() {
        // Today's call lies between the local midnight and now, yesterday's two hours before that
        // midnight, so the day headings hold at any time of day (also just after midnight).
        const Date now = Date::now();
        // The start of the day comes from Qt in local time and is carried over as milliseconds
        // since the epoch. At 10:00 today's call then starts at 05:00, at 00:10 it starts at
        // 00:05, and yesterday's starts at 22:00.
        const Date midnight =
            Date::fromMilliseconds(static_cast<double>(QDate::currentDate().startOfDay().toMSecsSinceEpoch()));
        save(richCall(midnight.addingSeconds(now.secondsSince(midnight) / 2)),
             std::string("# Budget review\n\n## Summary\n\nThe spring budget holds.\n\n## To-dos\n\n- [ ] Send the "
                         "travel numbers\n- [ ] Book the room\n"));
        auto yesterday = richCall(midnight.addingSeconds(-2 * 3600));
        yesterday.event = MeetingEvent{"Design sync", yesterday.startedAt, {}};
        save(yesterday);
        // Forty days back puts this call below the other two, and clearing its end gives the list
        // a call that is still open; the first test looks for it in the last row.
        auto unended = richCall(now.addingSeconds(-40 * 86400));
        unended.event = MeetingEvent{"Planning", unended.startedAt, {}};
        unended.endedAt.reset();
        save(unended);
    }

    // Paints the view into an image of twice its size with a pixel ratio of 2, so 940 by 620
    // becomes 1880 by 1240 pixels with the layout unchanged. render() also paints a view that was
    // never shown, which the search and empty store tests use.
    static void picture(CallNotesView& view, const std::string& name) {
        view.ensurePolished();
        QApplication::processEvents();
        // The tab underline and the row highlight come to rest first.
        auto* tabs = view.detail()->header()->tabs();
        EXPECT_TRUE(test::waitUntil([&] { return tabs->underline() == tabs->underlineTarget(); }));
        QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // A new QImage holds undefined pixels, so it is cleared before the view is painted over
        // it.
        image.fill(Qt::transparent);
        view.render(&image);
        test::IslandPicture shot;
        shot.image = image;
        test::savePicture(shot, name);
    }

    test::TemporaryHome home;
    fs::path root;
    // No value means that no recording is being read. Setting one makes the drop test's later
    // drags be refused.
    std::optional<RecordingReading> reading;
    // Filled by the fourth recordings hook of loaded(), in the order in which the library hands
    // files on.
    std::vector<fs::path> dropped;
};

TEST_F(CallsPageViewsTest, ThePageListsCallsByDayBesideTheChosenCall) {
    seed();
    auto library = loaded();
    for (const double scale : {1.0, 1.4}) {
        // The scale is set before the view is built, so each pass lays out a new view at its own
        // size, while both passes share one library.
        Theme::setTextScale(scale);
        CallNotesView view(*library);
        view.resize(940, 620);
        view.show();
        const auto& rows = view.sidebar()->list()->rows().rows();
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_TRUE(rows[0].heading);
        EXPECT_EQ(rows[0].text, "Today");
        EXPECT_EQ(rows[1].text, "Budget review");
        // The count comes from the two unticked "- [ ]" lines in the notes page that seed() wrote.
        EXPECT_EQ(rows[1].todos, 2);
        // Nothing was clicked: the newest call is chosen when the page opens.
        EXPECT_TRUE(rows[1].selected);
        EXPECT_EQ(rows[2].text, "Yesterday");
        // The sixth row is the call without an end, so its subline closes with "now".
        EXPECT_TRUE(rows[5].subline.ends_with(" \u00b7 now")) << rows[5].subline;
        EXPECT_EQ(view.detail()->header()->title(), QStringLiteral("Budget review"));
        // The title is read as a heading.
        for (QLabel* label : view.detail()->header()->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Budget review")) {
                QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
                ASSERT_TRUE(read);
                EXPECT_EQ(read->role(), QAccessible::Heading);
                EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Budget review"));
            }
        ASSERT_TRUE(view.sidebar()->list()->highlight());
        picture(view, "calls-page-notes-" + std::to_string(int(scale * 10)));
        library->setTab(Tab::transcript);
        picture(view, "calls-page-transcript-" + std::to_string(int(scale * 10)));
        // The tab belongs to the library, not the view. Without this reset the pass at 1.4 would
        // begin on the transcript and its notes picture would show the wrong tab.
        library->setTab(Tab::notes);
    }
}

// A call of tens of thousands of lines, with a title and a voice's name of a megabyte each: the page
// finds its voices, and lays out and searches only the start of each overlong text.
TEST_F(CallsPageViewsTest, AVeryLongCallWithOverlongNamesOpensWithItsToolsAndShortNames) {
    auto record = richCall(Date::now().addingSeconds(-3 * 3600));
    // 1 << 20 is 1,048,576 characters, put after a short readable start so that the cut text can
    // still be recognised.
    record.event = MeetingEvent{"Quarterly " + std::string(1 << 20, 'q'), record.startedAt, {}};
    record.segments.clear();
    // Every third line is the user's own, the rest go to voice 1 for an even i and voice 2 for an
    // odd one. The last index, 29999, leaves remainder 2 when divided by 3, so the call ends with
    // "My answer 29999", the line searched for below.
    for (int i = 0; i < 30000; ++i) {
        const double at = i * 2.0;
        if (i % 3 == 2)
            record.segments.push_back(
                MeetingSegment(MeetingSpeaker::me, at, at + 1.5, "My answer " + std::to_string(i)));
        else
            record.segments.push_back(
                MeetingSegment(MeetingSpeaker::them, at, at + 1.5, "Line " + std::to_string(i) + " of it.", i % 2 + 1));
    }
    const auto folder = save(record);
    // Only the record carries the name: the transcript file would repeat it at every turn.
    record.names = {MeetingVoiceName{1, "Ana " + std::string(1 << 20, 'a'), false}};
    // Replaces the record that save() wrote. The temporary stream is closed at the end of this
    // statement, so the file is complete before loaded() reads it.
    std::ofstream(folder / MeetingStore::recordName, std::ios::trunc) << record.encoded();
    auto library = loaded();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    const auto& rows = view.sidebar()->list()->rows().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(text::length(rows[1].text), CallsPageRules::longestShownName);
    EXPECT_TRUE(rows[1].text.starts_with("Quarterly qqq"));
    const QString title = view.detail()->header()->title();
    // size() counts UTF-16 units. The kept letters are ASCII and the ellipsis is a single unit, so
    // the limit includes the ellipsis.
    EXPECT_EQ(title.size(), qsizetype(CallsPageRules::longestShownName));
    EXPECT_TRUE(title.endsWith(QChar(0x2026)));
    bool canName = false;
    for (auto* tool : view.detail()->header()->tools())
        canName = canName || tool->tool().kind == CallsPageRules::ToolKind::namePeople;
    EXPECT_TRUE(canName);
    picture(view, "calls-page-long-names-notes");
    library->setTab(Tab::transcript);
    picture(view, "calls-page-long-names-transcript");
    const auto& turns = view.detail()->transcript()->rows().rows();
    ASSERT_FALSE(turns.empty());
    size_t named = 0;
    // Voice 1 alone has a name, so the other turns are passed over. The count afterwards proves
    // that some named turn was really checked; without it a transcript with no names would pass.
    for (const auto& turn : turns)
        if (turn.name.starts_with("Ana ")) {
            ++named;
            EXPECT_EQ(text::length(turn.name), CallsPageRules::longestShownName);
        }
    EXPECT_GT(named, 0u);
    // Sets the search and waits until the library reports it done, since shown() would otherwise
    // still reflect the earlier search. It returns false on a timeout, which the ASSERTs around it
    // catch.
    const auto searchFor = [&](const std::string& search) {
        library->setSearch(search);
        return test::waitUntil([&] { return library->searched(); });
    };
    // The title has a capital Q, so this match shows that case is ignored, and the word stands
    // within the start of the title that is searched.
    ASSERT_TRUE(searchFor("quarterly"));
    EXPECT_EQ(library->shown().size(), 1u);
    // This finds the very last of the 30000 lines, so the search reaches the end of a long call.
    // The next one asks for a number one past it and must find nothing.
    ASSERT_TRUE(searchFor("answer 29999"));
    EXPECT_EQ(library->shown().size(), 1u);
    ASSERT_TRUE(searchFor("answer 30000"));
    EXPECT_TRUE(library->shown().empty());
}

// A call whose record was cut in half is listed as one that can't be read, last; choosing it, by a
// click or by Return, opens its folder and selects nothing.
TEST_F(CallsPageViewsTest, ACallThatCannotBeReadIsListedAndOpensItsFolder) {
    const auto good = save(richCall(Date::now().addingSeconds(-3600)));
    const auto cut = root / "2026-03-04 09.30 \u2013 Cut";
    fs::create_directories(cut);
    const auto whole = test::readFile(good / "meeting.json");
    // Half of the JSON text leaves its braces open, so the record cannot be parsed although the
    // folder and file are there.
    test::writeFile(cut / "meeting.json", whole.substr(0, whole.size() / 2));
    std::vector<fs::path> revealed;
    CallNotesLibrary::Services services;
    services.rules = std::make_shared<PageRules>();
    services.reveal = [&](const fs::path& folder) { revealed.push_back(folder); };
    // Built by hand instead of through loaded(), because this test needs a reveal hook that notes
    // down the folders it is given.
    CallNotesLibrary library(MeetingStore(root), services);
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    CallNotesView view(library);
    view.resize(940, 620);
    view.show();
    auto* list = view.sidebar()->list();
    const auto& rows = list->rows().rows();
    // Four rows: a day heading, the good call, the "Can't be read" heading and the cut call, in
    // that order.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[2].heading);
    EXPECT_EQ(rows[2].text, "Can't be read");
    EXPECT_TRUE(rows[3].unreadable);
    EXPECT_EQ(rows[3].folder, cut.filename().string());
    EXPECT_EQ(list->rows().data(list->rows().index(3), Qt::AccessibleTextRole).toString().toStdString(),
              cut.filename().string() + ", Can't be read \u00b7 Open folder");
    const auto before = library.selected();
    ASSERT_TRUE(before);
    // The two signals stand for a click and for Return. Each has to open the folder once, which is
    // why the cut folder is expected twice below.
    emit list->clicked(list->rows().index(3));
    emit list->activated(list->rows().index(3));
    EXPECT_EQ(revealed, (std::vector<fs::path>{cut, cut}));
    ASSERT_TRUE(library.selected());
    EXPECT_EQ(library.selected()->name(), before->name());
    picture(view, "calls-page-unreadable");
}

TEST_F(CallsPageViewsTest, TabGoesFromTheHeaderIntoTheNotesRowsEachNamedAndRingedByTheKeyboard) {
    // Each to-do ends in a time, which makes it a row that can be jumped from; hence the two
    // CallNotesJump widgets expected below.
    save(richCall(Date::now().addingSeconds(-3600)),
         std::string("# Budget review\n\n## To-dos\n\n- [ ] Send the travel numbers · 0:05\n- [ ] Book the room · "
                     "0:11\n"));
    auto library = loaded();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    view.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the focus checks wait for
    // that.
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    const auto jumps = view.findChildren<CallNotesJump*>();
    ASSERT_EQ(jumps.size(), 2u);
    // Measured before anything is focused, so that the ring pixels counted later can only come
    // from the focus.
    for (CallNotesJump* jump : jumps) EXPECT_EQ(test::ringPixels(jump->grab().toImage(), Theme::running()), 0);

    // From the Notes tab onwards, every stop is named, and the rows come after the header's tools.
    auto* start = view.detail()->header()->tabs();
    start->setFocus(Qt::TabFocusReason);
    std::vector<QString> stops;
    int firstJump = -1;
    int lastTool = -1;
    // Presses Tab until a notes row has the focus, giving up after 12 steps so that a broken tab
    // order fails instead of looping. Each step adds one name to stops, so firstJump is also the
    // index of the row's name in it.
    for (int step = 0; step < 12 && firstJump < 0; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(qobject_cast<QScrollArea*>(focused), nullptr) << "the notes' scroll area took the focus";
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(read);
        const QString name = read->text(QAccessible::Name);
        EXPECT_FALSE(name.isEmpty()) << "an unnamed stop: " << focused->metaObject()->className();
        stops.push_back(name);
        if (auto* jump = qobject_cast<CallNotesJump*>(focused)) {
            firstJump = step;
            EXPECT_GT(test::ringPixels(jump->grab().toImage(), Theme::running()), 40)
                << "the focused row shows no ring";
        } else if (focused->isAncestorOf(view.detail()->header()) || view.detail()->header()->isAncestorOf(focused)) {
            // Keeps the last step that was still within the header; the first row must come later
            // than this. With no stop in the header it stays at -1.
            lastTool = step;
        }
    }
    ASSERT_GE(firstJump, 0) << "Tab never reached the notes' rows";
    EXPECT_GT(firstJump, lastTool);
    EXPECT_TRUE(stops.at(static_cast<size_t>(firstJump)).contains(QStringLiteral("Send the travel numbers")))
        << stops.at(static_cast<size_t>(firstJump)).toStdString();
    // A click gives no ring: the row never takes the focus from the pointer.
    QPointer<QWidget> other = jumps[1];
    // The click may cause the row to be rebuilt. The QPointer then turns null, and the check below
    // accepts that as well as a row without the focus.
    QTest::mouseClick(other, Qt::LeftButton, {}, other->rect().center());
    EXPECT_TRUE(!other || !other->hasFocus());
}

TEST_F(CallsPageViewsTest, ASearchThatFindsNothingEmptiesTheListAndSaysSo) {
    seed();
    auto library = loaded();
    CallNotesView view(*library);
    view.resize(940, 620);
    view.sidebar()->searchField()->setText(QStringLiteral("spring line"));
    // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand to reach the library as typing would.
    emit view.sidebar()->searchField()->textEdited(QStringLiteral("spring line"));
    EXPECT_EQ(library->search(), "spring line");
    ASSERT_TRUE(test::waitUntil([&] { return library->searched(); }));
    // All six rows stay although "spring" and "line" never stand side by side in a call: the words
    // are looked for one by one, not as a phrase.
    EXPECT_EQ(view.sidebar()->list()->rows().rows().size(), 6u);  // every call holds both words
    library->setSearch("zebra");
    ASSERT_TRUE(test::waitUntil([&] { return library->searched(); }));
    EXPECT_TRUE(view.sidebar()->list()->rows().rows().empty());
    ASSERT_TRUE(view.empty());
    EXPECT_EQ(view.empty()->title(), QStringLiteral("No calls found"));
    EXPECT_FALSE(view.empty()->showsMascot());
    // The view was never shown, so isVisible() would be false in any case. isVisibleTo asks
    // whether the button would show if the view did.
    EXPECT_TRUE(view.sidebar()->takeNotesButton()->isVisibleTo(&view));
    picture(view, "calls-page-no-calls-found");
    const int before = library->searchRequest();
    library->raiseSearchRequest();
    // The request is a counter, so raising it twice for the same search still gives two distinct
    // values to react to.
    EXPECT_EQ(library->searchRequest(), before + 1);
    library->setSearch("");
    EXPECT_FALSE(view.empty());
}

TEST_F(CallsPageViewsTest, AnEmptyStoreShowsTheMascotAndNothingBeforeTheFirstLoad) {
    CallNotesLibrary::Services services;
    // Built by hand because loaded() returns only after the first load, and this test needs the
    // state before it.
    CallNotesLibrary library(MeetingStore(root), services);
    CallNotesView view(library);
    view.resize(940, 620);
    // No empty view exists at this point, so a slow first load cannot flash "No call notes yet" at
    // someone who has calls.
    EXPECT_FALSE(view.empty());  // not loaded yet: a clear area
    library.reload();
    ASSERT_TRUE(test::waitUntil([&] { return library.loaded(); }));
    ASSERT_TRUE(view.empty());
    EXPECT_EQ(view.empty()->title(), QStringLiteral("No call notes yet"));
    EXPECT_TRUE(view.empty()->showsMascot());
    picture(view, "calls-page-empty");
}

TEST_F(CallsPageViewsTest, TheToolsTurnIntoIconsAsTheHeaderNarrows) {
    auto record = richCall(Date::now().addingSeconds(-3600));
    save(record);
    auto library = loaded();
    CallNotesView view(*library);
    view.resize(1200, 620);
    view.show();
    auto* header = view.detail()->header();
    struct Case {
        int width;
        CallsPageRules::ToolForm form;
    };
    // At 900 both tools have labels, at 440 one of the two flags is set, at 300 both are. The
    // final 900 shows that the labels come back when the header widens again.
    for (const Case c :
         {Case{900, {false, false}}, Case{440, {true, false}}, Case{300, {true, true}}, Case{900, {false, false}}}) {
        SCOPED_TRACE(c.width);
        // The header is resized itself rather than through the view, which gives the exact width
        // of the case. Events are then processed so that the tools have settled before they are
        // read.
        header->resize(c.width, header->height());
        QApplication::processEvents();
        EXPECT_EQ(header->form(), c.form);
        ASSERT_EQ(header->tools().size(), 3u);
        EXPECT_EQ(header->tools()[0]->tool().kind, CallsPageRules::ToolKind::namePeople);
        EXPECT_EQ(header->tools()[0]->compact(), c.form.nameCompact);
        EXPECT_EQ(header->tools()[1]->compact(), c.form.compact);
        // A compact tool tells its title as a tooltip, a labelled one has none.
        EXPECT_EQ(header->tools()[1]->toolTip().isEmpty(), !c.form.compact);
    }
    header->resize(440, header->height());
    library->setTab(Tab::transcript);
    library->copy(library->calls()[0]);
    // Fetched only after the tab change and the copy, so the pointer belongs to the tools the
    // header shows now.
    CallNotesTool* copy = header->tools()[1];
    EXPECT_TRUE(copy->confirming());
    // A compact tool has no label to change, so the confirmation has to reach a screen reader
    // through the accessible name and the eye through the tag.
    EXPECT_EQ(copy->accessibleName(), QStringLiteral("Copied"));
    ASSERT_TRUE(copy->tag());
    // The tag must not catch clicks meant for what lies beneath it.
    EXPECT_TRUE(copy->tag()->testAttribute(Qt::WA_TransparentForMouseEvents));
    picture(view, "calls-page-copied-compact");
}

TEST_F(CallsPageViewsTest, LandingCentresAnEntryOfALongCallAndTheNewestSerialWins) {
    auto record = richCall(Date::now().addingSeconds(-3 * 3600));
    // Jots, pauses, language switches and marks go too: the first three would add rows of their
    // own and shift the row numbers the landing is tested with.
    record.segments.clear();
    record.jots.clear();
    record.pauses.clear();
    record.listenings.clear();
    record.marks.clear();
    // One line every five seconds, with voices 1 and 2 taking turns so that no two lines join into
    // one turn. Row n is therefore line n: row 1800 starts at 9000 seconds.
    for (int i = 0; i < 2000; ++i)
        record.segments.push_back(MeetingSegment(MeetingSpeaker::them, i * 5.0, i * 5.0 + 4,
                                                 "Line " + std::to_string(i) + " of a long call.", i % 2 + 1));
    save(record);
    auto library = loaded();
    library->setTab(Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    CallTranscript* transcript = view.detail()->transcript();
    ASSERT_EQ(transcript->rows().rows().size(), 2000u);
    // A null rectangle means that the row has no place yet, which counts as not centred. Otherwise
    // the row's middle may be at most 2 pixels off the middle of the viewport.
    auto centred = [&](size_t entry) {
        const QRect rect = transcript->entryRect(entry);
        return !rect.isNull() && std::abs(rect.center().y() - transcript->viewport()->height() / 2) <= 2;
    };
    // Both landings are asked for before any event is processed. The second has the higher serial,
    // so the list must come to rest on 1800 and not on 100.
    transcript->land(100, 1);
    transcript->land(1800, 2);
    // Laying out two thousand lines takes a while on a busy machine.
    ASSERT_TRUE(test::waitUntil([&] { return centred(1800); }, std::chrono::seconds(20)));
    EXPECT_FALSE(centred(100));
    // The spotlight's own jump lands the same way.
    library->showSaid(1500 * 5.0 + 1, library->calls()[0], true);
    ASSERT_TRUE(test::waitUntil([&] { return centred(1500); }, std::chrono::seconds(20)));
}

// A machine too busy to lay out a long call's rows before the landing's first step: the step
// comes while the row has no place yet and lands once the layout has placed it.
TEST_F(CallsPageViewsTest, LandingOnARowNotLaidOutYetWaitsForTheLayout) {
    auto record = richCall(Date::now().addingSeconds(-3 * 3600));
    record.segments.clear();
    record.jots.clear();
    record.pauses.clear();
    record.listenings.clear();
    record.marks.clear();
    for (int i = 0; i < 2000; ++i)
        record.segments.push_back(MeetingSegment(MeetingSpeaker::them, i * 5.0, i * 5.0 + 4,
                                                 "Line " + std::to_string(i) + " of a long call.", i % 2 + 1));
    save(record);
    auto library = loaded();
    library->setTab(Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    CallTranscript* transcript = view.detail()->transcript();
    transcript->land(1800, 1);
    // The main thread is held past the landing's first step before any batch of rows is laid out:
    // what a loaded machine does to it. Held by the clock, since nothing of the program is awaited.
    QElapsedTimer held;
    held.start();
    // The loop is empty on purpose: a wait that processes events would let the rows be laid out
    // and the case would never arise.
    while (held.elapsed() < 150) {
    }
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Looked up anew on each try, since the rectangle stays null until the layout reaches
            // the row and can move as rows above it are placed.
            const QRect rect = transcript->entryRect(1800);
            return !rect.isNull() && std::abs(rect.center().y() - transcript->viewport()->height() / 2) <= 2;
        },
        std::chrono::seconds(20)));
}

TEST_F(CallsPageViewsTest, ADragOfALocalSoundFileShowsItsNameAndLengthAndIsDroppedOnce) {
    save(richCall(Date::now().addingSeconds(-3600)));
    auto library = loaded();
    // The first length is held on a pool thread while the second is asked: room for both, however
    // few cores the machine has.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    std::promise<void> release;
    // The future is shared so that the length function can hold its own copy. The first call
    // blocks on it until release is set, which keeps the first length pending for as long as the
    // test needs.
    auto gate = release.get_future().share();
    auto asked = std::make_shared<std::atomic<int>>(0);
    CallNotesDrop drop(*library, [gate, asked](const fs::path& file) -> std::optional<double> {
        // The first drag's length arrives late, after a second drag of a same-named file came.
        if (asked->fetch_add(1) == 0) {
            gate.wait();
            return 999;
        }
        return file.filename() == "memo.wav" ? std::optional<double>(95) : std::nullopt;
    });
    // Builds the data of a drag from addresses, in the given order, as a file manager would hand
    // it over.
    auto files = [](std::vector<QString> urls) {
        auto* data = new QMimeData;
        QList<QUrl> list;
        for (const auto& url : urls) list << QUrl(url);
        data->setUrls(list);
        return std::unique_ptr<QMimeData>(data);
    };
    const QString local = QUrl::fromLocalFile(QString::fromStdString((home.root() / "memo.wav").string())).toString();
    const auto first = files({local});
    EXPECT_TRUE(drop.entered(first.get()));
    ASSERT_TRUE(library->dropping());
    EXPECT_EQ(library->dropping()->fileName, "memo.wav");
    // The second drag must not begin before this. If both lengths were still queued, the second
    // could be asked first, take the waiting branch and never deliver its 95.
    ASSERT_TRUE(test::waitUntil([&] { return asked->load() == 1; }));  // the first length is being found
    drop.left();
    // Leaving clears the overlay at once, although the length of that drag is still being looked
    // for.
    EXPECT_FALSE(library->dropping());
    EXPECT_TRUE(drop.entered(first.get()));
    ASSERT_TRUE(test::waitUntil([&] { return library->dropping() && library->dropping()->seconds; }))
        << asked->load() << " asked, pool of " << QThreadPool::globalInstance()->maxThreadCount() << " "
        << QThreadPool::globalInstance()->activeThreadCount();
    // Both drags carry the same file name, so the name cannot tell a late answer from a current
    // one; 95 shows that the length belongs to the second drag.
    EXPECT_EQ(library->dropping()->seconds, 95);
    release.set_value();
    ASSERT_TRUE(test::waitUntil([&] { return asked->load() == 2; }));
    QApplication::processEvents();
    EXPECT_EQ(library->dropping()->seconds, 95);  // the late 999 went nowhere

    // Several files: only the first is read.
    const QString other = QUrl::fromLocalFile(QString::fromStdString((home.root() / "b.m4a").string())).toString();
    const auto two = files({local, other});
    // With several files the drop is still accepted, but only memo.wav, the first address, is
    // handed on, and the overlay goes away.
    EXPECT_TRUE(drop.dropped(two.get()));
    EXPECT_FALSE(library->dropping());
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], home.root() / "memo.wav");

    // An address of anything but a local file: no overlay, refused, nothing fetched or handed on.
    for (const char* address : {"https://127.0.0.1:8443/memo.wav", "http://example.org/a.wav", "ftp://host/a.wav"}) {
        SCOPED_TRACE(address);
        const auto remote = files({QString::fromLatin1(address)});
        // The first address ends in memo.wav like the accepted file, so it is refused for its
        // scheme and not for its name.
        EXPECT_FALSE(drop.entered(remote.get()));
        EXPECT_FALSE(library->dropping());
        EXPECT_FALSE(drop.dropped(remote.get()));
    }
    EXPECT_EQ(dropped.size(), 1u);

    // While a recording is read nothing is taken.
    reading = RecordingReading{};
    EXPECT_FALSE(drop.entered(first.get()));
    EXPECT_FALSE(drop.dropped(first.get()));
    EXPECT_EQ(dropped.size(), 1u);
    // Still the two lengths of the accepted drags: neither the refused addresses nor the drags
    // during a reading asked for one.
    EXPECT_EQ(asked->load(), 2);
}

TEST_F(CallsPageViewsTest, TheOverlayCoversOnlyTheDetailAndShowsTheFile) {
    save(richCall(Date::now().addingSeconds(-3600)));
    auto library = loaded();
    CallNotesView view(*library, {}, [](const fs::path&) { return std::optional<double>(95); });
    view.resize(940, 620);
    view.show();
    // Sets the drop state directly on the library, without a drag, so only the view's reaction is
    // tested.
    library->setDropping(CallNotesLibrary::Dropping{std::string("Voice memo, March.wav"), 95.0});
    ASSERT_TRUE(view.overlay()->isVisible());
    EXPECT_EQ(view.overlay()->geometry().left(), CallNotesSidebar::width);
    // QRect::right() is left plus width minus 1, so for a view 940 wide the last column is 939.
    // Together with the left edge this leaves the sidebar uncovered.
    EXPECT_EQ(view.overlay()->geometry().right(), view.width() - 1);
    EXPECT_TRUE(view.overlay()->chipText().startsWith(QStringLiteral("Voice memo, March.wav \u00b7 ")));
    // The overlay lies over the detail while a file is dragged and has to let the pointer through
    // to what is below.
    EXPECT_TRUE(view.overlay()->testAttribute(Qt::WA_TransparentForMouseEvents));
    picture(view, "calls-page-drop");
    library->setDropping(std::nullopt);
    EXPECT_FALSE(view.overlay()->isVisible());
}

TEST_F(CallsPageViewsTest, TheTranscriptShowsTurnsNotesPausesAndSwitches) {
    save(richCall(Date::now().addingSeconds(-3600)));
    auto library = loaded();
    const auto& call = library->calls()[0];
    // rowsOf is static and takes the time as an argument, so the rows can be checked without a
    // view and with a chosen "now".
    const auto rows = CallTranscript::rowsOf(call, false, {}, false, Date::now(), {});
    std::vector<TranscriptRow::Kind> kinds;
    for (const auto& row : rows) kinds.push_back(row.kind);
    using K = TranscriptRow::Kind;
    // The two first lines of one voice make one turn; the Spanish line starts a fresh heading.
    EXPECT_EQ(kinds, (std::vector<K>{K::turn, K::turn, K::jot, K::pause, K::language, K::turn}));
    // The mark at 11 seconds belongs to the second line, and as that line is joined to the first,
    // the whole turn carries it.
    EXPECT_TRUE(rows[0].marked);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].entry, i);
    EXPECT_EQ(rows[3].text.rfind("Paused ", 0), 0u);
    EXPECT_NE(rows[4].text.find("Spanish"), std::string::npos) << rows[4].text;
    EXPECT_EQ(rows[0].name, "Person 1");
    EXPECT_TRUE(rows[2].time.find("just now") == std::string::npos);

    // Live: the newest line is "just now" and the listening mark closes the list.
    auto live = call;
    live.record.endedAt.reset();
    // The last line ends at 206, so three seconds later it is recent enough to be called "just
    // now".
    const Date rightAfter = live.record.startedAt.addingSeconds(206 + 3);
    const auto liveRows = CallTranscript::rowsOf(live, true, {}, false, rightAfter, {});
    EXPECT_EQ(liveRows.back().kind, K::listening);
    // The listening mark takes the last row, so the newest line is the one before it.
    EXPECT_NE(liveRows[liveRows.size() - 2].time.find(" \u00b7 just now"), std::string::npos);
    // Nothing said on an ended call.
    auto silent = call;
    // A copy is emptied, so the library's call keeps its lines. The mark is left in place and must
    // not make a row of its own.
    silent.record.segments.clear();
    silent.record.jots.clear();
    silent.record.pauses.clear();
    silent.record.listenings.clear();
    EXPECT_TRUE(CallTranscript::rowsOf(silent, false, {}, false, Date::now(), {}).empty());
}

TEST_F(CallsPageViewsTest, ALiveCallShowsItsWordsAsTheyAreHeardAndTheListeningMark) {
    auto record = richCall(Date::now().addingSeconds(-300));
    record.endedAt.reset();
    // Keeps the first three lines and drops the Spanish one, so the newest stored line is the
    // user's own.
    record.segments.resize(3);
    const auto folder = save(record);
    auto library = loaded();
    CallNotesLive live;
    library->setLive(CallNotesLibrary::Live{&live, [](bool) {}, [] { return false; }});
    library->setTab(Tab::transcript);
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    // Followed only after the view is shown, so the page has to turn live while the call is
    // already open in it.
    live.follow(record, folder);
    ASSERT_TRUE(library->isLive(library->calls()[0]));
    auto* transcript = view.detail()->transcript();
    ASSERT_FALSE(transcript->rows().rows().empty());
    EXPECT_EQ(transcript->rows().rows().back().kind, TranscriptRow::Kind::listening);
    live.hear("and the second quarter too", MeetingSpeaker::them);
    const auto& rows = transcript->rows().rows();
    // Words still being heard may sit in a row's text or in its carried part, so either place
    // counts.
    const bool heard = std::any_of(rows.begin(), rows.end(), [](const TranscriptRow& row) {
        return row.text == "and the second quarter too" || row.carried == "and the second quarter too";
    });
    EXPECT_TRUE(heard);
    // "Open in a window" is there for the live call with its hooks.
    const auto& tools = view.detail()->header()->tools();
    EXPECT_TRUE(std::any_of(tools.begin(), tools.end(), [](const CallNotesTool* tool) {
        return tool->tool().kind == CallsPageRules::ToolKind::openWindow;
    }));
    picture(view, "calls-page-live");
}

TEST_F(CallsPageViewsTest, OpenInAWindowTellsTheHookWhetherTheKeyboardPressedIt) {
    auto record = richCall(Date::now().addingSeconds(-300));
    record.endedAt.reset();
    const auto folder = save(record);
    auto library = loaded();
    CallNotesLive live;
    std::vector<bool> opened;
    // Keeps the flag of every call, so the test can check both how often the window was asked for
    // and whether the keyboard should go to it.
    library->setLive(CallNotesLibrary::Live{&live, [&](bool takeKeyboard) { opened.push_back(takeKeyboard); },
                                            [] { return false; }});
    CallNotesView view(*library);
    view.resize(940, 620);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.isActiveWindow(); }));
    live.follow(record, folder);
    ASSERT_TRUE(library->isLive(library->calls()[0]));
    // Looks the tool up again for each case instead of keeping a pointer, because the header may
    // have rebuilt its tools in the meantime.
    const auto openTool = [&]() -> CallNotesTool* {
        for (CallNotesTool* tool : view.detail()->header()->tools())
            if (tool->tool().kind == CallsPageRules::ToolKind::openWindow) return tool;
        return nullptr;
    };

    enum class Press { space, enter, keypadEnter, click, clickWhileFocused };
    // The last case clicks a tool that already has the focus. It shows that the kind of press
    // decides, not where the focus was.
    const struct {
        Press press;
        bool takesKeyboard;
    } cases[] = {{Press::space, true},
                 {Press::enter, true},
                 {Press::keypadEnter, true},
                 {Press::click, false},
                 {Press::clickWhileFocused, false}};
    for (const auto& one : cases) {
        SCOPED_TRACE(static_cast<int>(one.press));
        CallNotesTool* tool = openTool();
        ASSERT_NE(tool, nullptr);
        if (one.press == Press::click) {
            // Moves the focus to the tabs, because the case before it left the focus on the tool
            // and a plain click has to start without it.
            view.detail()->header()->tabs()->setFocus(Qt::TabFocusReason);
            ASSERT_FALSE(tool->hasFocus());
        } else {
            tool->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(test::waitUntil([&] { return tool->hasFocus(); }));
        }
        // Cleared after the focus has moved, so the count below covers the press alone.
        opened.clear();
        switch (one.press) {
            case Press::space:
                QTest::keyClick(tool, Qt::Key_Space);
                break;
            case Press::enter:
                QTest::keyClick(tool, Qt::Key_Return);
                break;
            case Press::keypadEnter:
                QTest::keyClick(tool, Qt::Key_Enter);
                break;
            case Press::click:
            case Press::clickWhileFocused:
                QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
                break;
        }
        // Exactly one call: a key press that reached the hook twice, or not at all, would fail
        // here before the flag is read.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], one.takesKeyboard);
    }
}

}  // namespace
}  // namespace corvane
