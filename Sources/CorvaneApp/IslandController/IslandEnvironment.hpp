#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"

namespace corvane {

class AppModel;
class CrashReporter;
class UsageAlertModel;
class UsageCounts;
class VaduzIviriveduvEdoze;

// The island's neighbours as the controller sees them: each is the few readings and the one change
// callback the island needs. A neighbour that is not there answers "nothing to show" through its
// absence; the controller sets `onChange` on the ones it is given and on no others.
struct IslandNeighbour {
    virtual ~IslandNeighbour() = default;
    std::function<void()> onChange;
};

struct IslandMedia : IslandNeighbour {
    virtual bool hasPlayer() const = 0;
    virtual bool islandPlaying() const = 0;
    virtual std::optional<Date> islandPausedAt() const = 0;
    virtual void cancelScrub() = 0;
    // Whether the person is scrubbing the track; the controller sets it.
    std::function<void(bool)> onScrubbingChanged;
};

struct IslandCalendar : IslandNeighbour {
    virtual bool hasGlanceEvent() const = 0;
    // Forgets the day the person picked in the calendar widget.
    virtual void clearPickedDay() {}
};

struct IslandBattery : IslandNeighbour {
    struct Reading {
        int64_t percentage = 100;
        bool pluggedIn = true;
        std::optional<int64_t> minutesRemaining;
    };
    virtual std::optional<Reading> reading() const = 0;
};

struct IslandSystemControls : IslandNeighbour {
    virtual bool isAwake() const = 0;
    virtual bool isHeldForAgents() const = 0;
    virtual std::optional<Date> stoppedByCutoffAt() const = 0;
    virtual int64_t stoppedCutoff() const = 0;
    // Keeps the computer awake while agents work.
    virtual void agentsWorking(bool working) = 0;
};

struct IslandShelf : IslandNeighbour {
    virtual int64_t itemCount() const = 0;
};

struct IslandAgentsWidget : IslandNeighbour {
    virtual bool isEnabled() const = 0;
    // The spoken name of the key that brings a waiting request forward, while that key is on.
    virtual std::optional<std::string> gateHotkeyName() const = 0;
    // The key that brings a waiting request forward was pressed; the controller sets it.
    std::function<void()> onGateHotkey;
};

struct IslandRepository : IslandNeighbour {
    virtual void update(const std::vector<std::string>& workingDirectories) = 0;
};

struct IslandRegistry : IslandNeighbour {
    virtual std::vector<NotchTab> visibleTabs() const = 0;
};

struct IslandAudioOutput : IslandNeighbour {
    virtual std::optional<Date> routeChangedAt() const = 0;
    virtual std::optional<float> volume() const = 0;
    virtual bool isMuted() const = 0;
    virtual std::optional<std::string> currentDeviceName() const = 0;
    virtual AudioOutputDevice::Transport currentTransport() const = 0;
};

struct IslandSoundWidget : IslandNeighbour {
    virtual bool isEnabled() const = 0;
    // The sound widget's two looks, and whether the island's panel is open for it.
    enum class Form { rows, console };
    virtual bool panelVisible() const { return false; }
    virtual void setPanelVisible(bool) {}
    // The slot count from which the console look is used; none keeps the rows.
    virtual std::optional<int64_t> formThreshold() const { return std::nullopt; }
    virtual Form form() const { return Form::rows; }
    virtual void setForm(Form) {}
};

struct IslandSystemStats : IslandNeighbour {
    // The stats widget samples only while the island's panel is open.
    virtual void setPanelVisible(bool visible) = 0;
};

struct IslandAppVolume : IslandNeighbour {
    // How many per-application mixer slots show, at most `limit`: the live rows, the recently
    // quiet applications and the playing one.
    virtual int64_t shownSlots(int64_t limit) const = 0;
};

struct IslandCallNotes : IslandNeighbour {
    // The notes of the last call as the compact island glances at them, and since when.
    virtual std::optional<CallNotesGlance> glance() const = 0;
    virtual std::optional<Date> glanceAt() const = 0;
};

// Every model the island's views may read. Pointers are optional and never owned; the app passes
// the session model, its usage alerts and the look settings, and the rest as each exists.
struct IslandEnvironment {
    AppModel* model = nullptr;
    UsageAlertModel* usageAlerts = nullptr;
    VaduzIviriveduvEdoze* appearance = nullptr;
    IslandMedia* media = nullptr;
    IslandCalendar* calendar = nullptr;
    IslandBattery* battery = nullptr;
    IslandSystemControls* systemControls = nullptr;
    IslandShelf* tray = nullptr;
    IslandAgentsWidget* agents = nullptr;
    IslandRepository* repository = nullptr;
    IslandRegistry* registry = nullptr;
    IslandAudioOutput* audioOutput = nullptr;
    IslandSoundWidget* sound = nullptr;
    IslandSystemStats* systemStats = nullptr;
    IslandAppVolume* appVolume = nullptr;
    IslandCallNotes* callNotes = nullptr;
    UsageCounts* usageCounts = nullptr;
    CrashReporter* crashReporter = nullptr;
};

}  // namespace corvane
