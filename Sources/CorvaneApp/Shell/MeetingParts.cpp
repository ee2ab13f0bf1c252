/*
 * Builds the call notes model and joins it to notifications, speech, sleep and the online notes.
 * The constructor makes the parts, connect() supplies the call monitor, windows, calendar and
 * island, and start() sets the online notes and then the model going. Until connect() has run, the
 * questions about windows and processes are answered with nothing. The monitor, calendar and
 * island are held through QPointer, so a closure that outlives one of them gives an empty answer
 * or does nothing.
 */
#include "CorvaneApp/Shell/MeetingParts.hpp"

#include <unistd.h>

#include <set>

#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/Meetings/MeetingDiagnostics.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/CloudNotesService.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Settings/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Shell/CloudNotesParts.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Call/CallMonitor.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/SessionEnd/SleepDelayLock.hpp"
#include "Platform/SessionEnd/SleepWatch.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"
#include "Platform/Windows/FrontApplication.hpp"

namespace corvane {

MeetingParts::MeetingParts(Hooks hooks) : defaults_(hooks.defaults) {
    MeetingNotesModel::Services services;
    services.defaults = hooks.defaults;
    services.clock = hooks.clock;
    if (hooks.ownerLogs) {
        // One writer for the controller's lines: the file is cut down and appended under its lock.
        std::shared_ptr<DiagnosticLog> log(
            new DiagnosticLog(MeetingDiagnostics::writer(*hooks.ownerLogs, MeetingDiagnostics::file())));
        // Copies of this closure share one writer, including the copy handed to the online notes.
        // Without ownerLogs it stays unset, and the online notes receive an empty log function
        // too.
        services.log = [log](const std::string& line) { log->write(line); };
    }
    // The players are named by their desktop-entry ids, and so is the application in front.
    services.frontApplication = [this]() -> std::optional<std::string> {
        // Both pointers are read at each call, not when the closure is made, because connect()
        // sets them after the model exists.
        if (!windows_ || !installed_) return std::nullopt;
        const auto front = frontApplication(*windows_, *installed_, ::getpid());
        if (!front) return std::nullopt;
        return front->id;
    };
    if (Notifications* notifications = hooks.notifications)
        services.notify = [notifications](const std::string& title, const std::string& body,
                                          const std::string& identifier, const MeetingNotesModel::UserInfo& info) {
            notifications->post(title, body, identifier, info);
        };
    // The call's languages are looked up in Debian's PocketSphinx models.
    services.speech = std::make_shared<PocketSphinxEngine>();
    // Copied out before services is moved into the model on the next line; afterwards its members
    // can no longer be relied on.
    const auto meetingsLog = services.log;
    model_ = std::make_unique<MeetingNotesModel>(std::move(services));
    // The island redraws the pill and the glance whenever what they show changed.
    auto changed = [this] {
        // onChange is looked up at the time of the call, so a handler set after construction is
        // used, and none at all is fine.
        if (onChange) onChange();
    };
    model_->onChange = changed;
    QObject::connect(model_.get(), &MeetingNotesModel::pillMarkChanged, model_.get(), changed);
    QObject::connect(model_.get(), &MeetingNotesModel::flowChanged, model_.get(), changed);
    // The login manager sleeps at once unless a delay lock is held: one is held while notes are
    // taken, and let go once they stopped and were saved.
    sleep_ = std::make_unique<SleepWatch>();
    sleepDelay_ = std::make_unique<SleepDelayLock>();
    // A plain pointer is enough in the handlers below: the model is their context object, so Qt
    // drops the connections when it is destroyed.
    MeetingNotesModel* notes = model_.get();
    SleepDelayLock* delay = sleepDelay_.get();
    // The lock follows takingNotes() at each flow change instead of tracking starts and stops.
    // take() can therefore be called several times in a row while notes go on.
    QObject::connect(model_.get(), &MeetingNotesModel::flowChanged, model_.get(), [notes, delay] {
        if (notes->takingNotes())
            delay->take("Corvane", "Stopping call notes");
        else
            delay->release();
    });
    // The order matters: the model is told first, then the notes are saved, and the release comes
    // last because the machine may go to sleep as soon as the lock is gone.
    QObject::connect(sleep_.get(), &SleepWatch::goingToSleep, model_.get(), [notes, delay] {
        notes->macWillSleep();
        notes->saveNow();
        delay->release();
    });
    QObject::connect(sleep_.get(), &SleepWatch::wokeUp, model_.get(), [notes] { notes->macDidWake(); });

    // Online notes share the meetings log and the sleep watch; notes written again online reach
    // the controller.
    CloudNotesParts::Hooks cloud;
    cloud.defaults = hooks.defaults;
    cloud.clock = hooks.clock;
    cloud.outage = hooks.outage;
    cloud.log = meetingsLog;
    // Passed as a plain pointer, so the sleep watch has to be created before this point.
    cloud.sleep = sleep_.get();
    cloudNotes_ = std::make_unique<CloudNotesParts>(std::move(cloud));
    // The guard turns null when the model is destroyed, and a rewrite that finishes after that is
    // not passed on.
    QPointer<MeetingNotesModel> redone(model_.get());
    cloudNotes_->service().onRedone = [redone](const std::filesystem::path& folder, const MeetingNotes& written,
                                               bool hadNone) {
        if (redone) redone->notesRedone(folder, written, hadNone);
    };
}

MeetingParts::~MeetingParts() {
    // Cleared before the members are destroyed, so the model cannot call out while it is being
    // torn down. onChange and processesOf capture this object itself.
    model_->latestCall = nullptr;
    model_->eventNear = nullptr;
    model_->onChange = nullptr;
    model_->onNavigateAway = nullptr;
    model_->processesOf = nullptr;
    model_->isOnMicrophone = nullptr;
}

void MeetingParts::connect(CallMonitor& monitor, WindowSystem* windows, const InstalledApplications* installed,
                           CalendarWidgetModel* calendar, IslandController* island) {
    // Kept as plain pointers and tested at each use, so either may be null. The closures below and
    // the one for the front application read them through this object.
    windows_ = windows;
    installed_ = installed;
    QPointer<CallMonitor> calls(&monitor);
    // Once the monitor is gone there is no ongoing call; the closures that follow answer in the
    // same way with an empty list, no site or false.
    model_->latestCall = [calls]() -> std::optional<OngoingCall> { return calls ? calls->call() : std::nullopt; };
    model_->playingApps = [calls] { return calls ? calls->playingApps() : std::vector<HandNotesSource::Player>{}; };
    model_->siteOf = [calls](const OngoingCall& call) -> std::optional<MeetingLink::Provider> {
        return calls ? calls->site(call) : std::nullopt;
    };
    model_->isOnMicrophone = [calls](const std::string& appId) { return calls && calls->isOnMicrophone(appId); };
    QPointer<CalendarWidgetModel> events(calendar);
    model_->eventNear = [events](Date near, std::optional<MeetingLink::Provider> site,
                                 std::function<void(std::optional<MeetingEvent>)> done) {
        // done is called even without a calendar, so the model gets an answer and is not left
        // waiting for one.
        if (!events) return done(std::nullopt);
        events->callEvent(near, site, std::move(done));
    };
    // Every process of the call application, those with a window of their own among them.
    model_->processesOf = [this](const std::string& appId) {
        std::vector<pid_t> pids;
        if (!installed_) return pids;
        // A set, because one process may have several windows: three windows of one process leave
        // a single entry. Windows that report no process are skipped.
        std::set<pid_t> owners;
        if (windows_)
            for (const auto& window : windows_->clientWindows())
                if (window.pid) owners.insert(*window.pid);
        // Taken afresh at each call, so processes started since the last question are included.
        // Several can share one application id, and all of them are returned; an unknown id gives
        // an empty list.
        const auto running = RunningApplications::snapshot(*installed_, std::move(owners));
        for (const auto& app : running->all())
            if (app.id == appId) pids.push_back(app.pid);
        return pids;
    };
    QPointer<IslandController> shown(island);
    model_->onNavigateAway = [shown] {
        if (shown) shown->collapseExplicitly();
    };
    QPointer<MeetingNotesModel> notes(model_.get());
    // The monitor belongs to the caller and may outlive the model, in which case a late call
    // change does nothing.
    monitor.onCallChange = [notes](const CallDetector::Change& change) {
        if (notes) notes->callChanged(change);
    };
}

void MeetingParts::start() {
    cloudNotes_->start();
    model_->start();
}

CloudNotesService& MeetingParts::cloudNotes() { return cloudNotes_->service(); }

// The calls tab works on the notes model itself, seen through the narrower type, so there is no
// second state to keep in step.
CallsTabModel& MeetingParts::callsTab() { return *model_; }

std::optional<CallNotesGlance> MeetingParts::glance() const { return model_->glance(); }
std::optional<Date> MeetingParts::glanceAt() const { return model_->glanceAt(); }
MeetingNotesFlow::PillMark MeetingParts::pillMark() const { return model_->pillMark(); }
void MeetingParts::skipCountdown() { model_->skipCountdown(); }

std::optional<OngoingCall> MeetingParts::inPersonCall() const {
    // A setting that was never stored counts as on. When it is off, the call is withheld here
    // without asking the model; without a settings store the model's answer stands.
    if (defaults_ && !Defaults::boolValue(*defaults_, "meetings.enabled", true)) return std::nullopt;
    return model_->inPersonCall();
}

}  // namespace corvane
