/*
 * Builds the setup's widgets on a real model and checks what they show and what their buttons do.
 * The panel and window forms share one model type: a move on the model redraws the view, and a
 * click on the view moves or ends the model. The window controller adds placement, closing and
 * quitting, whose effects are read back from the store and the counted events. Further tests cover
 * the step dots, the fade between steps, the glass controls and the shared texts. Pictures are
 * saved when the environment asks for them and take no part in the checks.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandKeyboardState.hpp"
#include "CorvaneApp/Onboarding/Links/OnboardingLinks.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingAgentText.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingView.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingWindowController.hpp"
#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"
#include "CorvaneApp/Onboarding/Views/StepDots.hpp"
#include "CorvaneApp/Onboarding/Views/StepFade.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionFacts.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Step = OnboardingModel::Step;
using SetupEnd = OnboardingModel::SetupEnd;

struct FakeCounter final : UsageCounts {
    std::vector<UsageEvent> events;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return false; }
    void choose(bool, UsageOrigin) override {}
    void record(const UsageEvent& event) override { events.push_back(event); }
    // Filters by name, so tests about endings need not list the step events that come before them.
    std::vector<UsageEvent> ends() const {
        std::vector<UsageEvent> found;
        for (const UsageEvent& event : events)
            if (event.name == "setup_ended") found.push_back(event);
        return found;
    }
};

// Refreshing and connecting do nothing here. A test changes the agents by assigning list and then
// making the view read it again.
struct FakeAgents final : OnboardingModel::Agents {
    std::vector<OnboardingModel::AgentRow> list;
    std::vector<OnboardingModel::AgentRow> rows() const override { return list; }
    void refresh() override {}
    void connectInSetup(const OnboardingModel::AgentRow&) override {}
};

// Pictures of what a person sees go where CORVANE_PICTURES names, when it does; drawn on the
// island's black, which the panel form stands on.
void keepPicture(QWidget& widget, const std::string& name) {
    const char* folder = std::getenv("CORVANE_PICTURES");
    // Returns before the widget is touched. Below this point the call has side effects, as it pins
    // the scheme, shows the widget and resizes it.
    if (!folder) return;
    Theme::pinColorScheme(&widget, ColorScheme::dark);
    // Drawn as on screen: shown, so that it has been laid out at its width.
    widget.show();
    widget.adjustSize();
    // What is queued runs first: a scrolling area drawn before its queued layout shows a scroll bar
    // it does not need.
    QCoreApplication::processEvents();
    // Twice the size with a pixel ratio of 2 gives a sharper picture with the same layout: a panel
    // 460 wide becomes an image 920 pixels wide, while the painting still works in widget units.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::black);
    // DrawChildren without the window background keeps the black fill visible wherever the widget
    // paints nothing itself.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    image.save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

class OnboardingViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs an application object before the first widget is created.
        test::ensureApplication();
        l10n::setUp("en");
        Theme::setTextScale(1);
    }
    // The scale is shared by the whole process. Putting it back here keeps a test that raised it
    // to 1.4 from changing the sizes in the next one, even when it stopped early on a failed
    // assertion.
    void TearDown() override { Theme::setTextScale(1); }

    std::unique_ptr<OnboardingModel> make() {
        OnboardingModel::Services services;
        services.defaults = &defaults;
        services.agents = &agents;
        services.usage = &counter;
        // Reads the member on each call, so adding to at lets time pass for a model already built.
        services.clock = [this] { return at; };
        return std::make_unique<OnboardingModel>(std::move(services));
    }

    // The view follows the model it was given, so the model has to live longer. The tests declare
    // the model first, which makes the view go first.
    std::unique_ptr<PanelOnboardingView> panel(OnboardingModel& model, IslandKeyboardState* keyboard = nullptr) {
        PanelOnboardingView::Inputs inputs;
        inputs.keyboard = keyboard;
        inputs.maxContentHeight = 300;
        inputs.tabs = {IslandTab::home, IslandTab::agents};
        auto view = std::make_unique<PanelOnboardingView>(model, std::move(inputs));
        // A set width makes the line breaks, and with them the height, independent of the screen
        // the test runs on.
        view->setFixedWidth(460);
        return view;
    }

    bool completed() const { return defaults.value(OnboardingModel::completedKey) == nlohmann::json(true); }
    std::optional<std::string> resumeStep() const { return defaults.string(OnboardingModel::resumeStepKey); }

    // Must come before the store, whose initialiser asks it for a path.
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
    FakeCounter counter;
    FakeAgents agents;
    std::chrono::system_clock::time_point at{std::chrono::seconds(1'800'000'000)};
};

// --- The panel -------------------------------------------------------------------------------

TEST_F(OnboardingViewsTest, ThePanelShowsEachStepsCounterTeaserAndButtons) {
    struct Row {
        Step step;
        const char* counter;
        const char* title;
        bool back;
        bool teaser;
        const char* primary;
    };
    const Row rows[] = {
        {Step::welcome, "setup · 1 of 5", "This is Corvane", false, true, "Next"},
        {Step::agents, "setup · 2 of 5", "Connect your agents", true, true, "Next"},
        {Step::features, "setup · 3 of 5", "The keys that reach it", true, true, "Next"},
        {Step::permissions, "setup · 4 of 5", "What Corvane can use", true, true, "Next"},
        {Step::finish, "setup · 5 of 5", "That's setup", true, false, "Done"},
    };
    auto model = make();
    auto view = panel(*model);
    // One view serves all rows and the restart moves it from step to step, so this also checks
    // that a redraw leaves nothing of the step before: the teaser has to go on the last step, and
    // Back has to appear after the first.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        model->restart(row.step, false);
        EXPECT_EQ(view->counterText().toStdString(), row.counter);
        EXPECT_EQ(view->titleText().toStdString(), row.title);
        EXPECT_EQ(view->showsBack(), row.back);
        EXPECT_EQ(!view->teaserText().isEmpty(), row.teaser);
        EXPECT_EQ(view->primaryText().toStdString(), row.primary);
        // Skip setup stays in the header on every step, the last included.
        ASSERT_NE(view->skipButton(), nullptr);
        // The view itself is not shown in this loop, so isVisible() would be false. isVisibleTo()
        // asks whether the button would show along with the view.
        EXPECT_TRUE(view->skipButton()->isVisibleTo(view.get()));
    }
    // This part checks nothing and only draws pictures. The scale is set before each panel is
    // built, and features is restarted as resumed so that its picture includes the resume line.
    for (double scale : {1.0, 1.4}) {
        Theme::setTextScale(scale);
        for (Step step : OnboardingPlan::allSteps) {
            model->restart(step, step == Step::features);
            auto drawn = panel(*model);
            keepPicture(*drawn, "panel-" + std::to_string(OnboardingPlan::positionOf(step)) + "-scale-" +
                                    (scale > 1 ? "1.4" : "1"));
        }
    }
}

TEST_F(OnboardingViewsTest, ThePrimaryLabelShowsTheReturnArrowOnlyWhileThePanelHoldsTheKeys) {
    IslandKeyboardState keyboard;
    auto model = make();
    auto view = panel(*model, &keyboard);
    EXPECT_EQ(view->primaryText(), QStringLiteral("Next"));
    // Taking the keys must update the label of a view already built, without a change of step.
    keyboard.setKeyboardHeld(true);
    EXPECT_EQ(view->primaryText(), QStringLiteral("Next \u21A9"));
    model->restart(Step::finish, false);
    // The keys are still held here; the last step's label goes without the arrow all the same.
    EXPECT_EQ(view->primaryText(), QStringLiteral("Done"));
}

TEST_F(OnboardingViewsTest, APanelRunResumedShowsItsLineUntilTheFirstMove) {
    defaults.set(OnboardingModel::resumeStepKey, "features");
    auto model = make();
    auto view = panel(*model);
    ASSERT_TRUE(model->isResuming());
    EXPECT_TRUE(view->showsResumeLine());
    // isVisible() below is true only for a widget whose parents are shown too, so the view has to
    // be on screen before the click.
    view->show();
    view->backButton()->click();
    EXPECT_FALSE(view->showsResumeLine());
    EXPECT_TRUE(view->primaryButton()->isVisible());
    EXPECT_EQ(model->plan().step(), Step::agents);
    EXPECT_EQ(resumeStep(), "agents");
}

TEST_F(OnboardingViewsTest, ThePanelEndsBySkipOrDoneOnceClosingItsSurface) {
    struct Row {
        const char* name;
        Step from;
        bool skip;
        SetupEnd how;
    };
    for (const Row& row :
         {Row{"skip", Step::agents, true, SetupEnd::skipped}, Row{"done", Step::finish, false, SetupEnd::done}}) {
        SCOPED_TRACE(row.name);
        // Both rows share the fixture's store. A completed key left by the first would make the
        // second model ignore its resume step and start at welcome.
        defaults.remove(OnboardingModel::completedKey);
        defaults.set(OnboardingModel::resumeStepKey, std::string(toString(row.from)));
        counter.events.clear();
        auto model = make();
        int closes = 0;
        model->setOnClose([&closes] { ++closes; });
        model->beganFirstRun();
        // Time passes between the start of the run and the click, so the ended event must carry 12
        // seconds.
        at += std::chrono::seconds(12);
        auto view = panel(*model);
        (row.skip ? view->skipButton() : view->primaryButton())->click();
        EXPECT_EQ(closes, 1);
        EXPECT_TRUE(completed());
        EXPECT_FALSE(resumeStep());
        EXPECT_EQ(counter.ends(), std::vector<UsageEvent>{UsageEvent::setupEnded(row.how, row.from, 12)});
        // Whoever ends the run second counts nothing more.
        model->counted(SetupEnd::skipped);
        // Still one, although the surface reported a skip after the run had ended.
        EXPECT_EQ(counter.ends().size(), 1u);
    }
}

// --- The window ------------------------------------------------------------------------------

class OnboardingWindowTest : public OnboardingViewsTest {
protected:
    // The callbacks count their calls, and the screen is read afresh each time, so a test moves
    // the island by assigning screen. The controller keeps using the model and must be destroyed
    // before it.
    std::unique_ptr<OnboardingWindowController> controller(OnboardingModel& model) {
        OnboardingWindowController::Services services;
        services.refreshAgents = [this] { ++refreshes; };
        services.willShow = [this](QWidget*) { ++willShows; };
        services.islandScreen = [this] { return screen; };
        return std::make_unique<OnboardingWindowController>(model, defaults, std::move(services));
    }

    int refreshes = 0;
    int willShows = 0;
    // Left, top, width and height of the visible frame. The top of 30 makes a placement that
    // ignored the frame's origin stand out.
    std::optional<IslandRect> screen = IslandRect{0, 30, 1920, 1050};
};

TEST_F(OnboardingWindowTest, TheFirstShowMakesAFixedTitledWindowThatASecondShowKeepsInPlace) {
    auto model = make();
    auto window = controller(*model);
    window->show();
    QWidget* made = window->window();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->windowTitle(), QStringLiteral("Set up Corvane"));
    EXPECT_EQ(made->size(), QSize(640, 560));
    // Equal limits are what keep the person from resizing the window.
    EXPECT_EQ(made->minimumSize(), made->maximumSize());
    const Qt::WindowFlags flags = made->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(willShows, 1);
    const QPoint placed = made->pos();
    // Centred across, a little above the middle of the visible frame.
    EXPECT_EQ(placed.x(), (1920 - 640) / 2);
    // The exact middle would be 30 + (1050 - 560) / 2 = 275, so the top edge has to lie above
    // that.
    EXPECT_LT(placed.y(), 30 + (1050 - 560) / 2);

    // The island's screen changes while the window is open. Showing it again must not pull it away
    // from where it is, though willShow is still called.
    screen = IslandRect{100, 0, 1280, 800};
    window->show();
    EXPECT_EQ(window->window(), made);
    EXPECT_EQ(made->pos(), placed);
    EXPECT_EQ(willShows, 2);
}

TEST_F(OnboardingWindowTest, AVisibleWindowFollowsTheIslandsScreenAndAHiddenOneStays) {
    auto model = make();
    auto window = controller(*model);
    window->show();
    screen = IslandRect{1920, 0, 1280, 1024};
    window->screenParametersChanged();
    // 1920 + (1280 - 640) / 2 = 2240: centred on the second screen, with that screen's own left
    // edge added.
    EXPECT_EQ(window->window()->pos().x(), 1920 + (1280 - 640) / 2);
    // Closing hides the window but keeps the widget, so its position can still be read afterwards.
    window->window()->close();
    ASSERT_FALSE(window->isVisible());
    const QPoint hiddenAt = window->window()->pos();
    screen = IslandRect{0, 0, 1920, 1080};
    window->screenParametersChanged();
    EXPECT_EQ(window->window()->pos(), hiddenAt);
    // The next show places it again, since it was not visible.
    window->show();
    // Back to (1920 - 640) / 2 = 640 on the first screen.
    EXPECT_EQ(window->window()->pos().x(), (1920 - 640) / 2);
}

TEST_F(OnboardingWindowTest, ClosingTheWindowHalfwayCountsASkipAndMarksSetupCompleted) {
    defaults.set(OnboardingModel::resumeStepKey, "agents");
    auto model = make();
    auto window = controller(*model);
    model->beganFirstRun();
    window->show();
    // 7.9 s are cut to 7 whole seconds in the ended event.
    at += std::chrono::milliseconds(7900);
    window->window()->close();
    EXPECT_EQ(counter.ends(), std::vector<UsageEvent>{UsageEvent::setupEnded(SetupEnd::skipped, Step::agents, 7)});
    EXPECT_TRUE(completed());
    EXPECT_FALSE(resumeStep());
    // Closing the window is taken as a decision, so the next launch does not bring setup up again.
    EXPECT_FALSE(OnboardingModel::shouldPresentAtLaunch(defaults, {}));
}

TEST_F(OnboardingWindowTest, QuittingWithTheWindowOpenKeepsTheStepForTheNextLaunch) {
    defaults.set(OnboardingModel::resumeStepKey, "agents");
    auto model = make();
    auto window = controller(*model);
    model->beganFirstRun();
    window->show();
    // The application's own quit: it closes every window before the program ends.
    QEvent quit(QEvent::Quit);
    // sendEvent() handles the event before it returns, so the window is already closed at the next
    // line. The same close that counts as a skip in the test above must count nothing here,
    // because the person left the application and not the setup.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(counter.ends().empty());
    EXPECT_FALSE(completed());
    EXPECT_EQ(resumeStep(), std::optional<std::string>("agents"));
    EXPECT_TRUE(OnboardingModel::shouldPresentAtLaunch(defaults, {}));
}

TEST_F(OnboardingWindowTest, DoneOnTheLastStepClosesTheWindowAndCountsOnlyOnce) {
    defaults.set(OnboardingModel::resumeStepKey, "finish");
    auto model = make();
    auto window = controller(*model);
    model->beganFirstRun();
    window->show();
    OnboardingView* view = window->view();
    ASSERT_NE(view, nullptr);
    // Unlike the panel, the window drops its skip button on the last step, where Done is the way
    // out.
    EXPECT_EQ(view->skipButton(), nullptr);
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Done"));
    // Done closes the window, and a closing window reports a skip. That second ending must be
    // dropped, so a single event saying done remains, with 0 seconds because the clock has not
    // moved.
    view->primaryButton()->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(counter.ends(), std::vector<UsageEvent>{UsageEvent::setupEnded(SetupEnd::done, Step::finish, 0)});
}

TEST_F(OnboardingWindowTest, TheWindowsStepsShowTheirControlsAndTheFinishHeadingFollowsTheAgents) {
    auto model = make();
    auto window = controller(*model);
    window->show();
    OnboardingView* view = window->view();
    // Null on the first step and present after a move. The buttons depend on the step, so ask the
    // view for them again after each change and do not keep a pointer.
    EXPECT_EQ(view->backButton(), nullptr);
    EXPECT_EQ(view->primaryButton()->text(), QStringLiteral("Continue"));
    EXPECT_EQ(view->titleText(), QStringLiteral("Welcome to Corvane"));
    keepPicture(*window->window(), "window-1");
    model->advance();
    // The redrawn step is on screen, not only made.
    EXPECT_TRUE(view->primaryButton()->isVisible());
    EXPECT_NE(view->backButton(), nullptr);
    EXPECT_NE(view->skipButton(), nullptr);
    // The index counts from zero, so 1 is the second step; the accessible name checked below
    // counts from one.
    EXPECT_EQ(view->dots()->current(), 1);
    keepPicture(*window->window(), "window-2");
    model->restart(Step::features, false);
    EXPECT_EQ(view->dots()->accessibleName(), QStringLiteral("Step 3 of 5"));
    model->restart(Step::permissions, false);
    EXPECT_EQ(view->subtitleText(), QStringLiteral("Each one is optional — the app works without them, and you can "
                                                   "change your mind any time in Settings › Permissions."));
    model->restart(Step::finish, false);
    // No agent is connected yet, so the last step does not claim that setup is complete.
    EXPECT_EQ(view->symbolName(), QStringLiteral("hand.wave"));
    EXPECT_EQ(view->titleText(), QStringLiteral("Almost there"));
    keepPicture(*window->window(), "window-5-almost");
    agents.list = {{AgentKind::claudeCode, HookInstallStatus::installed()}};
    // The step does not change here. Showing the window again is what makes the view read the
    // agents anew and swap the symbol and heading.
    window->show();
    EXPECT_EQ(view->symbolName(), QStringLiteral("checkmark.circle"));
    EXPECT_EQ(view->titleText(), QStringLiteral("You're set up"));
    keepPicture(*window->window(), "window-5-set-up");
}

// Every stop Tab makes in the setup window is a named control: the area the step scrolls in is
// none (it showed no ring and read as an unnamed filler).
TEST_F(OnboardingWindowTest, EveryTabStopIsANamedControlAndTheStepsScrollAreaIsNone) {
    auto model = make();
    auto window = controller(*model);
    window->show();
    for (const Step step : {Step::welcome, Step::agents, Step::features, Step::permissions, Step::finish}) {
        SCOPED_TRACE(int(step));
        model->restart(step, false);
        OnboardingView* view = window->view();
        // Without a scroll area in the step, the check on scroll areas below would pass without
        // testing anything.
        ASSERT_TRUE(view->scrolls());
        int stops = 0;
        for (QWidget* widget : window->window()->findChildren<QWidget*>()) {
            // The focus policy is a set of bits: a control with strong focus also contains the Tab
            // bit, so it is masked and not compared. Controls hidden on this step are no stops.
            if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(window->window())) continue;
            ++stops;
            EXPECT_FALSE(widget->inherits("QAbstractScrollArea")) << widget->metaObject()->className();
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(node, nullptr);
            // Buttons, sliders, fields and combo boxes pass by their class, subclasses included.
            // Any other stop has to bring an accessible name, since a screen reader would have
            // nothing to say for it.
            const bool control = widget->inherits("QAbstractButton") || widget->inherits("QAbstractSlider") ||
                                 widget->inherits("QLineEdit") || widget->inherits("QComboBox");
            EXPECT_TRUE(control || !node->text(QAccessible::Name).isEmpty())
                << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        }
        // Makes sure that widgets were really examined; an empty search would satisfy every check
        // in the loop.
        EXPECT_GT(stops, 0);
    }
}

TEST_F(OnboardingWindowTest, TheFlatFormHasNoScrollingAndNoFixedHeight) {
    auto model = make();
    // The second value selects the flat form. The glass form has one set height and scrolls what
    // does not fit, while the flat one is free to grow with its content.
    OnboardingView glass(*model, {{}, false, false});
    OnboardingView flat(*model, {{}, true, false});
    EXPECT_TRUE(glass.scrolls());
    EXPECT_EQ(glass.minimumHeight(), glass.maximumHeight());
    EXPECT_FALSE(flat.scrolls());
    EXPECT_NE(flat.minimumHeight(), flat.maximumHeight());
    model->restart(Step::agents, false);
    keepPicture(glass, "window-2-glass");
    keepPicture(flat, "window-2-flat");
}

// --- Controls and texts ----------------------------------------------------------------------

TEST_F(OnboardingViewsTest, TheStepDotsWidenTheCurrentOne) {
    // Index 2 is the third dot, hence "Step 3 of 5".
    StepDots dots(5, 2);
    EXPECT_EQ(dots.accessibleName(), QStringLiteral("Step 3 of 5"));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots.capsule(i).width(), i == 2 ? 18 : 6);
        EXPECT_EQ(dots.capsule(i).height(), 6);
    }
    // Two small dots of 6, each with a gap of 6, make 24; the wide one of 18 and its gap bring the
    // fourth dot to 48.
    EXPECT_EQ(dots.capsule(3).x(), 6 + 6 + 6 + 6 + 18 + 6);
    // Past the end: 9 is held at the last index, 4, and the name follows the held value.
    dots.setCurrent(9, true);
    EXPECT_EQ(dots.current(), 4);
    EXPECT_EQ(dots.accessibleName(), QStringLiteral("Step 5 of 5"));
}

TEST_F(OnboardingViewsTest, AStepChangeFadesAlongTheSpringOrTheReducedEase) {
    // Reduced motion: a 0.2 s ease-in-out, half way at half time.
    const MotionCurve reduced = StepFade::curve(true);
    EXPECT_DOUBLE_EQ(reduced.progress(0), 0);
    EXPECT_NEAR(reduced.progress(0.1), 0.5, 1e-6);
    // A quarter of the way through, a straight line would be at 0.25. Staying below 0.2 shows the
    // slow start of the ease.
    EXPECT_LT(reduced.progress(0.05), 0.2);
    EXPECT_DOUBLE_EQ(reduced.progress(0.2), 1);
    // Otherwise a critically damped 0.3 s spring: it never falls back and never overshoots.
    const MotionCurve spring = StepFade::curve(false);
    // Carries the value from one sample to the next, so each is compared with its predecessor and
    // any step back is caught.
    double last = 0;
    for (double t : {0.05, 0.1, 0.15, 0.3, 0.6, 1.0}) {
        SCOPED_TRACE(t);
        const double p = spring.progress(t);
        EXPECT_GE(p, last);
        EXPECT_LE(p, 1.0);
        last = p;
    }
    EXPECT_GT(spring.progress(0.05), 0);
    EXPECT_LT(spring.progress(0.05), spring.progress(0.15));
    EXPECT_GT(spring.progress(0.15), 0.5);
    // At twice the spring's length, next to nothing may be left, or the old step would linger as a
    // faint trace.
    EXPECT_GT(spring.progress(0.6), 0.99);
}

TEST_F(OnboardingViewsTest, TheLeavingStepFadesOutOverTheNewOneAndGoesAway) {
    auto model = make();
    OnboardingView view(*model, {});
    view.resize(OnboardingView::windowWidth, OnboardingView::windowHeight);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.isVisible(); }));
    // The first step is simply there: no step left, so nothing fades.
    EXPECT_EQ(view.stepFade(), nullptr);
    model->advance();
    StepFade* fade = view.stepFade();
    ASSERT_NE(fade, nullptr);
    // The fade lies on top of the new step, so clicks have to pass through it or the new buttons
    // would not respond until it ended.
    EXPECT_TRUE(fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(view.dots()->current(), 1);
    // Held at chosen points the old page covers the new one fully, half, then not at all.
    fade->holdAt(0);
    // Grabs the view and not the fade, so the image is the blend of both pages as a person would
    // see it.
    const QImage atStart = view.grab(fade->geometry()).toImage();
    fade->holdAt(0.5);
    const QImage half = view.grab(fade->geometry()).toImage();
    keepPicture(view, "setup-window-step-change-half");
    fade->holdAt(1);
    const QImage atEnd = view.grab(fade->geometry()).toImage();
    // All three images have to differ. This needs two steps that look different, which welcome and
    // agents do.
    EXPECT_NE(atStart, atEnd);
    EXPECT_NE(half, atStart);
    EXPECT_NE(half, atEnd);
    // Fully faded, only the new step shows: the same pixels as with no fade at all.
    fade->hide();
    EXPECT_EQ(view.grab(fade->geometry()).toImage(), atEnd);
    fade->show();
    // Let go, it runs out and removes itself.
    QPointer<StepFade> running = StepFade::start(&view, QRect(0, 0, 10, 10), QPixmap(10, 10), std::nullopt, true);
    EXPECT_TRUE(test::waitUntil([&] { return running.isNull(); }));
}

TEST_F(OnboardingViewsTest, ThePanelFadesOnlyOnAStepChange) {
    auto model = make();
    IslandKeyboardState keyboard;
    auto view = panel(*model, &keyboard);
    view->show();
    ASSERT_TRUE(test::waitUntil([&] { return view->isVisible(); }));
    // A redraw of the same step (the keys reaching the panel) is no step change.
    keyboard.setKeyboardHeld(true);
    EXPECT_EQ(view->stepFade(), nullptr);
    model->advance();
    // Guarded, since the fade deletes itself when done and a plain pointer would be left dangling.
    QPointer<StepFade> fade = view->stepFade();
    ASSERT_FALSE(fade.isNull());
    EXPECT_TRUE(test::waitUntil([&] { return fade.isNull(); }));
    // A second change while one is held replaces the held one.
    model->advance();
    fade = view->stepFade();
    ASSERT_FALSE(fade.isNull());
    // Held, the fade cannot run out by itself, so its disappearance after the next move can only
    // come from being replaced.
    fade->holdAt(0.5);
    keepPicture(*view, "setup-panel-step-change-half");
    model->retreat();
    EXPECT_TRUE(test::waitUntil([&] { return fade.isNull(); }));
    // The move back has its own fade, so the old one was replaced and not merely removed.
    EXPECT_NE(view->stepFade(), nullptr);
}

// Draws on a transparent ground and without the window background, so a pixel's alpha tells
// whether the widget itself painted there.
QImage drawn(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(OnboardingViewsTest, TheFlatGlassIsTheStylesOwnButtonAndAPlainTintedDisc) {
    OnboardingGlassButton flat(QStringLiteral("Back"), true);
    QPushButton plain(QStringLiteral("Back"));
    // Both get the same size first, because images of different sizes are unequal whatever they
    // show.
    flat.resize(plain.sizeHint());
    plain.resize(plain.sizeHint());
    EXPECT_EQ(flat.sizeHint(), plain.sizeHint());
    EXPECT_EQ(drawn(flat), drawn(plain));
    OnboardingGlassButton glass(QStringLiteral("Back"), false);
    glass.resize(glass.sizeHint());
    // A pixel two rows below the top edge: the glass form has to paint its own ground there, not
    // just the label in the middle.
    EXPECT_NE(drawn(glass).pixelColor(glass.width() / 2, 2).alpha(), 0);

    OnboardingGlassCircle disc(true);
    disc.resize(76, 76);
    const QImage flatDisc = drawn(disc);
    // 18 to the left of the centre at (38, 38), which is well inside the radius of 38.
    const QColor centre = flatDisc.pixelColor(20, 38);
    const QColor accent = onboardingAccent();
    EXPECT_NEAR(centre.alphaF(), 0.16, 0.01);
    // The colour gets more room than the alpha. At an alpha of 0.16 a premultiplied channel has
    // about 41 levels, so one level amounts to roughly 0.024 once the alpha is divided out.
    EXPECT_NEAR(centre.redF(), accent.redF(), 0.03);
    EXPECT_NEAR(centre.greenF(), accent.greenF(), 0.03);
    // (1, 1) is about 52 from the centre, outside the disc, so nothing may be painted in the
    // corner.
    EXPECT_EQ(flatDisc.pixelColor(1, 1).alpha(), 0);
    OnboardingGlassCircle glassDisc(false);
    glassDisc.resize(76, 76);
    EXPECT_NE(drawn(glassDisc), flatDisc);
    keepPicture(flat, "glass-button-flat");
    keepPicture(glass, "glass-button");
}

TEST_F(OnboardingViewsTest, TheAgentTextsReadAsTheStepsShareThem) {
    struct Row {
        HookInstallStatus status;
        const char* text;
    };
    const char* conflict =
        "Its settings file already has Corvane lines that Corvane didn't write. Delete them, then check again.";
    // Every status that is neither installed nor plainly missing reads as the conflict text,
    // awaiting trust included. The detail carried by the status, such as the line number, does not
    // appear in the sentence.
    const Row rows[] = {
        {HookInstallStatus::installed(), "Shows up in the island while it works."},
        {HookInstallStatus::notInstalled(), "Not connected yet."},
        {HookInstallStatus::conflict(""), conflict},
        {HookInstallStatus::conflict("line 4 mentions corvane-hook"), conflict},
        {HookInstallStatus::awaitingTrust("trust the hooks in the agent"), conflict},
    };
    for (const Row& row : rows) EXPECT_EQ(OnboardingAgentText::detail(row.status), row.text);
    // The button's label is passed in, so the sentence names the button as the calling form words
    // it and in its language.
    EXPECT_EQ(OnboardingAgentText::calendarLater("Continue"),
              "Or press Continue and turn it on later in Settings › Permissions.");
    EXPECT_EQ(OnboardingAgentText::automation(),
              "The desktop asks the first time you jump to a terminal. Say yes, and the jump works from then on.");
    l10n::setUp("es");
    EXPECT_EQ(OnboardingAgentText::calendarLater("Continuar"),
              "O pulsa Continuar y actívalo más tarde en Ajustes › Permisos.");
    // The language is shared by the whole process, so it is put back before the test ends.
    l10n::setUp("en");
}

// Each field gets a different state, so a mix-up between two of them in the mapping would show.
TEST_F(OnboardingViewsTest, SetupReadsDictationsThreePermissionsFromTheFacts) {
    PermissionFacts facts;
    facts.microphone = PermissionState::allowed;
    facts.inputMonitoring = PermissionState::notWorking;
    facts.accessibility = PermissionState::restricted;
    const OnboardingModel::PermissionReadings readings = setupReadings(facts);
    EXPECT_EQ(readings.microphone, PermissionReading::allowed);
    EXPECT_EQ(readings.inputMonitoring, PermissionReading::notWorking);
    EXPECT_EQ(readings.accessibility, PermissionReading::restricted);
    // Untouched facts do not map to one common reading: the microphone starts as not asked,
    // accessibility as not allowed.
    facts = PermissionFacts{};
    EXPECT_EQ(setupReadings(facts).microphone, PermissionReading::notAsked);
    EXPECT_EQ(setupReadings(facts).accessibility, PermissionReading::notAllowed);
}

}  // namespace
}  // namespace corvane
