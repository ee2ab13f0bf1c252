#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "CorvaneApp/MainWindow/CorvaneWindowView.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

class QMenuBar;

namespace corvane {

class DefaultsStore;
class ReduceMotion;
class SettingsModel;
class TaskbarPresence;
class UpdaterModel;
class UsageAlertModel;
class WindowFrameAutosave;

// Owns the application's one main window: the settings pages and the Calls page. The window is
// built the first time present() is called and then lives, shown or hidden, until the
// application quits; closing it only hides it. Every way of opening it sets the place on the
// settings model first and then calls present(). Main thread only.
class CorvaneWindowController final : public QObject {
    Q_OBJECT
public:
    // The shared models the window's pages read; any may be absent while its part is not built.
    struct Models {
        UpdaterModel* updater = nullptr;
        UsageAlertModel* usageAlerts = nullptr;
        // Where the window first stands, for its size: on the island's screen. None (no screen at
        // the moment, or not given) leaves it centred on the primary screen.
        std::function<std::optional<QPoint>(QSize)> firstPlacement;
        // Keeps the application's taskbar presence while the window shows; none leaves it alone.
        TaskbarPresence* taskbar = nullptr;
        // Which settings the search can find now; none reads only the call-notes switch.
        std::function<SettingsAvailability()> searchAvailability;
        // The desktop's wish for less motion, for the settings' animations; none means full motion.
        ReduceMotion* reduceMotion = nullptr;
        // Pages with rows of their own register their views when the window is built.
        std::vector<std::function<void(SettingsPageViews&)>> pageViews;
    };

    static constexpr QSize kContentSize{940, 620};
    static constexpr std::string_view kFrameAutosaveName = "corvane.window";

    CorvaneWindowController(SettingsModel& model, Models models, DefaultsStore& defaults, QObject* parent = nullptr);
    ~CorvaneWindowController() override;

    SettingsModel& model() const { return model_; }
    const Models& models() const { return models_; }

    // The main menu, put on the window when it is built (the controller takes it over).
    void setMainMenu(QMenuBar* bar);
    // The Calls page, read once when the window is built.
    void setCallsPage(std::optional<CallsPageHooks> calls);

    // Builds the window on first use, then brings it forward with nothing focused.
    void present();

    // The Calls page's hooks: open the window on the Calls page; whether it is showing now
    // (window visible, the Calls page the place, call notes on).
    void openCalls();
    bool callsPageIsShowing() const;

    QMainWindow* window() const { return window_; }
    CorvaneWindowView* view() const { return view_; }
    // Saves the window's frame at once (at quit).
    void saveFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    // The menu bar's menus are made apart from the window: they take its look by hand.
    void lendLookToMenus();
    void clearFocus();

    SettingsModel& model_;
    Models models_;
    DefaultsStore& defaults_;
    QPointer<QMenuBar> mainMenu_;
    std::optional<CallsPageHooks> calls_;
    QPointer<QMainWindow> window_;
    CorvaneWindowView* view_ = nullptr;
    std::unique_ptr<WindowFrameAutosave> frameAutosave_;
};

}  // namespace corvane
