#include "CorvaneApp/Shell/IslandParts.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/IslandController/GateSpeech.hpp"
#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/IslandModel/ScreenHub.hpp"
#include "CorvaneApp/IslandSelfCheck/IslandSelfCheck.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Shell/BatteryStatsParts.hpp"
#include "CorvaneApp/Shell/CalendarParts.hpp"
#include "CorvaneApp/Shell/ClipboardParts.hpp"
#include "CorvaneApp/Shell/FirstStepsParts.hpp"
#include "CorvaneApp/Shell/MediaParts.hpp"
#include "CorvaneApp/Shell/ScreenParts.hpp"
#include "CorvaneApp/Shell/SharedParts.hpp"
#include "CorvaneApp/Shell/ShelfParts.hpp"
#include "CorvaneApp/Shell/SoundParts.hpp"
#include "CorvaneApp/Shell/SystemControlsParts.hpp"
#include "CorvaneApp/Shell/WidgetParts.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfModel.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/System/SystemStatsWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "IslandKit/Motion/ReduceMotion.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "Platform/Accessibility/ScreenReaderStatus.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

IslandParts::IslandParts(Hooks hooks, QObject* parent) : QObject(parent) {
    SharedParts& shared = *hooks.shared;
    WidgetParts& widgets = *hooks.widgets;
    windows_ = WindowSystem::makeDefault();
    if (windows_) layer_ = PanelWindowLayer::makeDefault(*windows_);
    IslandController::Services services;
    AppModel* model = hooks.model;
    services.environment.model = model;
    services.environment.usageAlerts = model ? &model->usageAlerts() : nullptr;
    services.environment.appearance = &hooks.screens->appearance();
    services.moments = &shared.moments();
    services.defaults = hooks.defaults;
    IslandDisplayPolicy* policy = &hooks.screens->displayPolicy();
    services.displaySettings = [policy] { return policy->settings(); };
    services.layer = layer_.get();
    services.speech = SpeechSink::speechDispatcher();
    services.screenReader = ScreenReaderStatus::makeDefault();
    services.widgets = &widgets.registry();
    services.environment.agents = hooks.agents ? &hooks.agents->islandAgents() : nullptr;
    services.environment.repository = hooks.agents ? &hooks.agents->islandRepository() : nullptr;
    services.reduceMotion = shared.reduceMotion();
    services.motion = &shared.motion();
    services.trace = &shared.trace();
    services.environment.firstSteps = &widgets.firstSteps().model();
    MediaWidgetModel* media = &widgets.media().model();
    services.environment.media = media;
    // The compact island shows the same loaded picture of the shown track as the media card.
    services.artwork = [media = QPointer<MediaWidgetModel>(media),
                        pictures = QPointer<ArtworkPictures>(&widgets.media().artwork())]() -> QImage {
        if (!media || !pictures || !media->state() || !media->state()->artworkURL) return {};
        const QString url = QString::fromStdString(*media->state()->artworkURL);
        pictures->request(url);
        return pictures->picture(url);
    };
    services.environment.calendar = &widgets.calendar().model();
    services.environment.battery = &widgets.batteryStats().battery();
    services.environment.systemControls = &widgets.systemControls().island();
    services.environment.systemStats = &widgets.batteryStats().systemStats();
    services.environment.clipboard = &widgets.clipboard().model();
    services.environment.audioOutput = &widgets.sound().output();
    services.environment.appVolume = &widgets.sound().appVolume();
    services.environment.sound = &widgets.sound().widgetModel();
    services.environment.usageCounts = hooks.usage;
    services.environment.crashReporter = hooks.crashes;
    services.environment.calls = hooks.calls;
    services.environment.callNotes = hooks.callNotes;
    services.environment.dictation = hooks.dictation;
    services.notesBanner = hooks.notesBanner;
    services.environment.shelf = &widgets.shelf().model();
    ScreenHub* hub = &hooks.screens->hub();
    services.screenHub = hub;
    IslandSelfCheck* selfCheck = nullptr;
    services.moveListener = IslandSelfCheck::factory(&selfCheck);
    island_ = std::make_unique<IslandController>(std::move(services));
    island_->warmUpTabs();
    widgets.shelf().takeDropsOn(*island_);
    island_->onOpenSettings = hooks.openSettings;
    // Once a player is brought forward the island has done its part.
    media->onNavigateAway = [island = QPointer<IslandController>(island_.get())] {
        if (island) island->collapseExplicitly();
    };
    island_->onOpenSettingsAt = hooks.openSettingsNamed;
    connect(hub, &ScreenHub::screenParametersChanged, island_.get(), [island = island_.get()] {
        if (island->panel()) island->panel()->screenParametersChanged();
        island->apply();
    });
    connect(hub, &ScreenHub::displayPolicyChanged, island_.get(), &IslandController::apply);
    // A picture that arrives after the island drew its compact side is drawn at the next apply.
    connect(&widgets.media().artwork(), &ArtworkPictures::finished, island_.get(),
            [island = island_.get()] { island->apply(); });
    // The frame-loop diagnostic starts once the island has settled.
    if (const auto cycles = IslandSelfCheck::frameLoopCycles(QCoreApplication::arguments()))
        QTimer::singleShot(4000, island_.get(), [selfCheck, n = *cycles] { selfCheck->runFrameLoop(n); });
}

IslandParts::~IslandParts() {
    island_.reset();
    layer_.reset();
    windows_.reset();
}

}  // namespace corvane
