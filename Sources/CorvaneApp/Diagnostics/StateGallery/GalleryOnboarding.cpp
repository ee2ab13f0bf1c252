#include "CorvaneApp/Diagnostics/StateGallery/GalleryOnboarding.hpp"

#include <QVBoxLayout>
#include <memory>
#include <utility>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Steps/SetupStepBodies.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingView.hpp"
#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Views/QuestionCards.hpp"
#include "CorvaneApp/Views/WhatsNewCard.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNew.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane::GalleryOnboarding {
namespace {

using Step = OnboardingPlan::Step;

// Offered, off, and deaf to answers: the pictures show both consent rows and store nothing.
struct CannedUsage final : UsageCounts {
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return false; }
    void choose(bool, UsageOrigin) override {}
};

struct CannedCrashReporter final : CrashReporter {
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return false; }
    bool hasQuestionWaiting() const override { return false; }
    void setEnabled(bool) override {}
};

// The calendar as a fixed authorization with no request made yet.
class CannedCalendar final : public SetupCalendar {
public:
    explicit CannedCalendar(CalendarAuthorization status) : status_(status) {}
    // This and the card both come from `status_`, so they can't contradict each other; full access
    // is the only status that counts as granted.
    bool isGranted() const override { return status_ == CalendarAuthorization::fullAccess; }
    std::optional<CalendarAccessCard> accessCard() const override {
        return CalendarAccessCard::card(status_, std::nullopt);
    }
    std::optional<std::string> accessNote() const override { return std::nullopt; }
    void recheck() override {}

private:
    CalendarAuthorization status_;
};

class CannedClipboard final : public SetupClipboard {
public:
    // A fixed text, so the pictures don't depend on the shortcut set on the machine that draws
    // them.
    std::optional<std::string> shortcut() const override { return std::string("Super+Shift+V"); }
};

// The setup model's agents are the settings model's canned rows; nothing re-reads a hook file.
struct CannedAgents final : OnboardingModel::Agents {
    // Not owned, and read by rows() without a null check, so it has to be set first; Canned does
    // that before it makes the setup model.
    SettingsModel* settings = nullptr;
    std::vector<OnboardingModel::AgentRow> rows() const override {
        std::vector<OnboardingModel::AgentRow> result;
        for (const auto& row : settings->agents()) result.push_back({row.kind, row.status});
        return result;
    }
    void refresh() override {}
    void connectInSetup(const OnboardingModel::AgentRow&) override {}
};

// Everything one picture's setup model and step bodies read, dropped with the drawing.
class Canned final : public QObject {
public:
    // The order matters: the settings get their canned rows and the agents get their settings
    // before the model is made, so the model can read both from the start. The services are bare
    // pointers to this object's own members, so it has to stay where it is for as long as the
    // model and the bodies are in use.
    explicit Canned(const Inputs& inputs)
        // A folder nobody can create: whatever the bodies might store never reaches a file.
        : defaults("/proc/corvane-state-gallery/setup.json"), calendar(inputs.calendar) {
        settings.setPreview(inputs.agents);
        agentsWidget = AgentsWidgetModel::previewing({}, std::nullopt, AgentsConnection(), false, defaults);
        agentsWidget->setPreviewBasis(inputs.basis);
        agents.settings = &settings;
        OnboardingModel::Services services;
        services.defaults = &defaults;
        services.agents = &agents;
        services.usage = &usage;
        services.crashReporter = &crashes;
        // The setup model gets no calendar. The canned one reaches the picture through the step
        // bodies below.
        services.calendar = nullptr;
        // Copied into the function, because `inputs` is a reference that may be gone when the
        // model asks.
        services.previewAvailability = [availability = inputs.availability] { return availability; };
        model = std::make_unique<OnboardingModel>(std::move(services));
        model->restart(inputs.step, inputs.resumed);
        model->setPreviewSwitches(inputs.switches);

        bodies.settings = &settings;
        bodies.agentsWidget = agentsWidget.get();
        bodies.defaults = &defaults;
        bodies.usage = &usage;
        bodies.crashReporter = &crashes;
        bodies.calendar = &calendar;
        bodies.clipboard = &clipboard;
        // Fixed answers in place of the machine's own: packaged, a reveal that opens nothing, and
        // English.
        bodies.isPackaged = [] { return true; };
        bodies.reveal = [](const std::filesystem::path&) {};
        bodies.language = [] { return std::string("en"); };
    }

    // Members go in reverse order, so the step services and the model are dropped before the
    // things they point at. `defaults` stays first because the agents widget, the model and the
    // bodies are all given it.
    DefaultsStore defaults;
    SettingsModel settings;
    std::unique_ptr<AgentsWidgetModel> agentsWidget;
    CannedAgents agents;
    CannedUsage usage;
    CannedCrashReporter crashes;
    CannedCalendar calendar;
    CannedClipboard clipboard;
    std::unique_ptr<OnboardingModel> model;
    SetupStepServices bodies;
};

// Holds its own copy of the inputs, so the function can run later and more than once; each run
// gets a fresh model that shares nothing with another picture.
GalleryState::Draw panel(Inputs inputs) {
    return [inputs] {
        auto* canned = new Canned(inputs);
        PanelOnboardingView::Inputs view;
        view.steps = setupStepBodies(canned->bodies);
        view.maxContentHeight = 420;
        view.tabs.assign(kAllIslandTabs.begin(), kAllIslandTabs.end());
        auto* drawn = new PanelOnboardingView(*canned->model, std::move(view));
        // Made last, dropped last: the bodies read the canned models until they are gone.
        canned->setParent(drawn);
        return static_cast<QWidget*>(drawn);
    };
}

GalleryState::Draw window(Inputs inputs) {
    return [inputs] {
        auto* canned = new Canned(inputs);
        auto* drawn = new OnboardingView(*canned->model, {setupStepBodies(canned->bodies), true, false});
        // Parented only once the view is made, for the reason given in panel().
        canned->setParent(drawn);
        return static_cast<QWidget*>(drawn);
    };
}

// The setup panel at the permissions step above the one at the finish step, each at its own
// height, 12 points apart.
GalleryState::Draw twoPanels() {
    return [] {
        auto* column = new QWidget;
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(12);
        for (Step step : {Step::permissions, Step::finish}) {
            Inputs inputs;
            inputs.step = step;
            // panel() returns a function and the second pair of brackets runs it, so each panel
            // gets its own canned set at its own step.
            QWidget* drawn = panel(inputs)();
            // The panel's room on its ground: the state's width less the ground's padding.
            drawn->setFixedHeight(drawn->heightForWidth(640 - 28));
            // The height was fixed for a width of 640 - 28 = 612, so the column can't stretch one
            // panel into the other's room.
            stack->addWidget(drawn);
        }
        return column;
    };
}

Inputs at(Step step) {
    Inputs inputs;
    inputs.step = step;
    return inputs;
}

// `switches` goes on as given, so none stays none and is not turned into switches that are off.
// The calendar and the agents keep the defaults of Inputs.
Inputs permissions(std::optional<DictationSwitches> switches,
                   ModelAvailability availability = ModelAvailability::ready()) {
    Inputs inputs = at(Step::permissions);
    inputs.switches = switches;
    inputs.availability = std::move(availability);
    return inputs;
}

// The flags are passed bare in drawings(), so their order counts: "allowed, true, true" is a
// noticed key that can also type, and "allowed, false, false, true" is an old key approval alone.
DictationSwitches switches(DictationSwitches::Microphone microphone, bool keyNoticed = false, bool canType = false,
                           bool keyApprovalIsOld = false) {
    DictationSwitches result;
    result.microphone = microphone;
    result.keyNoticed = keyNoticed;
    result.canType = canType;
    result.keyApprovalIsOld = keyApprovalIsOld;
    return result;
}

}  // namespace

// The order is relied on: conflicted() picks the second row by its index.
std::vector<SettingsModel::AgentRow> unwired() {
    return {
        {AgentKind::claudeCode, "Claude Code", "~/.claude/settings.json", HookInstallStatus::notInstalled(), {}},
        {AgentKind::codex, "Codex", "~/.codex/config.toml", HookInstallStatus::notInstalled(), {}},
    };
}

std::vector<SettingsModel::AgentRow> conflicted() {
    std::vector<SettingsModel::AgentRow> rows = unwired();
    // Index 1 has to be the agent whose config file the message names, so a new row in unwired()
    // belongs after these two.
    rows[1].status = HookInstallStatus::conflict("unmanaged Corvane entries in ~/.codex/config.toml");
    return rows;
}

// Both pointers returned lead into the canned set, which `owner` deletes, so they must not be used
// after it. With a null `owner` nothing would delete the set.
Made model(const Inputs& inputs, QObject* owner) {
    auto* canned = new Canned(inputs);
    canned->setParent(owner);
    return {canned->model.get(), &canned->defaults};
}

std::map<std::string, Drawing> drawings() {
    using Ground = GalleryState::Ground;
    using Microphone = DictationSwitches::Microphone;
    std::map<std::string, Drawing> drawn;
    // The inputs come in by value and are moved on, so the named ones below can be used for a
    // second picture. An id given twice keeps only its last drawing.
    auto onPanel = [&](const char* id, Inputs inputs) { drawn[id] = {Ground::panel, panel(std::move(inputs))}; };
    auto onWindow = [&](const char* id, Inputs inputs) { drawn[id] = {Ground::window, window(std::move(inputs))}; };

    onPanel("O1", at(Step::welcome));
    onPanel("O2", at(Step::welcome));
    onWindow("O2a", at(Step::welcome));
    onPanel("O3", at(Step::agents));
    onPanel("O4", at(Step::features));
    drawn["O5"] = {Ground::panel, twoPanels()};
    onWindow("O10", at(Step::features));
    Inputs conflict = at(Step::agents);
    conflict.agents = conflicted();
    onPanel("O11", conflict);
    Inputs declined = at(Step::agents);
    // The basis is an explicit choice of false, which differs from leaving it at its default as O3
    // does.
    declined.basis.value = AgentsPresence::Basis::Chosen{false};
    onPanel("O12", declined);
    Inputs refused = at(Step::permissions);
    refused.calendar = CalendarAuthorization::denied;
    // The same refused calendar in the panel and in the window, to compare the two layouts.
    onPanel("O13", refused);
    onWindow("O13a", refused);
    onPanel("O14", permissions(std::nullopt));
    // These three differ from O14 only in the model's availability; the switches stay unset.
    onPanel("O14a", permissions(std::nullopt, ModelAvailability::needsOnDeviceModel()));
    onPanel("O14b", permissions(std::nullopt, ModelAvailability::deviceNotEligible()));
    onPanel("O14c", permissions(std::nullopt, ModelAvailability::modelNotReady()));
    onPanel("O14d", permissions(std::nullopt));
    onWindow("O15", at(Step::agents));
    Inputs resumed = at(Step::features);
    // The same step as O4; the flag goes to the model's restart().
    resumed.resumed = true;
    onPanel("O16", resumed);

    // O17 to O20 need no canned setup model: the cards get what they show as arguments, and the
    // two questions answer into a callback that does nothing. This one takes the first entry of
    // the catalogue when it is drawn, so there has to be one.
    drawn["O17"] = {Ground::panel, [] {
                        return static_cast<QWidget*>(new WhatsNewCard(WhatsNew::card(WhatsNew::catalog().front())));
                    }};
    drawn["O18"] = {Ground::panel, [] { return static_cast<QWidget*>(new WhatsNewCard(WhatsNewLaunch::sample())); }};
    drawn["O19"] = {Ground::panel, [] { return static_cast<QWidget*>(new CrashQuestionCard([](bool) {})); }};
    drawn["O20"] = {Ground::panel, [] { return static_cast<QWidget*>(new UsageQuestionCard([](bool) {})); }};

    // The O21 pictures vary the microphone first, then keep it allowed and add one flag at a time:
    // the key noticed, then typing as well.
    onPanel("O21", permissions(switches(Microphone::notAsked)));
    onPanel("O21a", permissions(switches(Microphone::refused)));
    onPanel("O21b", permissions(switches(Microphone::allowed)));
    onPanel("O21c", permissions(switches(Microphone::allowed, true)));
    onPanel("O21d", permissions(switches(Microphone::allowed, true, true)));
    Inputs halfway = permissions(switches(Microphone::allowed));
    // The same switches as O21b, in the window instead of the panel.
    onWindow("O21e", halfway);
    onPanel("O21f", permissions(switches(Microphone::blocked)));
    onPanel("O21g", permissions(switches(Microphone::allowed, false, false, true)));
    return drawn;
}

}  // namespace corvane::GalleryOnboarding
