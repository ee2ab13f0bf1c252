// The open island's content as the controller builds it: the drop box while the UI state holds a
// drop-box phase, the expanded island otherwise, over the application's widgets.
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/DropBox/IslandExpandedContent.hpp"
#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"
#include "CorvaneApp/GateCards/GateKeyboard.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "CorvaneApp/SessionCards/QuickPromptView.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelValues.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"

namespace corvane {

namespace {

// The tabs of the top bar as the application's widgets show them now.
struct WidgetTabs final : IslandRegistry {
    explicit WidgetTabs(const WidgetRegistry& widgets) : widgets(widgets) {}
    std::vector<IslandTab> visibleTabs() const override { return widgets.visibleTabs(); }
    WidgetRegistry widgets;
};

// Calls `changed` after each activation change of the window it watches.
class ActivationWatch final : public QObject {
public:
    ActivationWatch(std::function<void()> changed, std::function<void()> escaped, QObject* parent)
        : QObject(parent), changed_(std::move(changed)), escaped_(std::move(escaped)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) changed_();
        // Escape that no control of the island took (a search field clears itself first) closes it.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
                escaped_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
    std::function<void()> escaped_;
};

}  // namespace

void IslandController::watchKeyboardHolder() {
    PanelWindow* window = panel_ ? panel_->window() : nullptr;
    const QString name = QStringLiteral("islandActivationWatch");
    if (!window || window->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    QPointer<IslandController> self(this);
    auto* watch = new ActivationWatch(
        [self] {
            // Later, not inside the change: a window being destroyed reports one too.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        if (self) self->syncKeyboardHeld();
                    },
                    Qt::QueuedConnection);
        },
        [self] {
            // Closing gives the keyboard back to the window that had it.
            if (self)
                QMetaObject::invokeMethod(
                    self.data(),
                    [self] {
                        if (self) self->collapseExplicitly();
                    },
                    Qt::QueuedConnection);
        },
        window);
    watch->setObjectName(name);
    window->installEventFilter(watch);
}

void IslandController::readTabsFromWidgets() {
    if (env_.registry || !services_.widgets) return;
    widgetTabs_ = std::make_unique<WidgetTabs>(*services_.widgets);
    env_.registry = widgetTabs_.get();
}

IslandExpandedContent* IslandController::makeExpandedContent() {
    QPointer<IslandController> self(this);
    auto* content = new IslandExpandedContent(uiState_->drop(), [self](QWidget* parent) -> QWidget* {
        if (!self) return nullptr;
        IslandExpandedView* view = self->makeExpandedView(parent);
        self->expanded_ = view;
        return view;
    });
    content->setObjectName(QStringLiteral("islandContent"));
    // The expanded island's top bar stands in the band beside the housing.
    PanelEnvironment::setRisesBesideHousing(content, true);
    content->setTopBand(shownMeasures_ ? shownMeasures_->notchHeight : 0);
    content->setPocketSetup([self](DropBoxView& box) {
        if (!self) return;
        if (self->env_.appearance) box.setSurface(self->env_.appearance->surface());
        box.setReduceMotion(self->services_.reduceMotion && self->services_.reduceMotion());
    });
    // The gate cards inside read the island's keyboard from here.
    auto* keyboard = new GateKeyboard([self] { return self && self->uiState_->keyboard().keyboardHeld(); },
                                      [self] {
                                          if (self) self->takeKeyboardForAnswer();
                                      },
                                      content);
    connect(&uiState_->keyboard(), &IslandKeyboardState::keyboardHeldChanged, keyboard, &GateKeyboard::heldChanged);
    GateKeyboard::handDown(content, keyboard);
    return content;
}

IslandExpandedView* IslandController::makeExpandedView(QWidget* parent) {
    // Without the application's widgets the open island draws its bar and an empty tab.
    WidgetRegistry registry = services_.widgets ? *services_.widgets : WidgetRegistry();
    if (!shownMeasures_) shownMeasures_ = ExpandedIslandScreen{};
    auto* view = new IslandExpandedView(std::move(registry), *uiState_, expandedSources(), *shownMeasures_, parent);
    view->setObjectName(QStringLiteral("islandExpanded"));
    return view;
}

ExpandedIslandSources IslandController::expandedSources() {
    QPointer<IslandController> self(this);
    ExpandedIslandSources open;
    open.trace = trace();
    open.onCollapse = [self] {
        if (self) self->collapseExplicitly();
    };
    open.onOpenSettings = [self] {
        if (!self) return;
        if (self->onOpenSettings) self->onOpenSettings();
        if (self) self->collapseExplicitly();
    };
    open.openSettingsAt = [self](const std::string& pane, const std::optional<std::string>& anchor) {
        if (self && self->onOpenSettingsAt) self->onOpenSettingsAt(pane, anchor);
    };
    open.sessionCount = [self] {
        return self && self->env_.model ? int(self->env_.model->state().sessions.size()) : 0;
    };
    open.clearAllSessions = [self] {
        if (self && self->env_.model) self->env_.model->clearAllSessions();
    };
    open.playingOrDue = [self] {
        if (!self) return false;
        const bool playing = self->env_.media && self->env_.media->hasPlayer() && self->env_.media->islandPlaying();
        return playing || (self->env_.calendar && self->env_.calendar->hasUpcomingEvents());
    };
    open.moments = services_.moments;
    open.dictation = env_.dictation;
    if (services_.notesBanner)
        open.notesBanner = [self, source = services_.notesBanner](QWidget* parent) -> QWidget* {
            auto* banner = new CallNotesBanner(*source, parent);
            // A press in the notes card's jot field takes the keyboard; losing the focus gives it back.
            banner->holdKeyboard = [self](bool hold) {
                if (!self) return;
                if (!hold) return self->releaseKeyboard();
                self->wantsKeyboard_ = true;
                self->takeKeyboardWhenSettled();
            };
            return banner;
        };
    open.battery = [self]() -> std::optional<BatteryState> {
        if (!self || !self->env_.battery) return std::nullopt;
        return self->env_.battery->gutter();
    };
    open.showsBatteryPercentage = [self] {
        return !self || !self->env_.appearance || self->env_.appearance->showsBatteryPercentage();
    };
    if (env_.model)
        open.promptBar = [self](QWidget* parent) -> QWidget* {
            if (!self || !self->env_.model) return nullptr;
            auto* bar = new QuickPromptBar(*self->env_.model, false, parent);
            // A click into the field takes the keyboard; sending gives it back.
            bar->setHoldKeyboard([self](bool hold) {
                if (!self) return;
                if (!hold) return self->releaseKeyboard();
                self->wantsKeyboard_ = true;
                self->takeKeyboardWhenSettled();
            });
            return bar;
        };
    open.setupPanel = [self](OnboardingModel& model, double maxContentHeight, std::vector<IslandTab> tabs,
                             std::function<void()> refit, QWidget* parent) -> QWidget* {
        if (!self || !self->makeSetupPanel) return nullptr;
        return self->makeSetupPanel(model, maxContentHeight, std::move(tabs), std::move(refit), parent);
    };
    return open;
}

}  // namespace corvane
