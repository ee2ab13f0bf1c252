#pragma once

#include <QPointer>
#include <memory>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReader.hpp"

class QNetworkAccessManager;

namespace corvane {

class CalendarWidgetModel;
class OnlineNotesParts;
class OnlineNotesService;
class CorvaneCopy;
class IslandDisplayPolicy;
class LocalModel;
class LocalNotesWriter;
class NotesWriterLine;
class PanelWindowLayer;
class RecordingImporter;
class ReduceMotion;
class TextLanguage;
class UsageCounter;
class LocalModel;
class CallNotesBannerSource;
struct NotesBannerSource;
class CallMonitor;
class CallsTabModel;
class DefaultsStore;
class IslandClock;
class IslandController;
class AccessibilityThread;
class AudioDevices;
class CallSides;
class SpeechEngine;
class TextLanguage;
class InstalledApplications;
class CallNotesController;
class CallNotesTabModel;
class Notifications;
class OwnerLogs;
class SleepDelayLock;
class SleepWatch;
class WindowSystem;

// Call notes as the application runs them: the one notes controller, writing the meetings log and
// posting through the application's notifications, and what the island reads of it (the pill's
// mark and countdown skip, the glance of the last call, a call taken by hand). Made before the
// widgets, whose Calls tab it serves; connected to the call monitor, the calendar and the island
// once those exist, and started before the call monitor.
class CallNotesParts final : public IslandCallNotes {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        const OwnerLogs* ownerLogs = nullptr;
        Notifications* notifications = nullptr;
        IslandClock* clock = nullptr;
        // The notes' copy onto the clipboard and the usage counts of calls.
        CorvaneCopy* copy = nullptr;
        UsageCounter* usage = nullptr;
        // The network access of the online notes requests (the outage drill's during one).
        QNetworkAccessManager* network = nullptr;
    };

    explicit CallNotesParts(Hooks hooks);
    ~CallNotesParts() override;

    CallNotesController& model() { return *model_; }
    // The controller as the Calls tab reads it.
    CallsTabModel& callsTab();
    // The one online notes client: the notes controller's writes and redos, and the notes job.
    OnlineNotesService& cloudNotes();

    // The controller's hooks into the monitor, the calendar and the island. Each outlives this
    // object or is held weakly.
    void connect(CallMonitor& monitor, WindowSystem* windows, const InstalledApplications* installed,
                 CalendarWidgetModel* calendar, IslandController* island);
    // The audio sides of the calls taken: the sound server, the call monitor's streams of a call
    // application, logind's keep-awake hold and the call application's mute button.
    void connectSides(AudioDevices& devices, CallMonitor& monitor);
    // The launch step of the controller; the call monitor starts after it.
    void start();
    // The local model the notes are written with (dictation's layer), and its outage drill; let
    // go of before that layer goes.
    void setLocalModel(LocalModel* model, bool drillHidesModel);
    // The live transcript window's screen, window states and motion.
    void setLiveWindow(IslandDisplayPolicy* policy, PanelWindowLayer* layer, ReduceMotion* motion);
    // The importer whose recordings reach the Calls page and glance in the island.
    void setImporter(RecordingImporter* importer);
    // The controller's Calls page, its library made with `services` on the first call.
    CallsPage& callsPage(CallNotesLibrary::Services services);
    // A call of the Calls page by its folder name (a notice's click), or the page on its newest.
    void showCall(const std::string& folder);
    void showCallsPage();
    // A recording reader's notes written and respelled as a call's are, saved with the same rules.
    void giveReaderNotes(RecordingReader::Services& services, std::function<void(const std::string&)> log) const;

    std::optional<CallNotesGlance> glance() const override;
    std::optional<Date> glanceAt() const override;
    MeetingNotesFlow::PillMark pillMark() const override;
    void skipCountdown() override;
    std::optional<OngoingCall> inPersonCall() const override;

    // What the island's notes banner reads of the controller, made once the local model layer and
    // the program's copy exist: the offer line reads the one and the heads-up goes through the other.
    NotesBannerSource& makeBanner(LocalModel* localModel, bool drillHidesModel, CorvaneCopy* copy);

private:
    // The constructor's steps, one per service of the controller, in their order.
    void makeNotesModel(const Hooks& hooks, std::function<void(const std::string&)> meetingsLog);
    void redrawIslandOnChange();
    void holdSleepWhileTakingNotes();
    void makeOnlineNotes(const Hooks& hooks, std::function<void(const std::string&)> meetingsLog);
    void giveNotesWriting(const Hooks& hooks);

    DefaultsStore* defaults_;
    IslandClock* clock_ = nullptr;
    std::unique_ptr<CallNotesController> model_;
    // The Calls tab's model over the controller.
    std::unique_ptr<CallNotesTabModel> callsTab_;
    std::unique_ptr<SleepWatch> sleep_;
    // Held while notes are taken, so that they are saved before the computer sleeps.
    std::unique_ptr<SleepDelayLock> sleepDelay_;
    WindowSystem* windows_ = nullptr;
    std::shared_ptr<TextLanguage> languages_;
    std::unique_ptr<LocalNotesWriter> writer_;
    std::unique_ptr<NotesWriterLine> writerLine_;
    QPointer<RecordingImporter> importer_;
    const InstalledApplications* installed_ = nullptr;
    std::unique_ptr<CallNotesBannerSource> banner_;

    // The audio sides, made once the sound server is known; before the controller goes.
    std::shared_ptr<SpeechEngine> engine_;
    std::unique_ptr<CallSides> sides_;
    struct CallProcesses;
    std::shared_ptr<CallProcesses> callProcesses_;
    // Last, so it goes first: its redone notes are told to the controller.
    std::unique_ptr<OnlineNotesParts> cloudNotes_;
};

}  // namespace corvane
