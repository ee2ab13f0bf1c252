/*
 * Runs the system controls: switches Wi-Fi and the colour scheme, launches the screenshot and
 * recording tools, puts the display to sleep and keeps the computer awake. A press enters through
 * activate, calls the injected services, and then reads the state back or leaves a sentence
 * through setFailure. Keep awake has two separate holds, one for the person and one for working
 * agents, each with its own id. One-shot timers watch the end time, the battery and the agents,
 * and are armed again after each check. Callbacks given to the services carry a weak alive token,
 * since they can outlive the model.
 */
#include "CorvaneApp/Widgets/SystemControls/SystemControlsModel.hpp"

#include <QProcess>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <ctime>

#include "CorvaneApp/IslandModel/Moments.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Widgets/SystemControls/SystemControlsEvents.hpp"
#include "Foundation/Log.hpp"
#include "KeepAwake/ControlDiagnostics.hpp"
#include "KeepAwake/KeepAwakePolicy.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

const char* onOff(bool on) { return on ? "on" : "off"; }

// Cuts toward zero, so 59.9 is logged as 59 and -0.4 as 0.
std::string seconds(double value) { return std::to_string(static_cast<long long>(std::trunc(value))); }

// Local time in whole seconds, with hyphens in the time as well: five past nine gives 09-05-00.
// The file name then holds no colon, which some file systems refuse.
std::string fileStamp(Date date) {
    const auto at = static_cast<std::time_t>(std::floor(date.secondsSince1970));
    std::tm local{};
    localtime_r(&at, &local);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return std::string(text, length);
}

}  // namespace

// Translated once, at the first call, and returned as the same reference from then on. The other
// sentences returned by reference below work the same way.
const std::string& SystemControlsModel::wifiRefused() {
    static const std::string text =
        l10n::tr("The desktop didn't let Corvane change Wi-Fi. Use the desktop's network menu instead.");
    return text;
}
const std::string& SystemControlsModel::noWiFi() {
    static const std::string text = l10n::tr("This computer has no Wi-Fi.");
    return text;
}
const std::string& SystemControlsModel::appearanceFailed() {
    static const std::string text = l10n::tr("The desktop didn't change the appearance.");
    return text;
}
const std::string& SystemControlsModel::screenshotDidNotStart() {
    static const std::string text =
        l10n::tr("The screenshot tool didn't open. Press Print Screen to take one instead.");
    return text;
}
const std::string& SystemControlsModel::recorderDidNotStart() {
    static const std::string text =
        l10n::tr("The screen recorder didn't open. Press Print Screen to record from there instead.");
    return text;
}
// Returned by value, as run moves the title into its finished handler.
std::string SystemControlsModel::screenshotSaved() { return l10n::tr("Screenshot saved"); }
std::string SystemControlsModel::recordingSaved() { return l10n::tr("Screen recording saved"); }
const std::string& SystemControlsModel::displaySleepDidNotStart() {
    static const std::string text = l10n::tr("The display didn't go to sleep.");
    return text;
}
const std::string& SystemControlsModel::heldForAgentsNote() {
    static const std::string text = l10n::tr("Staying awake while an agent works.");
    return text;
}

// With empty services the controls still answer: the code tests a service function before calling
// it and falls back to a default or a failure sentence, as calling an empty std::function would
// throw.
SystemControlsModel::SystemControlsModel(DefaultsStore& defaults, QObject* parent)
    : SystemControlsModel(defaults, KeepAwakeHolds::none(), SystemControlsServices{}, parent) {}

// Both key registrations read the member services_, because the parameter has been moved from by
// then. That only works while services_ is declared ahead of them in the class.
SystemControlsModel::SystemControlsModel(DefaultsStore& defaults, KeepAwakeHolds power, SystemControlsServices services,
                                         QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      power_(std::move(power)),
      services_(std::move(services)),
      arrangement_(SystemControlsArrangement::load(defaults)),
      hotkeyRegistration_(services_.hotkeys),
      stopRecordingKey_(services_.hotkeys) {
    // Settings go straight into the members and not through the setters, so loading them writes
    // nothing back, emits nothing and starts no watch. The hotkey is only read here; applyHotkey
    // is what registers it.
    keepAwakeCutoff_ = Defaults::intValue(defaults_, kCutoffKey, 0);
    awakeWhileAgentsWork_ = Defaults::boolValue(defaults_, kWhileAgentsKey, true);
    awakeWhileAgentsWorkOnBattery_ = Defaults::boolValue(defaults_, kWhileAgentsOnBatteryKey, false);
    letsScreenSleep_ = Defaults::boolValue(defaults_, kLetScreenSleepKey, false);
    hotkeyEnabled_ = Defaults::boolValue(defaults_, kHotkeyEnabledKey, false);
    hotkey_ = Defaults::binding(defaults_, kHotkeyKey, kDefaultHotkey);
    // The setting holds minutes after midnight, such as 1350 for 22:30, so it goes in as the
    // minutes with hour 0. A stored value that is not an integer is ignored.
    if (auto stored = defaults_.value(kUntilMinuteKey); stored && stored->is_number_integer())
        lastUntil_ = KeepAwakeTimer::TimeOfDay(0, stored->get<int64_t>());
}

SystemControlsModel::~SystemControlsModel() {
    *alive_ = false;
    // The keys go first, so that no key press reaches the model while it is taken apart.
    hotkeyRegistration_.unregister();
    stopRecordingKey_.unregister();
    // Quitting stops a recording the way a second press does, so the file is finished.
    if (recorder_) {
        // waitForFinished emits finished, and the handler from run would set recorder_ to null
        // between these calls. Without it, a recording ended by quitting brings no saved notice.
        recorder_->disconnect(this);
        recorder_->write("q");
        // The grace is in seconds and Qt wants milliseconds. A recorder still running after it is
        // killed and gets one more second to be collected.
        if (!recorder_->waitForFinished(int(kRecorderStopGrace * 1000))) {
            recorder_->kill();
            recorder_->waitForFinished(1000);
        }
    }
}

Date SystemControlsModel::now() const { return services_.now ? services_.now() : Date::now(); }

SystemControlsServices::Battery SystemControlsModel::battery() const {
    return services_.battery ? services_.battery() : SystemControlsServices::Battery{};
}

// The full message goes to the services' log only; the app's own log gets just the control's name.
void SystemControlsModel::log(Control control, const std::string& message) {
    Log::app().debug("controls: " + std::string(toString(control)));
    if (services_.log) services_.log(toString(control), message);
}

// Setting the same failure again, or clearing one that isn't there, emits nothing, so the controls
// can clear it at their start without asking first.
void SystemControlsModel::setFailure(std::optional<Problem> failure) {
    if (failure_ == failure) return;
    failure_ = std::move(failure);
    emit changed();
}

void SystemControlsModel::announce(bool on, const char* detail) {
    if (!services_.moments) return;
    services_.moments->announce(on ? Moment::keepAwakeOn : Moment::keepAwakeStopped,
                                detail ? std::optional<std::string>(detail) : std::nullopt, now());
}

// The rail --------------------------------------------------------------------------------------

void SystemControlsModel::move(Control control, Control before) {
    // The arrangement is compared with its old copy as well, so dropping a control where it
    // already was redraws nothing.
    const auto old = arrangement_;
    if (arrangement_.move(control, before, defaults_) && !(old == arrangement_)) emit changed();
}

void SystemControlsModel::setShown(Control control, bool on) {
    const auto old = arrangement_;
    arrangement_.setShown(control, on, defaults_);
    if (!(old == arrangement_)) emit changed();
}

void SystemControlsModel::setOpenStrip(std::optional<Control> control) {
    if (openStrip_ == control) return;
    openStrip_ = control;
    emit changed();
}

std::unique_ptr<SystemControlsModel> SystemControlsModel::previewing(DefaultsStore& defaults, Preview preview,
                                                                     QObject* parent) {
    // Built without services and then filled in directly, so a preview holds nothing awake and
    // runs no tool. previewOn_ makes isOn answer from the given set alone, which lets the
    // recording show as on without a process.
    auto model = std::make_unique<SystemControlsModel>(defaults, parent);
    model->previewOn_ = preview.on;
    model->isWiFiOn_ = preview.on.contains(Control::wifi);
    model->isAwake_ = preview.on.contains(Control::awake);
    model->isDark_ = preview.on.contains(Control::dark);
    model->failure_ = std::move(preview.failure);
    model->isHeldForAgents_ = preview.heldForAgents;
    model->openStrip_ = preview.openStrip;
    if (preview.suggestedUntil) model->lastUntil_ = preview.suggestedUntil;
    model->awakeUntil_ = preview.awakeUntil;
    return model;
}

// A recording is on for as long as its process exists, including the seconds between being asked
// to stop and its exit. The screenshot and display sleep are single actions and have no on state
// outside a preview.
bool SystemControlsModel::isOn(Control control) const {
    if (previewOn_) return previewOn_->contains(control);
    switch (control) {
        case Control::wifi:
            return isWiFiOn_;
        case Control::awake:
            return isAwake_;
        case Control::dark:
            return isDark_;
        case Control::record:
            return recorder_ != nullptr;
        case Control::capture:
        case Control::sleepDisplay:
            break;
    }
    return false;
}

// Logged before acting, so the line carries the reading the person saw when pressing, not the
// result.
void SystemControlsModel::activate(Control control) {
    if (control == Control::wifi || control == Control::awake || control == Control::dark)
        log(control, eventLine(SystemControlsEvent::pressedReads, onOff(isOn(control))));
    else
        log(control, eventLine(SystemControlsEvent::pressed));
    switch (control) {
        case Control::wifi:
            return toggleWiFi();
        case Control::awake:
            return toggleAwake();
        case Control::dark:
            return toggleAppearance();
        case Control::capture:
            return capture();
        case Control::record:
            return record();
        case Control::sleepDisplay:
            return sleepDisplay();
    }
}

// Reads the states again and emits changed once, however many of them moved. Keep awake is taken
// from the hold itself. A missing Wi-Fi device reads as off, while an unknown appearance leaves
// the last known one in place.
void SystemControlsModel::refresh() {
    bool changedAny = false;
    const auto device = services_.wifi ? services_.wifi() : std::nullopt;
    const bool wifiOn = device && device->powered;
    if (wifiOn != isWiFiOn_) isWiFiOn_ = wifiOn, changedAny = true;
    const bool awake = wakeAssertion_.has_value();
    if (awake != isAwake_) isAwake_ = awake, changedAny = true;
    if (services_.isDark)
        if (auto dark = services_.isDark(); dark && *dark != isDark_) isDark_ = *dark, changedAny = true;
    if (changedAny) emit changed();
}

// Tells apart no network service, no Wi-Fi device and a refused switch; the first and last show
// the same sentence but are logged differently.
void SystemControlsModel::toggleWiFi() {
    setFailure(std::nullopt);
    const bool available = services_.wifiAvailable && services_.wifiAvailable();
    if (!available) {
        setFailure(Problem{wifiRefused(), false});
        log(Control::wifi, eventLine(SystemControlsEvent::noNetworkManager));
        return;
    }
    const auto device = services_.wifi ? services_.wifi() : std::nullopt;
    if (!device) {
        setFailure(Problem{noWiFi(), false});
        log(Control::wifi, eventLine(SystemControlsEvent::noWiFiInterface));
        return;
    }
    // The opposite of the radio's reading just taken, not of isWiFiOn_, which can lag behind a
    // switch made elsewhere.
    const bool old = device->powered;
    std::string result = "ok";
    // setWiFi returns an error text, or nothing on success. A missing setter counts as a refusal.
    if (auto error = services_.setWiFi ? services_.setWiFi(!old) : std::optional<std::string>("no service")) {
        setFailure(Problem{wifiRefused(), false});
        result = "refused: " + *error;
    }
    // Read back after a refusal too, so the flag follows the radio and not the request, and the
    // log line can show both.
    refresh();
    log(Control::wifi,
        eventLine(SystemControlsEvent::wifiSetPower, old ? "false" : "true",
                  device->name.empty() ? "an unnamed interface" : device->name, result, onOff(isWiFiOn_)));
}

void SystemControlsModel::toggleAppearance() {
    setFailure(std::nullopt);
    const bool target = !isDark_;
    const auto error = services_.setDark ? services_.setDark(target) : std::optional<std::string>("no service");
    log(Control::dark, eventLine(SystemControlsEvent::colorScheme, target ? "'prefer-dark'" : "'default'",
                                 error ? "failed, " + *error : std::string("ok")));
    if (error) {
        setFailure(Problem{appearanceFailed(), false});
        return;
    }
    // What the desktop reports wins over what was asked for. If it can't be read, the requested
    // value is taken, so the control still moves.
    const auto readBack = services_.isDark ? services_.isDark() : std::optional<bool>(target);
    const bool dark = readBack.value_or(target);
    if (dark != isDark_) {
        isDark_ = dark;
        emit changed();
    }
}

// Picks the path a tool will write to, such as Screenshots/Screenshot from … .png under the base
// folder. No base, or an empty one, falls back to HOME and then to /tmp. Only the folder is made
// here; the file is left to the tool.
std::filesystem::path SystemControlsModel::captureFile(const std::function<std::filesystem::path()>& base,
                                                       const std::string& subfolder, const std::string& kind,
                                                       const std::string& extension) const {
    std::filesystem::path folder = base ? base() : std::filesystem::path();
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = home ? home : "/tmp";
    }
    // The error_code form keeps a failure from throwing. Its result isn't read: the directory test
    // below decides, so a folder that already exists passes as well.
    std::error_code error;
    std::filesystem::create_directories(folder / subfolder, error);
    // A folder that cannot be made leaves the file beside it rather than nowhere.
    if (!std::filesystem::is_directory(folder / subfolder, error))
        return folder / (kind + " from " + fileStamp(now()) + "." + extension);
    return folder / subfolder / (kind + " from " + fileStamp(now()) + "." + extension);
}

// Launches a tool and returns once it has started, not when it is done; the notice and the release
// of the hold wait for the finished handler. keep points at the member that tracks the process and
// must stay valid until the exit. It is set only after a successful start and cleared at the exit.
bool SystemControlsModel::run(Control control, const std::pair<std::string, std::vector<std::string>>& command,
                              const std::string& failure, QProcess** keep, std::filesystem::path saved,
                              std::string savedTitle, SystemControlsServices::Wake hold) {
    setFailure(std::nullopt);
    const auto& [program, arguments] = command;
    const std::string shortName = std::filesystem::path(program).filename().string();
    std::string shown;
    QStringList args;
    for (const auto& argument : arguments) {
        if (!shown.empty()) shown += ' ';
        // Only the logged text is changed for absolute paths; the tool gets the argument as it is.
        shown += argument.starts_with('/') ? ControlDiagnostics::destination(argument) : argument;
        args << QString::fromStdString(argument);
    }
    auto* process = new QProcess(this);
    process->setProgram(QString::fromStdString(program));
    process->setArguments(args);
    // The tool's errors go to the app's own error stream and its output is discarded, so nothing
    // piles up in a buffer that is not read here.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(
        process, &QProcess::finished, this,
        [this, control, shortName, process, keep, saved = std::move(saved), savedTitle = std::move(savedTitle),
         hold = std::move(hold)](int code, QProcess::ExitStatus status) mutable {
            // The tool is done with the screen: what it held back may come again.
            hold.reset();
            const bool signalled = status == QProcess::CrashExit;
            log(control, signalled ? eventLine(SystemControlsEvent::toolKilled, shortName, "0")
                                   : eventLine(SystemControlsEvent::toolExited, shortName, std::to_string(code)));
            // A tool that was cancelled, or failed, leaves no file and brings no notice;
            // one that wrote its file is believed whatever its exit says.
            std::error_code error;
            // An empty file counts as not written. On an error file_size returns the largest
            // possible value, which would pass the size test, so error is looked at after it.
            if (!saved.empty() && services_.notifySaved && std::filesystem::is_regular_file(saved, error) &&
                std::filesystem::file_size(saved, error) > 0 && !error)
                services_.notifySaved(savedTitle, saved);
            // The process checks that the member still points at it, so its exit can't clear a
            // different one.
            if (keep && *keep == process) {
                *keep = nullptr;
                // stopRecording takes a set kill timer for a stop already under way. Left over
                // from this recording, it would make the stop of the next one do nothing.
                recorderKill_.reset();
                if (keep == &recorder_) recordingEnded();
                emit changed();
            }
            // Deleted later, as this runs inside the process's own signal.
            process->deleteLater();
        });
    // Opened for writing too, because stopRecording sends its q through standard input.
    process->start(QIODevice::ReadWrite);
    // Blocks for up to five seconds, so that a missing program is known here and can be answered
    // with the failure sentence.
    if (!process->waitForStarted(5000)) {
        setFailure(Problem{failure, false});
        log(control, eventLine(SystemControlsEvent::couldNotLaunch, program, process->errorString().toStdString()));
        // A process already reported as not launched must not reach the finished handler as well.
        process->disconnect(this);
        process->deleteLater();
        return false;
    }
    log(control, eventLine(SystemControlsEvent::launched, program, shown, std::to_string(process->processId())));
    if (keep) {
        *keep = process;
        if (keep == &recorder_) {
            // The stop key is taken only while a recording runs and given back in recordingEnded,
            // so other programs can use it the rest of the time.
            stopRecordingKey_.registerHotkey(kStopRecordingHotkey, [this, alive = std::weak_ptr<bool>(alive_)] {
                if (alive.expired() || !recorder_) return;
                log(Control::record, eventLine(SystemControlsEvent::recordStopKey));
                stopRecording();
            });
        }
        emit changed();
    }
    return true;
}

void SystemControlsModel::recordingEnded() { stopRecordingKey_.unregister(); }

// Nothing when the key could not be registered, so no shortcut is offered that wouldn't work.
std::optional<std::string> SystemControlsModel::recordingStopKeys() const {
    if (!recorder_ || !stopRecordingKey_.isRegistered()) return std::nullopt;
    return kStopRecordingHotkey.displayName();
}

void SystemControlsModel::capture() {
    if (!services_.screenshotCommand) {
        setFailure(Problem{screenshotDidNotStart(), false});
        log(Control::capture, eventLine(SystemControlsEvent::noScreenshotTool));
        return;
    }
    // Further presses while the island is still closing are dropped, or each would start its own
    // selection.
    if (captureWaits_) return;
    // With no island to close, the tool starts at once and there is nothing to hold back.
    if (!clearScreen) return startCapture(nullptr);
    // The open island would cover what the person selects, so the selection waits until it has
    // closed, and it stays closed while the tool runs.
    captureWaits_ = true;
    log(Control::capture, eventLine(SystemControlsEvent::closingIslandFirst));
    // The callback needs the hold that clearScreen only returns after being given that callback,
    // so both share a slot that is filled afterwards. From there the hold moves through
    // startCapture into run, whose finished handler lets it go.
    auto hold = std::make_shared<SystemControlsServices::Wake>();
    *hold = clearScreen([this, alive = std::weak_ptr<bool>(alive_), hold] {
        if (alive.expired()) return;
        captureWaits_ = false;
        startCapture(std::move(*hold));
    });
}

// The file is named here and not at the press, so its time is the one after the island has closed.
void SystemControlsModel::startCapture(SystemControlsServices::Wake hold) {
    const auto file = captureFile(services_.capturesFolder, "Screenshots", "Screenshot", "png");
    run(Control::capture, services_.screenshotCommand(file), screenshotDidNotStart(), nullptr, file, screenshotSaved(),
        std::move(hold));
}

// The same control starts and stops: with a recorder running, a press means stop.
void SystemControlsModel::record() {
    if (recorder_) return stopRecording();
    if (!services_.recordCommand) {
        setFailure(Problem{recorderDidNotStart(), false});
        log(Control::record, eventLine(SystemControlsEvent::noScreenRecorder));
        return;
    }
    // Without a service for the videos folder the recording goes where screenshots go, though in
    // its own subfolder.
    const auto file = captureFile(services_.videosFolder ? services_.videosFolder : services_.capturesFolder,
                                  "Screencasts", "Screencast", "webm");
    // Passing the address of recorder_ makes run track this process, take the stop key, and tidy
    // both up at the exit.
    run(Control::record, services_.recordCommand(file), recorderDidNotStart(), &recorder_, file, recordingSaved());
}

// ffmpeg finishes its file when told "q"; SIGINT does the same when it does not read, and SIGKILL
// ends one that hangs.
void SystemControlsModel::stopRecording() {
    setFailure(std::nullopt);
    // A kill timer already set means the recorder has been asked. Asking again is skipped, as
    // repeated interrupts can cut ffmpeg off before its file is complete.
    if (!recorder_ || recorderKill_) return;
    const auto pid = recorder_->processId();
    recorder_->write("q");
    // A process that is not running has id 0, and kill with 0 would interrupt the app's own
    // process group.
    if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGINT);
    log(Control::record, eventLine(SystemControlsEvent::stoppingRecorder, std::to_string(pid)));
    if (services_.after) {
        // The pointer turns null once this process object is deleted, so a late timer can't kill a
        // recording started afterwards.
        QPointer<QProcess> process(recorder_);
        recorderKill_ = services_.after(kRecorderStopGrace, [this, process, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired() || !process) return;
            log(Control::record, eventLine(SystemControlsEvent::recorderKilled));
            process->kill();
        });
    }
}

void SystemControlsModel::sleepDisplay() {
    setFailure(std::nullopt);
    // The second part says how it was tried and goes into the log whether or not the display
    // slept.
    const auto [slept, how] =
        services_.sleepDisplay ? services_.sleepDisplay() : std::pair<bool, std::string>(false, "no display");
    log(Control::sleepDisplay,
        eventLine(slept ? SystemControlsEvent::displaySlept : SystemControlsEvent::displayNotSlept, how));
    if (!slept) setFailure(Problem{displaySleepDidNotStart(), false});
}

void SystemControlsModel::startWatchingPath() {
    // Subscribes once. A second subscription would handle each network change twice.
    if (pathWatched_ || !services_.watchPath) return;
    pathWatched_ = true;
    services_.watchPath([this, alive = std::weak_ptr<bool>(alive_)](NetworkStatus status) {
        if (alive.expired()) return;
        // Kept as it was heard, because showPath works on its own copy. A later Wi-Fi event runs
        // it again from here, with a fresh signal and name.
        heardPath_ = status;
        showPath(status);
    });
    // A radio switched or a network joined elsewhere (the desktop's menu, nmcli) shows at once.
    if (services_.watchWiFi)
        services_.watchWiFi([this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            refresh();
            if (heardPath_) showPath(*heardPath_);
        });
}

void SystemControlsModel::showPath(NetworkStatus status) {
    // Signal and name come from the Wi-Fi services alone, so a wired path shows neither, whatever
    // the status brought along.
    status.signal = std::nullopt;
    status.networkName = std::nullopt;
    // The Wi-Fi device is asked for only when the path could be Wi-Fi: the link says so, or it is
    // of another kind and reachable.
    const bool mayBeWiFi =
        status.link == NetworkStatus::Link::wifi || (status.link == NetworkStatus::Link::other && status.isSatisfied);
    const auto device = mayBeWiFi && services_.wifi ? services_.wifi() : std::nullopt;
    // The desktop's network service may not say which device carries the path (NetworkManager
    // without a primary connection): a Wi-Fi device joined to a network is then the path's link.
    if (status.link == NetworkStatus::Link::other && device && device->powered && device->network)
        status.link = NetworkStatus::Link::wifi;
    if (status.link == NetworkStatus::Link::wifi) {
        if (services_.wifiSignal) {
            // A signal of 0 counts as no reading; taken literally, it would pass for a very strong
            // one.
            const auto rssi = services_.wifiSignal();
            status.signal = rssi && *rssi != 0 ? std::optional(NetworkStatus::signalOf(*rssi)) : std::nullopt;
        }
        if (device) status.networkName = device->network;
    }
    // The first status always counts as a change, even when it equals the initial value, because
    // hasResolvedNetwork_ turns true with it. Until then SystemControlsIsland doesn't report
    // offline.
    if (hasResolvedNetwork_ && status == network_) return;
    hasResolvedNetwork_ = true;
    network_ = status;
    emit changed();
}

// Clears the stopped notice some time after it was first seen, not after it was set, so one that
// appeared while nobody looked isn't lost. The first call with the notice up only notes the time;
// later ones compare against it. Any other sentence stays, so another control's problem isn't
// wiped.
void SystemControlsModel::railShown(Date now) {
    if (!stoppedNotice_ || !failure_ || failure_->sentence != *stoppedNotice_) return;
    if (stoppedNoticeSeenAt_ && !KeepAwakePolicy::keepsStoppedNotice(stoppedNoticeSeenAt_, now)) {
        setFailure(std::nullopt);
        return;
    }
    if (!stoppedNoticeSeenAt_) stoppedNoticeSeenAt_ = now;
}

// Keep awake ------------------------------------------------------------------------------------

void SystemControlsModel::setAwakeFlag() {
    // isAwake_ is only a copy of whether the hold exists, so this is right after a start, a
    // refusal and a release alike.
    const bool awake = wakeAssertion_.has_value();
    if (awake == isAwake_) return;
    isAwake_ = awake;
    emit changed();
}

// Asks for the person's hold, of the kind the screen setting picks. An earlier hold must be
// released first: its id is overwritten here and could not be released afterwards.
void SystemControlsModel::holdAwake() {
    const auto kind = letsScreenSleep_ ? KeepAwakeHolds::Kind::systemSleep : KeepAwakeHolds::Kind::displaySleep;
    // 0 means held. Without a power service the 1 makes it count as refused.
    const auto [result, id] = power_.create ? power_.create(kind, kKeepAwakeName) : std::pair<int32_t, uint32_t>(1, 0);
    if (result == 0)
        wakeAssertion_ = id;
    else
        wakeAssertion_.reset();
    log(Control::awake, result == 0 ? eventLine(SystemControlsEvent::inhibitHeld, KeepAwakeHolds::callName(kind),
                                                ControlDiagnostics::describe(result), std::to_string(id))
                                    : eventLine(SystemControlsEvent::inhibitRefused, KeepAwakeHolds::callName(kind),
                                                ControlDiagnostics::describe(result)));
}

// The id is forgotten even when the release reports an error; the result only reaches the log.
// Calling this without a hold does nothing.
void SystemControlsModel::releaseAwake() {
    if (!wakeAssertion_) return;
    const uint32_t id = *wakeAssertion_;
    const int32_t result = power_.release ? power_.release(id) : 0;
    wakeAssertion_.reset();
    log(Control::awake, eventLine(SystemControlsEvent::inhibitRelease, std::to_string(id),
                                  result == 0 ? std::string("closed") : ControlDiagnostics::describe(result)));
}

void SystemControlsModel::clearAwakeEnd() {
    // End, start and timer belong together: a timer left behind would fire for an end that is
    // gone.
    const bool had = awakeUntil_.has_value();
    awakeUntil_.reset();
    awakeSince_.reset();
    awakeDeadline_.reset();
    if (had) emit changed();
}

// Starts keep awake or gives a running one another end. With a hold in place only the end changes:
// the system isn't asked again and nothing is announced.
void SystemControlsModel::keepAwake(const KeepAwakeTimer::Choice& choice, Date now) {
    setFailure(std::nullopt);
    // A new try takes back the island's report that the battery stopped the last one.
    if (stoppedByCutoffAt_) {
        stoppedByCutoffAt_.reset();
        emit changed();
    }
    if (!wakeAssertion_) {
        const auto reading = battery();
        // The battery is asked before the hold is made, so a refusal has nothing to release.
        if (auto refusal = KeepAwakePolicy::refusal(keepAwakeCutoff_, reading.percentage, reading.onBattery)) {
            setFailure(Problem{*refusal, false});
            log(Control::awake,
                eventLine(SystemControlsEvent::notHeldBattery, std::to_string(reading.percentage.value_or(0)),
                          std::to_string(keepAwakeCutoff_)));
            setAwakeFlag();
            return;
        }
        holdAwake();
        if (!wakeAssertion_) {
            setAwakeFlag();
            watchBattery();
            return;
        }
        announce(true, nullptr);
    }
    // Remembered only once the hold stands, so a refused start leaves the stored time as it was.
    if (const auto* until = std::get_if<KeepAwakeTimer::Choice::Until>(&choice.value)) {
        if (lastUntil_ != until->time) {
            lastUntil_ = until->time;
            emit changed();
        }
        defaults_.set(kUntilMinuteKey, until->time.minutesAfterMidnight());
    }
    setAwakeEnd(KeepAwakeTimer::deadline(choice, now, services_.calendar), now, std::nullopt);
    setAwakeFlag();
    watchBattery();
}

// Sets the end and the start it is measured from. since is given when an end is extended, so the
// start stays put; otherwise the period starts now. No end means no start either, and the hold
// runs until something lets it go.
void SystemControlsModel::setAwakeEnd(std::optional<Date> end, Date now, std::optional<Date> since) {
    const auto oldUntil = awakeUntil_, oldSince = awakeSince_;
    awakeUntil_ = end;
    awakeSince_ = end ? std::optional(since.value_or(now)) : std::nullopt;
    if (end) log(Control::awake, eventLine(SystemControlsEvent::endsIn, seconds(end->secondsSince(now))));
    armAwakeDeadline(now);
    if (oldUntil != awakeUntil_ || oldSince != awakeSince_) emit changed();
}

// Arms one timer for the end, replacing the last. An end already past gives a delay of 0. When it
// fires, the clock decides, not the timer: if an end 600 seconds away is checked after 590, the
// rest is armed as a new timer of 10 seconds.
void SystemControlsModel::armAwakeDeadline(Date now) {
    awakeDeadline_.reset();
    if (!awakeUntil_ || !services_.after) return;
    const double delay = std::max(0.0, awakeUntil_->secondsSince(now));
    awakeDeadline_ = services_.after(delay, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        awakeDeadline_.reset();
        const Date at = this->now();
        if (!endAwakeIfDue(at)) armAwakeDeadline(at);
    });
}

// True only when it has let the hold go; callers take false as a cue to arm the timer again.
bool SystemControlsModel::endAwakeIfDue(Date now) {
    if (!awakeUntil_ || !awakeSince_) return false;
    if (!KeepAwakeTimer::hasEnded(*awakeUntil_, *awakeSince_, now)) return false;
    // Copied, because clearAwakeEnd empties it and the log line still needs it.
    const Date until = *awakeUntil_;
    clearAwakeEnd();
    // An end without a hold is just cleared. The false is harmless, as armAwakeDeadline then finds
    // no end and arms nothing.
    if (!wakeAssertion_) return false;
    log(Control::awake, eventLine(SystemControlsEvent::timeUp, seconds(now.secondsSince(until))));
    releaseAwake();
    setAwakeFlag();
    watchBattery();
    setFailure(Problem{KeepAwakeTimer::endedMessage(), true});
    // The sentence is kept a second time so that railShown can recognise its own notice, and the
    // seen time is cleared so the notice gets its full time from its next showing.
    stoppedNotice_ = KeepAwakeTimer::endedMessage();
    stoppedNoticeSeenAt_.reset();
    announce(false, "time up");
    if (onAwakeLetGo) onAwakeLetGo();
    return true;
}

void SystemControlsModel::toggleAwake() {
    // The hold decides here, not the isAwake_ copy. Turning off by hand does not call
    // onAwakeLetGo, which is left for endings the person didn't press for.
    if (!wakeAssertion_) return keepAwake(KeepAwakeTimer::singleClick(), now());
    setFailure(std::nullopt);
    if (stoppedByCutoffAt_) {
        stoppedByCutoffAt_.reset();
        emit changed();
    }
    clearAwakeEnd();
    releaseAwake();
    announce(false, "turned off");
    setAwakeFlag();
    watchBattery();
}

void SystemControlsModel::addAwakeTime(Date now) {
    // A hold without an end has nothing to add to.
    if (!wakeAssertion_ || !awakeUntil_) return;
    // The old start goes along, so adding time lengthens the running period instead of beginning a
    // new one.
    setAwakeEnd(KeepAwakeTimer::extended(*awakeUntil_, now), now, awakeSince_);
}

void SystemControlsModel::watchClock() {
    if (clockWatched_) return;
    clockWatched_ = true;
    // Waking from sleep and a changed clock both move the time under a timer that was set for a
    // fixed delay, so they share one check.
    auto moved = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) clockMoved();
    };
    if (services_.watchWake) services_.watchWake(moved);
    if (services_.watchClockChange) services_.watchClockChange(moved);
}

void SystemControlsModel::clockMoved() {
    if (!awakeUntil_) return;
    // Either the end has passed meanwhile and keep awake lets go now, or the timer is set again
    // from the new time.
    const Date at = now();
    if (!endAwakeIfDue(at)) armAwakeDeadline(at);
}

void SystemControlsModel::watchBattery() {
    // Called after changes to the hold or the cutoff. The old timer goes first, so there is one
    // watch at most, and none without a hold or with a cutoff below 1.
    batteryWatch_.reset();
    if (!wakeAssertion_ || keepAwakeCutoff_ < 1) return;
    batteryTurn();
}

// One check now, then one every 30 seconds while keep awake holds with a cutoff.
void SystemControlsModel::batteryTurn() {
    batteryWatch_.reset();
    // Hold and cutoff are tested again, as they can change between two checks. When checkCutoff
    // has let go there is nothing left to watch, so no timer follows.
    if (!wakeAssertion_ || keepAwakeCutoff_ < 1 || checkCutoff()) return;
    if (!services_.after) return;
    batteryWatch_ = services_.after(kBatteryCheck, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.expired()) batteryTurn();
    });
}

// True once it has let the hold go.
bool SystemControlsModel::checkCutoff() {
    const auto reading = battery();
    if (!wakeAssertion_ || keepAwakeCutoff_ <= 0 ||
        !KeepAwakePolicy::shouldStop(keepAwakeCutoff_, reading.percentage, reading.onBattery))
        return false;
    // Reading the percentage here relies on shouldStop answering no when it is unknown.
    log(Control::awake, eventLine(SystemControlsEvent::batteryCutoff, std::to_string(*reading.percentage),
                                  std::to_string(keepAwakeCutoff_)));
    // End and hold go before the notice and the callback, so a listener asking in between already
    // finds keep awake off.
    clearAwakeEnd();
    releaseAwake();
    refresh();
    const std::string message = KeepAwakePolicy::stoppedMessage(keepAwakeCutoff_);
    setFailure(Problem{message, false});
    stoppedNotice_ = message;
    stoppedCutoff_ = keepAwakeCutoff_;
    stoppedByCutoffAt_ = now();
    stoppedNoticeSeenAt_.reset();
    // The signal from setFailure went out before the stopped fields were set, so listeners need
    // this one to see them.
    emit changed();
    announce(false, "battery cutoff");
    if (onAwakeLetGo) onAwakeLetGo();
    return true;
}

void SystemControlsModel::agentsWorking(bool working) {
    if (working == agentsAreWorking_) return;
    agentsAreWorking_ = working;
    // Only the moment work stops is noted, for agentsBusy to weigh against the current time.
    if (!working) agentsLastWorkedAt_ = now();
    reconcileAgentHold();
}

// Compares the hold the agents should have now with the one they have, and makes or releases it.
// It is safe to repeat: when both agree, it changes nothing.
void SystemControlsModel::reconcileAgentHold() {
    const Date at = now();
    const bool busy = KeepAwakePolicy::agentsBusy(agentsAreWorking_, agentsLastWorkedAt_, at);
    bool wanted = false;
    // The battery is asked only when its answer can matter.
    if (awakeWhileAgentsWork_ && busy) {
        const auto reading = battery();
        wanted = KeepAwakePolicy::holdsForAgents(awakeWhileAgentsWork_, awakeWhileAgentsWorkOnBattery_, busy,
                                                 keepAwakeCutoff_, reading.percentage, reading.onBattery);
    }
    // A refused hold leaves agentAssertion_ empty, so the next turn asks again.
    if (wanted && !agentAssertion_)
        holdForAgents();
    else if (!wanted && agentAssertion_)
        releaseForAgents();
    if (isHeldForAgents_ != agentAssertion_.has_value()) {
        isHeldForAgents_ = agentAssertion_.has_value();
        emit changed();
    }
    // The watch runs while agents are busy, even without a hold, because the battery can change
    // the answer either way. It also notices when busy ends by time alone, which no call
    // announces.
    if (!(busy && awakeWhileAgentsWork_)) {
        agentWatch_.reset();
    } else if (!agentWatch_ && services_.after) {
        agentWatch_ = services_.after(kAgentCheck, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            // Cleared before the next turn, which arms a timer only when none is set.
            agentWatch_.reset();
            reconcileAgentHold();
        });
    }
}

void SystemControlsModel::holdForAgents() {
    // The agents' hold has the same kind whatever the screen setting says, and an id of its own,
    // so it and the person's hold come and go separately.
    const auto kind = KeepAwakeHolds::Kind::systemSleep;
    const auto [result, id] = power_.create ? power_.create(kind, kAgentName) : std::pair<int32_t, uint32_t>(1, 0);
    if (result == 0)
        agentAssertion_ = id;
    else
        agentAssertion_.reset();
    log(Control::awake, result == 0 ? eventLine(SystemControlsEvent::agentHeld, KeepAwakeHolds::callName(kind),
                                                ControlDiagnostics::describe(result), std::to_string(id))
                                    : eventLine(SystemControlsEvent::agentRefused, KeepAwakeHolds::callName(kind),
                                                ControlDiagnostics::describe(result)));
}

void SystemControlsModel::releaseForAgents() {
    if (!agentAssertion_) return;
    // Only the agents' id is released; keep awake turned on by the person goes on.
    const uint32_t id = *agentAssertion_;
    const int32_t result = power_.release ? power_.release(id) : 0;
    agentAssertion_.reset();
    log(Control::awake, eventLine(SystemControlsEvent::agentsDone, std::to_string(id),
                                  result == 0 ? std::string("closed") : ControlDiagnostics::describe(result)));
}

// Settings --------------------------------------------------------------------------------------

void SystemControlsModel::setKeepAwakeCutoff(int64_t cutoff) {
    if (cutoff == keepAwakeCutoff_) return;
    keepAwakeCutoff_ = cutoff;
    defaults_.set(kCutoffKey, cutoff);
    emit changed();
    // The new cutoff applies at once to both holds: raised from 10 to 30 with 25% left on battery,
    // it ends keep awake within this call.
    watchBattery();
    reconcileAgentHold();
}

void SystemControlsModel::setAwakeWhileAgentsWork(bool on) {
    if (on == awakeWhileAgentsWork_) return;
    awakeWhileAgentsWork_ = on;
    defaults_.set(kWhileAgentsKey, on);
    emit changed();
    // Switching it off releases the agents' hold right here; switching it on while they work asks
    // for one.
    reconcileAgentHold();
}

void SystemControlsModel::setAwakeWhileAgentsWorkOnBattery(bool on) {
    if (on == awakeWhileAgentsWorkOnBattery_) return;
    awakeWhileAgentsWorkOnBattery_ = on;
    defaults_.set(kWhileAgentsOnBatteryKey, on);
    emit changed();
    reconcileAgentHold();
}

// The hold is made again with the other kind; when the system refuses the new one nothing keeps
// the computer awake any more, so keep awake lets go as it does at its end.
void SystemControlsModel::setLetsScreenSleep(bool on) {
    if (on == letsScreenSleep_) return;
    letsScreenSleep_ = on;
    defaults_.set(kLetScreenSleepKey, on);
    emit changed();
    if (!wakeAssertion_) return;
    // Released before the new one is made, as holdAwake overwrites the id.
    releaseAwake();
    holdAwake();
    // The refusal is told only after the end, the flag and the battery watch are settled, so
    // onAwakeLetGo finds a finished state.
    const bool refused = !wakeAssertion_;
    if (refused) clearAwakeEnd();
    refresh();
    watchBattery();
    if (refused) {
        announce(false, "hold refused");
        if (onAwakeLetGo) onAwakeLetGo();
    }
}

void SystemControlsModel::setHotkeyEnabled(bool on) {
    if (on == hotkeyEnabled_) return;
    hotkeyEnabled_ = on;
    defaults_.set(kHotkeyEnabledKey, on);
    emit changed();
    applyHotkey();
}

void SystemControlsModel::setHotkey(const GlobalHotkey::Binding& binding) {
    if (binding == hotkey_) return;
    hotkey_ = binding;
    // Stored even while the key is switched off, so it is the one used when it is switched on.
    Defaults::setBinding(defaults_, binding, kHotkeyKey);
    emit changed();
    applyHotkey();
}

// Registers from scratch for a switch and a new key alike: the old key always goes first, and
// stays gone when disabled. changed is emitted only when the error differs, so failing twice in
// the same way redraws nothing.
void SystemControlsModel::applyHotkey() {
    const auto oldError = hotkeyError_;
    hotkeyRegistration_.unregister();
    hotkeyError_.reset();
    if (hotkeyEnabled_) {
        hotkeyRegistration_.registerHotkey(hotkey_, [this, alive = std::weak_ptr<bool>(alive_)] {
            if (alive.expired()) return;
            // The key goes straight to toggleAwake and not through activate, so the press is
            // logged here.
            log(Control::awake, eventLine(SystemControlsEvent::pressedReads, onOff(isAwake_)));
            toggleAwake();
        });
        hotkeyError_ = hotkeyRegistration_.lastError();
    }
    if (oldError != hotkeyError_) emit changed();
}

}  // namespace corvane

#include "moc_SystemControlsModel.cpp"
