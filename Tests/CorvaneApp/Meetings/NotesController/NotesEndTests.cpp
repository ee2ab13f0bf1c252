// The end of a call: finishing kept and dropped calls, the removal of a dropped one, the notes job,
// the Calls page's hooks, the small call actions, the live window's actions and the glance of a
// recording read into a call.
#include <QLabel>
#include <QSignalSpy>
#include <fstream>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesBannerSource.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesTabModel.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Phase = MeetingNotesFlow::Phase;

// A test drives a call up to the writer, looks at the state while the answer is open, then calls
// the kept function to let the job go on. `asked` and `pages` grow together, so pages[1] answers
// the record in asked[1]. Clearing one of them alone breaks that pairing. The lists and counters
// sit in the fixture and add up over the controllers made in one test.
class NotesEndTest : public NotesControllerTest {
protected:
    // A controller whose notes pages and respelling wait in the test's hands.
    std::unique_ptr<CallNotesController> controller() {
        auto notes = make();
        CallNotesController::Writing writing;
        writing.notesPage = [this](const MeetingRecord& record, const NotesPageWriting::Log&,
                                   std::function<void(WrittenNotes)> done) {
            asked.push_back(record);
            pages.push_back(std::move(done));
        };
        writing.respell = [this](MeetingRecord record, const NotesPageWriting::Log&,
                                 std::function<void(MeetingRecord)> done) {
            if (holdRespell) {
                // The record is copied as it stood when respelling was asked for. Releasing it
                // later therefore hands back an outdated copy, which is what a test needs to see
                // whether changes made in between survive.
                held = [record, done] { done(record); };
                return;
            }
            done(std::move(record));
        };
        writing.rules = std::make_shared<StoredNotesRules>();
        writing.count = [this](const UsageEvent& event) { counted.push_back(event); };
        writing.planNextLook = [this] { ++plannedLooks; };
        writing.copy = [this](const std::string& page) { copied.push_back(page); };
        writing.timeZone = "UTC";
        writing.stopNotes = [this] { ++stops; };
        notes->setWriting(std::move(writing));
        // Both tracks end at once, without any sound behind them. The languages are read at that
        // moment, so a test may set them after the call has begun.
        notes->links.endSides = [this](bool, std::function<void(CallNotesController::SidesEnded)> done) {
            done(CallNotesController::SidesEnded{sideLanguages});
        };
        return notes;
    }

    // The controller works through its steps in a chain, some of them later than the call that
    // caused them. A failed wait leaves this helper but not the test that called it, as a fatal
    // check returns from its own function alone.
    static void settle(CallNotesController& notes) {
        ASSERT_TRUE(waitUntil([&] { return notes.chainLength() == 0; }));
    }

    // A call taken and recording, with `said` lines in its record.
    void recording(CallNotesController& notes, std::vector<MeetingSegment> said = {}) {
        notes.callChanged(started(zoom()));
        // The detected call is merely offered; this press takes it.
        notes.pressHandButton();
        // Tests read the call's folder right after this helper, so the chain has to run out first.
        settle(notes);
        ASSERT_TRUE(notes.flow().phase().is<Phase::Recording>());
        for (const auto& line : said) notes.heard(line);
    }

    static WrittenNotes writtenWith(int todos,
                                    std::optional<MeetingNotesWriter> writer = MeetingNotesWriter::thisComputer(
                                        Date{start}, false, MeetingNotesWriter::ThisComputerWhy::other)) {
        std::vector<MeetingNotes::Item> items;
        for (int i = 0; i < todos; ++i) {
            MeetingNotes::Item item;
            item.text = "Send the draft " + std::to_string(i);
            items.push_back(item);
        }
        MeetingNotes notes("We agreed on the plan.", items, {}, {}, {}, {}, std::string("Weekly sync"), {}, {});
        return WrittenNotes{"# Weekly sync\n\nWe agreed on the plan.\n", notes, writer};
    }

    std::vector<MeetingRecord> asked;
    std::vector<std::function<void(WrittenNotes)>> pages;
    bool holdRespell = false;
    // Empty until respelling is reached with `holdRespell` set, so a test can wait for it to be
    // filled as the sign that finishing has come that far.
    std::function<void()> held;
    std::vector<UsageEvent> counted;
    std::vector<std::string> copied;
    int plannedLooks = 0;
    int stops = 0;
    std::vector<std::string> sideLanguages;
};

// finishCall is told whether to keep the call by its first argument; the length given here shows
// in the log line.
TEST_F(NotesEndTest, FinishingKeepsOrDropsTheCallByItsLength) {
    struct Row {
        bool keeping;
        double length;
        std::string logged;
    };
    // Both lengths are cut down, not rounded: 359 seconds are logged as 5 minutes, next to the 2
    // lines that were said, and 42.7 seconds as 42.
    const std::vector<Row> rows = {
        {true, 359, eventLine(CallNotesEvent::kept, "2", "5")},
        {false, 42.7, eventLine(CallNotesEvent::shortCallNotKept, "42")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.logged);
        lines.clear();
        // pages.size() is checked for each row, so the page asked for in the row before must not
        // count.
        pages.clear();
        auto notes = controller();
        recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 3, "Hello there"),
                           MeetingSegment(MeetingSpeaker::them, 4, 6, "Hi")});
        // A copy, because the controller lets go of its folder once a dropped call is removed and
        // the path is still needed then.
        const fs::path folder = *notes->folder();
        const Date began = notes->record()->startedAt;
        // The rows share one clock, so the step is worked out from the record's own start to make
        // the call `length` seconds long.
        clock.advance(row.length - clock.now().secondsSince(began));
        bool finished = false;
        notes->ending().finishCall(row.keeping, [&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.logged), lines.end());
        // Read through a store of the test's own, so the check is on what reached the disk and not
        // on what the controller holds in memory.
        const auto stored = MeetingStore(root).loadRecord(folder);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->endedAt);
        EXPECT_EQ(stored->droppedAt.has_value(), !row.keeping);
        EXPECT_EQ(pages.size(), row.keeping ? 1u : 0u);
        // True for the dropped call as well: there it is the removal that is still pending, and
        // not a page.
        EXPECT_EQ(notes->ending().hasSummary(folder), true);
        if (!row.keeping) {
            // A dropped call stays for about two minutes: its folder is still there after 124
            // seconds and gone after 126.
            clock.advance(124);
            EXPECT_TRUE(fs::exists(folder));
            clock.advance(2);
            // The removal may still be in the chain when the clock's step returns.
            settle(*notes);
            EXPECT_FALSE(fs::exists(folder));
            EXPECT_TRUE(logged(CallNotesEvent::shortCallRemoved));
            EXPECT_FALSE(notes->folder());
        }
    }
}

// The chosen speech model could not hear the call: the card says so while the call lasts, and the
// finished record names the engine that heard and why.
TEST_F(NotesEndTest, AFallBackOfTheSpeechIsSaidOnTheCardAndKeptInTheRecord) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 3, "Hello there")});
    const fs::path folder = *notes->folder();
    EXPECT_EQ(notes->speechFallBack(), std::nullopt);
    // Made after the recording has begun, so the signals of the start are not counted.
    QSignalSpy health(notes.get(), &CallNotesController::healthChanged);
    engine->fallBack("config.json is not valid JSON.");
    // The engine's report does not reach the controller within the call above, so the test waits
    // for it.
    ASSERT_TRUE(waitUntil([&] { return notes->speechFallBack().has_value(); }));
    // The reason is put in brackets inside a longer sentence and loses its full stop there, while
    // the stored record further down keeps the reason word for word.
    EXPECT_EQ(*notes->speechFallBack(),
              "The chosen speech model, Whisper (fake-model), could not be read (config.json "
              "is not valid JSON), so PocketSphinx heard the words instead.");
    EXPECT_EQ(health.count(), 1);
    clock.advance(400);
    bool finished = false;
    notes->ending().finishCall(true, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    const auto stored = MeetingStore(root).loadRecord(folder);
    ASSERT_TRUE(stored);
    // The engine that did the hearing comes first and has no model name here. The engine and model
    // that were chosen are kept inside the fall-back together with the reason.
    EXPECT_EQ(stored->heardBy,
              (MeetingHeardBy{"PocketSphinx", std::nullopt,
                              MeetingHeardBy::FallBack{"Whisper", "fake-model", "config.json is not valid JSON."}}));
    // The call's end clears it; the next call, heard by the same engine, says it from its start.
    EXPECT_EQ(notes->speechFallBack(), std::nullopt);
    auto next = controller();
    recording(*next, {MeetingSegment(MeetingSpeaker::me, 1, 3, "Hello again")});
    EXPECT_TRUE(next->speechFallBack().has_value());
}

// Of "en-US", "de-DE", "en-US" the third is dropped as already heard, and the order of the other
// two is kept. When the tracks report nothing the record gets en_US, the locale the fixture sets
// up.
TEST_F(NotesEndTest, TheLanguagesOfBothTracksAreMergedInTheOrderFirstHeard) {
    struct Row {
        std::vector<std::string> heard;
        std::vector<std::string> kept;
    };
    const std::vector<Row> rows = {
        {{"en-US", "de-DE", "en-US"}, {"en-US", "de-DE"}},
        {{}, {"en_US"}},
    };
    for (const auto& row : rows) {
        auto notes = controller();
        recording(*notes);
        // Set after the call has begun, since the languages are reported when the tracks end.
        sideLanguages = row.heard;
        bool finished = false;
        notes->ending().finishCall(true, [&] { finished = true; });
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_EQ(notes->record()->languages, row.kept);
    }
}

// Respelling takes a copy of the record and gives it back later. Names saved in between are not in
// that copy, so finishing has to bring them in or they would be lost when the copy replaces the
// record.
TEST_F(NotesEndTest, NamesGivenWhileRespellingReachTheFinishedRecord) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::them, 1, 3, "Hello")});
    holdRespell = true;
    bool finished = false;
    notes->ending().finishCall(true, [&] { finished = true; });
    // Once this is filled, the record is out for respelling and the next line falls inside the gap
    // being tested.
    ASSERT_TRUE(waitUntil([&] { return bool(held); }));
    notes->pages().saveNames({MeetingVoiceName{0, "Ana", false}}, *notes->folder());
    // Hands back the copy from before the name was saved.
    held();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The record given to the notes' writer is the finished one, so this is where the name has to
    // show.
    ASSERT_EQ(asked.size(), 1u);
    ASSERT_EQ(asked[0].names.size(), 1u);
    EXPECT_EQ(asked[0].names[0].name, "Ana");
}

// No call was taken, so there is nothing to store or write. The callback must still run, or
// whoever waits for the end would wait for good.
TEST_F(NotesEndTest, WithoutAFolderFinishingEndsQuietly) {
    auto notes = controller();
    bool finished = false;
    notes->ending().finishCall(true, [&] { finished = true; });
    // No wait comes before this check: without a folder the callback runs inside finishCall.
    EXPECT_TRUE(finished);
    EXPECT_TRUE(pages.empty());
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("notes:"); }));
}

TEST_F(NotesEndTest, ACallThatCameBackKeepsItsFolderAndAnOldFolderIsRemovedRegardless) {
    auto notes = controller();
    recording(*notes);
    const fs::path folder = *notes->folder();
    bool finished = false;
    // Finished as dropped, which marks the record and sets the removal going.
    notes->ending().finishCall(false, [&] { finished = true; });
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // Notes continuing in the folder call the removal off.
    notes->ending().cancelSummary(folder);
    // Past the 126 seconds after which a dropped call's folder is gone, so the folder still being
    // there shows that the removal was called off.
    clock.advance(130);
    settle(*notes);
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_TRUE(notes->folder());
    // A folder no longer held is removed.
    const MeetingStore store(root);
    // This call began two and a half hours before the fixture's start and is not marked dropped.
    // It was not taken by this controller either, so neither the mark nor the held folder stands
    // in the way of its removal.
    MeetingRecord old;
    old.appId = "us.zoom.xos";
    old.appName = "Old";
    old.startedAt = Date{start - 9000};
    const fs::path oldFolder = store.makeFolder(old, "UTC");
    store.saveTranscript(old, oldFolder, "UTC");
    // The folder is gone when discard returns, with no wait needed.
    notes->ending().discard(oldFolder);
    EXPECT_FALSE(fs::exists(oldFolder));
    // The held folder still marked dropped goes, and the controller lets go of it.
    notes->ending().discard(folder);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(notes->folder());
    // The record goes together with the folder, so nothing is left that could be saved back into a
    // removed call.
    EXPECT_FALSE(notes->record());
}

// Whatever the notes' writer does, the call's transcript is on disk while its answer is awaited.
TEST_F(NotesEndTest, TheTranscriptIsSavedBeforeTheNotesAreAskedFor) {
    // The first round starts from an empty folder, the second from one that has a record but no
    // transcript. Checking for a stored record alone would pass over the second.
    for (const bool recordStored : {false, true}) {
        SCOPED_TRACE(recordStored);
        // The functions kept from the round before belong to a controller that is gone, and
        // pages[0] must be this round's.
        pages.clear();
        auto notes = controller();
        const MeetingStore store(root);
        MeetingRecord record;
        record.appId = "us.zoom.xos";
        record.appName = "Zoom";
        record.startedAt = Date{start};
        record.endedAt = Date{start + 600};
        record.segments = {MeetingSegment(MeetingSpeaker::them, 4, 9, "The draft goes out on Friday.")};
        const fs::path folder = store.makeFolder(record, "UTC");
        // A stored record without its transcript next to it is written out all the same.
        if (recordStored) {
            store.saveTranscript(record, folder, "UTC");
            fs::remove(folder / MeetingStore::transcriptName);
        }
        // The last argument says whether the job is announced. With false there is no notice and
        // no count of the finished call.
        notes->ending().writeNotes(record, folder, false);
        ASSERT_EQ(pages.size(), 1u);  // the page is still being written
        const auto transcript = test::readFile(folder / MeetingStore::transcriptName);
        EXPECT_NE(transcript.find("The draft goes out on Friday."), std::string::npos);
        ASSERT_TRUE(store.loadRecord(folder));
        EXPECT_EQ(store.loadRecord(folder)->segments, record.segments);
        // With the answer still open there is no page yet, so the transcript seen above cannot
        // have come with it.
        EXPECT_FALSE(store.notesPage(folder));
        pages[0](writtenWith(1));
        EXPECT_TRUE(store.notesPage(folder));
    }
}

// Both jobs ask for a page, but the later one takes the place of the earlier for this folder. An
// answer to the replaced job is dropped, even when it comes first, so an older text cannot land
// over a newer one.
TEST_F(NotesEndTest, TheSecondJobForAFolderIsTheOneThatSaves) {
    auto notes = controller();
    const MeetingStore store(root);
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = Date{start};
    record.endedAt = Date{start + 600};
    const fs::path folder = store.makeFolder(record, "UTC");
    store.saveTranscript(record, folder, "UTC");
    notes->ending().writeNotes(record, folder, false);
    notes->ending().writeNotes(record, folder, false);
    ASSERT_EQ(pages.size(), 2u);
    auto first = writtenWith(1);
    // A text of its own, so that the saved page shows which of the two jobs wrote it.
    first.page = "first\n";
    pages[0](first);
    EXPECT_FALSE(store.notesPage(folder));
    pages[1](writtenWith(2));
    ASSERT_TRUE(store.notesPage(folder));
    EXPECT_EQ(*store.notesPage(folder), "# Weekly sync\n\nWe agreed on the plan.\n");
    // The job that counts has been answered, so nothing is pending for this folder, although two
    // were started.
    EXPECT_FALSE(notes->ending().hasSummary(folder));
    // Not announced: nothing counted, no notice, the ready state untouched.
    EXPECT_TRUE(counted.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(notes->keeper().savedTodos(), 0);
    // The title the notes found is saved into the record as well, and not just into the page.
    EXPECT_EQ(store.loadRecord(folder)->topic, std::optional<std::string>("Weekly sync"));
}

// Takes the whole way of a normal call: stop() finishes the record, the writer is asked, and its
// answer saves the page, posts the notice, counts the call and moves the flow to Ready.
TEST_F(NotesEndTest, AnAnnouncedJobCountsPostsAndReadiesTheCall) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    // Finishing goes through several steps after stop() returns, so the page is asked for a little
    // later.
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    pages[0](writtenWith(3));
    const std::string name = folder.filename().string();
    ASSERT_EQ(notices.size(), 1u);
    // The notice names its call by the folder's own name and not by its full path, the same name
    // the Ready phase holds.
    EXPECT_EQ(notices[0].identifier, "meetings.notesReady." + name);
    EXPECT_EQ(notices[0].userInfo, (CallNotesController::UserInfo{{"corvane.call", name}}));
    ASSERT_EQ(counted.size(), 1u);
    // The 600 seconds of the call make the 10 minutes counted, and a writer on this computer
    // counts as `mac`.
    EXPECT_EQ(counted[0], UsageEvent::callEnded(10, UsageEvent::NotesWritten::mac, false));
    EXPECT_EQ(notes->keeper().savedTodos(), 3);
    const auto* ready = notes->flow().phase().as<Phase::Ready>();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->folder, name);
    ASSERT_TRUE(notes->readyNotes());
    EXPECT_EQ(notes->readyNotes()->todos.size(), 3u);
    ASSERT_TRUE(notes->live().outcome());
    EXPECT_TRUE(logged(CallNotesEvent::summarySaved, "0.0"));
    // A further look is planned for notes that still wait for a later try; these are done.
    EXPECT_EQ(plannedLooks, 0);
}

// Notes the model did not write are never "ready": the card and the notice say why, and "Try again"
// writes them, after which the island's card over this controller shows the notes it got.
TEST_F(NotesEndTest, NotesNotWrittenAreSaidSoAndTryAgainWritesThem) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    const std::string why = "Notes could not be written: the local model at http://127.0.0.1:9 did not answer.";
    // There is a page to save, but no notes and no writer. The reason in the last place is what
    // the card and the notice show.
    WrittenNotes failed{"# Weekly sync\n\nNo summary this time.\n", std::nullopt, std::nullopt, why};
    pages[0](failed);
    EXPECT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notWritten);
    EXPECT_EQ(notes->readyWaiting(), why);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Call notes not written");
    EXPECT_EQ(notices[0].body, why);
    ASSERT_TRUE(notes->glance());
    EXPECT_TRUE(std::holds_alternative<CallNotesGlance::NotWritten>(notes->glance()->value));
    // The transcript does not depend on the notes and stays when they fail.
    EXPECT_TRUE(fs::exists(folder / "Transcript.md"));

    // The source refers to the controller and the banner to the source, so they are made in this
    // order and go in the reverse one.
    CallNotesBannerSource source(*notes, {});
    CallNotesBanner banner(source);
    auto* card = banner.content()->findChild<NotesReady*>();
    // A fatal check, as the lines below would otherwise follow a null pointer.
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->tryAgainPill(), nullptr);
    card->tryAgainPill()->click();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    // The second request carries the line that was said, so the new try works from the call's
    // record and not from an empty one.
    EXPECT_EQ(asked[1].segments.size(), 1u);
    pages[1](writtenWith(2));
    EXPECT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notes);
    // A try from the island's card is announced again, unlike one from the Calls page, which stays
    // quiet.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].title, "Call notes ready");
    // Looked up anew, because the banner may have put another card in place of the one held
    // before.
    card = banner.content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tryAgainPill(), nullptr);
    EXPECT_NE(card->copyPill(), nullptr);
    bool summary = false, todo = false;
    for (auto* label : card->findChildren<QLabel*>()) {
        summary = summary || label->text() == QStringLiteral("We agreed on the plan.");
        todo = todo || label->text() == QStringLiteral("Send the draft 1");
    }
    EXPECT_TRUE(summary);
    EXPECT_TRUE(todo);
}

// While the card's "Try again" writes the notes again, the card offers Stop in its place: a model
// that stalls would hold the rewrite for minutes. Once the rewrite ends, Try again is back.
TEST_F(NotesEndTest, TryAgainFromTheIslandCanBeStopped) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    const std::string why = "Notes could not be written: the local model at http://127.0.0.1:9 did not answer.";
    // Brings the call to the not-written state first, as that is where the card offers another
    // try.
    pages[0](WrittenNotes{"# Weekly sync\n\nNo summary this time.\n", std::nullopt, std::nullopt, why});
    ASSERT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notWritten);
    EXPECT_FALSE(notes->readyRewriting());

    CallNotesBannerSource source(*notes, {});
    CallNotesBanner banner(source);
    auto* card = banner.content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    // Before the click no rewrite is running, so there is nothing to stop.
    EXPECT_EQ(card->stopPill(), nullptr);
    ASSERT_NE(card->tryAgainPill(), nullptr);
    card->tryAgainPill()->click();
    // The rewrite counts as running while its page is out, and the test holds that page open to
    // look at the card.
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    EXPECT_TRUE(notes->readyRewriting());
    card = banner.content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tryAgainPill(), nullptr);
    ASSERT_NE(card->stopPill(), nullptr);
    EXPECT_EQ(card->stopPill()->text(), QStringLiteral("Stop"));
    // Stop calls the writer's stop and logs the press, but does not end the rewrite by itself.
    // That happens when the writer answers, which the test does below in its place.
    card->stopPill()->click();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(logged(CallNotesEvent::summaryStopPressed));
    const std::string stopped = "Notes were stopped before they were written.";
    pages[1](WrittenNotes{"# Weekly sync\n\nNo summary this time: the notes were stopped before they were written.\n",
                          std::nullopt, std::nullopt, stopped});
    EXPECT_FALSE(notes->readyRewriting());
    // The reason from the first failure gives way to the one of the stopped rewrite.
    EXPECT_EQ(notes->readyWaiting(), stopped);
    card = banner.content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->tryAgainPill(), nullptr);
    EXPECT_EQ(card->stopPill(), nullptr);
}

// The writing card's Stop calls the notes off: the transcript stays, the call is not announced as
// ready but as notes not written, and the Calls page writes them again on its Try again, saying
// when it is done.
TEST_F(NotesEndTest, StoppedNotesKeepTheTranscriptAndCanBeWrittenAgainFromTheCallsPage) {
    // Stop is pressed here during the first writing of the notes, when the flow is still in its
    // Writing phase, and not during a later rewrite.
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    ASSERT_TRUE(notes->flow().phase().is<Phase::Writing>());
    CallNotesLibrary& library = notes->pages().callsPage().library();
    library.reload();
    // The list is loaded in the background, so it has to be waited for before its first call is
    // read.
    ASSERT_TRUE(waitUntil([&] { return library.loaded() && !library.calls().empty(); }));
    EXPECT_TRUE(library.isWriting(library.calls().at(0)));

    CallNotesBannerSource source(*notes, {});
    CallNotesBanner banner(source);
    // While notes are first written, Stop sits on the banner itself; the ready card, which has its
    // own, is not there yet.
    ASSERT_NE(banner.stopPill(), nullptr);
    banner.stopPill()->click();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(logged(CallNotesEvent::summaryStopPressed));
    // The writer answers a stopped run as notes not written.
    const std::string why = "Notes were stopped before they were written.";
    pages[0](WrittenNotes{"# Weekly sync\n\nNo summary this time: the notes were stopped before they were written.\n",
                          std::nullopt, std::nullopt, why});
    EXPECT_TRUE(fs::exists(folder / "Transcript.md"));
    EXPECT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notWritten);
    EXPECT_EQ(notes->readyWaiting(), why);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Call notes not written");
    auto* card = banner.content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->tryAgainPill(), nullptr);
    EXPECT_EQ(banner.stopPill(), nullptr);
    // A call made from its folder alone is enough for the question, so the state of writing goes
    // by the folder.
    EXPECT_FALSE(library.isWriting(CallNotesLibrary::Call{folder, {}, {}}));

    library.reload();
    // The list loaded earlier dates from before any page was saved. Waiting for the page as well
    // makes sure that the new list is the one being read.
    ASSERT_TRUE(waitUntil([&] { return library.loaded() && !library.calls().empty() && library.calls()[0].page; }));
    // A copy, so that it stays usable if the library takes in a new list.
    const auto call = library.calls().at(0);
    library.writeAgain(call);
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    // The library holds the call's name for as long as the page is out and clears it with the
    // answer.
    EXPECT_EQ(library.redoing(), call.name());
    EXPECT_TRUE(library.isWriting(call));
    EXPECT_TRUE(logged(CallNotesEvent::summaryTryingAgainFromCallsPage));
    pages[1](writtenWith(2));
    EXPECT_FALSE(library.redoing());
    EXPECT_FALSE(library.isWriting(call));
    // Written again quietly: no second notice over the call already said to be not written.
    EXPECT_EQ(notices.size(), 1u);
    // Read from the store, so the check covers the file that replaced the page of the stopped run.
    const auto page = notes->store().notesPage(folder);
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("We agreed on the plan."), std::string::npos);
}

// Writing a call's notes again from the Calls page reads its record aside, as a long call's is many
// megabytes: nothing is asked of the writer until that read is back on the main thread.
TEST_F(NotesEndTest, TheCallsPagesTryAgainReadsTheCallAside) {
    // Declared before the controller, so it outlives any work the controller still hands over
    // through the function below.
    std::vector<BlockingWork::Work> heldReads;
    bool holdReads = false;
    // Set before the controller is made, as that is when the function is handed over. Work returns
    // a second function for the main thread, which may be empty. Without holding, both run at
    // once; with holding, the work is kept and not even its read has begun.
    aside = [&](BlockingWork::Work work) {
        if (!holdReads) {
            if (auto then = work()) then();
            return;
        }
        heldReads.push_back(std::move(work));
    };
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::them, 1, 30, "We agreed to send the draft on Friday.")});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    pages[0](writtenWith(1));
    // Lets the first job run out before reads are held, so that the one held piece of work is the
    // read this test is about.
    settle(*notes);

    holdReads = true;
    bool written = false;
    notes->pages().writeNotesAgain(folder, [&written] { written = true; });
    // The request has got as far as handing over its read and no further.
    ASSERT_EQ(heldReads.size(), 1u);
    EXPECT_EQ(pages.size(), 1u) << "nothing is asked before the record is read";
    EXPECT_FALSE(logged(CallNotesEvent::summaryTryingAgainFromCallsPage));

    // Released before the held read is run, so that any work following from it goes straight
    // through.
    holdReads = false;
    // Does by hand what the function above does without holding: the read first, then its
    // follow-up, which asks the writer.
    if (auto then = heldReads[0]()) then();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 2; }));
    EXPECT_TRUE(logged(CallNotesEvent::summaryTryingAgainFromCallsPage));
    EXPECT_NE(asked.back().segments.size(), 0u);
    pages[1](writtenWith(2));
    // The caller's callback runs after the answer, not when the writer is asked.
    ASSERT_TRUE(waitUntil([&] { return written; }));
}

TEST_F(NotesEndTest, NamingTheCallJustEndedKeepsTheTitleTheNotesGaveIt) {
    auto notes = controller();
    // The last argument gives the line to voice 1, the same voice that is named below.
    recording(*notes, {MeetingSegment(MeetingSpeaker::them, 1, 30, "We agreed to send the draft on Friday.", 1)});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    pages[0](writtenWith(1));
    ASSERT_TRUE(notes->live().record());
    ASSERT_EQ(notes->live().record()->topic, std::optional<std::string>("Weekly sync"));
    // The title came into the record with the notes, after the call had ended. Saving the names
    // from an older copy of the record would wipe it out, both in the live window and on disk.
    notes->pages().saveNames({MeetingVoiceName{1, "Priya", false}}, folder);
    // The live window takes a changed record after a calm pause.
    clock.advance(5);
    ASSERT_TRUE(notes->live().record());
    EXPECT_EQ(notes->live().record()->topic, std::optional<std::string>("Weekly sync"));
    ASSERT_EQ(notes->live().record()->names.size(), 1u);
    EXPECT_EQ(notes->live().record()->names[0].name, "Priya");
    // The live window and the file are checked apart, as one could be right while the other lost
    // the title.
    const auto stored = MeetingStore(root).loadRecord(folder);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->topic, std::optional<std::string>("Weekly sync"));
}

TEST_F(NotesEndTest, AnotherCallBegunMeanwhileKeepsTheReadyNotesButGetsTheNotice) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    // The second call starts 700 seconds in, after the first was stopped at 600, and in another
    // application, so it is a call of its own.
    OngoingCall next = zoom(start + 700);
    next.appId = "com.microsoft.teams";
    next.appName = "Teams";
    notes->callChanged(started(next));
    // The new call takes the flow out of Writing while the first call's page is still out.
    ASSERT_FALSE(notes->flow().phase().is<Phase::Writing>());
    pages[0](writtenWith(3));
    EXPECT_FALSE(notes->readyNotes());
    EXPECT_EQ(notes->keeper().savedTodos(), 3);
    EXPECT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notes);
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(counted.size(), 1u);
}

TEST_F(NotesEndTest, AFailedSaveSendsOneFailureAndNoReadyState) {
    auto notes = controller();
    recording(*notes, {MeetingSegment(MeetingSpeaker::me, 1, 30, "We agreed to send the draft on Friday.")});
    const fs::path folder = *notes->folder();
    clock.advance(600);
    notes->stop();
    ASSERT_TRUE(waitUntil([&] { return pages.size() == 1; }));
    // Takes the folder away while the page is out, so that saving the answer has to fail.
    fs::remove_all(folder);
    pages[0](writtenWith(1));
    EXPECT_TRUE(logged(CallNotesEvent::summarySaveFailed));
    const auto* failed = notes->flow().phase().as<Phase::Failed>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, CallLive::Stopped::notSaved());
    // A failed save is told through the Failed phase alone. A notice or a counted call would claim
    // notes that are not on disk.
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(counted.empty());
}

// A look needs a time to look at. The first writer failed but names a moment an hour later, so one
// is planned; the offline writer names none, and notes written on this computer by choice wait for
// nothing.
TEST_F(NotesEndTest, OnlyAWriterWaitingForOnlineNotesWithATimePlansTheNextLook) {
    struct Row {
        MeetingNotesWriter writer;
        int looks;
    };
    const std::vector<Row> rows = {
        {MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::failed, Date{start}, Date{start + 3600}), 1},
        {MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::offline, Date{start}), 0},
        {MeetingNotesWriter::thisComputer(Date{start}, false, MeetingNotesWriter::ThisComputerWhy::setting), 0},
    };
    for (const auto& row : rows) {
        plannedLooks = 0;
        pages.clear();
        auto notes = controller();
        const MeetingStore store(root);
        MeetingRecord record;
        record.appId = "us.zoom.xos";
        record.appName = "Zoom";
        record.startedAt = Date{start};
        record.endedAt = Date{start + 60};
        const fs::path folder = store.makeFolder(record, "UTC");
        notes->ending().writeNotes(record, folder, false);
        // The page is asked for inside writeNotes, so its function can be used without a wait.
        pages[0](WrittenNotes{"No notes yet.\n", std::nullopt, row.writer});
        // A planned look may come a little after the answer, so the first row waits for it. That
        // nothing is planned cannot be waited for; there the pending events are run once and the
        // count is then checked.
        if (row.looks) {
            waitUntil([&] { return plannedLooks == row.looks; });
        } else {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(plannedLooks, row.looks);
        // The writer is stored in the record in each case, with or without a planned look, so the
        // reason for missing notes is kept.
        EXPECT_EQ(store.loadRecord(folder)->notesWriter, row.writer);
        // The rows use the same record, so the folder is cleared away for the next one.
        store.remove(folder);
    }
}

// The outcome is looked at first. Notes that come later or were not worth writing are counted as
// such even with an online writer; the writer matters just for finished notes, where a missing one
// counts as this computer.
TEST(NotesUsage, TheNotesValueFollowsTheOutcomeAndTheWriter) {
    using Ready = CallNotesPanel::Ready;
    using Written = UsageEvent::NotesWritten;
    const auto online = MeetingNotesWriter::online(std::string("gpt"), Date{0});
    const auto mac = MeetingNotesWriter::thisComputer(Date{0}, false, std::nullopt);
    struct Row {
        Ready ready;
        std::optional<MeetingNotesWriter> writer;
        Written value;
    };
    const std::vector<Row> rows = {
        {Ready::notes, online, Written::online},       {Ready::notes, mac, Written::mac},
        {Ready::notes, std::nullopt, Written::mac},    {Ready::later, online, Written::later},
        {Ready::tooLittleSaid, online, Written::none}, {Ready::tooLittleSaid, std::nullopt, Written::none},
    };
    for (const auto& row : rows) EXPECT_EQ(CallNotesEnding::notesWritten(row.ready, row.writer), row.value);
}

TEST(NotesFolderNames, NamesFromOutsideThatLeaveTheMeetingsFolderOpenNothing) {
    // A name has to be one plain part of a path. The dot names would lead to the Meetings folder
    // itself or out of it, and a slash to another folder. The name with a zero byte is given its
    // length of 3, as the literal would otherwise end after "a". Three dots have no special
    // meaning in a path and are an ordinary name.
    const std::vector<std::pair<std::string, bool>> rows = {
        {"2026-03-04 10.15 Weekly sync", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"../x", false},
        {std::string("a\0b", 3), false},
        {"...", true},
    };
    for (const auto& [name, opens] : rows) EXPECT_EQ(CallNotesPageLinks::safeFolderName(name).has_value(), opens);
}

TEST_F(NotesEndTest, TheCallsPageIsMadeOnceAndItsHooksReachTheController) {
    auto notes = controller();
    // The page is asked for by reference twice and must be the same object, since hooks set on it,
    // such as `open` below, would be lost with a second one.
    CallsPage& page = notes->pages().callsPage();
    EXPECT_EQ(&notes->pages().callsPage(), &page);
    ASSERT_TRUE(page.library().takeNotes());
    // The page's button shows the state of the controller's own hand button.
    EXPECT_EQ(page.library().takeNotes()->state(), *notes->handButton());
    ASSERT_TRUE(page.library().live());
    EXPECT_EQ(page.library().live()->call.data(), &notes->live());
    int opened = 0;
    page.open = [&] { ++opened; };
    // The name is turned down before anything happens: the page is not opened and no use is
    // counted.
    notes->pages().showCall("..");
    EXPECT_EQ(opened, 0);
    // No such folder exists in this test; a well-formed name is enough to open the page.
    notes->pages().showCall("2026-06-03 15.00 Zoom");
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0], UsageEvent::used(UsageEvent::Feature::callNotesOpened));
}

TEST_F(NotesEndTest, ARecordingBeingReadIsOpenedInsteadOfASecondPanel) {
    auto notes = controller();
    // Without an importer there is nothing that could read a recording, so adding one is not
    // offered.
    EXPECT_FALSE(notes->pages().addsRecordings());
    RecordingReading reading;
    reading.folder = root / "2026-06-03 15.00 standup";
    // The importer starts out with a reading already under way, so the test needs no sound file.
    RecordingImporter importer{std::optional<RecordingReading>(reading)};
    notes->pages().setImporter(&importer);
    EXPECT_TRUE(notes->pages().addsRecordings());
    EXPECT_EQ(notes->pages().reading(), std::optional<RecordingReading>(reading));
    CallsPage& page = notes->pages().callsPage();
    int opened = 0;
    page.open = [&] { ++opened; };
    // Busy reading: no dropped file is taken, and the island's add opens the call being read.
    ASSERT_TRUE(page.library().recordings());
    // One recording is read at a time, so a second file is refused whatever it holds.
    EXPECT_FALSE(page.library().recordings()->takes(home.root() / "other.wav"));
    notes->pages().addRecording();
    EXPECT_EQ(opened, 1);
}

// The Calls tab's stop of a recording being read leaves the notes of the call being taken alone.
TEST_F(NotesEndTest, StoppingTheReadingKeepsTakingNotesOfTheCall) {
    auto notes = controller();
    recording(*notes);
    RecordingReading reading;
    reading.folder = root / "2026-06-03 15.00 handover";
    // The reading is under way from the start, so it runs beside the call being taken when the
    // stop comes.
    RecordingImporter importer{std::optional<RecordingReading>(reading)};
    notes->pages().setImporter(&importer);
    CallNotesTabModel adapter(*notes);
    CallsTabModel& tab = adapter;
    // Asked through the tab's interface, where stopping a reading and taking notes stand side by
    // side and must not be mixed up.
    tab.stopReading();
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
    EXPECT_TRUE(tab.takingNotes());
}

TEST_F(NotesEndTest, JotsAndMarksOnlyWhileRecording) {
    auto notes = controller();
    // Leaves no trace: the first jot made while recording is still counted as number 1.
    notes->jot("before");
    EXPECT_FALSE(notes->mark());
    recording(*notes);
    struct Row {
        std::string text;
        int64_t count;
    };
    // The rows build on each other. A text of blanks and line breaks adds nothing and leaves the
    // count at 0, and the two real ones bring it to 1 and 2.
    for (const Row& row : std::vector<Row>{{"  \n ", 0}, {"Ask Ana about the budget", 1}, {"  Book the room ", 2}}) {
        notes->jot(row.text);
        EXPECT_EQ(notes->jotCount(), row.count);
    }
    // Each jot logs the running count, so each number appears once and the blank text has no line
    // of its own.
    EXPECT_EQ(count(CallNotesEvent::jotted, "1"), 1u);
    EXPECT_EQ(count(CallNotesEvent::jotted, "2"), 1u);
    clock.advance(40);
    EXPECT_TRUE(notes->mark());
    EXPECT_EQ(notes->record()->marks.size(), 1u);
    EXPECT_TRUE(logged(CallNotesEvent::marked, "1"));
    // A paused call is not being recorded, so a mark would point at a moment without sound. It is
    // refused and the one already set stays.
    notes->send({MeetingNotesFlow::Event::Pause{clock.now()}});
    EXPECT_FALSE(notes->mark());
    EXPECT_EQ(notes->record()->marks.size(), 1u);
}

TEST_F(NotesEndTest, NamesAndWordAnswersAreSavedAndLogged) {
    auto notes = controller();
    // A stored call without a readable record: nothing at all.
    fs::create_directories(root / "Broken");
    notes->pages().saveNames({MeetingVoiceName{1, "Ana", false}}, root / "Broken");
    // No line at all was logged, so names for an unreadable record are neither saved nor reported
    // as saved.
    EXPECT_TRUE(lines.empty());

    recording(*notes, {MeetingSegment(MeetingSpeaker::them, 1, 3, "Ask zan zibar")});
    const fs::path folder = *notes->folder();
    notes->pages().saveNames({MeetingVoiceName{0, "Ana", false}}, folder);
    // The folder is that of the running call, so the name has to reach the record in memory too
    // and not just the file.
    ASSERT_EQ(notes->record()->names.size(), 1u);
    EXPECT_TRUE(logged(CallNotesEvent::namesSaved, "1"));
    struct Row {
        CallNotesLibrary::WordAnswer answer;
        // How the word was taken: typed, used or left.
        std::string taken;
        std::vector<std::string> known;
    };
    // The order matters, as the known words are kept in the settings from row to row. Leaving the
    // first suggestion adds nothing, using it adds "Zanzibar", and the third row, with a spelling
    // of its own, leaves the list as it was.
    const std::vector<Row> rows = {
        {{"Zanzibar", {"zan zibar"}, false, std::nullopt}, "left", {}},
        {{"Zanzibar", {"zan zibar"}, true, std::nullopt}, "used", {"Zanzibar"}},
        {{"Kai", {"kai"}, false, std::string("Kailua")}, "typed", {"Zanzibar"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.taken);
        notes->pages().checkWord(row.answer, folder);
        EXPECT_TRUE(logged(CallNotesEvent::wordChecked, row.taken));
        EXPECT_EQ(NotesPageWriting::typedWords(*defaults), row.known);
    }
    // The words "zan zibar" in the spoken line were replaced by the word that was used, in the
    // record the controller holds.
    EXPECT_EQ(notes->record()->segments[0].text.find("Zanzibar") != std::string::npos, true);
}

TEST_F(NotesEndTest, TheLiveWindowsActionsAndWhoCanBeNamed) {
    auto notes = controller();
    const LiveTranscriptActions actions = notes->pages().liveActions();
    // Naming is already possible before a call has been taken.
    EXPECT_TRUE(actions.askCanName(0));
    notes->pages().openLiveWindow();
    notes->pages().openLiveWindow();
    // A second opening is logged like the first, even with the window already open.
    EXPECT_EQ(count(CallNotesEvent::liveTranscriptOpened), 2u);
    recording(*notes);
    // The window's actions go to the same flow as the other buttons, so the pause can be read back
    // at once.
    actions.callPause();
    EXPECT_TRUE(actions.askPaused());
    actions.callResume();
    EXPECT_FALSE(actions.askPaused());
    int opened = 0;
    notes->pages().callsPage().open = [&] { ++opened; };
    // Opening from the window also chooses the tab, so the Calls page shows the transcript.
    actions.callOpen(CallNotesLibrary::Tab::transcript);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(notes->pages().callsPage().library().tab(), CallNotesLibrary::Tab::transcript);
    actions.callStop();
    EXPECT_TRUE(notes->flow().phase().is<Phase::Writing>());
    // The card's Stop while the notes are written stops them as the island's card does.
    const int stopsBefore = stops;
    actions.callStopWriting();
    EXPECT_EQ(stops, stopsBefore + 1);
    EXPECT_TRUE(logged(CallNotesEvent::summaryStopPressed));
}

TEST_F(NotesEndTest, ARecordingsGlanceStandsEightSecondsUnlessReplaced) {
    auto notes = controller();
    MeetingRecord record;
    record.appName = "Recording";
    record.startedAt = Date{start};
    record.segments = {MeetingSegment(MeetingSpeaker::them, 0, 60, std::string(400, 'a'))};
    const auto ready = writtenWith(4).notes;
    // This folder does not exist. The glance is made from the record and notes passed in, not from
    // files.
    const fs::path folder = root / "none";
    notes->pages().recordingSaved(record, ready, folder);
    ASSERT_TRUE(notes->glance());
    EXPECT_EQ(*notes->glance(), CallNotesGlance{CallNotesGlance::Ready{4}});
    // The second glance replaces the first after 3 seconds and gets its own eight. At 8.5 seconds
    // the first would have ended, but the second is just 5.5 seconds old and stays; at 11.5 it is
    // 8.5 seconds old and gone. A timer left over from the first would clear it too early.
    clock.advance(3);
    notes->pages().recordingSaved(record, writtenWith(1).notes, folder);
    clock.advance(5.5);
    ASSERT_TRUE(notes->glance());
    EXPECT_EQ(*notes->glance(), CallNotesGlance{CallNotesGlance::Ready{1}});
    clock.advance(3);
    EXPECT_FALSE(notes->glance());
    EXPECT_FALSE(notes->glanceAt());
    // Notes the model was asked for and did not write are never glanced as ready.
    notes->pages().recordingSaved(record, std::nullopt, folder, true);
    ASSERT_TRUE(notes->glance());
    EXPECT_EQ(*notes->glance(), CallNotesGlance{CallNotesGlance::NotWritten{}});
    clock.advance(8.5);
    EXPECT_FALSE(notes->glance());
    // Switched off, or busy with a call: no glance.
    defaults->set("meetings.enabled", false);
    notes->pages().recordingSaved(record, ready, folder);
    EXPECT_FALSE(notes->glance());
    // Switched on again, since no notes can be started by hand while the setting is off.
    defaults->set("meetings.enabled", true);
    recording(*notes);
    notes->pages().recordingSaved(record, ready, folder);
    // The running call may have a glance of its own, so the test asks that it is not the
    // recording's and does not ask for none.
    EXPECT_NE(notes->glance(), std::optional<CallNotesGlance>(CallNotesGlance{CallNotesGlance::Ready{4}}));
}

}  // namespace
}  // namespace corvane::test
