/*
 * Drives CallNotesLibrary against a real MeetingStore in a temporary home, so what a test saves to
 * disk is what the library reads back. The usual path is save() to write a call, library() to
 * build the model, reload() to start a load off the main thread, and settle() to wait for it
 * before the list is read. Choices such as the tab or a new name take effect at once, while lists
 * and search hits arrive later. Time moves only through the hand clock, so fades and marks are
 * checked to hundredths of a second. Copies, announcements and reveals land in vectors of the
 * fixture instead of reaching the desktop.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThreadPool>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Library = CallNotesLibrary;
using Tab = CallNotesLibrary::Tab;

const Date kNine{1780477200};  // 2026-06-03 09:00 UTC
// A fixed zone and locale, so the times written into a copied transcript don't depend on the
// machine running the tests.
const CallsCard::Calendar kUtc{"UTC", "en_US"};

// "Person <n>" becomes the given name; a word answer replaces the heard forms.
class LibraryRules : public MeetingNotesRules {
public:
    // Works label by label over the whole page: with voice 2 named "Cleo", "Person 2 said yes"
    // becomes "Cleo said yes". Voices without a name keep their label.
    std::string applyNames(std::string_view page, const MeetingRecord& record) const override {
        std::string text(page);
        for (const auto& name : record.names) {
            const auto label = MeetingRecord::personLabel(name.voice);
            for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at))
                text.replace(at, label.size(), name.name);
        }
        return text;
    }
    // Replaces the first hit of each form in each segment, and returns the number of replacements
    // rather than of segments touched.
    int useWord(std::string_view word, const std::vector<std::string>& forms, MeetingRecord& record) const override {
        int changed = 0;
        for (auto& segment : record.segments)
            for (const auto& form : forms)
                if (auto at = segment.text.find(form); at != std::string::npos) {
                    segment.text.replace(at, form.size(), word);
                    ++changed;
                }
        return changed;
    }
    // The question's row goes whichever way it was answered; the heard forms are rewritten only
    // when `use` is true. For "Sean" heard as "Shawn", "- Sean?\nWe met Shawn.\n" becomes "We met
    // Sean.\n".
    std::string answer(std::string_view page, std::string_view word, const std::vector<std::string>& heard, bool use,
                       const std::optional<std::string>&) const override {
        std::string text(page);
        const auto row = "- " + std::string(word) + "?\n";
        // The erased row includes its line break, so no blank line stays behind in the page.
        if (auto at = text.find(row); at != std::string::npos) text.erase(at, row.size());
        if (use)
            for (const auto& form : heard)
                for (auto at = text.find(form); at != std::string::npos; at = text.find(form, at))
                    text.replace(at, form.size(), word);
        return text;
    }
};

// A half-hour call that began `hoursAgo` before 09:00; with `ended` false it has no end and counts
// as still going on. Tests give their calls different hours, which fixes the newest-first order
// they expect.
MeetingRecord libraryCall(double hoursAgo, bool ended = true) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = kNine.addingSeconds(-hoursAgo * 3600);
    if (ended) record.endedAt = record.startedAt.addingSeconds(1800);
    // The spotlight tests depend on these times: second 3 falls in entry 0 (2 to 5), second 13 in
    // entry 1 (12 to 15) and second 31 in entry 2 (30 to 34). The last line names "Person 2" in
    // its text and is also spoken by voice 2.
    record.segments = {MeetingSegment(MeetingSpeaker::them, 2, 5, "We met Shawn at the bar", 1),
                       MeetingSegment(MeetingSpeaker::me, 12, 15, "Right, the budget", std::nullopt),
                       MeetingSegment(MeetingSpeaker::them, 30, 34, "And Person 2 agrees", 2)};
    return record;
}

// Holds the disk, the clock and the recorded side effects that the library under test works with.
// A library made inside a test is destroyed before these members, so the references handed out by
// services() stay valid for its whole life.
class CallNotesLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureApplication();
        root = home.root() / "Meetings";
        fs::create_directories(root);
    }

    // The callbacks capture the fixture and the clock is passed by address, so a library built
    // from these must not outlive the test.
    Library::Services services() {
        Library::Services services;
        services.clock = &clock;
        services.rules = rules;
        services.calendar = kUtc;
        services.copy = [this](const std::string& text, const FormattedCopy& formatted) {
            copies.push_back(text);
            htmls.push_back(formatted.html);
        };
        services.announce = [this](const std::string& text) { announced.push_back(text); };
        services.reveal = [this](const fs::path& path) { revealed.push_back(path); };
        return services;
    }

    // Each call builds a fresh library over the same folder: what was saved carries over, while
    // selection, tab and hooks start anew.
    std::unique_ptr<Library> library() { return std::make_unique<Library>(MeetingStore(root), services()); }

    // Writes a call as the store itself lays it out and returns its folder, whose last component
    // is the name the library knows the call by. Without `page` no notes are written, and the
    // loaded call has no page.
    fs::path save(const MeetingRecord& record, const std::optional<std::string>& page = std::nullopt) {
        const MeetingStore store(root);
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
        if (page) store.saveNotes(*page, folder, *rules);
        return folder;
    }

    // Waits until each started load has finished, overtaken ones included. With no load started
    // the counts are already equal and it returns at once, so it has to come after the call that
    // starts the load. A timeout here ends only this helper; the test that called it goes on with
    // the failure recorded.
    static void settle(Library& library) {
        ASSERT_TRUE(test::waitUntil([&] { return library.loadsFinished() == library.loadsStarted(); }));
    }

    // Declared first, so it is destroyed last, after everything that refers to paths inside it.
    test::TemporaryHome home;
    fs::path root;
    test::HandClock clock{kNine};
    std::shared_ptr<const MeetingNotesRules> rules = std::make_shared<LibraryRules>();
    // One copy adds an entry to both `copies` and `htmls`, so the same index in each belongs to
    // the same copy.
    std::vector<std::string> copies, htmls, announced;
    std::vector<fs::path> revealed;
};

TEST_F(CallNotesLibraryTest, ALoadListsTheKeptCallsNewestFirstWithTheirPages) {
    const auto older = save(libraryCall(30), std::string("# Older\n"));
    const auto newer = save(libraryCall(2));
    auto dropped = libraryCall(1);
    // At one hour old this call would head the list, so a dropped call that slipped through would
    // show up at index 0 below.
    dropped.droppedAt = dropped.startedAt;
    save(dropped);
    // A hidden folder is passed over altogether: it appears neither among the calls nor among the
    // unreadable ones.
    fs::create_directories(root / ".old");
    fs::create_directories(root / "broken");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // load reads it.
    std::ofstream(root / "broken" / "meeting.json") << "{not json";

    auto lib = library();
    // Attached before the first reload, so the counts below include the first publication.
    QSignalSpy calls(lib.get(), &Library::callsChanged);
    QSignalSpy loaded(lib.get(), &Library::loadedChanged);
    lib->reload();
    settle(*lib);
    ASSERT_EQ(lib->calls().size(), 2u);
    EXPECT_EQ(lib->calls()[0].name(), newer.filename().string());
    EXPECT_EQ(lib->calls()[0].page, std::nullopt);
    EXPECT_EQ(lib->calls()[1].name(), older.filename().string());
    EXPECT_EQ(lib->calls()[1].page, "# Older\n");
    EXPECT_EQ(lib->unreadable(), std::vector<std::string>{"broken"});
    EXPECT_TRUE(lib->loaded());
    EXPECT_EQ(calls.count(), 1);
    EXPECT_EQ(loaded.count(), 1);

    // The same list again notifies nobody.
    lib->reload();
    settle(*lib);
    EXPECT_EQ(calls.count(), 1);
    EXPECT_EQ(loaded.count(), 1);

    // A record mended from outside leaves the unreadable part of the list, with one notice.
    fs::remove_all(root / "broken");
    lib->reload();
    settle(*lib);
    EXPECT_TRUE(lib->unreadable().empty());
    // The calls themselves are the same as before; the shorter unreadable list alone is enough for
    // the signal.
    EXPECT_EQ(calls.count(), 2);
}

// A folder linked into Meetings from elsewhere holds a record no call of this program writes: its
// unfinished call would read "now" at every launch. The list names it as one it can't read.
TEST_F(CallNotesLibraryTest, AFolderLinkedIntoMeetingsIsListedAsUnreadableNotAsACallGoingOn) {
    const auto kept = save(libraryCall(3));
    const MeetingStore elsewhere(home.root() / "Elsewhere");
    // Twelve minutes old and without an end. Taken as a call, it would come before `kept` and move
    // it off index 0.
    const auto open = libraryCall(0.2, false);
    const auto target = elsewhere.makeFolder(open, "UTC");
    elsewhere.saveTranscript(open, target, "UTC");
    // Only the link lies in Meetings; the record behind it is well formed, so it is the link, not
    // its contents, that makes the folder unreadable.
    fs::create_directory_symlink(target, root / "Linked call");

    auto lib = library();
    lib->reload();
    settle(*lib);
    ASSERT_EQ(lib->calls().size(), 1u);
    EXPECT_EQ(lib->calls()[0].name(), kept.filename().string());
    EXPECT_EQ(lib->unreadable(), std::vector<std::string>{"Linked call"});
}

// Two loads overlap on purpose: the first is stuck in its first page read while the second runs to
// its end. The older one must then neither read on nor replace the newer list.
TEST_F(CallNotesLibraryTest, AnOvertakenLoadStopsAndPublishesNothing) {
    save(libraryCall(2), std::string("# Notes\n"));
    save(libraryCall(5));
    // The first load is held on a pool thread while the second runs: room for both, however few
    // cores the machine has.
    QThreadPool::globalInstance()->setMaxThreadCount(std::max(4, QThreadPool::globalInstance()->maxThreadCount()));
    std::promise<void> release;
    // A shared future can be copied, which the lambda needs to be stored in a std::function; a
    // plain std::future can only be moved.
    auto gate = release.get_future().share();
    // Owned jointly with the callback, so the counter lives as long as anything that may still
    // count a read.
    auto reads = std::make_shared<std::atomic<int>>(0);
    auto settings = services();
    // The first load holds at its first folder until the second load has published.
    settings.readPage = [gate, reads](const MeetingStore& store, const fs::path& folder) {
        // fetch_add returns the count before the increment, so exactly one read, the first of all,
        // waits at the gate.
        if (reads->fetch_add(1) == 0) gate.wait();
        return store.notesPage(folder);
    };
    Library lib(MeetingStore(root), settings);
    QSignalSpy calls(&lib, &Library::callsChanged);
    lib.reload();
    // The second reload may start only once the first load is inside its read; otherwise the
    // second load could take the gated read itself.
    ASSERT_TRUE(test::waitUntil([&] { return reads->load() >= 1; }));
    lib.reload();
    // The first load is still held at the gate, so the one that finished is the second.
    ASSERT_TRUE(test::waitUntil([&] { return lib.loadsFinished() == 1; }));
    EXPECT_EQ(lib.calls().size(), 2u);
    EXPECT_EQ(calls.count(), 1);
    release.set_value();
    // An overtaken load still counts as finished. Without that, settle() would never return after
    // two quick reloads.
    ASSERT_TRUE(test::waitUntil([&] { return lib.loadsFinished() == 2; }));
    // The first load read its one page and stopped before the second folder.
    EXPECT_EQ(reads->load(), 3);
    // The count is 3 because the first load read one page and the second read two; had the first
    // carried on, it would be 4. No further signal came from it either.
    EXPECT_EQ(calls.count(), 1);
}

// selection() keeps what was asked for, while selected() is the call actually shown for it. The
// two may differ, and the fallback doesn't overwrite the request.
TEST_F(CallNotesLibraryTest, ASelectionOfACallNotListedFallsBackToTheFirstShown) {
    auto lib = library();
    // The requested name is kept at once, before any load has come back.
    lib->reload("not-there");
    EXPECT_EQ(lib->selection(), "not-there");
    EXPECT_FALSE(lib->selected());
    const auto newest = save(libraryCall(1));
    save(libraryCall(3));
    // A reload without a name leaves the earlier request as it stands.
    lib->reload();
    settle(*lib);
    ASSERT_TRUE(lib->selected());
    EXPECT_EQ(lib->selected()->name(), newest.filename().string());
    EXPECT_EQ(lib->selection(), "not-there");
}

// The tab and the cleared selection change immediately; the newest call is chosen only when the
// load arrives, and only if nothing was selected in the meantime.
TEST_F(CallNotesLibraryTest, ReloadOnNewestSelectsTheNewestUnlessTheChoiceWasMadeMeanwhile) {
    const auto newest = save(libraryCall(1));
    const auto older = save(libraryCall(3));
    auto lib = library();
    lib->setTab(Tab::transcript);
    lib->reloadOnNewest();
    EXPECT_EQ(lib->tab(), Tab::notes);
    EXPECT_EQ(lib->selection(), std::nullopt);
    settle(*lib);
    EXPECT_EQ(lib->selection(), newest.filename().string());

    lib->reloadOnNewest();
    // Selected while the load is still under way, so its result must leave this choice alone.
    lib->setSelection(older.filename().string());
    settle(*lib);
    EXPECT_EQ(lib->selection(), older.filename().string());
}

TEST_F(CallNotesLibraryTest, TheSearchNarrowsWhatIsShownAndSelected) {
    save(libraryCall(1));
    auto other = libraryCall(3);
    other.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "zebra crossing")};
    const auto zebra = save(other);
    auto lib = library();
    lib->reload();
    settle(*lib);
    struct Case {
        std::string search;
        size_t shown;
        std::optional<std::string> selected;
    };
    // Blank text counts as no search and shows both calls. The words of a search must all match
    // the same call: "zebra" is in one and "budget" in the other, so "zebra budget" finds none.
    const std::vector<Case> cases = {
        {" \t ", 2, lib->calls()[0].name()},
        {"zebra", 1, zebra.filename().string()},
        {"zebra budget", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        lib->setSearch(c.search);
        // Hits are worked out after setSearch() returns; until searched() is true, shown() may not
        // belong to this text yet.
        ASSERT_TRUE(test::waitUntil([&] { return lib->searched(); }));
        EXPECT_EQ(lib->shown().size(), c.shown);
        const auto selected = lib->selected();
        EXPECT_EQ(selected ? std::optional(selected->name()) : std::nullopt, c.selected);
    }
}

// Who spoke is worked out when a call is loaded, off the main thread: the page's people and voices
// are those the record itself gives.
TEST_F(CallNotesLibraryTest, WhoSpokeIsWorkedOutOnLoadAsTheRecordTellsIt) {
    struct Case {
        const char* what;
        MeetingRecord record;
    };
    // Each case gets its own hour, so no two records share a start time and the loaded list can be
    // matched in number against the cases.
    const auto with = [](std::function<void(MeetingRecord&)> change, double hoursAgo) {
        auto record = libraryCall(hoursAgo);
        change(record);
        return record;
    };
    const std::vector<Case> cases{
        {"numbered voices", libraryCall(1)},
        {"an echo of the other side left out", with(
                                                   [](MeetingRecord& r) {
                                                       // The same word from the other side at 1 to 3 s and
                                                       // from the user at 1.5 to 2 s: the overlap is what
                                                       // makes the second an echo.
                                                       r.segments = {
                                                           MeetingSegment(MeetingSpeaker::them, 1, 3, "yeah", 3),
                                                           MeetingSegment(MeetingSpeaker::me, 1.5, 2, "yeah")};
                                                   },
                                                   2)},
        {"in the room with one voice", with(
                                           [](MeetingRecord& r) {
                                               r.appId = std::string(OngoingCall::inPersonAppId);
                                               // Without voice numbers the lines can't be told
                                               // apart, which leaves a single voice in the room.
                                               for (auto& line : r.segments) line.person.reset();
                                           },
                                           3)},
        {"in the room with voices", with(
                                        [](MeetingRecord& r) {
                                            r.appId = std::string(OngoingCall::inPersonAppId);
                                            // Adds a line without a number beside the numbered
                                            // ones, so both kinds occur in one record.
                                            r.segments.push_back(
                                                MeetingSegment(MeetingSpeaker::them, 40, 42, "no number"));
                                        },
                                        4)},
        {"named voices", with([](MeetingRecord& r) { r.name(1, "Shawn", false); }, 5)},
        {"only the person spoke",
         with([](MeetingRecord& r) { r.segments = {MeetingSegment(MeetingSpeaker::me, 1, 2, "hello there")}; }, 6)},
    };
    for (const auto& c : cases) save(c.record);
    auto lib = library();
    lib->reload();
    settle(*lib);
    ASSERT_EQ(lib->calls().size(), cases.size());
    for (const auto& call : lib->calls()) {
        SCOPED_TRACE(call.name());
        // An assertion rather than an expectation, as the next line dereferences it.
        ASSERT_TRUE(call.kept.worked);
        EXPECT_EQ(call.kept.worked->heard.voices, call.record.voices());
        EXPECT_EQ(Library::people(call), CallPeople::people(call.record));
        // The count using what was kept at load must equal the one worked out from the record
        // alone.
        EXPECT_EQ(CallPeople::count(call.record, Library::heard(call)), CallPeople::count(call.record));
        EXPECT_EQ(Library::canName(call), Library::canName(call.record));
    }
}

// Typed letter by letter, each search narrows the last one's hits; a search overtaken by a newer
// one never publishes its hits.
TEST_F(CallNotesLibraryTest, ASearchOvertakenByANewerOneNeverShowsItsHits) {
    save(libraryCall(1));
    auto other = libraryCall(3);
    other.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "zebra crossing the budget")};
    save(other);
    auto third = libraryCall(5);
    third.segments = {MeetingSegment(MeetingSpeaker::them, 1, 2, "nothing to see")};
    save(third);
    auto lib = library();
    lib->reload();
    settle(*lib);
    ASSERT_EQ(lib->calls().size(), 3u);
    const auto names = [](const std::vector<Library::Call>& calls) {
        std::vector<std::string> found;
        for (const auto& call : calls) found.push_back(call.name());
        return found;
    };
    // The yardstick: each call is tested from scratch with matches(), with nothing carried over
    // from an earlier search.
    const auto everyMatch = [&](const std::string& search) {
        std::vector<Library::Call> found;
        for (const auto& call : lib->calls())
            if (Library::matches(search, call)) found.push_back(call);
        return names(found);
    };
    // Up to "budget ze" each text extends the one before, so narrowing the last hits is enough.
    // The final "budget" is shorter again and must bring back the call that "budget z" had
    // removed.
    for (const std::string search : {"b", "bu", "bud", "budg", "budge", "budget", "budget z", "budget ze", "budget"}) {
        SCOPED_TRACE(search);
        lib->setSearch(search);
        ASSERT_TRUE(test::waitUntil([&] { return lib->searched(); }));
        EXPECT_EQ(names(lib->shown()), everyMatch(search));
    }
    // Keeps the loop from passing on empty lists: "budget" is in two of the three calls.
    EXPECT_EQ(names(lib->shown()).size(), 2u);

    // Three searches before the first could come back: only the newest one's hits are published.
    const auto published = lib->searchesPublished();
    lib->setSearch("budget");
    lib->setSearch("nothing");
    lib->setSearch("zebra");
    EXPECT_FALSE(lib->searched());
    ASSERT_TRUE(test::waitUntil([&] { return lib->searched(); }));
    EXPECT_EQ(names(lib->shown()), everyMatch("zebra"));
    EXPECT_EQ(lib->searchesPublished(), published + 1);
    // Whatever the older searches still had on their way back is dropped.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(lib->searchesPublished(), published + 1);
    EXPECT_EQ(names(lib->shown()), everyMatch("zebra"));
}

// While the stored or the live copy of the same folder lacks an end, current() gives the live
// record. isLive() is narrower: it also turns false when the live side has failed.
TEST_F(CallNotesLibraryTest, TheLiveRecordStandsInWhileEitherCopyIsUnended) {
    auto stored = libraryCall(1);
    const auto folder = save(stored);
    auto lib = library();
    lib->reload();
    settle(*lib);
    // A copy, so the comparisons below have a fixed stored call to measure against.
    const auto call = lib->calls().at(0);
    CallNotesLive live;
    lib->setLive(Library::Live{&live, {}, [] { return false; }});
    // The live model follows no call yet, so connecting it changes nothing.
    EXPECT_FALSE(lib->isLive(call));
    EXPECT_EQ(lib->current(call), call);

    auto growing = stored;
    growing.endedAt.reset();
    // The extra line sets the live record apart from the stored one, so the comparisons show which
    // of the two was picked.
    growing.segments.push_back(MeetingSegment(MeetingSpeaker::me, 40, 42, "still talking"));
    QSignalSpy liveChanged(lib.get(), &Library::liveChanged);
    live.follow(growing, folder);
    EXPECT_GE(liveChanged.count(), 1);
    EXPECT_TRUE(lib->isLive(call));
    EXPECT_EQ(lib->current(call).record, growing);
    // Only the record is taken from the live side; the call keeps its own folder and so its name.
    EXPECT_EQ(lib->current(call).folder, call.folder);

    // Once both copies ended, the stored one (with what was applied after the call) wins.
    auto ended = growing;
    ended.endedAt = stored.endedAt;
    live.follow(ended, folder);
    EXPECT_EQ(lib->current(call).record, stored);
    EXPECT_FALSE(lib->isLive(call));

    // A live record without an end over a stored copy that ended: still the live one.
    live.follow(growing, folder);
    live.failed("no microphone");
    EXPECT_FALSE(lib->isLive(call));
    EXPECT_EQ(lib->current(call).record, growing);

    // Another call's live model changes nothing.
    live.follow(growing, root / "another call");
    EXPECT_EQ(lib->current(call), call);
}

TEST_F(CallNotesLibraryTest, TheReadCallIsKnownByItsFolderName) {
    const auto folder = save(libraryCall(1));
    auto lib = library();
    lib->reload();
    settle(*lib);
    const auto call = lib->calls().at(0);
    std::optional<RecordingReading> reading;
    // The callback reads `reading` each time it is asked, so the changes below count without
    // setting it again.
    lib->setRecordings(Library::Recordings{[&] { return reading; }, {}, {}, {}, {}});
    EXPECT_FALSE(lib->isRead(call));
    reading = RecordingReading{};
    reading->progress.fileName = folder.filename().string();
    EXPECT_FALSE(lib->isRead(call));  // no folder yet, whatever the file's name
    // The parent folder is another one on purpose: only the last path component is compared.
    reading->folder = fs::path("/elsewhere") / folder.filename();
    EXPECT_TRUE(lib->isRead(call));
}

// The times run from showSaid(): lit for 1 s, then unlit but still present while the unlight
// settles, about 0.51 s, then gone at about 1.51 s.
TEST_F(CallNotesLibraryTest, ASpotlightUnlightsAfterASecondAndGoesOnceTheUnlightSettled) {
    save(libraryCall(1));
    auto lib = library();
    lib->reload();
    settle(*lib);
    const auto call = lib->calls().at(0);
    lib->showSaid(13, call, false);
    ASSERT_TRUE(lib->spotlight());
    EXPECT_EQ(lib->spotlight()->entry, 1u);  // the line spoken from 12 s
    EXPECT_TRUE(lib->spotlight()->lit);
    EXPECT_EQ(lib->tab(), Tab::transcript);
    clock.advance(0.99);
    EXPECT_TRUE(lib->spotlight()->lit);
    clock.advance(0.02);
    ASSERT_TRUE(lib->spotlight());
    EXPECT_FALSE(lib->spotlight()->lit);
    const double settleTime = motionDuration(Motion::close, false);
    EXPECT_NEAR(settleTime, 0.51, 0.02);
    // The clock now stands at about 1.50 s, just before the end; the next step takes it to about
    // 1.53 s.
    clock.advance(settleTime - 0.02);
    EXPECT_TRUE(lib->spotlight());
    clock.advance(0.03);
    EXPECT_FALSE(lib->spotlight());
}

TEST_F(CallNotesLibraryTest, WithLessMotionTheSpotlightGoesAfterOneAndAHalfSecondsWithoutUnlighting) {
    save(libraryCall(1));
    auto lib = library();
    lib->reload();
    settle(*lib);
    QSignalSpy changes(lib.get(), &Library::spotlightChanged);
    lib->showSaid(31, lib->calls().at(0), true);
    EXPECT_EQ(lib->spotlight()->entry, 2u);
    clock.advance(1.49);
    // The first half guards the second: an empty spotlight fails the check instead of being
    // dereferenced.
    EXPECT_TRUE(lib->spotlight() && lib->spotlight()->lit);
    clock.advance(0.02);
    EXPECT_FALSE(lib->spotlight());
    EXPECT_EQ(changes.count(), 2);  // lit, then gone: never unlit on the way
}

// The second spotlight starts at 0.8 s and so unlights at 1.8 s. The checks come at 1.3, 1.9 and
// 2.5 s: lit, unlit, gone. A timer left over from the first would have unlit it at 1.0 s.
TEST_F(CallNotesLibraryTest, ANewerSpotlightIsNeverClearedByTheOlderFade) {
    save(libraryCall(1));
    auto lib = library();
    lib->reload();
    settle(*lib);
    const auto call = lib->calls().at(0);
    lib->showSaid(3, call, false);
    clock.advance(0.8);
    lib->showSaid(31, call, false);
    const int64_t serial = lib->spotlight()->serial;
    // Each showSaid() that lights a line takes the next serial, which tells two spotlights apart
    // even on the same line.
    EXPECT_EQ(serial, 2);
    clock.advance(0.5);  // the first fade would have unlit by now
    ASSERT_TRUE(lib->spotlight());
    EXPECT_TRUE(lib->spotlight()->lit);
    EXPECT_EQ(lib->spotlight()->serial, serial);
    clock.advance(0.6);
    EXPECT_FALSE(lib->spotlight()->lit);
    clock.advance(0.6);
    EXPECT_FALSE(lib->spotlight());
}

TEST_F(CallNotesLibraryTest, AJumpGivenToReloadLightsItsMomentOnceLoaded) {
    const auto folder = save(libraryCall(1));
    auto lib = library();
    lib->reload(folder.filename().string(), 31.0, false);
    EXPECT_EQ(lib->tab(), Tab::transcript);
    // The entry to light is found in the call's lines, and these are known only after the load.
    EXPECT_FALSE(lib->spotlight());
    settle(*lib);
    ASSERT_TRUE(lib->spotlight());
    EXPECT_EQ(lib->spotlight()->call, folder.filename().string());
    EXPECT_EQ(lib->spotlight()->entry, 2u);

    // A moment nobody spoke in leaves no spotlight; the tab still switches.
    auto silent = libraryCall(2);
    silent.segments.clear();
    const auto quiet = save(silent);
    lib->setTab(Tab::notes);
    // This call is passed by hand and was never loaded: showSaid() works from the call it is
    // given, not from the list.
    lib->showSaid(5, Library::Call{quiet, silent, std::nullopt}, false);
    // The clock hasn't moved since the jump above was lit, so its spotlight hasn't simply run out.
    EXPECT_FALSE(lib->spotlight());
    EXPECT_EQ(lib->tab(), Tab::transcript);
}

// An unchanged set of names skips the hook and the reload, yet still ends both naming and
// renaming, as the user did confirm.
TEST_F(CallNotesLibraryTest, NamingWithTheNamesItHasSavesNothingButClosesTheSheet) {
    auto record = libraryCall(1);
    record.names = {{1, "Ann", false}, {2, "Bo", false}};
    save(record);
    auto lib = library();
    lib->reload();
    settle(*lib);
    int saved = 0;
    lib->setSaveNames([&](const fs::path&, const std::vector<MeetingVoiceName>&) { ++saved; });
    const auto call = lib->calls().at(0);
    lib->setNaming(call.name());
    lib->setRenaming(Library::Renaming{call.name(), 0});
    const auto started = lib->loadsStarted();
    // The same two names in the opposite order: order doesn't count as a change.
    lib->name(call, {{2, "Bo", false}, {1, "Ann", false}});
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(lib->loadsStarted(), started);
    EXPECT_FALSE(lib->naming());
    EXPECT_FALSE(lib->renaming());
}

TEST_F(CallNotesLibraryTest, NewNamesShowAtOnceAndSaveThroughTheHookOrTheStore) {
    const auto folder = save(libraryCall(1), std::string("# Notes\nPerson 2 said yes\n"));
    // The hook here only notes the names and writes no file, so the second pass still finds
    // "Person 2" in the page on disk and can check that the store replaced it.
    for (const bool hooked : {true, false}) {
        SCOPED_TRACE(hooked ? "hook" : "store");
        auto lib = library();
        lib->reload();
        settle(*lib);
        std::vector<std::vector<MeetingVoiceName>> saved;
        if (hooked)
            lib->setSaveNames([&](const fs::path& given, const std::vector<MeetingVoiceName>& names) {
                EXPECT_EQ(given, folder);
                saved.push_back(names);
            });
        const std::vector<MeetingVoiceName> names = {{2, hooked ? "Cleo" : "Dana", false}};
        lib->name(lib->calls().at(0), names);
        // Checked before settle(): the new names are in the list without waiting for a load.
        EXPECT_EQ(lib->calls().at(0).record.names, names);
        settle(*lib);
        if (hooked) {
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(saved[0], names);
        } else {
            // Read through a new store, so the names are proven to be on disk and not just in the
            // library's memory.
            EXPECT_EQ(MeetingStore(root).loadRecord(folder)->names, names);
            EXPECT_EQ(lib->calls().at(0).page, "# Notes\nDana said yes\n");
        }
    }
}

TEST_F(CallNotesLibraryTest, AWordAnswerChangesPageAndTranscriptAndSaves) {
    const auto folder = save(libraryCall(1), std::string("# Notes\n- Sean?\nWe met Shawn.\n"));
    auto lib = library();
    lib->reload();
    settle(*lib);
    std::vector<Library::WordAnswer> answers;
    lib->setCheckWord([&](const fs::path& given, const Library::WordAnswer& answer) {
        EXPECT_EQ(given, folder);
        answers.push_back(answer);
    });
    const Library::WordAnswer answer{"Sean", {"Shawn"}, true, std::nullopt};
    const auto started = lib->loadsStarted();
    lib->check(lib->calls().at(0), answer);
    // Still before settle(): page and transcript change in memory first, and the load started by
    // check() follows.
    EXPECT_EQ(lib->calls().at(0).page, "# Notes\nWe met Sean.\n");
    EXPECT_EQ(lib->calls().at(0).record.segments[0].text, "We met Sean at the bar");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], answer);
    EXPECT_EQ(lib->loadsStarted(), started + 1);
    settle(*lib);

    // Without the hook the store keeps the answer.
    lib->setCheckWord({});
    lib->check(lib->calls().at(0), answer);
    settle(*lib);
    EXPECT_EQ(MeetingStore(root).notesPage(folder), "# Notes\nWe met Sean.\n");
    EXPECT_EQ(MeetingStore(root).loadRecord(folder)->segments[0].text, "We met Sean at the bar");
}

TEST_F(CallNotesLibraryTest, ACopyPutsTheShownTabOnTheClipboardAndMarksItForAMoment) {
    save(libraryCall(1), std::string("# Notes\n- [ ] send it\n"));
    auto lib = library();
    lib->reload();
    settle(*lib);
    const auto call = lib->calls().at(0);

    lib->copy(call);
    ASSERT_EQ(copies.size(), 1u);
    // The plain text is the page's Markdown untouched; the formatted version travels beside it as
    // HTML.
    EXPECT_EQ(copies[0], "# Notes\n- [ ] send it\n");
    EXPECT_NE(htmls[0].find("<h1"), std::string::npos);
    EXPECT_EQ(announced, std::vector<std::string>({l10n::tr("Copied")}));
    // The mark belongs to one call and one tab, so switching the tab hides it without clearing it.
    EXPECT_TRUE(lib->justCopied(call));

    lib->setTab(Tab::transcript);
    EXPECT_FALSE(lib->justCopied(call));  // the mark is for the notes tab
    lib->setTab(Tab::notes);
    EXPECT_TRUE(lib->justCopied(call));
    clock.advance(1.0);
    lib->copy(call);  // a second copy restarts the 1.6 s
    // 2.0 s after the first copy, whose mark would have ended at 1.6 s, but only 1.0 s after the
    // second. The next step reaches 1.61 s after the second.
    clock.advance(1.0);
    EXPECT_TRUE(lib->justCopied(call));
    clock.advance(0.61);
    EXPECT_FALSE(lib->copied());

    lib->setTab(Tab::transcript);
    lib->copy(call);
    ASSERT_EQ(copies.size(), 3u);
    // The transcript tab has no stored text to hand over here: the expected copy is built from the
    // record, with the fixture's calendar.
    EXPECT_EQ(copies[2], CallNotesLibrary::markdownTranscript(call.record, kUtc));
    EXPECT_TRUE(copies[2].starts_with("**"));
    EXPECT_EQ(lib->copied(), (Library::Copied{call.name(), Tab::transcript}));
}

// The call has neither notes nor lines, so both tabs are empty. The clipboard must keep what it
// held, and no mark may claim a copy.
TEST_F(CallNotesLibraryTest, NothingToCopyCopiesAndAnnouncesNothing) {
    auto empty = libraryCall(1);
    empty.segments.clear();
    save(empty);
    auto lib = library();
    lib->reload();
    settle(*lib);
    for (const Tab tab : {Tab::notes, Tab::transcript}) {
        lib->setTab(tab);
        lib->copy(lib->calls().at(0));
    }
    EXPECT_TRUE(copies.empty());
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(lib->copied());
}

TEST_F(CallNotesLibraryTest, RevealShowsTheTabsFileOrTheFolderOnceTheFileIsGone) {
    const auto folder = save(libraryCall(1), std::string("# Notes\n"));
    auto lib = library();
    lib->reload();
    settle(*lib);
    const auto call = lib->calls().at(0);
    lib->reveal(call);
    lib->setTab(Tab::transcript);
    lib->reveal(call);
    // Only the transcript's file goes; its folder remains, and that is what the next reveal falls
    // back to.
    fs::remove(folder / "Transcript.md");
    lib->reveal(call);
    EXPECT_EQ(revealed, std::vector<fs::path>({folder / "Notes.md", folder / "Transcript.md", folder}));
}

TEST_F(CallNotesLibraryTest, ARewriteRunsOneAtATimeAndSaysHowItWent) {
    save(libraryCall(1), std::string("# Notes\n"));
    save(libraryCall(3), std::string("# Other\n"));
    auto lib = library();
    lib->reload();
    settle(*lib);
    // Collects the completion callbacks, so a rewrite stays under way until the test calls its
    // callback with an outcome.
    std::vector<std::function<void(Library::RedoOutcome)>> running;
    // Captured by reference, so clearing it later withdraws the offer without setting the offering
    // again.
    bool offered = true;
    lib->setOffering(Library::Offering{
        [&](const Library::Call&) {
            CallNotesOffers offers;
            if (offered) offers.redo = CallNotesOffers::Redo::rewritesOnline;
            return offers;
        },
        [&](const Library::Call&, std::function<void(Library::RedoOutcome)> done) { running.push_back(done); }});
    const auto first = lib->calls().at(0);
    const auto second = lib->calls().at(1);

    lib->redo(first);
    EXPECT_EQ(lib->redoing(), first.name());
    lib->redo(second);  // one rewrite at a time, whatever the call
    ASSERT_EQ(running.size(), 1u);

    const auto started = lib->loadsStarted();
    running[0](Library::RedoOutcome::offline);
    EXPECT_FALSE(lib->redoing());
    EXPECT_EQ(lib->redone(),
              (Library::Redone{first.name(), "This computer is offline. Try again once it's back online."}));
    // Nothing was written, so there is nothing new to load.
    EXPECT_EQ(lib->loadsStarted(), started);

    lib->redo(second);
    EXPECT_FALSE(lib->redone());  // cleared when the next rewrite starts
    ASSERT_EQ(running.size(), 2u);
    running[1](Library::RedoOutcome::written);
    EXPECT_FALSE(lib->redone());
    // Notes that were written are fetched by a new load, and no message is left to show.
    EXPECT_EQ(lib->loadsStarted(), started + 1);
    settle(*lib);

    offered = false;
    lib->redo(first);
    // redo() asks for the offer again on each call; with none made, the rewrite isn't started.
    EXPECT_EQ(running.size(), 2u);
}

// `pending` outlives the library that handed it out. There is no expectation after the call: the
// test passes if the callback returns without touching the destroyed object.
TEST_F(CallNotesLibraryTest, AnOutcomeAfterTheLibraryIsGoneIsDropped) {
    save(libraryCall(1), std::string("# Notes\n"));
    auto lib = library();
    lib->reload();
    settle(*lib);
    std::function<void(Library::RedoOutcome)> pending;
    lib->setOffering(Library::Offering{
        [](const Library::Call&) {
            CallNotesOffers offers;
            offers.redo = CallNotesOffers::Redo::rewritesOnline;
            return offers;
        },
        [&](const Library::Call&, std::function<void(Library::RedoOutcome)> done) { pending = std::move(done); }});
    lib->redo(lib->calls().at(0));
    lib.reset();
    ASSERT_TRUE(pending);
    pending(Library::RedoOutcome::failed);  // must not touch the gone library
}

TEST_F(CallNotesLibraryTest, ThePreviewStoreNeverLoadsNorSavesAndEditsStayInMemory) {
    save(libraryCall(1));  // on disk, and never seen by the preview
    auto record = libraryCall(5);
    // The preview's state is given ready-made, so the calls, spotlight, copy mark and message are
    // there from construction, with no load.
    Library::Preview preview;
    preview.calls = {Library::Call{"/var/empty/09.00 Call", record, std::string("Person 2 said yes")}};
    preview.spotlightAt = 13;
    preview.copied = true;
    preview.live = true;
    preview.redone = "Said";
    Library lib(preview, services());
    EXPECT_TRUE(lib.isPreview());
    EXPECT_TRUE(lib.loaded());
    ASSERT_TRUE(lib.spotlight());
    EXPECT_EQ(lib.spotlight()->entry, 1u);
    // Serials from showSaid() start at 1; 0 is the spotlight the preview was built with.
    EXPECT_EQ(lib.spotlight()->serial, 0);
    EXPECT_TRUE(lib.justCopied(lib.calls()[0]));
    EXPECT_EQ(lib.redone()->said, "Said");
    EXPECT_EQ(lib.current(lib.calls()[0]).record, record);
    EXPECT_EQ(lib.takeNotes()->state(), MeetingNotesFlow::HandButton::takeNotes);

    int opened = 0;
    // The page takes ownership of its library, so it gets one of its own and `lib` stays available
    // for the edits below.
    CallsPage page(std::make_unique<Library>(preview, services()));
    page.open = [&] { ++opened; };
    page.show(fs::path("/var/empty/09.00 Call"));
    page.show(std::nullopt);
    // show() opens the page both for a given call and for none.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(page.library().calls(), preview.calls);
    EXPECT_EQ(page.library().loadsStarted(), 0u);

    lib.reload();
    EXPECT_EQ(lib.loadsStarted(), 0u);
    int saved = 0;
    // A hook is set on purpose: even so, a preview must not pass names on to be saved.
    lib.setSaveNames([&](const fs::path&, const std::vector<MeetingVoiceName>&) { ++saved; });
    lib.name(lib.calls()[0], {{2, "Cleo", false}});
    EXPECT_EQ(saved, 0);
    // The edit still runs through the rules, so the page in memory changes as it would for a real
    // call.
    EXPECT_EQ(lib.calls()[0].page, "Cleo said yes");
    EXPECT_EQ(lib.loadsStarted(), 0u);
    EXPECT_FALSE(fs::exists("/var/empty/09.00 Call"));

    // A store merely rooted at the empty folder counts as the preview too.
    Library rooted(MeetingStore(fs::path("/var/empty")), services());
    EXPECT_TRUE(rooted.isPreview());
    rooted.reload();
    EXPECT_EQ(rooted.loadsStarted(), 0u);
}

TEST_F(CallNotesLibraryTest, ThePageShowsACallOnATabAndOpens) {
    const auto folder = save(libraryCall(1));
    int opened = 0;
    CallsPage page(library());
    page.open = [&] { ++opened; };
    EXPECT_FALSE(page.showing());
    page.show(folder, Tab::transcript);
    EXPECT_EQ(page.library().selection(), folder.filename().string());
    EXPECT_EQ(page.library().tab(), Tab::transcript);
    EXPECT_EQ(opened, 1);
    // The test never calls reload(): the call found below was brought in by the load that show()
    // started.
    settle(page.library());
    EXPECT_EQ(page.library().calls().size(), 1u);
}

// The names written by toString() must be read back unchanged. Matching is case-sensitive, so
// "Notes" gives no tab.
TEST(CallNotesLibraryTabs, TabsReadAndWriteTheirNames) {
    for (const Tab tab : {Tab::notes, Tab::transcript}) EXPECT_EQ(parseCallNotesTab(toString(tab)), tab);
    EXPECT_FALSE(parseCallNotesTab("Notes"));
}

}  // namespace
}  // namespace corvane
