#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CallNotes/CallEventMatch.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesServices.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// What drives the note-taking flow: the flow itself, to which every event is applied; the serial
// chain of main-thread steps (beginning and finishing notes, removals) that run one at a time, each
// from the event loop and the next only once the one before said it is done; and the calendar's
// answers about the call's event, of which only the one to the last question counts, for a call
// offered as for notes taken by hand. Main thread only.
class CallNotesFlowDriver final : public QObject {
    Q_OBJECT
public:
    using Flow = MeetingNotesFlow;
    using Done = CallNotesServices::Done;
    using Step = std::function<void(Done done)>;
    // How long the calendar may take to name a call's event before it counts as none.
    static constexpr double eventWait = 2;

    // What one event did: the flow before it, and the effects to carry out, in order.
    struct Applied {
        Flow old;
        std::vector<Flow::Effect> effects;
    };

    // `links` (the calendar and the call monitor) are read at each use; both outlive the driver.
    CallNotesFlowDriver(IslandClock* clock, const CallNotesLinks& links, std::function<void(const std::string&)> log,
                        QObject* parent = nullptr);
    ~CallNotesFlowDriver() override;

    const Flow& flow() const { return flow_; }
    // The event applied to the flow; flowChanged when the flow changed.
    Applied apply(const Flow::Event& event, bool switchedOn, bool autoStart);
    // A call an earlier run left going may come back and be taken up in the same folder.
    void rememberUnfinished(const std::string& appId, Date now, Date startedAt);
    // A canned flow, set before anything watches it.
    void fixFlow(Flow flow) { flow_ = std::move(flow); }

    void enqueue(Step step);
    // Steps waiting on the chain, the running one included.
    size_t chainLength() const { return chain_.size() + (stepRunning_ ? 1 : 0); }

    // The calendar's event of the call looked up last, and that call.
    const std::optional<MeetingEvent>& callEvent() const { return callEvent_; }
    const std::optional<OngoingCall>& eventCall() const { return eventCall_; }
    // The event found for a call of `appId`; none when it was looked up for another application.
    std::optional<MeetingEvent> eventOf(const std::string& appId) const;
    // The calendar asked about a call offered; no answer within two seconds counts as none.
    void lookUpEvent(const OngoingCall& call);
    // The flow idle with no call left: the event looked up is forgotten.
    void forgetEventWithoutCall();
    // Notes by hand wait for the calendar, at most two seconds; `start` gets its answer once.
    bool waitsForHand() const { return handWaiting_; }
    void askForHand(const OngoingCall& call, Date at, std::optional<MeetingLink::Provider> provider,
                    std::function<void(std::optional<MeetingEvent>)> start);
    // The event notes by hand began with, for their call.
    void takeEvent(const OngoingCall& call, std::optional<MeetingEvent> event);
    // A canned event of a canned call.
    void fixEvent(const OngoingCall& call, std::optional<MeetingEvent> event);

signals:
    void flowChanged();
    void callEventChanged();

private:
    void runNextStep();
    void answerEvent(const OngoingCall& call, uint64_t asked, std::optional<MeetingEvent> event);
    void setCallEvent(std::optional<MeetingEvent> event);
    void log(const std::string& line) const;

    IslandClock* clock_;
    const CallNotesLinks& links_;
    std::function<void(const std::string&)> log_;

    Flow flow_{Flow::shortestKept};
    std::deque<Step> chain_;
    bool stepRunning_ = false;

    std::optional<OngoingCall> eventCall_;
    std::optional<MeetingEvent> callEvent_;
    // Counts the calendar questions, so that only the answer to the last one is taken.
    uint64_t eventAsked_ = 0;
    std::unique_ptr<IslandClock::Task> eventTimeout_;
    // A hand start waiting for the calendar.
    bool handWaiting_ = false;
    uint64_t handAsked_ = 0;
    std::unique_ptr<IslandClock::Task> handTimeout_;
};

}  // namespace corvane
