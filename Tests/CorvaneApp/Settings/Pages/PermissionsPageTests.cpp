/*
 * Checks the permissions page at two levels: built by hand from a set of inputs, and live, where
 * PermissionsPane feeds it from a PermissionWatch. The hand-built tests start from
 * PermissionFacts, change single fields and read the shown rows, notes and labels back through the
 * small finders at the top. The live tests script the desktop's answers, which the watch reads on
 * a worker, so they wait for the page to change instead of checking at once. Rows are looked up
 * again after new inputs, since the page may rebuild them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>
#include <QThread>
#include <algorithm>
#include <mutex>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Permissions/PermissionsPane.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using State = PermissionState;
using test::waitUntil;

// Finds a row by its accessible name among those not hidden inside the page. A hidden row and an
// absent one both give null. isVisibleTo() asks whether the row would show if the page did, so it
// does not depend on the page itself being on screen.
LookRow* rowNamed(QWidget* page, const std::string& name) {
    for (auto* row : page->findChildren<LookRow*>())
        if (row->accessibleName().toStdString() == name && row->isVisibleTo(page)) return row;
    return nullptr;
}

// The status label's title in a row, or empty.
std::string statusOf(LookRow* row) {
    // A null row gives an empty text, so a lookup can be nested directly inside this call and a
    // missing row fails the comparison instead of crashing.
    if (!row) return {};
    for (auto* label : row->findChildren<PermissionStatusLabel*>()) return label->title();
    return {};
}

// Looks for a button reading exactly "Allow"; buttons with other texts do not count. A missing row
// also gives false, so the tests that expect no button read the row's status beside it.
bool offersAllow(LookRow* row) {
    if (!row) return false;
    for (auto* button : row->findChildren<LookButton*>())
        if (button->text().toStdString() == "Allow") return true;
    return false;
}

// Every shown note, one per line.
std::string notes(QWidget* page) {
    std::string texts;
    for (auto* note : page->findChildren<LookNote*>())
        if (note->isVisibleTo(page)) texts += note->text().toStdString() + "\n";
    return texts;
}

// The shown status labels' and history lines' titles.
std::vector<std::string> labels(QWidget* page) {
    std::vector<std::string> titles;
    for (auto* label : page->findChildren<PermissionStatusLabel*>())
        if (label->isVisibleTo(page)) titles.push_back(label->title());
    return titles;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The common starting point: all five flags of the snapshot are true and no history is given.
// Tests copy the result and change the fields they are about, which also reaches states that plain
// true or false flags cannot express.
PermissionFacts everythingAllowed() {
    return PermissionFacts::from({true, true, true, true, true}, nullptr, std::nullopt, std::nullopt);
}

// Fixes fonts, language and text scale, since the tests compare exact English texts and label
// widths. The scale is kept by Theme beyond a single test, so TearDown puts it back after the test
// that draws at 1.4.
class PermissionsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1.0);
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    std::unique_ptr<PermissionsPage> page(PermissionsPage::Inputs inputs, PermissionActions actions = {}) {
        auto made = std::make_unique<PermissionsPage>(std::move(inputs), std::move(actions), false);
        made->resize(620, 1100);
        made->show();
        return made;
    }

    void save(QWidget* widget, const std::string& name) {
        // Pending layout requests (fonts rescaled on polish, rows rebuilt) settle first.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Drawn at double density: a page of 620 by 1100 becomes a picture of 1240 by 2200 pixels
        // with the same layout.
        QPixmap pixmap(widget->size() * 2);
        pixmap.setDevicePixelRatio(2);
        widget->render(&pixmap);
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }
};

TEST_F(PermissionsPageTest, StatusLabelsByStateAndWhetherARefusalShows) {
    struct Case {
        State state;
        bool canTell;
        const char* title;
        const char* symbol;
        QColor colour;
    };
    // The flag matters for notAllowed: when a refusal can be told from never having asked, the row
    // says "Turned off" in the warning colour, otherwise the neutral "Not allowed". An allowed
    // state reads the same either way.
    const Case cases[] = {
        {State::allowed, true, "Allowed", "checkmark.circle.fill", Theme::done()},
        {State::allowed, false, "Allowed", "checkmark.circle.fill", Theme::done()},
        {State::notAllowed, true, "Turned off", "xmark.circle.fill", Theme::needs()},
        {State::notAllowed, false, "Not allowed", "circle.dashed", Theme::textSecondary()},
        {State::restricted, true, "Not allowed", "circle.dashed", Theme::textSecondary()},
        {State::notAsked, true, "Not allowed yet", "circle.dashed", Theme::textSecondary()},
        {State::asksOnFirstUse, false, "Not allowed yet", "circle.dashed", Theme::textSecondary()},
        {State::notWorking, false, "On, but not working", "exclamationmark.triangle.fill", Theme::needs()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toString(c.state)) + (c.canTell ? " tells" : " cannot tell"));
        const auto status = PermissionStatus::of(c.state, c.canTell);
        EXPECT_EQ(status.title, c.title);
        EXPECT_EQ(status.symbol, c.symbol);
        EXPECT_EQ(status.colour, c.colour);
    }
}

TEST_F(PermissionsPageTest, SweepRowFollowsWhatIsMissingAndTheSweep) {
    // An empty snapshot with no history, so nothing is granted. It is the opposite of
    // everythingAllowed().
    const auto nothing = PermissionFacts::from({}, nullptr, std::nullopt, std::nullopt);
    auto keysMissing = everythingAllowed();
    keysMissing.inputMonitoring = State::notAllowed;
    keysMissing.accessibility = State::notAllowed;
    auto threeMissing = keysMissing;
    threeMissing.microphone = State::notAsked;
    struct Case {
        const char* name;
        PermissionFacts facts;
        PermissionSweepState sweep;
        const char* subtitle;
    };
    // What is missing is named once the sweep has run; before and during it the subtitle is the
    // same general line, even with everything missing. Two names are joined by "and", three also
    // take commas.
    const Case cases[] = {
        {"not run", nothing, PermissionSweepState::notRun, "One at a time, each in turn"},
        {"asking", nothing, PermissionSweepState::asking, "One at a time, each in turn"},
        {"ran, two left", keysMissing, PermissionSweepState::ran,
         "Still to allow by hand: Keyboard events (XInput 2) and Synthetic input (XTest)."},
        {"ran, three left", threeMissing, PermissionSweepState::ran,
         "Still to allow by hand: Microphone, Keyboard events (XInput 2), and Synthetic input (XTest)."},
        {"all allowed", everythingAllowed(), PermissionSweepState::ran, "Nothing left to ask for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The subtitle is worked out from the inputs alone, so the table needs no page.
        EXPECT_EQ(PermissionsPage::sweepSubtitle({c.facts, c.sweep, false, false}), c.subtitle);
    }

    int asked = 0;
    PermissionActions actions;
    // The counter is captured by reference and declared before the page, so it is still there for
    // as long as the button can call this.
    actions.askForEverything = [&] { ++asked; };
    auto shown = page({nothing, PermissionSweepState::notRun, false, false}, actions);
    LookRow* sweep = rowNamed(shown.get(), "Ask for everything Corvane uses");
    ASSERT_TRUE(sweep);
    auto* ask = sweep->findChild<LookButton*>();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->text().toStdString(), "Ask");
    ask->click();
    EXPECT_EQ(asked, 1);

    shown->setInputs({nothing, PermissionSweepState::asking, false, false});
    // Fetched again because setInputs may have replaced the rows, which would leave the earlier
    // pointer dangling.
    sweep = rowNamed(shown.get(), "Ask for everything Corvane uses");
    ASSERT_TRUE(sweep && sweep->findChild<LookButton*>());
    EXPECT_EQ(sweep->findChild<LookButton*>()->text().toStdString(), "Asking…");
    // Disabled while asking, so a second press cannot start another sweep on top of the running
    // one.
    EXPECT_FALSE(sweep->findChild<LookButton*>()->isEnabled());

    shown->setInputs({everythingAllowed(), PermissionSweepState::ran, false, false});
    sweep = rowNamed(shown.get(), "Ask for everything Corvane uses");
    ASSERT_TRUE(sweep);
    // With nothing left to ask for, the button gives way to a status in the same row.
    EXPECT_EQ(sweep->findChild<LookButton*>(), nullptr);
    ASSERT_TRUE(sweep->findChild<LookStatus*>());
}

TEST_F(PermissionsPageTest, NothingAskedYetOffersAllowWithTheLongNotes) {
    const auto nothing = PermissionFacts::from({}, nullptr, std::nullopt, std::nullopt);
    auto shown = page({nothing, PermissionSweepState::notRun, false, false});
    // The calendar can still be asked, hence "yet". The two input rows below read "Not allowed"
    // without it, as their state does not tell a refusal from never having been asked.
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Calendar")), "Not allowed yet");
    // No capture source: nothing to allow, and nothing to press.
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Microphone")), "No microphone connected");
    EXPECT_FALSE(offersAllow(rowNamed(shown.get(), "Microphone")));
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Keyboard events (XInput 2)")), "Not allowed");
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Synthetic input (XTest)")), "Not allowed");
    // Nothing asks before players and terminals are reached, so no row says it is allowed.
    EXPECT_EQ(rowNamed(shown.get(), "Automation"), nullptr);
    for (const char* name : {"Calendar", "Keyboard events (XInput 2)", "Synthetic input (XTest)"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(offersAllow(rowNamed(shown.get(), name)));
    }
    // Status labels take the room of their text at 11.5 points.
    for (auto* label : shown->findChildren<PermissionStatusLabel*>()) {
        SCOPED_TRACE(label->title());
        EXPECT_GE(label->height(), 11);
        // The text is drawn at 11.5 points, so a label that has its full room must be wider than
        // the same text measured at 11. A label squeezed by its row would fail here.
        EXPECT_GT(label->width(),
                  QFontMetrics(Theme::scaledFont(11)).horizontalAdvance(QString::fromStdString(label->title())));
    }
    const std::string shownNotes = notes(shown.get());
    EXPECT_NE(shownNotes.find("holding your dictation key does nothing at all"), std::string::npos);
    EXPECT_NE(shownNotes.find("Without it, dictation still listens"), std::string::npos);
    save(shown.get(), "permissions-nothing-asked.png");

    // Allow pressed on Accessibility: its note turns into the instruction.
    shown->setInputs({nothing, PermissionSweepState::notRun, true, false});
    EXPECT_NE(notes(shown.get()).find("this page ticks it within a second"), std::string::npos);
    EXPECT_EQ(notes(shown.get()).find("Without it, dictation still listens"), std::string::npos);
}

TEST_F(PermissionsPageTest, EverythingAllowedHasNoNotesAndLinksTheCalendarChoice) {
    int picked = 0;
    PermissionActions actions;
    actions.pickCalendars = [&] { ++picked; };
    auto facts = everythingAllowed();
    // How the last call went is kept apart from the permission flags, so it has to be set by hand
    // for its line to appear.
    facts.otherSide = OtherSideHistory::worked;
    auto shown = page({facts, PermissionSweepState::notRun, false, false}, actions);
    for (const char* name : {"Calendar", "Microphone", "Keyboard events (XInput 2)", "Synthetic input (XTest)"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(statusOf(rowNamed(shown.get(), name)), "Allowed");
        EXPECT_FALSE(offersAllow(rowNamed(shown.get(), name)));
    }
    // The notes explain what a missing permission costs, so none may remain once all of them are
    // granted.
    EXPECT_EQ(notes(shown.get()), "");
    LookButton* pick = nullptr;
    for (auto* button : shown->findChildren<LookButton*>())
        if (button->text().toStdString() == "Pick calendars") pick = button;
    ASSERT_TRUE(pick);
    pick->click();
    EXPECT_EQ(picked, 1);
    EXPECT_TRUE(has(labels(shown.get()), "Other side of calls: worked on your last call"));
    EXPECT_TRUE(has(labels(shown.get()), "Screenshot & Record: allowed"));
    save(shown.get(), "permissions-all-allowed.png");
}

TEST_F(PermissionsPageTest, HandBuiltStatesDrawEveryCase) {
    auto facts = everythingAllowed();
    facts.calendar = State::restricted;
    facts.microphone = State::notAllowed;
    facts.inputMonitoring = State::notWorking;
    facts.otherSide = OtherSideHistory::refused;
    facts.screenRecording = false;
    // Set before the page is built so that all of it is laid out large, which is where long
    // subtitles and status texts are most likely to run out of room.
    Theme::setTextScale(1.4);
    auto shown = page({facts, PermissionSweepState::ran, false, false});
    LookRow* calendar = rowNamed(shown.get(), "Calendar");
    ASSERT_TRUE(calendar && calendar->subtitle());
    EXPECT_TRUE(calendar->subtitle()->toStdString().starts_with(
        "A profile on this computer blocks calendar access, so your meetings"));
    // The row has its own wording for a restricted calendar, in place of the general "Not allowed"
    // that PermissionStatus gives for that state.
    EXPECT_EQ(statusOf(calendar), "Your organisation decides");
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Microphone")), "Turned off");
    EXPECT_FALSE(offersAllow(rowNamed(shown.get(), "Microphone")));
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Keyboard events (XInput 2)")), "On, but not working");
    EXPECT_FALSE(offersAllow(rowNamed(shown.get(), "Keyboard events (XInput 2)")));
    // Stays false both when the card is absent and when it offers an action, so the one check
    // below covers the two.
    bool turnedOffCard = false;
    for (auto* card : shown->findChildren<ProblemCard*>())
        if (card->fields().sentence ==
            "Corvane is switched off under Microphone in Settings, so holding your dictation key records nothing.")
            turnedOffCard = !card->offersAction();
    EXPECT_TRUE(turnedOffCard) << "the card names the cost and offers no list to open";
    EXPECT_TRUE(has(labels(shown.get()), "Other side of calls: refused on your last call"));
    EXPECT_TRUE(has(labels(shown.get()), "Screenshot & Record: not allowed yet"));
    // The restricted calendar is left out of the list although it is not allowed: a person cannot
    // grant it by hand, so naming it would send them looking for a switch that does not help.
    EXPECT_EQ(PermissionsPage::sweepSubtitle(shown->inputs()),
              "Still to allow by hand: Microphone and Keyboard events (XInput 2).");
    save(shown.get(), "permissions-hand-built-scale-1.4.png");
}

// The desktop as a test sets it, read on the watch's worker.
struct ScriptedDesktop {
    std::mutex lock;
    PermissionSnapshot now;
    void set(PermissionSnapshot snapshot) {
        std::lock_guard guard(lock);
        now = snapshot;
    }
    // The returned function points back to this object, so the desktop has to outlive the watch
    // that calls it. The tests declare it first for that reason.
    PermissionReader reader() {
        return [this] {
            std::lock_guard guard(lock);
            return now;
        };
    }
};

TEST_F(PermissionsPageTest, TheLivePageTicksAChangeWithoutAClick) {
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    // Stored before the pane is made, so that the history line can be read from the defaults; it
    // does not come from the snapshot.
    defaults.set("callNotes.otherSide", "worked");
    ScriptedDesktop desktop;
    // The first flag is the calendar, the second the microphone, the third keyboard events and the
    // fourth synthetic input. The microphone and synthetic input are therefore the ones missing
    // here.
    desktop.set({true, false, true, false, true});
    PermissionWatch watch(desktop.reader(), 20);
    PermissionsPane::Services services;
    services.watch = &watch;
    services.defaults = &defaults;
    std::unique_ptr<PermissionsPage> shown(PermissionsPane::make(services, nullptr));
    shown->resize(620, 1100);
    shown->show();
    // The page takes its hold on the watch when it is shown and gives it back when hidden, as the
    // last check confirms, so a page nobody sees does not keep the watch held.
    EXPECT_EQ(watch.holders(), 1) << "the page on screen holds the watch";
    // The first reading comes from the worker and arrives later, so the row is polled. Once it
    // says "Allowed" the other rows show the same reading and can be checked directly.
    ASSERT_TRUE(waitUntil([&] { return statusOf(rowNamed(shown.get(), "Calendar")) == "Allowed"; }));
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Synthetic input (XTest)")), "Not allowed");
    EXPECT_EQ(statusOf(rowNamed(shown.get(), "Microphone")), "No microphone connected");

    // Nothing on the page is touched from here on: the changed answers alone have to reach the
    // rows.
    desktop.set({true, true, true, true, true});
    ASSERT_TRUE(waitUntil([&] { return statusOf(rowNamed(shown.get(), "Synthetic input (XTest)")) == "Allowed"; }));
    ASSERT_TRUE(waitUntil([&] { return statusOf(rowNamed(shown.get(), "Microphone")) == "Allowed"; }));
    LookRow* sweep = rowNamed(shown.get(), "Ask for everything Corvane uses");
    // No sweep has run in this test. Having everything allowed is enough to turn the button into
    // the status.
    ASSERT_TRUE(sweep && sweep->findChild<LookStatus*>());
    EXPECT_TRUE(has(labels(shown.get()), "Other side of calls: worked on your last call"));

    shown->hide();
    EXPECT_EQ(watch.holders(), 0);
}

TEST_F(PermissionsPageTest, TheSweepAsksWhatIsMissingAndEndsRan) {
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    ScriptedDesktop desktop;
    PermissionWatch watch(desktop.reader(), 20);
    PermissionsPane::Services services;
    services.watch = &watch;
    services.defaults = &defaults;
    std::unique_ptr<PermissionsPage> shown(PermissionsPane::make(services, nullptr));
    shown->show();
    // Waits for a first reading, in which nothing is granted, so that the sweep starts from known
    // facts.
    ASSERT_TRUE(waitUntil([&] { return watch.latest().has_value(); }));
    // The pane is found as a child of the page, so it lives as long as the page does and must not
    // be deleted here.
    auto* pane = shown->findChild<PermissionsPane*>();
    ASSERT_TRUE(pane);
    // The microphone arrives while the sweep runs; the rest stays missing.
    desktop.set({false, true, false, false, true});
    pane->askForEverything();
    // The state changes within the call itself. It is checked before any event is processed, as
    // the sweep could otherwise have ended already.
    EXPECT_EQ(shown->inputs().sweep, PermissionSweepState::asking);
    ASSERT_TRUE(waitUntil([&] { return shown->inputs().sweep == PermissionSweepState::ran; }));
    // The microphone is not in the list, so the ending uses a reading newer than the one the sweep
    // started from. Three names remain, joined with commas.
    EXPECT_EQ(PermissionsPage::sweepSubtitle(shown->inputs()),
              "Still to allow by hand: Calendar, Keyboard events (XInput 2), and Synthetic input (XTest).");
    // The sweep leaves both marks set, just as pressing Allow on a single row does for
    // Accessibility, where the note then turns into the instruction.
    EXPECT_TRUE(shown->inputs().askedForAccessibility);
    EXPECT_TRUE(shown->inputs().askedForInputMonitoring);
}

}  // namespace
}  // namespace corvane
