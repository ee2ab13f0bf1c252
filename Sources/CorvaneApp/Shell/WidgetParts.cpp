/*
 * Builds the widgets' parts in dependency order, gathers their models and sections in one bundle,
 * and makes the registry from it. Parts share the defaults, the clock and other services through
 * pointers, and some are linked to each other: the first-steps model goes to several, the
 * clipboard's model to the key map, the media players to the sound mixer. The shelf is made after
 * the registry and reached through a closure. Destruction follows a written order, so that users
 * go before what they use.
 */
#include "CorvaneApp/Shell/WidgetParts.hpp"

#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsWidget.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Shell/AgentsWidgets.hpp"
#include "CorvaneApp/Shell/BatteryStatsParts.hpp"
#include "CorvaneApp/Shell/CalendarParts.hpp"
#include "CorvaneApp/Shell/ClipboardParts.hpp"
#include "CorvaneApp/Shell/FirstStepsParts.hpp"
#include "CorvaneApp/Shell/KeyMapParts.hpp"
#include "CorvaneApp/Shell/MediaParts.hpp"
#include "CorvaneApp/Shell/SharedParts.hpp"
#include "CorvaneApp/Shell/ShelfParts.hpp"
#include "CorvaneApp/Shell/SoundParts.hpp"
#include "CorvaneApp/Shell/SystemControlsParts.hpp"
#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Clipboard/ClipboardWidgetModel.hpp"
#include "CorvaneApp/Widgets/Framework/BuiltinWidgets.hpp"
#include "CorvaneApp/Widgets/Shelf/ShelfWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetArrangement.hpp"
#include "CorvaneApp/Widgets/WidgetRules/WidgetRegistry.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"

namespace corvane {

// The defaults, the shared parts and the settings opener are used without a check and must be
// given; the agents and the calls model may be null.
WidgetParts::WidgetParts(Hooks hooks) {
    DefaultsStore& defaults = *hooks.defaults;
    SharedParts& shared = *hooks.shared;
    // Copied because the hooks end with this constructor, while the closures below keep the opener
    // for later clicks.
    const auto openAt = hooks.openSettingsAt;
    // Made first, as the clipboard, calendar, bundle and shelf below all take its model.
    firstSteps_ = std::make_unique<FirstStepsParts>(defaults);
    keyMap_ = std::make_unique<KeyMapParts>(defaults, shared.reduceMotion());
    // The two one-time layout resets, before any widget reads its place.
    WidgetArrangement::runLaunchResets(defaults);
    media_ = std::make_unique<MediaParts>(MediaParts::Hooks{&defaults, &shared.clock(), &shared.installed(),
                                                            shared.reduceMotion(), &shared.ownerLogs(), hooks.network});
    ClipboardParts::Hooks clipboard;
    clipboard.defaults = &defaults;
    clipboard.clipboard = &shared.clipboard();
    clipboard.copy = &shared.copy();
    clipboard.clock = &shared.clock();
    clipboard.installed = &shared.installed();
    clipboard.hotkeys = &shared.hotkeys();
    clipboard.moments = &shared.moments();
    clipboard.usage = hooks.usage;
    clipboard.firstSteps = &firstSteps_->model();
    clipboard.trace = &shared.trace();
    clipboard.syntheticKeys = shared.syntheticKeys();
    clipboard.openAccessibilitySettings = [openAt] {
        openAt(pane(SettingsAnchor::permissionAccessibility), SettingsAnchor::permissionAccessibility);
    };
    clipboard_ = std::make_unique<ClipboardParts>(std::move(clipboard));

    // Filled step by step between the parts that follow; a part has to exist before its model or
    // widget can be entered here, and the registry reads the result near the end.
    BuiltinWidgetModels models;
    models.defaults = &defaults;
    // The agents tab: the agents widget's switch and section, and the repositories' section.
    if (hooks.agents) {
        models.agents = hooks.agents->agentsSource();
        models.repository = hooks.agents->repositorySource();
    }
    models.media = media_->source();
    models.firstSteps = &firstSteps_->model();
    // The rail and keep awake, on the power sources the battery reads too.
    systemControls_ = std::make_unique<SystemControlsParts>(
        SystemControlsParts::Hooks{&defaults, &shared.moments(), &shared.hotkeys(), &shared.clock(), &shared.power(),
                                   shared.reduceMotion(), &shared.ownerLogs(), &shared.notifications()});
    // The model, the section and its update come from the same object, so the card and the rail
    // show one state.
    models.controls = &systemControls_->model();
    models.controlsSection = systemControls_->section();
    models.controlsUpdate = systemControls_->update();
    models.keyMapTips = &keyMap_->tips();
    // The calendar reads the desktop's calendar store from launch on.
    CalendarParts::Hooks calendar;
    calendar.defaults = &defaults;
    calendar.moments = &shared.moments();
    calendar.reduceMotion = shared.reduceMotion();
    calendar.chooseCalendars = [openAt] { openAt(pane(SettingsAnchor::calendars), SettingsAnchor::calendars); };
    calendar.openPermissions = [openAt] { openAt(SettingsPane::permissions, std::nullopt); };
    calendar.usage = hooks.usage;
    calendar.firstSteps = &firstSteps_->model();
    calendar_ = std::make_unique<CalendarParts>(std::move(calendar));
    models.calendar = calendar_->widget();
    // The Calls tab over the notes controller, else over the stored calls alone.
    CallsTabModel* callsTab = hooks.calls;
    // The fallback model refers to the stored calls, so those are made first and both are kept as
    // members; a model passed in stays the caller's.
    if (!callsTab) {
        recentCalls_ = std::make_unique<RecentCalls>(MeetingStore());
        callsModel_ = std::make_unique<RecentCallsTabModel>(*recentCalls_);
        callsTab = callsModel_.get();
    }
    models.calls = std::make_shared<CallsWidget>(*callsTab, defaults, CallsTabServices{shared.reduceMotion(), {}});
    Notifications* notifications = &shared.notifications();
    // The notification centre is looked up at each post, not now; while there is none, the request
    // is dropped.
    batteryStats_ = std::make_unique<BatteryStatsParts>(
        BatteryStatsParts::Hooks{&defaults, &shared.clock(), &shared.power(), &shared.installed(),
                                 [notifications](const NotificationCenter::Request& request) {
                                     if (NotificationCenter* center = notifications->center()) center->post(request);
                                 }});
    // A question instead of a stored value, so the battery's switch is read each time it is asked.
    models.batteryEnabled = [battery = &batteryStats_->battery()] { return battery->isEnabled(); };
    models.system = batteryStats_->systemWidget();
    models.clipboard = clipboard_->widget();
    // The shelf comes after the widgets; the Shelf tab asks for it when it shows.
    models.shelf = std::make_shared<ShelfWidget>([this] { return shelf_ ? &shelf_->model() : nullptr; },
                                                 hooks.dropState, shared.reduceMotion(), &shared.trace());
    // The key map was made before the clipboard existed, so it receives the clipboard's model
    // here, before its keys are entered in the bundle.
    keyMap_->showClipboard(clipboard_->model());
    models.keyMapKeys = keyMap_->keys();
    // The sound output and the per-application mixer, which keeps the media player's row.
    sound_ = std::make_unique<SoundParts>(SoundParts::Hooks{
        &defaults, &shared.moments(), hooks.usage, &shared.installed(), &media_->players(), &shared.ownerLogs()});
    // The link runs both ways: sound was given the media players, and media now follows sound. The
    // destructor has to undo it in the right order.
    media_->followInSound(*sound_);
    models.sound = sound_->widget();
    // Everything the widgets need must be in the bundle by this line.
    registry_ = std::make_unique<WidgetRegistry>(makeBuiltinWidgets(models), defaults);
    // The shelf widget reads this member through its closure at each request, so it gets null
    // until this line has run and the model afterwards. Moving this up is possible only below the
    // first-steps parts, whose model it takes.
    shelf_ = std::make_unique<ShelfParts>(ShelfParts::Hooks{hooks.usage, &firstSteps_->model(), &shared.clipboard(),
                                                            &shared.copy(), &shared.clock(), &shared.moments()});
}

WidgetParts::~WidgetParts() {
    // The mixer's holds are put back while the sound server still hears us.
    media_->forgetSound();
    // Sound goes before media, since it was given media's players, and after media has let go of
    // it.
    sound_.reset();
    // From here the shelf closure gives null again, so a widget that still asks gets no dangling
    // model.
    shelf_.reset();
    // The registry goes before the parts whose models its widgets were built on.
    registry_.reset();
    // The calls model holds a reference to the stored calls and therefore goes first. Both are
    // already null when the caller supplied its own model.
    callsModel_.reset();
    recentCalls_.reset();
    clipboard_.reset();
    batteryStats_.reset();
    calendar_.reset();
    systemControls_.reset();
    media_.reset();
    keyMap_.reset();
    // Last, mirroring its place at the start, because the clipboard, calendar and shelf parts were
    // handed its model. The members' declared order would not give this sequence by itself, so a
    // new part needs its own line here.
    firstSteps_.reset();
}

}  // namespace corvane
