#include <sstream>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesController.hpp"

namespace corvane {

namespace {

double midpoint(const MeetingSegment& line) { return (line.start + line.end) / 2; }

int64_t words(const std::string& text) {
    std::istringstream in(text);
    int64_t count = 0;
    for (std::string word; in >> word;) ++count;
    return count;
}

}  // namespace

bool CallNotesController::wasPaused(Date at) const {
    return std::any_of(keeper_.pauses.begin(), keeper_.pauses.end(),
                       [at](const Pause& pause) { return pause.from <= at && (!pause.to || at < *pause.to); });
}

std::optional<OngoingCall> CallNotesController::current(const std::optional<OngoingCall>& fallback,
                                                        const std::string& appId) const {
    const auto latest = links.latestCall ? links.latestCall() : std::nullopt;
    if (latest && latest->appId == appId) return latest;
    return fallback;
}

void CallNotesController::heard(const CallTrack::Event& event, MeetingSpeaker side) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MeetingSegment>) {
                heard(e);
            } else if constexpr (std::is_same_v<E, CallTrack::Listening>) {
                if (keeper_.record) {
                    MeetingRecord changed = *keeper_.record;
                    changed.listen(side, e.from, e.language);
                    setRecord(std::move(changed));
                }
                saveSoon();
            } else if constexpr (std::is_same_v<E, MeetingShadowLine>) {
                if (!keeper_.record || wasPaused(keeper_.record->startedAt.addingSeconds(midpoint(e.segment)))) return;
                MeetingRecord changed = *keeper_.record;
                changed.addShadow(e);
                setRecord(std::move(changed));
                saveSoon();
            } else if constexpr (std::is_same_v<E, CallTrack::Switched>) {
                if (!keeper_.record) return;
                std::vector<MeetingSegment> kept;
                for (const auto& line : e.lines)
                    if (!wasPaused(keeper_.record->startedAt.addingSeconds(midpoint(line)))) kept.push_back(line);
                MeetingRecord changed = *keeper_.record;
                changed.switchLanguage(side, e.seam, e.language, kept, e.keptAs);
                setRecord(std::move(changed));
                saveSoon();
            }
        },
        event);
}

// A finished line: into the record unless it was said in a pause, counted, and saved soon.
void CallNotesController::heard(const MeetingSegment& line) {
    if (keeper_.record && wasPaused(keeper_.record->startedAt.addingSeconds(midpoint(line)))) return;
    std::optional<MeetingRecord> changed = keeper_.record;
    if (changed) changed->add(line);
    keeper_.wordsHeard[line.speaker] += words(line.text);
    if (changed) {
        const Date end = changed->startedAt.addingSeconds(line.end);
        keeper_.lastWords = keeper_.lastWords ? std::max(*keeper_.lastWords, end) : end;
        // A meeting service found only after notes began reaches the record with the next line.
        if (!changed->site)
            if (const auto call = current(std::nullopt, changed->appId); call && call->site) changed->site = call->site;
        setRecord(std::move(changed));
    }
    saveSoon();
}

void CallNotesController::hearing(const std::vector<MeetingSegment>& held, const std::string& text,
                                  MeetingSpeaker side) {
    std::vector<MeetingSegment> kept;
    if (keeper_.record)
        for (const auto& line : held)
            if (!wasPaused(keeper_.record->startedAt.addingSeconds(midpoint(line)))) kept.push_back(line);
    const auto found = keeper_.heldLines.find(side);
    const std::vector<MeetingSegment> before =
        found == keeper_.heldLines.end() ? std::vector<MeetingSegment>{} : found->second;
    if (kept != before) {
        if (kept.empty())
            keeper_.heldLines.erase(side);
        else
            keeper_.heldLines[side] = kept;
        keeper_.live->hold(kept, side);
    }
    keeper_.live->hear(isPaused() ? std::string() : text, side);
}

void CallNotesController::saveSoon() { keeper_.saveSoon(); }

void CallNotesController::saveNow() { keeper_.saveNow(); }

}  // namespace corvane
