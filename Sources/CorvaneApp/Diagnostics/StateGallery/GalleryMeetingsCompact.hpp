#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "Island/CompactIsland.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane::GalleryMeetings {

// The video call the compact states show, started 12 min 14 s before the gallery's present.
OngoingCall videoCall();

// The closed island's input at the gallery's present with only a call and a notes glance set.
CompactIslandInput compactInput(std::optional<OngoingCall> call, std::optional<CallNotesGlance> glance,
                                std::optional<Date> glanceAt);

// One closed-island moment of a call: the island's input and the pill's notes mark, which is
// read when the island is drawn; none is the pill without a mark.
struct CompactMoment {
    std::string id;
    std::string name;
    CompactIslandInput input;
    std::function<MeetingNotesFlow::PillMark()> mark;
};
std::vector<CompactMoment> compactMoments();

// The closed island during and after a call, in the browser's order.
std::vector<GalleryState> compactStates();

}  // namespace corvane::GalleryMeetings
