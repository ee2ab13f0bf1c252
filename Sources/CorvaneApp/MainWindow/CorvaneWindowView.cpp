/*
 * Lays out the main window's content as a sidebar beside a stack that shows either the settings
 * column or the Calls page. The place lives in the settings model and the search text here in
 * `query_`; sidebar signals change one or both. `sync()` then derives from them what the sidebar
 * and the stack show, so a new input has to end in a `sync()` to become visible. Showing and
 * hiding also tell the model whether the view is on screen.
 */
#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <vector>

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "CorvaneApp/Settings/LookSidebar.hpp"
#include "CorvaneApp/Settings/SettingsColumn.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Read with a default of true, so call notes count as on until a value is stored.
constexpr std::string_view kCallNotesOnKey = "meetings.enabled";

}  // namespace

CorvaneWindowView::CorvaneWindowView(SettingsModel& model, std::optional<CallsPageHooks> calls,
                                     const DefaultsStore& defaults, QWidget* parent, SettingsPageViews pages)
    : QWidget(parent), model_(model), calls_(std::move(calls)), defaults_(defaults), pageViews_(std::move(pages)) {
    setMinimumSize(kMinimumSize);
    // `paintEvent` fills the whole rectangle itself.
    setAutoFillBackground(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    sidebar_ =
        new LookSidebar(std::vector<SettingsPane>(kSidebarSettingsPanes.begin(), kSidebarSettingsPanes.end()), this);
    row->addWidget(sidebar_);
    detail_ = new QStackedWidget(this);
    availability_ = [this] {
        SettingsAvailability available;
        available.callNotesOn = Defaults::boolValue(defaults_, kCallNotesOnKey, true);
        return available;
    };
    // The column gets a wrapper that looks up `availability_` at each call, not a copy of it, so a
    // function set later through `setSearchAvailability` reaches the column already built.
    settingsColumn_ = new SettingsColumn(
        model_, pageViews_, landedSerial_, [this] { return availability_(); }, detail_);
    connect(settingsColumn_, &SettingsColumn::chose, this, [this] { setQuery(QString()); });
    detail_->addWidget(settingsColumn_);
    if (calls_ && calls_->makeView) {
        callsPage_ = calls_->makeView(detail_);
        if (callsPage_) detail_->addWidget(callsPage_);
    }
    row->addWidget(detail_, 1);

    // `setQuery` syncs even when the text was already empty, so the view is brought up to date
    // whether or not `setPane` reports a change.
    connect(sidebar_, &LookSidebar::pageChosen, this, [this](SettingsPane page) {
        model_.setPane(page);
        setQuery(QString());
    });
    connect(sidebar_, &LookSidebar::callsChosen, this, [this] {
        setQuery(QString());
        if (calls_ && calls_->reload) calls_->reload();
        model_.setShowsCalls(true);
    });
    connect(sidebar_, &LookSidebar::queryEdited, this, [this](const QString& text) {
        query_ = text;
        sync();
    });
    // The search's hits are reached from the field with Down, Return or Enter.
    connect(sidebar_, &LookSidebar::searchStepsOut, this, [this] { settingsColumn_->focusFirstResult(); });
    connect(&model_, &SettingsModel::paneChanged, this, &CorvaneWindowView::sync);
    connect(&model_, &SettingsModel::showsCallsChanged, this, &CorvaneWindowView::sync);

    // The hidden "Search" button of the window: its shortcut is the whole of it.
    auto* searchAction = new QAction(qs(l10n::tr("Search")), this);
    searchAction->setShortcut(QKeySequence::Find);
    searchAction->setShortcutContext(Qt::WindowShortcut);
    connect(searchAction, &QAction::triggered, this, &CorvaneWindowView::search);
    // A QAction's shortcut works only once the action belongs to a widget.
    addAction(searchAction);

    // The model's signals report later changes only, so the starting state is pulled once here.
    sync();
}

// An empty function is ignored, which keeps `availability_` callable at all times.
void CorvaneWindowView::setSearchAvailability(std::function<SettingsAvailability()> availability) {
    if (availability) availability_ = std::move(availability);
}

// The switch is read afresh on each call; nothing here listens for its change, so a flip shows at
// the next `sync()`.
bool CorvaneWindowView::callsAvailable() const {
    return MainWindowRules::callsAvailable(Defaults::boolValue(defaults_, kCallNotesOnKey, true),
                                           callsPage_ != nullptr);
}

bool CorvaneWindowView::callsIsPlace() const {
    return MainWindowRules::callsIsPlace(callsAvailable(), model_.showsCalls());
}

MainWindowRules::Detail CorvaneWindowView::detail() const {
    return MainWindowRules::detail(callsIsPlace(), toStd(query_));
}

// When the Calls page is the target, the request ends there even if it has no `focusSearch` hook;
// the sidebar's field is not used instead.
void CorvaneWindowView::search() {
    if (MainWindowRules::searchTarget(callsIsPlace()) == MainWindowRules::SearchTarget::callsPage) {
        if (calls_ && calls_->focusSearch) calls_->focusSearch();
        return;
    }
    ++searchRequest_;
    sidebar_->focusSearch();
}

void CorvaneWindowView::sync() {
    bool available = callsAvailable();
    sidebar_->setSelection(MainWindowRules::highlightedEntry(model_.pane()));
    // Three states: with calls unavailable the sidebar gets no value, with calls available but a
    // settings page as the place it gets false, and on the Calls page true.
    sidebar_->setCalls(available ? std::optional<bool>(callsIsPlace()) : std::nullopt);
    sidebar_->setQuery(query_);
    settingsColumn_->setQuery(query_);
    bool showCalls = detail() == MainWindowRules::Detail::callsPage && callsPage_;
    detail_->setCurrentWidget(showCalls ? callsPage_ : settingsColumn_);
}

void CorvaneWindowView::setQuery(const QString& query) {
    query_ = query;
    sync();
}

// Once QWidget's destructor runs, this class's `hideEvent` can no longer be reached, so the flag
// is lowered here. The model must outlive the view.
CorvaneWindowView::~CorvaneWindowView() { model_.setOnScreen(false); }

void CorvaneWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    model_.setOnScreen(true);
    // The refresh comes before `sync()`, so the widgets are set from the refreshed model.
    model_.refresh();
    sync();
}

void CorvaneWindowView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    model_.setOnScreen(false);
}

void CorvaneWindowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::ground());
}

}  // namespace corvane

#include "moc_CorvaneWindowView.cpp"
