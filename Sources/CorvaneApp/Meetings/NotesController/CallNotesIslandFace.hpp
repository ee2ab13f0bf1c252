#pragma once

#include <memory>
#include <optional>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "Foundation/Date.hpp"
#include "Island/IslandNeighbours.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane {

// What the island shows of call notes: the pill's mark, with the timer that turns the first ten
// seconds' ask into the quiet offer, and the glance of the last call or of a recording read in,
// with the moment it began and the timer that ends it. The controller sets them as the flow goes
// and signals each change; the notes banner reads them through the controller.
struct CallNotesIslandFace {
    MeetingNotesFlow::PillMark mark;
    std::unique_ptr<IslandClock::Task> askSettle;
    std::optional<CallNotesGlance> glance;
    std::optional<Date> glanceAt;
    std::unique_ptr<IslandClock::Task> glanceEnds;
};

}  // namespace corvane
