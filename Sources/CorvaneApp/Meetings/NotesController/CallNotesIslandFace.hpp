#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "CallNotes/CallNotesPanel.hpp"
#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// What the island shows of call notes: the pill's mark, whose first ten seconds' ask turns to the
// quiet offer by itself, and the glance of the last call or of a recording read in, with the moment
// it began; a recording's glance ends by itself after eight seconds. Each change has its own signal,
// emitted only on a real change; `changed` is called after the glance changed. Main thread only.
class CallNotesIslandFace final : public QObject {
    Q_OBJECT
public:
    static constexpr double glanceFor = 8;

    struct Reads {
        // The mark the flow gives now.
        std::function<MeetingNotesFlow::PillMark()> markNow;
        // Whether the flow is idle: a recording's glance ends only then.
        std::function<bool()> idle;
        // Called after the glance changed.
        std::function<void()> changed;
    };

    // Without a clock, the ask does not settle and a recording's glance stays.
    CallNotesIslandFace(IslandClock* clock, Reads reads, QObject* parent = nullptr);
    ~CallNotesIslandFace() override;

    const MeetingNotesFlow::PillMark& mark() const { return mark_; }
    const std::optional<CallNotesGlance>& glance() const { return glance_; }
    const std::optional<Date>& glanceAt() const { return glanceAt_; }

    // The mark worked out again after an event; a new call gives the ask its ten seconds again.
    void followMark(bool newCall);
    // The glance the flow's phase calls for: the ready notes' outcome, the notes being written, or
    // none.
    void followPhase(const MeetingNotesFlow::Phase& phase, CallNotesPanel::Ready outcome, int64_t todos, Date now);
    // A recording read into a call glances for `glanceFor` seconds from `now`.
    void glanceAtRecording(CallNotesGlance shown, Date now);
    // A canned face: the mark shown, worked out once.
    void fixMark(MeetingNotesFlow::PillMark mark) { mark_ = std::move(mark); }

signals:
    void markChanged();
    void glanceChanged();
    void glanceAtChanged();

private:
    void refreshMark();
    void settleTheAsk();
    void tellChanged() const;

    IslandClock* clock_;
    Reads reads_;
    MeetingNotesFlow::PillMark mark_;
    std::unique_ptr<IslandClock::Task> askSettle_;
    std::optional<CallNotesGlance> glance_;
    std::optional<Date> glanceAt_;
    std::unique_ptr<IslandClock::Task> glanceEnds_;
};

}  // namespace corvane
