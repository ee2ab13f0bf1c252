#include "CorvaneApp/Shell/MeetingParts.hpp"

#include <unistd.h>

#include <QDBusConnection>
#include <mutex>
#include <set>

#include "CorvaneApp/IslandController/IslandController.hpp"
#include "CorvaneApp/Meetings/MeetingDiagnostics.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingSides.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Settings/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Widgets/Calendar/CalendarWidgetModel.hpp"
#include "CorvaneApp/Widgets/Call/CallMonitor.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Platform/Accessibility/AccessibleTree.hpp"
#include "Platform/KeepAwakeHolds/LogindHolds.hpp"
#include "Platform/SessionEnd/SleepDelayLock.hpp"
#include "Platform/SessionEnd/SleepWatch.hpp"
#include "Platform/Speech/PocketSphinxEngine.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"
#include "Platform/Windows/FrontApplication.hpp"

namespace corvane {

// The processes of the call being recorded, for the mute watcher's thread.
struct MeetingParts::CallProcesses {
    std::mutex lock;
    std::string appId;
    std::set<pid_t> pids;
};

MeetingParts::MeetingParts(Hooks hooks) : defaults_(hooks.defaults) {
    MeetingNotesModel::Services services;
    services.defaults = hooks.defaults;
    services.clock = hooks.clock;
    if (hooks.ownerLogs) {
        // One writer for the controller's lines: the file is cut down and appended under its lock.
        std::shared_ptr<DiagnosticLog> log(
            new DiagnosticLog(MeetingDiagnostics::writer(*hooks.ownerLogs, MeetingDiagnostics::file())));
        services.log = [log](const std::string& line) { log->write(line); };
    }
    // The players are named by their desktop-entry ids, and so is the application in front.
    services.frontApplication = [this]() -> std::optional<std::string> {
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
    engine_ = std::make_shared<PocketSphinxEngine>();
    services.speech = engine_;
    // The sides come with the sound server (connectSides); until then none starts.
    MeetingNotesModel::Sides& seam = services.sides;
    seam.room = [this](const CallSpeech& speech, double offset) {
        if (sides_) sides_->room(speech, offset);
    };
    seam.call = [this](const OngoingCall& call, const CallSpeech& speech, double offset, MeetingNotesModel::Done done) {
        if (!sides_) return done();
        if (callProcesses_ && model_->processesOf) {
            const auto pids = model_->processesOf(call.appId);
            std::lock_guard hold(callProcesses_->lock);
            callProcesses_->appId = call.appId;
            callProcesses_->pids = std::set<pid_t>(pids.begin(), pids.end());
        }
        sides_->call(call, speech, offset, std::move(done));
    };
    seam.stop = [this](bool keeping, std::function<void(MeetingNotesModel::SidesStopped)> done) {
        if (!sides_) return done({});
        sides_->stop(keeping, std::move(done));
    };
    seam.look = [this](const OngoingCall& call, Date now) -> MeetingNotesModel::Spoken {
        return sides_ ? sides_->look(call, now) : MeetingNotesModel::Spoken{};
    };

    model_ = std::make_unique<MeetingNotesModel>(std::move(services));
    // The island redraws the pill and the glance whenever what they show changed.
    auto changed = [this] {
        if (onChange) onChange();
    };
    model_->onChange = changed;
    QObject::connect(model_.get(), &MeetingNotesModel::pillMarkChanged, model_.get(), changed);
    QObject::connect(model_.get(), &MeetingNotesModel::flowChanged, model_.get(), changed);
    // The login manager sleeps at once unless a delay lock is held: one is held while notes are
    // taken, and let go once they stopped and were saved.
    sleep_ = std::make_unique<SleepWatch>();
    sleepDelay_ = std::make_unique<SleepDelayLock>();
    MeetingNotesModel* notes = model_.get();
    SleepDelayLock* delay = sleepDelay_.get();
    QObject::connect(model_.get(), &MeetingNotesModel::flowChanged, model_.get(), [notes, delay] {
        if (notes->takingNotes())
            delay->take("Corvane", "Stopping call notes");
        else
            delay->release();
    });
    QObject::connect(sleep_.get(), &SleepWatch::goingToSleep, model_.get(), [notes, delay] {
        notes->macWillSleep();
        notes->saveNow();
        delay->release();
    });
    QObject::connect(sleep_.get(), &SleepWatch::wokeUp, model_.get(), [notes] { notes->macDidWake(); });
}

void MeetingParts::connectSides(AudioDevices& devices, CallMonitor& monitor) {
    QPointer<CallMonitor> calls(&monitor);
    languages_ = std::make_shared<Cld2TextLanguage>();
    accessibility_ = std::make_unique<AccessibilityThread>("call mute");
    callProcesses_ = std::make_shared<CallProcesses>();
    MeetingSides::Services services;
    services.devices = &devices;
    services.engine = engine_;
    services.audioClock = Clock::steady();
    services.audioProcesses = [calls](const std::string& appId) {
        return calls ? calls->audioProcesses(appId) : std::vector<CallAudioProcess>{};
    };
    services.holds = logindHolds(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    AccessibilityThread* thread = accessibility_.get();
    std::shared_ptr<CallProcesses> processes = callProcesses_;
    services.makeMute = [thread, processes] {
        CallMuteWatcher::Services watching;
        watching.clock = Clock::steady();
        watching.thread = thread;
        watching.tree = std::shared_ptr<AccessibleTree>(AccessibleTree::makeDefault());
        watching.ownsCall = [processes](pid_t pid, const std::string& appId) {
            std::lock_guard hold(processes->lock);
            return processes->appId == appId && processes->pids.count(pid) > 0;
        };
        // Whether the application records is the call monitor's to say, on the main thread only.
        watching.isOnMicrophone = [](const std::string&) -> std::optional<bool> { return std::nullopt; };
        return std::make_unique<CallMuteWatcher>(std::move(watching), [](const std::string&) {});
    };
    services.ownPid = ::getpid();
    services.reader = languages_->reader();
    sides_ = std::make_unique<MeetingSides>(*model_, std::move(services));
}

MeetingParts::~MeetingParts() {
    sides_.reset();
    model_->latestCall = nullptr;
    model_->eventNear = nullptr;
    model_->onChange = nullptr;
    model_->onNavigateAway = nullptr;
    model_->processesOf = nullptr;
    model_->isOnMicrophone = nullptr;
}

void MeetingParts::connect(CallMonitor& monitor, WindowSystem* windows, const InstalledApplications* installed,
                           CalendarWidgetModel* calendar, IslandController* island) {
    windows_ = windows;
    installed_ = installed;
    QPointer<CallMonitor> calls(&monitor);
    model_->latestCall = [calls]() -> std::optional<OngoingCall> { return calls ? calls->call() : std::nullopt; };
    model_->playingApps = [calls] { return calls ? calls->playingApps() : std::vector<HandNotesSource::Player>{}; };
    model_->siteOf = [calls](const OngoingCall& call) -> std::optional<MeetingLink::Provider> {
        return calls ? calls->site(call) : std::nullopt;
    };
    model_->isOnMicrophone = [calls](const std::string& appId) { return calls && calls->isOnMicrophone(appId); };
    QPointer<CalendarWidgetModel> events(calendar);
    model_->eventNear = [events](Date near, std::optional<MeetingLink::Provider> site,
                                 std::function<void(std::optional<MeetingEvent>)> done) {
        if (!events) return done(std::nullopt);
        events->callEvent(near, site, std::move(done));
    };
    // Every process of the call application, those with a window of their own among them.
    model_->processesOf = [this](const std::string& appId) {
        std::vector<pid_t> pids;
        if (!installed_) return pids;
        std::set<pid_t> owners;
        if (windows_)
            for (const auto& window : windows_->clientWindows())
                if (window.pid) owners.insert(*window.pid);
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
    monitor.onCallChange = [notes](const CallDetector::Change& change) {
        if (notes) notes->callChanged(change);
    };
}

void MeetingParts::start() { model_->start(); }

CallsTabModel& MeetingParts::callsTab() { return *model_; }

std::optional<CallNotesGlance> MeetingParts::glance() const { return model_->glance(); }
std::optional<Date> MeetingParts::glanceAt() const { return model_->glanceAt(); }
MeetingNotesFlow::PillMark MeetingParts::pillMark() const { return model_->pillMark(); }
void MeetingParts::skipCountdown() { model_->skipCountdown(); }

std::optional<OngoingCall> MeetingParts::inPersonCall() const {
    if (defaults_ && !Defaults::boolValue(*defaults_, "meetings.enabled", true)) return std::nullopt;
    return model_->inPersonCall();
}

}  // namespace corvane
