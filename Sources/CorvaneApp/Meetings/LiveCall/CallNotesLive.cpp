/*
 * Decides when a change of the followed call reaches the views. Ordinary updates from follow wait
 * in pending_ until the pause ends, while other changes of the record go straight to hand, which
 * ends a running pause. That method merges the held lines into a copy for record_ and keeps the
 * plain record in handed_. A change made here therefore starts from latest(), so that a waiting
 * update is not lost. Words being said and the outcome travel beside the record with their own
 * signals.
 */
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"

#include <QPointer>
#include <utility>

namespace corvane {

// clock_ can take its pointer from ownClock_ because ownClock_ is declared, and so initialized,
// first.
CallNotesLive::CallNotesLive(QObject* parent)
    : QObject(parent), ownClock_(IslandClock::eventLoop(this)), clock_(ownClock_.get()) {}

CallNotesLive::CallNotesLive(IslandClock& clock, QObject* parent) : QObject(parent), clock_(&clock) {}

CallNotesLive::CallNotesLive(std::optional<MeetingRecord> record, std::optional<std::filesystem::path> folder,
                             std::optional<CallLive::Outcome> outcome, std::vector<CallLive::Hearing> hearing,
                             QObject* parent)
    : CallNotesLive(parent) {
    if (record) record_ = std::make_shared<const MeetingRecord>(std::move(*record));
    // With handed_ set as well, a later hold, rename or retitle has a record to start from.
    handed_ = record_;
    if (!folder && record_) folder = std::filesystem::path(previewFolder);
    folder_ = std::move(folder);
    outcome_ = std::move(outcome);
    // The later entry of a side wins.
    for (auto& line : hearing) hearing_[line.speaker] = std::move(line);
}

CallNotesLive::~CallNotesLive() = default;

IslandClock& CallNotesLive::clock() const { return *clock_; }

const CallNotesLive::Snapshot& CallNotesLive::latest() const { return pending_ ? pending_ : handed_; }

// Takes the snapshot by value, since clearing pending_ would empty a reference to it. handed_
// stays without the held lines; were the merged record kept there, the next hand-over would add
// the same lines a second time.
void CallNotesLive::hand(Snapshot record) {
    handing_.reset();
    pending_.reset();
    handed_ = std::move(record);
    std::vector<MeetingSegment> lines;
    for (MeetingSpeaker side : {MeetingSpeaker::me, MeetingSpeaker::them}) {
        auto found = held_.find(side);
        if (found != held_.end()) lines.insert(lines.end(), found->second.begin(), found->second.end());
    }
    // Without lines held back, the views draw the very snapshot handed on.
    Snapshot shown =
        lines.empty() ? handed_ : std::make_shared<const MeetingRecord>(CallLive::withHeld(lines, *handed_));
    // Comparing the pointers first spares the full comparison when the same snapshot is handed on
    // again.
    if (record_ && (record_ == shown || *record_ == *shown)) return;
    record_ = std::move(shown);
    emit recordChanged();
}

void CallNotesLive::setOutcome(std::optional<CallLive::Outcome> outcome) {
    if (outcome_ == outcome) return;
    outcome_ = std::move(outcome);
    emit outcomeChanged();
}

void CallNotesLive::setHearing(std::map<MeetingSpeaker, CallLive::Hearing> hearing) {
    if (hearing_ == hearing) return;
    hearing_ = std::move(hearing);
    emit hearingChanged();
}

void CallNotesLive::follow(const std::optional<MeetingRecord>& record,
                           const std::optional<std::filesystem::path>& folder) {
    if (!record || !folder) return;
    const bool sameFolder = folder_ && *folder_ == *folder;
    const bool wasEnded = record_ && record_->endedAt.has_value();
    const bool sameEnd = record->endedAt.has_value() == wasEnded;
    const std::optional<Date> wasDropped = record_ ? record_->droppedAt : std::nullopt;
    const bool sameDrop = record->droppedAt == wasDropped;

    // Only an update that keeps the folder, the end state and the drop moment may wait. With
    // updates at 0.0, 0.1 and 0.3 s, the first starts the pause, the others replace pending_, and
    // at 0.4 s the views get the one from 0.3 s.
    if (sameFolder && sameEnd && sameDrop) {
        pending_ = std::make_shared<const MeetingRecord>(*record);
        // Later updates only replace what waits: the pause is neither restarted nor stretched.
        if (handing_) return;
        handing_ = clock().after(calm, [self = QPointer<CallNotesLive>(this)] {
            if (!self) return;
            // The task ends here; what waited is handed on (a hand-over clears the handle again).
            auto task = std::move(self->handing_);
            if (self->pending_) self->hand(std::exchange(self->pending_, nullptr));
        });
        return;
    }

    const bool ended = record->endedAt.has_value();
    // Notes taken again of the same call: their end is not known yet.
    if (wasEnded && !ended) notesStopped_ = false;
    // An ended record of the same call keeps its outcome, so one set by settle before the end
    // arrives survives. A call that is dropped but not ended loses its outcome, yet keeps its held
    // lines and words. The clearing comes before hand, which would otherwise merge old lines into
    // the new record.
    if (!sameFolder || !ended) setOutcome(std::nullopt);
    if (!sameFolder || ended) {
        held_.clear();
        setHearing({});
    }
    if (!sameFolder) {
        folder_ = *folder;
        notesStopped_ = false;
        // Listeners of this signal still read the previous record, since the new one is handed on
        // below.
        emit folderChanged();
    }
    hand(std::make_shared<const MeetingRecord>(*record));
}

void CallNotesLive::notesStoppedByHand() {
    if (notesStopped_ || !folder_) return;
    notesStopped_ = true;
    // The record itself is unchanged; the signal tells views to read notesStopped again.
    emit recordChanged();
}

void CallNotesLive::hear(const std::string& text, MeetingSpeaker side) {
    auto found = hearing_.find(side);
    if (!text.empty()) {
        // Growing words keep their start: text first heard at 10.0 s and extended at 10.3 s still
        // has 10.0 as since.
        const Date since = found != hearing_.end() ? found->second.since : clock().now();
        hearing_[side] = CallLive::Hearing{side, text, since};
        emit hearingChanged();
        return;
    }
    if (found == hearing_.end()) return;
    // The line that just became final usually waits in the pause: show it in the same turn as the
    // words it replaces go away.
    if (pending_) hand(std::exchange(pending_, nullptr));
    // Erased by side and not through found, because a listener to the hand-over may have changed
    // the map.
    hearing_.erase(side);
    emit hearingChanged();
}

void CallNotesLive::hold(std::vector<MeetingSegment> lines, MeetingSpeaker side) {
    auto found = held_.find(side);
    // A side without an entry counts as holding no lines, so clearing it again hands nothing on.
    const bool same = found == held_.end() ? lines.empty() : found->second == lines;
    if (same) return;
    if (lines.empty())
        held_.erase(side);
    else
        held_[side] = std::move(lines);
    // A record waiting in the pause goes out together with the lines. Before there is a record,
    // they only stay in held_.
    if (Snapshot base = latest()) hand(std::move(base));
}

void CallNotesLive::settle(const std::filesystem::path& folder, CallLive::Outcome outcome,
                           std::optional<std::string> title) {
    // A result that arrives for another call, such as the one followed before, is ignored.
    if (!folder_ || *folder_ != folder) return;
    setOutcome(std::move(outcome));
    retitle(folder, std::move(title));
}

void CallNotesLive::retitle(const std::filesystem::path& folder, std::optional<std::string> title) {
    if (!folder_ || *folder_ != folder || !title) return;
    const Snapshot& base = latest();
    if (!base) return;
    // An equal title returns early and leaves a running pause alone; a new one is put on a copy,
    // because views may still share the old snapshot.
    if (base->topic == title) return;
    MeetingRecord titled = *base;
    titled.topic = std::move(title);
    hand(std::make_shared<const MeetingRecord>(std::move(titled)));
}

void CallNotesLive::rename(const std::vector<MeetingVoiceName>& names, const std::filesystem::path& folder) {
    if (!folder_ || *folder_ != folder) return;
    const Snapshot& base = latest();
    if (!base) return;
    MeetingRecord renamed = *base;
    renamed.replaceNames(names);
    hand(std::make_shared<const MeetingRecord>(std::move(renamed)));
}

void CallNotesLive::failed(const std::string& reason) {
    // Without a record shown there is no call to mark as failed, and the reason is dropped.
    if (!record_) return;
    if (outcome_) return;
    setOutcome(CallLive::Outcome{CallLive::Outcome::Failed{reason}});
}

}  // namespace corvane

#include "moc_CallNotesLive.cpp"
