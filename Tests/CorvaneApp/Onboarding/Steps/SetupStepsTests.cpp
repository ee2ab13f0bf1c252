/*
 * Drives the setup steps' widgets in their panel and window forms the way a person would, by
 * clicking and typing, and checks both what they show and what they wrote. In-memory fakes stand
 * in for usage counts, crash reports, dictation, calendar, clipboard and speech models, while the
 * settings and agents models work on real files under the test's own home. The fixture owns all of
 * these and hands out plain pointers to them through two service structs, so a test changes a fake
 * or `services` first and builds its step afterwards. Redraws may come through the event loop, so
 * shown text is mostly awaited with `waitUntil`, while state kept in a fake is read straight after
 * the click. Several tests also save pictures to the screens folder.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>
#include <memory>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/AgentsSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/FeaturesSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/FinishSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/PermissionsSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/SetupStepBodies.hpp"
#include "CorvaneApp/Onboarding/Steps/SpeechModelSteps.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Onboarding/Steps/WelcomeSteps.hpp"
#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// Keeps a log and a state side by side: `choices` shows how often and from where a choice was
// written, while `enabled` lets a widget that reads the state back see its own write.
struct FakeUsage final : UsageCounts {
    bool available = true;
    bool enabled = false;
    std::vector<std::pair<bool, UsageOrigin>> choices;
    std::vector<std::string> events;
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return enabled; }
    void choose(bool on, UsageOrigin origin) override {
        choices.emplace_back(on, origin);
        enabled = on;
    }
    // Keeps just the event's name, so a test can compare the log with plain strings such as
    // `agents_declined`. It records whether or not `enabled` is set; any gating has to happen
    // before this call.
    void record(const UsageEvent& event) override { events.push_back(event.name); }
};

// Speech-model choices the test sets; downloads and cancels are noted.
class ScriptedSpeechModels final : public SpeechModelChoices {
public:
    // Change this through `edit` once a row is following. A direct write alters what `view`
    // returns without telling the follower.
    View current;
    std::vector<std::string> asked;
    View view() const override { return current; }
    // The repository is part of the entry, so a test checks which model was asked for as well as
    // that a download was asked for.
    void download(const std::string& repository) override { asked.push_back("download " + repository); }
    void cancel() override { asked.push_back("cancel"); }
    void remove(const std::string&) override {}
    void use(const std::string&) override {}
    void keepInUse() override {}
    void useFolder(const std::filesystem::path&) override {}
    void stopUsingFolder() override {}
    // Holds a single follower: a later call replaces the earlier one, after which `edit` no longer
    // reaches the first.
    void follow(QObject* context, std::function<void()> changed) override {
        context_ = context;
        changed_ = std::move(changed);
    }
    // Alters the view before calling back, so a follower that calls `view` from its callback reads
    // the new state. The callback runs inside this call, which is why tests read the row's line
    // right after an edit without waiting.
    void edit(const std::function<void(View&)>& how) {
        how(current);
        if (context_ && changed_) changed_();
    }

private:
    // A `QPointer` turns null when the followed object is destroyed, so a later `edit` skips a
    // callback whose captures may have gone with it.
    QPointer<QObject> context_;
    std::function<void()> changed_;
};

struct FakeCrashReporter final : CrashReporter {
    bool enabled = false;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return enabled; }
    bool hasQuestionWaiting() const override { return false; }
    void setEnabled(bool on) override { enabled = on; }
};

// Every setter stores its value before emitting `changed`, so a step that rereads the state from
// the signal sees the new one. The signal goes out even when the value is unchanged.
class FakeDictation final : public SetupDictation {
public:
    bool on = false;
    std::string second;
    int hotkeyApplied = 0;
    bool isEnabled() const override { return on; }
    void setEnabled(bool value) override {
        on = value;
        emit changed();
    }
    std::string holdKeyName() const override { return "Right Alt"; }
    std::string secondLanguage() const override { return second; }
    void setSecondLanguage(const std::string& id) override {
        second = id;
        emit changed();
    }
    // Spanish is the suggestion while French is merely on the list. A test that picks French can
    // thus tell a stored choice from the suggestion being repeated.
    SetupLanguages languages() const override {
        SetupLanguages result;
        result.languages = {{"en-US", "English"}, {"es-ES", "Spanish"}, {"fr-FR", "French"}};
        result.suggestion = SpokenLanguage{"es-ES", "Spanish"};
        result.primaryName = "English";
        return result;
    }
    void applyHotkey() override { ++hotkeyApplied; }
};

// Starts with neither a card nor a note; a test that wants the refused state fills in `card`
// before building the step.
class FakeCalendar final : public SetupCalendar {
public:
    bool granted = false;
    std::optional<CalendarAccessCard> card;
    std::optional<std::string> note;
    bool isGranted() const override { return granted; }
    std::optional<CalendarAccessCard> accessCard() const override { return card; }
    std::optional<std::string> accessNote() const override { return note; }
    void recheck() override {}
};

class FakeClipboard final : public SetupClipboard {
public:
    // Resetting this gives the state with no shortcut, which the features step words as the hotkey
    // being off.
    std::optional<std::string> keys = std::string("Super+Shift+V");
    std::optional<std::string> shortcut() const override { return keys; }
};

// The setup model's agents, read from and connected through the one settings model.
struct SettingsAgents final : OnboardingModel::Agents {
    // Not owned, and dereferenced unchecked by every method here, so it has to be set before the
    // onboarding model can call in.
    SettingsModel* settings = nullptr;
    std::vector<OnboardingModel::AgentRow> rows() const override {
        std::vector<OnboardingModel::AgentRow> result;
        for (const auto& row : settings->agents()) result.push_back({row.kind, row.status});
        return result;
    }
    void refresh() override { settings->refresh(); }
    // An `AgentRow` carries a kind and a status but not the settings row that `toggle` takes, so
    // the row is looked up again by kind. A kind the settings don't list does nothing.
    void connectInSetup(const OnboardingModel::AgentRow& row) override {
        for (const auto& current : settings->agents()) {
            if (current.kind == row.kind) settings->toggle(current, true);
        }
    }
};

// Builds a fresh home for each test with two agents' config files and no hooks in them, so Claude
// Code and Codex both begin unconnected. `model` and `services` point at the same fakes, which
// lets a test act through a step and check the result through either side.
class SetupStepsTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        // The text scale is shared by the whole process, so it is set here and put back in
        // `TearDown`; otherwise one test's scale would change the sizes measured in the next.
        Theme::setTextScale(1.0);
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        fs::path app = home.root() / "app";
        test::writeFile(app / "Corvane", "#!/bin/sh\n");
        test::writeFile(app / "corvane-hook", "#!/bin/sh\nexit 0\n");
        // These two files are what the tests' "Connect all 2" counts on. A third agent set up here
        // would change that label.
        test::writeFile(home.root() / ".claude/settings.json", "{}");
        test::writeFile(home.root() / ".codex/config.toml", "");
        settings = std::make_unique<SettingsModel>();
        // The hook tool's paths go in before the first `refresh`, so the statuses are first read
        // with the tool already known.
        settings->setHookTool({app / "Corvane", home.root() / ".corvane/bin/corvane-hook"});
        settings->refresh();
        agentsWidget = std::make_unique<AgentsWidgetModel>(*defaults);
        // Must come before the `OnboardingModel` is built, since that model is given `agents` and
        // `rows` follows this pointer without a check.
        agents.settings = settings.get();
        OnboardingModel::Services modelServices;
        modelServices.defaults = defaults.get();
        modelServices.agents = &agents;
        modelServices.usage = &usage;
        modelServices.crashReporter = &crashes;
        model = std::make_unique<OnboardingModel>(modelServices);
        services.settings = settings.get();
        services.agentsWidget = agentsWidget.get();
        services.defaults = defaults.get();
        services.usage = &usage;
        services.crashReporter = &crashes;
        services.calendar = &calendar;
        services.clipboard = &clipboard;
        // Reads the member at each call rather than copying it now, so a test can change
        // `packaged` after `SetUp` and the next step built sees the new value.
        services.isPackaged = [this] { return packaged; };
        // Notes the path instead of opening a file manager, so a test can check which file would
        // have been shown.
        services.reveal = [this](const fs::path& path) { revealed.push_back(path); };
        services.language = [] { return std::string("en"); };
    }
    // Runs even when a failed `ASSERT` leaves a test early, as could happen in the middle of the
    // picture test's 1.4 pass.
    void TearDown() override { Theme::setTextScale(1.0); }

    // `isVisibleTo` asks whether a child would be visible if `root` were shown. Parts that a step
    // has hidden are left out, yet the search also works before `root` itself is on screen.
    template <typename T>
    std::vector<T*> all(QWidget& root) {
        std::vector<T*> found;
        for (T* child : root.findChildren<T*>()) {
            if (child->isVisibleTo(&root)) found.push_back(child);
        }
        return found;
    }
    // Matches the accessible name or the visible text in full and returns the first hit, or null
    // if there is none. Two buttons may share a visible text, so tests ask by the longer
    // accessible name where they need one agent's or one row's button.
    QAbstractButton* button(QWidget& root, const QString& name) {
        for (QAbstractButton* candidate : all<QAbstractButton>(root)) {
            if (candidate->accessibleName() == name || candidate->text() == name) return candidate;
        }
        return nullptr;
    }
    // Compares the whole text of a label, so a line that merely contains the words does not count.
    bool shows(QWidget& root, const QString& text) {
        for (StepText* label : all<StepText>(root)) {
            if (label->text() == text) return true;
        }
        return false;
    }
    // Answers from what the settings model last read; after writing a config file, call `refresh`
    // first. A kind that isn't listed gives a default status instead of a failure.
    HookInstallStatus status(AgentKind kind) {
        for (const auto& row : settings->agents()) {
            if (row.kind == kind) return row.status;
        }
        return {};
    }
    // Takes ownership of `body`, sizes it and shows it as a window of its own. `heightForWidth`
    // gives -1 for a widget whose height doesn't depend on its width, and the size hint is used
    // then. The wait is an `EXPECT`, since gtest's `ASSERT` can't be used in a function that
    // returns a value.
    template <typename T>
    std::unique_ptr<T> shown(T* body, int width) {
        std::unique_ptr<T> owner(body);
        body->resize(width, body->heightForWidth(width) > 0 ? body->heightForWidth(width) : body->sizeHint().height());
        body->show();
        EXPECT_TRUE(waitUntil([&] { return body->isVisible(); }));
        return owner;
    }

    // Members are destroyed in reverse order, so this order matters: `model` and `services` come
    // after the stores and fakes they point at and so go first. Keep anything they refer to above
    // them.
    std::unique_ptr<DefaultsStore> defaults;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<AgentsWidgetModel> agentsWidget;
    SettingsAgents agents;
    FakeUsage usage;
    FakeCrashReporter crashes;
    FakeCalendar calendar;
    FakeClipboard clipboard;
    std::unique_ptr<OnboardingModel> model;
    SetupStepServices services;
    bool packaged = false;
    std::vector<fs::path> revealed;

    // A `void` member, so it may use `ASSERT`. A failed one returns from this helper alone, and
    // the calling loop still goes on to its next case.
    void finishPanelShowsHeadingAndDone(bool rows);
};

// Guards against a button whose handler flips the state: a quick double click would then connect
// the agent and disconnect it again.
TEST_F(SetupStepsTest, ASecondConnectOnTheSameButtonLeavesTheAgentConnected) {
    for (SetupForm form : {SetupForm::panel, SetupForm::window}) {
        SCOPED_TRACE(form == SetupForm::panel ? "panel" : "window");
        settings->refresh();
        ASSERT_TRUE(status(AgentKind::claudeCode).isNotInstalled());
        auto step = shown(new AgentsStep(form, *model, services, 1, true), 460);
        QAbstractButton* connect = nullptr;
        // The assignment inside the condition is deliberate: it waits until the button exists and
        // keeps the pointer for the clicks below.
        ASSERT_TRUE(waitUntil([&] { return (connect = button(*step, QStringLiteral("Connect Claude Code"))); }));
        ASSERT_TRUE(button(*step, QStringLiteral("Connect all 2")));
        connect->click();
        // No wait comes between the two clicks, so the second one lands on the button before the
        // step has had a turn of the event loop to redraw.
        connect->click();
        EXPECT_TRUE(status(AgentKind::claudeCode).isInstalled());
        EXPECT_TRUE(waitUntil([&] { return shows(*step, QStringLiteral("Connected")); }));
        // One of the two agents is now connected, so a button that still offered to connect two
        // would be out of date.
        EXPECT_FALSE(button(*step, QStringLiteral("Connect all 2")));
        // Back to a clean start for the other form.
        settings->toggle(settings->agents()[0], false);
    }
}

TEST_F(SetupStepsTest, ConflictOffersCheckAgainAndShowTheFileInTheNeedsColour) {
    // A hook command already in Codex's file, in a form the settings model didn't write, makes the
    // status a conflict instead of not installed.
    test::writeFile(home.root() / ".codex/config.toml", "[hooks]\ncommand = \"corvane-hook\"\n");
    settings->refresh();
    ASSERT_TRUE(status(AgentKind::codex).isConflict());
    auto step = shown(new AgentsStep(SetupForm::panel, *model, services, 1, true), 460);
    auto* row = step->findChild<PanelAgentRow*>(QStringLiteral("Codex"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->detail()->colour(), Theme::needs());
    // Connecting is not offered during a conflict; the ways on are looking at the file and
    // checking it again.
    EXPECT_FALSE(button(*step, QStringLiteral("Connect Codex")));
    QAbstractButton* showFile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (showFile = button(*step, QStringLiteral("Show the file"))); }));
    showFile->click();
    ASSERT_EQ(revealed.size(), 1u);
    EXPECT_EQ(revealed[0].filename(), "config.toml");
    // Emptying the file changes nothing on screen by itself. The Connect button may come back only
    // because "Check again" makes the step read the file anew.
    test::writeFile(home.root() / ".codex/config.toml", "");
    button(*step, QStringLiteral("Check again"))->click();
    EXPECT_TRUE(waitUntil([&] { return button(*step, QStringLiteral("Connect Codex")) != nullptr; }));
}

// Connects Claude Code first, so there is a hook that declining could wrongly remove.
TEST_F(SetupStepsTest, DecliningAgentsMovesOnKeepsHooksAndCanBeTakenBack) {
    settings->toggle(settings->agents()[0], true);
    ASSERT_TRUE(status(AgentKind::claudeCode).isInstalled());
    // One advance from the start lands on the agents step. Declining is expected to move on from
    // there, so the model has to stand on that step.
    model->advance();
    ASSERT_EQ(model->plan().step(), OnboardingPlan::Step::agents);
    usage.enabled = true;
    auto step = shown(new AgentsStep(SetupForm::window, *model, services, 1, true), 520);
    QAbstractButton* decline = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (decline = button(*step, QStringLiteral("I don't use coding agents"))); }));
    decline->click();
    EXPECT_EQ(defaults->value("widget.agents.enabled"), nlohmann::json(false));
    EXPECT_EQ(model->plan().step(), OnboardingPlan::Step::features);
    EXPECT_EQ(usage.events, std::vector<std::string>{"agents_declined"});
    // Declining turns the widget off and leaves the agent's own config alone, so taking it back
    // needs no new connection.
    EXPECT_TRUE(status(AgentKind::claudeCode).isInstalled());
    EXPECT_TRUE(waitUntil([&] { return step->showsDeclined() && shows(*step, QStringLiteral("Agents are off.")); }));
    QAbstractButton* back = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (back = button(*step, QStringLiteral("Actually, I do use them"))); }));
    back->click();
    EXPECT_EQ(defaults->value("widget.agents.enabled"), nlohmann::json(true));
    EXPECT_TRUE(waitUntil([&] { return !step->showsDeclined(); }));
    // Taking it back affects the setting and the step's look but doesn't move setup backwards, and
    // it adds no second event to the one from declining.
    EXPECT_EQ(model->plan().step(), OnboardingPlan::Step::features);
    EXPECT_EQ(usage.events.size(), 1u);
}

TEST_F(SetupStepsTest, WelcomeHasARowPerTabAndTheUsageSwitchWritesAChoiceFromSetup) {
    std::vector<IslandTab> tabs = {IslandTab::home, IslandTab::shelf, IslandTab::agents};
    auto step = shown(new WelcomePanelStep(*model, services, tabs, 1, nullptr), 460);
    EXPECT_EQ(step->rowCount(), 3);
    ASSERT_TRUE(step->usageRow());
    // The row is drawn between the switch's toggle and its click, as the island's pictures do.
    UsageCountsSetupRow* row = step->usageRow();
    // Qt emits `toggled` before `clicked`, so the switch already shows its new state while the
    // stored choice may still be the old one. Painting at that moment must not put the switch back
    // to the stored value, or the click would then write the wrong choice.
    QObject::connect(row->toggle(), &QAbstractButton::toggled, row, [row] { row->grab(); });
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    ASSERT_EQ(usage.choices.size(), 1u);
    EXPECT_EQ(usage.choices[0], std::make_pair(true, UsageOrigin::setup));
    EXPECT_TRUE(row->toggle()->isChecked());
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    // Exactly one entry per click: a count of three here would mean that one press had written
    // twice.
    ASSERT_EQ(usage.choices.size(), 2u);
    EXPECT_EQ(usage.choices[1], std::make_pair(false, UsageOrigin::setup));
    EXPECT_FALSE(row->toggle()->isChecked());

    // Availability is changed before a second model and new steps are built, so this checks that
    // the switch is left out from the start, in both forms.
    usage.available = false;
    OnboardingModel::Services quiet;
    quiet.defaults = defaults.get();
    quiet.usage = &usage;
    OnboardingModel withoutCounts(quiet);
    auto plain = shown(new WelcomePanelStep(withoutCounts, services, tabs, 1, nullptr), 460);
    EXPECT_FALSE(plain->usageRow());
    auto window = shown(new WelcomeWindowStep(withoutCounts, services, nullptr), 520);
    EXPECT_FALSE(window->usageSwitch());
}

TEST_F(SetupStepsTest, FeaturesRowsFollowDictationAndTheClipboardShortcut) {
    // Declared before the step, so the step is destroyed first and does not outlive the dictation
    // it was given.
    FakeDictation dictation;
    services.dictation = &dictation;
    clipboard.keys.reset();
    auto step = shown(new FeaturesStep(SetupForm::panel, services, 1), 460);
    EXPECT_TRUE(shows(*step, QStringLiteral("Off \u2014 turning it on starts the model download")));
    EXPECT_TRUE(shows(*step, QStringLiteral("Turn dictation on first")));
    EXPECT_TRUE(shows(*step, QStringLiteral("Hotkey off \u2014 the tab still works")));
    // A second language means nothing until dictation is on, so the menu waits for the switch
    // above it.
    EXPECT_FALSE(step->languageMenu()->isEnabled());
    step->dictationSwitch()->click();
    EXPECT_TRUE(dictation.on);
    EXPECT_TRUE(waitUntil([&] { return shows(*step, QStringLiteral("On")); }));
    EXPECT_TRUE(shows(*step, QStringLiteral("Off \u2014 this computer also uses Spanish")));
    QComboBox* menu = step->languageMenu();
    ASSERT_TRUE(menu && menu->isEnabled());
    int french = menu->findData(QStringLiteral("fr-FR"));
    ASSERT_GE(french, 0);
    menu->setCurrentIndex(french);
    // `setCurrentIndex` does not emit `activated`, which Qt keeps for a choice made by the user.
    // The test emits it by hand to stand for picking French.
    emit menu->activated(french);
    EXPECT_EQ(dictation.second, "fr-FR");
    EXPECT_TRUE(waitUntil([&] { return shows(*step, QStringLiteral("Also hears French")); }));

    // With no dictation service the whole "Hold to talk" plate is left out rather than dimmed,
    // while the clipboard row stays.
    services.dictation = nullptr;
    auto without = shown(new FeaturesStep(SetupForm::panel, services, 1), 460);
    EXPECT_FALSE(without->dictationSwitch());
    EXPECT_FALSE(without->findChild<StepPlate*>(QStringLiteral("Hold to talk")));
    EXPECT_TRUE(without->findChild<StepPlate*>(QStringLiteral("Clipboard")));
}

// With dictation off the language menus are dimmed, not washed out: their "Off" keeps the contrast
// of secondary text against what they stand on, in both forms.
TEST_F(SetupStepsTest, TheDimmedLanguageMenuStaysReadable) {
    FakeDictation dictation;
    services.dictation = &dictation;
    for (const SetupForm form : {SetupForm::panel, SetupForm::window}) {
        SCOPED_TRACE(form == SetupForm::panel ? "panel" : "window");
        auto step = shown(new FeaturesStep(form, services, 1), 460);
        QComboBox* menu = form == SetupForm::panel ? step->languageMenu() : step->findChild<QComboBox*>();
        ASSERT_TRUE(menu);
        ASSERT_FALSE(menu->isEnabled());
        // Two pixels per point give the thin strokes of the text some pixels in its full colour;
        // at one, smoothing could blend them into the box and lower the measured contrast.
        QPixmap pixmap(menu->size() * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::black);
        // `DrawChildren` alone leaves out the window background, so see-through parts of the menu
        // are blended over the black fill.
        menu->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        const QImage picture = pixmap.toImage();
        picture.save(
            QString::fromStdString((test::screensFolder() / (form == SetupForm::panel ? "setup-menu-off-panel.png"
                                                                                      : "setup-menu-off-window.png"))
                                       .string()));
        // Inside the frame: the box's own colour just within its left edge, the text the pixel farthest from it.
        const QColor box = picture.pixelColor(8, picture.height() / 2);
        // Relative luminance as WCAG defines it: each channel is turned from sRGB to linear light,
        // then weighted, with green counting most. Black gives 0 and white gives 1.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double ground = luminance(box);
        // 1 is the contrast of a colour with itself, the lowest the ratio can be, so a menu that
        // drew no text would stay there and fail.
        double best = 1;
        // Eight pixels are four points at this scale, enough to pass over the frame. The scan
        // stops at two thirds of the width so that the arrow at the right end isn't taken for
        // text.
        for (int y = 8; y < picture.height() - 8; ++y)
            for (int x = 8; x < picture.width() * 2 / 3; ++x) {
                const double l = luminance(picture.pixelColor(x, y));
                // The larger value goes on top, so light on dark and dark on light are treated
                // alike. With a ground of 0.02, text at 0.30 gives 0.35 / 0.07 = 5.0 and passes,
                // while text at 0.20 gives about 3.6 and fails.
                best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
            }
        // 4.5 is the WCAG AA minimum for text of normal size. The message prints the palette and
        // style, since a failure may come from either.
        EXPECT_GE(best, 4.5)
            << "box " << box.name().toStdString() << ", palette's button "
            << menu->palette().color(QPalette::Disabled, QPalette::Button).name(QColor::HexArgb).toStdString()
            << ", text " << menu->palette().color(QPalette::Disabled, QPalette::ButtonText).name().toStdString()
            << ", style " << menu->style()->objectName().toStdString();
    }
}

// Takes one row through its whole life: offered, downloading, failed, installed. Each state is set
// on the fake, so no network is needed.
TEST_F(SetupStepsTest, TheFeaturesStepOffersTheDefaultSpeechModelWithItsSize) {
    ScriptedSpeechModels models;
    services.speechModels = &models;
    auto step = shown(new FeaturesStep(SetupForm::window, services, 1), 560);
    // Keyboard focus belongs to the active window, so the focus and key checks below would fail
    // without this and the wait after it.
    step->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return step->isActiveWindow(); }));
    auto* row = step->findChild<SpeechModelSetupRow*>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->line().toStdString(),
              "Whisper Tiny, 155 MB: Best on this computer. Without it, English is heard with PocketSphinx.");
    ASSERT_NE(row->button(), nullptr);
    EXPECT_EQ(row->button()->accessibleName().toStdString(), "Download Tiny, 155 MB");
    EXPECT_TRUE(row->button()->focusPolicy() & Qt::TabFocus);
    // Building and showing the step must not begin a download; it takes a press.
    EXPECT_TRUE(models.asked.empty());
    for (double ratio : {1.0, 2.0}) {
        QPixmap pixmap(step->size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        step->render(&pixmap);
        auto file = test::screensFolder() / (ratio > 1 ? "setup-speech-model@2x.png" : "setup-speech-model.png");
        EXPECT_TRUE(pixmap.toImage().save(QString::fromStdString(file.string())));
    }
    row->button()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), row->button());
    // Space presses the focused button, which shows that the row can be worked without a mouse.
    QTest::keyClick(row->button(), Qt::Key_Space);
    EXPECT_EQ(models.asked, std::vector<std::string>{"download openai/whisper-tiny"});

    models.edit([](SpeechModelChoices::View& view) {
        // 77575871 of 155151741 bytes is a hair over half, which the row shows as 50%.
        view.download = {SpeechModelDownload::State::Phase::fetching, "openai/whisper-tiny", 77575871, 155151741, {}};
    });
    EXPECT_EQ(row->line().toStdString(), "Whisper Tiny: downloading… 50%");
    ASSERT_NE(row->button(), nullptr);
    EXPECT_EQ(row->button()->accessibleName().toStdString(), "Cancel the download of Tiny");
    // The same place in the row now cancels instead of downloading, and focus has to remain there;
    // otherwise someone using the keyboard would have to find the button again.
    EXPECT_EQ(QApplication::focusWidget(), row->button());
    QTest::keyClick(row->button(), Qt::Key_Space);
    EXPECT_EQ(models.asked.back(), "cancel");

    models.edit([](SpeechModelChoices::View& view) {
        view.download = {SpeechModelDownload::State::Phase::failed, "openai/whisper-tiny", 0, 0, "It broke off."};
    });
    // The failure's own text replaces the whole line, without the model's name in front.
    EXPECT_EQ(row->line().toStdString(), "It broke off.");
    EXPECT_EQ(row->button()->text().toStdString(), "Try Again");

    models.edit([](SpeechModelChoices::View& view) {
        view.download = {};
        view.installed = {{"openai/whisper-tiny", 151100000, 99}};
        view.inUse = "openai/whisper-tiny";
    });
    EXPECT_EQ(row->line().toStdString(), "Whisper Tiny is installed.");
    // Nothing is left to do once the model is installed, so the button is gone and code reading
    // `button` has to allow for null.
    EXPECT_EQ(row->button(), nullptr);

    // The island's form offers it too, with the panel's button.
    models.edit([](SpeechModelChoices::View& view) { view = {}; });
    auto panel = shown(new FeaturesStep(SetupForm::panel, services, 1), 460);
    auto* panelRow = panel->findChild<SpeechModelSetupRow*>();
    ASSERT_NE(panelRow, nullptr);
    // Both forms use the same row class; the cast checks that the panel's is fitted with a
    // `StepChip`.
    ASSERT_NE(qobject_cast<StepChip*>(panelRow->button()), nullptr);
    EXPECT_EQ(panelRow->button()->accessibleName().toStdString(), "Download Tiny, 155 MB");

    services.speechModels = nullptr;
    auto without = shown(new FeaturesStep(SetupForm::window, services, 1), 560);
    EXPECT_EQ(without->findChild<SpeechModelSetupRow*>(), nullptr);
}

// Both forms get the same readings, so the differences in titles and rechecking come from the
// form.
TEST_F(SetupStepsTest, PermissionsWatchOnlyWhileShownAndRememberTheOpenedList) {
    FakeDictation dictation;
    dictation.on = true;
    services.dictation = &dictation;
    OnboardingModel::Services modelServices;
    modelServices.defaults = defaults.get();
    modelServices.readPermissions = [] {
        return OnboardingModel::PermissionReadings{PermissionReading::allowed, PermissionReading::notAllowed,
                                                   PermissionReading::notAllowed};
    };
    OnboardingModel withReadings(modelServices);
    // Held as a raw pointer at first, so its state can be checked before it is shown; `shown` then
    // takes ownership.
    auto* step = new PermissionsStep(SetupForm::panel, withReadings, services, 1, true);
    // Creating the step must not start the recheck; it has to begin with showing and end with
    // hiding, so that a step out of sight does no polling.
    EXPECT_FALSE(step->modelRecheck().isActive());
    auto owner = shown(step, 460);
    EXPECT_TRUE(step->isWatching());
    EXPECT_TRUE(step->modelRecheck().isActive());
    ASSERT_TRUE(step->switches());
    EXPECT_EQ(step->titles(), (std::vector<std::string>{"Hold to talk", "Calendar", "On-device model"}));
    QAbstractButton* open = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (open = button(*step, QStringLiteral("Open the list \u2014 Hold to talk"))); }));
    open->click();
    EXPECT_EQ(step->openedFor(), DictationSwitches::Step::inputMonitoring);
    EXPECT_TRUE(waitUntil([&] {
        for (StepText* text : all<StepText>(*step)) {
            // Matched by its ending, since the label may put other words in front of the hint.
            if (text->text().endsWith(QString::fromStdString(DictationSwitches::ticksByItself()))) return true;
        }
        return false;
    }));
    step->hide();
    EXPECT_FALSE(step->isWatching());
    EXPECT_FALSE(step->modelRecheck().isActive());

    // Shown again, it starts from nothing opened.
    auto again = shown(new PermissionsStep(SetupForm::window, withReadings, services, 1, true), 520);
    EXPECT_FALSE(again->openedFor());
    EXPECT_EQ(again->titles(), (std::vector<std::string>{"Hold to talk", "Calendar"}));
    // The window form has no on-device model row, so there is nothing to recheck even while it is
    // shown.
    EXPECT_FALSE(again->modelRecheck().isActive());
}

// The fixture sets no dictation, which leaves Calendar as the single row until preview switches
// are given to the model. The step is already on screen by then, so it must also pick up the
// change.
TEST_F(SetupStepsTest, HoldToTalkWithoutDictationShowsOnlyForCannedSwitches) {
    auto step = shown(new PermissionsStep(SetupForm::window, *model, services, 1, true), 520);
    EXPECT_EQ(step->titles(), std::vector<std::string>{"Calendar"});
    model->setPreviewSwitches(DictationSwitches{DictationSwitches::Microphone::notAsked, false, false, false});
    EXPECT_TRUE(waitUntil([&] { return step->titles().size() == 2; }));
    EXPECT_EQ(step->titles()[0], "Hold to talk");
    EXPECT_TRUE(waitUntil([&] { return button(*step, QStringLiteral("Ask the desktop \u2014 Hold to talk")); }));
}

TEST_F(SetupStepsTest, FinishOffersLoginOnlyToAnInstalledCopyAndRevealKeepsGoing) {
    auto panel = shown(new FinishStep(SetupForm::panel, *model, services, 1, true), 460);
    // An unpackaged build can't start at login. The panel leaves the row out, while the window
    // below keeps it, disabled and with the reason.
    EXPECT_FALSE(panel->loginSwitch());
    ASSERT_TRUE(panel->crashSwitch());
    panel->crashSwitch()->click();
    EXPECT_TRUE(crashes.enabled);
    auto window = shown(new FinishStep(SetupForm::window, *model, services, 1, true), 520);
    ASSERT_TRUE(window->loginSwitch());
    EXPECT_FALSE(window->loginSwitch()->isEnabled());
    EXPECT_TRUE(shows(*window, QStringLiteral("Needs the packaged app \u2014 unavailable from a dev build.")));
    int reveals = 0;
    model->setOnReveal([&] { ++reveals; });
    window->revealButton()->click();
    EXPECT_TRUE(waitUntil([&] {
        // The button is fetched anew on each try instead of being held, as the step may have
        // rebuilt its parts after the click.
        return window->revealButton() && window->revealButton()->text() == QStringLiteral("Look up \u2014 that's it");
    }));
    EXPECT_TRUE(window->revealButton()->isEnabled());
    window->revealButton()->click();
    // The changed wording doesn't use the button up: a second press reveals the island again.
    EXPECT_EQ(reveals, 2);

    packaged = true;
    auto installed = shown(new FinishStep(SetupForm::panel, *model, services, 1, true), 460);
    EXPECT_TRUE(installed->loginSwitch());
}

// A dev build without a crash reporter leaves the panel's finish step with no row at all, an installed
// copy shows two; either way the panel, alone or in its host's stack, shows its heading and Done.
TEST_F(SetupStepsTest, TheFinishPanelKeepsItsHeadingAndDoneWithOrWithoutRows) {
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed, with rows" : "dev build, no rows");
        // Both settings have to be in place before the helper runs, because the step's bodies are
        // made from `services` inside it.
        packaged = installed;
        services.crashReporter = installed ? &crashes : nullptr;
        finishPanelShowsHeadingAndDone(installed);
    }
}

void SetupStepsTest::finishPanelShowsHeadingAndDone(bool rows) {
    PanelOnboardingView::Inputs inputs;
    inputs.steps = setupStepBodies(services);
    inputs.maxContentHeight = 300;
    inputs.tabs = {IslandTab::home, IslandTab::agents};
    PanelOnboardingView view(*model, std::move(inputs));
    // The view exists before the model jumps to the last step, so this also checks that it follows
    // the model there and builds the matching body.
    model->restart(OnboardingModel::Step::finish, false);
    ASSERT_TRUE(view.body());
    auto* finish = view.findChild<FinishStep*>();
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->loginSwitch() != nullptr, rows);
    EXPECT_EQ(finish->crashSwitch() != nullptr, rows);
    // Skip and Done together are the least the panel could take up. A height no greater than their
    // sum would leave no room for the heading, so every height below is held against it.
    const int header = view.skipButton()->sizeHint().height();
    // The island asks its stack for the panel's height at the island's width, before it is shown.
    QWidget host;
    auto* stack = new QVBoxLayout(&host);
    stack->setContentsMargins(0, 0, 0, 0);
    // From here until the parent is taken away again, `host` would delete `view` on its own
    // destruction. As `view` is a local too, nothing in between may return early, which is why
    // those checks are `EXPECT`s.
    view.setParent(&host);
    stack->addWidget(&view);
    view.show();
    for (int width : {420, 460, 620, 760}) {
        // The widths run from narrow to wide because the heading may wrap differently at each, and
        // the height has to hold at every one.
        SCOPED_TRACE(width);
        EXPECT_GT(view.heightForWidth(width), header + view.primaryButton()->sizeHint().height());
        EXPECT_GT(stack->totalHeightForWidth(width), header + view.primaryButton()->sizeHint().height());
    }
    // Has to happen before the function ends: `host` is declared later and so destroyed first, and
    // it would otherwise delete a widget that lives on the stack.
    view.setParent(nullptr);
    const int height = view.heightForWidth(460);
    EXPECT_GT(height, header + view.primaryButton()->sizeHint().height());
    view.resize(460, height);
    // Changing the parent hides a widget, so it has to be shown again, now as a window of its own.
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.isVisible() && view.primaryButton()->isVisible(); }));
    EXPECT_EQ(view.titleText(), QStringLiteral("That's setup"));
    EXPECT_EQ(view.primaryText(), QStringLiteral("Done"));
    // Both buttons are mapped into the view's coordinates, since they may sit in nested layouts.
    // Done must lie wholly inside the view and begin below Skip: with Skip at y 10 and 24 high,
    // its top has to be past 34.
    const QRect done(view.primaryButton()->mapTo(&view, QPoint()), view.primaryButton()->size());
    EXPECT_TRUE(view.rect().contains(done));
    EXPECT_GT(done.top(), view.skipButton()->mapTo(&view, QPoint()).y() + view.skipButton()->height());
}

TEST_F(SetupStepsTest, IslandLocatorStandsLitUnderReduceMotionAndBreathesOtherwise) {
    // With motion reduced the light stands at full strength from the start, so its glow can be
    // compared exactly and without a wait.
    auto still = shown(new IslandLocator(true, true, nullptr), 232);
    still->resize(232, 132);
    EXPECT_DOUBLE_EQ(still->glow(), 1.0);
    EXPECT_FALSE(still->isBreathing());
    QPixmap pixmap(still->size() * 2);
    pixmap.setDevicePixelRatio(2);
    still->render(&pixmap);
    EXPECT_TRUE(
        pixmap.toImage().save(QString::fromStdString((test::screensFolder() / "setup-locator-lit.png").string())));
    auto breathing = shown(new IslandLocator(false, true, nullptr), 232);
    // Waiting for the glow to pass 0.05 proves that the animation moves, not just that it was
    // started.
    EXPECT_TRUE(waitUntil([&] { return breathing->isBreathing() && breathing->glow() > 0.05; }));
}

// Every step in both forms, at both ends of the island's text scale, for a person to look at.
TEST_F(SetupStepsTest, PicturesOfEveryStep) {
    FakeDictation dictation;
    dictation.on = true;
    services.dictation = &dictation;
    // The refused state gives the permissions picture the calendar's card, which is absent by
    // default.
    calendar.card = CalendarAccessCard::card(CalendarAuthorization::denied, CalendarAccessOutcome::declined);
    packaged = true;
    test::writeFile(home.root() / ".codex/config.toml", "[hooks]\ncommand = \"corvane-hook\"\n");
    settings->refresh();
    // Only the microphone is allowed, so the picture shows a finished part next to others still to
    // be done.
    model->setPreviewSwitches(DictationSwitches{DictationSwitches::Microphone::allowed, false, false, false});
    OnboardingStepFactory factory = setupStepBodies(services);
    // Points into `factory`, which therefore has to live as long as the loops below.
    const std::pair<const char*, OnboardingStepForms*> steps[] = {
        {"welcome", &factory.welcome},         {"agents", &factory.agents}, {"features", &factory.features},
        {"permissions", &factory.permissions}, {"finish", &factory.finish},
    };
    for (double scale : {1.0, 1.4}) {
        // Set before the body is made, and passed in the context as well, so both ways of learning
        // the scale agree.
        Theme::setTextScale(scale);
        for (const auto& [name, forms] : steps) {
            for (bool panel : {true, false}) {
                SCOPED_TRACE(std::string(name) + (panel ? " panel " : " window ") + std::to_string(scale));
                QWidget frame;
                QPalette colours = frame.palette();
                // Each form is pictured on the ground it stands on: black for the island's panel,
                // the theme's colour for the window.
                colours.setColor(QPalette::Window, panel ? QColor(0, 0, 0) : Theme::ground());
                frame.setPalette(colours);
                frame.setAutoFillBackground(true);
                OnboardingStepContext context{
                    *model,
                    &frame,
                    true,
                    false,
                    scale,
                    {IslandTab::home, IslandTab::dashboard, IslandTab::shelf, IslandTab::clipboard, IslandTab::agents}};
                QWidget* body = (panel ? forms->panel : forms->window)(context);
                ASSERT_TRUE(body);
                int width = panel ? 420 : 560;
                body->move(16, 16);
                body->resize(width,
                             body->heightForWidth(width) > 0 ? body->heightForWidth(width) : body->sizeHint().height());
                // The body sits 16 in from the top left, so 32 more in each direction leaves an
                // even margin: a panel 420 wide gets a frame of 452.
                frame.resize(width + 32, body->height() + 32);
                frame.show();
                // A body that reads its models as it comes on screen redraws then; its new parts show
                // once the event loop has run.
                ASSERT_TRUE(waitUntil([&] {
                    return body->isVisible() && std::max(body->heightForWidth(width), body->sizeHint().height()) > 20;
                }));
                // Measured a second time because the body may have gained rows since it came on
                // screen; the first height could cut them off in the picture.
                body->resize(width,
                             body->heightForWidth(width) > 0 ? body->heightForWidth(width) : body->sizeHint().height());
                frame.resize(width + 32, body->height() + 32);
                EXPECT_GT(body->height(), 20);
                QPixmap pixmap(frame.size() * 2);
                pixmap.setDevicePixelRatio(2);
                frame.render(&pixmap);
                // Scale and form are part of the name, so no picture overwrites another: the
                // agents panel at 1.4 is saved as `setup-agents-panel-14.png`.
                fs::path file =
                    test::screensFolder() / (std::string("setup-") + name + (panel ? "-panel-" : "-window-") +
                                             (scale > 1 ? "14" : "10") + ".png");
                EXPECT_TRUE(pixmap.toImage().save(QString::fromStdString(file.string())));
            }
        }
    }
}

// A wrapping text asks for the lines it takes at the width it asks for: one line for a text that
// fits there, whatever fraction of a point its own width ends in.
TEST(StepTextHint, AShortWrappingTextAsksForOneLine) {
    test::ensureApplication();
    // Different texts at whole and half sizes give widths with many different fractions, which is
    // where a rounding mistake would show.
    for (const char* text : {"3 of 3 \u00B7 Accessibility", "switched off", "1 of 3 \u00B7 Microphone", "Ready"})
        for (const double size : {10.0, 10.5, 11.5, 12.0}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
            const QFont font = stepFont(size, QFont::DemiBold);
            StepText label(QString::fromUtf8(text), font, Qt::white, StepText::Lines::wrap);
            // One line's height, rounded up to whole points: a spacing of 14.3 has to give 15, as
            // 14 would clip the text.
            EXPECT_EQ(label.sizeHint().height(), int(std::ceil(QFontMetricsF(font).lineSpacing())));
            // The hint must agree with itself. If a text 61.4 wide asked for 61, it would no
            // longer fit the width it asked for and would wrap onto a second line.
            EXPECT_EQ(label.heightForWidth(label.sizeHint().width()), label.sizeHint().height());
        }
}

}  // namespace
}  // namespace corvane
