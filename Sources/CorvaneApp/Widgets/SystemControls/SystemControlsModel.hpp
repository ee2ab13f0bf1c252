#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CorvaneApp/Services/HotkeyRules/GlobalHotkey.hpp"
#include "CorvaneApp/Widgets/WidgetRules/SystemControlsArrangement.hpp"
#include "Foundation/Date.hpp"
#include "KeepAwake/KeepAwakeTimer.hpp"
#include "KeepAwake/NetworkStatus.hpp"
#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

class QProcess;

namespace corvane {

class DefaultsStore;
class HotkeyCenter;
class Moments;

// What the rail's buttons and keep awake reach of the desktop. Each is a function so tests and
// the state gallery can stand in for the desktop; a missing one behaves as "not available".
struct SystemControlsServices {
    // A pending wake-up; dropping it keeps the callback from running.
    using Wake = std::shared_ptr<void>;

    std::function<Date()> now;
    std::function<Wake(double seconds, std::function<void()> callback)> after;
    // Every line of the controls log, as "control" and message.
    std::function<void(std::string_view control, const std::string& message)> log;
    Moments* moments = nullptr;
    HotkeyCenter* hotkeys = nullptr;
    DayCalendar calendar;

    struct Battery {
        std::optional<int64_t> percentage;
        bool onBattery = false;
    };
    std::function<Battery()> battery;

    struct WiFiDevice {
        std::string name;
        bool powered = false;
        // The network it is connected to; none while not connected.
        std::optional<std::string> network = std::nullopt;
    };
    // The first Wi-Fi device; none when there is none. `wifiAvailable` false means the network
    // service itself could not be asked.
    std::function<bool()> wifiAvailable;
    std::function<std::optional<WiFiDevice>()> wifi;
    // Switches the radio; an error text when the service refused.
    std::function<std::optional<std::string>(bool on)> setWiFi;
    // The Wi-Fi signal in dBm; none when unknown.
    std::function<std::optional<int64_t>()> wifiSignal;
    // Calls back with every network path reading; started once.
    std::function<void(std::function<void(NetworkStatus)>)> watchPath;
    // Calls back whenever the network service tells of a change (the radio, a connection), made
    // here or by another program; started once.
    std::function<void(std::function<void()>)> watchWiFi;

    // The desktop's colour scheme: whether it prefers dark; none when it cannot be read.
    std::function<std::optional<bool>()> isDark;
    // Sets it; an error text when the setting is missing or refused.
    std::function<std::optional<std::string>(bool dark)> setDark;

    // Blanks the display; the way it did so ("DPMS force off") or an error text.
    std::function<std::pair<bool, std::string>()> sleepDisplay;

    // The interactive screenshot and the screen recording: the program and its arguments for a
    // file. The pictures folder, whose Screenshots folder takes the screenshots.
    std::function<std::pair<std::string, std::vector<std::string>>(const std::filesystem::path&)> screenshotCommand;
    std::function<std::pair<std::string, std::vector<std::string>>(const std::filesystem::path&)> recordCommand;
    std::function<std::filesystem::path()> capturesFolder;

    // Wake from sleep and clock changes, each calling back for as long as the model lives.
    std::function<void(std::function<void()>)> watchWake;
    std::function<void(std::function<void()>)> watchClockChange;

    // The videos folder, whose Screencasts folder takes the recordings; the pictures folder when
    // not given.
    std::function<std::filesystem::path()> videosFolder;

    // Tells the person a screenshot or a recording landed in the file, the title saying which, as
    // the desktop's own tools do.
    std::function<void(const std::string& title, const std::filesystem::path& file)> notifySaved;
};

// The one model behind the home tab's rail of system buttons and keep awake: the rail's order and
// switched-off set, each button's action, the line under the rail, the network reading, and the
// two keep-awake holds (the person's, and the one while agents work) with their timers, battery
// cutoff, settings and hot key. Every press and system answer goes to the controls log. Main
// thread only; observers hear `changed()` only when something they can read changed.
class SystemControlsModel final : public QObject {
    Q_OBJECT
public:
    using Control = SystemControl;

    struct Problem {
        std::string sentence;
        // A calm note (keep awake ended) rather than a problem.
        bool isNote = false;
        bool operator==(const Problem&) const = default;
    };

    static const std::string& wifiRefused();
    static const std::string& noWiFi();
    static const std::string& appearanceFailed();
    static const std::string& screenshotDidNotStart();
    static const std::string& recorderDidNotStart();
    // The titles of the notifications that name a saved file.
    static std::string screenshotSaved();
    static std::string recordingSaved();
    static const std::string& displaySleepDidNotStart();
    static const std::string& heldForAgentsNote();

    static constexpr const char* kCutoffKey = "keepAwake.batteryCutoff";
    static constexpr const char* kWhileAgentsKey = "keepAwake.whileAgentsWork";
    static constexpr const char* kWhileAgentsOnBatteryKey = "keepAwake.whileAgentsWork.onBattery";
    static constexpr const char* kLetScreenSleepKey = "keepAwake.letScreenSleep";
    static constexpr const char* kHotkeyEnabledKey = "keepAwake.hotkeyEnabled";
    static constexpr const char* kHotkeyKey = "keepAwake.hotkey";
    static constexpr const char* kUntilMinuteKey = "keepAwake.untilMinute";
    static constexpr const char* kKeepAwakeName = "Corvane — keep awake";
    static constexpr const char* kAgentName = "Corvane — an agent is working";
    static constexpr double kBatteryCheck = 30;
    static constexpr double kAgentCheck = 30;
    static constexpr double kRecorderStopGrace = 5;
    // W with Control, Option (Alt) and Command (Super).
    static constexpr GlobalHotkey::Binding kDefaultHotkey{13, 0x1900};
    // R with Control, Option (Alt) and Shift, the desktop's usual key for a screencast: held only
    // while a recording runs, and it stops that recording.
    static constexpr GlobalHotkey::Binding kStopRecordingHotkey{15, 0x1A00};

    SystemControlsModel(DefaultsStore& defaults, KeepAwakeHolds power, SystemControlsServices services,
                        QObject* parent = nullptr);
    // Only the arrangement, for pictures and the arrange mode: holds that hold nothing, no desktop.
    explicit SystemControlsModel(DefaultsStore& defaults, QObject* parent = nullptr);
    ~SystemControlsModel() override;

    // Canned state for pictures: the lit buttons, the line under the rail, the agents' hold, the
    // open strip with the until-time it suggests, and the end of a timed keep awake. Such a model
    // reaches nothing of the desktop and holds nothing.
    struct Preview {
        std::set<Control> on;
        std::optional<Problem> failure;
        bool heldForAgents = false;
        std::optional<Control> openStrip;
        std::optional<KeepAwakeTimer::TimeOfDay> suggestedUntil;
        std::optional<Date> awakeUntil;
    };
    static std::unique_ptr<SystemControlsModel> previewing(DefaultsStore& defaults, Preview preview,
                                                           QObject* parent = nullptr);

    // The rail.
    const SystemControlsArrangement& arrangement() const { return arrangement_; }
    std::vector<Control> shown() const { return arrangement_.shown(); }
    std::vector<Control> hidden() const { return arrangement_.hidden(); }
    void move(Control control, Control before);
    void setShown(Control control, bool on);
    bool isOn(Control control) const;
    void activate(Control control);
    void refresh();
    void startWatchingPath();
    void railShown(Date now);

    bool isWiFiOn() const { return isWiFiOn_; }
    bool isDark() const { return isDark_; }
    bool isRecording() const { return recorder_ != nullptr; }
    // "Ctrl+Alt+Shift+R" while that key stops the running recording; none otherwise.
    std::optional<std::string> recordingStopKeys() const;
    const NetworkStatus& network() const { return network_; }
    bool hasResolvedNetwork() const { return hasResolvedNetwork_; }
    const std::optional<Problem>& failure() const { return failure_; }
    std::optional<Control> openStrip() const { return openStrip_; }
    void setOpenStrip(std::optional<Control> control);

    // Keep awake.
    void keepAwake(const KeepAwakeTimer::Choice& choice, Date now);
    void toggleAwake();
    void addAwakeTime(Date now);
    bool endAwakeIfDue(Date now);
    void agentsWorking(bool working);
    void watchClock();
    void applyHotkey();

    bool isAwake() const { return isAwake_; }
    bool isHeldForAgents() const { return isHeldForAgents_; }
    std::optional<Date> awakeUntil() const { return awakeUntil_; }
    std::optional<Date> awakeSince() const { return awakeSince_; }
    std::optional<KeepAwakeTimer::TimeOfDay> lastUntil() const { return lastUntil_; }
    std::optional<Date> stoppedByCutoffAt() const { return stoppedByCutoffAt_; }
    int64_t stoppedCutoff() const { return stoppedCutoff_; }
    const std::optional<std::string>& hotkeyError() const { return hotkeyError_; }
    bool batteryWatchRuns() const { return batteryWatch_ != nullptr; }
    bool agentWatchRuns() const { return agentWatch_ != nullptr; }

    int64_t keepAwakeCutoff() const { return keepAwakeCutoff_; }
    bool awakeWhileAgentsWork() const { return awakeWhileAgentsWork_; }
    bool awakeWhileAgentsWorkOnBattery() const { return awakeWhileAgentsWorkOnBattery_; }
    bool letsScreenSleep() const { return letsScreenSleep_; }
    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    const GlobalHotkey::Binding& hotkey() const { return hotkey_; }
    void setKeepAwakeCutoff(int64_t cutoff);
    void setAwakeWhileAgentsWork(bool on);
    void setAwakeWhileAgentsWorkOnBattery(bool on);
    void setLetsScreenSleep(bool on);
    void setHotkeyEnabled(bool on);
    void setHotkey(const GlobalHotkey::Binding& binding);

    // Run after keep awake let go by itself (time up, battery cutoff, a refused re-hold).
    std::function<void()> onAwakeLetGo;
    // Takes the island off the screen before the screenshot's selection starts: `ready` runs once
    // it has closed, and it stays closed until the hold returned is dropped, when the screenshot
    // tool has ended. Unset, the selection starts at once.
    std::function<SystemControlsServices::Wake(std::function<void()> ready)> clearScreen;

    // "Screenshot 2026-06-10 at 09.41.07.png" in the captures folder, else home.
    // "<kind> from <date> <time>.<extension>" in `subfolder` of the folder `base` gives (made if
    // missing), as the desktop's own screenshot and screencast tools name them.
    std::filesystem::path captureFile(const std::function<std::filesystem::path()>& base, const std::string& subfolder,
                                      const std::string& kind, const std::string& extension) const;

signals:
    void changed();

private:
    void log(Control control, const std::string& message);
    void setFailure(std::optional<Problem> failure);
    Date now() const;
    SystemControlsServices::Battery battery() const;
    void announce(bool on, const char* detail);

    void toggleWiFi();
    void toggleAppearance();
    void capture();
    void record();
    void stopRecording();
    void sleepDisplay();
    // `hold` is let go once the tool has ended (or could not start).
    bool run(Control control, const std::pair<std::string, std::vector<std::string>>& command,
             const std::string& failure, QProcess** keep, std::filesystem::path saved = {}, std::string savedTitle = {},
             SystemControlsServices::Wake hold = {});
    void startCapture(SystemControlsServices::Wake hold);
    void recordingEnded();

    void holdAwake();
    void releaseAwake();
    void clearAwakeEnd();
    void setAwakeEnd(std::optional<Date> end, Date now, std::optional<Date> since);
    void armAwakeDeadline(Date now);
    void watchBattery();
    void batteryTurn();
    bool checkCutoff();
    void reconcileAgentHold();
    void holdForAgents();
    void releaseForAgents();
    void clockMoved();
    void setAwakeFlag();

    DefaultsStore& defaults_;
    KeepAwakeHolds power_;
    SystemControlsServices services_;
    SystemControlsArrangement arrangement_;

    // Set on a preview: the buttons it shows lit, whatever the holds say.
    std::optional<std::set<Control>> previewOn_;
    bool isWiFiOn_ = false;
    NetworkStatus network_;
    bool hasResolvedNetwork_ = false;
    // The last path reading as it came, before the Wi-Fi's name and signal were added to it.
    std::optional<NetworkStatus> heardPath_;
    void showPath(NetworkStatus status);
    bool isAwake_ = false;
    bool isHeldForAgents_ = false;
    bool isDark_ = false;
    std::optional<Problem> failure_;
    std::optional<Control> openStrip_;
    int64_t keepAwakeCutoff_ = 0;
    bool awakeWhileAgentsWork_ = true;
    bool awakeWhileAgentsWorkOnBattery_ = false;
    bool letsScreenSleep_ = false;
    bool hotkeyEnabled_ = false;
    GlobalHotkey::Binding hotkey_ = kDefaultHotkey;
    std::optional<std::string> hotkeyError_;
    std::optional<Date> stoppedByCutoffAt_;
    int64_t stoppedCutoff_ = 0;
    std::optional<Date> stoppedNoticeSeenAt_;
    std::optional<std::string> stoppedNotice_;
    std::optional<Date> awakeUntil_;
    std::optional<Date> awakeSince_;
    SystemControlsServices::Wake awakeDeadline_;
    bool clockWatched_ = false;
    std::optional<KeepAwakeTimer::TimeOfDay> lastUntil_;
    std::optional<uint32_t> wakeAssertion_;
    SystemControlsServices::Wake batteryWatch_;
    std::optional<uint32_t> agentAssertion_;
    bool agentsAreWorking_ = false;
    std::optional<Date> agentsLastWorkedAt_;
    SystemControlsServices::Wake agentWatch_;
    GlobalHotkey hotkeyRegistration_;
    bool pathWatched_ = false;
    QProcess* recorder_ = nullptr;
    SystemControlsServices::Wake recorderKill_;
    GlobalHotkey stopRecordingKey_;
    // Whether a screenshot waits for the island to close.
    bool captureWaits_ = false;
    // Lets callbacks handed to the services find out that the model is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The widget that carries the row of system buttons names their model, so the arrange mode can
// offer the row's editor wherever it is shown.
class ButtonRowCarrier {
public:
    virtual ~ButtonRowCarrier() = default;
    virtual SystemControlsModel* controls() const = 0;
};

}  // namespace corvane
