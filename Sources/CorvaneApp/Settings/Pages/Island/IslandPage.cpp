/*
 * Builds the island's settings page and keeps it equal to the models behind it. The build methods
 * make the rows once, in page order, and skip a section whose model is null; a row's handler
 * writes to a model or to the defaults. Changes come back through the models' signals to sync(),
 * which reads everything anew and sets rows, menus, notes and slots. SwapSlot holds the parts that
 * come and go with the state, and CalendarPickerSheet edits the calendar selection with the same
 * write-then-sync loop.
 */
#include "CorvaneApp/Settings/Pages/Island/IslandPage.hpp"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "Calendar/CalendarAccess.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Settings/DictationKeyNote.hpp"
#include "CorvaneApp/Settings/HotkeyRecorder.hpp"
#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookRows.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsPages.hpp"
#include "CorvaneApp/Settings/SettingsRules/IslandTexts.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/WaveTapStatusLine.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "KeepAwake/KeepAwakePolicy.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Text/Localization.hpp"
#include "UsageCounts/UsageEvent.hpp"
#include "WindowLayouts/WindowLayoutAction.hpp"

namespace corvane {

namespace {

// The same steps and the lowest width serve the sliders, the snapping in their handlers and the
// clamp in sync(). Change a limit in one place only and the slider shows a value that the handler
// would not store.
constexpr double kWidthStep = 10;
constexpr double kNarrowest = 460;
constexpr double kTextStep = 0.1;
constexpr double kClearSpaceStep = 2;

QString t(std::string_view english) { return qs(l10n::tr(english)); }

// The switch has no default, so a compiler that checks enum switches can point out a surface added
// later. The return after it answers a value outside the enumerators with black.
islandTexts::Surface surfaceOf(IslandSurface surface) {
    switch (surface) {
        case IslandSurface::black:
            return islandTexts::Surface::black;
        case IslandSurface::darkGlass:
            return islandTexts::Surface::darkGlass;
        case IslandSurface::lightGlass:
            return islandTexts::Surface::lightGlass;
    }
    return islandTexts::Surface::black;
}

// Built like surfaceOf(), with full width as the answer for a value outside the enumerators. That
// is also what columnValue() shows for a widget without a stored column.
islandTexts::Column columnOf(WidgetColumn column) {
    switch (column) {
        case WidgetColumn::leading:
            return islandTexts::Column::leading;
        case WidgetColumn::trailing:
            return islandTexts::Column::trailing;
        case WidgetColumn::full:
            return islandTexts::Column::full;
    }
    return islandTexts::Column::full;
}

// Makes a card with the page's warning symbol. Without a button and an action it carries the
// sentence alone. The card has no parent yet: the row or slot it is added to takes it over.
ProblemCard* card(const std::string& sentence, ProblemCard::Tone tone, std::optional<std::string> button = {},
                  std::function<void()> action = {}) {
    ProblemCard::Fields fields;
    fields.icon = "exclamationmark.circle";
    fields.sentence = sentence;
    fields.tone = tone;
    fields.button = std::move(button);
    fields.action = std::move(action);
    return new ProblemCard(std::move(fields));
}

// A row of buttons side by side, centred vertically.
QWidget* buttons(std::initializer_list<QWidget*> items, int spacing) {
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    // Adding an item to the layout also makes the box its parent, so the buttons live and die with
    // the row.
    for (QWidget* item : items) line->addWidget(item, 0, Qt::AlignVCenter);
    return box;
}

// Makes the menu show `value` and ticks the choice with that text. Choices are matched by their
// visible text, so the value must come from the same function that named them. setChecked()
// doesn't emit triggered, so refreshing a menu never runs the handlers that store a choice.
void checkOnly(LookMenu* menu, const QString& value) {
    menu->setValue(value);
    for (QAction* action : menu->menu()->actions()) action->setChecked(action->text() == value);
}

// The wheel over a slider scrolls the page: rolling past a row never moves its value.
class WheelScrollsPage final : public QObject {
public:
    WheelScrollsPage(QScrollArea* page, QObject* parent) : QObject(parent), page_(page) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Other events take their usual way. A wheel event is sent on to the page's vertical
        // scroll bar, and returning true keeps it from the slider, which would otherwise change
        // its value.
        if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
        QCoreApplication::sendEvent(page_->verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea* page_;
};

void scrollsPage(LookSlider* slider, QScrollArea* page) {
    // The filter sits on the inner slider, the widget that receives the wheel. Its parent is the
    // outer one, so it is deleted along with the row it serves.
    slider->slider()->installEventFilter(new WheelScrollsPage(page, slider));
}

bool agentsUnconfigured(const AgentsWidgetModel& agents) {
    // True when the agents model gives "no hooks installed" as the basis of its answer.
    // islandTexts::agentsSwitchReads() takes this next to the stored setting, so that the switch
    // can read on before anything was chosen.
    return std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(agents.basis().value);
}

}  // namespace

// --- SwapSlot

SwapSlot::SwapSlot(QWidget* parent) : QWidget(parent) {
    box_ = new QVBoxLayout(this);
    box_->setContentsMargins(0, 0, 0, 0);
    box_->setSpacing(0);
    // An empty slot stays hidden, so it takes no room among the page's rows until show() gives it
    // content.
    setVisible(false);
}

void SwapSlot::show(const std::optional<std::string>& key, const std::function<QWidget*()>& make) {
    // The key stands for the content. With the same key nothing is rebuilt and `make` isn't
    // called, so sync() may call this as often as it likes without flicker or lost focus. Whatever
    // should cause a rebuild therefore has to be part of the key. An empty key on an empty slot
    // also returns here.
    if (key == key_ && (content_ != nullptr) == key.has_value()) return;
    key_ = key;
    if (content_) {
        // Out of the page at once; it may still be delivering the click that led here.
        content_->hide();
        // Losing its parent takes the old widget out of the layout, so new content stands there
        // alone. deleteLater() puts the deletion off to the event loop. A click on the Connect
        // card, for example, can change the connection's state, run sync() and replace that very
        // card before the click handler has returned.
        content_->setParent(nullptr);
        content_->deleteLater();
        content_ = nullptr;
    }
    if (key) {
        // `make` runs here and isn't kept, so callers may capture their local variables by
        // reference. It runs only with a key present, which is why those functions can dereference
        // their optional without a check.
        content_ = make();
        box_->addWidget(content_);
        content_->show();
    }
    setVisible(content_ != nullptr);
}

// --- CalendarPickerSheet

CalendarPickerSheet::CalendarPickerSheet(CalendarWidgetModel& calendar, QWidget* parent)
    : QDialog(parent), calendar_(calendar) {
    // The sheet has no cancel: each tick goes to the calendar model at once, and Done merely
    // closes the window. It is modal to its parent window, not to the whole application.
    setObjectName(QStringLiteral("CalendarPickerSheet"));
    setWindowTitle(t("Calendars"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(380);
    // The sheet wears the settings' dark look, whatever the desktop's theme.
    Theme::pinColorScheme(this, ColorScheme::dark);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Theme::ground());
    colours.setColor(QPalette::Base, Theme::rowFill());
    colours.setColor(QPalette::WindowText, Theme::textPrimary());
    colours.setColor(QPalette::Text, Theme::textPrimary());
    colours.setColor(QPalette::ButtonText, Theme::textPrimary());
    setPalette(colours);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* headline = new LookText(t("Calendars"), 13, QFont::DemiBold, Theme::textPrimary());
    column->addWidget(headline);
    auto* explanation = new LookText(t("The island reads the ones you tick. Read-only — nothing is ever written back."),
                                     12, QFont::Normal, Theme::textSecondary());
    explanation->setWordWrap(true);
    column->addWidget(explanation);

    auto* form = new QWidget;
    auto* ticks = new QVBoxLayout(form);
    ticks->setContentsMargins(10, 8, 10, 8);
    ticks->setSpacing(6);
    // The boxes are made here from the calendars known now and kept by id. Later changes go
    // through sync(), which updates the ticks and the summary of these boxes.
    for (const auto& entry : calendar_.allCalendars()) {
        // A calendar's own name is shown as it is: an "&" in it is no keyboard mnemonic.
        auto* box = new QCheckBox(qs(entry.title).replace(QLatin1Char('&'), QStringLiteral("&&")), form);
        box->setAccessibleName(qs(entry.title));
        boxes_[entry.id] = box;
        ticks->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, id = entry.id](bool ticked) {
            std::vector<std::string> ids;
            // The list of ids is read at the moment of the click, so the new selection is worked
            // out against the calendars present then. The id is captured by value, since `entry`
            // ends with the loop.
            for (const auto& each : calendar_.allCalendars()) ids.push_back(each.id);
            calendar_.setSelection(calendar_.selection().setting(id, ticked, ids));
        });
    }
    ticks->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    form->setAutoFillBackground(true);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(120);
    scroll->setMaximumHeight(260);
    column->addWidget(scroll);

    summary_ = new LookText(QString(), 12, QFont::Normal, Theme::textSecondary());
    summary_->setWordWrap(true);
    column->addWidget(summary_);

    auto* done = new LookButton(t("Done"), LookButtonStyle{true, false, true});
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    auto* line = new QHBoxLayout;
    line->addStretch(1);
    line->addWidget(done);
    column->addLayout(line);

    // The model's signal closes the loop: a tick sets the selection, the model reports the change,
    // and sync() shows the result. The direct call after it fills in the first state, which no
    // signal announces.
    connect(&calendar_, &CalendarWidgetModel::changed, this, [this] { sync(); });
    sync();
}

QString CalendarPickerSheet::summary() const { return summary_->text(); }

void CalendarPickerSheet::sync() {
    std::vector<std::string> ids;
    for (const auto& entry : calendar_.allCalendars()) ids.push_back(entry.id);
    for (auto& [id, box] : boxes_) {
        // Setting a tick from the model would emit toggled and write the selection back while it
        // is being shown. The blocker keeps the refresh one-way.
        const QSignalBlocker quiet(box);
        box->setChecked(calendar_.selection().includes(id));
    }
    summary_->setText(qs(calendar_.selection().summary(ids)));
}

// --- IslandPage

IslandPage::IslandPage(Services services, QWidget* parent)
    : LookPage({t("The island"),
                t("What it shows, and how it looks."),
                {FeaturePage::mediaAndSound, FeaturePage::today, FeaturePage::thisComputer, FeaturePage::dropShelf,
                 FeaturePage::keepAwake}},
               true, false, {}, parent),
      services_(std::move(services)) {
    setObjectName(QStringLiteral("NotchPage"));
    setProblemCardLook(this, ProblemCardLook::settings);

    if (services_.preview) {
        // Both the callback and its picture may be absent; the page then starts with its settings.
        // The picture sits in a row box, and an outer holder adds 4 pixels below it, so the whole
        // can be added as one row.
        if (QWidget* picture = services_.preview(nullptr)) {
            auto* box = new LookRowBox;
            auto* inside = new QVBoxLayout(box);
            inside->setContentsMargins(12, 9, 12, 9);
            inside->addWidget(picture);
            auto* holder = new QWidget;
            auto* below = new QVBoxLayout(holder);
            below->setContentsMargins(0, 0, 0, 4);
            below->addWidget(box);
            previewRow_ = holder;
            addRow(holder);
        }
    }
    // The order of these calls is the order of the rows on the page. The models aren't connected
    // until the rows are made, so a signal sent during building can't run sync() on widgets that
    // don't exist yet. The one sync() at the end picks up whatever changed meanwhile.
    buildLook();
    buildWidgets();
    buildKeepAwake();
    buildLayouts();
    buildNotes();

    // Every model this page reads; each change brings the rows up to date.
    auto follow = [this](QObject* model, auto signal) {
        // A null model is skipped, so the list below needs no checks of its own. The model arrives
        // as a plain QObject, and the cast takes the class to connect to from the signal's own
        // type. The signal's arguments are dropped, because sync() reads the state afresh.
        if (model)
            connect(static_cast<typename QtPrivate::FunctionPointer<decltype(signal)>::Object*>(model), signal, this,
                    [this] { sync(); });
    };
    follow(services_.appearance, &IslandAppearance::storedPanelWidthChanged);
    follow(services_.appearance, &IslandAppearance::textScaleChanged);
    follow(services_.appearance, &IslandAppearance::surfaceChanged);
    follow(services_.appearance, &IslandAppearance::centreTighteningChanged);
    follow(services_.appearance, &IslandAppearance::showsClaudeUsageChanged);
    follow(services_.appearance, &IslandAppearance::showsBatteryPercentageChanged);
    follow(services_.media, &MediaWidgetModel::isEnabledChanged);
    follow(services_.media, &MediaWidgetModel::reactiveWaveChanged);
    follow(services_.media, &MediaWidgetModel::waveStatusChanged);
    follow(services_.sound, &SoundWidgetModel::isEnabledChanged);
    follow(services_.appVolume, &AppVolumeModel::isEnabledChanged);
    follow(services_.calendar, &CalendarWidgetModel::changed);
    follow(services_.battery, &BatteryWidgetModel::changed);
    follow(services_.system, &SystemStatsWidgetModel::changed);
    follow(services_.agents, &AgentsWidgetModel::changed);
    follow(services_.repository, &RepositoryWidgetModel::enabledChanged);
    follow(services_.usageConnection, &UsageConnectionModel::stateChanged);
    follow(services_.usageConnection, &UsageConnectionModel::failureChanged);
    follow(services_.shelf, &ShelfModel::itemsChanged);
    follow(services_.controls, &SystemControlsModel::changed);
    follow(services_.layouts, &WindowLayoutModel::changed);
    // Several rows are built with placeholder texts or values, such as the agents switch and the
    // shelf count. This call gives them their real ones before the page is seen.
    sync();
}

IslandPage::~IslandPage() = default;

// Makes the rows for background, width, text size, battery percentage and usage limits. Without an
// appearance model none of them exist, so sync() touches these fields only under the same null
// check. A row added here has to be refreshed inside that block.
void IslandPage::buildLook() {
    IslandAppearance* look = services_.appearance;
    if (!look) return;
    surfaceMenu_ = new LookMenu(qs(label(look->surface())));
    surfaceMenu_->setAccessibleName(t("Background"));
    for (IslandSurface surface : kAllIslandSurfaces) {
        QAction* choice = surfaceMenu_->addChoice(qs(label(surface)), surface == look->surface());
        // The handler changes the model and leaves the menu alone; surfaceChanged leads to sync(),
        // which then moves the tick and the shown value.
        connect(choice, &QAction::triggered, this, [this, surface] { services_.appearance->setSurface(surface); });
    }
    auto* background = new LookRow(t("Background"), std::nullopt, surfaceMenu_);
    addRow(background);
    registerAnchor(SettingsAnchor::surface, background);

    // The widest panel depends on the screen, with 1920 assumed when no callback gives its width.
    // It is worked out once and kept in widthMaximum_ for the slider, the snapping and sync().
    // std::clamp requires that it is not below kNarrowest.
    const double screen = services_.screenWidth ? services_.screenWidth() : 1920;
    widthMaximum_ = islandTexts::widestPanel(screen);
    // Clamping is for display and leaves the stored width as it is. A stored 400 shows as 460 and
    // stays 400 until the slider is moved.
    const double width = std::clamp(look->storedPanelWidth(), kNarrowest, widthMaximum_);
    widthSlider_ = new LookSlider(width, kNarrowest, widthMaximum_, kWidthStep, qs(islandTexts::widthLabel(width)));
    widthSlider_->setAccessibleName(t("Width"));
    widthSlider_->slider()->setAccessibleName(t("Width"));
    connect(widthSlider_, &LookSlider::valueChanged, this, [this](double value) {
        // The slider's raw value is snapped to the range and the step of 10 before it is stored.
        // The label isn't set here: it follows from the model's signal through sync().
        services_.appearance->setStoredPanelWidth(islandTexts::snapped(value, kNarrowest, widthMaximum_, kWidthStep));
    });
    scrollsPage(widthSlider_, this);
    auto* widthRow = new LookRow(t("Width"), std::nullopt, widthSlider_);
    addRow(widthRow);
    registerAnchor(SettingsAnchor::panelWidth, widthRow);
    // The width chosen here is the open island's; resting, the island keeps its own small size over the
    // middle of the top edge, where a desktop's top panel often shows its task list.
    addRow(
        new LookNote(t("This is the open island's width. Resting, the island sits over the middle of the top "
                       "edge and covers what a top panel shows there, such as the middle of its task list.")));
    widthAdvice_ = new SwapSlot;
    addRow(widthAdvice_);

    // The range 1.0 to 1.4 stands here and again in the handler's snapping; both must change
    // together. The note added below the row is shown by sync() when the chosen scale calls for
    // it.
    textSlider_ =
        new LookSlider(look->textScale(), 1.0, 1.4, kTextStep, qs(islandTexts::textScaleLabel(look->textScale())));
    textSlider_->setAccessibleName(t("Text size"));
    textSlider_->slider()->setAccessibleName(t("Text size"));
    connect(textSlider_, &LookSlider::valueChanged, this, [this](double value) {
        services_.appearance->setTextScale(islandTexts::snapped(value, 1.0, 1.4, kTextStep));
    });
    scrollsPage(textSlider_, this);
    auto* textRow = new LookRow(t("Text size"), std::nullopt, textSlider_);
    addRow(textRow);
    registerAnchor(SettingsAnchor::textSize, textRow);
    textNote_ = new LookNote(t("At this size a wider island helps — long lines are cut short before they wrap."));
    addRow(textNote_);

    addRow(new LookGroupLabel(t("Beside the middle")));
    batteryPercentage_ = new LookToggleRow(t("Battery percentage"), std::nullopt, look->showsBatteryPercentage());
    batteryPercentage_->setAccessibleName(batteryPercentage_->title());
    connect(batteryPercentage_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.appearance->setShowsBatteryPercentage(on); });
    addRow(batteryPercentage_);
    registerAnchor(SettingsAnchor::batteryPercentage, batteryPercentage_);

    addRow(new LookGroupLabel(t("Agents tab")));
    usageLimits_ =
        new LookToggleRow(t("Claude usage limits"), t("Your 5-hour and weekly limits, at the top of the Agents tab"),
                          look->showsClaudeUsage());
    usageLimits_->setAccessibleName(usageLimits_->title());
    // Only a change by the person reaches the status line; showing the page never does.
    connect(usageLimits_, &LookToggleRow::toggled, this, [this](bool on) {
        // The setting is stored first and the status line brought in line with it second. Without
        // a connection model the choice is still kept.
        services_.appearance->setShowsClaudeUsage(on);
        if (services_.usageConnection) services_.usageConnection->sync(on);
    });
    addRow(usageLimits_);
    registerAnchor(SettingsAnchor::usageLimits, usageLimits_);
    // Two slots, since the state of the connection and its last failure come and go separately.
    // Both start empty and are filled by sync().
    usageBlock_ = new SwapSlot;
    addRow(usageBlock_);
    usageFailure_ = new SwapSlot;
    addRow(usageFailure_);
    // The block reads the connection afresh when it comes on screen.
    if (UsageConnectionModel* usage = services_.usageConnection) usage->setState(usage->connection().state());

    auto* show = new LookButton(t("Show the switches"));
    connect(show, &QAbstractButton::clicked, this, [this] { services_.settings->reveal(SettingsAnchor::widgets); });
    // Two fields name this one row: sync() uses one to write the title and the other to show or
    // hide the row. The title is empty until sync() finds something switched off to mention.
    disabledNoteTitle_ = new LookRow(QString(), std::nullopt, show);
    disabledNoteRow_ = disabledNoteTitle_;
    addRow(disabledNoteRow_);
}

// Adds a widget's row with a column menu and a switch. The id ties several things together: the
// stored column, the usage event and the two maps through which sync() finds the menu and the
// switch. It must therefore equal the id used in sync(), or the row keeps its first state.
void IslandPage::addWidgetRow(const QString& title, std::optional<QString> subtitle, const std::string& id, bool on,
                              std::function<void(bool)> set) {
    auto* menu = new LookMenu(columnValue(*services_.defaults, id));
    menu->setAccessibleName(qs(l10n::tr("%@ column", {toStd(title)})));
    for (WidgetColumn column : kAllWidgetColumns) {
        const QString name = qs(islandTexts::columnName(columnOf(column)));
        // The choice whose name equals the shown value starts ticked. A widget without a stored
        // column shows "Full width", so that choice is the ticked one.
        QAction* choice = menu->addChoice(name, name == menu->value());
        connect(choice, &QAction::triggered, this, [this, id, column] { chooseColumn(id, int(column)); });
    }
    auto* toggle = new LookToggleRow(title, std::move(subtitle), on);
    toggle->setAccessibleName(title);
    // The menu stands before the switch, in the row's trailing stack.
    if (auto* line = qobject_cast<QHBoxLayout*>(toggle->toggle()->parentWidget()->layout())) {
        // The menu takes the switch's place and pushes it one further; the space then goes in
        // between. With the switch at 2, the menu ends at 2, the space at 3 and the switch at 4.
        // Asking for the index after the insertion would put the space behind the switch.
        const int at = line->indexOf(toggle->toggle());
        line->insertWidget(at, menu, 0, Qt::AlignVCenter);
        line->insertSpacing(at + 1, 10);
    }
    // The setting is changed first and the use recorded second. Recording belongs to this handler
    // and not to sync(), so a refresh of the page is not itself counted as a switch.
    connect(toggle, &LookToggleRow::toggled, this, [this, id, set = std::move(set)](bool value) {
        set(value);
        if (services_.usage) services_.usage->record(UsageEvent::widgetSwitched(id, value));
    });
    columnMenus_[id] = menu;
    widgetSwitches_[id] = toggle;
    addRow(toggle);
}

void IslandPage::buildWidgets() {
    addRow(new LookGroupLabel(t("When it's open")));
    if (MediaWidgetModel* media = services_.media) {
        addWidgetRow(t("Media"), t("Music players"), "media", media->isEnabled(),
                     [media](bool on) { media->setEnabled(on); });
        // The anchor for the switches as a whole hangs on the first of them; the "Show the
        // switches" button on the disabled note reveals it.
        registerAnchor(SettingsAnchor::widgets, widgetSwitches_["media"]);
    }
    if (SoundWidgetModel* sound = services_.sound)
        addWidgetRow(t("Sound"), t("Output and per-app volume"), "sound", sound->isEnabled(),
                     [sound](bool on) { sound->setEnabled(on); });
    if (CalendarWidgetModel* calendar = services_.calendar)
        addWidgetRow(t("Calendar"), std::nullopt, "calendar", calendar->isEnabled(),
                     [calendar](bool on) { calendar->setEnabled(on); });
    if (SystemStatsWidgetModel* system = services_.system)
        addWidgetRow(t("System"), t("CPU, GPU and memory"), "system", system->isEnabled(),
                     [system](bool on) { system->setEnabled(on); });
    if (RepositoryWidgetModel* repository = services_.repository)
        addWidgetRow(t("Repository status"), t("Branch and changes, on the Agents tab"), "repository",
                     repository->isEnabled(), [repository](bool on) { repository->setEnabled(on); });
    // The battery has a switch but no column menu, so it doesn't go through addWidgetRow() and
    // records its own usage event. It still enters widgetSwitches_, and sync() treats it like the
    // others: columnMenu("battery") gives nullptr and the menu part is skipped.
    if (BatteryWidgetModel* battery = services_.battery) {
        auto* row = new LookToggleRow(t("Battery"), std::nullopt, battery->isEnabled());
        row->setAccessibleName(row->title());
        connect(row, &LookToggleRow::toggled, this, [this](bool on) {
            services_.battery->setEnabled(on);
            if (services_.usage) services_.usage->record(UsageEvent::widgetSwitched("battery", on));
        });
        widgetSwitches_["battery"] = row;
        addRow(row);
    }
    if (MediaWidgetModel* media = services_.media) {
        wave_ = new LookToggleRow(t("Wave follows the audio"), t("The music bars move with the real sound"),
                                  media->reactiveWave());
        wave_->setAccessibleName(wave_->title());
        connect(wave_, &LookToggleRow::toggled, this, [this](bool on) { services_.media->setReactiveWave(on); });
        addRow(wave_);
        registerAnchor(SettingsAnchor::reactiveWave, wave_);
        // The slot under the switch takes the status line of the audio tap, when the media model
        // has one.
        waveStatus_ = new SwapSlot;
        addRow(waveStatus_);
    }
    if (AppVolumeModel* volume = services_.appVolume) {
        perAppVolume_ =
            new LookToggleRow(t("Per-app volume"), t("A level and a mute for each app"), volume->isEnabled());
        perAppVolume_->setAccessibleName(perAppVolume_->title());
        connect(perAppVolume_, &LookToggleRow::toggled, this, [this](bool on) { services_.appVolume->setEnabled(on); });
        addRow(perAppVolume_);
        registerAnchor(SettingsAnchor::perAppVolume, perAppVolume_);
        // The sentence never changes, so the card is made once and sync() shows or hides it. A
        // slot is needed where the text itself varies.
        mixerNotice_ =
            card(l10n::tr("Sound is switched off above, so the levels still apply but the mixer isn't in the island."),
                 ProblemCard::Tone::needs);
        addRow(mixerNotice_);
    }
    if (services_.agents) {
        // Starts off as a placeholder. What the switch reads depends on more than the stored
        // setting, and sync() works that out before the page is shown.
        agentsRow_ = new LookToggleRow(t("AI agents"), t("Claude Code and Codex in the island"), false);
        agentsRow_->setAccessibleName(agentsRow_->title());
        connect(agentsRow_, &LookToggleRow::toggled, this, [this](bool on) { setAgentsSwitch(on); });
        addRow(agentsRow_);
        registerAnchor(SettingsAnchor::agentsSwitch, agentsRow_);
    }
    if (services_.calendar) {
        calendarsControl_ = new SwapSlot;
        // The empty text asks for a subtitle line that sync() can fill later. The control at the
        // end of the row is a slot, because it may be a button to allow access, a button to
        // choose, or a plain "None found".
        calendarsRow_ = new LookRow(t("Calendars"), QString(), calendarsControl_);
        addRow(calendarsRow_);
        registerAnchor(SettingsAnchor::calendars, calendarsRow_);
        calendarsNote_ = new SwapSlot;
        addRow(calendarsNote_);
    }
    if (services_.shelf) {
        auto* open = new LookButton(t("Open folder"));
        connect(open, &QAbstractButton::clicked, this, [this] { openShelfFolder(); });
        clearShelf_ = new LookButton(t("Clear"));
        clearShelf_->setAccessibleName(t("Clear the Shelf"));
        connect(clearShelf_, &QAbstractButton::clicked, this, [this] { clearShelf(); });
        // The subtitle is a placeholder for the number of items. sync() writes it and turns Clear
        // off while the shelf is empty.
        shelfRow_ = new LookRow(t("Shelf"), QString(), buttons({open, clearShelf_}, 6));
        addRow(shelfRow_);
        registerAnchor(SettingsAnchor::shelf, shelfRow_);
    }
}

// Makes the keep-awake rows, or none of them without a controls model; sync() tests the same
// pointer before using these fields.
void IslandPage::buildKeepAwake() {
    SystemControlsModel* controls = services_.controls;
    if (!controls) return;
    addRow(new LookGroupLabel(t("Keep awake")));
    cutoff_ = new LookMenu(qs(islandTexts::cutoffText(controls->keepAwakeCutoff())));
    cutoff_->setAccessibleName(t("Stop on battery"));
    // One menu entry per allowed cut-off. The entries are named by islandTexts::cutoffText(), and
    // so is the value sync() passes to checkOnly(); matching by text depends on that.
    for (int64_t choice : KeepAwakePolicy::cutoffChoices) {
        QAction* action =
            cutoff_->addChoice(qs(islandTexts::cutoffText(choice)), choice == controls->keepAwakeCutoff());
        connect(action, &QAction::triggered, this, [this, choice] { services_.controls->setKeepAwakeCutoff(choice); });
    }
    auto* cutoffRow =
        new LookRow(t("Stop on battery"), t("It turns itself off at this level, and the island says so"), cutoff_);
    addRow(cutoffRow);
    registerAnchor(SettingsAnchor::keepAwakeCutoff, cutoffRow);

    whileAgents_ = new LookToggleRow(t("While an agent is working"),
                                     t("While Claude Code or Codex is busy, not while one waits for you"),
                                     controls->awakeWhileAgentsWork());
    connect(whileAgents_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.controls->setAwakeWhileAgentsWork(on); });
    addRow(whileAgents_);
    registerAnchor(SettingsAnchor::keepAwakeAgents, whileAgents_);
    onBattery_ = new LookToggleRow(t("Also on battery"), t("Off, only while the computer is plugged in"),
                                   controls->awakeWhileAgentsWorkOnBattery());
    connect(onBattery_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.controls->setAwakeWhileAgentsWorkOnBattery(on); });
    addRow(onBattery_);
    screenSleep_ =
        new LookToggleRow(t("Let the screen turn off"), t("The computer keeps working while the display sleeps"),
                          controls->letsScreenSleep());
    connect(screenSleep_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.controls->setLetsScreenSleep(on); });
    addRow(screenSleep_);
    registerAnchor(SettingsAnchor::keepAwakeScreen, screenSleep_);
    keepAwakeShortcut_ = new LookToggleRow(t("Keyboard shortcut"), t("Turns keep awake on and off from any app"),
                                           controls->hotkeyEnabled());
    connect(keepAwakeShortcut_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.controls->setHotkeyEnabled(on); });
    addRow(keepAwakeShortcut_);
    registerAnchor(SettingsAnchor::keepAwakeShortcut, keepAwakeShortcut_);
    // The keep-awake shortcut is not compared with the other shortcuts of the application.
    keepAwakeRecorder_ = new HotkeyRecorder(t("Shortcut"), controls->hotkey(), {});
    keepAwakeRecorder_->setAccessibleName(t("Keep awake shortcut"));
    keepAwakeRecorder_->setHotkeyCenter(services_.hotkeys);
    connect(keepAwakeRecorder_, &HotkeyRecorder::bindingChanged, this,
            [this](const GlobalHotkey::Binding& binding) { services_.controls->setHotkey(binding); });
    addRow(keepAwakeRecorder_);
    // The slot stands right under the recorder and takes the message when the shortcut is on but
    // couldn't be set.
    keepAwakeError_ = new SwapSlot;
    addRow(keepAwakeError_);
}

// Makes the window-layout rows and, for each layout action, a shortcut recorder with an error slot
// beneath it. Without a layout model the section is left out, and layoutRows_ stays empty.
void IslandPage::buildLayouts() {
    WindowLayoutModel* layouts = services_.layouts;
    if (!layouts) return;
    addRow(new LookGroupLabel(t("Window layouts")));
    layoutsOn_ = new LookToggleRow(t("Drag a window to the island"),
                                   t("Pick a half, a quarter, a third or the whole screen, and it goes there"),
                                   layouts->isEnabled());
    layoutsOn_->setAccessibleName(layoutsOn_->title());
    connect(layoutsOn_, &LookToggleRow::toggled, this, [this](bool on) { services_.layouts->setEnabled(on); });
    addRow(layoutsOn_);
    registerAnchor(SettingsAnchor::windowLayouts, layoutsOn_);
    // The card's text is fixed, so it exists from the start and sync() shows it while layouts are
    // on and the permission is not granted. Its button does nothing when no callback was given.
    layoutsAccessibility_ =
        card(l10n::tr("Windows can't be moved until Corvane has the synthetic input permission (XTest)."),
             ProblemCard::Tone::needs, l10n::tr("Open Permissions"), [this] {
                 if (services_.openAccessibility) services_.openAccessibility();
             });
    addRow(layoutsAccessibility_);
    // No desktop here draws a zoom button the grid could find: the row keeps its setting, dimmed.
    zoomButton_ =
        new LookToggleRow(t("Rest on the maximise button"),
                          t("Not available on this desktop: Corvane can't find a window's maximise button here."),
                          layouts->greenButtonEnabled());
    zoomButton_->setAccessibleName(zoomButton_->title());
    zoomButton_->setEnabled(false);
    addRow(zoomButton_);
    layoutShortcuts_ = new LookToggleRow(t("Keyboard shortcuts"), t("Move the window in front from any app"),
                                         layouts->shortcutsEnabled());
    layoutShortcuts_->setAccessibleName(layoutShortcuts_->title());
    connect(layoutShortcuts_, &LookToggleRow::toggled, this,
            [this](bool on) { services_.layouts->setShortcutsEnabled(on); });
    addRow(layoutShortcuts_);
    registerAnchor(SettingsAnchor::windowLayoutShortcuts, layoutShortcuts_);
    for (const WindowLayoutAction& action : WindowLayoutAction::allCases()) {
        // An action without a stored shortcut shows its default. sync() makes the same choice when
        // it refreshes the recorder, so the two must stay alike.
        const auto stored = layouts->shortcuts().find(action);
        const GlobalHotkey::Binding binding =
            stored != layouts->shortcuts().end() ? stored->second : WindowLayoutModel::defaultShortcut(action);
        auto* recorder = new HotkeyRecorder(qs(action.name()), binding, [this, action](const GlobalHotkey::Binding& b) {
            // Checks run in order and the first message wins: a clash with another layout shortcut
            // comes before the note about the dictation key. The action is passed along so that
            // the model knows which one the binding is meant for.
            if (auto clash = services_.layouts->conflict(b, action)) return clash;
            return dictationKeyNote(*services_.defaults, b);
        });
        recorder->setAccessibleName(qs(action.name()));
        recorder->setHotkeyCenter(services_.hotkeys);
        connect(recorder, &HotkeyRecorder::bindingChanged, this,
                [this, action](const GlobalHotkey::Binding& b) { services_.layouts->setShortcut(b, action); });
        addRow(recorder);
        auto* error = new SwapSlot;
        addRow(error);
        // Rows are appended in the order of WindowLayoutAction::allCases(). sync() finds the
        // action of a row by its index alone, so no action may be skipped or moved in this loop.
        layoutRows_.emplace_back(recorder, error);
    }
}

// Makes the explanations and the rarer settings, added with addMore() so that the page's
// more-options switch governs them. Some notes start empty because their text depends on a model's
// state; sync() writes those.
void IslandPage::buildNotes() {
    if (IslandAppearance* look = services_.appearance) {
        addMore(new LookGroupLabel(t("Look")));
        surfaceNote_ = new LookNote(QString());
        // The note stands in a row of its own, so that hiding an empty note leaves the row's
        // visibility to the more-options switch.
        auto* surfaceRow = new QWidget;
        auto* surfaceLayout = new QVBoxLayout(surfaceRow);
        surfaceLayout->setContentsMargins(0, 0, 0, 0);
        surfaceLayout->addWidget(surfaceNote_);
        addMore(surfaceRow);
        gutterNote_ = new LookNote(QString());
        addMore(gutterNote_);
        addMore(new LookNote(
            t("Text size makes the island's text up to 140% bigger. The strip beside the middle keeps its size — text "
              "that grew there would be cut off rather than wrap — and the top bar grows only part way, because it "
              "has to stay clear of the middle.")));
        auto* resetWidth = new LookButton(t("Reset width"));
        // The reset goes through the model like a drag of the slider. The change signal runs
        // sync(), which moves the slider and its label back to 640.
        connect(resetWidth, &QAbstractButton::clicked, this,
                [this] { services_.appearance->setStoredPanelWidth(640); });
        auto* resetText = new LookButton(t("Reset text size"));
        connect(resetText, &QAbstractButton::clicked, this, [this] { services_.appearance->setTextScale(1.0); });
        addMore(new LookRow(t("Width and text size"), t("Back to how they came"), buttons({resetWidth, resetText}, 6)));
        addMore(new LookNote(
            t("The battery sits to the right of the middle, beside the Agents tab and the gear. Turning it off frees "
              "room there, which is the other way to stop them running into the middle.")));
        cameraGroup_ = new QWidget;
        auto* camera = new QVBoxLayout(cameraGroup_);
        camera->setContentsMargins(0, 0, 0, 0);
        camera->setSpacing(6);
        camera->addWidget(new LookGroupLabel(t("The island's middle")));
        // The slider runs from 0 to 40 in steps of 2. As with the text size, its limits are
        // repeated in the handler's snapping and have to match.
        clearSpace_ = new LookSlider(look->centreTightening(), 0, 40, kClearSpaceStep,
                                     qs(islandTexts::clearSpaceLabel(look->centreTightening())));
        clearSpace_->slider()->setAccessibleName(t("Clear space around the middle"));
        connect(clearSpace_, &LookSlider::valueChanged, this, [this](double value) {
            services_.appearance->setCentreTightening(islandTexts::snapped(value, 0, 40, kClearSpaceStep));
        });
        scrollsPage(clearSpace_, this);
        camera->addWidget(new LookRow(t("Clear space around the middle"), std::nullopt, clearSpace_));
        camera->addWidget(new LookNote(
            t("How much narrower than the island's middle to keep clear. Anything above zero is space the middle "
              "covers, so whatever is placed there disappears. Leave it at zero unless you need a little more room "
              "beside the middle.")));
        // The page shows and hides its more-options rows as a whole: the advanced part stands inside
        // a row of its own, so that its own visibility stays the switch's.
        auto* holder = new QWidget;
        auto* holding = new QVBoxLayout(holder);
        holding->setContentsMargins(0, 0, 0, 0);
        holding->addWidget(cameraGroup_);
        addMore(holder);
    }
    addMore(new LookGroupLabel(t("Widgets")));
    addMore(new LookNote(
        t("Repository status shows the branch and uncommitted changes for whatever checkout each agent session is "
          "working in — so it lives on the Agents tab, and appears only when a session is running in a git "
          "repository.")));
    if (services_.media) {
        // Made only with a media model. sync() writes one of two texts here, depending on whether
        // media is switched on.
        waveNote_ = new LookNote(QString());
        addMore(waveNote_);
    }
    addMore(new LookNote(
        t("The sound card switches the output device and moves the system level. Per-app volume is the mixer: a "
          "level and a mute for each app making sound, kept per app and remembered.")));
    addMore(new LookNote(
        t("Per-app volume is off by default, because it is the one thing here that takes over the audio path: an "
          "app you turn down has its sound passed through Corvane, made quieter and played back. Nothing is "
          "recorded, stored or sent anywhere. Leave it off and Corvane never touches the sound.")));
    if (services_.agents) {
        addMore(new LookGroupLabel(t("AI agents")));
        agentsNote_ = new LookNote(QString());
        addMore(agentsNote_);
        addMore(new LookNote(
            t("Everything for coding agents: the Agents tab with Claude usage and its quick-prompt bar, and the agent "
              "icons beside the island. Everything else — clipboard, Shelf, dictation, calendar, media — works the "
              "same either way.")));
    }
    if (services_.shelf) {
        addMore(new LookGroupLabel(t("Shelf")));
        auto* path = new LookValue(qs(services_.shelf->layout().tray().string()), true);
        addMore(new LookRow(t("Kept in"), std::nullopt, path));
        addMore(new LookNote(
            t("Clear moves everything to the Trash, so it is recoverable from there. Dropped files are moved in, so a "
              "file leaves the folder you dragged it out of — hold Ctrl while dropping to leave the original where "
              "it is. A format or action in the drop box never moves anything: it leaves the original alone and "
              "puts a new file here. The workspace beside it is where the island opens a terminal.")));
    }
    auto* advanced = new AdvancedSwitch(*services_.defaults);
    // The switch is kept in the defaults, and no model signal followed by this page reports it.
    // Calling sync() here shows or hides the group about the island's middle at once.
    connect(advanced->row(), &LookToggleRow::toggled, this, [this] { sync(); });
    addMore(advanced);
}

QString IslandPage::columnValue(const DefaultsStore& defaults, const std::string& id) {
    // A widget without a stored column reads "Full width", whatever column the island gives it.
    const WidgetColumn column = WidgetArrangement::column(defaults, id).value_or(WidgetColumn::full);
    return qs(islandTexts::columnName(columnOf(column)));
}

// A widget without a column menu gives nullptr, and so does an unknown id. Callers test the result
// instead of knowing which widgets have a menu.
LookMenu* IslandPage::columnMenu(const std::string& id) const {
    const auto found = columnMenus_.find(id);
    return found == columnMenus_.end() ? nullptr : found->second;
}

LookToggleRow* IslandPage::widgetSwitch(const std::string& id) const {
    const auto found = widgetSwitches_.find(id);
    return found == widgetSwitches_.end() ? nullptr : found->second;
}

std::vector<HotkeyRecorder*> IslandPage::visibleLayoutRecorders() const {
    std::vector<HotkeyRecorder*> shown;
    for (const auto& [recorder, error] : layoutRows_)
        if (!recorder->isHidden()) shown.push_back(recorder);
    return shown;
}

void IslandPage::chooseColumn(const std::string& id, int column) {
    // The column arrives as a number and is cast back to the enum it came from in addWidgetRow().
    // No signal followed by this page reports a new column, so the menu is refreshed by hand, from
    // the stored value and not from the argument.
    WidgetArrangement::setColumn(*services_.defaults, static_cast<WidgetColumn>(column), id);
    if (LookMenu* menu = columnMenu(id)) checkOnly(menu, columnValue(*services_.defaults, id));
}

void IslandPage::setAgentsSwitch(bool on) {
    // The order matters: the setting is stored first so that reload() finds the new value. The
    // closing sync() refreshes the rows that depend on the agents, such as the usage limits, even
    // if reload() reports no change.
    services_.defaults->set(AgentsWidgetModel::kEnabledKey, on);
    if (services_.agents) services_.agents->reload();
    if (services_.usage) services_.usage->record(UsageEvent::widgetSwitched("agents", on));
    sync();
}

void IslandPage::chooseCalendars() {
    // While a sheet is open, a further click does nothing. The sheet belongs to the page's window,
    // open() returns at once, and closing the sheet deletes it.
    if (!services_.calendar || picker_) return;
    picker_ = new CalendarPickerSheet(*services_.calendar, window());
    picker_->setAttribute(Qt::WA_DeleteOnClose);
    picker_->open();
}

void IslandPage::openShelfFolder() {
    if (!services_.shelf) return;
    const auto folder = services_.shelf->layout().tray();
    // A callback from the services takes precedence; without one the folder is shown through
    // FileReveal.
    if (services_.revealFolder)
        services_.revealFolder(folder);
    else
        FileReveal::reveal(folder);
}

void IslandPage::clearShelf() {
    if (!services_.shelf) return;
    // The list is a copy, so recycling can change the shelf without disturbing the names handed
    // over. An empty shelf makes no call.
    std::vector<std::string> files = services_.shelf->order();
    if (!files.empty()) services_.shelf->recycle(files);
}

// Brings the whole page up to date from the models. Reading and setting things here may send
// signals that lead back to this method; syncing_ drops such nested calls. The flag is cleared on
// the last line alone, so an early return added in between would leave the page frozen.
void IslandPage::sync() {
    if (syncing_) return;
    syncing_ = true;
    // The agents widget as its switch reads it: on also while nothing was chosen and nothing is
    // connected, so the look rows never call it off above a switch that reads on.
    const bool agentsOn = services_.agents && islandTexts::agentsSwitchReads(services_.agents->isEnabled(),
                                                                             agentsUnconfigured(*services_.agents));
    // A missing battery model counts as off here, which dims the percentage row.
    const bool batteryOn = services_.battery && services_.battery->isEnabled();

    if (IslandAppearance* look = services_.appearance) {
        checkOnly(surfaceMenu_, qs(label(look->surface())));
        const double width = std::clamp(look->storedPanelWidth(), kNarrowest, widthMaximum_);
        {
            // Without the blocker, setValue() could send valueChanged and store the clamped width.
            // With a stored 900 and a maximum of 800, merely opening the page would then overwrite
            // the 900.
            const QSignalBlocker quiet(widthSlider_);
            widthSlider_->setValue(width);
        }
        widthSlider_->setLabel(qs(islandTexts::widthLabel(width)));
        const std::optional<std::string> advice = services_.widthAdvice ? services_.widthAdvice() : std::nullopt;
        // The sentence is its own key: the card stays while the advice is the same, is rebuilt
        // when the words change and goes when there is none.
        widthAdvice_->show(advice, [&] { return card(*advice, ProblemCard::Tone::needs); });
        {
            const QSignalBlocker quiet(textSlider_);
            textSlider_->setValue(look->textScale());
        }
        textSlider_->setLabel(qs(islandTexts::textScaleLabel(look->textScale())));
        textNote_->setVisible(islandTexts::textScaleNeedsNote(look->textScale()));
        // Toggle rows are set without a blocker, unlike the sliders. This relies on setOn() not
        // sending toggled; if it did, showing the page would run the handlers, and the usage
        // switch's handler reaches the status line.
        batteryPercentage_->setOn(look->showsBatteryPercentage());
        batteryPercentage_->setEnabled(batteryOn);
        usageLimits_->setOn(look->showsClaudeUsage());
        usageLimits_->setEnabled(agentsOn);

        // The key for the block under the usage switch. It stays empty when there is no connection
        // model, the limits are switched off or the agents are off, and the slot then disappears.
        // Each state named below gets its own word and its own content.
        std::optional<std::string> block;
        if (services_.usageConnection && look->showsClaudeUsage() && agentsOn) {
            switch (services_.usageConnection->state()) {
                case UsageConnection::State::connected:
                    block = "connected";
                    break;
                case UsageConnection::State::replaced:
                    block = "replaced";
                    break;
                case UsageConnection::State::hooksMissing:
                    block = "hooksMissing";
                    break;
            }
        }
        usageBlock_->show(block, [this, &block]() -> QWidget* {
            if (*block == "connected")
                return new LookNote(
                    t("Connected. The figures come from a Claude session in a terminal; the desktop "
                      "app never reports them."));
            if (*block == "replaced")
                return card(l10n::tr("Not connected, so these figures can't update. Something else is using the line "
                                     "at the bottom of a Claude session. Connecting puts Corvane back without "
                                     "changing what you see there."),
                            ProblemCard::Tone::needs, l10n::tr("Connect"), [this] {
                                // Connecting may change the state, which runs sync() again and
                                // replaces this card with the "Connected" note.
                                if (services_.usageConnection) services_.usageConnection->sync(true);
                            });
            return new PaneReference(*services_.settings, t("Connect Claude Code first. Claude usage comes from it."),
                                     SettingsPane::agents);
        });
        // A failure is shown only together with a block. When the limits are switched off the old
        // failure goes too, instead of standing below a dimmed or unused switch.
        const std::optional<std::string> failure =
            block && services_.usageConnection ? services_.usageConnection->failure() : std::nullopt;
        usageFailure_->show(failure, [&] { return card(*failure, ProblemCard::Tone::stopped); });

        const std::optional<std::string> note =
            islandTexts::disabledNote(!services_.agents || agentsOn, !services_.battery || batteryOn);
        disabledNoteRow_->setVisible(note.has_value());
        if (note) disabledNoteTitle_->titleLabel()->setText(qs(*note));

        const QString surfaceNote = qs(islandTexts::surfaceNote(surfaceOf(look->surface())));
        // The text is set through the widget's "text" property. An empty note is hidden so that it
        // leaves no gap in its row.
        surfaceNote_->setProperty("text", surfaceNote);
        surfaceNote_->setVisible(!surfaceNote.isEmpty());
        gutterNote_->setProperty("text", qs(islandTexts::gutterSummary(look->centreTightening())));
        cameraGroup_->setVisible(AdvancedSwitch::isOn(*services_.defaults));
        {
            const QSignalBlocker quiet(clearSpace_);
            clearSpace_->setValue(look->centreTightening());
        }
        clearSpace_->setLabel(qs(islandTexts::clearSpaceLabel(look->centreTightening())));
    }

    // Refreshes one widget's row. The menu is dimmed while the widget is off, yet keeps showing
    // the stored column. Either part may be missing: the battery has no menu.
    auto widget = [this](const std::string& id, bool on) {
        if (LookToggleRow* row = widgetSwitch(id)) row->setOn(on);
        if (LookMenu* menu = columnMenu(id)) {
            menu->setEnabled(on);
            checkOnly(menu, columnValue(*services_.defaults, id));
        }
    };
    if (services_.media) widget("media", services_.media->isEnabled());
    if (services_.sound) widget("sound", services_.sound->isEnabled());
    if (services_.calendar) widget("calendar", services_.calendar->isEnabled());
    if (services_.system) widget("system", services_.system->isEnabled());
    if (services_.repository) widget("repository", services_.repository->isEnabled());
    if (services_.battery) widget("battery", batteryOn);
    if (MediaWidgetModel* media = services_.media) {
        wave_->setOn(media->reactiveWave());
        // The wave needs the media widget, so its switch is dimmed while media is off but keeps
        // its own setting.
        wave_->setEnabled(media->isEnabled());
        const std::optional<std::string> status = media->tapStatus();
        // The "!" makes the problem state part of the key. If the same words turn from a plain
        // status into a problem, the key changes from "text" to "text!" and the line is rebuilt in
        // its other look.
        const std::optional<std::string> key =
            status ? std::optional(*status + (media->tapStatusIsProblem() ? "!" : "")) : std::nullopt;
        waveStatus_->show(key, [media, &status] {
            return new WaveTapStatusLine(*status, media->tapStatusIsProblem(), media->tapStatusNeedsPermission());
        });
        if (waveNote_)
            waveNote_->setProperty(
                "text", media->isEnabled()
                            ? t("The music bars normally run their own animation. With Wave follows the audio on, "
                                "they follow the actual audio coming out of the music player — which means listening "
                                "to the player's sound while it plays. Nothing is recorded, stored or sent anywhere; "
                                "the only thing computed is how tall to draw five bars.")
                            : t("Turn media on to make the music bars follow the audio."));
    }
    if (AppVolumeModel* volume = services_.appVolume) {
        perAppVolume_->setOn(volume->isEnabled());
        // The notice shows while the mixer is on and the sound widget off. Without a sound model
        // there is no switch above to speak of, so it stays hidden.
        mixerNotice_->setVisible(volume->isEnabled() && services_.sound && !services_.sound->isEnabled());
    }
    if (AgentsWidgetModel* agents = services_.agents) {
        agentsRow_->setOn(islandTexts::agentsSwitchReads(agents->isEnabled(), agentsUnconfigured(*agents)));
        if (agentsNote_) agentsNote_->setProperty("text", qs(agents->explanation()));
    }
    if (CalendarWidgetModel* calendar = services_.calendar) {
        std::optional<QString> subtitle;
        std::optional<std::string> control;
        std::optional<std::string> accessNote;
        const bool on = calendar->isEnabled();
        const auto all = calendar->allCalendars();
        // The cases are tried in order of what the person must do first: switch the calendar on,
        // give permission, have a calendar at all, then choose. While the widget is off neither
        // control nor note is set, so both slots empty themselves.
        if (!on) {
            subtitle = t("Turn the calendar on above to choose");
        } else if (calendar->authorization() != CalendarAuthorization::fullAccess) {
            subtitle = t("Corvane needs your permission to read them");
            control = "allow";
            accessNote = calendar->accessNote();
        } else if (all.empty()) {
            control = "none";
        } else {
            std::vector<std::string> ids;
            for (const auto& entry : all) ids.push_back(entry.id);
            subtitle = qs(calendar->selection().summary(ids));
            control = "choose";
        }
        calendarsRow_->setEnabled(on);
        if (LookText* line = calendarsRow_->subtitleLabel()) {
            line->setText(subtitle.value_or(QString()));
            // With permission but no calendars there is no subtitle; the line is hidden and "None
            // found" stands as the control.
            line->setVisible(subtitle.has_value());
        }
        // The key names the kind of control and not its words, so the Choose button stays in place
        // while the selection changes and only the subtitle is rewritten.
        calendarsControl_->show(control, [this, &control]() -> QWidget* {
            if (*control == "allow") {
                auto* allow = new LookButton(t("Allow Calendar"), LookButtonStyle{true, false, false});
                connect(allow, &QAbstractButton::clicked, this, [this] {
                    if (services_.calendar) services_.calendar->requestAccess();
                });
                return allow;
            }
            if (*control == "none") return new LookValue(t("None found"));
            auto* choose = new LookButton(t("Choose…"));
            connect(choose, &QAbstractButton::clicked, this, [this] { chooseCalendars(); });
            return choose;
        });
        calendarsNote_->show(accessNote, [&] { return new LookNote(qs(*accessNote)); });
    }
    if (ShelfModel* shelf = services_.shelf) {
        const auto count = static_cast<int64_t>(shelf->items().size());
        if (LookText* line = shelfRow_->subtitleLabel()) line->setText(qs(islandTexts::shelfCount(count)));
        clearShelf_->setEnabled(count > 0);
    }
    if (SystemControlsModel* controls = services_.controls) {
        checkOnly(cutoff_, qs(islandTexts::cutoffText(controls->keepAwakeCutoff())));
        whileAgents_->setOn(controls->awakeWhileAgentsWork());
        onBattery_->setOn(controls->awakeWhileAgentsWorkOnBattery());
        // Running on battery is a refinement of the switch above it, so it is dimmed while that
        // one is off; its stored value is still shown.
        onBattery_->setEnabled(controls->awakeWhileAgentsWork());
        screenSleep_->setOn(controls->letsScreenSleep());
        keepAwakeShortcut_->setOn(controls->hotkeyEnabled());
        keepAwakeRecorder_->setVisible(controls->hotkeyEnabled());
        // While a new shortcut is being recorded the binding is left alone, so a signal from
        // elsewhere doesn't interrupt the recording with the old keys.
        if (!keepAwakeRecorder_->isRecording()) keepAwakeRecorder_->setBinding(controls->hotkey());
        // An error counts only while the shortcut is on; switching it off clears the card along
        // with the recorder.
        const std::optional<std::string> error = controls->hotkeyEnabled() ? controls->hotkeyError() : std::nullopt;
        keepAwakeError_->show(error, [&] { return card(*error, ProblemCard::Tone::stopped); });
    }
    if (WindowLayoutModel* layouts = services_.layouts) {
        const bool on = layouts->isEnabled();
        layoutsOn_->setOn(on);
        // Without a callback to ask, the permission counts as granted and the card stays hidden.
        const bool trusted = !services_.accessibilityTrusted || services_.accessibilityTrusted();
        layoutsAccessibility_->setVisible(on && !trusted);
        zoomButton_->setOn(layouts->greenButtonEnabled());
        layoutShortcuts_->setOn(layouts->shortcutsEnabled());
        layoutShortcuts_->setEnabled(on);
        // The recorders need both the layouts and their shortcuts switched on; either one off
        // hides them all.
        const bool rows = on && layouts->shortcutsEnabled();
        const auto& actions = WindowLayoutAction::allCases();
        for (std::size_t i = 0; i < layoutRows_.size(); ++i) {
            // Row i belongs to action i, because buildLayouts() made the rows in this same order.
            auto [recorder, slot] = layoutRows_[i];
            recorder->setVisible(rows);
            const auto stored = layouts->shortcuts().find(actions[i]);
            if (!recorder->isRecording())
                recorder->setBinding(stored != layouts->shortcuts().end()
                                         ? stored->second
                                         : WindowLayoutModel::defaultShortcut(actions[i]));
            const auto refused = layouts->shortcutErrors().find(actions[i]);
            // A refused shortcut is reported only while its row is shown. With the rows hidden the
            // key is empty, so no error card is left standing without its recorder.
            const std::optional<std::string> error =
                rows && refused != layouts->shortcutErrors().end() ? std::optional(refused->second) : std::nullopt;
            slot->show(error, [&] { return card(*error, ProblemCard::Tone::stopped); });
        }
    }
    syncing_ = false;
}

void registerIslandPage(SettingsPageViews& pages, std::function<IslandPage::Services()> make) {
    // The services are collected by calling `make` each time the view is made, not at
    // registration. The settings model comes from the call and replaces whatever `make` put there.
    // Without defaults just the header is shown, because the page dereferences them unchecked, for
    // instance in columnValue() and AdvancedSwitch.
    pages.registerView(SettingsPageView::notch, [make](SettingsModel& model, QWidget* parent) -> LookPage* {
        IslandPage::Services services = make();
        services.settings = &model;
        if (!services.defaults) return SettingsPageViews::headerOnly(SettingsPageView::notch, parent);
        return new IslandPage(std::move(services), parent);
    });
}

}  // namespace corvane

#include "moc_IslandPage.cpp"
