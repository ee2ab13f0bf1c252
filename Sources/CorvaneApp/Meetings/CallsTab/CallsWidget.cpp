/*
 * Feeds the Calls card from the model and rebuilds it whole on each change signal. CallsWidget
 * only hands out a function that makes a CallsSectionView for a parent; the view gathers the
 * model's state and its callbacks into one CallsCardInputs and passes that to the card. Presses
 * travel back through those callbacks into the model. The view also starts and stops the watch of
 * the recent calls as it is shown and hidden.
 */
#include "CorvaneApp/Meetings/CallsTab/CallsWidget.hpp"

#include <QVBoxLayout>

#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "Text/Localization.hpp"

namespace corvane {

CallsSectionView::CallsSectionView(CallsTabModel& model, CallsTabServices services, QWidget* parent)
    : QWidget(parent), model_(&model), services_(std::move(services)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    card_ = new CallsCardContent({}, services_.reduceMotion, this);
    column->addWidget(card_);
    connect(&model, &CallsTabModel::changed, this, &CallsSectionView::rebuild);
    if (RecentCalls* recent = model.recentCalls()) {
        connect(recent, &RecentCalls::rowsChanged, this, &CallsSectionView::rebuild);
        connect(recent, &RecentCalls::weekChanged, this, &CallsSectionView::rebuild);
        connect(recent, &RecentCalls::loadedChanged, this, &CallsSectionView::rebuild);
    }
    rebuild();
}

// A view destroyed while shown must end its watch here: once this destructor is done, a hide no
// longer reaches the override below.
CallsSectionView::~CallsSectionView() {
    if (watching_ && model_ && model_->recentCalls()) model_->recentCalls()->stopWatching();
}

void CallsSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The flag pairs each start with one stop, so a second show event without a hide between them
    // starts nothing.
    if (watching_ || !model_ || !model_->recentCalls()) return;
    watching_ = true;
    model_->recentCalls()->startWatching();
}

void CallsSectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!watching_ || !model_ || !model_->recentCalls()) return;
    watching_ = false;
    model_->recentCalls()->stopWatching();
}

void CallsSectionView::rebuild() {
    if (!model_) return;
    CallsTabModel* model = model_;
    // The card keeps the callbacks beyond this call, so they capture the guarded pointer and do
    // nothing once the model is gone.
    QPointer<CallsTabModel> guard = model_;
    CallsCardInputs inputs;
    if (const RecentCalls* recent = model->recentCalls()) {
        inputs.rows = recent->rows();
        inputs.loaded = recent->loaded();
        inputs.week = recent->week();
    }
    inputs.takingNotes = model->takingNotes();
    inputs.hand = model->handButton();
    inputs.reading = model->reading();
    // A model that opens no calls leaves both opening callbacks unset.
    if (model->opensCalls()) {
        auto opened = [guard, notesOpened = services_.notesOpened] {
            // The opening is counted before navigating away, and the guard is checked again
            // because showing the call has run in between.
            if (notesOpened) notesOpened();
            if (guard && guard->onNavigateAway) guard->onNavigateAway();
        };
        inputs.onOpen = [guard, opened](const CallsCard::Row& row) {
            if (!guard) return;
            guard->showCall(row.folder);
            opened();
        };
        inputs.onAllCalls = [guard, opened] {
            if (!guard) return;
            guard->showCallsPage();
            opened();
        };
    }
    inputs.onHand = [guard] {
        if (guard) guard->pressHandButton();
    };
    if (model->addsRecordings())
        inputs.onAddRecording = [guard] {
            if (guard) guard->addRecording();
        };
    inputs.onStopReading = [guard] {
        if (guard) guard->stopReading();
    };
    card_->setInputs(std::move(inputs));
}

CallsWidget::CallsWidget(CallsTabModel& model, DefaultsStore& defaults, CallsTabServices services)
    : model_(&model), defaults_(defaults), services_(std::move(services)) {}

std::string CallsWidget::displayName() const { return l10n::tr("Calls"); }

bool CallsWidget::isEnabled() const { return WidgetToggle::stored(defaults_, "meetings.enabled", true); }

SectionView CallsWidget::panelSection() const {
    if (!isEnabled()) return {};
    QPointer<CallsTabModel> model = model_;
    // Captures copies rather than this widget, so the function stays usable after the widget is
    // gone.
    return [model, services = services_](QWidget* parent) -> QWidget* {
        if (!model) return nullptr;
        return new CallsSectionView(*model, services, parent);
    };
}

}  // namespace corvane

#include "moc_CallsWidget.cpp"
