// The record keeper's own work: lines heard into the record in place, the words counted, the
// pauses, the lines held back, and the one snapshot the live transcript model is handed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {
namespace {

constexpr double kStart = 1780498800;  // 2026-06-03 15:00 UTC

// A line two seconds long, so its middle is one second after `start`. The pause tests lean on
// that: with a pause from 10 to 20, a line at 12 has its middle at 13 and is dropped, while a line
// at 19 has its middle at 20 and is kept.
MeetingSegment said(MeetingSpeaker side, double start, std::string text) {
    return MeetingSegment(side, start, start + 2, std::move(text));
}

// Builds a real keeper over a temporary folder, with a clock the tests move by hand. The callbacks
// capture `this` and the clock is passed by address, so `keeper` is declared last: members are
// destroyed in reverse order, and the keeper goes before the clock, the lines and the home it was
// given.
class RecordKeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        std::filesystem::create_directories(home.root() / "Meetings");
    }

    // A keeper holding a fresh call's folder and record, with the live model following it when
    // `live` is set.
    CallNotesRecordKeeper& keeping(bool live = true) {
        // A further call puts a new keeper in place and destroys the old one, so a reference
        // returned earlier must not be used after it. The tests that loop over rows rely on this
        // to begin each row with an empty record and no pauses.
        keeper = std::make_unique<CallNotesRecordKeeper>(
            home.root() / "Meetings", &clock, [this](const std::string& line) { lines.push_back(line); },
            [this](const std::string& appId) -> std::optional<MeetingLink::Provider> {
                // `siteNow` is read when the keeper asks, not when it is built, so a test can
                // change it between two lines.
                return appId == "us.zoom.xos" ? siteNow : std::nullopt;
            });
        MeetingRecord record;
        record.appId = "us.zoom.xos";
        record.appName = "Zoom";
        // The zero of the offsets used in the tests: a line at 4 begins at `kStart + 4`.
        record.startedAt = Date{kStart};
        const auto folder = keeper->store().makeFolder(record, "");
        keeper->keep(folder, record);
        if (live) keeper->goLive();
        return *keeper;
    }

    TemporaryHome home;
    HandClock clock{Date{kStart + 60}};
    std::vector<std::string> lines;
    std::optional<MeetingLink::Provider> siteNow;
    std::unique_ptr<CallNotesRecordKeeper> keeper;
};

TEST_F(RecordKeeperTest, ALineHeardGoesIntoTheRecordInPlaceUnlessSaidInAPause) {
    struct Row {
        std::string name;
        MeetingSegment line;
        // A pause of the call from 10 s to 20 s.
        bool paused;
        size_t lines;
        int64_t words;
        // The end of the last line taken, as an absolute time, or none when nothing was taken. A
        // line at 4 ends at 6, hence `kStart + 6` in the rows.
        std::optional<double> lastWords;
    };
    const std::vector<Row> rows = {
        {"a line", said(MeetingSpeaker::them, 4, "hello there"), false, 1, 2, kStart + 6},
        {"a line of the person", said(MeetingSpeaker::me, 4, "one two three"), false, 1, 3, kStart + 6},
        {"a blank line adds nothing but counts its end", said(MeetingSpeaker::them, 4, "   "), false, 0, 0, kStart + 6},
        {"a line said in the pause", said(MeetingSpeaker::them, 12, "not kept"), true, 0, 0, std::nullopt},
        {"a line whose middle is just after the pause", said(MeetingSpeaker::them, 19, "kept"), true, 1, 1,
         kStart + 21},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& keeper = keeping();
        if (row.paused) {
            keeper.pause(Date{kStart + 10});
            keeper.closePause(Date{kStart + 20});
        }
        // The address of the record before the line is heard. Comparing it afterwards shows that
        // the segment went into the same object, not into a copy put in its place.
        const MeetingRecord* held = &*keeper.record();
        keeper.heard(CallTrack::Event{row.line}, row.line.speaker);
        ASSERT_TRUE(keeper.record());
        EXPECT_EQ(&*keeper.record(), held) << "changed in place";
        EXPECT_EQ(keeper.record()->segments.size(), row.lines);
        EXPECT_EQ(keeper.wordsOf(row.line.speaker), row.words);
        // Having an entry and having words are different things: the blank line leaves an entry
        // with 0 words, because its end was taken, while the line said in the pause leaves no
        // entry at all.
        EXPECT_EQ(keeper.wordsHeard().count(row.line.speaker) > 0, row.words > 0 || row.lastWords.has_value());
        EXPECT_EQ(keeper.lastWords(), row.lastWords ? std::optional<Date>(Date{*row.lastWords}) : std::nullopt);
        // Only what was taken is saved; a pause's line leaves nothing to save.
        EXPECT_EQ(keeper.savePending(), !row.paused || row.lines > 0);
    }
}

TEST_F(RecordKeeperTest, WordsAreCountedWithoutARecordAndAreForgottenWhenHearingStartsAgain) {
    auto& keeper = keeping();
    // Letting go takes away both record and folder, yet counting goes on: the three words below
    // still give 3. The time of the last words is worked out from the record's start, so without a
    // record there is none.
    keeper.letGo();
    EXPECT_FALSE(keeper.record());
    EXPECT_FALSE(keeper.folder());
    keeper.heard(said(MeetingSpeaker::them, 1, "three more words"));
    EXPECT_EQ(keeper.wordsOf(MeetingSpeaker::them), 3);
    EXPECT_EQ(keeper.wordsOf(MeetingSpeaker::me), 0);
    EXPECT_FALSE(keeper.lastWords()) << "no record, no moment";
    // Hearing again empties the map instead of setting its counts to zero, so a side heard before
    // has no entry left.
    keeper.startHearing();
    EXPECT_EQ(keeper.wordsOf(MeetingSpeaker::them), 0);
    EXPECT_TRUE(keeper.wordsHeard().empty());
}

TEST_F(RecordKeeperTest, AMeetingServiceFoundLaterReachesTheRecordWithTheNextLine) {
    auto& keeper = keeping();
    keeper.heard(said(MeetingSpeaker::them, 1, "before"));
    EXPECT_FALSE(keeper.record()->site);
    // The first line was heard with no site known. The keeper asks again when the next line comes,
    // so the record gains the site without a call of its own for it.
    siteNow = MeetingLink::Provider::googleMeet;
    keeper.heard(said(MeetingSpeaker::them, 4, "after"));
    EXPECT_EQ(keeper.record()->site, MeetingLink::Provider::googleMeet);
    // A blank line still brings the site along.
    auto& again = keeping();
    again.heard(said(MeetingSpeaker::them, 4, " "));
    EXPECT_EQ(again.record()->site, MeetingLink::Provider::googleMeet);
    EXPECT_TRUE(again.record()->segments.empty());
}

TEST_F(RecordKeeperTest, TheLiveModelIsHandedOneSnapshotThatTheNextLineLeavesAlone) {
    auto& keeper = keeping();
    CallNotesLive& live = keeper.live();
    // The model takes over changes after a quiet spell of `calm`, so the clock has to move before
    // a snapshot can be expected. The first one comes from going live and holds no lines yet.
    clock.advance(CallNotesLive::calm);
    ASSERT_TRUE(live.record());
    EXPECT_TRUE(live.record()->segments.empty());

    keeper.heard(said(MeetingSpeaker::them, 1, "first"));
    EXPECT_TRUE(live.isGathering());
    clock.advance(CallNotesLive::calm);
    // Holding the shared pointer keeps the first snapshot alive after the model has moved on, as a
    // view would. The checks below compare pointers to see that a new object came, and the number
    // of segments to see that the old one still has its single line.
    const std::shared_ptr<const MeetingRecord> first = live.record();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, *keeper.record());

    keeper.heard(said(MeetingSpeaker::them, 4, "second"));
    clock.advance(CallNotesLive::calm);
    ASSERT_TRUE(live.record());
    EXPECT_NE(live.record(), first) << "a change hands on a new snapshot";
    EXPECT_EQ(first->segments.size(), 1u) << "the snapshot a view holds stays as it was";
    EXPECT_EQ(live.record()->segments.size(), 2u);
    EXPECT_EQ(*live.record(), *keeper.record());
}

// Each row makes one change and asks whether the model starts to gather. Calls that leave the
// record as it was, such as a blank jot or an equal list of languages, must not wake it, and
// neither must a real line while the keeper is not live.
TEST_F(RecordKeeperTest, OnlyARealChangeReachesTheLiveModel) {
    struct Row {
        std::string name;
        std::function<void(CallNotesRecordKeeper&)> change;
        bool live;
        bool gathers;
    };
    const std::vector<Row> rows = {
        {"a line", [](auto& k) { k.heard(said(MeetingSpeaker::me, 1, "hi")); }, true, true},
        {"a blank line", [](auto& k) { k.heard(said(MeetingSpeaker::me, 1, "  ")); }, true, false},
        {"a line while not live", [](auto& k) { k.heard(said(MeetingSpeaker::me, 1, "hi")); }, false, false},
        {"a language listened to",
         [](auto& k) {
             k.heard(CallTrack::Event{CallTrack::Listening{0, "en_US"}}, MeetingSpeaker::me);
         },
         true, true},
        {"a shadow line",
         [](auto& k) {
             k.heard(CallTrack::Event{MeetingShadowLine{said(MeetingSpeaker::me, 1, "hola"), "es_ES"}},
                     MeetingSpeaker::me);
         },
         true, true},
        {"a blank shadow line",
         [](auto& k) {
             k.heard(CallTrack::Event{MeetingShadowLine{said(MeetingSpeaker::me, 1, " "), "es_ES"}},
                     MeetingSpeaker::me);
         },
         true, false},
        {"a jot", [](auto& k) { EXPECT_TRUE(k.jot("remember", 3)); }, true, true},
        {"a blank jot", [](auto& k) { EXPECT_FALSE(k.jot("  ", 3)); }, true, false},
        {"a mark", [](auto& k) { EXPECT_TRUE(k.mark(3)); }, true, true},
        {"the same languages", [](auto& k) { k.listLanguages({}); }, true, false},
        {"other languages", [](auto& k) { k.listLanguages({"en_US"}); }, true, true},
        {"reopening a record that never ended", [](auto& k) { k.reopen(); }, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& keeper = keeping(row.live);
        // Lets whatever going live started run out first. Without this, `isGathering` could be
        // true for a row that changes nothing, and the row's own effect could not be told apart.
        clock.advance(CallNotesLive::calm);
        ASSERT_FALSE(keeper.live().isGathering());
        row.change(keeper);
        EXPECT_EQ(keeper.live().isGathering(), row.gathers);
    }
}

TEST_F(RecordKeeperTest, ALanguageSwitchKeepsOnlyTheLinesSaidOutsideThePauses) {
    auto& keeper = keeping();
    keeper.heard(said(MeetingSpeaker::them, 1, "hello"));
    keeper.heard(said(MeetingSpeaker::them, 30, "later"));
    keeper.pause(Date{kStart + 10});
    keeper.closePause(Date{kStart + 20});
    // A switch brings the lines again in the new language, and they take the place of the ones in
    // the record. The line at 12 has its middle at 13, inside the pause, so of the three only
    // "hola" and "luego" go in.
    CallTrack::Switched switched{0,
                                 "es_ES",
                                 {said(MeetingSpeaker::them, 1, "hola"), said(MeetingSpeaker::them, 12, "pausa"),
                                  said(MeetingSpeaker::them, 30, "luego")},
                                 std::string("en_US")};
    keeper.heard(CallTrack::Event{switched}, MeetingSpeaker::them);
    std::vector<std::string> texts;
    for (const auto& line : keeper.record()->segments) texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"hola", "luego"}));
    EXPECT_EQ(keeper.record()->shadow.size(), 2u) << "the lines heard before are kept as the shadow";
    EXPECT_TRUE(keeper.savePending());
}

TEST_F(RecordKeeperTest, ThePersonsLinesThatEchoTheOtherSideAreSavedMarked) {
    // Through a 150 ms room the microphone hears the other side's words again; a real reply stays
    // the person's own, whichever side's line reaches the record first.
    const auto them = [](double start, std::string text) {
        return MeetingSegment(MeetingSpeaker::them, start, start + 2.5, std::move(text));
    };
    const auto me = [](double start, std::string text) {
        return MeetingSegment(MeetingSpeaker::me, start, start + 2.5, std::move(text));
    };
    // The copy at 1.15 comes after the other side's line; the copy at 10.15 comes before it, so
    // the mark has to reach a line already in the record. The reply at 4 shares words with the
    // line before it but says something else, and the second "any questions" starts ten seconds
    // after the first, too late for an echo.
    const std::vector<MeetingSegment> heard{
        them(1, "we ship the release on friday"),
        me(1.15, "we ship the release on friday"),
        me(4, "yes I can help with the release"),
        me(10.15, "the numbers look good to me"),
        them(10, "the numbers look good to me"),
        them(20, "any questions"),
        me(30, "any questions"),
    };
    auto& keeper = keeping();
    for (const auto& line : heard) keeper.heard(CallTrack::Event{line}, line.speaker);
    keeper.saveNow();
    // Reading the record back from its folder shows that the marks are written out, not just held
    // in memory.
    const auto saved = keeper.store().loadRecord(*keeper.folder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->segments, keeper.record()->segments);
    std::vector<std::pair<std::string, bool>> marks;
    for (const auto& line : saved->segments)
        if (line.speaker == MeetingSpeaker::me) marks.emplace_back(line.text, line.echo);
    EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"we ship the release on friday", true},
                                                                {"yes I can help with the release", false},
                                                                {"the numbers look good to me", true},
                                                                {"any questions", false}}));
    for (const auto& line : saved->segments) {
        if (line.speaker == MeetingSpeaker::them) {
            EXPECT_FALSE(line.echo) << line.text;
        }
    }
}

TEST_F(RecordKeeperTest, PausesHoldTheirStartNotTheirEnd) {
    auto& keeper = keeping();
    keeper.pause(Date{kStart + 10});
    // The open pause holds everything from its start.
    EXPECT_TRUE(keeper.wasPaused(Date{kStart + 1000}));
    // A close before the start closes it at its start.
    keeper.closePause(Date{kStart + 5});
    ASSERT_EQ(keeper.pauses().size(), 1u);
    EXPECT_EQ(keeper.pauses()[0].to, Date{kStart + 10});
    keeper.pause(Date{kStart + 20});
    keeper.closePause(Date{kStart + 30});
    keeper.closePause(Date{kStart + 40});
    EXPECT_EQ(keeper.pauses()[1].to, Date{kStart + 30}) << "a closed pause stays closed";
    struct Row {
        double at;
        bool paused;
    };
    // A pause covers its start but not its end: with 20 to 30, the moment 20 is paused and 30 is
    // not. The pause closed before it began became 10 to 10 and covers nothing, which is why 10
    // gives false.
    for (const auto& row : std::vector<Row>{{19.9, false}, {20, true}, {29.9, true}, {30, false}, {10, false}}) {
        SCOPED_TRACE(row.at);
        EXPECT_EQ(keeper.wasPaused(Date{kStart + row.at}), row.paused);
    }
    // A pause that ends exactly at the given moment goes too: the two end at 10 and 30, and both
    // are forgotten at 30.
    keeper.forgetPausesOverBy(Date{kStart + 30});
    EXPECT_TRUE(keeper.pauses().empty());
}

TEST_F(RecordKeeperTest, TheRecordFollowsTheFlowsPauseOnlyWhileLiveAndOnce) {
    struct Row {
        std::string name;
        bool live;
        bool ended;
        std::vector<std::optional<double>> since;
        // One answer for each call: true when a pause began, false when it was closed, none when
        // nothing changed. In the first row the same start given twice answers true and then none,
        // and a call without a start answers false.
        std::vector<std::optional<bool>> answers;
    };
    const std::vector<Row> rows = {
        {"paused, paused again, resumed", true, false, {10.0, 10.0, std::nullopt}, {true, std::nullopt, false}},
        {"resumed without a pause", true, false, {std::nullopt}, {std::nullopt}},
        {"not live", false, false, {10.0}, {std::nullopt}},
        {"ended", true, true, {10.0}, {std::nullopt}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& keeper = keeping(row.live);
        if (row.ended) {
            // The keeper went live as in the first row, where the same start answers true. The end
            // on the record is what differs here, so the missing answer comes from that.
            MeetingRecord ended = *keeper.record();
            ended.endedAt = Date{kStart + 5};
            keeper.setRecord(ended);
        }
        for (size_t i = 0; i < row.since.size(); ++i) {
            const auto since = row.since[i] ? std::optional<Date>(Date{kStart + *row.since[i]}) : std::nullopt;
            EXPECT_EQ(keeper.followPause(since, Date{kStart + 15}), row.answers[i]) << i;
        }
    }
}

TEST_F(RecordKeeperTest, LinesHeldBackReachTheLiveModelWithoutThoseSaidInAPause) {
    auto& keeper = keeping();
    keeper.pause(Date{kStart + 10});
    keeper.closePause(Date{kStart + 20});
    // The last argument says whether notes are paused at this moment. It is false here, yet the
    // line at 12 is still left out, because its middle falls in the pause closed earlier.
    keeper.hearing({said(MeetingSpeaker::them, 1, "held"), said(MeetingSpeaker::them, 12, "paused")}, "and now",
                   MeetingSpeaker::them, false);
    EXPECT_EQ(keeper.live().held(MeetingSpeaker::them),
              (std::vector<MeetingSegment>{said(MeetingSpeaker::them, 1, "held")}));
    ASSERT_EQ(keeper.live().hearing().count(MeetingSpeaker::them), 1u);
    EXPECT_EQ(keeper.live().hearing().at(MeetingSpeaker::them).text, "and now");
    // While notes pause nothing is heard; the lines held stay.
    keeper.hearing({said(MeetingSpeaker::them, 1, "held")}, "more", MeetingSpeaker::them, true);
    // The side's entry is removed, not left behind with an empty text.
    EXPECT_EQ(keeper.live().hearing().count(MeetingSpeaker::them), 0u);
    EXPECT_EQ(keeper.live().held(MeetingSpeaker::them).size(), 1u);
    // The list given replaces the lines held before, so an empty one clears them.
    keeper.hearing({}, "", MeetingSpeaker::them, false);
    EXPECT_TRUE(keeper.live().held(MeetingSpeaker::them).empty());
}

TEST_F(RecordKeeperTest, AReopenedRecordForgetsItsEndAndLettingGoSavesNothing) {
    auto& keeper = keeping();
    MeetingRecord ended = *keeper.record();
    // Both moments are set so that `reopen` has to clear each of them. With neither set it changes
    // nothing, as the row on reopening in the test of real changes shows.
    ended.endedAt = Date{kStart + 100};
    ended.droppedAt = Date{kStart + 100};
    keeper.setRecord(ended);
    keeper.reopen();
    EXPECT_FALSE(keeper.record()->endedAt);
    EXPECT_FALSE(keeper.record()->droppedAt);
    // Asks for a save first, so that `letGo` has one to drop. Otherwise the check that none is
    // pending afterwards would prove nothing.
    keeper.saveSoon();
    EXPECT_TRUE(keeper.savePending());
    keeper.letGo();
    EXPECT_FALSE(keeper.savePending());
    EXPECT_FALSE(keeper.recordIsLive());
    EXPECT_FALSE(keeper.record());
}

}  // namespace
}  // namespace corvane::test
