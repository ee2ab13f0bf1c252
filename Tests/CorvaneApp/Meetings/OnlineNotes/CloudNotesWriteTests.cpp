// One call's notes online: the route's reasons, the outcomes of the one request, and the offer.
#include "CloudNotesServiceTestBase.hpp"

namespace corvane::test {
namespace {

using Attempt = CloudNotesService::Attempt;
using Reason = CloudNotesRoute::Reason;

// Gives the tests one blocking call around the service's asynchronous write, so that each case can
// arrange its state, write once and compare the attempt with the lines logged on the way.
class CloudNotesWriteTest : public CloudNotesServiceTest {
protected:
    // The result comes through a callback, so the helper waits until it has run. The wait is only
    // an EXPECT: on a timeout the test goes on with an empty optional, which a caller has to test
    // or compare before reading it.
    std::optional<Attempt> write(CloudNotesService& service, const MeetingRecord& record) {
        std::optional<Attempt> got;
        service.write(
            record, [this](const std::string& line) { lines.push_back(line); },
            [&](Attempt attempt) { got = std::move(attempt); });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }));
        return got;
    }
};

// Each case sets up one obstacle on an otherwise sendable call. The route has to name that reason
// before any request goes out, so every case also expects an empty prompt list.
TEST_F(CloudNotesWriteTest, EachReasonKeepsTheNotesHereWithItsLine) {
    struct Case {
        const char* name;
        std::function<void(CloudNotesWriteTest&, MeetingRecord&, CloudNotesService&)> arrange;
        Reason reason;
        // Empty where the service must log nothing at all, as with the hidden switch off. That
        // differs from a case whose line merely goes unchecked.
        std::optional<std::string> line;
    };
    const std::vector<Case> cases = {
        {"hidden switch off",
         [](CloudNotesWriteTest& t, MeetingRecord&, CloudNotesService&) {
             t.defaults->set(CloudNotesSetting::hiddenSwitchKey, false);
         },
         Reason::hiddenSwitchOff, std::nullopt},
        {"setting off",
         [](CloudNotesWriteTest& t, MeetingRecord&, CloudNotesService&) {
             t.defaults->set(CloudNotesSetting::defaultsKey, false);
         },
         Reason::settingOff, "notes online: no, switched off in Settings"},
        {"no credential", [](CloudNotesWriteTest& t, MeetingRecord&, CloudNotesService&) { t.access.reset(); },
         Reason::noToken, "notes online: no, no credential"},
        {"no server", [](CloudNotesWriteTest& t, MeetingRecord&, CloudNotesService&) { t.server = false; },
         Reason::noServer, "notes online: no, no server in this build"},
        {"nineteen words",
         [](CloudNotesWriteTest&, MeetingRecord& record, CloudNotesService&) {
             // Replaces the call's segments rather than adding to them, so these nineteen words
             // are all that was said.
             record.segments = {MeetingSegment(MeetingSpeaker::me, 0, 9,
                                               "one two three four five six seven eight nine ten eleven twelve "
                                               "thirteen fourteen fifteen sixteen seventeen eighteen nineteen")};
         },
         Reason::tooShort, "notes online: no, too little said"},
        {"too long",
         [](CloudNotesWriteTest&, MeetingRecord& record, CloudNotesService&) {
             // Each "garden " adds 7 characters, so the loop ends after 57143 rounds with 400001
             // characters, the first multiple of 7 that reaches 400000.
             std::string words;
             while (words.size() < 400000) words += "garden ";
             record.segments.push_back(MeetingSegment(MeetingSpeaker::them, 90, 99, words));
         },
         Reason::tooLong, "notes online: no, too long to send"},
        {"offline",
         [](CloudNotesWriteTest&, MeetingRecord&, CloudNotesService& service) {
             // The watcher has to be in place before start, which is what calls it. It reports
             // false straight away, so the service already knows it is offline when the write
             // begins.
             service.watchPath = [](std::function<void(bool)> update) { update(false); };
             service.start();
         },
         Reason::offline, "notes online: no, offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases leave their changes in the shared fixture: the first two write to the
        // defaults, and others drop the credential or the server. Without this reset a case could
        // meet the reason of the one before it.
        defaults->remove(CloudNotesSetting::hiddenSwitchKey);
        defaults->remove(CloudNotesSetting::defaultsKey);
        access = CloudNotesService::Access{"https://notes.test/v1", "tok-123"};
        server = true;
        lines.clear();
        prompts.clear();
        auto service = make();
        auto record = call(start);
        // Runs after the service is made, so changes to the defaults, the credential and the
        // server must be noticed by a service that already exists.
        c.arrange(*this, record, *service);
        const auto got = write(*service, record);
        EXPECT_EQ(got, (Attempt{Attempt::Mac{c.reason}}));
        EXPECT_TRUE(prompts.empty());
        if (c.line)
            EXPECT_EQ(lines, (std::vector<std::string>{*c.line}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(CloudNotesWriteTest, EachReplyBecomesAnAttemptWithItsLine) {
    struct Case {
        const char* name;
        CloudNotes::Reply reply;
        // Together with macOffline this picks the expected attempt: written gives Written,
        // macOffline gives Mac with the offline reason, and neither gives Failed. Notes that came
        // back empty or unreadable therefore count as Failed too.
        bool written;
        bool macOffline;
        // Only a fragment of the logged line, because several lines go on with the time taken. In
        // the unreadable case the 13 units are the length of "no notes here".
        std::string line;
    };
    const std::vector<Case> cases = {
        {"notes", notesReply(), true, false, "notes online: gemini-2.5-flash in "},
        {"no model", notesReply(std::nullopt), true, false, "notes online: model unnamed in "},
        {"no title", notesReply("m", ""), true, false, ", no title"},
        {"empty notes", CloudNotes::Reply{CloudNotes::Reply::Notes{R"({"summary":"","todos":[]})", "m"}}, false, false,
         "notes online: nothing held up, written on this computer"},
        {"unreadable", CloudNotes::Reply{CloudNotes::Reply::Notes{"no notes here", "m"}}, false, false,
         "notes online: answer unreadable (13 units) in "},
        {"token refused", CloudNotes::Reply{CloudNotes::Reply::BadToken{}}, false, false,
         "notes online: token refused in "},
        {"too large", CloudNotes::Reply{CloudNotes::Reply::TooLarge{}}, false, false, "notes online: too large in "},
        {"unavailable", CloudNotes::Reply{CloudNotes::Reply::Unavailable{}}, false, false,
         "s, written on this computer"},
        {"never left", CloudNotes::Reply{CloudNotes::Reply::Offline{}}, false, true,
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
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(tokens.front(), "tok-123");
        EXPECT_NE(prompts.front().find("TRANSCRIPT START"), std::string::npos);
        ASSERT_FALSE(lines.empty());
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the line begins with this text. The size comes from CloudNotes::size, the service's own
        // measure, and need not equal the byte count.
        EXPECT_EQ(lines.front().rfind("notes online: asking, prompt " + std::to_string(CloudNotes::size(prompts[0])) +
                                          " units, 4 line(s)",
                                      0),
                  0u);
        EXPECT_TRUE(logged(c.line)) << lines.back();
        if (c.written) {
            const auto* written = std::get_if<Attempt::Written>(&got->value);
            ASSERT_TRUE(written);
            EXPECT_FALSE(written->notes.isEmpty());
            EXPECT_TRUE(logged(", kept 2, dropped 0"));
            // A write that came back asks for a pass over the waiting line (which may be over
            // already by the time the answer is read here).
            EXPECT_TRUE(waitUntil([&] { return service->passesBegun() >= 1 && !service->isRedoing(); }));
        } else if (c.macOffline) {
            // A request that never left is reported as the offline route reason, not as a failure,
            // just as if the route had found the computer offline beforehand.
            EXPECT_EQ(got, (Attempt{Attempt::Mac{Reason::offline}}));
        } else {
            EXPECT_EQ(got, (Attempt{Attempt::Failed{}}));
            // Only a write that came back is a sign that waiting calls are worth trying, so a
            // failure must not begin a pass.
            EXPECT_FALSE(service->isRedoing());
        }
    }
}

TEST_F(CloudNotesWriteTest, OfferingFollowsTheSwitchesTheServerAndTheCredential) {
    auto service = make();
    EXPECT_EQ(service->offering(), (CloudNotesService::Offering{true, true, false}));
    // The setting and the credential change together here. The first flag, exists, stays true, so
    // neither of them decides whether the feature is there at all.
    defaults->set(CloudNotesSetting::defaultsKey, false);
    access.reset();
    EXPECT_EQ(service->offering(), (CloudNotesService::Offering{true, false, true}));
    // A value that is not a boolean leaves the hidden switch on, so the missing server alone makes
    // exists false. Below, the server is back and the switch is really off, which shows the other
    // cause by itself.
    defaults->set(CloudNotesSetting::hiddenSwitchKey, "yes");  // not a flag: on
    server = false;
    EXPECT_EQ(service->offering(), (CloudNotesService::Offering{false, false, true}));
    defaults->set(CloudNotesSetting::hiddenSwitchKey, false);
    server = true;
    EXPECT_FALSE(service->offering().exists);
}

TEST_F(CloudNotesWriteTest, ThePathStartsAPassWhenItComesBackOnly) {
    auto service = make();
    std::function<void(bool)> report;
    // Keeps the service's callback, so the test can report path changes by hand and in a chosen
    // order.
    service->watchPath = [&](std::function<void(bool)> update) { report = std::move(update); };
    service->start();
    ASSERT_TRUE(report);
    EXPECT_EQ(service->isOnline(), std::nullopt);
    // Saved before the first reading, so that the pass started by that reading has a call to ask
    // about.
    waiting(start - 7200, false);
    hold = true;
    report(true);  // the first reading
    EXPECT_EQ(service->isOnline(), true);
    ASSERT_TRUE(waitUntil([&] { return held.size() == 1; }));
    answer(notesReply());
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    report(true);  // satisfied after satisfied
    EXPECT_FALSE(service->isRedoing());
    report(false);
    // Only the change from false to true starts a pass; the repeated true above did not. This pass
    // finds nothing, since the held answer already settled the one waiting call, and the prompt
    // count stays at 1.
    report(true);
    EXPECT_TRUE(service->isRedoing());
    ASSERT_TRUE(waitUntil([&] { return !service->isRedoing(); }));
    EXPECT_EQ(prompts.size(), 1u);  // nothing was waiting any more
}

TEST_F(CloudNotesWriteTest, StartDoesNothingWithTheSwitchOff) {
    defaults->set(CloudNotesSetting::hiddenSwitchKey, false);
    auto service = make();
    bool watched = false;
    // Being asked to watch the path is the visible sign of a start, so the flag staying false
    // shows that start returned before setting that up.
    service->watchPath = [&](std::function<void(bool)>) { watched = true; };
    service->start();
    EXPECT_FALSE(watched);
}

}  // namespace
}  // namespace corvane::test
