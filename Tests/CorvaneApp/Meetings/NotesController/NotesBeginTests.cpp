// Beginning a call's notes: the folder and record, continuing a call that came back, speech, the
// sides; and what the sides hear: lines into the record, pauses, held lines and the saves.
#include <sys/stat.h>

#include <QSignalSpy>
#include <fstream>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;

// Replaces the two sides of a call with ones that note how they were started, so the tests can
// check which side began, for which application and from what offset, without any audio.
class NotesBeginTest : public NotesControllerTest {
protected:
    // The offset is in seconds from the start of the record: 0 for a new one, 70 when a call comes
    // back 70 s after its notes first began.
    struct Started {
        std::string kind;
        std::string appId;
        double offset = 0;
        std::vector<CallLanguageFollow::Listener> picked;
    };

    // Both callbacks write to the fixture's list. The room side is handed no completion callback;
    // the call side has one and calls it straight away, as a start that had nothing to wait for.
    CallNotesController::Sides sides() {
        CallNotesController::Sides given;
        given.room = [this](const CallSpeech& speech, double offset) {
            sidesStarted.push_back({"room", "", offset, speech.picked});
        };
        given.call = [this](const OngoingCall& call, const CallSpeech& speech, double offset,
                            CallNotesController::Done done) {
            sidesStarted.push_back({"call", call.appId, offset, speech.picked});
            done();
        };
        return given;
    }

    // Waits until the chain has run everything queued.
    static void settle(CallNotesController& notes) {
        // A timeout counts as a fatal failure, but it leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(waitUntil([&] { return notes.chainLength() == 0; }));
    }

    // Loads through a store of its own, so it sees what is on the disk and not the record the
    // controller holds. Gives nothing when there is no folder yet.
    std::optional<MeetingRecord> saved(const CallNotesController& notes) const {
        if (!notes.folder()) return std::nullopt;
        return MeetingStore(root).loadRecord(*notes.folder());
    }

    std::vector<Started> sidesStarted;
};

TEST_F(NotesBeginTest, ANewCallGetsItsOwnFolderAndSavedRecordBeforeItsSidesStart) {
    auto notes = make({}, sides());
    MeetingEvent standup{"Standup", Date{start}, {"Ana", "Ben"}};
    // The calendar answers within the call itself, so the event is known before the button is
    // pressed and can go into the first save.
    notes->links.eventNear = [&](Date, std::optional<MeetingLink::Provider>,
                                 std::function<void(std::optional<MeetingEvent>)> done) { done(standup); };
    // The call is reported 5 s after the clock's start and the button pressed 2 s later, which
    // makes the record begin at start + 7.
    clock.advance(5);
    notes->callChanged(started(zoom()));
    clock.advance(2);
    notes->pressHandButton();
    settle(*notes);

    ASSERT_TRUE(notes->folder());
    const std::string name = notes->folder()->filename().string();
    // Comparing the whole list shows that one folder was made, not merely that the right one was
    // among several.
    EXPECT_EQ(eventLines(lines, CallNotesEvent::newFolder),
              std::vector<std::string>{eventLine(CallNotesEvent::newFolder, name)});
    EXPECT_TRUE(logged(SpeechSetupEvent::dictationLanguages, "en_US (speech)"));
    struct stat info {};
    ASSERT_EQ(::stat(notes->folder()->c_str(), &info), 0);
    // The mask drops the file type bits from the mode. What is left must give the folder's owner
    // full access and nobody else any.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto record = saved(*notes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appId, "us.zoom.xos");
    // The record starts when notes began, not when the call did.
    EXPECT_EQ(record->startedAt, Date{start + 7});
    EXPECT_EQ(record->event, standup);
    // The languages reach the file with the next save; the record in hand has them now.
    EXPECT_EQ(notes->record()->languages, std::vector<std::string>{"en_US"});
    EXPECT_TRUE(notes->keeper().recordIsLive());
    // The live transcript shows the newest record once its calm pause is over.
    clock.advance(CallNotesLive::calm);
    // The live record may be null, so it is turned into an optional first; a missing record then
    // fails the comparison instead of being dereferenced.
    EXPECT_EQ(notes->live().record() ? std::optional<MeetingRecord>(*notes->live().record()) : std::nullopt,
              notes->record());
    EXPECT_EQ(notes->live().folder(), notes->folder());

    ASSERT_EQ(sidesStarted.size(), 1u);
    EXPECT_EQ(sidesStarted[0].kind, "call");
    EXPECT_EQ(sidesStarted[0].appId, "us.zoom.xos");
    // A new record has no earlier lines, so the side's times start at zero although the call
    // itself is older.
    EXPECT_EQ(sidesStarted[0].offset, 0);
}

TEST_F(NotesBeginTest, AnEventOfAnotherApplicationIsNotPutIntoTheRecord) {
    auto notes = make({}, sides());
    notes->links.eventNear = [&](Date, std::optional<MeetingLink::Provider>,
                                 std::function<void(std::optional<MeetingEvent>)> done) {
        // Answers at once, so the Zoom call's event is already in hand when notes of another
        // application are asked for.
        done(MeetingEvent{"Standup", Date{start}, {"Ana", "Ben"}});
    };
    notes->callChanged(started(zoom()));
    // Notes of another application by hand while the Zoom call's event is kept.
    notes->send({Flow::Event::Decline{}});
    notes->send(
        {Flow::Event::TakeNotesOfApp{OngoingCall{"firefox", "Firefox", clock.now(), std::nullopt, true}, clock.now()}});
    settle(*notes);
    const auto record = saved(*notes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appId, "firefox");
    EXPECT_FALSE(record->event);
}

// There is no detected call here: the event carries only a time, the record gets a fixed
// application id, and the room side is started in place of the call side.
TEST_F(NotesBeginTest, AMeetingInTheRoomStartsTheMicrophoneAsTheOtherSide) {
    auto notes = make({}, sides());
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    settle(*notes);
    ASSERT_EQ(sidesStarted.size(), 1u);
    EXPECT_EQ(sidesStarted[0].kind, "room");
    EXPECT_TRUE(logged(CallNotesEvent::inTheRoom));
    const auto record = saved(*notes);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->appId, "com.corvane.in-person");
}

// The two failures fall at different points of the beginning. Without a folder nothing can be
// saved; a missing speech model is found only after folder and record exist, so that record stays
// on the disk. In both, the flow ends in Failed with its own message and no side is started.
TEST_F(NotesBeginTest, FailuresStopTheNotesBeforeAnySideStarts) {
    struct Case {
        const char* name;
        bool folderFails;
        bool speechMissing;
        std::string message;
        bool recordSaved;
    };
    const std::vector<Case> cases = {
        {"no folder", true, false, CallLive::Stopped::noFolder(), false},
        {"no speech model", false, true, CallLive::Stopped::noSpeechModel(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the cases, so what the last one logged and started is cleared
        // first.
        lines.clear();
        sidesStarted.clear();
        // Removes a plain file as well as a folder, which matters because the first case leaves a
        // file at this path and the second needs a real folder there.
        fs::remove_all(root);
        if (c.folderFails) {
            // The Meetings folder is a file: no call folder can be made in it.
            std::ofstream(root) << "not a folder";
        } else {
            fs::create_directories(root);
        }
        // Set in both cases, so neither depends on the languages the other left in the engine.
        engine->setSpeechLocales(c.speechMissing ? std::vector<std::string>{} : std::vector<std::string>{"en_US"});
        auto notes = make({}, sides());
        notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
        settle(*notes);
        // Gives null when the phase is anything but Failed, so the check below tests the phase and
        // guards the message at once.
        const auto* failed = notes->flow().phase().as<Phase::Failed>();
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->message, c.message);
        EXPECT_TRUE(sidesStarted.empty());
        EXPECT_EQ(count(CallNotesEvent::folderFailed), c.folderFails ? 1u : 0u);
        EXPECT_EQ(saved(*notes).has_value(), c.recordSaved);
        // Only a record being taken shows the reason in the live transcript.
        EXPECT_EQ(notes->live().outcome().has_value(), c.recordSaved);
    }
}

// Both events are sent before the chain is waited for, so the stop overtakes a beginning that is
// still under way. The beginning must notice this before it starts a side, yet still leave its
// record saved.
TEST_F(NotesBeginTest, NotesStoppedBeforeTheyBeganStartNoSide) {
    auto notes = make({}, sides());
    notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
    notes->send({Flow::Event::Stop{}});
    settle(*notes);
    EXPECT_TRUE(sidesStarted.empty());
    // The record is kept for the finish that follows.
    EXPECT_TRUE(saved(*notes));
}

// A call that returns soon goes on in its old folder. In clock time: notes begin and the call ends
// at 0 s, the flow is idle by 40 s, and the call is back at 70 s, so the second side starts at
// offset 70.
TEST_F(NotesBeginTest, TheSameCallBackSoonContinuesItsFolderAndRecord) {
    int finishes = 0;
    // The finish is replaced by a counter that completes at once, so the folder is not changed by
    // a real finish before the call returns.
    CallNotesController::Steps steps;
    steps.finish = [&](bool, CallNotesController::Done done) {
        ++finishes;
        done();
    };
    auto notes = make(steps, sides());
    notes->callChanged(started(zoom()));
    notes->pressHandButton();
    settle(*notes);
    const auto folder = *notes->folder();
    const Date first = notes->record()->startedAt;
    // The call ends; its notes finish by the flow's own watch.
    notes->callChanged(CallDetector::Change{CallDetector::Change::Ended{zoom(), clock.now()}});
    // Long enough for the flow's wait after a call's end to run out, so the notes finish without a
    // press.
    clock.advance(40);
    // Too short to keep: dropped, and remembered for a quick return.
    ASSERT_TRUE(notes->flow().phase().is<Phase::Idle>());
    settle(*notes);
    EXPECT_EQ(finishes, 1);
    // Back within two minutes.
    clock.advance(30);
    // Nobody presses the button this time: the returning call must go straight to recording,
    // without a new offer.
    notes->callChanged(started(zoom(start + 70)));
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    settle(*notes);
    EXPECT_EQ(notes->folder(), folder);
    EXPECT_EQ(count(CallNotesEvent::continuing, folder.filename().string()), 1u);
    // Still one from the first beginning; the return logs that it continues and makes no second
    // folder.
    EXPECT_EQ(count(CallNotesEvent::newFolder), 1u);
    EXPECT_EQ(notes->record()->startedAt, first);
    // A record being continued is open again, so it must carry no end.
    EXPECT_FALSE(notes->record()->endedAt);
    ASSERT_EQ(sidesStarted.size(), 2u);
    // New lines come after the earlier ones.
    EXPECT_EQ(sidesStarted[1].offset, 70);
}

// Adds notes of the room that are already running. They begin before the clock has moved, so a
// line's seconds and the clock agree: a line ending at 24 ends at start + 24.
class NotesHeardTest : public NotesBeginTest {
protected:
    // Notes of the room under way, their record saved.
    std::unique_ptr<CallNotesController> recording() {
        auto notes = make({}, sides());
        notes->send({Flow::Event::TakeNotesInPerson{clock.now()}});
        [&] { settle(*notes); }();
        return notes;
    }
    static MeetingSegment line(double from, double to, std::string text,
                               MeetingSpeaker speaker = MeetingSpeaker::them) {
        return MeetingSegment(speaker, from, to, std::move(text));
    }
};

TEST_F(NotesHeardTest, ALineSaidInAPauseIsDroppedByItsMidpoint) {
    auto notes = recording();
    clock.advance(10);
    notes->send({Flow::Event::Pause{clock.now()}});
    clock.advance(10);
    notes->send({Flow::Event::Resume{clock.now()}});
    // Midpoint 10.5: in the pause. Midpoint 21: after it, although it starts inside.
    notes->heard(line(8, 13, "said in the pause"));
    notes->heard(line(18, 24, "said after the pause"));
    ASSERT_EQ(notes->record()->segments.size(), 1u);
    EXPECT_EQ(notes->record()->segments[0].text, "said after the pause");
    // Both lines have four words. A count of 4 and not 8 shows that the dropped line is left out
    // of the words heard as well as out of the record.
    EXPECT_EQ(notes->keeper().wordsHeard().at(MeetingSpeaker::them), 4);
    EXPECT_EQ(notes->keeper().lastWords(), Date{start + 24});
    // The record keeps the pause itself.
    ASSERT_EQ(notes->record()->pauses.size(), 1u);
    // Pauses are kept in seconds from the record's start, the same scale as the lines, which is
    // what lets a midpoint be compared with them.
    EXPECT_EQ(notes->record()->pauses[0].start, 10);
    EXPECT_EQ(notes->record()->pauses[0].end, 20);
}

// Each line restarts the one-second wait. The last is heard at 0.9 s and the loop ends at 1.0 s,
// when a wait counted from the first line would already have saved. Another 0.89 s makes 0.99 s
// since the last line, still too early; the final 0.01 s completes the second and writes the ten
// lines together.
TEST_F(NotesHeardTest, ABurstOfLinesIsSavedOnceASecondAfterTheLast) {
    auto notes = recording();
    for (int i = 0; i < 10; ++i) {
        notes->heard(line(i, i + 0.5, "line " + std::to_string(i)));
        clock.advance(0.1);
    }
    EXPECT_EQ(saved(*notes)->segments.size(), 0u);
    clock.advance(0.89);
    EXPECT_EQ(saved(*notes)->segments.size(), 0u);
    EXPECT_TRUE(notes->keeper().savePending());
    clock.advance(0.01);
    EXPECT_EQ(saved(*notes)->segments.size(), 10u);
    EXPECT_FALSE(notes->keeper().savePending());
}

// The text is three spaces, so no segment is added, but its end at 5 s still counts as the latest
// speech and a save is still due.
TEST_F(NotesHeardTest, ABlankLineAddsNothingYetMovesTheLastWordsAndSaves) {
    auto notes = recording();
    notes->heard(line(3, 5, "   "));
    EXPECT_TRUE(notes->record()->segments.empty());
    EXPECT_EQ(notes->keeper().lastWords(), Date{start + 5});
    EXPECT_TRUE(notes->keeper().savePending());
}

TEST_F(NotesHeardTest, TheMeetingServiceOfTheLiveCallIsTakenOnce) {
    auto notes = make({}, sides());
    std::optional<OngoingCall> live = zoom();
    // Captures the variable by reference, so changing live further down changes what the
    // controller is told at its next question.
    notes->links.latestCall = [&] { return live; };
    notes->callChanged(started(zoom()));
    notes->pressHandButton();
    settle(*notes);
    EXPECT_FALSE(notes->record()->site);
    // The service becomes known only after notes began, so it is picked up when the next line is
    // heard. Once set it stays: the later change to teams must not replace zoom.
    live->site = MeetingLink::Provider::zoom;
    notes->heard(line(1, 2, "hello", MeetingSpeaker::me));
    EXPECT_EQ(notes->record()->site, MeetingLink::Provider::zoom);
    live->site = MeetingLink::Provider::teams;
    notes->heard(line(3, 4, "again", MeetingSpeaker::me));
    EXPECT_EQ(notes->record()->site, MeetingLink::Provider::zoom);
}

TEST_F(NotesHeardTest, HeldLinesGoToTheLiveTranscriptAndHearingIsQuietInAPause) {
    auto notes = recording();
    QSignalSpy hearingSpy(&notes->live(), &CallNotesLive::hearingChanged);
    const std::vector<MeetingSegment> held{line(1, 2, "so far")};
    notes->hearing(held, "and now", MeetingSpeaker::them);
    EXPECT_EQ(notes->live().held(MeetingSpeaker::them), held);
    EXPECT_EQ(notes->live().hearing().at(MeetingSpeaker::them).text, "and now");
    // Hearing never saves.
    EXPECT_FALSE(notes->keeper().savePending());
    // In the pause the words being heard are cleared and new ones are not shown. The spy therefore
    // counts two changes in all: the first words appearing and their going.
    notes->send({Flow::Event::Pause{clock.now()}});
    notes->hearing(held, "and more", MeetingSpeaker::them);
    EXPECT_TRUE(notes->live().hearing().empty());
    EXPECT_EQ(hearingSpy.count(), 2);
}

// One event of each kind goes in, and each must land in its own list of the record.
TEST_F(NotesHeardTest, TrackEventsChangeTheRecord) {
    auto notes = recording();
    notes->heard(CallTrack::Event{CallTrack::Listening{0, "en_US"}}, MeetingSpeaker::them);
    ASSERT_EQ(notes->record()->listenings.size(), 1u);
    notes->heard(CallTrack::Event{MeetingShadowLine{line(2, 3, "hola"), "es_ES"}}, MeetingSpeaker::them);
    EXPECT_EQ(notes->record()->shadow.size(), 1u);
    // The shadow line before this one must not have joined the segments, so after this plain line
    // the count is 1, not 2.
    notes->heard(CallTrack::Event{line(4, 5, "hello")}, MeetingSpeaker::them);
    EXPECT_EQ(notes->record()->segments.size(), 1u);
    notes->heard(CallTrack::Event{MeetingUnheard{MeetingSpeaker::them, 6, 9.5}}, MeetingSpeaker::them);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(notes->record()->unheard, (std::vector<MeetingUnheard>{{MeetingSpeaker::them, 6, 9.5}}));
    EXPECT_TRUE(notes->keeper().savePending());
}

}  // namespace
}  // namespace corvane::test
