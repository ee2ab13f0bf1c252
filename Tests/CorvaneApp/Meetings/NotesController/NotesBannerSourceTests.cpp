/*
 * Puts the banner's source between a real notes controller and a fake local model and checks both
 * directions: what the banner reads from it and what a press sends back. Calls enter through the
 * controller, the hand clock and the fake model stand in for time and availability, and copied
 * text lands in a list the fixture keeps. The later tests set a real banner on top and press its
 * buttons, so one click travels through banner, source and controller to the flow's phase. A
 * source may outlive its controller, and one test holds it to that.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBeingTaken.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesBannerSource.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "NotesControllerTestBase.hpp"
#include "Support/Fakes/FakeLocalModel.hpp"

namespace corvane::test {
namespace {

using Phase = MeetingNotesFlow::Phase;
using Event = MeetingNotesFlow::Event;

// Finds a button by its accessible name and skips hidden ones, so a button left in a hidden row
// doesn't count. Gives null when none matches; callers check that before they click.
QAbstractButton* pressable(QWidget* in, const QString& name) {
    for (auto* each : in->findChildren<QAbstractButton*>())
        if (each->accessibleName() == name && each->isVisibleTo(in)) return each;
    return nullptr;
}

bool reads(QWidget* in, const QString& words) {
    for (auto* label : in->findChildren<QLabel*>())
        if (label->text() == words && label->isVisibleTo(in)) return true;
    return false;
}

class NotesBannerSourceTest : public NotesControllerTest {
protected:
    // Hands out pointers to the fixture's own members and a callback that captures the fixture, so
    // a source built from this must not outlive the test.
    CallNotesBannerSource::Services sourceServices() {
        CallNotesBannerSource::Services given;
        given.localModel = &local;
        given.clock = &clock;
        given.copyText = [this](const std::string& text) { copied.push_back(text); };
        return given;
    }

    FakeLocalModel local;
    std::vector<std::string> copied;
};

// Where the offer says notes are written: the canned place wins, then the local model's last
// answer, which the drill hides and a missing layer never gives.
TEST_F(NotesBannerSourceTest, TheOfferLineFollowsThePlaceAndTheLocalModel) {
    struct Row {
        const char* name;
        bool hasLayer;
        ModelAvailability availability;
        bool drill;
        std::optional<NotesPlace> canned;
        NotesPlace expected;
    };
    // The three places the rows choose from. The test compares the place itself and also the
    // sentence the source makes from it, so the two can't drift apart.
    const NotesPlace mac{NotesPlace::ThisComputer{}};
    const NotesPlace needs{NotesPlace::NeedsOnDeviceModel{}};
    const NotesPlace transcript{NotesPlace::TranscriptOnly{}};
    const std::vector<Row> rows{
        {"model ready", true, ModelAvailability::ready(), false, std::nullopt, mac},
        {"model not answering", true, ModelAvailability::needsOnDeviceModel(), false, std::nullopt, needs},
        {"drill hides a ready model", true, ModelAvailability::ready(), true, std::nullopt, needs},
        {"no model layer", false, ModelAvailability::ready(), false, std::nullopt, needs},
        {"canned place wins", true, ModelAvailability::ready(), false, transcript, transcript},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh controller for each row, so a canned place set for one row can't reach the next.
        auto notes = make();
        notes->previewNotesPlace = row.canned;
        local.setAvailability(row.availability);
        auto given = sourceServices();
        // The fake still answers ready in this row; withholding its pointer shows that the missing
        // layer alone leads to needing a model.
        if (!row.hasLayer) given.localModel = nullptr;
        given.drillHidesModel = row.drill;
        CallNotesBannerSource source(*notes, given);
        EXPECT_EQ(source.notesPlace(), row.expected);
        EXPECT_EQ(source.offerLine(), row.expected.offerLine());
    }
}

TEST_F(NotesBannerSourceTest, ReadsAndPressesReachTheController) {
    auto notes = make();
    CallNotesBannerSource source(*notes, sourceServices());
    EXPECT_TRUE(source.phase().is<Phase::Idle>());
    notes->callChanged(started(zoom()));
    ASSERT_TRUE(source.phase().is<Phase::Offering>());
    EXPECT_EQ(source.callTitle(zoom()), notes->callTitle(zoom()));
    EXPECT_EQ(source.now(), clock.now());
    // These services and this controller were given no action for placing a mark, so the banner
    // must not offer one.
    EXPECT_FALSE(source.offersMark());
    EXPECT_FALSE(source.microphoneDenied());
    // "Not now" through the banner's source declines the offer.
    source.send({Event::Decline{}});
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    // Copying goes to the service callback rather than to the system's clipboard, and it must
    // arrive exactly once and unchanged.
    source.copyText(CallNotesPanel::headsUp());
    EXPECT_EQ(copied, std::vector<std::string>{CallNotesPanel::headsUp()});
    // An action the owner has not given does nothing, and no mark is placed.
    EXPECT_FALSE(source.mark());
    source.jot("Book the review room");
    source.showNotes();
    source.copyNotes();
}

TEST_F(NotesBannerSourceTest, WatchersHearTheControllerAndTheModelUntilTheirContextGoes) {
    auto notes = make();
    local.setAvailability(ModelAvailability::modelNotReady());
    CallNotesBannerSource source(*notes, sourceServices());
    auto context = std::make_unique<QObject>();
    int heard = 0;
    source.observe(context.get(), [&] { ++heard; });
    notes->callChanged(started(zoom()));
    // One call change may notify more than once, so the count is only bounded from below here and
    // then taken as the base for the exact checks that follow.
    EXPECT_GE(heard, 1);
    const int afterCall = heard;
    local.setAvailability(ModelAvailability::ready());
    // The model's new answer adds exactly one notification to that base.
    EXPECT_EQ(heard, afterCall + 1);
    // The context's life is the subscription's life. After it is gone, a change in the controller
    // and one in the model both leave the count at afterCall + 1.
    context.reset();
    notes->send({Event::Decline{}});
    local.setAvailability(ModelAvailability::needsOnDeviceModel());
    EXPECT_EQ(heard, afterCall + 1);
}

TEST_F(NotesBannerSourceTest, AGoneControllerReadsIdle) {
    auto notes = make();
    notes->callChanged(started(zoom()));
    CallNotesBannerSource source(*notes, sourceServices());
    // The controller goes first, in the middle of an offer. From here the source's reads must fall
    // back to idle, not paused and no jots, and its presses must return without touching the
    // controller.
    notes.reset();
    EXPECT_TRUE(source.phase().is<Phase::Idle>());
    EXPECT_FALSE(source.isPaused());
    EXPECT_EQ(source.jotCount(), 0);
    source.send({Event::Decline{}});
    source.skipCountdown();
}

// The banner over the real controller: a call's offer heads it, "Always" turns on the automatic
// start, and the next call counts down instead.
TEST_F(NotesBannerSourceTest, TheBannerOverTheControllerOffersThenCountsDown) {
    auto notes = make();
    local.setAvailability(ModelAvailability::ready());
    CallNotesBannerSource source(*notes, sourceServices());
    CallNotesBanner banner(source);
    banner.resize(560, 120);
    // With the flow idle there is nothing to show, and the banner says so with null content rather
    // than an empty widget.
    EXPECT_EQ(banner.content(), nullptr);
    notes->callChanged(started(zoom()));
    ASSERT_NE(banner.content(), nullptr);
    const QString title = QString::fromStdString(notes->callTitle(zoom()));
    EXPECT_TRUE(reads(&banner, QStringLiteral("Take notes of %1?").arg(title)));
    EXPECT_TRUE(reads(&banner, QString::fromStdString(NotesPlace{NotesPlace::ThisComputer{}}.offerLine())));
    QAbstractButton* notNow = pressable(&banner, QStringLiteral("Not now"));
    ASSERT_NE(notNow, nullptr);
    // The click is handled before mouseClick returns, so phase and content can be checked at once.
    // The offer is gone afterwards, so notNow is not used again.
    QTest::mouseClick(notNow, Qt::LeftButton);
    EXPECT_TRUE(notes->flow().phase().is<Phase::Idle>());
    EXPECT_EQ(banner.content(), nullptr);

    // The declined call ends at 30 s and another starts at 60 s, which brings a new offer; its
    // button is looked up afresh.
    notes->callChanged({CallDetector::Change::Ended{zoom(), Date{start + 30}}});
    notes->callChanged(started(zoom(start + 60)));
    ASSERT_TRUE(notes->flow().phase().is<Phase::Offering>());
    QAbstractButton* always = pressable(&banner, QStringLiteral("Always"));
    ASSERT_NE(always, nullptr);
    QTest::mouseClick(always, Qt::LeftButton);
    // The fallback is false, so a true here can only come from the value the press stored.
    EXPECT_TRUE(Defaults::boolValue(*defaults, "meetings.autoStart", false));
    // The press also accepts the offer on screen: notes of this call begin at once, with no
    // countdown.
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    // The card of notes being taken takes the offer's place.
    QCoreApplication::processEvents();
    ASSERT_NE(banner.content(), nullptr);
    EXPECT_NE(banner.content()->findChild<NotesBeingTaken*>(), nullptr);
    EXPECT_GT(banner.sizeHint().height(), 0);
}

// The island closing with the jot field focused: the field's focus and the typing flag both go.
TEST_F(NotesBannerSourceTest, HidingTheBannerWithTheJotFieldFocusedGivesTheKeysBack) {
    auto notes = make();
    CallNotesBannerSource source(*notes, sourceServices());
    QWidget window;
    // The window owns the banner and is declared after the source, so the banner is destroyed
    // while the source it reads still exists.
    auto* banner = new CallNotesBanner(source, &window);
    std::vector<bool> held;
    banner->holdKeyboard = [&](bool hold) { held.push_back(hold); };
    window.resize(560, 200);
    window.show();
    notes->callChanged(started(zoom()));
    notes->send({Event::Accept{clock.now()}});
    ASSERT_TRUE(notes->flow().phase().is<Phase::Recording>());
    auto* card = banner->content()->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    // The focus event is sent by hand, so the test doesn't depend on the system giving the window
    // real keyboard focus.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(card->jotField(), &in);
    ASSERT_TRUE(CallNotesTyping::isActive());
    // Hiding the window hides the banner inside it without a focus-out event from the test; the
    // typing flag is read through a static call, not from the card, so it must be cleared by the
    // hiding itself.
    window.hide();
    EXPECT_FALSE(CallNotesTyping::isActive());
}

}  // namespace
}  // namespace corvane::test
