#include "CorvaneApp/Shell/AppDelegate.hpp"

#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/AgentsWidget/AgentsWidgetModel.hpp"
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/DropWork/Pictures/PictureConverter.hpp"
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
#include "CorvaneApp/Meetings/MeetingDiagnostics.hpp"
#include "CorvaneApp/Pointer/DesktopPointer.hpp"
#include "CorvaneApp/Repositories/RepositoryWidgetModel.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Services/QuitQuestion.hpp"
#include "CorvaneApp/Services/TaskbarPresence.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "CorvaneApp/Settings/Pages/Agents/AgentsPage.hpp"
#include "CorvaneApp/Settings/Pages/General/GeneralPage.hpp"
#include "CorvaneApp/Settings/Pages/Island/IslandPage.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SettingsRules/GeneralTexts.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Shell/AppRuntime.hpp"
#include "CorvaneApp/Shell/CalendarParts.hpp"
#include "CorvaneApp/Shell/DiagnosticsServices.hpp"
#include "CorvaneApp/Shell/DropWorkParts.hpp"
#include "CorvaneApp/Shell/LaunchUpkeep.hpp"
#include "CorvaneApp/Shell/LinkHandOver.hpp"
#include "CorvaneApp/Shell/SettingsPageParts.hpp"
#include "CorvaneApp/Shell/SetupParts.hpp"
#include "CorvaneApp/Shell/SetupStepParts.hpp"
#include "CorvaneApp/Shell/SoundParts.hpp"
#include "CorvaneApp/Shell/StatusItem.hpp"
#include "CorvaneApp/Shell/StatusMenus.hpp"
#include "CorvaneApp/Shell/SystemControlsParts.hpp"
#include "CorvaneApp/Shell/TrayMark.hpp"
#include "CorvaneApp/ShellRules/AppLanguage.hpp"
#include "CorvaneApp/ShellRules/ConsentServices.hpp"
#include "CorvaneApp/ShellRules/Defaults.hpp"
#include "CorvaneApp/ShellRules/FirstRunChain.hpp"
#include "CorvaneApp/ShellRules/GlobalHotkey.hpp"
#include "CorvaneApp/ShellRules/HelpLinks.hpp"
#include "CorvaneApp/ShellRules/InstallLayout.hpp"
#include "CorvaneApp/ShellRules/LaunchOptions.hpp"
#include "CorvaneApp/Updates/UpdaterModel.hpp"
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
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfPanelDropTarget.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfWidget.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidget.hpp"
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
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/PowerSources/PowerSources.hpp"
#include "Platform/SessionEnd/SessionEndWatch.hpp"
#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Platform/Windows/FrontApplication.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Socket/SocketPath.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

void openAddress(const std::string& address) { QDesktopServices::openUrl(QUrl(QString::fromStdString(address))); }

}  // namespace

AppDelegate::AppDelegate(DefaultsStore& defaults, QObject* parent) : QObject(parent), defaults_(defaults) {
    HoverTrace::readSwitchFrom(&defaults_);
}

AppDelegate::~AppDelegate() {
    HoverTrace::readSwitchFrom(nullptr);
    // Setup goes before the island that draws it; the island before every model it listens to.
    setup_.reset();
    island_.reset();
    panelLayer_.reset();
    islandWindows_.reset();
    // The mixer's holds are put back while the sound server still hears us.
    if (media_) media_->onNowPlayingChanged = nullptr;
    sound_.reset();
    // The views and menus go before the models they show; the bridge server stops last, with the
    // runtime, handing back every gate it still holds.
    statusItem_.reset();
    // Window layouts after the tray menu that holds their submenu.
    windowDrag_.reset();
    layoutPointer_.reset();
    windowLayoutsMenu_.reset();
    windowLayouts_.reset();
    windowMover_.reset();
    layoutWindows_.reset();
    widgetRegistry_.reset();
    clipboardModel_.reset();
    pasteService_.reset();
    clipboardWindows_.reset();
    appWindow_.reset();
    settingsPages_.reset();
    delete mainMenu_.data();
    handOver_.reset();
    settingsModel_.reset();
    updater_.reset();
    runtime_.reset();
    diagnostics_.reset();
    moments_.reset();
    appearance_.reset();
    displayPolicy_.reset();
    screenHub_.reset();
    sessionEnd_.reset();
}

bool AppDelegate::isDemoMode() { return LaunchOptions::isDemoMode(); }

AppModel* AppDelegate::model() const { return runtime_ ? &runtime_->model() : nullptr; }

bool AppDelegate::start() {
    if (launched_) return true;
    launched_ = true;
    // A gallery launch draws canned states and does nothing else: no lock, socket, hooks or
    // models, and so nothing of the person's is read, written or saved at the end.
    std::vector<std::string> processArguments;
    for (const QString& argument : QCoreApplication::arguments()) processArguments.push_back(argument.toStdString());
    if (const auto gallery = StateGallery::requested(processArguments)) {
        StateGallery::run(*gallery);
        return true;
    }
    const std::vector<std::string> arguments = LaunchOptions::arguments();
    const std::filesystem::path launchSocket = LinkHandOver::pathFor(SocketPath::listening(isDemoMode()));
    if (!claimOrHandOver(arguments, launchSocket)) return false;
    settleAsTheRunningInstance(launchSocket);
    // The outage drill is read once and holds for the whole run.
    outage_ = PretendOutage::fromArguments(arguments);
    makeDiagnostics();
    const bool backgroundCursor = BackgroundCursor::enable();
    HoverTrace::note([backgroundCursor] {
        return std::string(backgroundCursor ? "background cursor enabled" : "background cursor unavailable");
    });
    // The hooks are current before the bridge listens.
    refreshHooks();
    launchUsageCounts();
    // The bridge server on this mode's socket, the agent model over it, and the demo sessions.
    runtime_->start(defaults_);
    if (AppModel* agents = model()) agents->setUsageCounts(&diagnostics_->usage());
    // One hot-key center for every feature that offers a system-wide shortcut.
    hotkeyGrabber_ = HotkeyGrabber::forDisplay();
    hotkeys_ = std::make_unique<HotkeyCenter>(hotkeyGrabber_.get());
    makeModels();
    // The island reads the widgets on every render: they exist before it does.
    makeWidgets();
    makeIsland();
    makeWindowLayouts();
    makeSetup();
    wireNotifications();
    startInterface();
    settleFirstSteps(arguments);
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
        handOverStatus_ = 1;
    }
    return false;
}

// This process is the running instance: it names its desktop entry, quits without asking when the
// desktop session ends, and takes the later launches.
void AppDelegate::settleAsTheRunningInstance(const std::filesystem::path& launchSocket) {
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));
    // A quit while the session ends (log out, shut down) never stops to ask.
    sessionEnd_ = QuitQuestion::watchSessionEnd();
    handOver_ = std::make_unique<LinkHandOver>();
    handOver_->listen(launchSocket, [this](const LaunchRequest& request) { handleLaunchRequest(request); });
}

// Crash reports start early, so that the rest of the launch is covered; a demo run starts neither
// diagnostic.
void AppDelegate::makeDiagnostics() {
    diagnostics_ = std::make_unique<DiagnosticsServices>(defaults_, outage_);
    if (!isDemoMode()) diagnostics_->launchCrashReports();
}

// After the hook tool is staged. The day's summary reads the widgets and agents as they are then.
void AppDelegate::launchUsageCounts() {
    if (isDemoMode()) return;
    QPointer<AppDelegate> self(this);
    diagnostics_->launchUsageCounts([self]() -> std::optional<UsageEvent> {
        if (!self) return std::nullopt;
        std::int64_t widgetsOn = 0;
        if (self->widgetRegistry_)
            for (const auto& widget : self->widgetRegistry_->widgets())
                if (widget->isEnabled()) ++widgetsOn;
        const std::int64_t agentsConnected =
            self->agentsWidgets_
                ? static_cast<std::int64_t>(self->agentsWidgets_->agentsWidget().connection().connected.size())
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
    outage_.announce([](const std::string& line) { MeetingDiagnostics::log(line); });
    LaunchUpkeep::refreshStagedHook(places);
    LaunchUpkeep::upgradeInstalledHooks(places);
}

void AppDelegate::makeModels() {
    // The clipboard, and the copier that the parts which copy their own texts are handed.
    clipboard_ = DesktopClipboard::ofApplication();
    copy_ = std::make_unique<CorvaneCopy>(*clipboard_);
    // The one announcer of moments; the agent models tell theirs by name.
    moments_ = std::make_unique<Moments>();
    // The feedback sounds, then the ticks: for a moment with both, the sound is asked for first.
    sounds_ = std::make_unique<Sounds>(*moments_, defaults_);
    ticks::listen(*moments_, defaults_);
    // The island's one look, read by the island, the agents list and the settings alike.
    appearance_ = std::make_unique<IslandAppearance>(defaults_);
    if (AppModel* agents = model()) {
        Moments* moments = moments_.get();
        const auto tell = [moments](const std::string& name, const std::optional<std::string>& detail, Date at) {
            moments->announce(name, detail, at);
        };
        connect(agents, &AppModel::momentHappened, this, tell);
        connect(&agents->usageAlerts(), &UsageAlertModel::momentHappened, this, tell);
        agentsWidgets_ = std::make_unique<AgentsWidgets>(*agents, defaults_, *appearance_, hotkeys_.get());
        UsageCounter* usage = &diagnostics_->usage();
        agentsWidgets_->agentsWidget().onAgentConnected = [usage](AgentKind kind) {
            usage->record(UsageEvent::agentConnection(kind, true, false));
        };
    }

    // The settings place; its project folders are the working folders of the sessions, in the
    // order the sessions are shown.
    QPointer<AppDelegate> self(this);
    settingsModel_ = std::make_unique<SettingsModel>([self]() {
        std::vector<std::string> roots;
        if (!self || !self->model()) return roots;
        for (const auto& session : self->model()->state().ordered())
            if (session.cwd) roots.push_back(*session.cwd);
        return roots;
    });

    // The one hub of screen changes, and the island's display settings and look over the defaults.
    DefaultsStore& defaults = defaults_;
    screenHub_ = std::make_unique<ScreenHub>();
    displayPolicy_ = std::make_unique<IslandDisplayPolicy>(defaults, screenHub_.get());
    // The island's look was made with the models; a set surface reaches every island window through the hub.
    connect(appearance_.get(), &IslandAppearance::noticePosted, screenHub_.get(),
            [hub = screenHub_.get()](const QString& name) { hub->post(name.toStdString()); });

    // The software-update model (Linux has no update framework: it reports itself unavailable).
    updater_ = std::make_unique<UpdaterModel>();

    // The main window's controller; the window itself is made when first shown, on the island's
    // screen.
    CorvaneWindowController::Models models;
    models.updater = updater_.get();
    models.usageAlerts = &runtime_->model().usageAlerts();
    taskbar_ = std::make_unique<TaskbarPresence>(std::shared_ptr<WindowSystem>(WindowSystem::makeDefault()));
    models.taskbar = taskbar_.get();
    IslandDisplayPolicy* policy = displayPolicy_.get();
    models.firstPlacement = [policy](QSize size) -> std::optional<QPoint> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const auto island = IslandScreenChoice::notched(screens, policy->settings(), ScreenFacts::mainIndex(screens));
        if (!island) return std::nullopt;
        const IslandPoint origin = centredOrigin(screens[*island].visibleFrame, size.width(), size.height());
        return QPoint(int(origin.x), int(origin.y));
    };
    // The settings: the island's display switches, the counted page changes, what the search can
    // find and the desktop's wish for less motion.
    settingsModel_->attachDisplayPolicy(displayPolicy_.get());
    UsageCounter* pages = &diagnostics_->usage();
    settingsModel_->onPageCounted = [pages](std::string_view page) { pages->record(UsageEvent::settingsOpened(page)); };
    DiagnosticsServices* diagnostics = diagnostics_.get();
    models.searchAvailability = [diagnostics, &defaults] {
        SettingsAvailability available;
        available.callNotesOn = Defaults::boolValue(defaults, "meetings.enabled", true);
        available.crashReportsAvailable = diagnostics->crashes().isAvailable();
        available.usageCountsAvailable = diagnostics->usage().isAvailable();
        return available;
    };
    settingsModel_->onAgentConnection = [pages](AgentKind kind, bool connected, bool inSetup) {
        pages->record(UsageEvent::agentConnection(kind, connected, inSetup));
    };
    if (agentsWidgets_) {
        AgentsWidgets* agentsWidgets = agentsWidgets_.get();
        settingsModel_->onHookStatusChange = [agentsWidgets] { agentsWidgets->hookStatusChanged(); };
    }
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
        settingsModel_->setGateLog(std::move(gates));
    }
    if (!reduceMotion_) reduceMotion_ = std::make_unique<ReduceMotion>();
    models.reduceMotion = reduceMotion_.get();
    // The pages' views: the Agents page over the agents widget and the usage alerts, the Clipboard and
    // Permissions pages over the one permission watch.
    AgentsPageModels agentsPage;
    agentsPage.defaults = &defaults_;
    agentsPage.agents = agentsWidgets_ ? &agentsWidgets_->agentsWidget() : nullptr;
    agentsPage.usageAlerts = model() ? &model()->usageAlerts() : nullptr;
    agentsPage.hotkeys = hotkeys_.get();
    agentsPage.files.open = [](const std::filesystem::path& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    };
    agentsPage.files.reveal = [](const std::filesystem::path& path) { FileReveal::reveal(path); };
    models.pageViews.push_back([agentsPage](SettingsPageViews& pages) { registerAgentsPage(pages, agentsPage); });
    // The General page: the models it reads are looked up when the page is built, since the
    // widgets are made after the window's controller.
    models.pageViews.push_back([self = QPointer<AppDelegate>(this), policy](SettingsPageViews& views) {
        if (!self) return;
        GeneralPageModels general;
        general.defaults = &self->defaults_;
        general.updater = self->updater_.get();
        general.crashes = self->diagnostics_ ? &self->diagnostics_->crashes() : nullptr;
        general.usage = self->diagnostics_ ? &self->diagnostics_->usage() : nullptr;
        general.watch = self->settingsPages_ ? &self->settingsPages_->watch() : nullptr;
        general.widgetStates = [self]() -> std::vector<DiagnosticsReport::WidgetState> {
            if (!self) return {};
            auto on = [](const auto& model) { return model && model->isEnabled(); };
            AgentsWidgets* agents = self->agentsWidgets_.get();
            SoundParts* sound = self->sound_.get();
            const std::vector<bool> states = {agents && agents->agentsWidget().isEnabled(),
                                              on(self->media_),
                                              sound && sound->widgetModel().isEnabled(),
                                              sound && sound->appVolume().isEnabled(),
                                              self->calendar_ && self->calendar_->model().isEnabled(),
                                              on(self->battery_),
                                              on(self->systemStats_),
                                              agents && agents->repositories().isEnabled(),
                                              on(self->clipboardModel_)};
            std::vector<DiagnosticsReport::WidgetState> widgets;
            const auto& names = GeneralTexts::reportedWidgetNames();
            for (size_t i = 0; i < names.size(); ++i) widgets.push_back({std::string(names[i]), states[i]});
            return widgets;
        };
        general.copy = [self](const std::string& text) {
            if (self && self->copy_) self->copy_->put(text);
        };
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
        if (InstallLayout::isInstalled()) general.applicationId = "corvane";
        if (self->diagnostics_)
            general.changeNotifiers = {&self->diagnostics_->usage(), &self->diagnostics_->crashes()};
        general.changeNotifiers.push_back(self->updater_.get());
        registerGeneralPage(views, std::move(general));
    });
    models.pageViews.push_back([self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        if (self && self->settingsPages_) self->settingsPages_->registerWith(views);
    });
    // "The notch": the island's look, the widgets' switches, keep awake and window layouts over the
    // running models, with the island's own picture of itself (none once the island is gone).
    models.pageViews.push_back([self = QPointer<AppDelegate>(this)](SettingsPageViews& views) {
        registerIslandPage(views, [self]() -> IslandPage::Services {
            IslandPage::Services page;
            if (!self) return page;
            page.defaults = &self->defaults_;
            page.appearance = self->appearance_.get();
            IslandDisplayPolicy* policy = self->displayPolicy_.get();
            page.screenWidth = [policy]() -> double {
                const std::vector<ScreenFacts> screens = ScreenFacts::current();
                const auto island = IslandScreenChoice::notched(
                    screens, policy ? policy->settings() : IslandDisplaySettings{}, ScreenFacts::mainIndex(screens));
                return island ? screens[*island].frame.width : 1920;
            };
            page.widthAdvice = [self, policy]() -> std::optional<std::string> {
                if (!self || !self->appearance_) return std::nullopt;
                const std::vector<ScreenFacts> screens = ScreenFacts::current();
                const auto island = IslandScreenChoice::notched(
                    screens, policy ? policy->settings() : IslandDisplaySettings{}, ScreenFacts::mainIndex(screens));
                if (!island) return std::nullopt;
                const bool battery = self->battery_ && self->battery_->isEnabled();
                AgentsWidgetModel* agents = self->agentsWidgets_ ? &self->agentsWidgets_->agentsWidget() : nullptr;
                const bool agentsTab =
                    agents && (agents->isEnabled() ||
                               std::holds_alternative<AgentsPresence::Basis::NoHooksInstalled>(agents->basis().value));
                return self->appearance_->widthAdvice(battery, agentsTab, screens[*island].frame.width,
                                                      screens[*island].islandMetrics().notchWidth);
            };
            page.media = self->media_.get();
            if (self->sound_) {
                page.sound = &self->sound_->widgetModel();
                page.appVolume = &self->sound_->appVolume();
            }
            if (self->calendar_) page.calendar = &self->calendar_->model();
            page.battery = self->battery_.get();
            page.system = self->systemStats_.get();
            if (self->agentsWidgets_) {
                page.agents = &self->agentsWidgets_->agentsWidget();
                page.repository = &self->agentsWidgets_->repositories();
                page.usageConnection = &self->agentsWidgets_->usage();
            }
            page.shelf = self->shelf_.get();
            if (self->systemControls_) page.controls = &self->systemControls_->model();
            page.layouts = self->windowLayouts_.get();
            page.hotkeys = self->hotkeys_.get();
            if (self->diagnostics_) page.usage = &self->diagnostics_->usage();
            page.preview = [self](QWidget* parent) -> QWidget* {
                return self && self->island_ ? self->island_->preview(parent) : nullptr;
            };
            page.revealFolder = [](const std::filesystem::path& folder) { FileReveal::reveal(folder); };
            return page;
        });
    });
    appWindow_ = std::make_unique<CorvaneWindowController>(*settingsModel_, models, defaults);
    settingsModel_->restorePlace(defaults);
}

// The widget models, the two one-time layout resets, then the thirteen built-in widgets in registry
// order, which the island reads on every render.
void AppDelegate::makeWidgets() {
    DefaultsStore& defaults = defaults_;
    if (!reduceMotion_) reduceMotion_ = std::make_unique<ReduceMotion>();
    firstSteps_ = std::make_unique<FirstStepsModel>(defaults);
    keyMapTips_ = std::make_unique<KeyMapTips>(defaults);
    WidgetArrangement::runLaunchResets(defaults);
    // The now-playing model follows the music players on the session bus from launch on.
    mediaWindows_ = WindowSystem::makeDefault();
    installedApplications_ = InstalledApplications::fromDesktopEntries();
    mediaPlayers_ = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus(), mediaWindows_.get(),
                                                   installedApplications_.get(), Clock::steady());
    clock_ = IslandClock::eventLoop(this);
    media_ = std::make_unique<MediaWidgetModel>(*mediaPlayers_, defaults, *clock_);
    media_->start();
    makeClipboardHistory();

    BuiltinWidgetModels models;
    models.defaults = &defaults;
    // The agents tab: the agents widget's switch and section, and the repositories' section.
    if (agentsWidgets_) models.agents = agentsWidgets_->agentsSource();
    if (agentsWidgets_) models.repository = agentsWidgets_->repositorySource();
    models.media.isEnabled = [media = media_.get()] { return media->isEnabled(); };
    models.media.hasSomethingToShow = [media = media_.get()] { return media->hasSomethingToShow(); };
    artworkPictures_ = std::make_unique<ArtworkPictures>();
    models.media.section = [self = QPointer<AppDelegate>(this)](QWidget* parent) -> QWidget* {
        if (!self || !self->media_ || !self->artworkPictures_) return nullptr;
        MediaSectionView::Services views;
        views.now = [clock = self->clock_.get()] { return clock->now(); };
        views.reduceMotion = [self] { return self && self->reduceMotion_ && self->reduceMotion_->reduceMotion(); };
        return new MediaSectionView(*self->media_, *self->artworkPictures_, std::move(views), parent);
    };
    models.media.update = [](QWidget* view) {
        if (auto* section = qobject_cast<MediaSectionView*>(view)) section->sync();
    };
    models.firstSteps = firstSteps_.get();
    // The rail and keep awake, on the power sources the battery reads too.
    powerSources_ = PowerSources::system();
    systemControls_ = std::make_unique<SystemControlsParts>(SystemControlsParts::Hooks{
        &defaults, moments_.get(), hotkeys_.get(), clock_.get(), powerSources_.get(),
        [motion = QPointer<ReduceMotion>(reduceMotion_.get())] { return motion && motion->reduceMotion(); }});
    models.controls = &systemControls_->model();
    models.controlsSection = systemControls_->section();
    models.controlsUpdate = systemControls_->update();
    models.keyMapTips = keyMapTips_.get();
    models.keyMapKeys.reduceMotion = [motion = QPointer<ReduceMotion>(reduceMotion_.get())] {
        return motion && motion->reduceMotion();
    };
    // The calendar reads the desktop's calendar store from launch on.
    CalendarParts::Hooks calendar;
    calendar.defaults = &defaults;
    calendar.moments = moments_.get();
    calendar.reduceMotion = models.keyMapKeys.reduceMotion;
    QPointer<AppDelegate> self(this);
    calendar.chooseCalendars = [self] {
        if (self) self->openSettingsAt(pane(SettingsAnchor::calendars), SettingsAnchor::calendars);
    };
    calendar.openPermissions = [self] {
        if (self) self->openSettingsAt(SettingsPane::permissions, std::nullopt);
    };
    calendar.usage = diagnostics_ ? &diagnostics_->usage() : nullptr;
    calendar.firstSteps = firstSteps_.get();
    calendar_ = std::make_unique<CalendarParts>(std::move(calendar));
    models.calendar = calendar_->widget();
    // The battery reads the power sources from launch on; the stats card samples while it is on.
    battery_ = std::make_unique<BatteryWidgetModel>(*powerSources_, defaults, *clock_);
    battery_->start();
    models.batteryEnabled = [battery = battery_.get()] { return battery->isEnabled(); };
    InstalledApplications* installed = installedApplications_.get();
    systemStats_ = std::make_unique<SystemStatsWidgetModel>(defaults, *clock_, [installed] {
        SystemReader::Sources sources;
        sources.application = [installed](int32_t pid, const std::string&) -> std::optional<ProcessApp> {
            if (!installed) return std::nullopt;
            const auto app = applicationOfProcess(pid, *installed);
            if (!app || app->kind == ProcessApplicationKind::executable) return std::nullopt;
            return ProcessApp{app->id, app->name(), app->installed ? app->installed->icon : std::string()};
        };
        return std::make_unique<SystemReader>(std::move(sources));
    });
    systemStats_->sample();
    systemStats_->reschedule();
    models.system = std::make_shared<SystemStatsWidget>(*systemStats_);
    models.clipboard = std::make_shared<ClipboardWidget>(*clipboardModel_);
    // The shelf and the island come after the widgets; the Shelf tab asks for them when it shows.
    models.shelf = std::make_shared<ShelfWidget>(
        [self = QPointer<AppDelegate>(this)] { return self ? self->shelf_.get() : nullptr; },
        [self = QPointer<AppDelegate>(this)]() -> IslandDropState* {
            return self && self->island_ ? &self->island_->uiState().drop() : nullptr;
        },
        models.keyMapKeys.reduceMotion);
    models.keyMapKeys.clipboard =
        [model = QPointer<ClipboardWidgetModel>(clipboardModel_.get())]() -> std::optional<QString> {
        if (!model) return std::nullopt;
        const auto name = model->hotkeyName();
        return name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt;
    };
    // The sound output and the per-application mixer, which keeps the media player's row.
    sound_ = std::make_unique<SoundParts>(SoundParts::Hooks{&defaults, moments_.get(),
                                                            diagnostics_ ? &diagnostics_->usage() : nullptr,
                                                            installedApplications_.get(), mediaPlayers_.get()});
    sound_->nowPlaying(media_->nowPlaying());
    media_->onNowPlayingChanged = [sound = sound_.get()](const std::optional<std::string>& id) {
        sound->nowPlaying(id);
    };
    // The reactive wave hears the shown player through the same sound server, logging to wave.log.
    {
        auto waveLog = std::make_shared<WaveDiagnostics>(WaveDiagnostics::standardFile());
        WaveLog write = [waveLog](std::string_view line) { waveLog->log(line); };
        media_->setWaveTaps(
            [devices = &sound_->devices(), write] { return std::make_unique<SystemAudioTap>(devices, write); }, write);
    }
    models.sound = sound_->widget();
    widgetRegistry_ = std::make_unique<WidgetRegistry>(makeBuiltinWidgets(models), defaults);
    // The Clipboard and Permissions pages over these models; dictation is not built yet.
    SettingsPageParts::Hooks pages;
    pages.defaults = &defaults;
    pages.clipboard = clipboardModel_.get();
    pages.calendar = &calendar_->model();
    pages.applications = installedApplications_.get();
    pages.hotkeys = hotkeys_.get();
    pages.reveal = [self](SettingsAnchor anchor) {
        if (self) self->openSettingsAt(pane(anchor), anchor);
    };
    settingsPages_ = std::make_unique<SettingsPageParts>(std::move(pages));
}

// The clipboard history: it looks at the desktop clipboard from launch on, names the source of a copy
// by the window in front, pastes through XTest and keeps the program's own copies.
void AppDelegate::makeClipboardHistory() {
    clipboardWindows_ = WindowSystem::makeDefault();
    pasteService_ = PasteService::forDisplay();
    QPointer<AppDelegate> self(this);
    pasteService_->onOpenAccessibilitySettings = [self] {
        if (self)
            self->openSettingsAt(pane(SettingsAnchor::permissionAccessibility),
                                 SettingsAnchor::permissionAccessibility);
    };
    ClipboardWidgetModel::Services services;
    services.clipboard = clipboard_.get();
    services.clock = clock_.get();
    services.frontApplication = [windows = clipboardWindows_.get(), installed = installedApplications_.get()] {
        return frontApplication(*windows, *installed, getpid());
    };
    services.paste = pasteService_.get();
    services.hotkeys = hotkeys_.get();
    services.moments = moments_.get();
    services.usage = diagnostics_ ? &diagnostics_->usage() : nullptr;
    services.firstSteps = firstSteps_.get();
    clipboardModel_ = std::make_shared<ClipboardWidgetModel>(defaults_, ClipboardHistory{}, std::move(services));
    clipboardModel_->start();
    copy_->setHistory(clipboardModel_);
}

// The shortcut map's tips settle once per settings file; "--try-these" starts the first-steps list
// afresh, never in demo mode.
void AppDelegate::settleFirstSteps(const std::vector<std::string>& arguments) {
    keyMapTips_->settle(Defaults::boolValue(defaults_, "onboarding.completed", false));
    if (isDemoMode()) return;
    if (LaunchOptions::contains(arguments, "--try-these")) firstSteps_->restart(Date::now());
}

// The island over the session model, its usage alerts and the look settings; the one-off cards
// are shown on it from now on.
void AppDelegate::makeIsland() {
    islandWindows_ = WindowSystem::makeDefault();
    if (islandWindows_) panelLayer_ = PanelWindowLayer::makeDefault(*islandWindows_);
    IslandController::Services services;
    services.environment.model = model();
    services.environment.usageAlerts = model() ? &model()->usageAlerts() : nullptr;
    services.environment.appearance = appearance_.get();
    services.moments = moments_.get();
    services.defaults = &defaults_;
    IslandDisplayPolicy* policy = displayPolicy_.get();
    services.displaySettings = [policy] { return policy->settings(); };
    services.layer = panelLayer_.get();
    services.speech = SpeechSink::speechDispatcher();
    services.screenReader = ScreenReaderStatus::makeDefault();
    services.widgets = widgetRegistry_.get();
    services.environment.agents = agentsWidgets_ ? &agentsWidgets_->islandAgents() : nullptr;
    services.environment.repository = agentsWidgets_ ? &agentsWidgets_->islandRepository() : nullptr;
    services.reduceMotion = [self = QPointer<AppDelegate>(this)] {
        return self && self->reduceMotion_ && self->reduceMotion_->reduceMotion();
    };
    services.motion = reduceMotion_.get();
    services.environment.firstSteps = firstSteps_.get();
    services.environment.media = media_.get();
    // The compact island shows the same loaded picture of the shown track as the media card.
    services.artwork = [media = QPointer<MediaWidgetModel>(media_.get()),
                        pictures = QPointer<ArtworkPictures>(artworkPictures_.get())]() -> QImage {
        if (!media || !pictures || !media->state() || !media->state()->artworkURL) return {};
        const QString url = QString::fromStdString(*media->state()->artworkURL);
        pictures->request(url);
        return pictures->picture(url);
    };
    services.environment.calendar = calendar_ ? &calendar_->model() : nullptr;
    services.environment.battery = battery_.get();
    services.environment.systemControls = &systemControls_->island();
    services.environment.systemStats = systemStats_.get();
    services.environment.clipboard = clipboardModel_.get();
    services.environment.audioOutput = sound_ ? &sound_->output() : nullptr;
    services.environment.appVolume = sound_ ? &sound_->appVolume() : nullptr;
    services.environment.sound = sound_ ? &sound_->widgetModel() : nullptr;
    services.environment.usageCounts = &diagnostics_->usage();
    services.environment.crashReporter = &diagnostics_->crashes();
    // The shelf over the workspace resolved once; its folders are made as it starts.
    ShelfModel::Services shelfServices = ShelfModel::desktopServices();
    shelfServices.usageCounts = &diagnostics_->usage();
    shelfServices.firstSteps = firstSteps_.get();
    shelfServices.copiedFiles = [clipboard = clipboard_.get()] { return clipboard->files(); };
    shelfServices.copyText = [copy = copy_.get()](const std::string& text) { copy->put(text); };
    shelfServices.clock = clock_.get();
    shelf_ = std::make_unique<ShelfModel>(WorkspaceLayout::current(), std::move(shelfServices));
    shelf_->setDropBoxWork(shelfDropWork());
    shelf_->setPictureConversion(shelfPictureConversion());
    shelf_->setInputReader(&PictureConverter::inputs);
    shelf_->start();
    services.environment.shelf = shelf_.get();
    services.screenHub = screenHub_.get();
    IslandSelfCheck* selfCheck = nullptr;
    services.moveListener = IslandSelfCheck::factory(&selfCheck);
    island_ = std::make_unique<IslandController>(std::move(services));
    island_->warmUpTabs();
    QPointer<AppDelegate> self(this);
    makeShelfPanelDrops();
    island_->onOpenSettings = [self] {
        if (self) self->openSettings();
    };
    // Once a player is brought forward the island has done its part.
    media_->onNavigateAway = [self] {
        if (self && self->island_) self->island_->collapseExplicitly();
    };
    island_->onOpenSettingsAt = [self](const std::string& pane, const std::optional<std::string>& anchor) {
        if (self) self->openSettingsNamed(pane, anchor);
    };
    connect(screenHub_.get(), &ScreenHub::screenParametersChanged, island_.get(), [island = island_.get()] {
        if (island->notch()) island->notch()->screenParametersChanged();
        island->apply();
    });
    connect(screenHub_.get(), &ScreenHub::displayPolicyChanged, island_.get(), &IslandController::apply);
    cardHost_ = island_.get();
    // A picture that arrives after the island drew its compact side is drawn at the next apply.
    connect(artworkPictures_.get(), &ArtworkPictures::finished, island_.get(),
            [island = island_.get()] { island->apply(); });
    // The frame-loop diagnostic starts once the island has settled.
    if (const auto cycles = IslandSelfCheck::frameLoopCycles(QCoreApplication::arguments()))
        QTimer::singleShot(4000, island_.get(), [selfCheck, n = *cycles] { selfCheck->runFrameLoop(n); });
}

// The open panel takes drops itself: onto the shelf as copies, or converted on a picture chip.
void AppDelegate::makeShelfPanelDrops() {
    ShelfPanelDropTarget::Services drops;
    drops.pictureOffer = [](const QMimeData& data) {
        return PictureOffer::make(PictureConverter::sources(data), PictureConverter::writableTypeIdentifiers());
    };
    drops.announce = [moments = moments_.get(), clock = clock_.get()](Moment moment, const std::string& detail) {
        if (moments) moments->announce(moment, detail, clock->now());
    };
    drops.onSettled = [island = island_.get()] {
        if (island->pointer()) island->pointer()->settleAfterDrag();
    };
    drops.isOpen = [island = island_.get()] { return island->applied() == IslandPresentation::expanded; };
    shelfPanelDrops_ = new ShelfPanelDropTarget(*shelf_, island_->uiState(), std::move(drops), island_.get());
    island_->onPanelWindow = [target = QPointer<ShelfPanelDropTarget>(shelfPanelDrops_)](PanelWindow& window) {
        if (!target) return;
        window.setAcceptDrops(true);
        window.installEventFilter(target);
    };
    if (island_->notch() && island_->notch()->window()) island_->onPanelWindow(*island_->notch()->window());
}

// The window-layout model registers its hot keys, then the strip under the island starts hearing
// the desktop's drags. The tray submenu is made with the status item.
void AppDelegate::makeWindowLayouts() {
    layoutWindows_ = WindowSystem::makeDefault();
    windowMover_ = WindowMover::desktop(*layoutWindows_);
    windowLayouts_ = std::make_unique<WindowLayoutModel>(defaults_, *windowMover_, hotkeys_.get());
    windowLayouts_->applyShortcuts();
    QPointer<AppDelegate> self(this);
    windowLayoutsMenu_ = std::make_unique<WindowLayoutsMenu>(*windowLayouts_, [self] {
        if (self) self->openSettingsAt(SettingsPane::appearance, SettingsAnchor::windowLayouts);
    });
    if (QGuiApplication::platformName() == QLatin1String("xcb")) layoutPointer_ = DesktopPointer::x11();
    WindowDragToIsland::Services services;
    services.model = windowLayouts_.get();
    services.desktop = layoutPointer_.get();
    services.layer = panelLayer_.get();
    IslandDisplayPolicy* policy = displayPolicy_.get();
    services.islandScreen = [policy]() -> std::optional<WindowDragToIsland::IslandScreen> {
        const std::vector<ScreenFacts> screens = ScreenFacts::current();
        const auto index = IslandScreenChoice::target(screens, policy->settings());
        if (!index) return std::nullopt;
        const ScreenFacts& facts = screens[*index];
        return WindowDragToIsland::IslandScreen{
            {WindowMover::screenRect(facts.frame), WindowMover::screenRect(facts.visibleFrame)},
            facts.islandMetrics().notchHeight};
    };
    services.reduceMotion = [self] { return self && self->reduceMotion_ && self->reduceMotion_->reduceMotion(); };
    windowDrag_ = std::make_unique<WindowDragToIsland>(std::move(services));
    windowDrag_->start();
}

// First-run setup's one model, its window and the island's setup panel, kept for the whole run.
void AppDelegate::makeSetup() {
    SetupParts::Hooks hooks;
    hooks.defaults = &defaults_;
    hooks.settings = settingsModel_.get();
    hooks.usage = &diagnostics_->usage();
    hooks.crashes = &diagnostics_->crashes();
    hooks.watch = settingsPages_ ? &settingsPages_->watch() : nullptr;
    hooks.island = island_.get();
    hooks.taskbar = taskbar_.get();
    hooks.displayPolicy = displayPolicy_.get();
    hooks.firstSteps = firstSteps_.get();
    hooks.calendar = calendar_ ? &calendar_->model() : nullptr;
    hooks.reduceMotion = [self = QPointer<AppDelegate>(this)] {
        return self && self->reduceMotion_ && self->reduceMotion_->reduceMotion();
    };
    hooks.drillHidesModel = outage_.hidesAppleIntelligence;
    SetupStepServices steps;
    steps.settings = settingsModel_.get();
    steps.agentsWidget = agentsWidgets_ ? &agentsWidgets_->agentsWidget() : nullptr;
    steps.defaults = &defaults_;
    steps.usage = &diagnostics_->usage();
    steps.crashReporter = &diagnostics_->crashes();
    steps.permissionWatch = hooks.watch;
    steps.reduceMotion = reduceMotion_.get();
    steps.isPackaged = [] { return InstallLayout::isInstalled(); };
    steps.reveal = [](const std::filesystem::path& path) { FileReveal::reveal(path); };
    steps.language = [] { return l10n::currentLanguage(); };
    setupSteps_ = std::make_unique<SetupStepParts>(std::move(steps), calendar_ ? &calendar_->model() : nullptr,
                                                   clipboardModel_.get());
    hooks.steps = setupSteps_->factory();
    setup_ = std::make_unique<SetupParts>(std::move(hooks));
    connect(screenHub_.get(), &ScreenHub::screenParametersChanged, this, [self = QPointer<AppDelegate>(this)] {
        if (self && self->setup_) self->setup_->screenParametersChanged();
    });
}

// The update checks, then the icon, the tray item and the menu bar.
void AppDelegate::startInterface() {
    updater_->start();
    QApplication::setWindowIcon(TrayMark::applicationIcon());
    installStatusItem();
    installMainMenu();
}

void AppDelegate::openWhatTheLaunchAsked(const std::vector<std::string>& arguments) {
    if (locations::environment("CORVANE_OPEN_SETTINGS") || LaunchOptions::contains(arguments, "--settings")) {
        settingsModel_->setShowsCalls(false);
        appWindow_->present();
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
    FirstRunChain chain({defaults_, diagnostics_->usage(), diagnostics_->crashes(), cardHost_}, arguments,
                        isDemoMode());
    chain.run(setupShown);
}

void AppDelegate::wireNotifications() {
    Notifications::start();
    Notifications::setSettingsNames([](std::string_view pane) { return parseSettingsPane(pane).has_value(); },
                                    [](std::string_view anchor) { return parseSettingsAnchor(anchor).has_value(); });
    QPointer<AppDelegate> self(this);
    Notifications::setOpenSettings([self](const std::string& pane, const std::optional<std::string>& anchor) {
        if (self) self->openSettingsNamed(pane, anchor);
    });
}

void AppDelegate::installStatusItem() {
    StatusMenuOptions options;
    options.offersUpdates = updater_ && updater_->isAvailable();
    options.demoMode = isDemoMode();
    QMenu* menu = StatusMenus::makeStatusMenu(options, menuActions(),
                                              windowLayoutsMenu_ ? windowLayoutsMenu_->makeMenu() : nullptr);
    QPointer<AppDelegate> self(this);
    statusItem_ =
        std::make_unique<StatusItem>(menu, [self] { return self ? self->statusMenuState() : StatusMenuState{}; });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        Log::app().notice("no system tray on this desktop; launching Corvane again brings its window forward");
}

void AppDelegate::installMainMenu() {
    QMenuBar* bar = StatusMenus::makeMainMenu(menuActions());
    mainMenu_ = bar;
    if (appWindow_) appWindow_->setMainMenu(bar);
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
        if (self && self->island_) self->island_->togglePanel();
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
    return actions;
}

StatusMenuState AppDelegate::statusMenuState() const {
    // Call notes follow their model; while the application has none, its items stay hidden.
    StatusMenuState state;
    state.windowLayoutsOn = windowLayouts_ && windowLayouts_->isEnabled();
    return state;
}

void AppDelegate::openSettings() {
    if (!appWindow_) return;
    settingsModel_->setShowsCalls(false);
    appWindow_->present();
}

void AppDelegate::openSettingsNamed(const std::string& pane, const std::optional<std::string>& anchor) {
    if (!appWindow_) return;
    auto page = parseSettingsPane(pane);
    auto setting = anchor ? parseSettingsAnchor(*anchor) : std::nullopt;
    if (setting)
        settingsModel_->reveal(*setting);
    else if (page)
        settingsModel_->setPane(*page);
    appWindow_->present();
}

void AppDelegate::openSettingsAt(SettingsPane pane, std::optional<SettingsAnchor> anchor) {
    if (!appWindow_) return;
    settingsModel_->setPane(pane);
    if (anchor) settingsModel_->reveal(*anchor);
    appWindow_->present();
}

void AppDelegate::checkForUpdates() {
    if (updater_) updater_->checkForUpdates();
}

void AppDelegate::seedDemo() {
    if (AppModel* agents = model()) agents->seedDemo(double(AppModel::demoGateTimeout()));
}

void AppDelegate::quit() {
    if (confirmQuit()) QCoreApplication::quit();
}

void AppDelegate::openWebsite() { openAddress(HelpLinks::website()); }
void AppDelegate::openAllFeatures() { openAddress(HelpLinks::allFeatures()); }
void AppDelegate::emailUs() { openAddress(HelpLinks::emailURL()); }

void AppDelegate::copyEmailAddress() {
    if (copy_) copy_->put(HelpLinks::email());
}

bool AppDelegate::confirmQuit() {
    // The call whose notes are being taken comes from the meetings model; without one there is
    // none, and the quit goes ahead.
    std::optional<QuitQuestion::NotesInProgress> takingNotes;
    return QuitQuestion::reply(takingNotes) == QuitQuestion::Reply::terminateNow;
}

void AppDelegate::saveBeforeQuit() {
    if (terminated_) return;
    terminated_ = true;
    // The clean-exit marker ends first, then the usage counts keep what waits.
    if (diagnostics_) diagnostics_->willQuit();
    // A copy whose save still waits for its second is written now.
    if (clipboardModel_) clipboardModel_->persistNow();
    // The session cache, then the gate log. The window's frame is kept too, so that it opens where
    // it was left.
    if (runtime_) runtime_->willTerminate();
    if (appWindow_) appWindow_->saveFrame();
    if (handOver_) handOver_->close();
}

void AppDelegate::showWindowOnRelaunch() {
    if ((!taskbar_ || !taskbar_->bringForward()) && appWindow_) appWindow_->present();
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
