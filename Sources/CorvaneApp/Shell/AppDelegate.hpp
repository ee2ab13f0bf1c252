#pragma once

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "CorvaneApp/ShellRules/SettingsPane.hpp"

namespace corvane {

class AgentsWidgets;
class HotkeyCenter;
class HotkeyGrabber;
class CorvaneCopy;
class ClipboardWidgetModel;
class PasteService;
class DesktopClipboard;
class CalendarParts;
class AppModel;
class DefaultsStore;
class DiagnosticsServices;
class OneOffCardHost;
class PanelWindowLayer;
class IslandController;
class WindowSystem;
class AppRuntime;
class CorvaneWindowController;
class FirstStepsModel;
class KeyMapTips;
class IslandClock;
class InstalledApplications;
class SettingsPageParts;
class MediaWidgetModel;
class ArtworkPictures;
class ShelfModel;
class ShelfPanelDropTarget;
class SoundParts;
class MprisPlayers;
class LinkHandOver;
class Moments;
class IslandDisplayPolicy;
class ScreenHub;
class IslandAppearance;
class ReduceMotion;
struct LaunchRequest;
struct MenuActions;
class SessionEndWatch;
class SettingsModel;
class Sounds;
class StatusItem;
struct StatusMenuState;
class SystemControlsModel;
class SystemControlsParts;
class TaskbarPresence;
class SetupParts;
class SetupStepParts;
class UpdaterModel;
class WidgetRegistry;
class DesktopPointer;
class WindowDragToIsland;
class WindowLayoutModel;
class WindowLayoutsMenu;
class WindowMover;

// The application's delegate: the one object that makes every long-lived model of the running
// application in a fixed order, wires them to each other and holds them until the process ends.
// It also answers a later launch (come forward, or take its links), a quit, and the last moment
// before the process ends. Main thread only; made once by the process entry after the
// QApplication.
class PowerSources;
class BatteryWidgetModel;
class SystemStatsWidgetModel;

class AppDelegate final : public QObject {
public:
    // Every part keeps its settings in `defaults`.
    explicit AppDelegate(DefaultsStore& defaults, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence. False when another instance of this mode already runs: the launch's
    // request was handed to it and this process should end without doing anything else.
    bool start();
    // After a launch that did not go on: the process's exit status, 0 when the running instance
    // confirmed the hand-over and 1 when it did not answer.
    int handOverStatus() const { return handOverStatus_; }
    // Whether a quit may go ahead now (it asks first while notes are being taken).
    bool confirmQuit();
    // The saves of the last moment, in order, then no more launches are taken. Runs once.
    void saveBeforeQuit();
    // A later launch without links: bring back the window the person used last, else the main
    // window.
    void showWindowOnRelaunch();
    // Links handed to the application, walked in the order given.
    void openLinks(const std::vector<std::string>& links);

    // Demo mode, read afresh on every call.
    static bool isDemoMode();

    // The menus' actions. The island, call notes and first-run setup add theirs (show or hide the
    // panel, the Calls page, the notes button, reading a recording, the setup guide) with their
    // models; until then those items are hidden or do nothing.
    void openSettings();
    void checkForUpdates();
    void seedDemo();
    void quit();
    void openWebsite();
    void openAllFeatures();
    void emailUs();
    void copyEmailAddress();

    // Opens settings on a page, revealing one setting when given.
    void openSettingsAt(SettingsPane pane, std::optional<SettingsAnchor> anchor);
    // The same by the names a notification or the island carries; an unknown name opens the window
    // where it was.
    void openSettingsNamed(const std::string& pane, const std::optional<std::string>& anchor);

    // The models, empty until the start-up sequence made them.
    AppModel* model() const;
    UpdaterModel* updater() const { return updater_.get(); }
    SettingsModel* settingsModel() const { return settingsModel_.get(); }
    CorvaneWindowController* appWindow() const { return appWindow_.get(); }
    StatusItem* statusItem() const { return statusItem_.get(); }
    QMenuBar* mainMenu() const { return mainMenu_; }
    LinkHandOver* handOver() const { return handOver_.get(); }
    Moments* moments() const { return moments_.get(); }
    ScreenHub* screenHub() const { return screenHub_.get(); }
    IslandDisplayPolicy* displayPolicy() const { return displayPolicy_.get(); }
    IslandAppearance* appearance() const { return appearance_.get(); }
    // The island's widgets and the shared models behind them, made at launch.
    const WidgetRegistry* widgetRegistry() const { return widgetRegistry_.get(); }
    FirstStepsModel* firstSteps() const { return firstSteps_.get(); }
    KeyMapTips* keyMapTips() const { return keyMapTips_.get(); }
    MediaWidgetModel* media() const { return media_.get(); }
    IslandController* island() const { return island_.get(); }
    // What every part that copies a text of its own is handed.
    CorvaneCopy* corvaneCopy() const { return copy_.get(); }
    WindowLayoutModel* windowLayouts() const { return windowLayouts_.get(); }

    // What the status menu shows when it opens.
    StatusMenuState statusMenuState() const;

private:
    // The stages of start(), in their order.
    bool claimOrHandOver(const std::vector<std::string>& arguments, const std::filesystem::path& launchSocket);
    void settleAsTheRunningInstance(const std::filesystem::path& launchSocket);
    void makeDiagnostics();
    void launchUsageCounts();
    void refreshHooks();
    void makeModels();
    void makeWidgets();
    void makeClipboardHistory();
    void settleFirstSteps(const std::vector<std::string>& arguments);
    void makeIsland();
    void makeShelfPanelDrops();
    void makeWindowLayouts();
    void makeSetup();
    void wireNotifications();
    void startInterface();
    void openWhatTheLaunchAsked(const std::vector<std::string>& arguments);
    void offerOneOffCards(const std::vector<std::string>& arguments);

    void installStatusItem();
    void installMainMenu();
    MenuActions menuActions();
    void handleLaunchRequest(const LaunchRequest& request);

    DefaultsStore& defaults_;
    std::unique_ptr<AppRuntime> runtime_;
    std::unique_ptr<TaskbarPresence> taskbar_;
    std::unique_ptr<SessionEndWatch> sessionEnd_;
    std::unique_ptr<LinkHandOver> handOver_;
    std::unique_ptr<Moments> moments_;
    std::unique_ptr<Sounds> sounds_;
    // The desktop's key grabs and the one hot-key center every shortcut registers with; they
    // outlive every model that registers.
    std::unique_ptr<HotkeyGrabber> hotkeyGrabber_;
    std::unique_ptr<HotkeyCenter> hotkeys_;
    std::unique_ptr<ScreenHub> screenHub_;
    std::unique_ptr<IslandDisplayPolicy> displayPolicy_;
    std::unique_ptr<IslandAppearance> appearance_;
    // The island's window system, its panel layer and the island itself, made after the models.
    std::unique_ptr<WindowSystem> islandWindows_;
    std::unique_ptr<PanelWindowLayer> panelLayer_;
    std::unique_ptr<IslandController> island_;
    std::unique_ptr<SetupStepParts> setupSteps_;
    std::unique_ptr<SetupParts> setup_;
    std::unique_ptr<AgentsWidgets> agentsWidgets_;
    std::unique_ptr<UpdaterModel> updater_;
    std::unique_ptr<SettingsModel> settingsModel_;
    std::unique_ptr<CorvaneWindowController> appWindow_;
    std::unique_ptr<StatusItem> statusItem_;
    // Usage counts and crash reports, inert until a collector and a crash address are configured.
    std::unique_ptr<DiagnosticsServices> diagnostics_;
    // The outage drill the launch asked for: the covered online clients and every reader of the
    // on-device model's availability (`hidesAppleIntelligence`) take it from here.
    PretendOutage outage_;
    // The island that shows the one-off cards; none until the island is made.
    OneOffCardHost* cardHost_ = nullptr;
    std::unique_ptr<ReduceMotion> reduceMotion_;
    std::unique_ptr<FirstStepsModel> firstSteps_;
    std::unique_ptr<KeyMapTips> keyMapTips_;
    std::unique_ptr<SystemControlsParts> systemControls_;
    // The event loop's clock, shared by the widget models that wait (media, clipboard, battery, stats).
    std::unique_ptr<IslandClock> clock_;
    // The now-playing model over the players on the session bus.
    std::unique_ptr<WindowSystem> mediaWindows_;
    std::unique_ptr<InstalledApplications> installedApplications_;
    std::unique_ptr<MprisPlayers> mediaPlayers_;
    std::unique_ptr<MediaWidgetModel> media_;
    // The tracks' pictures, shared by the media cards and the compact island.
    std::unique_ptr<ArtworkPictures> artworkPictures_;
    std::unique_ptr<WidgetRegistry> widgetRegistry_;
    // The desktop clipboard and the one way the program copies its own texts through it.
    std::unique_ptr<DesktopClipboard> clipboard_;
    std::unique_ptr<CorvaneCopy> copy_;
    // The clipboard history: its window connection and paste service, and the model, held
    // shared because the copier keeps it weakly.
    std::unique_ptr<WindowSystem> clipboardWindows_;
    std::unique_ptr<PasteService> pasteService_;
    std::shared_ptr<ClipboardWidgetModel> clipboardModel_;
    std::unique_ptr<CalendarParts> calendar_;
    // The Clipboard and Permissions pages, and the permission watch they share.
    std::unique_ptr<SettingsPageParts> settingsPages_;
    // The battery beside the notch and the system stats card, from launch on.
    std::unique_ptr<PowerSources> powerSources_;
    std::unique_ptr<BatteryWidgetModel> battery_;
    std::unique_ptr<SystemStatsWidgetModel> systemStats_;
    // The shelf over the workspace's tray folder.
    std::unique_ptr<ShelfModel> shelf_;
    // The open panel's drop handling, owned by the island controller.
    QPointer<ShelfPanelDropTarget> shelfPanelDrops_;
    // The sound output and the per-application mixer over the sound server.
    std::unique_ptr<SoundParts> sound_;
    // Window layouts: their own window connection and mover, the one model with its hot keys, the
    // tray submenu, and the strip under the island with the desktop pointer it listens to.
    std::unique_ptr<WindowSystem> layoutWindows_;
    std::unique_ptr<WindowMover> windowMover_;
    std::unique_ptr<WindowLayoutModel> windowLayouts_;
    std::unique_ptr<WindowLayoutsMenu> windowLayoutsMenu_;
    std::unique_ptr<DesktopPointer> layoutPointer_;
    std::unique_ptr<WindowDragToIsland> windowDrag_;
    QPointer<QMenuBar> mainMenu_;
    bool launched_ = false;
    int handOverStatus_ = 0;
    bool terminated_ = false;
};

}  // namespace corvane
