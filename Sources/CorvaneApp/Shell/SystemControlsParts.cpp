/*
 * Connects the system controls model to the desktop and starts it. The constructor makes the log
 * and the network access first, fills a table of closures that point at them and at the hooks, and
 * hands that table to the model, which the island view is then built over. Events travel the other
 * way: logind's sleep signal and a cancelled kernel timer end in two stored callbacks, one for
 * waking and one for a clock change. The section and update closures give the home tab its card
 * over the same model.
 */
#include "CorvaneApp/Shell/SystemControlsParts.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <climits>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/DiagnosticLog.hpp"
#include "CorvaneApp/Services/Notifications.hpp"
#include "CorvaneApp/Widgets/SystemControls/Views/SystemControlsSectionView.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Appearance/ColorScheme.hpp"
#include "Platform/DisplaySleep/DisplaySleep.hpp"
#include "Platform/KeepAwakeHolds/LogindHolds.hpp"
#include "Platform/Network/NetworkControls.hpp"
#include "Platform/PowerSources/PowerSources.hpp"

namespace corvane {

namespace {

// Looks a number up by key. A missing key and a value held as another type both give none, so the
// caller picks one fallback for the two cases.
std::optional<int64_t> integer(const PowerSources::Description& description, const char* key) {
    auto found = description.find(key);
    if (found == description.end()) return std::nullopt;
    if (const auto* value = std::get_if<int64_t>(&found->second)) return *value;
    return std::nullopt;
}

// Turns the first power source into a percentage and a flag. Without power sources or without a
// first source, the reading keeps its default values.
SystemControlsServices::Battery batteryOf(PowerSources* power) {
    SystemControlsServices::Battery reading;
    if (!power) return reading;
    const auto source = power->firstSource();
    if (!source) return reading;
    // A source without a current charge counts as 0. One without a maximum counts as out of 100,
    // so its current charge is then already the percentage.
    const int64_t current = integer(*source, "Current Capacity").value_or(0);
    const int64_t max = integer(*source, "Max Capacity").value_or(100);
    // Rounded to the nearest whole number: 4190 of 5000 is 83.8 and gives 84. A maximum below 1
    // would divide by zero or turn the sign, so the current charge is used as it stands.
    reading.percentage = max >= 1 ? static_cast<int64_t>(std::llround(double(current) / double(max) * 100)) : current;
    auto state = source->find("Power Source State");
    // The flag is true only when the state is there, is a string and reads exactly "Battery
    // Power"; any other case counts as not on battery.
    reading.onBattery = state != source->end() && std::get_if<std::string>(&state->second) &&
                        std::get<std::string>(state->second) == "Battery Power";
    return reading;
}

// The XDG pictures folder when it exists, else home.
// The XDG user folder of that kind (the pictures or the videos folder), else the home folder.
std::filesystem::path userFolder(QStandardPaths::StandardLocation location) {
    const QString folder = QStandardPaths::writableLocation(location);
    std::error_code error;
    // A home without its pictures or videos folder yet gets one, as the desktop's own tools make it.
    if (!folder.isEmpty()) std::filesystem::create_directories(folder.toStdString(), error);
    // A failed creation is not reported above; this check decides. A path that is empty or still
    // no folder falls through to the home folder, and to /tmp when HOME is unset.
    if (!folder.isEmpty() && std::filesystem::is_directory(folder.toStdString(), error)) return folder.toStdString();
    const char* home = std::getenv("HOME");
    return home ? home : "/tmp";
}

// ffmpeg grabbing the island's screen (the primary one) from the X server into a WebM file (VP9),
// as the desktop's own screencasts are.
std::pair<std::string, std::vector<std::string>> recordCommand(const std::filesystem::path& file) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1;
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // Qt gives the geometry in scaled units while the grab counts real pixels, hence the ratio.
    // Clearing the lowest bit makes both sides even, as yuv420p halves the colour planes: 1366 by
    // 768 at a ratio of 1.25 is 1707 by 960 after truncation, and is grabbed as 1706 by 960.
    const int width = int(area.width() * ratio) & ~1, height = int(area.height() * ratio) & ~1;
    const char* display = std::getenv("DISPLAY");
    // The display and the corner of the grabbed area in x11grab's form: ":0+1920,0" for a screen
    // that starts 1920 pixels to the right on display :0.
    const std::string input = std::string(display ? display : ":0") + "+" + std::to_string(int(area.x() * ratio)) +
                              "," + std::to_string(int(area.y() * ratio));
    // The program and its arguments stay apart, so a space in the file's path needs no quoting. A
    // bit rate of 0 beside a crf makes VP9 aim at constant quality; the realtime deadline and the
    // high cpu-used value trade compression for speed, to keep up with the screen.
    return {"ffmpeg",
            {"-hide_banner", "-loglevel",  "error", "-nostats",    "-f",
             "x11grab",      "-framerate", "25",    "-video_size", std::to_string(width) + "x" + std::to_string(height),
             "-i",           input,        "-c:v",  "libvpx-vp9",  "-deadline",
             "realtime",     "-cpu-used",  "8",     "-row-mt",     "1",
             "-b:v",         "0",          "-crf",  "40",          "-pix_fmt",
             "yuv420p",      file.string()}};
}

}  // namespace

// The pointers in the hooks are copied into closures that the model keeps, so what they point at
// has to outlive this object. The defaults and the log gate are dereferenced here and must not be
// null; the clock and the notifications may be.
SystemControlsParts::SystemControlsParts(Hooks hooks, QObject* parent)
    : QObject(parent), reduceMotion_(hooks.reduceMotion) {
    // The log and the network access are declared before the model in the class, so they are
    // destroyed after it and the raw pointers in the closures below stay valid for the model's
    // whole life.
    log_ = std::make_unique<DiagnosticLog>(*hooks.ownerLogs, locations::applicationSupport() / "controls.log",
                                           DiagnosticLog::SizeRule::restartPast(65536));
    network_ = std::make_unique<NetworkControls>(QDBusConnection::systemBus());

    SystemControlsServices services;
    IslandClock* clock = hooks.clock;
    services.now = [clock] { return clock ? clock->now() : Date::now(); };
    // Without a clock the callback is dropped and never runs, and the caller gets a null handle.
    // With one, the task is returned as a shared handle.
    services.after = [clock](double seconds, std::function<void()> callback) -> SystemControlsServices::Wake {
        if (!clock) return nullptr;
        return std::shared_ptr<IslandClock::Task>(clock->after(seconds, std::move(callback)));
    };
    services.log = [log = log_.get()](std::string_view control, const std::string& message) {
        log->write(std::string(control) + "  " + message);
    };
    services.moments = hooks.moments;
    services.hotkeys = hooks.hotkeys;
    services.battery = [power = hooks.power] { return batteryOf(power); };
    NetworkControls* network = network_.get();
    services.wifiAvailable = [network] { return network->available(); };
    // The first Wi-Fi device is looked up again on each call, so an adapter that comes or goes is
    // seen; none means there is no device.
    services.wifi = [network]() -> std::optional<SystemControlsServices::WiFiDevice> {
        auto wifi = network->firstWiFi();
        if (!wifi) return std::nullopt;
        return SystemControlsServices::WiFiDevice{wifi->name, wifi->powered, wifi->network};
    };
    services.setWiFi = [network](bool on) { return network->setWirelessEnabled(on); };
    services.wifiSignal = [network]() -> std::optional<int64_t> {
        auto wifi = network->firstWiFi();
        return wifi ? network->signal(wifi->name) : std::nullopt;
    };
    services.watchPath = [network](std::function<void(NetworkStatus)> update) {
        network->watchPath(std::move(update));
    };
    services.watchWiFi = [network](std::function<void()> changed) { network->watchChanges(std::move(changed)); };
    services.isDark = [] { return ColorScheme::prefersDark(); };
    services.setDark = [](bool dark) { return ColorScheme::setPrefersDark(dark); };
    services.sleepDisplay = [] { return sleepDisplayNow(); };
    // The select option lets the user mark the area to capture before maim writes the file.
    services.screenshotCommand = [](const std::filesystem::path& file) {
        return std::pair<std::string, std::vector<std::string>>("maim", {"--select", file.string()});
    };
    services.recordCommand = recordCommand;
    services.capturesFolder = [] { return userFolder(QStandardPaths::PicturesLocation); };
    services.videosFolder = [] { return userFolder(QStandardPaths::MoviesLocation); };
    // Without notifications the service stays an empty function, which must be tested before it is
    // called.
    if (Notifications* notifications = hooks.notifications) {
        // The body names the file; a click opens it.
        services.notifySaved = [notifications](const std::string& title, const std::filesystem::path& file) {
            // The identifier is built from the file name alone, "corvane.saved.a.png" for a.png,
            // while the full path travels in the attached data.
            notifications->post(title, file.filename().string(), "corvane.saved." + file.filename().string(),
                                {{"corvane.file", file.string()}});
        };
    }
    // One callback is kept for each event: a second registration replaces the first.
    services.watchWake = [this](std::function<void()> callback) { woke_ = std::move(callback); };
    services.watchClockChange = [this](std::function<void()> callback) { clockChanged_ = std::move(callback); };

    // The services are moved from here, so whatever the model should have must be set above this
    // line.
    model_ = std::make_unique<SystemControlsModel>(
        *hooks.defaults, logindHolds(QDBusConnection::systemBus(), QDBusConnection::sessionBus()), std::move(services));
    island_ = std::make_unique<SystemControlsIsland>(*model_);

    // The string-based connection finds the slot by its signature at run time, so renaming
    // prepareForSleep or changing its argument breaks this without a compile error.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    watchClockChanges();

    // Started last, once the model, the island view and both event sources are in place.
    model_->refresh();
    model_->startWatchingPath();
    model_->applyHotkey();
    model_->watchClock();
}

SystemControlsParts::~SystemControlsParts() {
    if (clockFd_ >= 0) ::close(clockFd_);
}

// logind sends the signal twice, with true before the sleep and false after it; only the second
// one runs the callback.
void SystemControlsParts::prepareForSleep(bool sleeping) {
    if (!sleeping && woke_) woke_();
}

// A real-time timer set far ahead whose read fails with ECANCELED whenever the clock is set.
void SystemControlsParts::watchClockChanges() {
    clockFd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // Without a timer there is no notice of clock changes; the rest goes on working.
    if (clockFd_ < 0) return;
    // Cancelling on a clock change works only for an absolute timer on the real-time clock, so
    // both flags and the clock chosen above belong together. The descriptor is captured by value.
    auto arm = [fd = clockFd_] {
        itimerspec expiry{};
        expiry.it_value.tv_sec = INT_MAX;
        ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &expiry, nullptr);
    };
    arm();
    auto* notifier = new QSocketNotifier(clockFd_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, arm] {
        uint64_t expirations = 0;
        // A set clock makes the descriptor readable and this read fail with ECANCELED. A plain
        // expiry returns a count instead, and an empty non-blocking read fails with EAGAIN;
        // neither counts as a change.
        const ssize_t got = ::read(clockFd_, &expirations, sizeof expirations);
        const bool changed = got < 0 && errno == ECANCELED;
        // Armed again after every wake-up, as the timer is set for a single expiry. The error is
        // examined before this call, which could overwrite errno, and the callback comes after it,
        // so a clock set while the callback runs is still noticed.
        arm();
        if (changed && clockChanged_) clockChanged_();
    });
}

// The closure can outlive this object: the guarded pointer turns null with the model, and the
// closure then returns no widget. The motion wish is copied for the same reason.
SectionView SystemControlsParts::section() {
    return [model = QPointer<SystemControlsModel>(model_.get()),
            reduceMotion = reduceMotion_](QWidget* parent) -> QWidget* {
        if (!model) return nullptr;
        auto* view = new SystemControlsSectionView(*model, std::nullopt, parent);
        view->setReduceMotion(reduceMotion);
        return view;
    };
}

// A widget of another class, or null, fails the cast and is left as it is.
SectionUpdate SystemControlsParts::update() const {
    return [](QWidget* view) {
        if (auto* section = qobject_cast<SystemControlsSectionView*>(view)) section->sync();
    };
}

}  // namespace corvane

#include "moc_SystemControlsParts.cpp"
