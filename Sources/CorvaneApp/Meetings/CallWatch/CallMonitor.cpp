#include "CorvaneApp/Meetings/CallWatch/CallMonitor.hpp"

#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

#include "Audio/AppMix.hpp"
#include "CallDetection/CallPrograms.hpp"
#include "CallDetection/NeverACall.hpp"
#include "CallWatch/CallGlyph.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Widgets/Sound/AudioProcesses.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Audio/AudioDevices.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {
namespace {

const Logger& callLog() { return Log::category("call"); }

// Whole seconds from `from` to `to`, cut toward zero.
long wholeSeconds(Date from, Date to) { return static_cast<long>(std::trunc(to.secondsSince(from))); }

// One stream as a process object: the process behind it and what it runs now.
struct StreamProcess {
    std::optional<pid_t> pid;
    bool input = false;
    bool output = false;
};

}  // namespace

CallMonitor::CallMonitor(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

CallMonitor::~CallMonitor() = default;

Date CallMonitor::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

void CallMonitor::start() {
    if (timer_) return;
    detector_ = CallDetector::resuming(loadSavedCall(), now());
    if (detector_.isResumePending()) {
        const CallSnapshot& saved = *detector_.resumable;
        callLog().notice("resume pending " + saved.call.appId + ", saved " +
                         std::to_string(wholeSeconds(saved.seenAt, now())) + "s ago");
    }
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    // The sample needs no precision: the system may run it with its other wake-ups.
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, &CallMonitor::sample);
    timer_->start();
}

std::optional<OngoingCall> CallMonitor::callToResume() const {
    if (resumed_ && detector_.call == resumed_) return resumed_;
    const CallDetector detector = isStarted() ? detector_ : CallDetector::resuming(loadSavedCall(), now());
    if (!detector.isResumePending()) return std::nullopt;
    return detector.resumable->call;
}

std::optional<CallSnapshot> CallMonitor::loadSavedCall() const {
    if (!services_.defaults) return std::nullopt;
    const auto data = services_.defaults->data(savedCallKey);
    if (!data) return std::nullopt;
    return decodeCallSnapshot(*data);
}

void CallMonitor::saveCall() {
    unsavedSamples_ = 0;
    if (!services_.defaults) return;
    const auto snapshot = detector_.snapshot(now());
    if (snapshot)
        services_.defaults->setData(savedCallKey, encodeCallSnapshot(*snapshot));
    else
        services_.defaults->remove(savedCallKey);
}

void CallMonitor::publish(std::optional<OngoingCall> call) {
    if (call == call_) return;
    call_ = std::move(call);
    emit callChanged();
}

void CallMonitor::sample() {
    const bool wasPending = detector_.isResumePending();
    const std::vector<MicUser> users = micUsers();
    const Date at = now();
    const std::optional<CallDetector::Change> change = detector_.observe(users, at);
    if (wasPending && !detector_.isResumePending() && !(change && change->isResumed()))
        callLog().notice("saved call not found again");
    if (!change) {
        ++unsavedSamples_;
        if (detector_.call && unsavedSamples_ >= samplesPerSave) saveCall();
        refreshSiteIfDue();
        return;
    }
    const OngoingCall& changed = change->call();
    resumed_ = change->isResumed() ? std::optional<OngoingCall>(changed) : std::nullopt;
    if (std::holds_alternative<CallDetector::Change::Started>(change->value))
        callLog().notice("started " + changed.appId);
    else if (const auto* ended = std::get_if<CallDetector::Change::Ended>(&change->value))
        callLog().notice("ended " + changed.appId + " after " +
                         std::to_string(wholeSeconds(changed.startedAt, ended->at)) + "s");
    else
        callLog().notice("resumed " + changed.appId + " at " + std::to_string(wholeSeconds(changed.startedAt, at)) +
                         "s");
    saveCall();
    samplesSinceSiteCheck_ = 0;
    std::optional<OngoingCall> published = detector_.call;
    if (published) {
        published->site = site(*published);
        // Said once per call, whether found at once or later: which service the call is on.
        if (published->site) callLog().notice("site " + std::string(toString(*published->site)));
    }
    publish(std::move(published));
    if (onChange) onChange();
    if (onCallChange) onCallChange(*change);
}

void CallMonitor::refreshSiteIfDue() {
    if (!call_ || call_->site) return;
    if (++samplesSinceSiteCheck_ < samplesPerSiteLookup) return;
    samplesSinceSiteCheck_ = 0;
    const auto found = site(*call_);
    if (!found) return;
    // The titles themselves are the person's and stay out of the log; the service alone is named.
    callLog().notice("site " + std::string(toString(*found)));
    OngoingCall withSite = *call_;
    withSite.site = found;
    publish(std::move(withSite));
    if (onChange) onChange();
}

std::optional<RunningApp> CallMonitor::eligibleOwner(pid_t pid, const std::optional<std::string>& ownId,
                                                     RunningApplications& running) const {
    // A known call program is an application of its own, window or not (a helper holding the
    // microphone, a tarball's binary started without its desktop entry): asking its ancestors
    // would give the call to the terminal or launcher that started it, or to nobody.
    std::optional<RunningApp> owner = running.ofProcess(pid);
    if (owner && CallPrograms::isKnown(owner->id))
        owner->regular = true;
    else
        owner = ownerOfProcess(pid, ownId, running);
    if (!owner || !owner->regular || owner->id.empty()) return std::nullopt;
    // Without a desktop entry the name is the bare program id; the person knows it by another.
    if (owner->name.empty() || owner->name == owner->id)
        if (const auto shown = CallPrograms::shownName(owner->id)) owner->name = std::string(*shown);
    if (services_.isSelf && services_.isSelf(*owner)) return std::nullopt;
    if (AppMix::isSystemProcess(owner->id)) return std::nullopt;
    return owner;
}

std::vector<CallMonitor::AudioApp> CallMonitor::audioApps(const Skipped& skipped, bool inputsOnly) {
    if (!services_.devices || !services_.running) return {};
    const pid_t own = ::getpid();
    // The process objects: every recording stream (input while it records from a microphone, not
    // from an output's monitor) and every playing stream (output while it is not paused).
    std::vector<StreamProcess> processes;
    for (const auto& stream : services_.devices->recordingStreams())
        processes.push_back({stream.pid, !stream.corked && !stream.sourceIsMonitor, false});
    // Asked for the microphone's users: with no other program recording from one there are none,
    // whoever plays, and no program or window is read, which a playing player would cost each second.
    if (inputsOnly && std::none_of(processes.begin(), processes.end(), [own](const StreamProcess& process) {
            return process.input && process.pid && *process.pid > 0 && *process.pid != own;
        }))
        return {};
    for (const auto& stream : services_.devices->streams())
        processes.push_back({services_.devices->checkedProcess(stream.index), false, stream.runningOutput});
    if (processes.empty()) return {};

    const std::unique_ptr<RunningApplications> running = services_.running();
    std::map<std::string, AudioApp> table;
    std::vector<std::string> order;
    for (const auto& process : processes) {
        if (!process.input && !process.output) continue;
        // A stream whose process did not check out is nobody's.
        if (!process.pid || *process.pid <= 0 || *process.pid == own) continue;
        const auto self = running->ofProcess(*process.pid);
        const std::optional<std::string> ownId =
            self && !self->id.empty() ? std::optional<std::string>(self->id) : std::nullopt;
        if (ownId && NeverACall::matches(*ownId)) {
            if (process.input) skipped(SkipReason::neverACall, *ownId);
            continue;
        }
        std::string appId;
        std::string name;
        if (const auto app = ownId ? CallDetector::callAppForDaemon(*ownId) : std::nullopt) {
            appId = *app;
            name = "FaceTime";
        } else {
            const auto owner = eligibleOwner(*process.pid, ownId, *running);
            if (!owner) {
                if (process.input && ownId) skipped(SkipReason::unowned, *ownId);
                continue;
            }
            appId = owner->id;
            name = owner->name.empty() ? owner->id : owner->name;
        }
        if (NeverACall::matches(appId)) {
            if (process.input) skipped(SkipReason::neverACall, appId);
            continue;
        }
        auto [entry, added] = table.try_emplace(appId, AudioApp{appId, name, process.input, process.output});
        if (added) {
            order.push_back(appId);
        } else {
            entry->second.input = entry->second.input || process.input;
            entry->second.output = entry->second.output || process.output;
        }
    }
    std::vector<AudioApp> apps;
    for (const auto& id : order) apps.push_back(table[id]);
    return apps;
}

void CallMonitor::reportNeverACall(const std::string& appId) {
    if (reportedNeverACall_.insert(appId).second) callLog().notice("mic held by " + appId + ", never a call");
}

std::vector<MicUser> CallMonitor::micUsers() {
    std::vector<MicUser> users;
    const auto apps = audioApps(
        [this](SkipReason reason, const std::string& appId) {
            if (reason == SkipReason::neverACall)
                reportNeverACall(appId);
            else if (reportedUnowned_.insert(appId).second)
                callLog().notice("mic held by unowned " + appId);
        },
        true);
    for (const auto& app : apps) {
        if (!app.input) continue;
        // A program that says it is in no call holds the microphone for nothing of the person's
        // (Mumble while "Not connected"): no call starts, and a call it held ends.
        if (services_.inCall && services_.inCall(app.appId) == false) {
            if (reportedOutOfCall_.insert(app.appId).second)
                callLog().notice("mic held by " + app.appId + ", which says it is in no call");
            continue;
        }
        reportedOutOfCall_.erase(app.appId);
        users.push_back(MicUser{app.appId, app.name, app.output});
    }
    return users;
}

std::vector<HandNotesSource::Player> CallMonitor::playingApps() {
    std::vector<HandNotesSource::Player> players;
    for (const auto& app : audioApps([](SkipReason, const std::string&) {}))
        if (app.output) players.push_back(HandNotesSource::Player{app.appId, app.name});
    return players;
}

std::optional<MeetingLink::Provider> CallMonitor::site(const OngoingCall& call) {
    if (!CallGlyph::isBrowser(call.appId) || !services_.windows || !services_.running) return std::nullopt;
    if (!services_.windows->isTrusted()) return std::nullopt;
    const std::unique_ptr<RunningApplications> running = services_.running();
    // Only the processes with windows can give a title: those are asked which application they
    // are, not every process of the person (a sweep of /proc, every few passes of a call).
    std::map<pid_t, bool> ofBrowser;
    std::vector<std::string> titles;
    for (const auto& window : services_.windows->clientWindows()) {
        if (!window.pid) continue;
        auto [known, added] = ofBrowser.try_emplace(*window.pid, false);
        if (added) {
            const auto app = running->ofProcess(*window.pid);
            known->second = app && app->id == call.appId;
        }
        if (known->second) titles.push_back(window.title);
    }
    return CallGlyph::siteInWindowTitles(titles);
}

std::vector<CallAudioProcess> CallMonitor::audioProcesses(const std::string& ofCallApp) {
    std::vector<CallAudioProcess> kept;
    if (!services_.devices || !services_.running) return kept;
    const auto streams = services_.devices->streams();
    if (streams.empty()) return kept;
    const std::unique_ptr<RunningApplications> running = services_.running();
    const pid_t own = ::getpid();
    for (const auto& stream : streams) {
        const auto checked = services_.devices->checkedProcess(stream.index);
        if (!checked || *checked < 1 || *checked == own) continue;
        const pid_t pid = *checked;
        const auto self = running->ofProcess(pid);
        const std::optional<std::string> ownId =
            self && !self->id.empty() ? std::optional<std::string>(self->id) : std::nullopt;
        if (ownId && NeverACall::matches(*ownId)) continue;
        if (const auto app = ownId ? CallDetector::callAppForDaemon(*ownId) : std::nullopt) {
            if (*app == ofCallApp) kept.push_back(CallAudioProcess{stream.index, ownId});
            continue;
        }
        const auto owner = eligibleOwner(pid, ownId, *running);
        if (owner && owner->id == ofCallApp) kept.push_back(CallAudioProcess{stream.index, ownId});
    }
    return kept;
}

bool CallMonitor::isOnMicrophone(const std::string& appId) {
    if (!services_.devices || !services_.running) return false;
    const std::unique_ptr<RunningApplications> running = services_.running();
    const pid_t own = ::getpid();
    for (const auto& stream : services_.devices->recordingStreams()) {
        if (stream.corked || stream.sourceIsMonitor || !stream.pid || *stream.pid < 1 || *stream.pid == own) continue;
        const auto self = running->ofProcess(*stream.pid);
        const std::optional<std::string> ownId =
            self && !self->id.empty() ? std::optional<std::string>(self->id) : std::nullopt;
        if (ownId && NeverACall::matches(*ownId)) continue;
        if (const auto app = ownId ? CallDetector::callAppForDaemon(*ownId) : std::nullopt) {
            if (*app == appId) return true;
            continue;
        }
        const auto owner = eligibleOwner(*stream.pid, ownId, *running);
        if (owner && owner->id == appId) return true;
    }
    return false;
}

bool CallMonitor::bringForward() {
    if (!call_ || call_->isInPerson()) return false;
    const std::string appId = call_->appId;
    if (services_.windows && services_.running) {
        const std::unique_ptr<RunningApplications> running = services_.running();
        std::set<pid_t> processes;
        for (const auto& app : running->all())
            if (app.id == appId) processes.insert(app.pid);
        if (!processes.empty())
            for (const auto& window : services_.windows->clientWindows())
                if (window.pid && processes.contains(*window.pid)) return services_.windows->activate(window.id);
    }
    return services_.launch && services_.launch(appId);
}

}  // namespace corvane

#include "moc_CallMonitor.cpp"
