// Notes started by hand: which application is taken, the room when nothing plays, the calendar
// asked first, the hand button in each phase, and the call's title.
#include "NotesControllerTestBase.hpp"

namespace corvane::test {
namespace {

using Flow = MeetingNotesFlow;
using Phase = MeetingNotesFlow::Phase;
using Player = HandNotesSource::Player;

// The applications a test says are playing live in the fixture because the link handed to the
// controller captures `this` and returns the list as it stands at the moment of the call.
class NotesByHandTest : public NotesControllerTest {
protected:
    std::vector<Player> playing;
};

// The choice has three steps. An application in front is taken if it is also in the playing list;
// otherwise the playing ones are ordered by name, then by id; with none playing the call is held
// in person. So Firefox comes before VLC although it is listed second, and zoom-a before zoom-b
// where the names are equal.
TEST_F(NotesByHandTest, TheSourceIsTheFrontPlayerElseTheFirstByNameElseTheRoom) {
    struct Case {
        const char* name;
        std::vector<Player> playing;
        std::optional<std::string> front;
        std::string line;
        std::string appId;
    };
    const std::vector<Case> cases = {
        {"nothing plays",
         {},
         std::nullopt,
         eventLine(CallNotesEvent::byHandInPerson, "no event"),
         "com.corvane.in-person"},
        {"nothing plays, something in front",
         {},
         "firefox",
         eventLine(CallNotesEvent::byHandInPerson, "no event"),
         "com.corvane.in-person"},
        {"the first by name",
         {{"org.videolan.vlc", "VLC"}, {"firefox", "Firefox"}},
         std::nullopt,
         eventLine(CallNotesEvent::byHandOfApp, "firefox", "no event"),
         "firefox"},
        {"equal names: the smaller id",
         {{"zoom-b", "Zoom"}, {"zoom-a", "Zoom"}},
         std::nullopt,
         eventLine(CallNotesEvent::byHandOfApp, "zoom-a", "no event"),
         "zoom-a"},
        {"the front one wins",
         {{"firefox", "Firefox"}, {"org.videolan.vlc", "VLC"}},
         "org.videolan.vlc",
         eventLine(CallNotesEvent::byHandOfApp, "org.videolan.vlc", "no event"),
         "org.videolan.vlc"},
        {"the front one does not play",
         {{"firefox", "Firefox"}},
         "org.gnome.Terminal",
         eventLine(CallNotesEvent::byHandOfApp, "firefox", "no event"),
         "firefox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new controller, but the log lines belong to the fixture and would carry
        // over from the case before.
        lines.clear();
        auto notes = make();
        // The controller reads `front` through a callback, so a value set after make() still
        // reaches it.
        front = c.front;
        playing = c.playing;
        notes->links.playingApps = [this] { return playing; };
        // No calendar link is set here, so there is no answer to wait for and the recording has
        // begun when the press returns.
        notes->pressHandButton();
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
        const auto* recording = notes->flow().phase().as<Phase::Recording>();
        ASSERT_TRUE(recording);
        EXPECT_EQ(recording->call.appId, c.appId);
        EXPECT_TRUE(recording->call.isByHand());
        // A call the monitor never saw still shows as the ongoing call.
        EXPECT_EQ(notes->inPersonCall(), recording->call);
        // The same button that started the notes now ends them.
        EXPECT_EQ(notes->handButton(), Flow::HandButton::stop);
    }
}

// The calendar's callback is kept instead of called, which holds the controller between the press
// and the answer so that both moments can be checked.
TEST_F(NotesByHandTest, TheCalendarIsAskedFirstForAtMostTwoSeconds) {
    auto notes = make();
    playing = {{"us.zoom.xos", "Zoom"}};
    notes->links.playingApps = [this] { return playing; };
    // One entry is added per question, so the size tells how often the calendar was asked.
    std::vector<std::optional<MeetingLink::Provider>> sites;
    std::function<void(std::optional<MeetingEvent>)> answer;
    notes->links.eventNear = [&](Date, std::optional<MeetingLink::Provider> site,
                                 std::function<void(std::optional<MeetingEvent>)> done) {
        sites.push_back(site);
        answer = std::move(done);
    };
    notes->pressHandButton();
    // Zoom's application stands for its service; notes wait for the answer.
    EXPECT_EQ(sites, (std::vector<std::optional<MeetingLink::Provider>>{MeetingLink::Provider::zoom}));
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    // A second press while waiting asks nothing more.
    notes->pressHandButton();
    EXPECT_EQ(sites.size(), 1u);
    // The three names here become the "3 other(s)" of the log line, and the title takes the place
    // of the application's name.
    const MeetingEvent event{"Design review", Date{start}, {"Ana", "Ben", "Cai"}};
    answer(event);
    EXPECT_EQ(lines, std::vector<std::string>{
                         eventLine(CallNotesEvent::byHandOfApp, "us.zoom.xos", "event found, 3 other(s)")});
    EXPECT_EQ(notes->callEvent(), event);
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    EXPECT_EQ(notes->callTitle(*notes->flow().phase().call()), "Design review");
    // The time-out after the answer starts nothing more.
    clock.advance(2);
    EXPECT_EQ(lines.size(), 1u);
}

// The two steps of the clock close in on the limit: still idle at 1.9 seconds, recording at 2.0.
TEST_F(NotesByHandTest, NoAnswerWithinTwoSecondsStartsWithoutAnEvent) {
    auto notes = make();
    std::function<void(std::optional<MeetingEvent>)> answer;
    notes->links.eventNear = [&](Date, std::optional<MeetingLink::Provider> site,
                                 std::function<void(std::optional<MeetingEvent>)> done) {
        // Nothing is playing, so there is no service to narrow the question to.
        EXPECT_FALSE(site);
        answer = std::move(done);
    };
    notes->pressHandButton();
    clock.advance(1.9);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    clock.advance(0.1);
    EXPECT_EQ(lines, std::vector<std::string>{eventLine(CallNotesEvent::byHandInPerson, "no event")});
    EXPECT_TRUE(notes->flow().phase().is<Phase::Recording>());
    // The notes have already begun without an event, so an answer that comes too late must not
    // attach one to the call.
    answer(MeetingEvent{"Late", Date{start}, {}});
    EXPECT_FALSE(notes->callEvent());
}

// One call is led from offered through recording to writing with the same button, which shows that
// the phase alone decides what a press does.
TEST_F(NotesByHandTest, TheButtonInEachPhase) {
    auto notes = make();
    // Offered: notes of that call.
    notes->callChanged(started(zoom()));
    // Drops what the detected call logged, so the check for no lines at the end speaks for the
    // presses alone.
    lines.clear();
    notes->pressHandButton();
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    EXPECT_EQ(notes->flow().phase().call()->appId, "us.zoom.xos");
    // A detected call is no hand call.
    EXPECT_FALSE(notes->inPersonCall());
    // Recording: stop.
    notes->pressHandButton();
    ASSERT_TRUE(notes->flow().phase().is<Phase::Writing>());
    // Writing: busy, nothing.
    EXPECT_EQ(notes->handButton(), Flow::HandButton::busy);
    // The whole flow is copied, not just its phase, so the comparison also catches a change to the
    // rest of its state.
    const Flow before = notes->flow();
    notes->pressHandButton();
    EXPECT_EQ(notes->flow(), before);
    EXPECT_TRUE(lines.empty());
}

TEST_F(NotesByHandTest, NothingStartsByHandWhileCallNotesAreOff) {
    // Set before the controller is made, so the test holds whether the setting is read at the
    // start or at the press.
    defaults->set("meetings.enabled", false);
    auto notes = make();
    notes->pressHandButton();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
}

// An event's trimmed title comes first. If that is blank and one other person is invited, the name
// is used: "Meeting with Ana" in person, plain "Ben" for a call. Without an event a call is named
// by its service if known, else by its application.
TEST_F(NotesByHandTest, TheCallTitle) {
    struct Case {
        const char* name;
        OngoingCall call;
        std::optional<MeetingEvent> event;
        std::string title;
    };
    // The application's name is Firefox, but the known provider decides the title.
    OngoingCall meet{"firefox", "Firefox", Date{start}, MeetingLink::Provider::googleMeet, true};
    const std::vector<Case> cases = {
        {"in person, nothing known", OngoingCall::inPerson(Date{start}), std::nullopt, "Meeting in person"},
        {"in person, an event", OngoingCall::inPerson(Date{start}), MeetingEvent{"  Retro  ", Date{start}, {}},
         "Retro"},
        {"in person, one to one", OngoingCall::inPerson(Date{start}), MeetingEvent{" ", Date{start}, {"Ana"}},
         "Meeting with Ana"},
        {"a call, no event", zoom(), std::nullopt, "Zoom"},
        {"a call, its event", zoom(), MeetingEvent{"Weekly", Date{start}, {"Ana", "Ben"}}, "Weekly"},
        {"a call, one to one", zoom(), MeetingEvent{"", Date{start}, {"Ben"}}, "Ben"},
        {"a browser call names its service", meet, std::nullopt, "Google Meet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto notes = make();
        // The calendar answers inside the question itself, so the title can be checked without
        // moving the clock.
        notes->links.eventNear = [&](Date, std::optional<MeetingLink::Provider>,
                                     std::function<void(std::optional<MeetingEvent>)> done) { done(c.event); };
        notes->callChanged(started(c.call));
        EXPECT_EQ(notes->callTitle(c.call), c.title);
    }
}

}  // namespace
}  // namespace corvane::test
