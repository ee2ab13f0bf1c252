// "The notch" page over real models with fake peers: its texts and labels, the sliders' snapping,
// the column menus, the calendar row's states and picker, the agents switch, keep awake and window
// layouts, and offscreen pictures at two text sizes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <filesystem>
#include <set>

#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/Pages/Island/IslandPage.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsRules/IslandTexts.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Support/Fakes/FakeCalendarStore.hpp"
#include "Support/Fakes/FakePowerSources.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"
#include "UsageCounts/UsageEvent.hpp"

using namespace corvane;
namespace fs = std::filesystem;
namespace nt = islandTexts;

namespace {

// --- Texts and labels.

TEST(IslandTexts, WidthLabelsAreShareOf640Rounded) {
    // The share is width / 640 as a whole percentage, rounded to nearest with halves going up: 460
    // / 640 is 71.875 and reads 72%, while 688 / 640 is exactly 107.5 and reads 108%.
    const std::pair<double, const char*> cases[] = {
        {640, "100%"}, {460, "72%"}, {700, "109%"}, {760, "119%"}, {688, "108%"}};
    for (const auto& [width, label] : cases) EXPECT_EQ(nt::widthLabel(width), label) << width;
}

// The answer stays between 460 and 760 however small or large the screen is, so a width of 0 still
// gives a usable panel. Between the two ends it need not land on a step of ten, as 688 for a
// 1512-wide screen shows.
TEST(IslandTexts, WidestPanelFollowsTheScreen) {
    EXPECT_DOUBLE_EQ(nt::widestPanel(1512), 688);
    EXPECT_DOUBLE_EQ(nt::widestPanel(1000), 460);
    EXPECT_DOUBLE_EQ(nt::widestPanel(1728), 760);
    EXPECT_DOUBLE_EQ(nt::widestPanel(0), 460);
}

// The slider steps in single precision: position 1.3 stores 1.2999… ("129%"), position 1.2 stores a
// hair above 1.2, so the wider-notch note already shows at "120%".
TEST(IslandTexts, TextSizeSnapsBeforeLabelling) {
    struct Case {
        double position;
        const char* label;
        bool note;
    };
    // The label cuts the fraction off where rounding would have brought it back: the stored
    // 1.2999… times 100 is 129.99…, which reads 129%. The note compares against 1.2 itself, so the
    // small excess in the stored 1.2 is enough to bring it up.
    const Case cases[] = {
        {1.0, "100%", false}, {1.1, "110%", false}, {1.2, "120%", true}, {1.3, "129%", true}, {1.4, "139%", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // Label and note are both taken from the snapped value, as on the page. Feeding them the
        // raw position would give 130% and no note at 1.2, which is not what a person sees.
        const double stored = nt::snapped(c.position, 1.0, 1.4, 0.1);
        EXPECT_EQ(nt::textScaleLabel(stored), c.label);
        EXPECT_EQ(nt::textScaleNeedsNote(stored), c.note);
    }
    EXPECT_LT(nt::snapped(1.3, 1.0, 1.4, 0.1), 1.3);
    // Steps are counted from the lower end: 703 is 24.3 steps above 460, which becomes 24 steps,
    // or 700.
    EXPECT_DOUBLE_EQ(nt::snapped(703, 460, 760, 10), 700);
    // The upper end wins over the grid. A value past it comes back as 688 itself, although 688 is
    // not a whole number of tens above 460.
    EXPECT_DOUBLE_EQ(nt::snapped(2000, 460, 688, 10), 688);
    // The sign is the typographic minus U+2212, not a hyphen, and it is written even before zero.
    // The amount is cut to a whole number, so 12.9 reads as 12.
    EXPECT_EQ(nt::clearSpaceLabel(0), "\u22120");
    EXPECT_EQ(nt::clearSpaceLabel(12.9), "\u221212");
}

// A cutoff of 0 means there is no cutoff, so it has a word of its own in place of "Below 0%". The
// shelf count takes the singular for exactly 1, and 0 takes the plural.
TEST(IslandTexts, CutoffShelfAndColumnTexts) {
    EXPECT_EQ(nt::cutoffText(0), "Never");
    EXPECT_EQ(nt::cutoffText(20), "Below 20%");
    EXPECT_EQ(nt::cutoffText(15), "Below 15%");
    EXPECT_EQ(nt::shelfCount(0), "0 items");
    EXPECT_EQ(nt::shelfCount(1), "1 item");
    EXPECT_EQ(nt::shelfCount(2), "2 items");
    EXPECT_EQ(nt::columnName(nt::Column::leading), "Leading");
    EXPECT_EQ(nt::columnName(nt::Column::trailing), "Trailing");
    EXPECT_EQ(nt::columnName(nt::Column::full), "Full width");
}

// The first argument is the agents switch and the second the battery's. With both on there is no
// note at all, which the page can tell apart from an empty text.
TEST(IslandTexts, DisabledNoteByTheTwoSwitches) {
    EXPECT_EQ(nt::disabledNote(true, true), std::nullopt);
    EXPECT_EQ(nt::disabledNote(true, false), "The battery is off below, so it isn't shown");
    EXPECT_EQ(nt::disabledNote(false, true), "AI agents are off below, so Claude usage isn't shown");
    EXPECT_EQ(nt::disabledNote(false, false), "AI agents and the battery are both off below");
}

TEST(IslandTexts, SurfaceAndGutterNotes) {
    EXPECT_EQ(nt::surfaceNote(nt::Surface::black), "");
    // rfind with position 0 looks at the very start alone, so this checks a prefix: the dark glass
    // note opens with this sentence and may go on, while the light glass note has to equal it.
    EXPECT_EQ(nt::surfaceNote(nt::Surface::darkGlass).rfind("Lets the desktop show through the island.", 0), 0u);
    EXPECT_EQ(nt::surfaceNote(nt::Surface::lightGlass), "Lets the desktop show through the island.");
    const std::string short_ =
        "A wider island leaves more room either side of its middle for the tabs and the battery.";
    // Zero and a negative clear space give the same short text. The second sentence is added just
    // for a positive amount, since it speaks of room that is really taken.
    EXPECT_EQ(nt::gutterSummary(0), short_);
    EXPECT_EQ(nt::gutterSummary(-2), short_);
    EXPECT_EQ(nt::gutterSummary(2),
              short_ + " Some of that room is the clear space set under The island's middle below.");
}

// One true argument is enough for the switch to read on, and it reads off when both are false. The
// page test further down shows the case this serves: a disabled model without hooks whose switch
// still reads on.
TEST(IslandTexts, AgentsSwitchReadsOnWhileUnconfigured) {
    EXPECT_TRUE(nt::agentsSwitchReads(true, false));
    EXPECT_TRUE(nt::agentsSwitchReads(false, true));
    EXPECT_FALSE(nt::agentsSwitchReads(false, false));
}

// --- The page.

class FakeGrabber final : public HotkeyGrabber {
public:
    // Answers success for whatever combination is asked for, so the hotkey center never meets a
    // refused key and no key is taken from the desktop running the tests.
    int32_t grab(uint32_t, uint32_t, uint32_t) override { return kGrabbed; }
    void release(uint32_t) override {}
};

// The page never moves a window: a mover with no window in front.
class NoWindows final : public WindowMover {
public:
    // Trusted, yet without a window or a screen to offer: a layout that is triggered by accident
    // finds nothing to act on and gets no frame back.
    bool isTrusted() override { return true; }
    std::optional<LayoutWindow> frontWindow() override { return std::nullopt; }
    bool isSameWindow(const LayoutWindow&) override { return false; }
    std::optional<LayoutRect> frame(const LayoutWindow&) override { return std::nullopt; }
    std::optional<LayoutRect> move(const LayoutWindow&, const LayoutRect&, const LayoutRect&) override {
        return std::nullopt;
    }
    bool isFullScreen(const LayoutWindow&) override { return false; }
    std::optional<LayoutScreen> screen(const LayoutRect&) override { return std::nullopt; }
    std::optional<LayoutScreen> mainScreen() override { return std::nullopt; }
};

// Keeps the recorded events in order so that a test can look at the last one. It reports itself
// available and enabled, so code that asks before recording still records, and a change of the
// choice is ignored.
struct RecordingUsage final : UsageCounts {
    std::vector<UsageEvent> events;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return true; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
};

// Builds the page over real models that share one defaults file in the temporary home, with fakes
// at the edges of the desktop. Calendar and agents models stay null until a test makes them, and
// the page takes whatever pointers exist when it is built, so they have to be made first. The page
// is a local of the test and is destroyed before the models it points to.
class IslandPageTest : public test::IsolatedTest {
protected:
    // The tests compare exact English texts and sizes, so the language, fonts and text scale are
    // fixed here. The scale belongs to Theme and not to the fixture, hence it is reset before and
    // after a test.
    void SetUp() override {
        test::usePinnedFonts();
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1.0);
    }
    void TearDown() override {
        Theme::setTextScale(1.0);
        // The store answers on the event loop: every answer is in before the store goes.
        EXPECT_TRUE(test::waitUntil([&] { return store.held.empty(); }));
    }

    // Makes the model on first use and returns the same one afterwards. Call it before page(),
    // which passes the pointer on as it stands and would otherwise build a page without the
    // calendar's rows.
    CalendarWidgetModel& calendarModel() {
        if (!calendar) {
            CalendarWidgetModel::Actions actions;
            // Reports success without starting anything, and the two answers below deny that any
            // program or scheme handler exists, so the result does not depend on what is installed
            // on the machine.
            actions.run = [](const std::string&, const std::vector<std::string>&) { return true; };
            actions.hasProgram = [](const std::string&) { return false; };
            actions.handlesScheme = [](const std::string&) { return false; };
            calendar = std::make_unique<CalendarWidgetModel>(store, defaults, std::move(actions));
        }
        return *calendar;
    }

    std::unique_ptr<IslandPage> page(double screen = 1920) {
        IslandPage::Services services;
        services.settings = &settings;
        services.defaults = &defaults;
        services.appearance = &appearance;
        // The width is captured by value because the page keeps this function and may call it
        // after page() has returned, when the parameter is gone.
        services.screenWidth = [screen] { return screen; };
        services.battery = &battery;
        services.calendar = calendar.get();
        services.agents = agents.get();
        services.controls = &controls;
        services.layouts = &layouts;
        services.hotkeys = &center;
        services.usage = &usage;
        auto made = std::make_unique<IslandPage>(std::move(services));
        made->resize(620, 1400);
        // The page has to be on screen: isVisible() in Qt is false for a child of a window that
        // was not shown, whatever the child's own state.
        made->show();
        return made;
    }

    void save(QWidget* widget, const std::string& name) {
        // Layout requests can post further ones, so a few rounds of events run before the widget
        // is measured and drawn.
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        // Twice the pixels with a device pixel ratio of 2 keeps the logical size and doubles the
        // detail: a page 620 wide gives a picture 1240 pixels wide.
        QPixmap pixmap(widget->size() * 2);
        pixmap.setDevicePixelRatio(2);
        widget->render(&pixmap);
        ASSERT_TRUE(pixmap.save(QString::fromStdString((test::screensFolder() / name).string())));
    }

    // Finds a menu entry by its exact title, or null when there is none, so callers assert the
    // result before triggering it. Triggering the action picks the entry without opening the menu.
    static QAction* choice(LookMenu* menu, const QString& title) {
        for (QAction* action : menu->menu()->actions())
            if (action->text() == title) return action;
        return nullptr;
    }

    // The order of these members matters. The models take references to defaults, power, clock,
    // mover, center and store, so those are declared ahead of the models using them and are
    // destroyed after them.
    DefaultsStore defaults{home.root() / "defaults.json"};
    SettingsModel settings;
    IslandAppearance appearance{defaults};
    test::FakePowerSources power;
    test::HandClock clock{Date{1'800'000'000}};
    BatteryWidgetModel battery{power, defaults, clock};
    SystemControlsModel controls{defaults};
    FakeGrabber grabber;
    HotkeyCenter center{&grabber};
    NoWindows mover;
    WindowLayoutModel layouts{defaults, mover, &center};
    test::FakeCalendarStore store;
    std::unique_ptr<CalendarWidgetModel> calendar;
    std::unique_ptr<AgentsWidgetModel> agents;
    RecordingUsage usage;
};

TEST_F(IslandPageTest, WidthSliderStoresTheSnappedWidthAndLabelsIt) {
    auto shown = page();
    LookSlider* width = shown->widthSlider();
    ASSERT_TRUE(width);
    EXPECT_EQ(width->slider()->maximum(), 30);  // 460…760 in steps of 10
    // Slider positions count steps: 24 steps of 10 above 460 is 700, and 700 / 640 is 109.375,
    // shown as 109%.
    width->slider()->setValue(24);              // as the person drags it
    EXPECT_DOUBLE_EQ(appearance.storedPanelWidth(), 700);
    EXPECT_EQ(defaults.value("notch.panelWidth"), nlohmann::json(700.0));
    EXPECT_EQ(width->findChild<LookText*>()->text(), QStringLiteral("109%"));
}

TEST_F(IslandPageTest, AStoredWidthBeyondTheScreenShowsClampedAndStaysStored) {
    // Set past the widest panel on purpose. The clamping is for display, and building the page
    // must not write the clamped value back, or a visit on a small screen would lose the width
    // chosen for a large one.
    appearance.setStoredPanelWidth(900);
    auto shown = page(1728);
    EXPECT_DOUBLE_EQ(shown->widthSlider()->value(), 760);
    EXPECT_EQ(shown->widthSlider()->findChild<LookText*>()->text(), QStringLiteral("119%"));
    EXPECT_DOUBLE_EQ(appearance.storedPanelWidth(), 900);
    // On a narrow screen the slider has one position, 72%.
    auto narrow = page(1000);
    // The widest panel for a 1000-wide screen is 460, the same as the narrowest, so there are no
    // steps between them and the maximum position is 0. The label follows from 460 / 640.
    EXPECT_EQ(narrow->widthSlider()->slider()->maximum(), 0);
    EXPECT_EQ(narrow->widthSlider()->findChild<LookText*>()->text(), QStringLiteral("72%"));
}

TEST_F(IslandPageTest, TextSizeSliderSnapsAndBringsTheNote) {
    auto shown = page();
    // Position 3 is 1.0 plus three steps of 0.1. The stored value falls just short of 1.3, so the
    // two bounds below pin it between 1.29 and 1.3 instead of comparing for equality.
    shown->textSlider()->slider()->setValue(3);
    EXPECT_LT(appearance.textScale(), 1.3);
    EXPECT_GT(appearance.textScale(), 1.29);
    EXPECT_EQ(shown->textSlider()->findChild<LookText*>()->text(), QStringLiteral("129%"));
    // isHidden() reads the note's own flag and does not depend on whether the widgets around it
    // are showing.
    EXPECT_FALSE(shown->textNote()->isHidden());
    shown->textSlider()->slider()->setValue(1);
    EXPECT_EQ(shown->textSlider()->findChild<LookText*>()->text(), QStringLiteral("110%"));
    EXPECT_TRUE(shown->textNote()->isHidden());
}

TEST_F(IslandPageTest, ColumnMenuReadsFullWidthUntilChosenAndFollowsTheSwitch) {
    // Without this call the page would get a null calendar and columnMenu("calendar") would have
    // nothing to return, as the last check shows for media.
    calendarModel();
    auto shown = page();
    LookMenu* menu = shown->columnMenu("calendar");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->value(), QStringLiteral("Full width"));
    QAction* trailing = choice(menu, QStringLiteral("Trailing"));
    ASSERT_TRUE(trailing);
    trailing->trigger();
    EXPECT_EQ(menu->value(), QStringLiteral("Trailing"));
    // The columns live together in one object under a single key, with the widget's name as the
    // field. A widget that was never given a column has no entry, which is why the menu first read
    // "Full width".
    EXPECT_EQ(defaults.value("widget.column"), nlohmann::json({{"calendar", "trailing"}}));
    // A widget switched off keeps its menu, disabled and with its column.
    shown->widgetSwitch("calendar")->toggle()->click();
    EXPECT_FALSE(calendar->isEnabled());
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_EQ(menu->value(), QStringLiteral("Trailing"));
    ASSERT_FALSE(usage.events.empty());
    // The second argument is the state after the click, so switching off is recorded as false.
    EXPECT_EQ(usage.events.back(), UsageEvent::widgetSwitched("calendar", false));
    // Rows of absent models are left out.
    EXPECT_EQ(shown->columnMenu("media"), nullptr);
}

TEST_F(IslandPageTest, CalendarRowStates) {
    store.status = 0;  // not asked yet
    // The answer the fake store gives once access is requested. The steps below treat it as
    // granted, so pressing the button moves the row on to its next state.
    store.statusAfterRequest = 3;
    calendarModel().start();
    auto shown = page();
    LookRow* row = shown->calendarsRow();
    ASSERT_TRUE(row);
    // Looks the button up afresh on each call, because the row swaps its trailing control between
    // states and a kept pointer could refer to one that is gone. It returns null in states without
    // a button, so the waits test it before reading the text.
    auto trailingButton = [&]() -> LookButton* { return row->findChild<LookButton*>(); };
    ASSERT_TRUE(test::waitUntil(
        [&] { return trailingButton() && trailingButton()->text() == QStringLiteral("Allow Calendar"); }));
    EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("Corvane needs your permission to read them"));

    // Granted with no calendars: "None found".
    trailingButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return row->findChild<LookValue*>() != nullptr; }));
    EXPECT_EQ(row->findChild<LookValue*>()->text(), QStringLiteral("None found"));

    // Two calendars: "Choose…" opens the picker; unticking one stores the other.
    store.calendarList = {{"home", "Home", std::nullopt}, {"work", "Work", std::nullopt}};
    store.change();
    // The picker is null while closed, so that is tested before its boxes are counted.
    const auto pickerHolds = [&](std::size_t count) {
        return shown->calendarPicker() && shown->calendarPicker()->boxes().size() == count;
    };
    ASSERT_TRUE(
        test::waitUntil([&] { return trailingButton() && trailingButton()->text() == QStringLiteral("Choose…"); }));
    trailingButton()->click();
    ASSERT_TRUE(shown->calendarPicker());
    EXPECT_TRUE(shown->calendarPicker()->isModal() || shown->calendarPicker()->windowModality() != Qt::NonModal);
    ASSERT_EQ(shown->calendarPicker()->boxes().size(), 2u);
    EXPECT_TRUE(shown->calendarPicker()->boxes().at("work")->isChecked());
    // With nothing stored yet both calendars are ticked. Unticking "work" therefore has to write
    // the remaining selection out by name, leaving "home" and its tick as they were.
    shown->calendarPicker()->boxes().at("work")->click();
    EXPECT_EQ(defaults.value("widget.calendar.selected"), nlohmann::json({"home"}));
    EXPECT_TRUE(shown->calendarPicker()->boxes().at("home")->isChecked());

    // A calendar's "&" is shown as written, never taken for a mnemonic.
    store.calendarList.push_back({"days", "Birthdays & Anniversaries", std::nullopt});
    store.change();
    // The picker is reopened once the model holds the third calendar, so that the new picker is
    // filled from the full list.
    ASSERT_TRUE(test::waitUntil([&] { return calendar->allCalendars().size() == 3; }));
    shown->calendarPicker()->close();
    // Closing takes effect through the event loop. Until the pointer is null calendarPicker() may
    // still give the old picker, and the count below would be read from that one.
    ASSERT_TRUE(test::waitUntil([&] { return shown->calendarPicker() == nullptr; }));
    trailingButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pickerHolds(3); }));
    QCheckBox* days = shown->calendarPicker()->boxes().at("days");
    // Qt draws a doubled "&" in a button's text as one plain character. The accessible name is not
    // parsed for mnemonics, so it carries the calendar's name with a single "&".
    EXPECT_EQ(days->text(), QStringLiteral("Birthdays && Anniversaries"));
    EXPECT_EQ(days->accessibleName(), QStringLiteral("Birthdays & Anniversaries"));

    // The widget off: dimmed, no button.
    calendar->setEnabled(false);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(trailingButton(), nullptr);
    EXPECT_EQ(row->subtitleLabel()->text(), QStringLiteral("Turn the calendar on above to choose"));
}

TEST_F(IslandPageTest, AgentsSwitchReadsOnUnconfiguredAndStoresTheChoice) {
    // Made ahead of the page, which takes the pointer when it is built. With no hooks installed
    // and nothing stored, the model is disabled while the switch still reads on.
    agents = std::make_unique<AgentsWidgetModel>(defaults);
    ASSERT_TRUE(std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(agents->basis().value));
    ASSERT_FALSE(agents->isEnabled());
    auto shown = page();
    EXPECT_TRUE(shown->agentsRow()->isOn());
    // Read as on, the look rows do not claim the agents are off, and the usage limits can be set.
    EXPECT_TRUE(shown->disabledNoteRow()->isHidden());
    EXPECT_TRUE(shown->usageLimitsRow()->isEnabled());
    // The click starts from what the switch shows, so it goes from on to off and writes an
    // explicit false. From then on the stored choice decides, although there are still no hooks.
    shown->agentsRow()->toggle()->click();
    EXPECT_EQ(defaults.value("widget.agents.enabled"), nlohmann::json(false));
    EXPECT_FALSE(shown->agentsRow()->isOn());
    EXPECT_FALSE(shown->disabledNoteRow()->isHidden());
    // The note names the agents alone because the battery is still on, which is the (false, true)
    // case of disabledNote.
    EXPECT_EQ(static_cast<LookRow*>(shown->disabledNoteRow())->title(),
              QStringLiteral("AI agents are off below, so Claude usage isn't shown"));
    EXPECT_EQ(usage.events.back(), UsageEvent::widgetSwitched("agents", false));
    shown->agentsRow()->toggle()->click();
    EXPECT_EQ(defaults.value("widget.agents.enabled"), nlohmann::json(true));
    EXPECT_TRUE(agents->isEnabled());
}

TEST_F(IslandPageTest, KeepAwakeRowsWriteTheModel) {
    auto shown = page();
    EXPECT_EQ(shown->cutoffMenu()->value(), QStringLiteral("Never"));
    QAction* twenty = choice(shown->cutoffMenu(), QStringLiteral("Below 20%"));
    ASSERT_TRUE(twenty);
    twenty->trigger();
    EXPECT_EQ(controls.keepAwakeCutoff(), 20);
    EXPECT_EQ(shown->cutoffMenu()->value(), QStringLiteral("Below 20%"));
    EXPECT_TRUE(shown->keepAwakeRecorder()->isHidden());
    // Changed on the model and not through the page: the row has to follow the model's own notice
    // and bring the recorder up.
    controls.setHotkeyEnabled(true);
    EXPECT_FALSE(shown->keepAwakeRecorder()->isHidden());
    shown->keepAwakeRecorder()->start();
    // The recorder turns the Qt key and modifiers into the binding's own codes. 0x1800 here and
    // 6144 in the stored JSON below are the same number.
    shown->keepAwakeRecorder()->handle(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(controls.hotkey(), (GlobalHotkey::Binding{35, 0x1800}));
    // Stored as the binding's JSON in a data value.
    const auto stored = defaults.value("keepAwake.hotkey");
    ASSERT_TRUE(stored && stored->contains("$data"));
    // The value under "$data" is base64 around JSON text, so it is decoded before parsing.
    // Comparing parsed values keeps the check independent of the order of the fields.
    const QByteArray data = QByteArray::fromBase64(QByteArray::fromStdString((*stored)["$data"].get<std::string>()));
    EXPECT_EQ(nlohmann::json::parse(data.toStdString()), nlohmann::json({{"keyCode", 35}, {"carbonModifiers", 6144}}));
}

TEST_F(IslandPageTest, WindowLayoutRowsFollowTheSwitches) {
    auto shown = page();
    EXPECT_EQ(shown->visibleLayoutRecorders().size(), 16u);
    EXPECT_FALSE(shown->zoomButtonRow()->isEnabled());
    EXPECT_EQ(shown->zoomButtonRow()->subtitle(),
              QStringLiteral("Not available on this desktop: Corvane can't find a window's maximise button here."));
    shown->layoutShortcutsRow()->toggle()->click();
    // The page's switch writes the model, and the call two lines down goes the other way, from
    // model to page. The recorders have to follow both.
    EXPECT_FALSE(layouts.shortcutsEnabled());
    EXPECT_TRUE(shown->visibleLayoutRecorders().empty());
    layouts.setShortcutsEnabled(true);
    EXPECT_EQ(shown->visibleLayoutRecorders().size(), 16u);
    // The shortcuts setting is still on at this point. Switching the layouts off as a whole
    // overrides it, so the recorders go and their switch is disabled too.
    layouts.setEnabled(false);
    EXPECT_TRUE(shown->visibleLayoutRecorders().empty());
    EXPECT_FALSE(shown->layoutShortcutsRow()->isEnabled());
}

TEST_F(IslandPageTest, TheMiddleRowShowsOnlyWithTheAdvancedSwitch) {
    auto shown = page();
    // The row sits among the further options, and isVisible() also needs the widgets around it to
    // be showing. With that section closed the row would stay invisible after the advanced switch
    // as well.
    shown->setMoreOptionsOpen(true);
    auto* camera = shown->findChild<LookSlider*>(QString(), Qt::FindChildrenRecursively);
    QWidget* clearSpace = nullptr;
    for (LookRow* row : shown->findChildren<LookRow*>())
        if (row->title() == QStringLiteral("Clear space around the middle")) clearSpace = row;
    ASSERT_TRUE(camera && clearSpace);
    EXPECT_FALSE(clearSpace->isVisible());
    AdvancedSwitch* advanced = shown->findChild<AdvancedSwitch*>();
    ASSERT_TRUE(advanced);
    advanced->row()->toggle()->click();
    EXPECT_TRUE(clearSpace->isVisible());
}

TEST_F(IslandPageTest, PicturesAtTwoTextSizes) {
    calendarModel();
    agents = std::make_unique<AgentsWidgetModel>(defaults);
    for (double scale : {1.0, 1.4}) {
        // The scale goes into both Theme and the stored appearance before the page is built, so
        // the page is laid out at one size from the start. TearDown sets Theme back.
        Theme::setTextScale(scale);
        appearance.setTextScale(scale);
        auto shown = page();
        // The whole page at its own height, nothing stretched.
        auto fit = [&] {
            // Events run first so that the size hint covers the current content. The page grows
            // when the further options open, so this is called again before the second picture.
            QCoreApplication::processEvents();
            shown->resize(620, shown->widget()->sizeHint().height() + 40);
        };
        fit();
        save(shown.get(), scale == 1.0 ? "notch-page.png" : "notch-page-large-text.png");
        shown->setMoreOptionsOpen(true);
        fit();
        save(shown.get(), scale == 1.0 ? "notch-page-more.png" : "notch-page-more-large-text.png");
    }
}

}  // namespace

namespace corvane {
namespace {

TEST_F(IslandPageTest, ALayoutShortcutHoldingTheDictationKeySaysSo) {
    struct Case {
        bool dictation;
        std::string holdKey;
        std::optional<std::string> named;  // the key the note names; none: no note
    };
    // The same default shortcut is tried against three settings: a hold key it contains, one that
    // must raise no note, and the first key again with dictation off. The last shows that the key
    // alone is not enough.
    const std::vector<Case> cases{
        {true, "control", "Ctrl"},
        {true, "shift", std::nullopt},
        {false, "control", std::nullopt},
    };
    for (const Case& c : cases) {
        defaults.set("dictation.enabled", c.dictation);
        defaults.set("dictation.holdKey", c.holdKey);
        auto shown = page();
        ASSERT_FALSE(shown->visibleLayoutRecorders().empty());
        HotkeyRecorder* recorder = shown->visibleLayoutRecorders().front();
        // The cases rest on this. If the first default shortcut lost its Ctrl, the absent notes
        // would no longer say anything about the dictation key.
        ASSERT_NE(recorder->binding().displayName().find("Ctrl"), std::string::npos) << "a default holds Ctrl";
        const auto problem = recorder->problem();
        if (c.named) {
            ASSERT_TRUE(problem.has_value()) << c.holdKey;
            EXPECT_NE(problem->find(*c.named), std::string::npos) << *problem;
        } else {
            EXPECT_EQ(problem, std::nullopt) << c.holdKey;
        }
    }
}

// A screen reader walking the layout shortcuts hears what each one is for, not the keys alone.
TEST_F(IslandPageTest, EachLayoutShortcutSaysWhatItIsFor) {
    auto shown = page();
    const std::vector<HotkeyRecorder*> recorders = shown->visibleLayoutRecorders();
    ASSERT_EQ(recorders.size(), 16u);
    std::set<QString> purposes;
    for (HotkeyRecorder* recorder : recorders) {
        QAbstractButton* chip = nullptr;
        // A recorder can hold several buttons, so the one that carries the shortcut is picked by
        // how its accessible name begins.
        for (auto* button : recorder->findChildren<QAbstractButton*>())
            if (button->accessibleName().startsWith(QStringLiteral("Shortcut, "))) chip = button;
        ASSERT_NE(chip, nullptr);
        EXPECT_FALSE(chip->accessibleDescription().isEmpty());
        purposes.insert(chip->accessibleDescription());
    }
    // The set drops repeated descriptions, so equal sizes mean that no two shortcuts are described
    // alike.
    EXPECT_EQ(purposes.size(), recorders.size());
    EXPECT_TRUE(purposes.count(QStringLiteral("Left half")));
}

}  // namespace
}  // namespace corvane
