// The setup area of the gallery: its list, and the canned setup models its pictures stand on.
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryOnboarding.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/StepParts.hpp"
#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

using Ground = GalleryState::Ground;
using Step = OnboardingPlan::Step;

// Checks the setup area from three sides: its list of states, the texts inside a handful of
// drawings, and the canned models that setup pictures stand on. The fixture prepares fonts and an
// application for each test, and its two helpers read the setup texts out of a drawn widget. A
// drawing comes back as a raw pointer, so the tests wrap each one in a unique_ptr at once. The
// last test asks for models directly, without a picture, then draws the whole list to see that no
// settings file appears on disk.
class GalleryOnboardingTest : public IsolatedTest {
protected:
    // Runs before each test body. Qt cannot construct a QWidget before a QApplication exists, so
    // ensureApplication() must have run before a test calls draw().
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }

    // Every text of the setup bodies a drawing holds.
    static std::vector<QString> texts(QWidget& root) {
        std::vector<QString> found;
        // findChildren walks the whole tree below root and includes hidden widgets, but not root
        // itself. Texts can therefore be read from a drawing that was never shown, as the O14 and
        // O3 checks do.
        for (StepText* text : root.findChildren<StepText*>()) found.push_back(text->text());
        return found;
    }
    // A case-sensitive substring match against one text at a time: "3 of 3" is found inside a
    // longer line, but a phrase split over two StepText widgets is not.
    static bool shows(QWidget& root, const QString& wanted) {
        for (const QString& text : texts(root))
            if (text.contains(wanted)) return true;
        return false;
    }
};

TEST_F(GalleryOnboardingTest, TheAreaListsEveryStateInOrderOnItsGround) {
    struct Row {
        const char* id;
        const char* name;
        Ground ground;
    };
    // Order matters here, because rows are compared with the states index by index. The 30 rows
    // must also agree with the Onboarding count in the catalogue test, so a new state means
    // changing both.
    const Row expected[] = {
        {"O1", "Setup chrome (\"setup · 1 of 5\")", Ground::panel},
        {"O2", "Welcome: \"This is Corvane\"", Ground::panel},
        {"O2a", "Welcome window: the usage counts question", Ground::window},
        {"O3", "Connect your agents", Ground::panel},
        {"O4", "The keys that reach it", Ground::panel},
        {"O5", "Two permissions / that's setup", Ground::panel},
        {"O10", "Wizard: \"The rest of it\"", Ground::window},
        {"O11", "Wizard: agent conflict (window / panel)", Ground::panel},
        {"O12", "Wizard: agents declined", Ground::panel},
        {"O13", "Wizard: Calendar in the island", Ground::panel},
        {"O13a", "Wizard window: Calendar refused", Ground::window},
        {"O14", "Wizard: what the desktop will ask", Ground::panel},
        {"O14a", "Setup: the local model switched off", Ground::panel},
        {"O14b", "Setup: the local model not on this computer", Ground::panel},
        {"O14c", "Setup: the local model still downloading", Ground::panel},
        {"O14d", "Setup: the local model on", Ground::panel},
        {"O15", "Wizard: \"Skip Setup\" vs \"Skip setup\"", Ground::window},
        {"O16", "Setup picked up after a quit", Ground::panel},
        {"O17", "After an update: what's new, once", Ground::panel},
        {"O18", "After skipping an update: folded, newest first", Ground::panel},
        {"O19", "After an unexpected quit: crash reports, asked once", Ground::panel},
        {"O20", "Set up before counts existed: usage counts, asked once", Ground::panel},
        {"O21", "Setup: hold to talk, 1 of 3 (microphone)", Ground::panel},
        {"O21a", "Setup: hold to talk, microphone refused", Ground::panel},
        {"O21b", "Setup: hold to talk, 2 of 3 (keyboard events)", Ground::panel},
        {"O21c", "Setup: hold to talk, 3 of 3 (synthetic input)", Ground::panel},
        {"O21d", "Setup: hold to talk, ready", Ground::panel},
        {"O21e", "Setup window: hold to talk, 2 of 3", Ground::window},
        {"O21f", "Setup: hold to talk, microphone turned off by the computer's manager", Ground::panel},
        {"O21g", "Setup: hold to talk, keyboard events on but an old approval", Ground::panel},
    };
    const std::vector<GalleryState> states = GalleryOnboarding::states();
    // A fatal check, since the loop below indexes expected with the same i and would read past its
    // end if the area returned more states than rows.
    ASSERT_EQ(states.size(), std::size(expected));
    for (size_t i = 0; i < states.size(); ++i) {
        const GalleryState& state = states[i];
        SCOPED_TRACE(state.id);
        EXPECT_EQ(state.id, expected[i].id);
        EXPECT_EQ(state.name, expected[i].name);
        EXPECT_EQ(state.area, "Onboarding");
        EXPECT_EQ(state.ground, expected[i].ground);
        EXPECT_EQ(state.width, 640);
        EXPECT_FALSE(state.settles);
        EXPECT_FALSE(state.leading);
        // An empty reason marks a state that is really drawn, so this area may hold no
        // placeholders.
        EXPECT_TRUE(state.placeholderReason.empty());
        std::unique_ptr<QWidget> drawn(state.draw());
        ASSERT_NE(drawn, nullptr);
    }
}

TEST_F(GalleryOnboardingTest, TheDrawingsShowTheirCannedInputs) {
    auto drawings = GalleryOnboarding::drawings();
    struct Case {
        const char* id;
        const char* shown;
    };
    // The phrases tell neighbouring states apart: a refused microphone (O21a) still stands at 1 of
    // 3, while the synthetic input state (O21c) has reached 3 of 3.
    const Case cases[] = {
        {"O12", "Agents are off."}, {"O14a", "no address set"}, {"O14b", "not on this computer"},
        {"O21a", "1 of 3"},         {"O21c", "3 of 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<QWidget> drawn(drawings.at(c.id).draw());
        // 612 is the 640-point state width less 14 points on either side, 14 being the left inset
        // that the frame tests expect on a panel. The height has to be asked for at that same
        // width, because wrapped text grows taller as it gets narrower.
        drawn->resize(612, drawn->heightForWidth(612));
        drawn->show();
        EXPECT_TRUE(shows(*drawn, QString::fromUtf8(c.shown)));
    }
    // Only the resumed run says it picks up where the person left off.
    for (const auto& [id, resumed] : {std::pair{"O16", true}, std::pair{"O4", false}}) {
        std::unique_ptr<QWidget> drawn(drawings.at(id).draw());
        // The counter and the resume line belong to the panel view, so the drawing itself must be
        // that view; a wrapper around it would give null here.
        auto* panel = qobject_cast<PanelOnboardingView*>(drawn.get());
        ASSERT_NE(panel, nullptr) << id;
        EXPECT_EQ(panel->showsResumeLine(), resumed) << id;
        // Both states stand on the third step and share this counter, which leaves the resume line
        // as the difference under test.
        EXPECT_EQ(panel->counterText(), QStringLiteral("setup · 3 of 5")) << id;
    }
    // The ordinary first run shows neither the declined note nor a hold-to-talk row.
    std::unique_ptr<QWidget> plain(drawings.at("O14").draw());
    EXPECT_FALSE(shows(*plain, QStringLiteral("Hold to talk")));
    std::unique_ptr<QWidget> agents(drawings.at("O3").draw());
    EXPECT_FALSE(shows(*agents, QStringLiteral("Agents are off.")));
}

TEST_F(GalleryOnboardingTest, ACannedSetupModelStandsOnItsStepAndWritesNothing) {
    // Five steps, each fresh and resumed, make ten models, so a resumed flag that changed the step
    // would show up at whichever step it happens.
    for (Step step : {Step::welcome, Step::agents, Step::features, Step::permissions, Step::finish}) {
        for (bool resumed : {false, true}) {
            SCOPED_TRACE(std::string(toString(step)) + (resumed ? " resumed" : ""));
            // Declared before made, so it is destroyed after it: the owner passed to model() is
            // still alive while the result is in use.
            QObject owner;
            GalleryOnboarding::Inputs inputs;
            inputs.step = step;
            inputs.resumed = resumed;
            // The same availability and default switches go into all ten runs, so the row and
            // switch checks below must hold whatever the step or the resumed flag.
            inputs.availability = ModelAvailability::needsOnDeviceModel();
            inputs.switches = DictationSwitches{};
            GalleryOnboarding::Made made = GalleryOnboarding::model(inputs, &owner);
            ASSERT_NE(made.model, nullptr);
            EXPECT_EQ(made.model->plan().step(), step);
            EXPECT_EQ(made.model->isResuming(), resumed);
            EXPECT_TRUE(made.model->offersUsageCounts());
            EXPECT_TRUE(made.model->offersCrashReports());
            EXPECT_FALSE(made.model->localModelRow().isOn);
            EXPECT_EQ(made.model->previewSwitches(), DictationSwitches{});
            // Asks whether the key is present, not what it holds: a stored false would fail as
            // well. Standing on a step, even a resumed one, must leave no completion, resume,
            // asked or enabled mark behind.
            for (std::string_view key : {OnboardingModel::completedKey, OnboardingModel::resumeStepKey,
                                         UsageCounts::askedKey, AgentsWidgetModel::kEnabledKey})
                EXPECT_FALSE(made.defaults->contains(key)) << key;
            EXPECT_FALSE(std::filesystem::exists(made.defaults->file()));
        }
    }
    // Drawing every state leaves the person's own store untouched.
    for (const GalleryState& state : GalleryOnboarding::states()) std::unique_ptr<QWidget>(state.draw());
    EXPECT_FALSE(std::filesystem::exists(DefaultsStore::standardFile()));
}

}  // namespace
