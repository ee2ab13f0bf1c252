#pragma once

#include <QPointer>
#include <memory>

#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"

namespace corvane {

class CalendarWidgetModel;
class CloudNotesParts;
class CloudNotesService;
class CallMonitor;
class CallsTabModel;
class DefaultsStore;
class IslandClock;
class IslandController;
class InstalledApplications;
class MeetingNotesModel;
class Notifications;
class OwnerLogs;
class SleepDelayLock;
class SleepWatch;
class WindowSystem;
struct PretendOutage;

// Call notes as the application runs them: the one notes controller, writing the meetings log and
// posting through the application's notifications, and what the island reads of it (the pill's
// mark and countdown skip, the glance of the last call, a call taken by hand). Made before the
// widgets, whose Calls tab it serves; connected to the call monitor, the calendar and the island
// once those exist, and started before the call monitor.
class MeetingParts final : public IslandCallNotes {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        const OwnerLogs* ownerLogs = nullptr;
        Notifications* notifications = nullptr;
        IslandClock* clock = nullptr;
        // The outage drill the online notes requests follow.
        const PretendOutage* outage = nullptr;
    };

    explicit MeetingParts(Hooks hooks);
    ~MeetingParts() override;

    MeetingNotesModel& model() { return *model_; }
    // The controller as the Calls tab reads it.
    CallsTabModel& callsTab();
    // The one online notes client: the notes controller's writes and redos, and the notes job.
    CloudNotesService& cloudNotes();

    // The controller's hooks into the monitor, the calendar and the island. Each outlives this
    // object or is held weakly.
    void connect(CallMonitor& monitor, WindowSystem* windows, const InstalledApplications* installed,
                 CalendarWidgetModel* calendar, IslandController* island);
    // The launch step of the controller; the call monitor starts after it.
    void start();

    std::optional<CallNotesGlance> glance() const override;
    std::optional<Date> glanceAt() const override;
    MeetingNotesFlow::PillMark pillMark() const override;
    void skipCountdown() override;
    std::optional<OngoingCall> inPersonCall() const override;

private:
    DefaultsStore* defaults_;
    std::unique_ptr<MeetingNotesModel> model_;
    std::unique_ptr<SleepWatch> sleep_;
    // Held while notes are taken, so that they are saved before the computer sleeps.
    std::unique_ptr<SleepDelayLock> sleepDelay_;
    WindowSystem* windows_ = nullptr;
    const InstalledApplications* installed_ = nullptr;
    // Last, so it goes first: its redone notes are told to the controller.
    std::unique_ptr<CloudNotesParts> cloudNotes_;
};

}  // namespace corvane
