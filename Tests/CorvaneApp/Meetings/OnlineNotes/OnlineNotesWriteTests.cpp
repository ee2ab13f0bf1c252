// One call's notes online: the route's reasons, the outcomes of the one request, and the offer.
#include "OnlineNotesServiceTestBase.hpp"

namespace corvane::test {
namespace {

using Attempt = OnlineNotesService::Attempt;
using Reason = OnlineNotesRoute::Reason;

class OnlineNotesWriteTest : public OnlineNotesServiceTest {
protected:
    // Runs one write to its end and returns the attempt, or empty with a recorded failure if none
    // came in time. The log of this write goes into the same lines as the service's own log, so a
    // test sees both in the order they happened.
    std::optional<Attempt> write(OnlineNotesService& service, const MeetingRecord& record) {
        std::optional<Attempt> got;
        service.write(
            record, [this](const std::string& line) { lines.push_back(line); },
            [&](Attempt attempt) { got = std::move(attempt); });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got;
    }
};

TEST_F(OnlineNotesWriteTest, EachReasonKeepsTheNotesHereWithItsLine) {
    struct Case {
        const char* name;
        std::function<void(OnlineNotesWriteTest&, MeetingRecord&, OnlineNotesService&)> arrange;
        Reason reason;
        // Empty means that nothing at all may be logged, which holds for the hidden switch alone.
        std::optional<std::string> line;
        // Whether the call's text had to be read (the online prompt built) to know.
        bool prompted = false;
    };
    // The first four reasons are known from settings, credential and server, so the call's text is
    // left unread. The last three come up only after the prompt has been built, though it is still
    // not sent.
    const std::vector<Case> cases = {
        {"hidden switch off",
         [](OnlineNotesWriteTest& t, MeetingRecord&, OnlineNotesService&) {
             t.defaults->set(OnlineNotesSetting::hiddenSwitchKey, false);
         },
         Reason::hiddenSwitchOff, std::nullopt},
        {"setting off",
         [](OnlineNotesWriteTest& t, MeetingRecord&, OnlineNotesService&) {
             t.defaults->set(OnlineNotesSetting::defaultsKey, false);
         },
         Reason::settingOff, "notes online: no, switched off in Settings"},
        {"no credential", [](OnlineNotesWriteTest& t, MeetingRecord&, OnlineNotesService&) { t.access.reset(); },
         Reason::noToken, "notes online: no, no credential"},
        {"no server", [](OnlineNotesWriteTest& t, MeetingRecord&, OnlineNotesService&) { t.server = false; },
         Reason::noServer, "notes online: no, no server in this build"},
        {"nineteen words",
         [](OnlineNotesWriteTest&, MeetingRecord& record, OnlineNotesService&) {
             // Replaces the segments of call() instead of adding to them, so exactly nineteen
             // words are left.
             record.segments = {MeetingSegment(MeetingSpeaker::me, 0, 9,
                                               "one two three four five six seven eight nine ten eleven twelve "
                                               "thirteen fourteen fifteen sixteen seventeen eighteen nineteen")};
         },
         Reason::tooShort, "notes online: no, too little said", true},
        {"too long",
         [](OnlineNotesWriteTest&, MeetingRecord& record, OnlineNotesService&) {
             // Each round adds 7 characters, so the loop stops after 57143 words at 400001
             // characters. They are added to the ordinary segments, which puts the call past what
             // may be sent.
             std::string words;
             while (words.size() < 400000) words += "garden ";
             record.segments.push_back(MeetingSegment(MeetingSpeaker::them, 90, 99, words));
         },
         Reason::tooLong, "notes online: no, too long to send", true},
        {"offline",
         [](OnlineNotesWriteTest&, MeetingRecord&, OnlineNotesService& service) {
             // The watcher has to be in place before start(), which hands it the update function.
             // It reports no network at once, so the service already knows it is offline when the
             // write begins.
             service.watchPath = [](std::function<void(bool)> update) { update(false); };
             service.start();
         },
         Reason::offline, "notes online: no, offline", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed, not set to true: a missing value counts as switched on, which is the state
        // people normally have.
        defaults->remove(OnlineNotesSetting::hiddenSwitchKey);
        defaults->set(OnlineNotesSetting::defaultsKey, true);
        access = OnlineNotesService::Access{"https://notes.test/v1", "tok-123"};
        server = true;
        lines.clear();
        prompts.clear();
        // A new service for each case keeps promptsBuilt() starting at zero. It can be made before
        // arrange runs because it reads settings, access and server at the time of the write.
        auto service = make();
        auto record = call(start);
        c.arrange(*this, record, *service);
        const auto got = write(*service, record);
        EXPECT_EQ(got, (Attempt{Attempt::Local{c.reason}}));
        // The prompt may have been built for measuring, but the transport was not called.
        EXPECT_TRUE(prompts.empty());
        EXPECT_EQ(service->promptsBuilt(), c.prompted ? 1 : 0);
        if (c.line)
            EXPECT_EQ(lines, (std::vector<std::string>{*c.line}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(OnlineNotesWriteTest, EachReplyBecomesAnAttemptWithItsLine) {
    struct Case {
        const char* name;
        OnlineNotes::Reply reply;
        // With both this and localOffline false, the attempt is expected to be Failed.
        bool written;
        bool localOffline;
        // A fragment that may stand anywhere in a logged line, which leaves out the parts that
        // vary, such as the seconds taken.
        std::string line;
    };
    // Two of these answers arrive and still give no notes: one parses but has nothing in it, the
    // other is not JSON. For the latter the log gives only the length, 13 units for "no notes
    // here", and not the text itself.
    const std::vector<Case> cases = {
        {"notes", notesReply(), true, false, "notes online: gemini-2.5-flash in "},
        {"no model", notesReply(std::nullopt), true, false, "notes online: model unnamed in "},
        {"no title", notesReply("m", ""), true, false, ", no title"},
        {"empty notes", OnlineNotes::Reply{OnlineNotes::Reply::Notes{R"({"summary":"","todos":[]})", "m"}}, false,
         false, "notes online: nothing held up, written on this computer"},
        {"unreadable", OnlineNotes::Reply{OnlineNotes::Reply::Notes{"no notes here", "m"}}, false, false,
         "notes online: answer unreadable (13 units) in "},
        {"token refused", OnlineNotes::Reply{OnlineNotes::Reply::BadToken{}}, false, false,
         "notes online: token refused in "},
        {"too large", OnlineNotes::Reply{OnlineNotes::Reply::TooLarge{}}, false, false, "notes online: too large in "},
        {"unavailable", OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}}, false, false,
         "s, written on this computer"},
        {"never left", OnlineNotes::Reply{OnlineNotes::Reply::Offline{}}, false, true,
         "notes online: offline, the request never left (in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        prompts.clear();
        tokens.clear();
        replies = {c.reply};
        auto service = make();
        const auto got = write(*service, call(start));
        ASSERT_TRUE(got);
        // One write means one request, whatever the answer was: a bad reply is not asked for
        // again.
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(tokens.front(), "tok-123");
        EXPECT_NE(prompts.front().find("TRANSCRIPT START"), std::string::npos);
        ASSERT_FALSE(lines.empty());
        // rfind with position 0 tests for a prefix. The length is measured with OnlineNotes::size,
        // the same measure the log line uses, and the 4 lines are the four segments of call().
        EXPECT_EQ(lines.front().rfind("notes online: asking, prompt " + std::to_string(OnlineNotes::size(prompts[0])) +
                                          " units, 4 line(s)",
                                      0),
                  0u);
        EXPECT_TRUE(logged(c.line)) << lines.back();
        if (c.written) {
            const auto* written = std::get_if<Attempt::Written>(&got->value);
            ASSERT_TRUE(written);
            EXPECT_FALSE(written->notes.isEmpty());
            EXPECT_TRUE(logged(OnlineNotesEvent::answered, test::anyDetail, test::anyDetail, "2", "0"));
            // A write that came back asks for a pass over the waiting line (which may be over
            // already by the time the answer is read here).
            EXPECT_TRUE(waitUntil([&] { return service->passesBegun() >= 1 && !service->isRedoing(); }));
        } else if (c.localOffline) {
            // A request that never left ends exactly like a call that was known to be offline
            // before asking, so callers need only one way to handle both.
            EXPECT_EQ(got, (Attempt{Attempt::Local{Reason::offline}}));
        } else {
            EXPECT_EQ(got, (Attempt{Attempt::Failed{}}));
            // Only a successful write sets off a pass over the waiting calls; after a failure
            // there is no sign that they would fare better.
            EXPECT_FALSE(service->isRedoing());
        }
    }
}

// Until the person chooses, a call's words stay here: with no one to ask nothing goes, and the
// question is put once, its answer kept as the setting; writes meanwhile wait for that answer.
TEST_F(OnlineNotesWriteTest, NothingGoesOnlineBeforeThePersonChooses) {
    // Removing the key is not the same as setting it to false: only a missing key means that the
    // question is still open.
    defaults->remove(OnlineNotesSetting::defaultsKey);
    {
        SCOPED_TRACE("nobody to ask");
        auto service = make();
        EXPECT_EQ(write(*service, call(start)), (Attempt{Attempt::Local{Reason::settingOff}}));
        EXPECT_TRUE(prompts.empty());
        EXPECT_FALSE(service->offering().settingOn);
        // Reporting settingOff must not store a yes on the person's behalf.
        EXPECT_FALSE(OnlineNotesService::setting(defaults.get()));
    }
    struct Case {
        bool online;
        std::string line;
    } cases[] = {{false, "notes online: kept on this computer by choice"},
                 {true, "notes online: chosen by the person"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.online ? "chooses online" : "keeps them here");
        defaults->remove(OnlineNotesSetting::defaultsKey);
        lines.clear();
        prompts.clear();
        // One reply for each of the two writes. When the notes are kept here both stay unused, and
        // the next round replaces them.
        replies = {notesReply(), notesReply()};
        auto service = make();
        std::vector<std::function<void(bool)>> questions;
        // Keeps the answer function without calling it, so the question stands open until the test
        // answers below.
        service->askChoice = [&](std::function<void(bool)> answer) { questions.push_back(std::move(answer)); };
        std::vector<Attempt> got;
        // The calls start one second apart, so they are two different calls waiting on one
        // question. They get no log of their own, so the line about the choice has to come from
        // the service's log.
        for (int i = 0; i < 2; ++i)
            service->write(call(start + i), {}, [&](Attempt attempt) { got.push_back(std::move(attempt)); });
        // Asked once for both, once the call's text was measured off the main thread; nothing goes
        // while it stands.
        ASSERT_TRUE(waitUntil([&] { return questions.size() == 1; }));
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(prompts.empty());
        EXPECT_TRUE(got.empty());
        // One answer settles both writes: choosing online lets two prompts go, and keeping the
        // notes here ends both as settingOff without a request.
        questions.front()(c.online);
        ASSERT_TRUE(waitUntil([&] { return got.size() == 2; }));
        EXPECT_EQ(OnlineNotesService::setting(defaults.get()), c.online);
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(prompts.size(), c.online ? 2u : 0u);
        for (const auto& attempt : got)
            if (c.online)
                EXPECT_TRUE(std::holds_alternative<Attempt::Written>(attempt.value));
            else
                EXPECT_EQ(attempt, (Attempt{Attempt::Local{Reason::settingOff}}));
        // Never asked again.
        got.clear();
        // The script is used up by now, so an online write would get Unavailable. That does no
        // harm, because only the number of questions is checked.
        write(*service, call(start + 5));
        EXPECT_EQ(questions.size(), 1u);
    }
    {
        SCOPED_TRACE("not asked where it could not go anyway");
        defaults->remove(OnlineNotesSetting::defaultsKey);
        // With no credential an answer could not change anything, so the person is left alone. The
        // reason is still settingOff and not noToken, and the call's text is not even read.
        access.reset();
        auto service = make();
        bool asked = false;
        service->askChoice = [&](std::function<void(bool)>) { asked = true; };
        EXPECT_EQ(write(*service, call(start)), (Attempt{Attempt::Local{Reason::settingOff}}));
        EXPECT_FALSE(asked);
        EXPECT_EQ(service->promptsBuilt(), 0);
    }
}

TEST_F(OnlineNotesWriteTest, OfferingFollowsTheSwitchesTheServerAndTheCredential) {
    auto service = make();
    // The same service is asked throughout this test, so each change has to show at the next
    // offering() without a restart.
    EXPECT_EQ(service->offering(), (OnlineNotesService::Offering{true, true, false}));
    defaults->set(OnlineNotesSetting::defaultsKey, false);
    access.reset();
    EXPECT_EQ(service->offering(), (OnlineNotesService::Offering{true, false, true}));
    defaults->set(OnlineNotesSetting::hiddenSwitchKey, "yes");  // not a flag: on
    server = false;
    EXPECT_EQ(service->offering(), (OnlineNotesService::Offering{false, false, true}));
    // The server is back, so only the switch, now a real false, can take the offer away.
    defaults->set(OnlineNotesSetting::hiddenSwitchKey, false);
    server = true;
    EXPECT_FALSE(service->offering().exists);
}

// A pass starts when the network turns satisfied after being unknown or gone, and not when a
// satisfied reading is merely repeated.
TEST_F(OnlineNotesWriteTest, ThePathStartsAPassWhenItComesBackOnly) {
    auto service = make();
    std::function<void(bool)> report;
    // Keeps the service's update function, so the test can play the part of the system's network
    // monitor from here on.
    service->watchPath = [&](std::function<void(bool)> update) { report = std::move(update); };
    service->start();
    ASSERT_TRUE(report);
    EXPECT_EQ(service->isOnline(), std::nullopt);
    waiting(start - 7200, false);
    // Holding the answer stops the pass in the middle, so the test can see that it really asked
    // for the waiting call.
    hold = true;
    report(true);  // the first reading
    EXPECT_EQ(service->isOnline(), true);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    answer(notesReply());
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    report(true);  // satisfied after satisfied
    // A pass begins inside report() itself, as the check after the next change shows, so looking
    // straight away is enough to tell that none began here.
    EXPECT_FALSE(service->isRedoing());
    report(false);
    report(true);
    EXPECT_TRUE(service->isRedoing());
    // hold is still set, so a further request would be parked and this pass would not end. That it
    // ends shows the call was no longer waiting.
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    EXPECT_EQ(prompts.size(), 1u);  // nothing was waiting any more
}

TEST_F(OnlineNotesWriteTest, StartDoesNothingWithTheSwitchOff) {
    defaults->set(OnlineNotesSetting::hiddenSwitchKey, false);
    auto service = make();
    bool watched = false;
    service->watchPath = [&](std::function<void(bool)>) { watched = true; };
    service->start();
    // With the switch off the service does not even begin to watch the network, so no later change
    // can start a pass.
    EXPECT_FALSE(watched);
}

}  // namespace
}  // namespace corvane::test
