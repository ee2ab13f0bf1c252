// The launch: calls an earlier run left unfinished, the switch watched from outside the program,
// and online notes written again later.
#include <QMetaObject>
#include <QSignalSpy>
#include <fstream>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "Foundation/ChildProcess.hpp"
#include "MeetingStore/RecordingReadingLock.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

class NotesLaunchTest : public NotesControllerTest {
protected:
    MeetingRecord call(double at, std::string appName = "Zoom") {
        MeetingRecord record;
        record.appId = "us.zoom.xos";
        record.appName = std::move(appName);
        record.startedAt = Date{at};
        return record;
    }
    fs::path save(const MeetingRecord& record, const fs::path& in) {
        const MeetingStore store(in);
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
        return folder;
    }
    fs::path save(const MeetingRecord& record) { return save(record, root); }

    CallNotesController::Steps counting() {
        CallNotesController::Steps steps;
        steps.summarise = [this](const MeetingRecord& record, const fs::path& folder, bool announce) {
            summarised.push_back({record, folder, announce});
        };
        return steps;
    }
    struct Summarised {
        MeetingRecord record;
        fs::path folder;
        bool announce = true;
    };
    std::vector<Summarised> summarised;
};

TEST_F(NotesLaunchTest, UnfinishedCallsAreRemovedOrFinishedOnTheWordOfTheirRecord) {
    auto dropped = call(start - 7200, "Dropped");
    dropped.droppedAt = Date{start - 7190};
    const auto droppedFolder = save(dropped);

    auto partRead = call(start - 6000, "Part read");
    partRead.recording = MeetingRecording{"standup.m4a", 600};
    const auto partReadFolder = save(partRead);

    auto cutOff = call(start - 5000, "Cut off");
    cutOff.segments = {MeetingSegment(MeetingSpeaker::me, 2, 10, "Hello there"),
                       MeetingSegment(MeetingSpeaker::them, 80, 95, "See you tomorrow")};
    const auto cutOffFolder = save(cutOff);

    auto empty = call(start - 4000, "Nothing said");
    const auto emptyFolder = save(empty);

    auto ended = call(start - 3000, "Ended");
    ended.endedAt = Date{start - 2400};
    const auto endedFolder = save(ended);
    const auto endedWritten = fs::last_write_time(endedFolder / "meeting.json");

    // A link in the Meetings folder to a folder elsewhere whose record says it was dropped.
    const fs::path outside = home.root() / "Elsewhere";
    fs::create_directories(outside);
    auto lure = call(start - 1000, "Lure");
    lure.droppedAt = Date{start - 990};
    const auto lureFolder = save(lure, outside);
    fs::create_directory_symlink(lureFolder, root / "Linked call");

    // And one whose record is unfinished: finishing it would write into the folder it points at.
    auto unfinishedLure = call(start - 900, "Unfinished lure");
    const auto unfinishedLureFolder = save(unfinishedLure, outside);
    fs::create_directory_symlink(unfinishedLureFolder, root / "Linked open call");
    const auto lureRecord = readFile(unfinishedLureFolder / "meeting.json");

    auto notes = make(counting());
    notes->start();

    EXPECT_EQ(count(CallNotesEvent::launchUnfinished, "5"), 1u);
    EXPECT_FALSE(fs::exists(droppedFolder));
    EXPECT_FALSE(fs::exists(partReadFolder));
    EXPECT_TRUE(logged(CallNotesEvent::launchPartReadRemoved));
    EXPECT_EQ(count(CallNotesEvent::shortCallRemoved), 1u);
    // The links are passed over; what they point at stays whole and unwritten.
    EXPECT_FALSE(logged(CallNotesEvent::shortCallRemoveFailed));
    EXPECT_TRUE(fs::exists(lureFolder / "meeting.json"));
    EXPECT_TRUE(fs::exists(lureFolder / "Transcript.md"));
    EXPECT_EQ(readFile(unfinishedLureFolder / "meeting.json"), lureRecord);
    EXPECT_FALSE(fs::exists(unfinishedLureFolder / "Notes.md"));
    EXPECT_FALSE(fs::exists(unfinishedLureFolder / ".Notes as written.md"));

    const MeetingStore store(root);
    const auto cutOffNow = store.loadRecord(cutOffFolder);
    ASSERT_TRUE(cutOffNow);
    EXPECT_EQ(cutOffNow->endedAt, Date{start - 5000 + 95});
    EXPECT_TRUE(fs::exists(cutOffFolder / "Transcript.md"));
    const auto emptyNow = store.loadRecord(emptyFolder);
    ASSERT_TRUE(emptyNow);
    EXPECT_EQ(emptyNow->endedAt, Date{start - 4000});
    // A call that had its end is not saved again.
    EXPECT_EQ(fs::last_write_time(endedFolder / "meeting.json"), endedWritten);

    std::vector<std::string> written;
    for (const auto& s : summarised) {
        EXPECT_FALSE(s.announce);
        written.push_back(s.record.appName);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"Cut off", "Nothing said", "Ended"}));
}

// A recording read only in part whose folder holds a file of the person's is kept whole; the
// program's own files beside it (an earlier notes page, a stale lock) do not keep one.
TEST_F(NotesLaunchTest, APartReadRecordingIsRemovedOnlyWhenEverythingInItIsOurs) {
    auto withNotes = call(start - 900, "With my notes");
    withNotes.recording = MeetingRecording{"standup.m4a", 600};
    const auto withNotesFolder = save(withNotes);
    writeFile(withNotesFolder / "my notes.txt", "keep me\n");

    auto withFolder = call(start - 800, "With a folder");
    withFolder.recording = MeetingRecording{"standup.m4a", 600};
    const auto withFolderFolder = save(withFolder);
    fs::create_directories(withFolderFolder / "Slides");

    auto ours = call(start - 700, "Only ours");
    ours.recording = MeetingRecording{"standup.m4a", 600};
    const auto oursFolder = save(ours);
    writeFile(oursFolder / RecordingReadingLock::fileName, "");
    writeFile(oursFolder / "Notes (earlier version) 2.md", "# Notes\n");

    auto notes = make(counting());
    notes->start();
    EXPECT_EQ(count(CallNotesEvent::launchPartReadKept), 2u);
    EXPECT_EQ(count(CallNotesEvent::launchPartReadRemoved), 1u);
    EXPECT_EQ(readFile(withNotesFolder / "my notes.txt"), "keep me\n");
    EXPECT_TRUE(fs::exists(withNotesFolder / "meeting.json"));
    EXPECT_TRUE(fs::is_directory(withFolderFolder / "Slides"));
    EXPECT_FALSE(fs::exists(oursFolder));
    EXPECT_TRUE(summarised.empty());
}

// A restart during a call: the call an earlier run left going comes back, and its notes go on in
// the same folder instead of ending at launch and starting over in a second one.
TEST_F(NotesLaunchTest, ACallStillGoingOnAtLaunchContinuesItsFolder) {
    auto going = call(start - 6, "Zoom");
    going.segments = {MeetingSegment(MeetingSpeaker::me, 1, 4, "Hello there")};
    const auto folder = save(going);
    auto notes = make(counting());
    const OngoingCall left = zoom(start - 8);
    notes->links.callToResume = [&]() -> std::optional<OngoingCall> { return left; };
    notes->start();
    EXPECT_EQ(count(CallNotesEvent::launchMayGoOn), 1u);
    EXPECT_TRUE(summarised.empty()) << "not finished at launch";

    clock.advance(2);
    notes->callChanged(CallDetector::Change{CallDetector::Change::Resumed{left}});
    ASSERT_TRUE(waitUntil([&] { return notes->chainLength() == 0; }));
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    EXPECT_EQ(count(CallNotesEvent::continuing, folder.filename().string()), 1u);
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root)) folders.push_back(entry.path());
    EXPECT_EQ(folders, std::vector<fs::path>{folder}) << "no second folder";
    clock.advance(Flow::sameMeetingWindow + 1);
    EXPECT_TRUE(summarised.empty()) << "the notes taken up are not finished behind them";
    EXPECT_EQ(notes->live().folder(), folder);
}

TEST_F(NotesLaunchTest, ACallLeftGoingThatDoesNotComeBackIsFinishedAfterTheWindow) {
    auto going = call(start - 6, "Zoom");
    going.segments = {MeetingSegment(MeetingSpeaker::me, 1, 4, "Hello there")};
    const auto folder = save(going);
    auto other = call(start - 3000, "Teams");
    other.appId = "com.microsoft.teams2";
    const auto otherFolder = save(other);
    auto notes = make(counting());
    notes->links.callToResume = [&]() -> std::optional<OngoingCall> { return zoom(start - 8); };
    notes->start();
    ASSERT_EQ(summarised.size(), 1u) << "a call of another application is finished at once";
    EXPECT_EQ(summarised.front().folder, otherFolder);
    clock.advance(Flow::sameMeetingWindow - 1);
    EXPECT_EQ(summarised.size(), 1u);
    clock.advance(2);
    ASSERT_EQ(summarised.size(), 2u);
    EXPECT_EQ(summarised.back().folder, folder);
    EXPECT_FALSE(summarised.back().announce);
    EXPECT_EQ(summarised.back().record.endedAt, Date{start - 6 + 4});
    EXPECT_EQ(count(CallNotesEvent::leftGoingGone), 1u);
}

// A replay from the command line reads its recording while Corvane starts: its folder is left to
// it, while a recording whose reader died (its lock file left, nobody holding it) is removed.
TEST_F(NotesLaunchTest, ARecordingStillBeingReadIsLeftToItsReader) {
    auto beingRead = call(start - 600, "Being read");
    beingRead.recording = MeetingRecording{"talk.m4a", 70};
    const auto beingReadFolder = save(beingRead);
    const fs::path lock = beingReadFolder / RecordingReadingLock::fileName;
    std::string error;
    auto reader =
        process::ChildProcess::start({"/usr/bin/flock", "--exclusive", lock.string(), "sleep", "600"}, {}, &error);
    ASSERT_TRUE(reader) << error;
    ASSERT_TRUE(waitUntil([&] { return RecordingReadingLock::isHeld(beingReadFolder); }));

    auto died = call(start - 300, "Reader died");
    died.recording = MeetingRecording{"standup.m4a", 600};
    const auto diedFolder = save(died);
    std::ofstream(diedFolder / RecordingReadingLock::fileName).put('\n');

    auto notes = make(counting());
    notes->start();
    EXPECT_EQ(count(CallNotesEvent::launchStillBeingRead), 1u);
    EXPECT_EQ(count(CallNotesEvent::launchUnfinished, "1"), 1u);
    EXPECT_EQ(count(CallNotesEvent::launchPartReadRemoved), 1u);
    EXPECT_FALSE(fs::exists(diedFolder));
    // Untouched: no end given, no transcript rewritten, no notes asked for.
    const auto still = MeetingStore(root).loadRecord(beingReadFolder);
    ASSERT_TRUE(still);
    EXPECT_FALSE(still->endedAt);
    EXPECT_TRUE(summarised.empty());
    EXPECT_TRUE(RecordingReadingLock::isHeld(beingReadFolder));
}

TEST_F(NotesLaunchTest, WithCallNotesOffNothingIsTouched) {
    auto dropped = call(start - 7200);
    dropped.droppedAt = Date{start - 7190};
    const auto folder = save(dropped);
    defaults->set("meetings.enabled", false);
    auto notes = make(counting());
    notes->start();
    EXPECT_TRUE(fs::exists(folder));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(summarised.empty());
}

TEST_F(NotesLaunchTest, TheSwitchWrittenFromOutsideIsLoggedAndOtherKeysAreNot) {
    auto notes = make();
    notes->start();
    EXPECT_TRUE(notes->seenSwitch());
    // Another program writes the same settings file.
    DefaultsStore outside(defaults->file());
    outside.set("meetings.enabled", false);
    ASSERT_TRUE(waitUntil([&] { return logged(CallNotesEvent::switchedOff); }));
    EXPECT_FALSE(notes->seenSwitch());
    outside.set("feel.sounds", true);
    outside.set("meetings.enabled", true);
    ASSERT_TRUE(waitUntil([&] { return logged(CallNotesEvent::switchedOn); }));
    // Each change said once, and the other key nothing.
    EXPECT_EQ(lines, (std::vector<std::string>{eventLine(CallNotesEvent::switchedOff),
                                               eventLine(CallNotesEvent::switchedOn)}));
}

// The pool as the program hands it, with a latch the work waits at before it starts, and the
// threads the work ran on. The latch is opened at the latest when the gate goes; the work shares
// it, so a test that failed before opening never leaves a task waiting at a latch that is gone.
struct GatedPool {
    struct Shared {
        std::latch opened{1};
        std::mutex lock;
        std::set<std::thread::id> threads;
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
    bool isOpen = false;
    BlockingWork::Aside aside() {
        return [shared = shared](BlockingWork::Work work) {
            BlockingWork::onPool()([shared, work = std::move(work)] {
                {
                    std::lock_guard hold(shared->lock);
                    shared->threads.insert(std::this_thread::get_id());
                }
                shared->opened.wait();
                return work();
            });
        };
    }
    void open() {
        if (!std::exchange(isOpen, true)) shared->opened.count_down();
    }
    std::set<std::thread::id> ranOn() {
        std::lock_guard hold(shared->lock);
        return shared->threads;
    }
    ~GatedPool() { open(); }
};

// A long call left unfinished is read, ended and saved on the pool: the main thread serves its
// events all the while, and the call is finished only once the work is let through.
TEST_F(NotesLaunchTest, TheSweepRunsOnThePoolWhileTheMainThreadGoesOn) {
    auto cutOff = call(start - 5000, "Cut off");
    cutOff.segments = {MeetingSegment(MeetingSpeaker::me, 2, 10, "Hello there"),
                       MeetingSegment(MeetingSpeaker::them, 80, 95, "See you tomorrow")};
    const auto folder = save(cutOff);
    GatedPool pool;
    aside = pool.aside();
    auto notes = make(counting());
    notes->start();
    EXPECT_TRUE(notes->cleaningUp());

    // An event posted to the main thread is served while the sweep waits at the latch.
    bool served = false;
    QMetaObject::invokeMethod(
        qApp, [&served] { served = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return served; }));
    EXPECT_TRUE(notes->cleaningUp());
    EXPECT_TRUE(summarised.empty());
    EXPECT_FALSE(logged(CallNotesEvent::launchUnfinished));
    const auto before = MeetingStore(root).loadRecord(folder);
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->endedAt) << "nothing saved before the work is let through";

    pool.open();
    ASSERT_TRUE(waitUntil([&] { return !notes->cleaningUp(); }));
    EXPECT_EQ(count(CallNotesEvent::launchUnfinished, "1"), 1u);
    ASSERT_EQ(summarised.size(), 1u);
    EXPECT_EQ(summarised.front().folder, folder);
    EXPECT_FALSE(summarised.front().announce);
    EXPECT_EQ(summarised.front().record.endedAt, Date{start - 5000 + 95});
    const auto after = MeetingStore(root).loadRecord(folder);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->endedAt, Date{start - 5000 + 95});
    const auto threads = pool.ranOn();
    EXPECT_FALSE(threads.empty());
    EXPECT_FALSE(threads.contains(std::this_thread::get_id())) << "none of the work ran on the main thread";
}

// The same calls finished at once and on the pool leave the same files: the record with its end,
// the transcript and the notes page.
TEST_F(NotesLaunchTest, OnThePoolTheLaunchLeavesTheFilesItLeavesAtOnce) {
    auto cutOff = call(start - 5000, "Cut off");
    cutOff.languages = {"en_US"};
    cutOff.segments = {MeetingSegment(MeetingSpeaker::me, 2, 10, "Hello there, shall we start with the budget?"),
                       MeetingSegment(MeetingSpeaker::them, 12, 30, "Yes, the total is eight thousand dollars."),
                       MeetingSegment(MeetingSpeaker::them, 80, 95, "See you tomorrow")};
    auto ended = call(start - 3000, "Ended");
    ended.endedAt = Date{start - 2400};
    ended.segments = {MeetingSegment(MeetingSpeaker::me, 5, 9, "Thanks, everyone")};
    const fs::path atOnce = root;
    const fs::path onPool = home.root() / "Meetings on the pool";
    fs::create_directories(onPool);
    std::vector<fs::path> folders;
    for (const auto& record : {cutOff, ended}) {
        folders.push_back(save(record, atOnce).filename());
        EXPECT_EQ(save(record, onPool).filename(), folders.back());
    }

    auto first = make();
    first->start();
    ASSERT_TRUE(waitUntil([&] { return count(CallNotesEvent::summarySaved) == 2; }));
    aside = BlockingWork::onPool();
    root = onPool;
    auto second = make();
    second->start();
    EXPECT_TRUE(second->cleaningUp());
    ASSERT_TRUE(waitUntil([&] { return count(CallNotesEvent::summarySaved) == 4 && !second->cleaningUp(); }));

    for (const auto& folder : folders) {
        SCOPED_TRACE(folder.string());
        for (const auto name : {MeetingStore::recordName, MeetingStore::transcriptName, MeetingStore::notesName,
                                MeetingStore::notesAsWrittenName}) {
            SCOPED_TRACE(std::string(name));
            ASSERT_TRUE(fs::exists(atOnce / folder / name));
            EXPECT_EQ(readFile(onPool / folder / name), readFile(atOnce / folder / name));
        }
    }
}

class NotesRedoTest : public NotesLaunchTest {
protected:
    static MeetingNotes written(std::string title, std::vector<std::string> todos) {
        std::vector<MeetingNotes::Item> items;
        for (auto& todo : todos) items.push_back(MeetingNotes::Item{std::move(todo), std::nullopt, {}});
        return MeetingNotes("We planned the launch.", std::move(items), {}, {}, {}, {}, title, {}, {});
    }
};

TEST_F(NotesRedoTest, RedoneNotesOfTheReadyCallReplaceItsNotesAndAreAnnounced) {
    auto record = call(start - 1800);
    record.endedAt = Date{start - 600};
    const auto folder = save(record);
    const std::string name = folder.filename().string();

    auto notes = make();
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    const OngoingCall room = *notes->flow().phase().call();
    notes->send({Flow::Event::Stop{}});
    notes->send({Flow::Event::Saved{name, room}});
    ASSERT_TRUE(notes->flow().phase().is<Phase::Ready>());
    const auto generation = notes->recentCalls()->generation();
    // The live transcript still shows that call.
    notes->live().follow(record, folder);

    // The live transcript shows the call whose notes come back.
    notes->live().follow(record, folder);
    notes->notesRedone(folder, written("Launch plan", {"Book the room", "Send the agenda"}), true);
    ASSERT_TRUE(notes->readyNotes());
    EXPECT_EQ(notes->readyNotes()->title(), "Launch plan");
    EXPECT_EQ(notes->keeper().savedTodos(), 2);
    EXPECT_EQ(notes->readyOutcome(), CallNotesPanel::Ready::notes);
    const CallLive::Outcome saved{CallLive::Outcome::Saved{CallNotesPanel::Ready::notes, 2}};
    EXPECT_EQ(notes->live().outcome(), saved);
    ASSERT_TRUE(notes->live().record());
    EXPECT_EQ(notes->live().record()->topic, "Launch plan");
    EXPECT_GT(notes->recentCalls()->generation(), generation);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].identifier, "meetings.notesReady." + name);
    EXPECT_EQ(notices[0].userInfo, (CallNotesController::UserInfo{{"corvane.call", name}}));
    EXPECT_EQ(notices[0].title, "Call notes ready");
}

TEST_F(NotesRedoTest, RedoneNotesOfAnotherCallOnlyRetitleAndRefresh) {
    auto record = call(start - 1800);
    record.endedAt = Date{start - 600};
    const auto folder = save(record);
    auto notes = make();
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    const OngoingCall room = *notes->flow().phase().call();
    notes->send({Flow::Event::Stop{}});
    notes->send({Flow::Event::Saved{"another call", room}});
    const auto generation = notes->recentCalls()->generation();

    notes->notesRedone(folder, written("Launch plan", {"Book the room"}), true);
    EXPECT_FALSE(notes->readyNotes());
    EXPECT_EQ(notes->keeper().savedTodos(), 0);
    EXPECT_GT(notes->recentCalls()->generation(), generation);
    // Announced all the same: these notes are new for their own call.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].identifier, "meetings.notesReady." + folder.filename().string());

    // Kept beside the notes written here: no new outcome, no notice.
    notices.clear();
    notes->notesRedone(folder, written("Launch plan", {"Book the room"}), false);
    EXPECT_TRUE(notices.empty());
}

TEST_F(NotesRedoTest, ARedoForAFolderWithoutARecordPostsNothing) {
    auto notes = make();
    notes->notesRedone(root / "gone", written("Launch plan", {}), true);
    EXPECT_TRUE(notices.empty());
}

}  // namespace
}  // namespace corvane::test
