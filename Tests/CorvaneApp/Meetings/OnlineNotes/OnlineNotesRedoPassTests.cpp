// Calls taken off the waiting line: the single redo, the passes and their tries, the coalescing of
// passes, the planned look on a hand clock, and what happens when saving notes that came back fails.
#include <QFile>

#include "CallNotes/OnlineNotesRedo.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "OnlineNotesServiceTestBase.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Redo = OnlineNotesService::Redo;
using NoNotesYet = MeetingNotesWriter::NoNotesYet;

// Adds the single redo and the whole pass as blocking steps. The redo's result lives in the
// fixture, so that a test can start a redo, do other work and look at the result later.
class OnlineNotesRedoTest : public OnlineNotesServiceTest {
protected:
    // With wait false it returns at once, usually with an empty value, and the callback fills
    // redone later. The helper does not clear redone: a test that redoes twice must reset it in
    // between, or the second wait ends immediately on the old result.
    std::optional<Redo> redo(OnlineNotesService& service, const fs::path& folder, bool wait = true) {
        std::optional<Redo> got;
        service.redo(
            folder, [this](const std::string& line) { lines.push_back(line); },
            [this](Redo value) { redone = std::move(value); });
        if (wait) {
            EXPECT_TRUE(waitUntil([&] { return redone.has_value(); }));
        }
        got = redone;
        return got;
    }
    // Relies on isRedoing being true as soon as redoWaiting returns, otherwise the wait could end
    // before the pass began. A failed ASSERT in here leaves only this helper, not the test that
    // called it.
    void passOver(OnlineNotesService& service) {
        service.redoWaiting();
        ASSERT_TRUE(waitUntil([&] { return !service.isRedoing(); }));
    }
    // A file that cannot be opened reads as an empty string, so a check that the text is not empty
    // also shows that the page exists.
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::optional<Redo> redone;
};

TEST_F(OnlineNotesRedoTest, SingleRedoOfACallStillGoingOrWithTheSwitchOff) {
    auto going = call(start);
    // Without an end time the call counts as still going. Its redo fails without a line in the
    // log.
    going.endedAt.reset();
    const auto folder = save(going);
    auto service = make();
    EXPECT_EQ(redo(*service, folder), (Redo{Redo::Failed{}}));
    EXPECT_TRUE(lines.empty());
    defaults->set(OnlineNotesSetting::hiddenSwitchKey, false);
    redone.reset();
    // The folder still holds the unended call, yet the answer is now NotSent and no longer Failed:
    // the switch is looked at before the state of the call.
    EXPECT_EQ(redo(*service, folder), (Redo{Redo::NotSent{OnlineNotesRoute::Reason::hiddenSwitchOff}}));
}

TEST_F(OnlineNotesRedoTest, SingleRedoOfflineIsNotSent) {
    const auto folder = save(call(start));
    auto service = make();
    service->watchPath = [](std::function<void(bool)> update) { update(false); };
    service->start();
    // Offline has its own result here instead of NotSent with a reason, and the exact list below
    // allows a single log line.
    EXPECT_EQ(redo(*service, folder), (Redo{Redo::Offline{}}));
    EXPECT_EQ(lines, (std::vector<std::string>{eventLine(OnlineNotesEvent::redoNotSent, "offline")}));
    EXPECT_TRUE(prompts.empty());
}

TEST_F(OnlineNotesRedoTest, SingleRedoKeepsThePageWrittenHereBeside) {
    // The second argument says whether the call already has notes written on this computer. With
    // true there is a page to keep, with false only a call that waits.
    const auto folder = waiting(start - 3600, true);
    replies = {notesReply()};
    auto service = make();
    std::optional<bool> noNotesBefore;
    service->onRedone = [&](const fs::path& at, const MeetingNotes& notes, bool fresh) {
        EXPECT_EQ(at, folder);
        EXPECT_FALSE(notes.isEmpty());
        noNotesBefore = fresh;
    };
    EXPECT_EQ(redo(*service, folder), (Redo{Redo::Written{}}));
    EXPECT_TRUE(logged(OnlineNotesEvent::redoAsked));
    EXPECT_TRUE(logged(OnlineNotesEvent::writtenAgainKeptLocal));
    // The flag is true only for a call that had no notes before. This one had a local page, so it
    // is false.
    EXPECT_EQ(noNotesBefore, false);
    // The local page moves to the earlier version's name and Notes.md takes the online text, so
    // neither version is lost.
    EXPECT_TRUE(fs::exists(folder / "Notes (earlier version).md"));
    EXPECT_NE(read(folder / "Notes.md").find("Opening days"), std::string::npos);
    const auto writer = writerIn(folder);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->place, MeetingNotesWriter::Place::online);
    EXPECT_EQ(writer->model, "gemini-2.5-flash");
    EXPECT_FALSE(writer->waitsForOnline);
    // The result can arrive while the service is still busy, so the test lets it settle before the
    // service is destroyed.
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
}

TEST_F(OnlineNotesRedoTest, ASaveThatFailsKeepsTheCallWaitingAndSaysFailed) {
    const auto folder = waiting(start - 3600, false);
    // The page cannot be written where a folder stands in its place.
    fs::create_directories(folder / "Notes.md" / "in the way");
    const auto before = writerIn(folder);
    replies = {notesReply()};
    auto service = make();
    bool told = false;
    service->onRedone = [&](const fs::path&, const MeetingNotes&, bool) { told = true; };
    EXPECT_EQ(redo(*service, folder), (Redo{Redo::Failed{}}));
    EXPECT_TRUE(logged(OnlineNotesEvent::writingAgainFailed));
    EXPECT_FALSE(logged(OnlineNotesEvent::writtenAgain) || logged(OnlineNotesEvent::writtenAgainKeptLocal));
    EXPECT_FALSE(told);
    // The whole record is compared, so a single redo whose save failed changes neither the waiting
    // mark nor the number of tries. The pass below does count its try and ends at 1.
    EXPECT_EQ(writerIn(folder), before);

    // In a pass the try made stays counted and the call still waits.
    lines.clear();
    replies = {notesReply()};
    passOver(*service);
    EXPECT_TRUE(logged(OnlineNotesEvent::writingAgainFailed));
    const auto after = writerIn(folder);
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->waitsForOnline);
    EXPECT_EQ(after->onlineTries, 1);
}

TEST_F(OnlineNotesRedoTest, APassTakesThreeNewestFirstAndWritesThemOnline) {
    std::vector<fs::path> folders;
    // The calls start 24, 23, 22 and 21 hours before start, so the last folder is the newest, and
    // it alone has local notes.
    for (int i = 0; i < 4; ++i) folders.push_back(waiting(start - 86400 + i * 3600, i == 3));
    replies = {notesReply(), notesReply(), notesReply()};
    auto service = make();
    std::vector<std::pair<fs::path, bool>> told;
    service->onRedone = [&](const fs::path& folder, const MeetingNotes&, bool fresh) {
        told.push_back({folder, fresh});
    };
    passOver(*service);
    // Four calls wait, but the line gives the 3 that this pass takes.
    EXPECT_TRUE(logged(OnlineNotesEvent::meetingsWaiting, "3"));
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0], (std::pair<fs::path, bool>{folders[3], false}));
    EXPECT_EQ(told[1], (std::pair<fs::path, bool>{folders[2], true}));
    EXPECT_EQ(told[2], (std::pair<fs::path, bool>{folders[1], true}));
    // The oldest call falls outside the three and stays in line for a later pass.
    EXPECT_TRUE(writerIn(folders[0])->waitsForOnline);
    EXPECT_FALSE(writerIn(folders[1])->waitsForOnline);
    EXPECT_FALSE(fs::exists(folders[1] / "Notes (earlier version).md"));
    EXPECT_TRUE(fs::exists(folders[3] / "Notes (earlier version).md"));
    EXPECT_FALSE(MeetingFiles::withoutWaitingLine(read(folders[1] / "Notes.md")).empty());
}

// Follows one call through three failures: the first puts it off by 6 hours, the second by 24, and
// the third takes it off the line. Time moves only by the hand clock, so the planned looks have to
// bring about the second and third tries themselves.
TEST_F(OnlineNotesRedoTest, FailedTriesWaitLongerThenStop) {
    const auto folder = waiting(start - 600, false);
    auto service = make();
    // Each failed try sets when the call is due again; the looks planned on the hand clock start
    // the pass that meets the next failure.
    struct Step {
        int64_t tries;
        bool waits;
        std::optional<double> notBefore;
    };
    const std::vector<Step> steps = {
        {1, true, 21600},
        {2, true, 86400},
        {3, false, std::nullopt},
    };
    std::optional<double> planned;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tries);
        replies = {OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}}};
        const auto asked = prompts.size();
        // Only the first step has no look planned, so only that pass is started by hand.
        if (!planned) service->redoWaiting();
        // The longest wait is shorter than a day: looks that find nothing due plan the next one.
        while (planned && prompts.size() == asked) {
            // After the first failure one look of 21600 seconds reaches the due time. After the
            // second, 86400 seconds take four such looks: three find nothing due and plan again,
            // and the fourth sends the request.
            clock.advance(*planned);
            ASSERT_TRUE(waitUntil([&] {
                return !service->isRedoing() && (prompts.size() > asked || service->plannedWait().has_value());
            }));
            planned = service->plannedWait();
        }
        // The pass is over once its look is planned, or none is left to plan.
        ASSERT_TRUE(waitUntil([&] {
            // The request is counted before its result is saved and the next look planned, so the
            // prompt count alone would let the checks run too early. After the third failure the
            // right end state is no look at all.
            return prompts.size() > asked && !service->isRedoing() &&
                   service->plannedWait().has_value() == step.notBefore.has_value();
        }));
        EXPECT_EQ(prompts.size(), asked + 1);
        const auto writer = writerIn(folder);
        ASSERT_TRUE(writer);
        EXPECT_EQ(writer->onlineTries, step.tries);
        EXPECT_EQ(writer->waitsForOnline, step.waits);
        if (step.notBefore) {
            EXPECT_EQ(writer->noNotesYet, NoNotesYet::failed);
            ASSERT_TRUE(writer->notBefore);
            EXPECT_DOUBLE_EQ(writer->notBefore->secondsSince1970, clock.now().secondsSince1970 + *step.notBefore);
            // The due time and the look differ after the second failure: the call is due in 86400
            // seconds, but the look is planned for the longest wait.
            EXPECT_EQ(service->plannedWait(), std::min(*step.notBefore, OnlineNotesService::longestWait));
            EXPECT_TRUE(logged(OnlineNotesEvent::stillWaitingUntil, "failed"));
        } else {
            EXPECT_EQ(writer->notBefore, std::nullopt);
        }
        planned = service->plannedWait();
    }
}

TEST_F(OnlineNotesRedoTest, ATryThatNeverLeftGivesItBackAndEndsThePass) {
    const auto first = waiting(start - 600, false);
    const auto second = waiting(start - 7200, false);
    replies = {OnlineNotes::Reply{OnlineNotes::Reply::Offline{}}};
    auto service = make();
    passOver(*service);
    EXPECT_EQ(prompts.size(), 1u);
    // The request never left, so the try does not count. The older call was not asked about
    // either, as the single prompt shows: being offline would stop it just the same.
    EXPECT_EQ(writerIn(first)->onlineTries, 0);
    EXPECT_TRUE(writerIn(first)->waitsForOnline);
    EXPECT_EQ(writerIn(second)->onlineTries, 0);
}

TEST_F(OnlineNotesRedoTest, AFailureOfACallWithItsOwnNotesStopsItsWaitingAtOnce) {
    const auto folder = waiting(start - 600, true);
    replies = {OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}}};
    auto service = make();
    passOver(*service);
    EXPECT_TRUE(logged(OnlineNotesEvent::failedWrittenLocally, "unavailable"));
    EXPECT_TRUE(logged(OnlineNotesEvent::failedWrittenLocally) || logged(OnlineNotesEvent::nothingHeldUp));
    const auto writer = writerIn(folder);
    // One failure is enough here, whereas a call without notes gets three tries. The call already
    // has a page to show, so it does not stay in line.
    EXPECT_FALSE(writer->waitsForOnline);
    EXPECT_EQ(writer->onlineTries, 1);
    EXPECT_FALSE(read(folder / "Notes.md").empty());
    lines.clear();
    passOver(*service);
    EXPECT_EQ(prompts.size(), 1u);  // no second try
}

TEST_F(OnlineNotesRedoTest, TheRouteStopsOrLeavesThePass) {
    const auto folder = waiting(start - 600, false);
    auto service = make();
    // A missing server or a switched-off setting holds for every call, so the pass stops and the
    // call keeps waiting. A call with too little said concerns only itself: it leaves the line and
    // the pass goes on.
    server = false;
    passOver(*service);
    EXPECT_TRUE(logged(OnlineNotesEvent::writingAgainStopped, "no server in this build"));
    EXPECT_TRUE(writerIn(folder)->waitsForOnline);
    server = true;
    defaults->set(OnlineNotesSetting::defaultsKey, false);
    lines.clear();
    passOver(*service);
    EXPECT_TRUE(logged(OnlineNotesEvent::writingAgainStopped, "switched off in Settings"));
    defaults->set(OnlineNotesSetting::defaultsKey, true);

    // Starts 300 seconds before start and the other call 600, so the pass meets this one first and
    // has to get past it to reach the other.
    auto shortCall = call(start - 300);
    shortCall.segments = {MeetingSegment(MeetingSpeaker::me, 0, 5, "Hi there")};
    const auto shortFolder = save(shortCall);
    MeetingStore(root).saveNotesWriter(MeetingNotesWriter::noNotes(NoNotesYet::offline, Date{start}), shortFolder);
    replies = {notesReply()};
    lines.clear();
    passOver(*service);
    EXPECT_TRUE(logged(OnlineNotesEvent::leftLocal, "too little said"));
    EXPECT_FALSE(writerIn(shortFolder)->waitsForOnline);
    EXPECT_FALSE(writerIn(folder)->waitsForOnline);  // written online after it
    EXPECT_TRUE(prompts.size() == 1u);
}

TEST_F(OnlineNotesRedoTest, RequestsDuringAPassFoldIntoOneMore) {
    waiting(start - 600, false);
    hold = true;
    auto service = make();
    service->redoWaiting();
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    service->redoWaiting();
    service->redoWaiting();
    // An offline reply leaves the call due at once. An unavailable one would put it off for 6
    // hours, and the following pass would have nothing to send.
    answer(OnlineNotes::Reply{OnlineNotes::Reply::Offline{}});
    // The second pass tries the call again, the try having been given back.
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // A request during the second pass gives a third, at once.
    service->redoWaiting();
    answer(OnlineNotes::Reply{OnlineNotes::Reply::Offline{}});
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    answer(OnlineNotes::Reply{OnlineNotes::Reply::Offline{}});
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    // One prompt for the first pass, one for the two requests folded together and one for the
    // request made during the second pass.
    EXPECT_EQ(prompts.size(), 3u);
    EXPECT_EQ(count(OnlineNotesEvent::meetingsWaiting), 3u);
}

TEST_F(OnlineNotesRedoTest, OneRequestAtATimePerCallFolder) {
    const auto folder = waiting(start - 600, false);
    hold = true;
    auto service = make();
    service->redoWaiting();
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    // A single redo of the folder the pass is trying waits for that try.
    redo(*service, folder, false);
    EXPECT_FALSE(redone);
    answer(OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}});
    // The redo's request goes out although the failed try has just put the call off for 6 hours: a
    // redo asked for by hand does not wait for the due time.
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    EXPECT_EQ(prompts.size(), 2u);
    // While the redo's request is out, a pass leaves the folder for later.
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    // Makes the call due again, so that the pass can skip it only because the redo's request is
    // still out, not because of its date.
    clock.advance(21600);
    service->redoWaiting();
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    EXPECT_EQ(prompts.size(), 2u);
    answer(notesReply());
    ASSERT_TRUE(waitUntil([&] { return redone.has_value(); }));
    EXPECT_EQ(redone, (Redo{Redo::Written{}}));
}

TEST_F(OnlineNotesRedoTest, TheLookWaitsBetweenASecondAndSixHours) {
    auto service = make();
    const auto folder = waiting(start - 600, false);
    auto writer = *writerIn(folder);
    // meeting.json keeps whole seconds: the look is half a second away once the clock moved on.
    writer.notBefore = Date{start + 1};
    MeetingStore(root).saveNotesWriter(writer, folder);
    clock.advance(0.5);
    service->planNextLook();
    // Half a second is left until the call is due, but a look is never planned less than a second
    // ahead, so the wait comes out as 1.0.
    ASSERT_TRUE(waitUntil([&] { return service->plannedWait().has_value(); }));
    EXPECT_EQ(service->plannedWait(), 1.0);

    writer.notBefore = Date{start + 3 * 86400};
    MeetingStore(root).saveNotesWriter(writer, folder);
    service->planNextLook();
    // Waits for the value itself, since the earlier look of 1.0 already makes plannedWait
    // non-empty. Three days are cut to the 6-hour limit.
    ASSERT_TRUE(waitUntil([&] { return service->plannedWait() == 21600.0; }));

    // The wake-up asks for a pass, and the pass plans again.
    replies = {OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}}};
    clock.advance(21600);
    // Moving the clock by the planned wait fires the look, which starts the pass with no call to
    // redoWaiting. More than two days still remain, so the next look is again 21600 seconds away.
    EXPECT_TRUE(service->isRedoing());
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing() && service->plannedWait().has_value(); }));
    EXPECT_EQ(service->plannedWait(), 21600.0);
    EXPECT_TRUE(prompts.empty());  // not due yet

    // Nothing waits any more: no look, and the planned one is cancelled.
    MeetingStore(root).saveNotesWriter(OnlineNotesRedo::stopped(writer), folder);
    service->planNextLook();
    ASSERT_TRUE(waitUntil([&] { return !service->plannedWait().has_value(); }));
}

}  // namespace
}  // namespace corvane::test
