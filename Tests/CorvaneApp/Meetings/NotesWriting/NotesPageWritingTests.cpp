/*
 * Sends a made-up call through the writing of its notes page, with canned answers in place of the
 * online service and the local model, and checks the page, notes, writer record and log lines that
 * come back. The online answer is taken first: notes from it end the matter, and the other answers
 * tried here leave the call to the local model. Whole runs go through `run`, at once or on a pool.
 * The later tests leave it aside: they respell words with the help of calls stored on disk, and
 * edit finished text through `StoredNotesRules`.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <mutex>
#include <set>
#include <thread>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/MeetingKnownWords.hpp"
#include "CorvaneApp/Meetings/NotesWriting/NotesPageWriting.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

using Online = NotesPageWriting::Online;
using Reason = OnlineNotesRoute::Reason;
using Why = MeetingNotesWriter::ThisComputerWhy;
using Outcome = CallNotesSummarizer::Outcome;

// Serves both as the end of the call and as the time the notes are written. A wait of one hour
// from it shows up in the log as 2026-06-03T16:00:00Z.
constexpr double at = 1780498800;

// A ten-minute call with a single line of eight words. That is enough for the routes, but the
// tests that look for the reason on the page add twelve longer lines first.
MeetingRecord call() {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = Date{at - 600};
    record.endedAt = Date{at};
    record.languages = {"en_US"};
    record.segments = {MeetingSegment(MeetingSpeaker::me, 1, 20, "We agreed to send the draft on Friday.")};
    return record;
}

// With an empty `summary` the notes count as empty, although "Weekly sync" is still set. The tests
// use that to see how empty notes from the online service and from the local model are treated.
MeetingNotes notesWith(const std::string& summary) {
    return MeetingNotes(summary, {}, {}, {}, {}, {}, std::string("Weekly sync"), {}, {});
}

// What one run gave: the finished result, the log lines in order, and how often the local model
// was asked.
struct Run {
    WrittenNotes written;
    std::vector<std::string> lines;
    int summarized = 0;
};

// Takes one call through `notesPage`. An answer left out leaves its service unset, which is not
// the same as a service that says no: no `online` stands for having no online client, and no
// `outcome` for having no local model. Without `aside` the callbacks run before `notesPage`
// returns, so `done` can be checked straight away.
Run run(std::optional<Online> online, std::optional<Outcome> outcome, MeetingRecord record = call(),
        std::function<bool(const std::string&)> canRead = {}, std::optional<std::string> address = {},
        BlockingWork::Aside aside = {}) {
    // Shared with the callbacks, which keep their own hold on it while they write the lines, the
    // count and the result.
    auto result = std::make_shared<Run>();
    NotesPageWriting::Services services;
    if (online)
        services.online = [online](const MeetingRecord&, const NotesPageWriting::Log&,
                                   std::function<void(Online)> done) { done(*online); };
    if (outcome)
        services.summarize = [outcome, result](const MeetingRecord&, bool withSecondLook, const NotesPageWriting::Log&,
                                               std::function<void(Outcome)> done) {
            // Checked in each run that reaches the local model: the page writing has to ask for
            // the second look.
            EXPECT_TRUE(withSecondLook);
            ++result->summarized;
            done(*outcome);
        };
    services.canRead = std::move(canRead);
    services.now = [] { return Date{at}; };
    // Left unset when no address is given, so the run has no model address to name in its
    // messages.
    if (address) services.modelAddress = [address] { return address; };
    services.aside = aside;
    bool done = false;
    NotesPageWriting::notesPage(
        record, [result](const std::string& line) { result->lines.push_back(line); }, services,
        [result, &done](WrittenNotes written) {
            result->written = std::move(written);
            done = true;
        });
    // Handed aside, the page comes back on a later turn of the main thread.
    if (aside)
        EXPECT_TRUE(waitUntil([&] { return done; }));
    else
        EXPECT_TRUE(done);
    return *result;
}

// `routed` turns the online answer into the writer record for notes made on this computer. Being
// offline is the one reason here that makes the page wait for online notes. A failed service is
// recorded as down but does not wait at this step; that comes later, if the local model gives
// nothing either.
TEST(NotesPageRoute, EachOnlineAnswerGivesItsWriterRecord) {
    struct Row {
        Online answer;
        std::optional<bool> waits;  // none: no writer record
        std::optional<Why> why;
    };
    const std::vector<Row> rows = {
        {Online{Online::Local{Reason::hiddenSwitchOff}}, std::nullopt, std::nullopt},
        {Online{Online::Local{Reason::offline}}, true, Why::offline},
        {Online{Online::Local{Reason::settingOff}}, false, Why::setting},
        {Online{Online::Local{Reason::noToken}}, false, Why::other},
        {Online{Online::Local{Reason::noServer}}, false, Why::other},
        {Online{Online::Local{Reason::tooShort}}, false, Why::other},
        {Online{Online::Local{Reason::tooLong}}, false, Why::other},
        {Online{Online::Failed{}}, false, Why::serviceDown},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto routed = NotesPageWriting::routed(rows[i].answer, Date{at});
        ASSERT_EQ(routed.writer.has_value(), rows[i].waits.has_value());
        // The hidden switch leaves no writer record, so there is nothing more to compare, and the
        // checks below would read an empty optional.
        if (!routed.writer) continue;
        EXPECT_EQ(routed.writer->place, MeetingNotesWriter::Place::thisComputer);
        EXPECT_EQ(routed.writer->waitsForOnline, *rows[i].waits);
        EXPECT_EQ(routed.writer->why, rows[i].why);
        EXPECT_EQ(routed.writer->writtenAt, Date{at});
    }
}

TEST(NotesPageRoute, OnlineNotesAreKeptEvenEmptyAndTheLocalModelNeverRuns) {
    // The local model is given notes of its own, so a wrong turn would show twice: in the count
    // and in the summary. Empty online notes are kept as they are, while empty notes from the
    // local model are dropped in the next test.
    const auto result = run(Online{Online::Written{notesWith(""), std::string("gpt-4.1")}},
                            Outcome{Outcome::Notes{notesWith("Local.")}});
    EXPECT_EQ(result.summarized, 0);
    ASSERT_TRUE(result.written.notes);
    EXPECT_TRUE(result.written.notes->isEmpty());
    ASSERT_TRUE(result.written.writer);
    EXPECT_EQ(result.written.writer->place, MeetingNotesWriter::Place::online);
    EXPECT_EQ(result.written.writer->model, std::optional<std::string>("gpt-4.1"));
}

TEST(NotesPageRoute, TheLocalModelsOutcomesEachEndInAPage) {
    struct Row {
        std::optional<Online> online;
        Outcome outcome;
        bool hasNotes;
        std::vector<std::string> lines;
        // Set when the page has no notes but still waits for the online service. That takes both a
        // missing local model and an online answer worth waiting for: offline or failed, but not a
        // setting that is off.
        std::optional<MeetingNotesWriter::NoNotesYet> noNotesYet;
    };
    // When no local model is ready, the log gives the model's own message, or the fallback
    // sentence if it has none. A second line follows only in the two rows that wait, and the
    // failed one also names the time before which the service is not asked again.
    const std::vector<Row> rows = {
        // No online client at all: kept here as with no server.
        {std::nullopt, Outcome{Outcome::Notes{notesWith("We agreed.")}}, true, {}, std::nullopt},
        {std::nullopt, Outcome{Outcome::Notes{notesWith("")}}, false, {}, std::nullopt},
        {std::nullopt,
         Outcome{Outcome::Unavailable{"Too little was said."}},
         false,
         {"summary: none \u2014 Too little was said."},
         std::nullopt},
        {Online{Online::Failed{}},
         Outcome{Outcome::NoModel{ModelAvailability::modelNotReady()}},
         false,
         {"summary: none \u2014 " + ModelAvailability::modelNotReady()
                                        .message(NotesPageWriting::feature)
                                        .value_or(std::string(NotesPageWriting::fallbackSentence)),
          "notes online: waiting, failed until 2026-06-03T16:00:00Z"},
         MeetingNotesWriter::NoNotesYet::failed},
        {Online{Online::Local{Reason::offline}},
         Outcome{Outcome::NoModel{ModelAvailability::unknown("x")}},
         false,
         {"summary: none \u2014 " + ModelAvailability::unknown("x")
                                        .message(NotesPageWriting::feature)
                                        .value_or(std::string(NotesPageWriting::fallbackSentence)),
          "notes online: waiting, offline"},
         MeetingNotesWriter::NoNotesYet::offline},
        {Online{Online::Local{Reason::settingOff}},
         Outcome{Outcome::NoModel{ModelAvailability::unknown("x")}},
         false,
         {"summary: none \u2014 " + ModelAvailability::unknown("x")
                                        .message(NotesPageWriting::feature)
                                        .value_or(std::string(NotesPageWriting::fallbackSentence))},
         std::nullopt},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto result = run(rows[i].online, rows[i].outcome);
        EXPECT_EQ(result.summarized, 1);
        EXPECT_EQ(result.written.notes.has_value(), rows[i].hasNotes);
        EXPECT_FALSE(result.written.page.empty());
        EXPECT_EQ(result.lines, rows[i].lines);
        ASSERT_TRUE(result.written.writer);
        EXPECT_EQ(result.written.writer->noNotesYet, rows[i].noNotesYet);
        if (rows[i].noNotesYet == MeetingNotesWriter::NoNotesYet::failed) {
            // A failed service gets an hour's rest: written at 15:00, not before 16:00. The
            // offline row logs no such time.
            EXPECT_EQ(result.written.writer->notBefore, Date{at + 3600});
        }
    }
}

// Handed to the pool, the lines the notes are written from and the page are worked out on another
// thread, and every outcome gives the page, notes, writer and log it gives at once.
TEST(NotesPageRoute, OnThePoolEachOutcomeGivesWhatItGivesAtOnce) {
    ensureApplication();
    // Guards `threads`, which pool threads fill and this thread reads at the end.
    std::mutex lock;
    std::set<std::thread::id> threads;
    // Passes the work on to the real pool, noting on the way which thread ran it. The lock is let
    // go before `work` is called, so a long piece of work does not hold up another one. The
    // references stay good because `run` waits for the page before it returns.
    const BlockingWork::Aside pool = [&](BlockingWork::Work work) {
        BlockingWork::onPool()([&, work = std::move(work)] {
            {
                std::lock_guard hold(lock);
                threads.insert(std::this_thread::get_id());
            }
            return work();
        });
    };
    const std::string address = "http://127.0.0.1:8080";
    // Covers both ways the page can come about, notes and no notes, for the online service and the
    // local model, and ends with neither of them set.
    const std::vector<std::pair<std::optional<Online>, std::optional<Outcome>>> rows = {
        {std::nullopt, Outcome{Outcome::Notes{notesWith("We agreed.")}}},
        {std::nullopt, Outcome{Outcome::Unavailable{"Too little was said."}}},
        {Online{Online::Failed{}}, Outcome{Outcome::NoModel{ModelAvailability::modelNotReady()}}},
        {Online{Online::Local{Reason::noServer}}, Outcome{Outcome::NoModel{ModelAvailability::unknown("x")}}},
        {Online{Online::Written{notesWith("Written online."), std::string("gpt-4.1")}}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The same input goes through twice, and the run done at once serves as the expected
        // value. Any difference comes from the handing over, not from the case.
        const auto atOnce = run(rows[i].first, rows[i].second, call(), {}, address);
        const auto onPool = run(rows[i].first, rows[i].second, call(), {}, address, pool);
        EXPECT_FALSE(onPool.written.page.empty());
        EXPECT_EQ(onPool.written, atOnce.written);
        EXPECT_EQ(onPool.lines, atOnce.lines);
        EXPECT_EQ(onPool.summarized, atOnce.summarized);
    }
    std::lock_guard hold(lock);
    // Without this, the next check would also pass if nothing had gone through the pool.
    EXPECT_FALSE(threads.empty());
    EXPECT_FALSE(threads.contains(std::this_thread::get_id())) << "none of the work ran on the main thread";
}

// A model set at an address that gave no notes is named with its address, and the notes count as
// not written; a model switched off and notes that wait for the online service do not.
TEST(NotesPageRoute, ASetModelThatGaveNoNotesIsNamed) {
    const std::string address = "http://127.0.0.1:8080";
    const std::string silent = "the local model at " + address + " did not answer.";
    const std::string useless = "the local model at " + address + " gave no usable notes.";
    const std::string stalled = "the local model at " + address + " stopped answering.";
    struct Row {
        std::optional<Online> online;
        Outcome outcome;
        std::optional<std::string> address;
        std::optional<std::string> notWritten;  // the reason after "Notes could not be written: "
    };
    // The flags after the text of `Unavailable` choose the message. In order they mean that the
    // model did not answer, that the person stopped the notes, that the answer was too large, and
    // that the model went quiet midway. With none set, the model answered but gave nothing usable.
    // The text itself is not repeated once an address is named.
    const std::vector<Row> rows = {
        {std::nullopt, Outcome{Outcome::NoModel{ModelAvailability::unknown("Connection refused")}}, address, silent},
        {std::nullopt, Outcome{Outcome::Unavailable{"the model couldn't write them.", true}}, address, silent},
        {std::nullopt, Outcome{Outcome::Unavailable{"the model couldn't write them.", false}}, address, useless},
        {std::nullopt, Outcome{Outcome::Unavailable{"nothing in the call stood out to the model."}}, address, useless},
        {std::nullopt, Outcome{Outcome::Unavailable{"the model couldn't write them.", false, false, true}}, address,
         "the local model at " + address + " sent an answer too large to read."},
        // It answered, then went quiet: a stall of the server, not the model's word on the call.
        {std::nullopt, Outcome{Outcome::Unavailable{"the local model stopped answering.", false, false, false, true}},
         address, stalled},
        {std::nullopt, Outcome{Outcome::NoModel{ModelAvailability::unknown("Connection refused")}}, std::nullopt,
         std::nullopt},
        {std::nullopt, Outcome{Outcome::NoModel{ModelAvailability::needsOnDeviceModel()}}, address, std::nullopt},
        {Online{Online::Local{Reason::offline}}, Outcome{Outcome::NoModel{ModelAvailability::unknown("x")}}, address,
         std::nullopt},
        {std::nullopt, Outcome{Outcome::Notes{notesWith("We agreed.")}}, address, std::nullopt},
    };
    // Enough said for notes: the page tells why there are none.
    MeetingRecord said = call();
    // Twelve lines of 13 words, one every ten seconds from 30 to 148, which adds 156 words to the
    // call.
    for (int i = 0; i < 12; ++i)
        said.segments.emplace_back(MeetingSpeaker::them, 30.0 + 10 * i, 38.0 + 10 * i,
                                   "The tiles come on Monday and the plumber fits the sink after that.");
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto result = run(rows[i].online, rows[i].outcome, said, {}, rows[i].address);
        // Nothing to blame on the model. The value is read for the message only when the check
        // fails, and then there is one.
        if (!rows[i].notWritten) {
            EXPECT_FALSE(result.written.notWritten) << *result.written.notWritten;
            continue;
        }
        ASSERT_TRUE(result.written.notWritten);
        EXPECT_EQ(*result.written.notWritten, "Notes could not be written: " + *rows[i].notWritten);
        // The same reason has to stand in two places with different openings: in `notWritten` and
        // on the page itself.
        EXPECT_NE(result.written.page.find("No summary this time: " + *rows[i].notWritten), std::string::npos)
            << result.written.page;
        EXPECT_FALSE(result.written.notes);
        if (*rows[i].notWritten == stalled) {
            EXPECT_EQ(result.lines.front(), "summary: none \u2014 " + stalled);
            // "stood out" belongs to the message for a model that found nothing in the call. A
            // stall must not be logged as such a finding.
            for (const auto& line : result.lines) EXPECT_EQ(line.find("stood out"), std::string::npos) << line;
        }
    }
}

// Notes the person stopped count as not written, whether a model address is set or not: the page
// and the island say they were stopped, and no address is blamed.
TEST(NotesPageRoute, AStoppedRunCountsAsNotWritten) {
    MeetingRecord said = call();
    for (int i = 0; i < 12; ++i)
        said.segments.emplace_back(MeetingSpeaker::them, 30.0 + 10 * i, 38.0 + 10 * i,
                                   "The tiles come on Monday and the plumber fits the sink after that.");
    // Run with and without an address, because elsewhere an address changes the message. A stop by
    // the person comes first and gives the same sentence both times.
    for (const auto& address : std::vector<std::optional<std::string>>{"http://127.0.0.1:8080", std::nullopt}) {
        SCOPED_TRACE(address.value_or("no address"));
        const auto result =
            run(std::nullopt, Outcome{Outcome::Unavailable{"Notes were stopped.", false, true}}, said, {}, address);
        ASSERT_TRUE(result.written.notWritten);
        EXPECT_EQ(*result.written.notWritten, "Notes were stopped before they were written.");
        EXPECT_NE(result.written.page.find("No summary this time: the notes were stopped before they were written."),
                  std::string::npos)
            << result.written.page;
        EXPECT_EQ(result.written.page.find("127.0.0.1"), std::string::npos);
        EXPECT_FALSE(result.written.notes);
    }
}

TEST(NotesPageRoute, WithoutAnyLocalModelThePageSaysWhy) {
    // With both services unset there is still a page with a heading, and one log line that gives
    // the reason.
    const auto result = run(std::nullopt, std::nullopt);
    EXPECT_FALSE(result.written.notes);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_TRUE(result.lines[0].starts_with("summary: none \u2014 "));
    EXPECT_NE(result.written.page.find("#"), std::string::npos);
}

TEST(NotesPageRoute, ALanguageTheModelCannotReadIsNamedInTheLog) {
    auto record = call();
    // The other side's language stands in the list, in a listening and behind a line of its own,
    // while the reader below accepts only languages that begin with "en". The notes are then
    // written in en_US and ca_ES is named as unreadable.
    record.languages = {"en_US", "ca_ES"};
    record.listenings = {MeetingListening{MeetingSpeaker::them, 0, "ca_ES"}};
    record.segments.push_back(MeetingSegment(MeetingSpeaker::them, 21, 30, "Bon dia a tothom."));
    const auto result = run(std::nullopt, Outcome{Outcome::Notes{notesWith("We agreed.")}}, record,
                            [](const std::string& language) { return language.starts_with("en"); });
    ASSERT_FALSE(result.lines.empty());
    EXPECT_TRUE(result.lines[0].starts_with("summary: written in en_US"));
    EXPECT_NE(result.lines[0].find(", unreadable ca_ES"), std::string::npos);
    // A call all of whose languages are read logs nothing of the kind.
    EXPECT_TRUE(run(std::nullopt, Outcome{Outcome::Notes{notesWith("We agreed.")}}).lines.empty());
}

TEST(NotesKnownWords, OnlyTheFirstFiftyStoredCallsFeedTheKnownWords) {
    ensureApplication();
    TemporaryHome home;
    const MeetingStore store(home.root() / "Meetings");
    std::filesystem::create_directories(store.root);
    // Five calls more than are read, one a day going back from `at`, each with a name of its own.
    // The check below is on how many come back, not on which.
    for (int i = 0; i < 55; ++i) {
        MeetingRecord record = call();
        record.startedAt = Date{at - 86400.0 * (i + 1)};
        record.names = {MeetingVoiceName{0, "Name" + std::to_string(i), false}};
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
    }
    EXPECT_EQ(NotesPageWriting::earlier(store).size(), NotesPageWriting::earlierCalls);

    MeetingRecord heard = call();
    heard.segments = {MeetingSegment(MeetingSpeaker::them, 1, 5, "we flew to zan zibar")};
    std::vector<std::string> lines;
    std::optional<MeetingRecord> respelled;
    // The answer comes later through the last callback, which writes to locals of this test, so
    // the wait has to succeed before they are read. The typed word "Zanzibar" is matched to the
    // two words "zan zibar" that were heard.
    NotesPageWriting::respell(
        heard, {"Zanzibar"}, store, [&](const std::string& line) { lines.push_back(line); }, nullptr,
        [&](MeetingRecord record) { respelled = std::move(record); });
    ASSERT_TRUE(waitUntil([&] { return respelled.has_value(); }));
    EXPECT_NE(respelled->segments[0].text.find("Zanzibar"), std::string::npos);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("words: 1 line(s) respelled, 1 typed, "));

    // Nothing typed, named or invited: nothing respelled and nothing logged.
    lines.clear();
    MeetingRecord plain = call();
    NotesPageWriting::respellWith(plain, {}, {}, [&](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(lines.empty());
}

TEST(NotesPageRules, OnlyWholeWordsAreReplaced) {
    const StoredNotesRules rules;
    MeetingRecord record = call();
    record.names = {MeetingVoiceName{1, "Ana", false}};
    // "Person 1" is also the beginning of "Person 12", so a plain text search would turn that into
    // "Ana2".
    EXPECT_EQ(rules.applyNames("Person 1 and Person 12 agreed.", record), "Ana and Person 12 agreed.");
    record.segments = {MeetingSegment(MeetingSpeaker::them, 1, 5, "ana ate a banana with ana")};
    // The result counts lines, not words: two words change in the one line and the answer is 1.
    // The "ana" inside "banana" stays, and the record is changed in place.
    EXPECT_EQ(rules.useWord("Ana", {"ana"}, record), 1);
    EXPECT_EQ(record.segments[0].text, "Ana ate a banana with Ana");
    const std::string page =
        "## Summary\n\nWe flew to zan zibar.\n\n## Check these words\n\n- **Zanzibar** \u2014 heard as "
        "\u201czan zibar\u201d\n";
    // The answered word leaves its section, and the emptied section goes with it.
    EXPECT_EQ(rules.answer(page, "Zanzibar", {"zan zibar"}, true, std::nullopt),
              "## Summary\n\nWe flew to Zanzibar.\n");
    // Turning the word down leaves the text as it was heard, but the question is still answered,
    // so its section goes here too.
    EXPECT_EQ(rules.answer(page, "Zanzibar", {"zan zibar"}, false, std::nullopt),
              "## Summary\n\nWe flew to zan zibar.\n");
}

// The voice marked as the person reads "You" in the page; the unnumbered voice of a room is named
// where it owns an item, and a call that is not in the room keeps its "Someone".
TEST(NotesPageRules, NamesReachYouAndTheOwnerOfARoomsOneVoice) {
    const StoredNotesRules rules;
    // Holds the words a rename could wrongly touch: "Laura" inside a task, and "Someone" once as
    // the owner after the dash and once in plain prose. Only the owner may change.
    const std::string page = "- [ ] Ask Laura \u2014 Person 1 \u00b7 19:29\n- [ ] Call \u2014 Someone\nSomeone rang.\n";
    struct Case {
        const char* what;
        bool inPerson;
        // Number, name, and whether the voice is the person. Number 1 is the voice written as
        // "Person 1", and 0 is the unnumbered one written as "Someone". A voice marked as the
        // person reads "You" even with an empty name.
        std::vector<MeetingVoiceName> names;
        // Null means the page must come back unchanged. It is tested before a string is made from
        // it, because a `std::string` cannot be built from a null pointer.
        const char* expected;
    };
    const Case cases[] = {
        {"you in the room",
         true,
         {{1, "", true}},
         "- [ ] Ask Laura \u2014 You \u00b7 19:29\n- [ ] Call \u2014 Someone\nSomeone rang.\n"},
        {"the room's one voice named",
         true,
         {{0, "Laura", false}},
         "- [ ] Ask Laura \u2014 Person 1 \u00b7 19:29\n- [ ] Call \u2014 Laura\nSomeone rang.\n"},
        {"the room's one voice is you",
         true,
         {{0, "", true}},
         "- [ ] Ask Laura \u2014 Person 1 \u00b7 19:29\n- [ ] Call \u2014 You\nSomeone rang.\n"},
        {"a call keeps its Someone", false, {{0, "Laura", false}}, nullptr},
        {"no names", true, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeetingRecord record = call();
        // The app id is what makes the call a meeting in a room. Without this the record keeps the
        // id set in `call()`, and the name for voice 0 is not applied.
        if (c.inPerson) record.appId = std::string(OngoingCall::inPersonAppId);
        record.names = c.names;
        EXPECT_EQ(rules.applyNames(page, record), c.expected ? std::string(c.expected) : page);
    }
}

}  // namespace
}  // namespace corvane::test
