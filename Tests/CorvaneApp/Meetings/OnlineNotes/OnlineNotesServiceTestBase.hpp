/*
 * Gives the online notes tests a service that runs without a network. make() wires the fixture's
 * members into the service by pointer and by capture, so a test steers it by changing those
 * members, even after the service exists. Each request is recorded in prompts, tokens and
 * endpoints, and its reply comes from replies or, while hold is set, from a later answer(). Calls
 * are put on disk through the real MeetingStore, and the outcome is read back from lines or from
 * the saved record. A service must not outlive its fixture, because it keeps pointers into it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesEvents.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesService.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/LogEvents.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

// One service over a temporary home: a hand clock, its own settings and Meetings folder, the
// meetings log kept as lines, and a transport that answers from a script on a later turn of the
// event loop (or holds its answers until the test lets them go).
class OnlineNotesServiceTest : public ::testing::Test {
protected:
    static constexpr double start = 1780498800;  // 2026-06-03 15:00 UTC

    void SetUp() override {
        // The scripted transport posts its replies to the application object, so that object has
        // to exist before a service sends anything.
        ensureApplication();
        root = home.root() / "Meetings";
        std::filesystem::create_directories(root);
        defaults = std::make_unique<DefaultsStore>(home.root() / "config" / "defaults.json");
        // The person has chosen to have notes written online; the tests of that choice undo it.
        defaults->set(OnlineNotesSetting::defaultsKey, true);
    }

    // Each service starts with fresh state of its own but shares the folder, settings, clock and
    // log of the others made in the same test.
    std::unique_ptr<OnlineNotesService> make() {
        OnlineNotesService::Services given;
        given.defaults = defaults.get();
        given.clock = &clock;
        given.storeRoot = root;
        given.log = [this](const std::string& line) { lines.push_back(line); };
        given.transport = [this](const std::string& prompt, const std::string& endpoint, const std::string& token,
                                 std::function<void(OnlineNotes::Reply)> done) {
            prompts.push_back(prompt);
            tokens.push_back(token);
            endpoints.push_back(endpoint);
            // Parks the answer and leaves at once, so a scripted reply is not used up while hold
            // is set.
            if (hold) return held.push_back(std::move(done));
            // With the script used up, a request is answered as Unavailable, so the service still
            // gets a reply and its caller does not wait for nothing.
            OnlineNotes::Reply reply{OnlineNotes::Reply::Unavailable{}};
            if (!replies.empty()) {
                reply = replies.front();
                replies.pop_front();
            }
            // Queued, so done runs after this function has returned and the service is not called
            // back from inside its own send. The closure owns done and a copy of reply because
            // both locals are gone by then.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = std::move(done), reply] { done(reply); }, Qt::QueuedConnection);
        };
        auto service = std::make_unique<OnlineNotesService>(std::move(given));
        // Both are read again each time the service asks, which lets a test take the credential or
        // the server away after make().
        service->access = [this] { return access; };
        service->hasServer = [this] { return server; };
        return service;
    }

    // Lets the first held answer go.
    void answer(OnlineNotes::Reply reply) {
        ASSERT_FALSE(held.empty());
        // Taken out of the queue before it runs: done may lead the service to send again, and that
        // would push into held while its front element was still in use.
        auto done = std::move(held.front());
        held.erase(held.begin());
        done(std::move(reply));
    }

    // A finished call of a few dozen words, two sides taking turns.
    static MeetingRecord call(double at) {
        // The four segments hold 37 words, more than the nineteen that are turned down as too
        // little. They are numbered from one, so S3 is the tomato seedlings, which start 40
        // seconds in, and S2 is the Saturday opening. Tests that check sources or the line count
        // depend on this order.
        MeetingRecord record;
        record.appId = "us.zoom.xos";
        record.appName = "Zoom";
        record.startedAt = Date{at};
        record.endedAt = Date{at + 600};
        record.segments = {
            MeetingSegment(MeetingSpeaker::me, 0, 20, "Welcome everyone, today we plan the community garden season"),
            MeetingSegment(MeetingSpeaker::them, 20, 40, "We agreed to open the garden on Saturdays from nine"),
            MeetingSegment(MeetingSpeaker::me, 40, 60, "I will order the tomato seedlings by Monday morning"),
            MeetingSegment(MeetingSpeaker::them, 60, 80, "The compost heap moves behind the shed next week"),
        };
        return record;
    }

    std::filesystem::path save(const MeetingRecord& record) {
        const MeetingStore store(root);
        const auto folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
        return folder;
    }

    // A call waiting for online notes: without notes of its own, or with a page written here.
    std::filesystem::path waiting(double at, bool ownNotes, int64_t tries = 0) {
        // Both kinds of writer are dated at the call's end, 600 seconds after at, and carry the
        // given number of earlier online tries. Only a call with its own notes gets a Notes.md.
        auto record = call(at);
        const auto folder = save(record);
        const MeetingStore store(root);
        auto writer = ownNotes ? MeetingNotesWriter::thisComputer(Date{at + 600}, true)
                               : MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::offline, Date{at + 600});
        writer.onlineTries = tries;
        if (ownNotes) {
            MeetingNotes notes;
            notes.summary = "The garden opens on Saturdays.";
            notes.todos = {{"Order the tomato seedlings", "You", {3}, 40.0, std::nullopt}};
            std::ofstream(folder / "Notes.md")
                << MeetingFiles::notesPage(record, notes, std::nullopt, std::nullopt, writer, std::nullopt, {}, "UTC");
        }
        // The page's stream was a temporary, closed at the end of its statement, so Notes.md is
        // complete before the writer is saved beside it.
        store.saveNotesWriter(writer, folder);
        return folder;
    }

    // Reads from disk through a new store, so it sees what was saved and not what a service holds
    // in memory. Empty means either no readable record or a record without a writer.
    std::optional<MeetingNotesWriter> writerIn(const std::filesystem::path& folder) const {
        const auto record = MeetingStore(root).loadRecord(folder);
        return record ? record->notesWriter : std::nullopt;
    }

    // The title is pasted into the JSON as it stands, so it must not contain quotes or
    // backslashes. Sources come once as a plain string and once as a list, which puts both forms
    // through the reader.
    static OnlineNotes::Reply notesReply(std::optional<std::string> model = "gemini-2.5-flash",
                                         std::string title = "Garden season") {
        const std::string text = R"({"summary":"The garden season is planned.","title":")" + title +
                                 R"(","todos":[{"task":"Order the tomato seedlings","owners":"You","sources":"S3"}],)"
                                 R"("topics":[{"title":"Opening days","gist":"When it opens.","points":[)"
                                 R"({"text":"Open on Saturdays from nine","decision":true,"sources":["S2"]}]}]})";
        return OnlineNotes::Reply{OnlineNotes::Reply::Notes{text, std::move(model)}};
    }

    // Counts lines, not occurrences: a line that contains the part twice counts once.
    size_t count(const std::string& part) const {
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }
    bool logged(const std::string& part) const { return count(part) > 0; }
    template <test::LogEvent Event, typename... Details>
    size_t count(Event event, const Details&... details) const {
        return test::countEventLines(lines, event, details...);
    }
    template <test::LogEvent Event, typename... Details>
    bool logged(Event event, const Details&... details) const {
        return count(event, details...) > 0;
    }

public:
    // Public because the case tables reach these members through a reference to the fixture class,
    // which protected access would refuse inside a TEST_F body. home comes first so that it is
    // destroyed after the settings store that lives under it.
    TemporaryHome home;
    std::filesystem::path root;
    std::unique_ptr<DefaultsStore> defaults;
    HandClock clock{Date{start}};
    std::vector<std::string> lines;
    // One entry each per request, at the same index as long as a test clears them together.
    std::vector<std::string> prompts, tokens, endpoints;
    std::deque<OnlineNotes::Reply> replies;
    bool hold = false;
    std::vector<std::function<void(OnlineNotes::Reply)>> held;
    std::optional<OnlineNotesService::Access> access = OnlineNotesService::Access{"https://notes.test/v1", "tok-123"};
    bool server = true;
};

}  // namespace corvane::test
