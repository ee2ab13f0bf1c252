#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/IslandModel/IslandDictationValues.hpp"
#include "Foundation/Date.hpp"
#include "Island/DropBoxValues.hpp"
#include "Island/IslandNeighbours.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

class QMimeData;
class QObject;

namespace corvane {

class AppModel;
class CrashReporter;
class FirstStepsModel;
class UsageAlertModel;
class UsageCounts;
class IslandAppearance;
struct ShelfIngestGesture;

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
    // The live wave's five bar heights while the player's sound is heard; empty otherwise.
    virtual std::vector<double> islandWaveLevels() const { return {}; }
    // Calls `moved` on the main thread at every change of islandWaveLevels() until `context` is
    // gone; false when the changes are not told.
    virtual bool followWaveLevels(QObject* context, std::function<void()> moved) {
        (void)context;
        (void)moved;
        return false;
    }
    // Whether the island shows the wave now: closed, on screen, with the wave in its trailing side.
    // The controller tells every change; the wave's sound is heard only while it is shown.
    virtual void setWaveShown(bool) {}
    // A frame of the shown wave is about to read the levels; its next frame comes `nextFrameIn`
    // seconds later. Work of the wave's due before then may run now, on this frame's wake-up.
    virtual void islandWaveFrame(double nextFrameIn) { (void)nextFrameIn; }
    // The shown wave took new told levels: whether a bar moved by a step one can see.
    virtual void islandWaveShown(bool moved) { (void)moved; }
    // Whether the person is scrubbing the track; the controller sets it.
    std::function<void(bool)> onScrubbingChanged;
};

struct IslandCalendar : IslandNeighbour {
    virtual bool hasGlanceEvent() const = 0;
    // When the meeting the compact island glances at starts; none without one.
    virtual std::optional<Date> glanceStart() const { return std::nullopt; }
    // Whether the calendar card lists a meeting still to come.
    virtual bool hasUpcomingEvents() const { return hasGlanceEvent(); }
    // Forgets the day the person picked in the calendar widget.
    virtual void clearPickedDay() {}
    // The widget sent the person elsewhere (a meeting, the calendar, the settings); the controller
    // sets it to close the island.
    std::function<void()> onNavigateAway;
};

struct IslandBattery : IslandNeighbour {
    struct Reading {
        int64_t percentage = 100;
        bool pluggedIn = true;
        std::optional<int64_t> minutesRemaining;
    };
    virtual std::optional<Reading> reading() const = 0;
    // The reading as the top bar's battery gutter draws it; none hides the gutter.
    virtual std::optional<BatteryState> gutter() const { return std::nullopt; }
};

struct IslandSystemControls : IslandNeighbour {
    virtual bool isAwake() const = 0;
    virtual bool isHeldForAgents() const = 0;
    virtual std::optional<Date> stoppedByCutoffAt() const = 0;
    virtual int64_t stoppedCutoff() const = 0;
    // Keeps the computer awake while agents work.
    virtual void agentsWorking(bool working) = 0;
    // A network reading arrived and says nothing is reachable.
    virtual bool isOffline() const { return false; }
    // The screen is being recorded, and the keys that stop it from anywhere (none when not held).
    virtual bool isRecording() const { return false; }
    virtual std::optional<std::string> recordingStopKeys() const { return std::nullopt; }
    virtual void stopRecording() {}
};

// The shelf as the island's drops and drags reach it. Every route answers whether the shelf really
// took the items: a drop reported as taken lets a moving source delete its file.
struct IslandShelf : IslandNeighbour {
    virtual int64_t itemCount() const = 0;
    // Whether names are being taken in right now.
    virtual bool isIngesting() const { return false; }
    virtual bool accept(const QMimeData& data, ShelfIngestGesture gesture) = 0;
    virtual bool convert(const QMimeData& data, const PictureTarget& target) = 0;
    // Runs a drop-box choice on the items; `onDone` comes later on the main thread. False when the
    // job did not start.
    virtual bool perform(const QMimeData& data, const DropChoice& choice,
                         std::function<void(const DropWorkResult&)> onDone) = 0;
    // The files named by `data` that resolve, links followed, inside the shelf's own folder: nothing
    // outside it ever reaches the Trash or Downloads routes.
    virtual std::vector<std::string> shelfURLs(const QMimeData& data) const = 0;
    // Move shelf files to the Trash or out to Downloads; whether they moved.
    virtual bool recycle(const std::vector<std::string>& files) = 0;
    virtual bool moveOut(const std::vector<std::string>& files) = 0;
    virtual std::optional<std::string> lastError() const = 0;
    virtual void clearLastError() = 0;
    // A shelf item began to be dragged out of the island; the controller sets it.
    std::function<void()> onDragOut;
    // The shelf sent the person to another application or window (opening or showing an item);
    // the controller sets it to get the island out of the way.
    std::function<void()> onNavigateAway;
};

// The clipboard history widget: its hot key opens or closes the island on its tab.
struct IslandClipboard {
    virtual ~IslandClipboard() = default;
    // The clipboard hot key was pressed; the controller sets it.
    std::function<void()> onHotkey;
    // An item was chosen (or Escape pressed on an empty search): the island closes. The controller
    // sets it.
    std::function<void()> onNavigateAway;
    // A press in the Clipboard tab: the open island takes the keyboard. The controller sets it.
    std::function<void()> onTakeKeyboard;
};

// Dictation: while it shows its indicator the island stays open on what a hold shows.
struct IslandDictation {
    virtual ~IslandDictation() = default;
    // Told true when listening starts and false when it stops; the controller sets it.
    std::function<void(bool)> onListeningChanged;
    // Whether the island holds the keyboard now, and the hand-back of it to the window that had it
    // before; the controller sets both.
    std::function<bool()> holdsKeyboard;
    std::function<void()> onReleaseKeyboard;
    // Whether the listening indicator shows: the overlay follows the model while it does.
    virtual bool showsIndicator() const { return false; }
    // What the overlay, the top bar's badge and the compact side draw now.
    virtual DictationOverlayValues overlay() const { return {}; }
    // The overlay's buttons.
    virtual void chooseInput() {}
    virtual void fixHoldNotice() {}
    virtual void endSilentHold() {}
    // Calls `changed` on the main thread after any change of what the island reads here, for as
    // long as `context` lives. Several views observe at once, so this is not a single callback.
    virtual void observe(QObject* context, std::function<void()> changed) {
        (void)context;
        (void)changed;
    }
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
    virtual std::vector<IslandTab> visibleTabs() const = 0;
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
    // Whether the island's panel is open for it.
    virtual bool panelVisible() const { return false; }
    // Told on every presentation change whether the island is expanded and how many sound sources
    // its mixer would show (the shown mixer places, and the output when its volume is known); the
    // widget picks its look as the panel opens.
    virtual void setPanelVisible(bool, int64_t) {}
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
    // The mark the call pill draws of the notes.
    virtual MeetingNotesFlow::PillMark pillMark() const { return MeetingNotesFlow::PillMark::none(); }
    // Declines the notes of the call instead of letting the countdown start them.
    virtual void skipCountdown() {}
    // A call taken by hand or in the room while no call is detected; none otherwise or while call
    // notes are switched off.
    virtual std::optional<OngoingCall> inPersonCall() const { return std::nullopt; }
};

// The ongoing call, as the compact island's pill shows it, and bringing its application forward
// from the pill's trailing side.
struct IslandCalls : IslandNeighbour {
    virtual std::optional<OngoingCall> call() const = 0;
    // Whether the call's application came forward (or was started); false without a call.
    virtual bool bringForward() = 0;
};

// Every model the island's views may read. Pointers are optional and never owned; the app passes
// the session model, its usage alerts and the look settings, and the rest as each exists.
struct IslandEnvironment {
    AppModel* model = nullptr;
    UsageAlertModel* usageAlerts = nullptr;
    IslandAppearance* appearance = nullptr;
    IslandMedia* media = nullptr;
    IslandCalendar* calendar = nullptr;
    IslandBattery* battery = nullptr;
    IslandSystemControls* systemControls = nullptr;
    IslandShelf* shelf = nullptr;
    IslandAgentsWidget* agents = nullptr;
    IslandRepository* repository = nullptr;
    IslandRegistry* registry = nullptr;
    IslandAudioOutput* audioOutput = nullptr;
    IslandSoundWidget* sound = nullptr;
    IslandSystemStats* systemStats = nullptr;
    IslandAppVolume* appVolume = nullptr;
    IslandCallNotes* callNotes = nullptr;
    IslandCalls* calls = nullptr;
    IslandClipboard* clipboard = nullptr;
    IslandDictation* dictation = nullptr;
    // The first-steps checklist: a drop the shelf took ticks its drop step.
    FirstStepsModel* firstSteps = nullptr;
    UsageCounts* usageCounts = nullptr;
    CrashReporter* crashReporter = nullptr;
};

}  // namespace corvane
