#include <algorithm>

#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"

namespace corvane {

using Phase = MeetingNotesFlow::Phase;

std::optional<OngoingCall> CallNotesController::current(const std::optional<OngoingCall>& fallback,
                                                        const std::string& appId) const {
    const auto latest = links.latest();
    if (latest && latest->appId == appId) return latest;
    return fallback;
}

// The record keeper takes each line into the record in place; a meeting service found only after
// notes began reaches the record with the next line, from the call monitor's call.
void CallNotesController::heard(const CallTrack::Event& event, MeetingSpeaker side) { keeper_.heard(event, side); }

void CallNotesController::heard(const MeetingSegment& line) { keeper_.heard(line); }

void CallNotesController::hearing(const std::vector<MeetingSegment>& held, const std::string& text,
                                  MeetingSpeaker side) {
    keeper_.hearing(held, text, side, isPaused());
}

void CallNotesController::jot(const std::string& text) {
    if (!flow().phase().is<Phase::Recording>() || !keeper_.record()) return;
    if (!keeper_.jot(text, std::max(0.0, now().secondsSince(keeper_.record()->startedAt)))) return;
    setJotCount(int64_t(keeper_.record()->jots.size()));
    log(eventLine(CallNotesEvent::jotted, std::to_string(jotCount_)));
    saveSoon();
}

bool CallNotesController::mark() {
    if (!CallNotesPanel::offersMark(flow()) || !keeper_.record()) return false;
    keeper_.mark(std::max(0.0, now().secondsSince(keeper_.record()->startedAt)));
    log(eventLine(CallNotesEvent::marked, std::to_string(keeper_.record()->marks.size())));
    saveSoon();
    return true;
}

}  // namespace corvane
