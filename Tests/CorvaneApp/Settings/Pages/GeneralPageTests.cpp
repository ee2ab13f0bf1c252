/*
 * Builds the General settings page as a live widget, works its switches, menus and buttons, and
 * checks both what the page shows and what it passes on. The fixture owns the settings model, a
 * defaults store in the test's own folder, a notifier and two recording fakes, and hands them over
 * through GeneralPageModels. Clicks travel outwards into those objects or into callbacks, where
 * the tests read them back. Changes travel inwards through a setter on the settings model, the
 * notifier's signal, a permission reading, or sync() after a direct write to the store. Some parts
 * are decided while the page is built, so their state must be set before page() is called.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <algorithm>

#include "ChangeNotifier.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "Foundation/Version.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

// Stands in for the usage counter and keeps every answer with its origin. Assigning enabled
// directly changes the value without adding to choices, which lets a test tell a value the page
// merely followed from an answer the page gave.
class FakeUsageCounts final : public UsageCounts {
public:
    bool available = true;
    bool enabled = false;
    std::vector<std::pair<bool, UsageOrigin>> choices;
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return enabled; }
    void choose(bool on, UsageOrigin origin) override {
        choices.emplace_back(on, origin);
        enabled = on;
    }
};

class FakeCrashReporter final : public CrashReporter {
public:
    bool available = true;
    bool enabled = false;
    // Counts calls to setEnabled, including any that repeat the present value, so an unwanted
    // write shows up even when it changes nothing.
    int sets = 0;
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return enabled; }
    bool hasQuestionWaiting() const override { return false; }
    void setEnabled(bool on) override {
        ++sets;
        enabled = on;
    }
};

class GeneralPageTest : public test::IsolatedTest {
protected:
    // The expected strings are English, so the language is fixed here. The text scale is static
    // state that outlives a test, and it is therefore put back to 1.0 both before and after each
    // one.
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1.0);
        home.setEnv("XDG_CONFIG_HOME", (home.root() / "config").string());
    }
    void TearDown() override { Theme::setTextScale(1.0); }

    // Everything handed out here points into the fixture: raw pointers to its members and lambdas
    // that capture this. A page must therefore be destroyed before the fixture, which holds as
    // long as each test keeps its page in a local variable. Tests that need a variation change the
    // returned copy before passing it to page().
    GeneralPageModels models() {
        GeneralPageModels made;
        made.defaults = &defaults;
        made.crashes = &crashes;
        made.usage = &usage;
        made.widgetStates = [] {
            return std::vector<DiagnosticsReport::WidgetState>{{"Agents", true}, {"Media", false}};
        };
        made.copy = [this](const std::string& text) { copies.push_back(text); };
        // Reads the member at each call instead of copying its value, so a test can flip
        // hostsIsland after the page is built and see the page ask again.
        made.idleChoiceApplies = [this] { return hostsIsland; };
        made.canSeeFullScreen = [] { return true; };
        made.restart = [this] { ++restarts; };
        // The running language is English and the desktop asks for en_GB, so Automatic and English
        // both match the running program and only a choice such as Spanish calls for a restart.
        made.runningLanguage = [] { return std::string("en"); };
        made.changeNotifiers = {&notifier};
        made.desktopLanguages = [] { return std::vector<std::string>{"en_GB"}; };
        return made;
    }

    // The page works on the fixture's own settings object, so tests can change settings afterwards
    // and watch the rows follow. Two pages may be alive at once and then share that object.
    std::unique_ptr<GeneralPage> page(GeneralPageModels given) {
        auto made = std::make_unique<GeneralPage>(settings, std::move(given));
        made->resize(620, 1400);
        made->show();
        return made;
    }
    std::unique_ptr<GeneralPage> page() { return page(models()); }

    // The event loop runs three times because handling one event can post another, as layout does.
    // The pixmap has twice the widget's size at a device pixel ratio of 2, so a 620 by 1400 page
    // becomes 1240 by 2800 pixels. A failed ASSERT_TRUE leaves this helper only: the test is
    // marked as failed but carries on.
    void save(QWidget* widget, const std::string& name) {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        QPixmap pixmap(widget->size() * 2);
        pixmap.setDevicePixelRatio(2);
        widget->render(&pixmap);
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }

    // Matches the exact text shown in the menu, so the title must be the one for the language set
    // in SetUp. The result is null when no entry has it.
    static QAction* choice(LookMenu* menu, const QString& title) {
        for (QAction* action : menu->menu()->actions())
            if (action->text() == title) return action;
        return nullptr;
    }

    // This initialiser uses home from the base class, which is constructed before any member here.
    // The members below are also destroyed before the store.
    DefaultsStore defaults{home.root() / "defaults.json"};
    SettingsModel settings;
    test::ChangeNotifier notifier;
    FakeUsageCounts usage;
    FakeCrashReporter crashes;
    std::vector<std::string> copies;
    int restarts = 0;
    bool hostsIsland = true;
};

TEST_F(GeneralPageTest, RowsInOrderWithTheVersionAndTheDimmedTrackpadRow) {
    auto shown = page();
    EXPECT_EQ(shown->header()->title().toStdString(), "General");
    EXPECT_EQ(shown->header()->subtitle().toStdString(), "Startup, sounds, updates and diagnostics.");
    EXPECT_EQ(shown->loginRow()->title().toStdString(), "Launch at login");
    EXPECT_TRUE(shown->loginRow()->isEnabled());
    EXPECT_EQ(shown->languageRow()->row()->title().toStdString(), "Language");
    // The cast gives null if the trailing widget is of another kind, so the assertion below has to
    // stop the test before the text is read.
    auto* version = qobject_cast<LookValue*>(shown->versionRow()->trailing());
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text().toStdString(), std::string(kVersion) + " (built from source)");
    // No haptics here: the row stays, dimmed, with its note, and keeps its stored value.
    EXPECT_FALSE(shown->trackpadRow()->isEnabled());
    EXPECT_EQ(shown->trackpadRow()->subtitle()->toStdString(), "Not available on this computer");
    // The row is disabled and still reads as on: dimming it must not be confused with switching it
    // off.
    EXPECT_TRUE(shown->trackpadRow()->isOn());
    // Rows stand in the page's order, top to bottom.
    const std::vector<QWidget*> order = {shown->loginRow(),        shown->languageRow(),   shown->screenSection(),
                                         shown->soundsMenu(),      shown->trackpadRow(),   shown->versionRow(),
                                         shown->crashReportsRow(), shown->usageCountsRow()};
    // A widget's own y() counts from its direct parent, so each position is mapped to the page's
    // content widget before comparing. The comparison is strict, so two rows left at the same
    // height fail too. The index is printed to name the pair.
    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->mapTo(shown->widget(), QPoint(0, 0)).y(),
                  order[i]->mapTo(shown->widget(), QPoint(0, 0)).y())
            << i;
    EXPECT_EQ(shown->crashReportsRow()->title().toStdString(), "Send crash reports");
    EXPECT_EQ(shown->usageCountsRow()->title().toStdString(), "Share usage counts");
    save(shown.get(), "general-page.png");
}

TEST_F(GeneralPageTest, CrashAndUsageSwitchesShowWithoutAnAddressAndTakeTheAnswer) {
    // Both services report themselves as unavailable before the page is built, and both rows must
    // be there and usable all the same.
    usage.available = false;
    crashes.available = false;
    // Usage starts on and crash reports start off, so the page has to read two different values,
    // and the clicks below must send opposite answers: false for usage and true for crashes.
    usage.enabled = true;
    auto shown = page();
    ASSERT_NE(shown->crashReportsRow(), nullptr);
    ASSERT_NE(shown->usageCountsRow(), nullptr);
    EXPECT_TRUE(shown->usageCountsRow()->isOn());
    EXPECT_FALSE(shown->crashReportsRow()->isOn());
    EXPECT_EQ(shown->crashReportsRow()->accessibleName().toStdString(), "Send crash reports");
    EXPECT_EQ(shown->usageCountsRow()->accessibleName().toStdString(), "Share usage counts");
    const std::vector<QWidget*> order = shown->focusOrder();
    // The focus order holds the inner toggle, not the row around it, so the search is for
    // row->toggle().
    for (LookToggleRow* row : {shown->crashReportsRow(), shown->usageCountsRow()})
        EXPECT_NE(std::find(order.begin(), order.end(), row->toggle()), order.end()) << row->title().toStdString();
    shown->crashReportsRow()->toggle()->click();
    shown->usageCountsRow()->toggle()->click();
    EXPECT_TRUE(crashes.enabled);
    ASSERT_EQ(usage.choices.size(), 1u);
    EXPECT_EQ(usage.choices[0], std::make_pair(false, UsageOrigin::settings));
    std::vector<std::string> groups;
    // moreRows() mixes several kinds of widget. The cast keeps the group labels and drops the
    // rest.
    for (QWidget* row : shown->moreRows())
        if (auto* label = qobject_cast<LookGroupLabel*>(row)) groups.push_back(label->accessibleName().toStdString());
    for (const char* group : {"Crash reports", "Usage counts"})
        EXPECT_NE(std::find(groups.begin(), groups.end(), group), groups.end()) << group;
}

TEST_F(GeneralPageTest, UsageCountsAnswerOnlyWhenThePersonFlipsTheSwitch) {
    auto shown = page();
    // Showing and following the value tell the counter nothing.
    usage.enabled = true;
    // The value was changed behind the page's back, and this signal makes the page read it again.
    // If moving the switch to follow the value were treated as an answer, an entry would appear in
    // choices.
    emit notifier.changed();
    EXPECT_TRUE(shown->usageCountsRow()->isOn());
    shown->hide();
    shown->show();
    EXPECT_TRUE(usage.choices.empty());
    EXPECT_TRUE(shown->usageCountsRow()->isOn());
    shown->usageCountsRow()->toggle()->click();
    ASSERT_EQ(usage.choices.size(), 1u);
    // The switch had followed the value to on, so the click turns it off and the recorded answer
    // is false, with settings as its origin.
    EXPECT_EQ(usage.choices[0], std::make_pair(false, UsageOrigin::settings));
    EXPECT_FALSE(shown->usageCountsRow()->isOn());
    // The crash-report switch assigns the reporter's value.
    shown->crashReportsRow()->toggle()->click();
    // The count runs from the start of the test, so 1 also shows that building the page, the
    // notifier's signal and the hide and show wrote nothing to the reporter.
    EXPECT_EQ(crashes.sets, 1);
    EXPECT_TRUE(crashes.enabled);
}

TEST_F(GeneralPageTest, LanguageChoiceStoresAndAsksForARestart) {
    auto shown = page();
    LanguageRow* row = shown->languageRow();
    EXPECT_EQ(row->menu()->value().toStdString(), "Automatic");
    // The card exists from the start and is only hidden. isVisibleTo asks whether it would show
    // inside the page, whatever the state of the window itself.
    EXPECT_FALSE(row->restartCard()->isVisibleTo(shown.get()));
    choice(row->menu(), QStringLiteral("Español"))->trigger();
    EXPECT_EQ(defaults.string("app.language"), "spanish");
    EXPECT_EQ(row->menu()->value().toStdString(), "Español");
    EXPECT_TRUE(row->restartCard()->isVisibleTo(shown.get()));
    EXPECT_EQ(row->restartCard()->fields().sentence, "Restart Corvane to see the new language.");
    // Calls the card's action directly instead of pressing its button. It ends in the restart
    // callback from models(), which just counts.
    row->restartCard()->fields().action();
    EXPECT_EQ(restarts, 1);
    // English is what the program already runs in, so the choice is stored but the restart card
    // goes away again.
    choice(row->menu(), QStringLiteral("English"))->trigger();
    EXPECT_EQ(defaults.string("app.language"), "english");
    EXPECT_FALSE(row->restartCard()->isVisibleTo(shown.get()));
    // "Automatic" removes the key rather than storing its name.
    choice(row->menu(), QStringLiteral("Automatic"))->trigger();
    EXPECT_FALSE(defaults.contains("app.language"));
}

TEST_F(GeneralPageTest, ScreenRowsFollowTheSwitches) {
    auto shown = page();
    IslandScreenSection* screen = shown->screenSection();
    EXPECT_TRUE(screen->idleRow()->isVisibleTo(shown.get()));
    EXPECT_EQ(screen->fullScreenCard(), nullptr);
    struct Case {
        bool follows;
        bool external;
    };
    // All four combinations run on one page, so each case is also a change from the one before.
    // The last leaves both switches off, and the steps after the loop build on that.
    for (const Case& c : std::vector<Case>{{true, false}, {true, true}, {false, true}, {false, false}}) {
        SCOPED_TRACE(std::to_string(c.follows) + std::to_string(c.external));
        settings.setShowsOnExternalWhenClosed(c.external);
        settings.setFollowsMainDisplay(c.follows);
        // No row names a closed lid, whatever is stored.
        for (auto* row : shown->findChildren<LookToggleRow*>())
            EXPECT_EQ(row->title().contains(QStringLiteral("lid")), false) << row->title().toStdString();
        EXPECT_EQ(screen->followsRow()->subtitle()->toStdString(),
                  c.follows ? "Follows the display set as main" : "Goes to another screen when there is one");
        // Compares two booleans so that one line covers both directions: the sentence must be
        // there when the main display is not followed and absent when it is. The external switch
        // has no say in it.
        EXPECT_EQ(shown->screenNote()->text().toStdString().starts_with("The island goes to a screen other"),
                  !c.follows);
    }
    // The switches write through the model.
    screen->followsRow()->toggle()->click();
    EXPECT_TRUE(settings.followsMainDisplay());
    screen->idleRow()->toggle()->click();
    EXPECT_TRUE(settings.hidesIdleStandIn());
    EXPECT_EQ(screen->idleRow()->subtitle()->toStdString(),
              "Hidden until you dictate, a call starts, an agent needs you or you move the pointer to the top");

    // Without a screen for the island the idle row goes, at the next change of the switches.
    hostsIsland = false;
    // The click above left this setting on, so writing false is a real change that makes the page
    // ask again whether the idle row applies. Changing hostsIsland alone tells the page nothing.
    settings.setFollowsMainDisplay(false);
    EXPECT_FALSE(screen->idleRow()->isVisibleTo(shown.get()));
    hostsIsland = true;
    // This was false after the last case, so it is a real change as well, and it goes through the
    // other switch to show that either one refreshes the row.
    settings.setShowsOnExternalWhenClosed(true);
    EXPECT_TRUE(screen->idleRow()->isVisibleTo(shown.get()));

    // A second page covers the answers at build time: no idle row from the outset, and a
    // full-screen card because full-screen windows can't be seen. The first page got true from
    // canSeeFullScreen and has no such card.
    GeneralPageModels without = models();
    without.idleChoiceApplies = [] { return false; };
    without.canSeeFullScreen = [] { return false; };
    auto other = page(std::move(without));
    EXPECT_FALSE(other->screenSection()->idleRow()->isVisibleTo(other.get()));
    ASSERT_NE(other->screenSection()->fullScreenCard(), nullptr);
    EXPECT_EQ(other->screenSection()->fullScreenCard()->fields().button, "Turn it on");
}

TEST_F(GeneralPageTest, SoundsMenuReadsTheEarlierSwitchUntilALevelIsChosen) {
    // Set before the page is built, with no level stored under feel.sounds, so the first value
    // shown has to come from this older key.
    defaults.set("agents.gateSound", false);
    auto shown = page();
    EXPECT_EQ(shown->soundsMenu()->value().toStdString(), "Off");
    EXPECT_EQ(shown->soundsNote()->text().toStdString(),
              "Corvane makes no sound. The island still opens when a request needs you.");
    // The older key still says false at this point, so showing All proves that a chosen level wins
    // over it.
    choice(shown->soundsMenu(), QStringLiteral("All"))->trigger();
    EXPECT_EQ(defaults.string("feel.sounds"), "all");
    EXPECT_EQ(shown->soundsMenu()->value().toStdString(), "All");
    EXPECT_EQ(shown->soundsNote()->text().toStdString(), explanation(SoundLevel::all));
    defaults.remove("feel.sounds");
    defaults.remove("agents.gateSound");
    // The store was changed directly here, so the page is told to read it again. With both keys
    // gone the level falls back to Only important.
    shown->sync();
    EXPECT_EQ(shown->soundsMenu()->value().toStdString(), "Only important");
}

TEST_F(GeneralPageTest, SoundsNameAndNoteFromTheStoredLevelAndTheEarlierSwitch) {
    struct Case {
        std::optional<std::string> sounds;
        std::optional<bool> gateSound;
        std::string name;
        std::string note;
    };
    const std::string important =
        "A soft call when a request needs you, and a chime when an agent finishes. As loud as this computer's alert "
        "sounds.";
    const std::string off = "Corvane makes no sound. The island still opens when a request needs you.";
    // A recognised level decides alone: important with the older switch off stays Only important,
    // and off with it on stays Off. When the level is missing or unknown, the older switch
    // decides, so loud with false gives Off. With neither key set the result is Only important.
    const std::vector<Case> table = {
        {std::nullopt, std::nullopt, "Only important", important},
        {std::nullopt, false, "Off", off},
        {std::nullopt, true, "Only important", important},
        {"loud", false, "Off", off},
        {"important", false, "Only important", important},
        {"all", false, "All", "Also a light tap when you approve a request. As loud as this computer's alert sounds."},
        {"off", true, "Off", off},
    };
    // One page serves the whole table, so every case also tests the move from the previous one.
    // Both keys are set or removed each time, since a leftover value would change the next result.
    auto shown = page();
    for (const Case& c : table) {
        SCOPED_TRACE(c.sounds.value_or("-") + " " + (c.gateSound ? std::to_string(*c.gateSound) : "-"));
        if (c.sounds)
            defaults.set("feel.sounds", *c.sounds);
        else
            defaults.remove("feel.sounds");
        if (c.gateSound)
            defaults.set("agents.gateSound", *c.gateSound);
        else
            defaults.remove("agents.gateSound");
        shown->sync();
        EXPECT_EQ(shown->soundsMenu()->value().toStdString(), c.name);
        EXPECT_EQ(shown->soundsNote()->text().toStdString(), c.note);
    }
}

TEST_F(GeneralPageTest, CopyDiagnosticsCopiesTheShownReport) {
    // Must be set before the page is built: without it copyButton() and reportText() are null.
    defaults.set(AdvancedSwitch::kKey, true);
    auto shown = page();
    ASSERT_NE(shown->copyButton(), nullptr);
    // The report waits inside the closed more-options part.
    EXPECT_FALSE(shown->copyButton()->isVisibleTo(shown.get()));
    shown->setMoreOptionsOpen(true);
    EXPECT_TRUE(shown->copyButton()->isVisibleTo(shown.get()));
    EXPECT_FALSE(shown->copied());
    EXPECT_FALSE(shown->diagnostics().empty());
    shown->copyButton()->click();
    ASSERT_EQ(copies.size(), 1u);
    // The clipboard text, the report the page holds and the text on screen must be the same, so
    // that people can read exactly what they are about to share.
    EXPECT_EQ(copies[0], shown->diagnostics());
    EXPECT_EQ(shown->reportText()->text().toStdString(), copies[0]);
    // Agents is one of the two widgets that models() reports, so finding it ties the report to the
    // given widget states.
    EXPECT_NE(copies[0].find("Agents"), std::string::npos);
    EXPECT_TRUE(shown->copiedStatus()->isVisibleTo(shown.get()));
    // The health card's copy does the same, and "Copied" stays.
    shown->healthCard()->copyButton()->click();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1], copies[0]);
    EXPECT_TRUE(shown->copied());
    shown->setMoreOptionsOpen(true);
    save(shown.get(), "general-page-advanced.png");
}

TEST_F(GeneralPageTest, TheHealthCardSaysCopiedOnceItCopied) {
    // The advanced switch is not set here, so the health card has to work and show its own Copied
    // status without the report group.
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    DiagnosticsHealthView* card = shown->healthCard();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->copiedStatus()->isVisibleTo(shown.get()));
    card->copyButton()->click();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(card->copiedStatus()->isVisibleTo(shown.get()));
    EXPECT_EQ(card->copiedStatus()->accessibleName().toStdString(), "Copied");
}

TEST_F(GeneralPageTest, WithoutAdvancedNoReportGroup) {
    auto shown = page();
    EXPECT_EQ(shown->copyButton(), nullptr);
    EXPECT_EQ(shown->reportText(), nullptr);
    EXPECT_NE(shown->healthCard(), nullptr);
}

TEST_F(GeneralPageTest, TheHealthCardIsDrawnAgainWhenTheFirstPermissionReadingComes) {
    // Declared before the pages that hold a pointer to it, so it is destroyed after them. Its
    // reading grants all five permissions, which must make faults disappear from the card.
    PermissionWatch watch([] { return PermissionSnapshot{true, true, true, true, true}; });
    GeneralPageModels given = models();
    given.watch = &watch;
    auto shown = page(given);
    // Built before any reading: every permission counts as not allowed yet.
    ASSERT_FALSE(watch.latest());
    // Only a drop from this count is required further down, since faults that have nothing to do
    // with permissions may remain.
    const std::size_t before = shown->healthCard()->health().faults().size();
    watch.refresh();
    // Two waits, because two things happen in turn: the reading arrives, and then the card is
    // drawn again from it.
    ASSERT_TRUE(waitUntil([&] { return watch.latest().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return shown->healthCard()->health().faults().size() < before; }));
    // The card now agrees with one drawn after the reading.
    auto fresh = page(given);
    EXPECT_EQ(shown->healthCard()->health(), fresh->healthCard()->health());
}

TEST_F(GeneralPageTest, RemediesOpenTheirPages) {
    auto shown = page();
    shown->openRemedy(DiagnosticsHealth::Remedy::agentsSettings);
    EXPECT_EQ(settings.pane(), SettingsPane::agents);
    shown->openRemedy(DiagnosticsHealth::Remedy::permissionsSettings);
    EXPECT_EQ(settings.pane(), SettingsPane::permissions);
    // The step before left the permissions pane open, so arriving at general is a real move. The
    // pane alone doesn't say where the updates are, so a reveal request must name that anchor.
    shown->openRemedy(DiagnosticsHealth::Remedy::updateSettings);
    EXPECT_EQ(settings.pane(), SettingsPane::general);
    ASSERT_TRUE(settings.revealRequest().has_value());
    EXPECT_EQ(settings.revealRequest()->anchor, SettingsAnchor::updates);
}

TEST_F(GeneralPageTest, PicturesAtBothTextScales) {
    // The 1.2 threshold merely separates the two scales: 1.0 is drawn without the advanced group
    // and 1.4 with it. Scale and switch are both set before the page is built.
    for (double scale : {1.0, 1.4}) {
        Theme::setTextScale(scale);
        defaults.set(AdvancedSwitch::kKey, scale > 1.2);
        auto shown = page();
        shown->resize(620, 2600);
        shown->setMoreOptionsOpen(true);
        save(shown.get(), scale > 1.2 ? "general-page-1.4.png" : "general-page-1.0.png");
    }
}

// Tab from the first control visits every button, switch, slider and menu the page shows, each
// once, top to bottom and leading to trailing, with the ring on the one that has the keyboard;
// Space flips a switch.
TEST_F(GeneralPageTest, TabVisitsEveryControlInReadingOrderAndSpaceFlipsASwitch) {
    auto shown = page();
    shown->setMoreOptionsOpen(true);
    // Qt gives keyboard focus to widgets in the active window, so the Tab walk can't start until
    // the window has become active.
    shown->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return shown->isActiveWindow(); }));

    // A health row without a remedy is a line to read, not a control: it does nothing when pressed.
    auto isControl = [](QWidget* widget) {
        if (auto* health = qobject_cast<DiagnosticsHealthRow*>(widget)) return health->row().remedy.has_value();
        return true;
    };
    // The expected controls come from the widget tree and not from focusOrder(), so a control that
    // was left out of the focus order is still noticed.
    std::vector<QWidget*> controls;
    for (QWidget* widget : shown->widget()->findChildren<QWidget*>())
        if (isControl(widget) && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QSlider*>(widget)) &&
            widget->isVisibleTo(shown.get()) && widget->isEnabled() && widget->width() > 0 && widget->height() > 0)
            controls.push_back(widget);
    ASSERT_GE(controls.size(), 8u);

    const std::vector<QWidget*> order = shown->focusOrder();
    // The focus order may hold widgets that can't be reached at present, so the walk starts at the
    // first one that is also in controls.
    auto first = std::find_if(order.begin(), order.end(), [&](QWidget* w) {
        return std::find(controls.begin(), controls.end(), w) != controls.end();
    });
    ASSERT_NE(first, order.end());
    (*first)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return (*first)->hasFocus(); }));

    std::vector<QWidget*> visited = {*first};
    // The limit ends the walk even if focus circles without returning to the first control: ten
    // controls allow at most 14 presses. The spare steps leave room for a repeated visit to show.
    for (std::size_t step = 0; step < controls.size() + 4; ++step) {
        QWidget* from = QApplication::focusWidget();
        ASSERT_NE(from, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &press);
        QWidget* now = QApplication::focusWidget();
        // Stops when focus comes round to the start, is lost, or leaves the page's content.
        if (now == *first || !now || !shown->widget()->isAncestorOf(now)) break;
        visited.push_back(now);
    }
    // A count of 0 means Tab skipped the control and 2 means it stopped there twice. Both fail,
    // and the message names the widget.
    for (QWidget* control : controls)
        EXPECT_EQ(std::count(visited.begin(), visited.end(), control), 1)
            << control->metaObject()->className() << " \"" << control->accessibleName().toStdString() << "\"";
    for (std::size_t i = 1; i < visited.size(); ++i) {
        const QPoint before = visited[i - 1]->mapTo(shown->widget(), QPoint(0, 0));
        const QPoint after = visited[i]->mapTo(shown->widget(), QPoint(0, 0));
        // Tops less than 4 apart count as one line, so small differences in height don't matter.
        // Tops at 100 and 103 must then run left to right, while 100 and 104 are two lines and
        // must run downwards.
        const bool sameLine = std::abs(before.y() - after.y()) < 4;
        EXPECT_TRUE(sameLine ? before.x() < after.x() : before.y() < after.y())
            << i << ": \"" << visited[i - 1]->accessibleName().toStdString() << "\" then \""
            << visited[i]->accessibleName().toStdString() << "\"";
    }

    QWidget* login = shown->loginRow()->toggle();
    login->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return login->hasFocus(); }));
    EXPECT_TRUE(LookFocus::showsRing(login));
    const bool wasOn = shown->loginRow()->isOn();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(login, &space);
    // A Qt button clicks when Space is released, not when it is pressed, so both events are
    // needed.
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(login, &spaceUp);
    EXPECT_TRUE(test::waitUntil([&] { return shown->loginRow()->isOn() != wasOn; }));
}

}  // namespace
}  // namespace corvane
