/*
 * Puts what the tracks heard into the call's record and sees that it is saved. Events come in
 * through heard(), which changes a copy of the record and puts it in place with setRecord(); lines
 * not yet finished go through hearing() to the live view and stay out of the record. On both ways
 * a line whose middle falls in a pause is left out. Saves asked for with saveSoon() wait a little
 * and share one pending task, while saveNow() writes at once.
 */
#include <sstream>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"

namespace corvane {

namespace {

// Decides on which side of a pause a line falls. A line from 10 to 14 seconds counts at 12: a
// pause that began at 11 drops it, one that begins at 13 does not.
double midpoint(const MeetingSegment& line) { return (line.start + line.end) / 2; }

// Counts runs of text between white space, so a sentence in a script written without spaces counts
// as one word.
int64_t words(const std::string& text) {
    std::istringstream in(text);
    int64_t count = 0;
    for (std::string word; in >> word;) ++count;
    return count;
}

}  // namespace

// A pause includes its first moment and excludes its last, and one without an end covers
// everything after its start.
bool MeetingNotesModel::wasPaused(Date at) const {
    return std::any_of(pauses_.begin(), pauses_.end(),
                       [at](const Pause& pause) { return pause.from <= at && (!pause.to || at < *pause.to); });
}

std::optional<OngoingCall> MeetingNotesModel::current(const std::optional<OngoingCall>& fallback,
                                                      const std::string& appId) const {
    const auto latest = latestCall ? latestCall() : std::nullopt;
    // The latest call may carry details the caller's copy lacks, but it is used only when it
    // belongs to the same application.
    if (latest && latest->appId == appId) return latest;
    return fallback;
}

void MeetingNotesModel::heard(const MeetingTrack::Event& event, MeetingSpeaker side) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MeetingSegment>) {
                heard(e);
            } else if constexpr (std::is_same_v<E, MeetingTrack::Listening>) {
                if (record_) {
                    MeetingRecord changed = *record_;
                    changed.listen(side, e.from, e.language);
                    setRecord(std::move(changed));
                }
                saveSoon();
            } else if constexpr (std::is_same_v<E, MeetingShadowLine>) {
                // A shadow line said in a pause returns before saveSoon(), since nothing has
                // changed.
                if (!record_ || wasPaused(record_->startedAt.addingSeconds(midpoint(e.segment)))) return;
                MeetingRecord changed = *record_;
                changed.addShadow(e);
                setRecord(std::move(changed));
                saveSoon();
            } else if constexpr (std::is_same_v<E, MeetingTrack::Switched>) {
                if (!record_) return;
                // Only the lines are filtered by the pauses. The switch itself is recorded even
                // when no line is left.
                std::vector<MeetingSegment> kept;
                for (const auto& line : e.lines)
                    if (!wasPaused(record_->startedAt.addingSeconds(midpoint(line)))) kept.push_back(line);
                MeetingRecord changed = *record_;
                changed.switchLanguage(side, e.seam, e.language, kept, e.keptAs);
                setRecord(std::move(changed));
                saveSoon();
            }
        },
        event);
}

// A finished line: into the record unless it was said in a pause, counted, and saved soon.
void MeetingNotesModel::heard(const MeetingSegment& line) {
    // This comes before the count, so words said in a pause don't reach wordsHeard_ either.
    if (record_ && wasPaused(record_->startedAt.addingSeconds(midpoint(line)))) return;
    std::optional<MeetingRecord> changed = record_;
    if (changed) changed->add(line);
    wordsHeard_[line.speaker] += words(line.text);
    if (changed) {
        const Date end = changed->startedAt.addingSeconds(line.end);
        // Lines may arrive out of order, so the later end is kept: after one ending at 30 seconds,
        // one ending at 25 changes nothing.
        lastWords_ = lastWords_ ? std::max(*lastWords_, end) : end;
        // A meeting service found only after notes began reaches the record with the next line.
        if (!changed->site)
            if (const auto call = current(std::nullopt, changed->appId); call && call->site) changed->site = call->site;
        setRecord(std::move(changed));
    }
    saveSoon();
}

void MeetingNotesModel::hearing(const std::vector<MeetingSegment>& held, const std::string& text, MeetingSpeaker side) {
    std::vector<MeetingSegment> kept;
    if (record_)
        for (const auto& line : held)
            if (!wasPaused(record_->startedAt.addingSeconds(midpoint(line)))) kept.push_back(line);
    const auto found = heldLines_.find(side);
    const std::vector<MeetingSegment> before =
        found == heldLines_.end() ? std::vector<MeetingSegment>{} : found->second;
    // The live view is told only of a changed list, and an empty one is passed on too, so that it
    // clears what it showed for this side.
    if (kept != before) {
        if (kept.empty())
            heldLines_.erase(side);
        else
            heldLines_[side] = kept;
        live_->hold(kept, side);
    }
    // Sent on each call; during a pause an empty text replaces the words in progress.
    live_->hear(isPaused() ? std::string() : text, side);
}

void MeetingNotesModel::saveSoon() {
    // Dropping the pending task first makes a burst of changes end in one save. Without a clock
    // the save happens straight away.
    pendingSave_.reset();
    if (!services_.clock) return saveNow();
    QPointer<MeetingNotesModel> self(this);
    pendingSave_ = services_.clock->after(saveAfter, [self] {
        if (self) self->saveNow();
    });
}

void MeetingNotesModel::saveNow() {
    pendingSave_.reset();
    if (!folder_ || !record_) return;
    try {
        store_.saveTranscript(*record_, *folder_, "");
    } catch (const std::exception& error) {
        // A failed save is only logged. The record stays in memory whole, so the next save writes
        // these changes as well.
        log(std::string("save FAILED: ") + error.what());
    }
}

}  // namespace corvane
