#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <optional>

#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBeingTaken.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBoxes.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Widgets/WidgetPictures.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "MeetingStore/MeetingHeardBy.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Phase = MeetingNotesFlow::Phase;
using Event = MeetingNotesFlow::Event;

// The controller as the banner reads it, set by hand; what the banner asks is recorded.
class HandNotes final : public NotesBannerSource {
public:
    Phase shown;
    bool sleep = false;
    Date clock{1'700'000'000};
    CallNotesPanel::Ready outcome = CallNotesPanel::Ready::notes;
    std::optional<MeetingNotes> notes;
    std::vector<Event> sent;
    int skips = 0, shows = 0, copies = 0, retries = 0, stops = 0;
    std::optional<std::string> waiting;
    bool rewriting = false;
    std::optional<Date> first;
    bool paused = false;
    std::optional<CallStartCheck> check;
    CallChannelHealth sides;
    bool micDenied = false;
    std::optional<std::string> fellBack;
    std::vector<std::string> jots;
    bool keepsJots = true;
    bool marks = true;
    int markCount = 0;
    std::vector<std::string> copiedTexts;
    int windows = 0;
    // For each opening: whether the window was to take the keyboard.
    std::vector<bool> windowKeys;

    Phase phase() const override { return shown; }
    bool endedBySleep() const override { return sleep; }
    std::string callTitle(const OngoingCall& call) const override { return call.appName + " call"; }
    std::string offerLine() const override { return "Notes are written on this computer."; }
    CallNotesPanel::Ready readyOutcome() const override { return outcome; }
    std::optional<MeetingNotes> readyNotes() const override { return notes; }
    std::optional<std::string> readyWaiting() const override { return waiting; }
    bool readyRewriting() const override { return rewriting; }
    std::optional<Date> recordStartedAt() const override { return std::nullopt; }
    Date now() const override { return clock; }
    std::optional<Date> firstStarted() const override { return first; }
    bool isPaused() const override { return paused; }
    std::optional<CallStartCheck> startCheck() const override { return check; }
    CallChannelHealth health() const override { return sides; }
    bool microphoneDenied() const override { return micDenied; }
    std::optional<std::string> speechFallBack() const override { return fellBack; }
    int64_t jotCount() const override { return int64_t(jots.size()); }
    bool offersMark() const override { return marks && !paused; }
    void openLiveWindow(bool takeKeyboard) override {
        ++windows;
        windowKeys.push_back(takeKeyboard);
    }
    void jot(const std::string& line) override {
        if (keepsJots) jots.push_back(line);
    }
    bool mark() override {
        ++markCount;
        return marks;
    }
    void copyText(const std::string& text) override { copiedTexts.push_back(text); }
    void send(const Event& event) override { sent.push_back(event); }
    void skipCountdown() override { ++skips; }
    void showNotes() override { ++shows; }
    void copyNotes() override { ++copies; }
    void retryNotes() override { ++retries; }
    void stopWriting() override { ++stops; }
    void observe(QObject* context, std::function<void()> changed) override {
        observers.emplace_back(context, std::move(changed));
    }
    void tell() {
        for (auto& [context, call] : std::vector(observers))
            if (context) call();
    }
    void set(Phase phase) {
        shown = std::move(phase);
        for (auto& [context, call] : std::vector(observers))
            if (context) call();
    }
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers;
};

const OngoingCall kCall{"org.jitsi.jitsi-meet", "Jitsi", Date{1'699'999'000}, std::nullopt, false};

QAbstractButton* button(QWidget* in, const QString& name) {
    for (auto* each : in->findChildren<QAbstractButton*>())
        if (each->accessibleName() == name && each->isVisibleTo(in)) return each;
    return nullptr;
}

bool shows(QWidget* in, const QString& words) {
    for (auto* label : in->findChildren<QLabel*>())
        if (label->text() == words && label->isVisibleTo(in)) return true;
    return false;
}

struct Banner : ::testing::Test {
    HandNotes notes;
    CallNotesBanner* banner = new CallNotesBanner(notes);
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
    QTest::mouseClick(button(banner, QStringLiteral("Take notes")), Qt::LeftButton);
    QTest::mouseClick(button(banner, QStringLiteral("Always")), Qt::LeftButton);
    QTest::mouseClick(button(banner, QStringLiteral("Not now")), Qt::LeftButton);
    const std::vector<Event> expected{
        {Event::Accept{notes.clock}}, {Event::AcceptAlways{notes.clock}}, {Event::Decline{}}};
    EXPECT_EQ(notes.sent, expected);
    // The same phase told again keeps its row.
    QWidget* row = banner->content();
    notes.set({Phase::Offering{kCall}});
    EXPECT_EQ(banner->content(), row);
}

TEST_F(Banner, TheCountdownReadsItsSecondsAndStartsOnlyWhileItRuns) {
    const Date startsAt = notes.clock.addingSeconds(2.2);
    notes.set({Phase::StartingSoon{kCall, startsAt}});
    test::PictureHost::layOut(banner, 560);
    ASSERT_NE(banner->countdown(), nullptr);
    EXPECT_EQ(banner->countdown()->text(), QString::fromUtf8("Taking notes of Jitsi call in 3…"));
    notes.clock = startsAt.addingSeconds(-0.4);
    ASSERT_TRUE(test::waitUntil(
        [&] { return banner->countdown()->text() == QString::fromUtf8("Taking notes of Jitsi call in 1…"); }));
    QAbstractButton* start = button(banner, QStringLiteral("Start now"));
    ASSERT_NE(start, nullptr);
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_EQ(notes.sent.size(), 1U);
    EXPECT_EQ(notes.sent[0], Event{Event::Accept{notes.clock}});
    QTest::mouseClick(button(banner, QStringLiteral("Skip")), Qt::LeftButton);
    EXPECT_EQ(notes.skips, 1);
    // The countdown ended under the pointer: "Start now" of the row still shown sends nothing.
    notes.shown = {Phase::Recording{kCall, startsAt}};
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

// Notes a slow model holds up can be stopped from the writing row, a button named for a screen
// reader; the row keeps "Writing your notes…" whole beside it.
TEST_F(Banner, WritingCanBeStopped) {
    notes.set({Phase::Writing{kCall}});
    test::PictureHost::layOut(banner, 560);
    test::picture(banner, "notes-banner-writing-stop");
    auto* stop = button(banner, QStringLiteral("Stop"));
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop, banner->stopPill());
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(notes.stops, 1);
    stop->click();
    EXPECT_EQ(notes.stops, 2);
    for (auto* label : banner->findChildren<QLabel*>())
        if (label->text() == QString::fromUtf8("Writing your notes…")) {
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_LE(label->geometry().right(), stop->geometry().left());
        }
    // The other phases offer no Stop of the writing.
    notes.set({Phase::Offering{kCall}});
    test::PictureHost::layOut(banner, 560);
    EXPECT_EQ(button(banner, QStringLiteral("Stop")), nullptr);
    EXPECT_EQ(banner->stopPill(), nullptr);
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
    EXPECT_GT(shown->height(), 2 * shown->fontMetrics().height() - 2);
    test::picture(banner, "notes-banner-failed");
    QTest::mouseClick(button(banner, QStringLiteral("Close")), Qt::LeftButton);
    ASSERT_EQ(notes.sent.size(), 1U);
    EXPECT_EQ(notes.sent[0], Event{Event::Dismiss{}});
}

TEST_F(Banner, TheReadyCardCopiesAndConfirmsForItsTime) {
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
    ASSERT_TRUE(test::waitUntil([&] { return card->copyPill()->text() == QStringLiteral("Copy"); }));
    QTest::mouseClick(button(card, QStringLiteral("Open notes")), Qt::LeftButton);
    EXPECT_EQ(notes.shows, 1);

    // Too little said: a plain "Open notes" and nothing to copy.
    notes.outcome = CallNotesPanel::Ready::tooLittleSaid;
    notes.notes.reset();
    notes.set({Phase::Ready{"/tmp/other", kCall}});
    test::PictureHost::layOut(banner, 560);
    card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->copyPill(), nullptr);
    auto* open = static_cast<NotesPill*>(button(card, QStringLiteral("Open notes")));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->look(), NotesPill::Look::plain);
}

// The flow turns ready before the notes are set on the controller: the card then shows them.
TEST_F(Banner, TheReadyCardShowsNotesThatCameAfterThePhase) {
    notes.set({Phase::Ready{"/tmp/call", kCall}});
    auto* card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->copyPill(), nullptr);
    std::vector<MeetingNotes::Item> todos(1);
    todos[0].text = "Send the trial numbers";
    notes.notes = MeetingNotes("The launch moves to Thursday.", todos, {}, {}, {}, {}, std::nullopt, {}, {});
    notes.tell();
    test::PictureHost::layOut(banner, 560);
    card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->copyPill(), nullptr);
    EXPECT_TRUE(shows(card, QStringLiteral("The launch moves to Thursday.")));
    EXPECT_TRUE(shows(card, QStringLiteral("Send the trial numbers")));
    // Nothing new read keeps the card under the pointer.
    notes.tell();
    EXPECT_EQ(banner->content()->findChild<NotesReady*>(), card);
}

// Notes the model did not write: the card says so with the reason, offers "Try again" and nothing to
// copy, and shows the notes once the second try wrote them.
TEST_F(Banner, NotesNotWrittenSayWhyAndCanBeAskedForAgain) {
    notes.outcome = CallNotesPanel::Ready::notWritten;
    notes.waiting = "Notes could not be written: the local model at http://127.0.0.1:8080 did not answer.";
    notes.set({Phase::Ready{"/tmp/call", kCall}});
    test::PictureHost::layOut(banner, 560);
    auto* card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shows(card, QString::fromUtf8("Notes not written · Jitsi call")));
    EXPECT_TRUE(shows(card, QString::fromStdString(*notes.waiting)));
    EXPECT_FALSE(shows(card, QString::fromUtf8("Notes ready · Jitsi call")));
    EXPECT_EQ(card->copyPill(), nullptr);
    ASSERT_NE(card->tryAgainPill(), nullptr);
    EXPECT_EQ(card->tryAgainPill()->look(), NotesPill::Look::prominent);
    test::picture(banner, "notes-banner-not-written");
    card->tryAgainPill()->setFocus();
    QTest::keyClick(card->tryAgainPill(), Qt::Key_Space);
    EXPECT_EQ(notes.retries, 1);

    std::vector<MeetingNotes::Item> todos(1);
    todos[0].text = "Send the trial numbers";
    notes.outcome = CallNotesPanel::Ready::notes;
    notes.waiting.reset();
    notes.notes = MeetingNotes("The launch moves to Thursday.", todos, {}, {}, {}, {}, std::nullopt, {}, {});
    notes.tell();
    card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->tryAgainPill(), nullptr);
    EXPECT_TRUE(shows(card, QString::fromUtf8("Notes ready · Jitsi call")));
    EXPECT_TRUE(shows(card, QStringLiteral("Send the trial numbers")));
}

// While the notes are written again the card offers Stop where Try again stood, and Stop calls the
// writing off.
TEST_F(Banner, NotesWrittenAgainCanBeStopped) {
    notes.outcome = CallNotesPanel::Ready::notWritten;
    notes.waiting = "Writing the notes again\u2026";
    notes.rewriting = true;
    notes.set({Phase::Ready{"/tmp/call", kCall}});
    test::PictureHost::layOut(banner, 560);
    auto* card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(shows(card, QString::fromStdString(*notes.waiting)));
    EXPECT_EQ(card->tryAgainPill(), nullptr);
    ASSERT_NE(card->stopPill(), nullptr);
    EXPECT_EQ(card->stopPill()->toolTip(), QStringLiteral("Stops writing the notes; the transcript is kept"));
    test::picture(banner, "notes-banner-written-again-stop");
    card->stopPill()->setFocus();
    QTest::keyClick(card->stopPill(), Qt::Key_Space);
    EXPECT_EQ(notes.stops, 1);
    EXPECT_EQ(notes.retries, 0);

    notes.rewriting = false;
    notes.waiting = "Notes were stopped before they were written.";
    notes.tell();
    card = banner->content()->findChild<NotesReady*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->stopPill(), nullptr);
    EXPECT_NE(card->tryAgainPill(), nullptr);
}

// No page of the desktop's settings or of Corvane's own grants what is refused here, so a refused
// side is told in words only: neither the strip nor the card's rows offer a settings button.
TEST_F(Banner, ARefusedSideIsToldWithoutASettingsButton) {
    struct Case {
        const char* name;
        bool stripShowing;
        bool micDenied;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases{
        {"the strip says it", true, false, {}},
        {"the card's row says it",
         false,
         true,
         {"Your side isn't being written down: Corvane isn't allowed to use the microphone.",
          "The other side isn't reaching Corvane. The desktop isn't letting it hear the call."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notes.first = notes.clock.addingSeconds(-20);
        CallStartCheck check(false);
        check.you = CallStartCheck::Mark::heard;
        check.them = CallStartCheck::Mark::refused;
        check.isShowing = c.stripShowing;
        notes.check = check;
        notes.micDenied = c.micDenied;
        notes.sides = CallChannelHealth{};
        notes.sides.yoursMissing = c.micDenied;
        notes.sides.theirsNotAllowed = true;
        notes.set({Phase::Recording{kCall, notes.clock.addingSeconds(-5)}});
        test::PictureHost::layOut(banner, 560);
        auto* card = banner->findChild<NotesBeingTaken*>();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->showsStrip(), c.stripShowing);
        EXPECT_EQ(card->healthNotes(), c.notes);
        for (const char* title : {"Open Settings", "Open System Settings"})
            EXPECT_EQ(button(card, QString::fromUtf8(title)), nullptr) << title;
        if (c.stripShowing) {
            EXPECT_TRUE(shows(card, QStringLiteral("The desktop isn't letting Corvane hear the call. Your side is "
                                                   "still being written down.")));
        }
    }
}

// While the chosen speech model cannot hear the call, the card says so, and which engine hears
// instead; never while paused, when nothing is heard at all.
TEST_F(Banner, TheCardSaysWhenAnotherEngineHearsInsteadOfTheChosenModel) {
    const std::string sentence =
        MeetingHeardBy{"PocketSphinx", std::nullopt,
                       MeetingHeardBy::FallBack{"Whisper", "openai--whisper-tiny", "config.json is not valid JSON"}}
            .fallBackSentence()
            .value();
    auto speechNote = [this]() -> std::optional<std::string> {
        auto* card = banner->findChild<NotesBeingTaken*>();
        if (!card) return std::nullopt;
        auto* label = card->findChild<QLabel*>(QStringLiteral("speechNote"));
        if (!label) return std::nullopt;
        return label->text().toStdString();
    };
    notes.first = notes.clock.addingSeconds(-20);
    notes.set({Phase::Recording{kCall, notes.clock.addingSeconds(-5)}});
    test::PictureHost::layOut(banner, 560);
    EXPECT_EQ(speechNote(), std::nullopt);
    notes.fellBack = sentence;
    notes.tell();
    test::PictureHost::layOut(banner, 560);
    EXPECT_EQ(speechNote(), sentence);
    test::picture(banner, "notes-banner-speech-fall-back");
    notes.paused = true;
    notes.tell();
    EXPECT_EQ(speechNote(), std::nullopt);
}

TEST_F(Banner, TheCardTellsTheCallItsTimeAndWhatIsNotHeard) {
    notes.first = notes.clock.addingSeconds(-20);
    CallStartCheck check(false);
    check.you = CallStartCheck::Mark::heard;
    notes.check = check;
    notes.sides.theirsMissing = true;
    notes.set({Phase::Recording{kCall, notes.clock.addingSeconds(-5)}});
    test::PictureHost::layOut(banner, 560);
    auto* box = qobject_cast<NotesCardBox*>(banner->content());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isLive());
    auto* card = box->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    // Counted from when notes of this call first started, not from this span.
    EXPECT_EQ(card->stateLine()->text(), QString::fromUtf8("Taking notes · 1 min"));
    EXPECT_TRUE(card->showsStrip());
    EXPECT_EQ(card->healthNotes(),
              std::vector<std::string>{"The other side isn't reaching Corvane. Only your side is being written down."});
    // Twenty seconds in, the heads-up has forty left.
    EXPECT_FALSE(card->headsUpOver());
    ASSERT_NE(card->copyPill(), nullptr);
    test::picture(banner, "notes-banner-recording");
    QTest::mouseClick(card->copyPill(), Qt::LeftButton);
    EXPECT_EQ(notes.copiedTexts,
              std::vector<std::string>{"Heads up: I'm taking notes of this call. No recording is kept."});
    EXPECT_EQ(card->copyPill()->text(), QStringLiteral("Copied"));
    QTest::mouseClick(button(card, QStringLiteral("Open in a window")), Qt::LeftButton);
    EXPECT_EQ(notes.windows, 1);
    EXPECT_EQ(notes.windowKeys, std::vector<bool>{false});

    // Paused: Resume in the pause button's place, the paused line, no strip, rows or mark; the
    // field stays and the box goes quiet.
    notes.paused = true;
    notes.tell();
    EXPECT_FALSE(box->isLive());
    EXPECT_EQ(button(card, QStringLiteral("Pause")), nullptr);
    ASSERT_NE(button(card, QStringLiteral("Resume")), nullptr);
    EXPECT_EQ(card->stateLine()->text(), QString::fromUtf8("Paused · nothing is written down"));
    EXPECT_FALSE(card->showsStrip());
    EXPECT_TRUE(card->healthNotes().empty());
    EXPECT_FALSE(card->markButton()->isVisibleTo(card));
    EXPECT_TRUE(card->jotField()->isVisibleTo(card));
    test::picture(banner, "notes-banner-paused");
    QTest::mouseClick(button(card, QStringLiteral("Resume")), Qt::LeftButton);
    QTest::mouseClick(button(card, QStringLiteral("Stop")), Qt::LeftButton);
    const std::vector<Event> expected{{Event::Resume{notes.clock}}, {Event::Stop{}}};
    EXPECT_EQ(notes.sent, expected);
}

TEST_F(Banner, AJotIsSavedTrimmedAndAMarkFlashes) {
    notes.set({Phase::Recording{kCall, notes.clock.addingSeconds(-90)}});
    test::PictureHost::layOut(banner, 560);
    auto* card = banner->content()->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    // Ninety seconds in: no heads-up.
    EXPECT_TRUE(card->headsUpOver());
    EXPECT_EQ(card->copyPill(), nullptr);
    EXPECT_TRUE(card->jotStatus()->text().isEmpty());

    card->jotField()->setText(QStringLiteral("  \n "));
    card->save();
    EXPECT_TRUE(notes.jots.empty());
    EXPECT_EQ(card->jotField()->text(), QStringLiteral("  \n "));

    card->jotField()->setText(QStringLiteral("  Book the review room "));
    card->save();
    EXPECT_EQ(notes.jots, std::vector<std::string>{"Book the review room"});
    EXPECT_TRUE(card->jotField()->text().isEmpty());
    EXPECT_EQ(card->jotStatus()->text(), QStringLiteral("Saved"));
    ASSERT_TRUE(test::waitUntil([&] { return card->jotStatus()->text() == QStringLiteral("1 jotted"); }));

    // A line the controller does not keep stays in the field, with nothing flashed.
    notes.keepsJots = false;
    card->jotField()->setText(QStringLiteral("Lost line"));
    card->save();
    EXPECT_EQ(card->jotField()->text(), QStringLiteral("Lost line"));
    EXPECT_EQ(card->jotStatus()->text(), QStringLiteral("1 jotted"));

    QTest::mouseClick(card->markButton(), Qt::LeftButton);
    EXPECT_EQ(notes.markCount, 1);
    EXPECT_EQ(card->flash(), std::optional<NotesBeingTaken::Flash>(NotesBeingTaken::Flash::marked));
    EXPECT_EQ(card->jotStatus()->text(), QStringLiteral("Marked the last 30 seconds"));
    EXPECT_TRUE(card->markButton()->isMarked());
}

TEST_F(Banner, TheTypingFlagFollowsTheFieldAndEndsWithTheCard) {
    notes.set({Phase::Recording{kCall, notes.clock}});
    test::PictureHost::layOut(banner, 560);
    host.window.show();
    auto* card = banner->content()->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    std::vector<bool> held;
    card->holdKeyboard = [&](bool hold) { held.push_back(hold); };
    QTest::mousePress(card->jotField(), Qt::LeftButton);
    EXPECT_EQ(held, std::vector<bool>{true});
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(card->jotField(), &in);
    EXPECT_TRUE(CallNotesTyping::isActive());
    // The card goes while the field has the keyboard: the flag does not stay on.
    notes.set({Phase::Writing{kCall}});
    EXPECT_FALSE(CallNotesTyping::isActive());
}

// The jot field took the keyboard with a press: Tab goes on to the card's own buttons with the
// keyboard still held, and only the focus leaving the card gives it back. A screen reader names
// the field by its placeholder.
TEST_F(Banner, TabFromTheJotFieldKeepsTheKeyboardUntilTheFocusLeavesTheCard) {
    notes.set({Phase::Recording{kCall, notes.clock}});
    // A window that can be active, as the island is while it holds the keyboard; it watches its
    // controls as the island's panel does.
    QWidget window;
    banner->setParent(&window);
    test::PictureHost::layOut(banner, 560);
    FocusRings::watch(&window);
    auto* elsewhere = new QLineEdit(&window);
    elsewhere->move(0, banner->height());
    window.resize(560, banner->height() + 40);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* card = banner->content()->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->jotField()->accessibleName(), QString::fromUtf8("Jot something…"));
    std::vector<bool> held;
    card->holdKeyboard = [&](bool hold) { held.push_back(hold); };
    QTest::mouseClick(card->jotField(), Qt::LeftButton);
    card->jotField()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(card->jotField()->hasFocus());

    // Tab to the mark, back to the field, back again to the header's last button, as the card reads.
    for (auto key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now && card->isAncestorOf(now))
            << "the focus left the card for " << (now ? now->metaObject()->className() : "nothing") << " on " << key;
        EXPECT_FALSE(now->accessibleName().isEmpty()) << now->metaObject()->className();
    }
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Stop"));
    EXPECT_EQ(held, std::vector<bool>{true});
    EXPECT_TRUE(card->holdsKeyboard());

    // Back past the header's first button: the focus leaves the card and the keyboard goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Open in a window"));
    EXPECT_EQ(held, std::vector<bool>{true});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
    EXPECT_EQ(held, (std::vector<bool>{true, false}));
    EXPECT_FALSE(card->holdsKeyboard());
}

// "Open in a window" hands the window the keyboard only when the keyboard pressed it: a click
// leaves the keyboard with the call, Return or Space on the focused button moves it to the window.
TEST_F(Banner, OpenInAWindowAsksForTheKeyboardOnlyWhenPressedFromIt) {
    notes.set({Phase::Recording{kCall, notes.clock}});
    QWidget window;
    banner->setParent(&window);
    test::PictureHost::layOut(banner, 560);
    FocusRings::watch(&window);
    window.resize(560, banner->height());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* card = banner->content()->findChild<NotesBeingTaken*>();
    ASSERT_NE(card, nullptr);
    QAbstractButton* open = button(card, QStringLiteral("Open in a window"));
    ASSERT_NE(open, nullptr);

    struct Case {
        const char* how;
        bool focused;
        std::optional<Qt::Key> key;
        bool takesKeyboard;
    };
    const Case cases[] = {
        {"a click with the focus elsewhere", false, std::nullopt, false},
        {"a click on the button the keyboard is on", true, std::nullopt, false},
        {"Return", true, Qt::Key_Return, true},
        {"Enter", true, Qt::Key_Enter, true},
        {"Space", true, Qt::Key_Space, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        notes.windowKeys.clear();
        if (c.focused) {
            open->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(open->hasFocus());
        } else {
            card->jotField()->setFocus(Qt::MouseFocusReason);
            ASSERT_FALSE(open->hasFocus());
        }
        if (c.key)
            QTest::keyClick(open, *c.key);
        else
            QTest::mouseClick(open, Qt::LeftButton);
        EXPECT_EQ(notes.windowKeys, std::vector<bool>{c.takesKeyboard});
    }
}

}  // namespace
}  // namespace corvane
