#include "CorvaneApp/Shell/AppDelegate.hpp"

#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Feel/Ticks.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandController/IslandPointer.hpp"
#include "CorvaneApp/IslandModel/BackgroundCursor.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandAppearance.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "CorvaneApp/IslandSelfCheck/IslandSelfCheck.hpp"
#include "CorvaneApp/MainWindow/CorvaneWindowController.hpp"
#include "CorvaneApp/Meetings/CallDiagnostics.hpp"
#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/RecordingImporter/RecordingImporter.hpp"
#include "CorvaneApp/Onboarding/FirstRunRules/FirstRunChain.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"
#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Services/LanguageRules/AppLanguage.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "CorvaneApp/Settings/Pages/Agents/AgentsPage.hpp"
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "CorvaneApp/Settings/Pages/Island/IslandPage.hpp"
#include "CorvaneApp/Settings/Pages/Voice/DictationPane.hpp"
#include "CorvaneApp/Settings/PermissionWatch/PermissionWatch.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "CorvaneApp/Settings/SettingsRules/IslandTexts.hpp"
#include "CorvaneApp/Shell/AgentsParts.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Shell/AppRuntime.hpp"
#include "CorvaneApp/Shell/BatteryStatsParts.hpp"
#include "CorvaneApp/Shell/CalendarParts.hpp"
#include "CorvaneApp/Shell/CallNotesParts.hpp"
#include "CorvaneApp/Shell/CallParts.hpp"
#include "CorvaneApp/Shell/CallsPageParts.hpp"
#include "CorvaneApp/Shell/ClipboardParts.hpp"
#include "CorvaneApp/Shell/DiagnosticsServices.hpp"
#include "CorvaneApp/Shell/DictationParts.hpp"
#include "CorvaneApp/Shell/DropWorkParts.hpp"
#include "CorvaneApp/Shell/FirstStepsParts.hpp"
#include "CorvaneApp/Shell/IslandParts.hpp"
#include "CorvaneApp/Shell/KeyMapParts.hpp"
#include "CorvaneApp/Shell/LaunchUpkeep.hpp"
#include "CorvaneApp/Shell/LinkHandOver.hpp"
#include "CorvaneApp/Shell/LocalModelParts.hpp"
#include "CorvaneApp/Shell/MediaParts.hpp"
#include "CorvaneApp/Shell/NetworkAccess.hpp"
#include "CorvaneApp/Shell/RecordingParts.hpp"
#include "CorvaneApp/Shell/ScreenParts.hpp"
#include "CorvaneApp/Shell/SettingsPageParts.hpp"
#include "CorvaneApp/Shell/SettingsWindowParts.hpp"
#include "CorvaneApp/Shell/SetupParts.hpp"
#include "CorvaneApp/Shell/SetupStepParts.hpp"
#include "CorvaneApp/Shell/SharedParts.hpp"
#include "CorvaneApp/Shell/ShelfParts.hpp"
#include "CorvaneApp/Shell/SoundParts.hpp"
#include "CorvaneApp/Shell/SpeechModelParts.hpp"
#include "CorvaneApp/Shell/StatusItem.hpp"
#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "CorvaneApp/Shell/SystemControlsParts.hpp"
#include "CorvaneApp/Shell/TrayMark.hpp"
#include "CorvaneApp/Shell/WidgetParts.hpp"
#include "CorvaneApp/Shell/WindowLayoutParts.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelChoices.hpp"
#include "CorvaneApp/SpeechModels/SpeechModelDownload.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidget.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsModel.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/KeyMap/KeyMapTips.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaSectionView.hpp"
#include "CorvaneApp/Widgets/Repository/RepositoryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfPanelDropTarget.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfWidget.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidget.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetToggle.hpp"
#include "CorvaneApp/WindowLayouts/WindowDragToIsland.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutModel.hpp"
#include "CorvaneApp/WindowLayouts/WindowLayoutsMenu.hpp"
#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "Foundation/Locations.hpp"
#include "Foundation/Log.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Applications/ProcessApplication.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Platform/Hotkeys/HotkeyGrabber.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/PowerSources/PowerSources.hpp"
#include "Platform/SessionEnd/SessionEndWatch.hpp"
#include "Platform/Speech/SpeechEngine.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/Windows/FrontApplication.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Socket/SocketPath.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

void openAddress(const std::string& address) { QDesktopServices::openUrl(QUrl(QString::fromStdString(address))); }

// The widgets' switches as the diagnostics report names them, in its order. The agents widget
// reads as its switch on the island page does: on while no agent is connected yet.
std::vector<DiagnosticsReport::WidgetState> reportedWidgetStates(AgentsWidgets* agents, WidgetParts* parts) {
    SoundParts* sound = parts ? &parts->sound() : nullptr;
    const bool agentsOn =
        agents && islandTexts::agentsSwitchReads(agents->agentsWidget().isEnabled(),
                                                 std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(
                                                     agents->agentsWidget().basis().value));
    const std::vector<bool> states = {agentsOn,
                                      parts && parts->media().model().isEnabled(),
                                      sound && sound->widgetModel().isEnabled(),
                                      sound && sound->appVolume().isEnabled(),
                                      parts && parts->calendar().model().isEnabled(),
                                      parts && parts->batteryStats().battery().isEnabled(),
                                      parts && parts->batteryStats().systemStats().isEnabled(),
                                      agents && agents->repositories().isEnabled(),
                                      parts && parts->clipboard().model().isEnabled()};
    std::vector<DiagnosticsReport::WidgetState> widgets;
    const auto& names = GeneralTexts::reportedWidgetNames();
    for (size_t i = 0; i < names.size(); ++i) widgets.push_back({std::string(names[i]), states[i]});
    return widgets;
}

// The Voice page's reads of the call listeners and its preparing of a call's language, both off
// the main thread.
void addCallLanguageReads(DictationPane::Services& page, SpeechEngine& speech) {
    SpeechEngine* engine = &speech;
    page.readCallListeners = [engine](QObject* context, std::function<void(CallListeners)> done) {
        BlockingWork::run(
            context, [engine] { return CallListeners::current(*engine); },
            [done](CallListeners listeners) { done(std::move(listeners)); });
    };
    page.prepareCallLanguage = [engine](const std::string& identifier, std::function<void(bool)> done) {
        BlockingWork::run(
            nullptr,
            [engine, identifier] {
                const auto listener = CallListening::resolved(*engine, identifier);
                if (!listener) return false;
                CallListening::prepare(*engine, *listener);
                return true;
            },
            [done](bool found) { done(found); });
    };
    page.modelReads = [](const std::string& identifier) { return CallNotesWriter::canRead(identifier); };
}

// The island page's switches over the widgets' running models.
void addIslandPageModels(IslandPage::Services& page, WidgetParts* parts, AgentsWidgets* agentsWidgets) {
    if (parts) {
        page.media = &parts->media().model();
        page.sound = &parts->sound().widgetModel();
        page.appVolume = &parts->sound().appVolume();
        page.calendar = &parts->calendar().model();
        page.battery = &parts->batteryStats().battery();
        page.system = &parts->batteryStats().systemStats();
        page.shelf = &parts->shelf().model();
        page.controls = &parts->systemControls().model();
    }
    if (agentsWidgets) {
        page.agents = &agentsWidgets->agentsWidget();
        page.repository = &agentsWidgets->repositories();
        page.usageConnection = &agentsWidgets->usage();
    }
}

}  // namespace

AppDelegate::AppDelegate(DefaultsStore& defaults, const OwnerLogs& ownerLogs, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      ownerLogs_(ownerLogs),
      trace_(std::make_unique<HoverTrace>(ownerLogs_, &defaults_)) {}

AppDelegate::~AppDelegate() {
    // Setup goes before the island that draws it; the island before every model it listens to.
    setup_.reset();
    island_.reset();
    // The views and menus go before the models they show; window layouts after the tray menu that
    // holds their submenu.
    menus_.statusItem.reset();
    windowLayouts_.reset();
    if (settingsWindow_) settingsWindow_->closeWindow();
    settingsPages_.reset();
    if (meetings_) meetings_->setLocalModel(nullptr, false);
    dictation_.reset();
    delete menus_.mainMenu.data();
    instance_.handOver.reset();
    // The call monitor reads the sound widget's server connection: it goes before the widgets.
    calls_.reset();
    // The widgets put the mixer's holds back first, while the sound server still hears us.
    widgets_.reset();
    callsPage_.reset();
    settingsWindow_.reset();
    agents_.reset();
    // The bridge server stops with the runtime, handing back every gate it still holds.
    runtime_.reset();
    diagnostics_.reset();
    screens_.reset();
    shared_.reset();
    instance_.sessionEnd.reset();
}

bool AppDelegate::isDemoMode() { return LaunchOptions::isDemoMode(); }

UpdaterModel* AppDelegate::updater() const { return settingsWindow_ ? &settingsWindow_->updater() : nullptr; }

SettingsModel* AppDelegate::settingsModel() const { return settingsWindow_ ? &settingsWindow_->settings() : nullptr; }

CorvaneWindowController* AppDelegate::appWindow() const {
    return settingsWindow_ ? settingsWindow_->window() : nullptr;
}

AppModel* AppDelegate::model() const { return runtime_ ? &runtime_->model() : nullptr; }
Moments* AppDelegate::moments() const { return shared_ ? &shared_->moments() : nullptr; }
ScreenHub* AppDelegate::screenHub() const { return screens_ ? &screens_->hub() : nullptr; }
IslandDisplayPolicy* AppDelegate::displayPolicy() const { return screens_ ? &screens_->displayPolicy() : nullptr; }
IslandAppearance* AppDelegate::appearance() const { return screens_ ? &screens_->appearance() : nullptr; }
const WidgetRegistry* AppDelegate::widgetRegistry() const { return widgets_ ? &widgets_->registry() : nullptr; }
FirstStepsModel* AppDelegate::firstSteps() const { return widgets_ ? &widgets_->firstSteps().model() : nullptr; }
KeyMapTips* AppDelegate::keyMapTips() const { return widgets_ ? &widgets_->keyMap().tips() : nullptr; }
MediaWidgetModel* AppDelegate::media() const { return widgets_ ? &widgets_->media().model() : nullptr; }
IslandController* AppDelegate::island() const { return island_ ? &island_->controller() : nullptr; }
CorvaneCopy* AppDelegate::corvaneCopy() const { return shared_ ? &shared_->copy() : nullptr; }
WindowLayoutModel* AppDelegate::windowLayouts() const { return windowLayouts_ ? &windowLayouts_->model() : nullptr; }

bool AppDelegate::start() {
    if (instance_.launched) return true;
    instance_.launched = true;
    // A gallery launch draws canned states and does nothing else: no lock, socket, hooks or
    // models, and so nothing of the person's is read, written or saved at the end.
    std::vector<std::string> processArguments;
    for (const QString& argument : QCoreApplication::arguments()) processArguments.push_back(argument.toStdString());
    if (const auto gallery = StateGallery::requested(processArguments)) {
        StateGallery::run(*gallery, trace_.get());
        return true;
    }
    const std::vector<std::string> arguments = LaunchOptions::arguments();
    const std::filesystem::path launchSocket = LinkHandOver::pathFor(SocketPath::listening(isDemoMode()));
    if (!claimOrHandOver(arguments, launchSocket)) return false;
    settleAsTheRunningInstance(launchSocket);
    // The outage drill is read once and holds for the whole run.
    network_.outage = PretendOutage::fromArguments(arguments);
    network_.access = std::make_unique<NetworkAccess>(network_.outage);
    makeDiagnostics();
    const bool backgroundCursor = BackgroundCursor::enable();
    trace_->note([backgroundCursor] {
        return std::string(backgroundCursor ? "background cursor enabled" : "background cursor unavailable");
    });
    // The hooks are current before the bridge listens.
    refreshHooks();
    launchUsageCounts();
    // The bridge server on this mode's socket, the agent model over it, and the demo sessions.
    runtime_->start(defaults_);
    if (AppModel* agents = model()) agents->setUsageCounts(&diagnostics_->usage());
    makeModels();
    // The island reads the widgets on every render: they exist before it does.
    makeWidgets();
    makeIsland();
    makeWindowLayouts();
    makeSpeechModels();
    makeSetup();
    CallNotesParts* notes = meetings_.get();
    recordings_ = std::make_unique<RecordingParts>(
        defaults_, ownerLogs_,
        [notes](RecordingReader::Services& services, std::function<void(const std::string&)> log) {
            if (notes) notes->giveReaderNotes(services, std::move(log));
        });
    if (meetings_) meetings_->setImporter(&recordings_->importer());
    wireNotifications();
    startInterface();
    // The shortcut map's tips settle once per settings file; "--try-these" starts the first-steps
    // list afresh.
    widgets_->keyMap().settle();
    widgets_->firstSteps().settle(arguments, isDemoMode());
    openWhatTheLaunchAsked(arguments);
    offerOneOffCards(arguments);
    return true;
}

// One running application per user and mode. A later launch hands what it was given to the
// running one and ends before touching any folder, hook or state file.
bool AppDelegate::claimOrHandOver(const std::vector<std::string>& arguments,
                                  const std::filesystem::path& launchSocket) {
    runtime_ = AppRuntime::claim();
    if (runtime_) return true;
    LaunchRequest request = LaunchRequest::fromArguments(arguments);
    if (LinkHandOver::send(launchSocket, request)) {
        Log::app().notice("handed this launch to the running Corvane");
    } else {
        Log::app().error("the running Corvane did not answer this launch");
        instance_.handOverStatus = 1;
    }
    return false;
}

// This process is the running instance: it names its desktop entry, quits without asking when the
// desktop session ends, and takes the later launches.
void AppDelegate::settleAsTheRunningInstance(const std::filesystem::path& launchSocket) {
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    // A quit while the session ends (log out, shut down) never stops to ask.
    instance_.sessionEnd = QuitQuestion::watchSessionEnd();
    instance_.handOver = std::make_unique<LinkHandOver>();
    instance_.handOver->listen(launchSocket, [this](const LaunchRequest& request) { handleLaunchRequest(request); });
}

// Crash reports start early, so that the rest of the launch is covered; a demo run starts neither
// diagnostic.
void AppDelegate::makeDiagnostics() {
    diagnostics_ = std::make_unique<DiagnosticsServices>(defaults_, *network_.access);
    if (!isDemoMode()) diagnostics_->launchCrashReports();
}

// After the hook tool is staged. The day's summary reads the widgets and agents as they are then.
void AppDelegate::launchUsageCounts() {
    if (isDemoMode()) return;
    QPointer<AppDelegate> self(this);
    diagnostics_->launchUsageCounts([self]() -> std::optional<UsageEvent> {
        if (!self) return std::nullopt;
        std::int64_t widgetsOn = 0;
        if (self->widgets_)
            for (const auto& widget : self->widgets_->registry().widgets())
                if (widget->isEnabled()) ++widgetsOn;
        const std::int64_t agentsConnected =
            self->agents_ && self->agents_->widgets()
                ? static_cast<std::int64_t>(self->agents_->widgets()->agentsWidget().connection().connected.size())
                : 0;
        const bool callNotes = Defaults::boolValue(self->defaults_, "meetings.enabled", true);
        return UsageEvent::dayActive(widgetsOn, agentsConnected, false, callNotes,
                                     self->diagnostics_->crashes().isEnabled());
    });
}

// The former identity, then the hook tool and the agents' hooks.
void AppDelegate::refreshHooks() {
    LaunchUpkeep::Places places = LaunchUpkeep::Places::standard();
    places.defaults = &defaults_;
    LaunchUpkeep::migrateFromLegacyIdentity(places);
    // A drill of failing online services is announced right after the identity migration.
    DiagnosticLog meetings = CallDiagnostics::writer(ownerLogs_, CallDiagnostics::file());
    network_.outage.announce([&meetings](const std::string& line) { meetings.write(line); });
    LaunchUpkeep::refreshStagedHook(places);
    LaunchUpkeep::upgradeInstalledHooks(places);
}

// What every feature is handed, the island's screens and look, the agents' parts, then the settings
// and the main window.
void AppDelegate::makeModels() {
    shared_ = std::make_unique<SharedParts>(defaults_, ownerLogs_, *trace_);
    screens_ = std::make_unique<ScreenParts>(defaults_);
    agents_ = std::make_unique<AgentsParts>(AgentsParts::Hooks{model(), &defaults_, &screens_->appearance(),
                                                               &shared_->hotkeys(), &shared_->moments(),
                                                               &diagnostics_->usage()});
    makeSettingsWindow();
}

// The settings place, the software-update model (Linux has no update framework: it reports itself
// unavailable) and the main window's controller; the window itself is made when first shown, on the
// island's screen.
void AppDelegate::makeSettingsWindow() {
    SettingsWindowParts::Hooks hooks;
    hooks.defaults = &defaults_;
    // The project folders are the working folders of the sessions, in the order the sessions are shown.
    QPointer<AppDelegate> self(this);
    hooks.projectRoots = [self]() {
        std::vector<std::string> roots;
        if (!self || !self->model()) return roots;
        for (const auto& session : self->model()->state().ordered())
            if (session.cwd) roots.push_back(*session.cwd);
        return roots;
    };
    hooks.usageAlerts = &runtime_->model().usageAlerts();
    hooks.displayPolicy = &screens_->displayPolicy();
    hooks.usage = &diagnostics_->usage();
    DefaultsStore& defaults = defaults_;
    hooks.searchAvailability = [&defaults] {
        SettingsAvailability available;
        available.callNotesOn = Defaults::boolValue(defaults, "meetings.enabled", true);
        // General shows both switches whether or not this build has somewhere to send to (the
        // answer is kept for when it has), so the search finds them wherever the page shows them.
        available.crashReportsAvailable = true;
        available.usageCountsAvailable = true;
        return available;
    };
    if (AgentsWidgets* agentsWidgets = agents_->widgets())
        hooks.hookStatusChanged = [agentsWidgets] { agentsWidgets->hookStatusChanged(); };
    // The rules read the agent model's running gate log and edit it through the model.
    if (AppModel* agents = model()) {
        QPointer<AppModel> running(agents);
        SettingsModel::GateLogAccess gates;
        gates.read = [running] { return running ? running->gateLog() : GateLog{}; };
        gates.removeWhere = [running](const std::function<bool(const GateRecord&)>& drop) {
            if (running) running->removeGateRecords(drop);
        };
        gates.clear = [running] {
            if (running) running->clearGateLog();
        };
        gates.watch = [running](QObject* context, std::function<void()> changed) {
            if (running) QObject::connect(running.data(), &AppModel::gateRecorded, context, std::move(changed));
        };
        hooks.gateLog = std::move(gates);
    }
    hooks.reduceMotion = &shared_->motion();
    hooks.pageViews = settingsPageViews();
    settingsWindow_ = std::make_unique<SettingsWindowParts>(std::move(hooks));
    // The notes controller makes the Calls page's model, handed to the main window before its view
    // is first built.
    meetings_ = std::make_unique<CallNotesParts>(
        CallNotesParts::Hooks{&defaults_, &ownerLogs_, &shared_->notifications(), &shared_->clock(), &shared_->copy(),
                              &diagnostics_->usage(), &network_.access->covered()});
    callsPage_ = std::make_unique<CallsPageParts>(CallsPageParts::Hooks{
        &shared_->clock(), &shared_->copy(), settingsWindow_.get(), &shared_->motion(), meetings_.get()});
}

// The pages' views in the window's order: the Agents page, the General page, the Clipboard and
// Permissions pages, the Voice page and the island's page.
std::vector<std::function<void(SettingsPageViews&)>> AppDelegate::settingsPageViews() {
    std::vector<std::function<void(SettingsPageViews&)>> views;
    views.push_back(agentsPageView());
    views.push_back(generalPageView());
    views.push_back(clipboardAndPermissionsPageViews());
    views.push_back(voicePageView());
    views.push_back(islandPageView());
    return views;
}

// The Agents page over the agents widget and the usage alerts.
std::function<void(SettingsPageViews&)> AppDelegate::agentsPageView() {
    AgentsWidgets* agents = agents_->widgets();
    AgentsPageModels agentsPage;
    agentsPage.defaults = &defaults_;
    agentsPage.agents = agents ? &agents->agentsWidget() : nullptr;
    agentsPage.usageAlerts = model() ? &model()->usageAlerts() : nullptr;
    agentsPage.hotkeys = &shared_->hotkeys();
    agentsPage.files.open = [](const std::filesystem::path& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    };
    agentsPage.files.reveal = [](const std::filesystem::path& path) { FileReveal::reveal(path); };
    return [agentsPage](SettingsPageViews& pages) { registerAgentsPage(pages, agentsPage); };
}

// The General page: the models it reads are looked up when the page is built, since the widgets
// are made after the window's controller.
std::function<void(SettingsPageViews&)> AppDelegate::generalPageView() {
    return [self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        if (!self) return;
        registerGeneralPage(views, self->generalPageModels());
    };
}

GeneralPageModels AppDelegate::generalPageModels() {
    QPointer<AppDelegate> self(this);
    GeneralPageModels general;
    general.defaults = &defaults_;
    general.updater = &settingsWindow_->updater();
    general.crashes = diagnostics_ ? &diagnostics_->crashes() : nullptr;
    general.usage = diagnostics_ ? &diagnostics_->usage() : nullptr;
    general.watch = settingsPages_ ? &settingsPages_->watch() : nullptr;
    general.widgetStates = [self]() -> std::vector<DiagnosticsReport::WidgetState> {
        if (!self) return {};
        return reportedWidgetStates(self->agents_ ? self->agents_->widgets() : nullptr, self->widgets_.get());
    };
    general.copy = [self](const std::string& text) {
        if (self && self->shared_) self->shared_->copy().put(text);
    };
    IslandDisplayPolicy* policy = &screens_->displayPolicy();
    general.idleChoiceApplies = [policy] {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const auto island = IslandScreenChoice::target(screens, policy->settings());
        return island && screens[*island].islandMetrics().isStandIn;
    };
    general.canSeeFullScreen = [] { return true; };
    general.restart = [self] {
        LanguageRow::startRelaunch();
        if (self) self->quit();
    };
    general.runningLanguage = [] {
        const auto languages = AppLanguages::argumentLanguages();
        return languages.empty() ? std::string("en") : languages.front();
    };
    general.desktopLanguages = [] { return AppLanguages::desktopLanguages(); };
    general.trackpadFeedback = ticks::hapticsSupported();
    if (InstallLayout::isInstalled()) general.appId = "corvane";
    if (diagnostics_) general.changeNotifiers = {&diagnostics_->usage(), &diagnostics_->crashes()};
    general.changeNotifiers.push_back(&settingsWindow_->updater());
    return general;
}

// The Clipboard and Permissions pages over the one permission watch.
std::function<void(SettingsPageViews&)> AppDelegate::clipboardAndPermissionsPageViews() {
    return [self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        if (self && self->settingsPages_) self->settingsPages_->registerWith(views);
    };
}

// The Whisper models: fetched only when the person asks, from the hub the environment names
// (HF_ENDPOINT, as the hub's own clients read it) when that is a secure address.
void AppDelegate::makeSpeechModels() {
    speechModels_ = std::make_unique<SpeechModelParts>(network_.access->covered(), ownerLogs_, defaults_);
}

// The Voice page over the dictation model, the local model's layer and the speech engine.
std::function<void(SettingsPageViews&)> AppDelegate::voicePageView() {
    return [self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        registerVoicePage(views, [self]() -> DictationPane::Services {
            DictationPane::Services page;
            if (!self || !self->dictation_) return page;
            page.dictation = &self->dictation_->voicePage();
            page.defaults = &self->defaults_;
            page.watch = self->settingsPages_ ? &self->settingsPages_->watch() : nullptr;
            page.hasNotesService = VoicePageRules::namesNotesService(InstallLayout::infoValue("CVNotesServiceAddress"));
            addCallLanguageReads(page, self->dictation_->speech());
            page.speechModels = self->speechModels_ ? &self->speechModels_->choices() : nullptr;
            return page;
        });
    };
}

// "The notch": the island's look, the widgets' switches, keep awake and window layouts over the
// running models, with the island's own picture of itself (none once the island is gone).
std::function<void(SettingsPageViews&)> AppDelegate::islandPageView() {
    return [self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        registerIslandPage(views, [self]() -> IslandPage::Services {
            IslandPage::Services page;
            if (!self) return page;
            page.defaults = &self->defaults_;
            page.appearance = &self->screens_->appearance();
            IslandDisplayPolicy* policy = &self->screens_->displayPolicy();
            page.screenWidth = [policy]() -> double {
                const std::vector<ScreenFacts> screens = ScreenFacts::current();
                const auto island = IslandScreenChoice::notched(
                    screens, policy ? policy->settings() : IslandDisplaySettings{}, ScreenFacts::mainIndex(screens));
                return island ? screens[*island].frame.width : 1920;
            };
            page.widthAdvice = [self, policy]() -> std::optional<std::string> {
                if (!self || !self->screens_ || !self->widgets_) return std::nullopt;
                const std::vector<ScreenFacts> screens = ScreenFacts::current();
                const auto island = IslandScreenChoice::notched(
                    screens, policy ? policy->settings() : IslandDisplaySettings{}, ScreenFacts::mainIndex(screens));
                if (!island) return std::nullopt;
                const bool battery = self->widgets_->batteryStats().battery().isEnabled();
                AgentsWidgets* widgets = self->agents_ ? self->agents_->widgets() : nullptr;
                AgentsWidgetModel* agents = widgets ? &widgets->agentsWidget() : nullptr;
                const bool agentsTab =
                    agents && (agents->isEnabled() ||
                               std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(agents->basis().value));
                return self->screens_->appearance().widthAdvice(battery, agentsTab, screens[*island].frame.width,
                                                                screens[*island].islandMetrics().notchWidth);
            };
            addIslandPageModels(page, self->widgets_.get(), self->agents_ ? self->agents_->widgets() : nullptr);
            if (self->windowLayouts_) page.layouts = &self->windowLayouts_->model();
            page.hotkeys = &self->shared_->hotkeys();
            if (self->diagnostics_) page.usage = &self->diagnostics_->usage();
            page.preview = [self](QWidget* parent) -> QWidget* {
                return self && self->island_ ? self->island_->controller().preview(parent) : nullptr;
            };
            page.revealFolder = [](const std::filesystem::path& folder) { FileReveal::reveal(folder); };
            return page;
        });
    };
}

// The widgets' parts in their order, then the Clipboard and Permissions pages over their models;
// dictation is not built yet.
void AppDelegate::makeWidgets() {
    QPointer<AppDelegate> self(this);
    WidgetParts::Hooks hooks;
    hooks.calls = &meetings_->callsTab();
    hooks.network = &network_.access->plain();
    hooks.defaults = &defaults_;
    hooks.shared = shared_.get();
    hooks.agents = agents_->widgets();
    hooks.usage = &diagnostics_->usage();
    hooks.openSettingsAt = [self](SettingsPane pane, std::optional<SettingsAnchor> anchor) {
        if (self) self->openSettingsAt(pane, anchor);
    };
    hooks.dropState = [self]() -> IslandDropState* {
        return self && self->island_ ? &self->island_->controller().uiState().drop() : nullptr;
    };
    widgets_ = std::make_unique<WidgetParts>(std::move(hooks));
    // The one local model client, handed to dictation's tidy-up, the call notes and the setup.
    localModel_ = std::make_unique<LocalModelParts>(network_.access->plain(), defaults_);
    // Dictation after the clipboard; it starts with the interface.
    DictationParts::Hooks dictation;
    dictation.defaults = &defaults_;
    dictation.ownerLogs = &ownerLogs_;
    dictation.notifications = &shared_->notifications();
    dictation.drillHidesModel = network_.outage.hidesLocalModel;
    dictation.copy = &shared_->copy();
    dictation.localModel = &localModel_->model();
    dictation.openPermissions = [self] {
        if (self) self->openSettingsAt(SettingsPane::permissions, SettingsAnchor::permissionAccessibility);
    };
    dictation.openInput = [self] {
        if (self) self->openSettingsAt(SettingsPane::voice, SettingsAnchor::microphoneInput);
    };
    dictation.openLanguage = [self] {
        if (self) self->openSettingsAt(SettingsPane::voice, SettingsAnchor::language);
    };
    dictation.devices = &widgets_->sound().devices();
    dictation.media = &widgets_->media().model();
    dictation.syntheticKeys = shared_->syntheticKeys();
    dictation_ = std::make_unique<DictationParts>(dictation);
    // Call notes are written with the same local model client as dictation's tidy-up.
    meetings_->setLocalModel(&localModel_->model(), network_.outage.hidesLocalModel);
    SettingsPageParts::Hooks pages;
    pages.dictation = &dictation_->permissions();
    pages.defaults = &defaults_;
    pages.clipboard = &widgets_->clipboard().model();
    pages.calendar = &widgets_->calendar().model();
    pages.applications = &shared_->installed();
    pages.hotkeys = &shared_->hotkeys();
    pages.reveal = [self](SettingsAnchor anchor) {
        if (self) self->openSettingsAt(pane(anchor), anchor);
    };
    settingsPages_ = std::make_unique<SettingsPageParts>(std::move(pages));
    // The call monitor; it starts with the island, once the notes controller hears its changes.
    calls_ = std::make_unique<CallParts>(
        CallParts::Hooks{&defaults_, &widgets_->sound().devices(), &shared_->installed(), &shared_->clock()});
}

// The island over every widget; the one-off cards are shown on it from now on.
void AppDelegate::makeIsland() {
    QPointer<AppDelegate> self(this);
    IslandParts::Hooks hooks;
    hooks.model = model();
    hooks.defaults = &defaults_;
    hooks.shared = shared_.get();
    hooks.screens = screens_.get();
    hooks.widgets = widgets_.get();
    hooks.agents = agents_->widgets();
    hooks.usage = &diagnostics_->usage();
    hooks.crashes = &diagnostics_->crashes();
    hooks.calls = calls_ ? &calls_->monitor() : nullptr;
    hooks.callNotes = meetings_.get();
    hooks.dictation = dictation_ ? &dictation_->island() : nullptr;
    hooks.notesBanner = &meetings_->makeBanner(localModel_ ? &localModel_->model() : nullptr,
                                               network_.outage.hidesLocalModel, &shared_->copy());
    hooks.openSettings = [self] {
        if (self) self->openSettings();
    };
    hooks.openSettingsNamed = [self](const std::string& pane, const std::optional<std::string>& anchor) {
        if (self) self->openSettingsNamed(pane, anchor);
    };
    island_ = std::make_unique<IslandParts>(std::move(hooks));
    // A screenshot's selection starts once the island is out of the way.
    QPointer<IslandController> island(&island_->controller());
    if (widgets_)
        widgets_->systemControls().model().clearScreen =
            [island](std::function<void()> ready) -> std::shared_ptr<void> {
            if (island) return island->clearScreen(std::move(ready));
            ready();
            return nullptr;
        };
    // The notes controller hears every call change, and is started before the monitor reports one.
    if (calls_) {
        meetings_->connect(calls_->monitor(), calls_->windows(), &shared_->installed(), &widgets_->calendar().model(),
                           &island_->controller());
        meetings_->connectSides(widgets_->sound().devices(), calls_->monitor());
        meetings_->setLiveWindow(displayPolicy(), island_->layer(), &shared_->motion());
        meetings_->start();
        calls_->monitor().start();
    }
}

// The window-layout model registers its hot keys, then the strip under the island starts hearing
// the desktop's drags. The tray submenu is made with the status item.
void AppDelegate::makeWindowLayouts() {
    QPointer<AppDelegate> self(this);
    WindowLayoutParts::Hooks hooks;
    hooks.defaults = &defaults_;
    hooks.hotkeys = &shared_->hotkeys();
    hooks.layer = island_->layer();
    hooks.displayPolicy = &screens_->displayPolicy();
    hooks.reduceMotion = shared_->reduceMotion();
    hooks.trace = trace_.get();
    hooks.openSettings = [self] {
        if (self) self->openSettingsAt(SettingsPane::appearance, SettingsAnchor::windowLayouts);
    };
    windowLayouts_ = std::make_unique<WindowLayoutParts>(std::move(hooks));
}

// First-run setup's one model, its window and the island's setup panel, kept for the whole run.
void AppDelegate::makeSetup() {
    SetupParts::Hooks hooks;
    hooks.defaults = &defaults_;
    hooks.settings = &settingsWindow_->settings();
    hooks.usage = &diagnostics_->usage();
    hooks.crashes = &diagnostics_->crashes();
    hooks.watch = &settingsPages_->watch();
    hooks.island = &island_->controller();
    hooks.taskbar = &settingsWindow_->taskbar();
    hooks.displayPolicy = &screens_->displayPolicy();
    hooks.firstSteps = &widgets_->firstSteps().model();
    hooks.calendar = &widgets_->calendar().model();
    hooks.reduceMotion = shared_->reduceMotion();
    hooks.drillHidesModel = network_.outage.hidesLocalModel;
    hooks.localModel = localModel_ ? &localModel_->model() : nullptr;
    hooks.openLocalModelAddress = [self = QPointer<AppDelegate>(this)] {
        if (self) self->openSettingsAt(SettingsPane::voice, SettingsAnchor::localModel);
    };
    SetupStepServices steps;
    steps.settings = &settingsWindow_->settings();
    steps.agentsWidget = agents_->widgets() ? &agents_->widgets()->agentsWidget() : nullptr;
    steps.defaults = &defaults_;
    steps.usage = &diagnostics_->usage();
    steps.crashReporter = &diagnostics_->crashes();
    steps.permissionWatch = hooks.watch;
    steps.reduceMotion = &shared_->motion();
    steps.isPackaged = [] { return InstallLayout::isInstalled(); };
    steps.reveal = [](const std::filesystem::path& path) { FileReveal::reveal(path); };
    steps.language = [] { return l10n::currentLanguage(); };
    steps.speechModels = speechModels_ ? &speechModels_->choices() : nullptr;
    hooks.stepParts = std::make_shared<const SetupStepParts>(std::move(steps), &widgets_->calendar().model(),
                                                             &widgets_->clipboard().model(),
                                                             dictation_ ? &dictation_->model() : nullptr);
    hooks.steps = hooks.stepParts->factory();
    setup_ = std::make_unique<SetupParts>(std::move(hooks));
    connect(&screens_->hub(), &ScreenHub::screenParametersChanged, this, [self = QPointer<AppDelegate>(this)] {
        if (self && self->setup_) self->setup_->screenParametersChanged();
    });
}

// The update checks, then the icon, the tray item and the menu bar.
void AppDelegate::startInterface() {
    settingsWindow_->updater().start();
    dictation_->model().start();
    QApplication::setWindowIcon(TrayMark::applicationIcon());
    installStatusItem();
    installMainMenu();
}

void AppDelegate::openWhatTheLaunchAsked(const std::vector<std::string>& arguments) {
    if (locations::environment("CORVANE_OPEN_SETTINGS") || LaunchOptions::contains(arguments, "--settings")) {
        settingsWindow_->settings().setShowsCalls(false);
        appWindow()->present();
    }

    // Links this launch was started with arrive after the launch, as they would from outside.
    LaunchRequest own = LaunchRequest::fromArguments(arguments);
    if (!own.links.empty()) {
        QPointer<AppDelegate> self(this);
        QTimer::singleShot(0, this, [self, links = own.links] {
            if (self) self->openLinks(links);
        });
    }
}

// Last: what's new, then the two consent questions, one card at a time on the island.
void AppDelegate::offerOneOffCards(const std::vector<std::string>& arguments) {
    // Setup comes first and tells the rest whether it took the launch.
    const bool setupShown = !isDemoMode() && setup_ && setup_->presentIfNeeded(arguments);
    FirstRunChain chain({defaults_, diagnostics_->usage(), diagnostics_->crashes(), island()}, arguments, isDemoMode());
    chain.run(setupShown);
}

void AppDelegate::wireNotifications() {
    Notifications& notifications = shared_->notifications();
    notifications.start();
    notifications.setSettingsNames([](std::string_view pane) { return parseSettingsPane(pane).has_value(); },
                                   [](std::string_view anchor) { return parseSettingsAnchor(anchor).has_value(); });
    QPointer<AppDelegate> self(this);
    notifications.setOpenSettings([self](const std::string& pane, const std::optional<std::string>& anchor) {
        if (self) self->openSettingsNamed(pane, anchor);
    });
    // A written-notes notice opens its call in the Calls page.
    notifications.setOpenCall([self](const std::string& folder) {
        if (self && self->meetings_) self->meetings_->showCall(folder);
    });
}

void AppDelegate::installStatusItem() {
    StatusMenuOptions options;
    options.offersUpdates = settingsWindow_ && settingsWindow_->updater().isAvailable();
    options.demoMode = isDemoMode();
    QMenu* menu = StatusMenus::makeStatusMenu(options, menuActions(),
                                              windowLayouts_ ? windowLayouts_->menu().makeMenu() : nullptr);
    QPointer<AppDelegate> self(this);
    menus_.statusItem = std::make_unique<StatusItem>(
        menu, [self] { return self ? self->statusMenuState() : StatusMenuState{}; }, trace_.get());
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Log::app().notice("no system tray on this desktop; launching Corvane again brings its window forward");
}

void AppDelegate::installMainMenu() {
    QMenuBar* bar = StatusMenus::makeMainMenu(menuActions());
    menus_.mainMenu = bar;
    if (appWindow()) appWindow()->setMainMenu(bar);
}

MenuActions AppDelegate::menuActions() {
    QPointer<AppDelegate> self(this);
    auto on = [self](void (AppDelegate::*action)()) {
        return [self, action] {
            if (self) (self.data()->*action)();
        };
    };
    MenuActions actions;
    actions.togglePanel = [self] {
        if (self && self->island_) self->island_->controller().togglePanel();
    };
    actions.openSettings = on(&AppDelegate::openSettings);
    actions.openOnboarding = [self] {
        if (self && self->setup_) self->setup_->openGuide();
    };
    actions.checkForUpdates = on(&AppDelegate::checkForUpdates);
    actions.seedDemo = on(&AppDelegate::seedDemo);
    actions.quit = on(&AppDelegate::quit);
    actions.openWebsite = on(&AppDelegate::openWebsite);
    actions.openAllFeatures = on(&AppDelegate::openAllFeatures);
    actions.emailUs = on(&AppDelegate::emailUs);
    actions.copyEmailAddress = on(&AppDelegate::copyEmailAddress);
    actions.openCallNotes = [self] {
        if (self && self->meetings_) self->meetings_->showCallsPage();
    };
    actions.pressNotesButton = [self] {
        if (self && self->meetings_) self->meetings_->model().pressHandButton();
    };
    actions.addRecording = [self] {
        if (self && self->recordings_) self->recordings_->importer().choose();
    };
    return actions;
}

StatusMenuState AppDelegate::statusMenuState() const {
    // Call notes follow the notes controller: their items show while call notes are on, and the
    // notes item reads the flow's button (Take Notes, Stop Notes, or hidden while busy).
    StatusMenuState state;
    state.callNotesOn = meetings_ && Defaults::boolValue(defaults_, "meetings.enabled", true);
    if (state.callNotesOn) state.handButton = meetings_->model().handButton();
    state.windowLayoutsOn = windowLayouts_ && windowLayouts_->model().isEnabled();
    // Recordings are read while call notes are on, even before the notes controller takes them.
    state.recordingsOn = recordings_ && Defaults::boolValue(defaults_, "meetings.enabled", true);
    state.readingRecording = recordings_ && recordings_->importer().isBusy();
    return state;
}

void AppDelegate::openSettings() {
    if (!appWindow()) return;
    settingsWindow_->settings().setShowsCalls(false);
    appWindow()->present();
}

void AppDelegate::openSettingsNamed(const std::string& pane, const std::optional<std::string>& anchor) {
    if (!appWindow()) return;
    auto page = parseSettingsPane(pane);
    auto setting = anchor ? parseSettingsAnchor(*anchor) : std::nullopt;
    if (setting)
        settingsWindow_->settings().reveal(*setting);
    else if (page)
        settingsWindow_->settings().setPane(*page);
    appWindow()->present();
}

void AppDelegate::openSettingsAt(SettingsPane pane, std::optional<SettingsAnchor> anchor) {
    if (!appWindow()) return;
    settingsWindow_->settings().setPane(pane);
    if (anchor) settingsWindow_->settings().reveal(*anchor);
    appWindow()->present();
}

void AppDelegate::checkForUpdates() {
    if (settingsWindow_) settingsWindow_->updater().checkForUpdates();
}

void AppDelegate::seedDemo() {
    if (AppModel* agents = model()) agents->seedDemo(double(LaunchOptions::demoGateSeconds()));
}

void AppDelegate::quit() {
    if (confirmQuit()) QCoreApplication::quit();
}

void AppDelegate::openWebsite() { openAddress(HelpLinks::website()); }
void AppDelegate::openAllFeatures() { openAddress(HelpLinks::allFeatures()); }
void AppDelegate::emailUs() { openAddress(HelpLinks::emailURL()); }

void AppDelegate::copyEmailAddress() {
    if (shared_) shared_->copy().put(HelpLinks::email());
}

bool AppDelegate::confirmQuit() {
    // The call whose notes are being taken comes from the meetings model; without one there is
    // none, and the quit goes ahead.
    std::optional<QuitQuestion::NotesInProgress> takingNotes;
    return QuitQuestion::reply(takingNotes) == QuitQuestion::Reply::terminateNow;
}

void AppDelegate::saveBeforeQuit() {
    if (instance_.terminated) return;
    instance_.terminated = true;
    // The clean-exit marker ends first, then the usage counts keep what waits.
    if (diagnostics_) diagnostics_->willQuit();
    // A copy whose save still waits for its second is written now.
    if (widgets_) widgets_->clipboard().model().persistNow();
    // The ongoing call with this moment as last seen, so that a start within a minute takes it
    // up; no call removes what was stored.
    if (calls_) calls_->monitor().saveCall();
    // The session cache, then the gate log. The window's frame is kept too, so that it opens where
    // it was left.
    if (runtime_) runtime_->willTerminate();
    if (appWindow()) appWindow()->saveFrame();
    if (instance_.handOver) instance_.handOver->close();
}

void AppDelegate::showWindowOnRelaunch() {
    if ((!settingsWindow_ || !settingsWindow_->taskbar().bringForward()) && appWindow()) appWindow()->present();
}

void AppDelegate::openLinks(const std::vector<std::string>& links) {
    // Owner-mark links are the only ones the application acts on, through usage counts: the first
    // one asks the question and the rest are passed over, as links of any other form are.
    Log::app().info("received " + std::to_string(links.size()) + " link(s)");
    if (diagnostics_) diagnostics_->takeOwnerMarkLink(links);
}

void AppDelegate::handleLaunchRequest(const LaunchRequest& request) {
    if (request.isReopen()) {
        showWindowOnRelaunch();
        return;
    }
    openLinks(request.links);
}

}  // namespace corvane
