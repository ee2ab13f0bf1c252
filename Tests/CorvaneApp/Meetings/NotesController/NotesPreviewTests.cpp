#include <QSignalSpy>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesTabModel.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "MeetingStore/RecordingImport.hpp"

namespace corvane::test {
namespace {

using Phase = MeetingNotesFlow::Phase;
using Event = MeetingNotesFlow::Event;
using Preview = CallNotesController::Preview;

OngoingCall previewCall(Date at) { return OngoingCall{"us.zoom.xos", "Zoom", at, std::nullopt, false}; }

// A record of the call with `words` words said by the other side.
MeetingRecord recordWith(Date at, int words, std::optional<MeetingNotesWriter> writer = std::nullopt,
                         std::vector<MeetingJot> jots = {}) {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = at;
    std::string text;
    for (int i = 0; i < words; ++i) text += i ? " word" : "word";
    if (words > 0) record.segments.push_back(MeetingSegment(MeetingSpeaker::them, 1, 20, text));
    record.jots = std::move(jots);
    record.notesWriter = std::move(writer);
    return record;
}

MeetingNotes someNotes() { return MeetingNotes("We moved the launch.", {}, {}, {}, {}, {}, std::nullopt, {}, {}); }

// An offer asked a moment ago shows the ask and keeps it: no settling follows in a preview.
TEST(NotesPreview, AnOfferAskedJustNowKeepsItsAskLaterShowsTheOffer) {
    ensureApplication();
    struct Row {
        const char* name;
        double askedAgo;
        MeetingNotesFlow::PillMark::Kind expected;
    };
    const std::vector<Row> rows{{"asked 2 s ago", 2, MeetingNotesFlow::PillMark::Kind::ask},
                                {"asked 30 s ago", 30, MeetingNotesFlow::PillMark::Kind::offer}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Date asked = Date::now().addingSeconds(-row.askedAgo);
        MeetingNotesFlow flow(MeetingNotesFlow::shortestKept);
        flow.apply({Event::CallStarted{previewCall(asked), asked}}, true, false);
        ASSERT_TRUE(flow.phase().is<Phase::Offering>());
        Preview preview;
        preview.flow = flow;
        CallNotesController notes(std::move(preview));
        QSignalSpy marks(&notes, &CallNotesController::pillMarkChanged);
        EXPECT_EQ(notes.pillMark().kind, row.expected);
        // Past the ask's ten seconds nothing settles it.
        QCoreApplication::processEvents();
        EXPECT_EQ(marks.count(), 0);
        EXPECT_EQ(notes.pillMark().kind, row.expected);
    }
}

// The ready outcome follows the record: the writer's "no notes yet", too little said, or notes.
TEST(NotesPreview, TheReadyOutcomeFollowsTheRecordAndItsWriter) {
    ensureApplication();
    const Date at{1780498800};
    MeetingNotesWriter waiting = MeetingNotesWriter::online(std::nullopt, at);
    waiting.noNotesYet = MeetingNotesWriter::NoNotesYet::offline;
    struct Row {
        const char* name;
        std::optional<MeetingRecord> record;
        std::optional<MeetingNotes> notes;
        CallNotesPanel::Ready expected;
    };
    const std::vector<Row> rows{
        {"no record", std::nullopt, std::nullopt, CallNotesPanel::Ready::notes},
        {"writer says none yet", recordWith(at, 40, waiting), std::nullopt, CallNotesPanel::Ready::later},
        {"19 words, no notes", recordWith(at, 19), std::nullopt, CallNotesPanel::Ready::tooLittleSaid},
        {"20 words, no notes", recordWith(at, 20), std::nullopt, CallNotesPanel::Ready::notes},
        {"few words but notes", recordWith(at, 3), someNotes(), CallNotesPanel::Ready::notes},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Preview preview;
        preview.flow = MeetingNotesFlow::previewing({Phase::Ready{"/canned", previewCall(at)}});
        preview.record = row.record;
        preview.notes = row.notes;
        CallNotesController notes(std::move(preview));
        EXPECT_EQ(notes.readyOutcome(), row.expected);
        EXPECT_EQ(notes.readyNotes(), row.notes);
        EXPECT_EQ(notes.record(), row.record);
        // Nothing is ever saved: no folder, no live record.
        EXPECT_FALSE(notes.folder().has_value());
        EXPECT_FALSE(notes.keeper().recordIsLive());
    }
}

// An event belongs to the phase's call; an idle flow has none and shows none.
TEST(NotesPreview, AnEventIsKeptOnlyForAPhaseWithACall) {
    ensureApplication();
    const Date at{1780498800};
    const MeetingEvent event{"Weekly sync", at, {"Priya"}};
    struct Row {
        const char* name;
        Phase phase;
        bool kept;
    };
    const std::vector<Row> rows{
        {"idle", Phase{Phase::Idle{}}, false},
        {"failed", Phase{Phase::Failed{"The disk is full."}}, false},
        {"offering", Phase{Phase::Offering{previewCall(at)}}, true},
        {"recording", Phase{Phase::Recording{previewCall(at), at}}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Preview preview;
        preview.flow = MeetingNotesFlow::previewing(row.phase);
        preview.event = event;
        CallNotesController notes(std::move(preview));
        EXPECT_EQ(notes.callEvent().has_value(), row.kept);
        EXPECT_EQ(notes.eventCall().has_value(), row.kept);
        if (row.kept) {
            EXPECT_EQ(notes.event(previewCall(at)), event);
        }
    }
}

TEST(NotesPreview, ShowsTheCardsReadingsAndTouchesNothingOfThePerson) {
    ensureApplication();
    TemporaryHome home;
    const Date at{1780498800};
    Preview preview;
    preview.flow = MeetingNotesFlow::previewing({Phase::Recording{previewCall(at), at}}, at.addingSeconds(30));
    preview.record = recordWith(at, 5, std::nullopt, {{12, "Book the review room"}, {40, "Send the deck"}});
    preview.startCheck = CallStartCheck(false);
    preview.hearing = {CallLive::Hearing{MeetingSpeaker::them, "and then we", at}};
    CallNotesController notes(std::move(preview));
    EXPECT_EQ(notes.jotCount(), 2);
    EXPECT_TRUE(notes.isPaused());
    EXPECT_EQ(notes.flow().firstStarted(), at);
    EXPECT_TRUE(notes.startCheck().has_value());
    EXPECT_EQ(notes.pillMark().kind, MeetingNotesFlow::PillMark::Kind::paused);
    // The live transcript shows the record and the words being heard; the Calls tab loads nothing.
    ASSERT_TRUE(notes.live().record() != nullptr);
    EXPECT_EQ(notes.live().record()->jots.size(), 2u);
    EXPECT_EQ(notes.live().hearing().size(), 1u);
    ASSERT_NE(notes.recentCalls(), nullptr);
    EXPECT_TRUE(notes.recentCalls()->loaded());
    EXPECT_FALSE(notes.recentCalls()->watching());
    // Its settings are its own: what it reads and writes never reaches the person's file.
    EXPECT_TRUE(notes.seenSwitch());
    EXPECT_FALSE(std::filesystem::exists(home.root() / ".config" / "Corvane" / "defaults.json"));
}

// A recording being read shows in the Calls tab and page as its importer holds it; the importer
// reads nothing, so a file dropped, a stop or an add changes nothing and tells nobody.
TEST(NotesPreview, ARecordingBeingReadIsShownAndNothingIsRead) {
    ensureApplication();
    TemporaryHome home;
    const Date at{1780498800};
    RecordingReading shop;
    shop.progress =
        RecordingImport::Progress::make(RecordingImport::Stage::listening, "Shop handover.m4a", 2400, 840, true, 6);
    shop.folder = home.root() / "Meetings" / "never made";
    shop.startedAt = at;
    shop.lines = {MeetingSegment(MeetingSpeaker::them, 12, 15, "The keys are in the drawer.")};
    const auto offered = home.root() / "other.wav";
    writeFile(offered, "RIFF");
    for (const auto& reading : std::vector<std::optional<RecordingReading>>{shop, std::nullopt}) {
        SCOPED_TRACE(reading ? "reading" : "no reading");
        Preview preview;
        preview.flow = MeetingNotesFlow::previewing({Phase::Idle{}});
        preview.reading = reading;
        CallNotesController notes(std::move(preview));
        CallNotesTabModel tab(notes);
        QSignalSpy changed(&tab, &CallsTabModel::changed);
        EXPECT_EQ(notes.pages().reading(), reading);
        EXPECT_TRUE(notes.pages().addsRecordings());
        auto& library = notes.pages().callsPage().library();
        ASSERT_TRUE(library.recordings().has_value());
        EXPECT_EQ(library.recordings()->reading(), reading);
        EXPECT_EQ(library.reading(), reading);
        // It looks like a live controller's (busy while reading, else open to a sound file), yet a
        // file dropped, a stop or an add reads nothing.
        EXPECT_EQ(library.recordings()->takes(offered), !reading);
        library.recordings()->drop(offered);
        library.recordings()->stop();
        if (!reading) notes.pages().addRecording();
        QCoreApplication::processEvents();
        EXPECT_EQ(notes.pages().reading(), reading);
        EXPECT_EQ(changed.count(), 0);
        EXPECT_FALSE(std::filesystem::exists(home.root() / "Meetings"));
    }
}

}  // namespace
}  // namespace corvane::test
