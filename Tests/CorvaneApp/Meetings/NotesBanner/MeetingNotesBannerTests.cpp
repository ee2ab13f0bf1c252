/*
 * Drives the notes banner from a hand-set source and checks what it shows and sends back. A test
 * sets the source's data, calls set() to store a phase and run the registered callbacks, then
 * reads the widgets or clicks them. Clicks come back as recorded events or counters, so the
 * source's phase changes only when a test changes it. Flags, clock and notes are plain fields that
 * notify nobody, so a test that wants them in a new row fills them in before calling set().
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "CorvaneApp/Meetings/NotesBanner/MeetingNotesBanner.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Phase = MeetingNotesFlow::Phase;
using Event = MeetingNotesFlow::Event;

// The controller as the banner reads it, set by hand; what the banner asks is recorded.
class HandNotes final : public NotesBannerSource {
public:
    // No starting value is given here, and the idle test never calls set(), so that test rests on
    // a default-constructed phase giving an empty banner.
    Phase shown;
    bool sleep = false;
    Date clock{1'700'000'000};
    CallNotesPanel::Ready outcome = CallNotesPanel::Ready::notes;
    std::optional<MeetingNotes> notes;
    std::vector<Event> sent;
    int skips = 0, shows = 0, copies = 0;

    Phase phase() const override { return shown; }
    bool endedBySleep() const override { return sleep; }
    std::string callTitle(const OngoingCall& call) const override { return call.appName + " call"; }
    std::string offerLine() const override { return "Notes are written on this computer."; }
    CallNotesPanel::Ready readyOutcome() const override { return outcome; }
    std::optional<MeetingNotes> readyNotes() const override { return notes; }
    std::optional<std::string> readyWaiting() const override { return std::nullopt; }
    std::optional<Date> recordStartedAt() const override { return std::nullopt; }
    Date now() const override { return clock; }
    void send(const Event& event) override { sent.push_back(event); }
    void skipCountdown() override { ++skips; }
    void showNotes() override { ++shows; }
    void copyNotes() override { ++copies; }
    void observe(QObject* context, std::function<void()> changed) override {
        observers.emplace_back(context, std::move(changed));
    }
    // Stores the phase before telling the observers, so a callback that reads phase() gets the new
    // one. The loop walks a copy of the list because a callback may call observe(), and growing
    // the vector would invalidate the iteration.
    void set(Phase phase) {
        shown = std::move(phase);
        for (auto& [context, call] : std::vector(observers))
            if (context) call();
    }
    // QPointer turns null when its object is destroyed, which lets set() skip a callback whose
    // widget is gone.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};

const OngoingCall kCall{"org.jitsi.jitsi-meet", "Jitsi", Date{1'699'999'000}, std::nullopt, false};

// Finds a button by accessible name, or gives null. isVisibleTo(in) asks whether the button would
// show if its ancestor did, so hidden buttons are passed over without the window itself having to
// be on screen.
QAbstractButton* button(QWidget* in, const QString& name) {
    for (auto* each : in->findChildren<QAbstractButton*>())
        if (each->accessibleName() == name && each->isVisibleTo(in)) return each;
    return nullptr;
}

// The whole label text must match, so "Task 4" is not found inside a longer label.
bool shows(QWidget* in, const QString& words) {
    for (auto* label : in->findChildren<QLabel*>())
        if (label->text() == words && label->isVisibleTo(in)) return true;
    return false;
}

// Declaration order matters: the banner is built on notes and the host on the banner. Destruction
// runs backwards, so notes is still alive while the host is torn down.
struct Banner : ::testing::Test {
    HandNotes notes;
    MeetingNotesBanner* banner = new MeetingNotesBanner(notes);
    test::PictureHost host{banner, 560};
};

TEST_F(Banner, IdleTakesNoSpace) {
    EXPECT_EQ(banner->content(), nullptr);
    EXPECT_FALSE(banner->isVisibleTo(&host.window));
    EXPECT_EQ(banner->sizeHint(), QSize(0, 0));
}

TEST_F(Banner, TheOfferSendsWhatEachPillSays) {
    notes.set({Phase::Offering{kCall}});
    test::PictureHost::layOut(banner, 560);
    ASSERT_NE(banner->content(), nullptr);
    EXPECT_TRUE(shows(banner, QStringLiteral("Take notes of Jitsi call?")));
    EXPECT_TRUE(shows(banner, QStringLiteral("Notes are written on this computer.")));
    test::picture(banner, "notes-banner-offer");
    // Recording a click leaves the phase at Offering, which is why three answers can be clicked
    // one after another on the same row.
    QTest::mouseClick(button(banner, QStringLiteral("Take notes")), Qt::LeftButton);
    QTest::mouseClick(button(banner, QStringLiteral("Always")), Qt::LeftButton);
    QTest::mouseClick(button(banner, QStringLiteral("Not now")), Qt::LeftButton);
    // The clock stands still unless a test moves it, so the time carried by the two accept events
    // can be compared exactly.
    const std::vector<Event> expected{
        {Event::Accept{notes.clock}}, {Event::AcceptAlways{notes.clock}}, {Event::Decline{}}};
    EXPECT_EQ(notes.sent, expected);
    // The same phase told again keeps its row.
    QWidget* row = banner->content();
    notes.set({Phase::Offering{kCall}});
    EXPECT_EQ(banner->content(), row);
}

TEST_F(Banner, TheCountdownReadsItsSecondsAndStartsOnlyWhileItRuns) {
    // 2.2 seconds are left, and the label is expected to say 3: part of a second counts as a whole
    // one.
    const Date startsAt = notes.clock.addingSeconds(2.2);
    notes.set({Phase::StartingSoon{kCall, startsAt}});
    test::PictureHost::layOut(banner, 560);
    ASSERT_NE(banner->countdown(), nullptr);
    EXPECT_EQ(banner->countdown()->text(), QString::fromUtf8("Taking notes of Jitsi call in 3…"));
    // Only the clock moves, to 0.4 seconds before the start, and no observer is told. The banner
    // has to read the time again by itself to reach 1, hence the wait instead of an immediate
    // check.
    notes.clock = startsAt.addingSeconds(-0.4);
    ASSERT_TRUE(test::waitUntil(
        [&] { return banner->countdown()->text() == QString::fromUtf8("Taking notes of Jitsi call in 1…"); }));
    QAbstractButton* start = button(banner, QStringLiteral("Start now"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(notes.sent.size(), 1U);
    // The event carries the moment of the click, 0.4 seconds before startsAt, not the planned
    // start.
    EXPECT_EQ(notes.sent[0], Event{Event::Accept{notes.clock}});
    QTest::mouseClick(button(banner, QStringLiteral("Skip")), Qt::LeftButton);
    EXPECT_EQ(notes.skips, 1);
    // The countdown ended under the pointer: "Start now" of the row still shown sends nothing.
    notes.shown = {Phase::Recording{kCall, startsAt}};
    // The phase was assigned directly instead of through set(), so no callback replaced the row
    // and the start pointer is still good. The click must therefore check the current phase, not
    // the one the row was built for.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(notes.sent.size(), 1U);
}

TEST_F(Banner, WritingSaysSoAndTellsOfASleep) {
    notes.sleep = true;
    notes.set({Phase::Writing{kCall}});
    test::PictureHost::layOut(banner, 560);
    test::picture(banner, "notes-banner-writing");
    EXPECT_TRUE(shows(banner, QString::fromUtf8("Writing your notes…")));
    EXPECT_TRUE(shows(banner, QString::fromUtf8("· Jitsi call")));
    EXPECT_TRUE(shows(banner, QStringLiteral("Stopped when the computer went to sleep.")));
}

TEST_F(Banner, AFailureShowsItsWholeMessageAndCloses) {
    const std::string message =
        "The Meetings folder could not be written: permission denied for /home/person/.local/share/Corvane/Meetings "
        "and everything under it, so this call has no folder.";
    notes.set({Phase::Failed{message}});
    test::PictureHost::layOut(banner, 560);
    QLabel* shown = nullptr;
    for (auto* label : banner->findChildren<QLabel*>())
        if (label->text() == QString::fromStdString(message)) shown = label;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->wordWrap());
    // Proves that the text really takes several lines. With a font height of 16 the label must be
    // taller than 30, which one line of 16 fails and two lines of 32 pass.
    EXPECT_GT(shown->height(), 2 * shown->fontMetrics().height() - 2);
    test::picture(banner, "notes-banner-failed");
    QTest::mouseClick(button(banner, QStringLiteral("Close")), Qt::LeftButton);
    ASSERT_EQ(notes.sent.size(), 1U);
    EXPECT_EQ(notes.sent[0], Event{Event::Dismiss{}});
}

TEST_F(Banner, TheReadyCardCopiesAndConfirmsForItsTime) {
    // Five tasks against a card that lists three: "Task 3" is present, "Task 4" is not, and the
    // remainder reads "+2 more". The summary likewise has three sentences, of which the card shows
    // two.
    std::vector<MeetingNotes::Item> todos(5);
    for (size_t i = 0; i < todos.size(); ++i) todos[i].text = "Task " + std::to_string(i + 1);
    notes.notes = MeetingNotes("We moved the launch. Priya owns the deck. Prices stay.", todos, {}, {}, {}, {},
                               std::nullopt, {}, {});
    notes.set({Phase::Ready{"/tmp/call", kCall}});
    auto* card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shows(card, QString::fromUtf8("Notes ready · Jitsi call")));
    EXPECT_TRUE(shows(card, QStringLiteral("We moved the launch. Priya owns the deck.")));
    EXPECT_TRUE(shows(card, QStringLiteral("Task 3")));
    EXPECT_FALSE(shows(card, QStringLiteral("Task 4")));
    EXPECT_TRUE(shows(card, QStringLiteral("+2 more")));
    test::PictureHost::layOut(banner, 560);
    test::picture(banner, "notes-banner-ready");
    ASSERT_NE(card->copyPill(), nullptr);
    QTest::mouseClick(card->copyPill(), Qt::LeftButton);
    EXPECT_EQ(notes.copies, 1);
    EXPECT_EQ(card->copyPill()->text(), QStringLiteral("Copied"));
    // The confirmation appears at once but goes away later, so its end has to be waited for.
    ASSERT_TRUE(test::waitUntil([&] { return card->copyPill()->text() == QStringLiteral("Copy"); }));
    QTest::mouseClick(button(card, QStringLiteral("Open notes")), Qt::LeftButton);
    EXPECT_EQ(notes.shows, 1);

    // Too little said: a plain "Open notes" and nothing to copy.
    notes.outcome = CallNotesPanel::Ready::tooLittleSaid;
    notes.notes.reset();
    // The outcome and the notes are changed first, because set() is what makes the banner look
    // again. The different folder also makes this phase unequal to the previous Ready one.
    notes.set({Phase::Ready{"/tmp/other", kCall}});
    test::PictureHost::layOut(banner, 560);
    // The card is looked up afresh, since the earlier pointer may belong to a row that has been
    // replaced.
    card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->copyPill(), nullptr);
    // static_cast checks nothing at run time, so "Open notes" has to be a NotesPill here. A null
    // result stays null through the cast and is caught by the next assertion.
    auto* open = static_cast<NotesPill*>(button(card, QStringLiteral("Open notes")));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->look(), NotesPill::Look::plain);
}

}  // namespace
}  // namespace corvane
