#pragma once

#include <QDialog>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Settings/Look/LookPage.hpp"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace corvane {

class AgentsWidgetModel;
class AppVolumeModel;
class BatteryWidgetModel;
class CalendarWidgetModel;
class DefaultsStore;
class HotkeyCenter;
class HotkeyRecorder;
class IslandAppearance;
class LookButton;
class LookMenu;
class LookRow;
class LookSlider;
class LookToggleRow;
class MediaWidgetModel;
class RepositoryWidgetModel;
class SettingsModel;
class SettingsPageViews;
class ShelfModel;
class SoundWidgetModel;
class SystemControlsModel;
class SystemStatsWidgetModel;
class UsageConnectionModel;
class UsageCounts;
class WindowLayoutModel;

// A box that holds at most one view made on demand, replaced only when what it shows changes: the
// cards and notes that come and go with a model's state.
class SwapSlot final : public QWidget {
    Q_OBJECT
public:
    explicit SwapSlot(QWidget* parent = nullptr);
    // Shows the view `make` builds for `key`, or nothing for none; the same key keeps the view.
    void show(const std::optional<std::string>& key, const std::function<QWidget*()>& make);
    QWidget* content() const { return content_; }

private:
    QVBoxLayout* box_;
    QWidget* content_ = nullptr;
    std::optional<std::string> key_;
};

// The modal sheet in which the person ticks the calendars the island reads; every tick is stored
// by the calendar model at once.
class CalendarPickerSheet final : public QDialog {
    Q_OBJECT
public:
    CalendarPickerSheet(CalendarWidgetModel& calendar, QWidget* parent = nullptr);
    // The tick boxes by calendar identifier.
    const std::map<std::string, QCheckBox*>& boxes() const { return boxes_; }
    QString summary() const;

private:
    void sync();

    CalendarWidgetModel& calendar_;
    std::map<std::string, QCheckBox*> boxes_;
    QLabel* summary_;
};

// "The notch": the live preview, the island's look, the widget switches with the calendar and
// Shelf rows, keep awake and window layouts, with their notes in the more options. Each row writes
// straight into the model that owns its setting and follows that model's changes; a model that is
// absent leaves its rows out. Main thread.
class IslandPage final : public LookPage {
    Q_OBJECT
public:
    struct Services {
        SettingsModel* settings = nullptr;  // required
        DefaultsStore* defaults = nullptr;  // required
        IslandAppearance* appearance = nullptr;
        // The width of the screen the island is drawn on; none reads a 1920-wide screen.
        std::function<double()> screenWidth;
        std::function<std::optional<std::string>()> widthAdvice;
        MediaWidgetModel* media = nullptr;
        SoundWidgetModel* sound = nullptr;
        AppVolumeModel* appVolume = nullptr;
        CalendarWidgetModel* calendar = nullptr;
        BatteryWidgetModel* battery = nullptr;
        SystemStatsWidgetModel* system = nullptr;
        AgentsWidgetModel* agents = nullptr;
        RepositoryWidgetModel* repository = nullptr;
        UsageConnectionModel* usageConnection = nullptr;
        ShelfModel* shelf = nullptr;
        SystemControlsModel* controls = nullptr;
        WindowLayoutModel* layouts = nullptr;
        HotkeyCenter* hotkeys = nullptr;
        UsageCounts* usage = nullptr;
        // A fresh picture of the island, closed and open; none (or a null view) leaves the row out.
        std::function<QWidget*(QWidget* parent)> preview;
        // Shows a folder in the file manager.
        std::function<void(const std::filesystem::path&)> revealFolder;
        std::function<bool()> accessibilityTrusted;
        std::function<void()> openAccessibility;
    };

    IslandPage(Services services, QWidget* parent = nullptr);
    ~IslandPage() override;

    QWidget* previewRow() const { return previewRow_; }
    LookMenu* surfaceMenu() const { return surfaceMenu_; }
    LookSlider* widthSlider() const { return widthSlider_; }
    LookSlider* textSlider() const { return textSlider_; }
    QWidget* textNote() const { return textNote_; }
    QWidget* disabledNoteRow() const { return disabledNoteRow_; }
    LookToggleRow* agentsRow() const { return agentsRow_; }
    LookToggleRow* usageLimitsRow() const { return usageLimits_; }
    LookRow* calendarsRow() const { return calendarsRow_; }
    LookRow* shelfRow() const { return shelfRow_; }
    LookButton* clearButton() const { return clearShelf_; }
    // The column menu of a widget row by widget id.
    LookMenu* columnMenu(const std::string& id) const;
    LookToggleRow* widgetSwitch(const std::string& id) const;
    LookMenu* cutoffMenu() const { return cutoff_; }
    HotkeyRecorder* keepAwakeRecorder() const { return keepAwakeRecorder_; }
    SwapSlot* keepAwakeError() const { return keepAwakeError_; }
    LookToggleRow* layoutShortcutsRow() const { return layoutShortcuts_; }
    LookToggleRow* zoomButtonRow() const { return zoomButton_; }
    // The shortcut rows of the window layouts shown now.
    std::vector<HotkeyRecorder*> visibleLayoutRecorders() const;
    CalendarPickerSheet* calendarPicker() const { return picker_; }

    // The buttons' actions.
    void chooseColumn(const std::string& id, int column);
    void setAgentsSwitch(bool on);
    void chooseCalendars();
    void openShelfFolder();
    void clearShelf();

    // The changing texts of the page, read from the models.
    static QString columnValue(const DefaultsStore& defaults, const std::string& id);

private:
    void buildLook();
    void buildWidgets();
    void buildKeepAwake();
    void buildLayouts();
    void buildNotes();
    void sync();
    void addWidgetRow(const QString& title, std::optional<QString> subtitle, const std::string& id, bool on,
                      std::function<void(bool)> set);

    Services services_;
    QWidget* previewRow_ = nullptr;
    LookMenu* surfaceMenu_ = nullptr;
    LookSlider* widthSlider_ = nullptr;
    double widthMaximum_ = 760;
    SwapSlot* widthAdvice_ = nullptr;
    LookSlider* textSlider_ = nullptr;
    QWidget* textNote_ = nullptr;
    LookToggleRow* batteryPercentage_ = nullptr;
    LookToggleRow* usageLimits_ = nullptr;
    SwapSlot* usageBlock_ = nullptr;
    SwapSlot* usageFailure_ = nullptr;
    QWidget* disabledNoteRow_ = nullptr;
    LookRow* disabledNoteTitle_ = nullptr;

    std::map<std::string, LookMenu*> columnMenus_;
    std::map<std::string, LookToggleRow*> widgetSwitches_;
    LookToggleRow* wave_ = nullptr;
    SwapSlot* waveStatus_ = nullptr;
    LookToggleRow* perAppVolume_ = nullptr;
    QWidget* mixerNotice_ = nullptr;
    LookToggleRow* agentsRow_ = nullptr;
    LookRow* calendarsRow_ = nullptr;
    SwapSlot* calendarsControl_ = nullptr;
    SwapSlot* calendarsNote_ = nullptr;
    LookRow* shelfRow_ = nullptr;
    LookButton* clearShelf_ = nullptr;
    QPointer<CalendarPickerSheet> picker_;

    LookMenu* cutoff_ = nullptr;
    LookToggleRow* whileAgents_ = nullptr;
    LookToggleRow* onBattery_ = nullptr;
    LookToggleRow* screenSleep_ = nullptr;
    LookToggleRow* keepAwakeShortcut_ = nullptr;
    HotkeyRecorder* keepAwakeRecorder_ = nullptr;
    SwapSlot* keepAwakeError_ = nullptr;

    LookToggleRow* layoutsOn_ = nullptr;
    QWidget* layoutsAccessibility_ = nullptr;
    LookToggleRow* zoomButton_ = nullptr;
    LookToggleRow* layoutShortcuts_ = nullptr;
    std::vector<std::pair<HotkeyRecorder*, SwapSlot*>> layoutRows_;

    QWidget* surfaceNote_ = nullptr;
    QWidget* gutterNote_ = nullptr;
    QWidget* waveNote_ = nullptr;
    QWidget* agentsNote_ = nullptr;
    QWidget* cameraGroup_ = nullptr;
    LookSlider* clearSpace_ = nullptr;
    bool syncing_ = false;
};

// Registers "The notch" with the settings column; `make` gives the services each time the page is
// built (the models may come and go with the application's parts).
void registerIslandPage(SettingsPageViews& pages, std::function<IslandPage::Services()> make);

}  // namespace corvane
