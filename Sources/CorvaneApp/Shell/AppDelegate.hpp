#pragma once

#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"

namespace corvane {

class LocalModelParts;

class AgentsParts;
class AppModel;
class AppRuntime;
class CallParts;
class CallNotesParts;
class CallsPageParts;
class NetworkAccess;
class RecordingParts;
class CorvaneCopy;
class CorvaneWindowController;
class DefaultsStore;
class DiagnosticsServices;
class DictationParts;
class FirstStepsModel;
class HoverTrace;
class IslandAppearance;
class IslandController;
class IslandDisplayPolicy;
class IslandParts;
class KeyMapTips;
class LinkHandOver;
class MediaWidgetModel;
class Moments;
class OwnerLogs;
class ScreenHub;
class ScreenParts;
class SessionEndWatch;
class SettingsModel;
class SettingsPageParts;
class SettingsPageViews;
class SettingsWindowParts;
class SetupParts;
class SharedParts;
class SpeechModelParts;
class StatusItem;
class UpdaterModel;
class WidgetParts;
class WidgetRegistry;
class WindowLayoutModel;
class WindowLayoutParts;
struct GeneralPageModels;
struct LaunchRequest;
struct MenuActions;
struct StatusMenuState;

// The application's delegate: the one object that makes every long-lived model of the running
// application in a fixed order, wires them to each other and holds them until the process ends.
// Each feature is one part, made in start order and handed what it needs of the others; the
// delegate only makes the parts and answers what they ask of the application. It also answers a later launch (come
// forward, or take its links), a quit, and the last moment before the process ends. Main thread only; made once by the
// process entry after the QApplication.

class AppDelegate final : public QObject {
public:
    // Every part keeps its settings in `defaults`; every diagnostic file writes behind `ownerLogs`,
    // which outlives the delegate.
    AppDelegate(DefaultsStore& defaults, const OwnerLogs& ownerLogs, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence. False when another instance of this mode already runs: the launch's
    // request was handed to it and this process should end without doing anything else.
    bool start();
    // After a launch that did not go on: the process's exit status, 0 when the running instance
    // confirmed the hand-over and 1 when it did not answer.
    int handOverStatus() const { return instance_.handOverStatus; }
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
    UpdaterModel* updater() const;
    SettingsModel* settingsModel() const;
    CorvaneWindowController* appWindow() const;
    StatusItem* statusItem() const { return menus_.statusItem.get(); }
    QMenuBar* mainMenu() const { return menus_.mainMenu; }
    LinkHandOver* handOver() const { return instance_.handOver.get(); }
    Moments* moments() const;
    ScreenHub* screenHub() const;
    IslandDisplayPolicy* displayPolicy() const;
    IslandAppearance* appearance() const;
    // The island's widgets and the shared models behind them, made at launch.
    const WidgetRegistry* widgetRegistry() const;
    FirstStepsModel* firstSteps() const;
    KeyMapTips* keyMapTips() const;
    MediaWidgetModel* media() const;
    IslandController* island() const;
    // What every part that copies a text of its own is handed.
    CorvaneCopy* corvaneCopy() const;
    WindowLayoutModel* windowLayouts() const;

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
    void makeSettingsWindow();
    std::vector<std::function<void(SettingsPageViews&)>> settingsPageViews();
    // The settings window's pages, one step each.
    std::function<void(SettingsPageViews&)> agentsPageView();
    std::function<void(SettingsPageViews&)> generalPageView();
    GeneralPageModels generalPageModels();
    std::function<void(SettingsPageViews&)> clipboardAndPermissionsPageViews();
    std::function<void(SettingsPageViews&)> voicePageView();
    std::function<void(SettingsPageViews&)> islandPageView();
    void makeWidgets();
    void makeIsland();
    void makeWindowLayouts();
    void makeSetup();
    void makeSpeechModels();
    void wireNotifications();
    void startInterface();
    void openWhatTheLaunchAsked(const std::vector<std::string>& arguments);
    void offerOneOffCards(const std::vector<std::string>& arguments);

    void installStatusItem();
    void installMainMenu();
    MenuActions menuActions();
    void handleLaunchRequest(const LaunchRequest& request);

    // This process as the running instance: whether the start-up ran, the exit status of a launch
    // handed to another instance, the watch of the desktop session's end, the listener of later
    // launches, and whether the last moment's saves ran.
    struct Instance {
        bool launched = false;
        int handOverStatus = 0;
        std::unique_ptr<SessionEndWatch> sessionEnd;
        std::unique_ptr<LinkHandOver> handOver;
        bool terminated = false;
    };
    // The outage drill the launch asked for: the covered online clients and every reader of the
    // on-device model's availability (`hidesLocalModel`) take it from here; and the one network
    // access of the program's HTTP clients, made once the drill is read.
    struct Network {
        PretendOutage outage;
        std::unique_ptr<NetworkAccess> access;
    };
    // The tray's status item and the main window's menu bar, over the menus' actions.
    struct Menus {
        std::unique_ptr<StatusItem> statusItem;
        QPointer<QMenuBar> mainMenu;
    };

    // The parts in start order; they go in the order the destructor gives.
    DefaultsStore& defaults_;
    const OwnerLogs& ownerLogs_;
    // The island's trace, switched by the settings' "HoverTrace" key; every part that notes gets it.
    std::unique_ptr<HoverTrace> trace_;
    Instance instance_;
    Network network_;
    // The one local model client; declared before its users so that it goes after them.
    std::unique_ptr<LocalModelParts> localModel_;
    // Usage counts and crash reports, inert until a collector and a crash address are configured.
    std::unique_ptr<DiagnosticsServices> diagnostics_;
    // The bridge server, the agent model over it and the demo sessions.
    std::unique_ptr<AppRuntime> runtime_;
    std::unique_ptr<SharedParts> shared_;
    std::unique_ptr<ScreenParts> screens_;
    std::unique_ptr<AgentsParts> agents_;
    // The update checks, the settings place, the taskbar entry and the main window's controller.
    std::unique_ptr<SettingsWindowParts> settingsWindow_;
    // The notes controller, before the widgets whose Calls tab it serves.
    std::unique_ptr<CallNotesParts> meetings_;
    std::unique_ptr<CallsPageParts> callsPage_;
    std::unique_ptr<WidgetParts> widgets_;
    // The call monitor over the sound widget's server connection, which the island shows.
    std::unique_ptr<CallParts> calls_;
    // The Clipboard and Permissions pages, and the permission watch they share.
    std::unique_ptr<SettingsPageParts> settingsPages_;
    std::unique_ptr<DictationParts> dictation_;
    std::unique_ptr<IslandParts> island_;
    std::unique_ptr<WindowLayoutParts> windowLayouts_;
    std::unique_ptr<SetupParts> setup_;
    std::unique_ptr<SpeechModelParts> speechModels_;
    // The recordings read into calls from the tray.
    std::unique_ptr<RecordingParts> recordings_;
    Menus menus_;
};

}  // namespace corvane
