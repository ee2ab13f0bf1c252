/*
 * Keeps the call being taken in one record and passes each change to the live model and to disk.
 * Events from a side's track enter through heard(), which drops what falls in a pause, changes the
 * record in place and arranges a save; hearing() passes text that is not final yet to the live
 * model only. Changes reach that model through changed(), which does nothing until goLive() has
 * run. Times in lines are seconds from the record's startedAt, while pauses are kept as dates, so
 * the two are compared only after conversion. A save needs both a folder and a record.
 */
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"

#include <algorithm>
#include <limits>
#include <sstream>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/RecentCalls.hpp"
#include "MeetingStore/MeetingEcho.hpp"

namespace corvane {

namespace {

MeetingStore storeAt(const std::filesystem::path& root) { return root.empty() ? MeetingStore() : MeetingStore(root); }

// A line belongs wholly to one side of a pause's edge, decided by its middle: one from 10 to 14
// seconds counts as said at 12.
double midpoint(const MeetingSegment& line) { return (line.start + line.end) / 2; }

// Splits on whitespace only, so a dash standing alone counts as a word: "well - yes" gives 3, and
// an empty text gives 0.
int64_t words(const std::string& text) {
    std::istringstream in(text);
    int64_t count = 0;
    for (std::string word; in >> word;) ++count;
    return count;
}

}  // namespace

CallNotesRecordKeeper::CallNotesRecordKeeper(const std::filesystem::path& storeRoot, IslandClock* clock,
                                             std::function<void(const std::string&)> log, SiteNow siteNow)
    : store_(storeAt(storeRoot)),
      recentCalls_(std::make_unique<RecentCalls>(store_)),
      // The live transcript's calm pauses run on the controller's clock.
      live_(clock ? std::make_unique<CallNotesLive>(*clock) : std::make_unique<CallNotesLive>()),
      clock_(clock),
      log_(std::move(log)),
      siteNow_(std::move(siteNow)) {}

// Defined here because the header only forward-declares RecentCalls and CallNotesLive, and
// unique_ptr needs the complete types to delete them.
CallNotesRecordKeeper::~CallNotesRecordKeeper() = default;

int64_t CallNotesRecordKeeper::wordsOf(MeetingSpeaker side) const {
    const auto found = wordsHeard_.find(side);
    return found == wordsHeard_.end() ? int64_t(0) : found->second;
}

void CallNotesRecordKeeper::changed() {
    if (recordIsLive_) live_->follow(record_, folder_);
}

void CallNotesRecordKeeper::keep(std::filesystem::path folder, MeetingRecord record) {
    folder_ = std::move(folder);
    setRecord(std::move(record));
}

// An equal record returns early, so the live model is not told again about something it already
// follows.
void CallNotesRecordKeeper::setRecord(std::optional<MeetingRecord> next) {
    if (next == record_) return;
    record_ = std::move(next);
    changed();
}

// Calls follow() directly because the record was usually set while not live, when changed() passed
// nothing on.
void CallNotesRecordKeeper::goLive() {
    recordIsLive_ = true;
    live_->follow(record_, folder_);
}

void CallNotesRecordKeeper::reopen() {
    if (!record_ || (!record_->endedAt && !record_->droppedAt)) return;
    record_->endedAt.reset();
    record_->droppedAt.reset();
    changed();
}

void CallNotesRecordKeeper::listLanguages(std::vector<std::string> languages) {
    if (!record_ || record_->languages == languages) return;
    record_->languages = std::move(languages);
    changed();
}

// Changes still waiting for the save timer are dropped, so a caller that wants them on disk calls
// saveNow() first. The live flag is cleared before the record, which keeps the live model from
// being handed an empty one.
void CallNotesRecordKeeper::letGo() {
    cancelSave();
    folder_.reset();
    recordIsLive_ = false;
    setRecord(std::nullopt);
}

void CallNotesRecordKeeper::startHearing() {
    lastWords_.reset();
    wordsHeard_.clear();
    heldLines_.clear();
}

// With a start at 10:00:00, a line from 60 to 64 seconds is looked up at 10:01:02, so a pause
// opened at 10:01:03 leaves it in.
bool CallNotesRecordKeeper::inPause(const MeetingSegment& line) const {
    return record_ && wasPaused(record_->startedAt.addingSeconds(midpoint(line)));
}

// Without a record there is no start to place the lines by, so none are kept.
std::vector<MeetingSegment> CallNotesRecordKeeper::notPaused(const std::vector<MeetingSegment>& lines) const {
    std::vector<MeetingSegment> kept;
    if (!record_) return kept;
    for (const auto& line : lines)
        if (!inPause(line)) kept.push_back(line);
    return kept;
}

// Each branch compares the record before and after, so an event that adds nothing does not reach
// the live model.
void CallNotesRecordKeeper::heard(const CallTrack::Event& event, MeetingSpeaker side) {
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, MeetingSegment>) {
                heard(e);
            } else if constexpr (std::is_same_v<E, CallTrack::Listening>) {
                if (record_) {
                    const std::vector<MeetingListening> before = record_->listenings;
                    record_->listen(side, e.from, e.language);
                    if (record_->listenings != before) changed();
                }
                saveSoon();
            } else if constexpr (std::is_same_v<E, MeetingShadowLine>) {
                if (!record_ || inPause(e.segment)) return;
                const size_t before = record_->shadow.size();
                record_->addShadow(e);
                if (record_->shadow.size() != before) changed();
                saveSoon();
            } else if constexpr (std::is_same_v<E, MeetingUnheard>) {
                if (!record_) return;
                const auto before = record_->unheard;
                record_->addUnheard(e);
                if (record_->unheard != before) changed();
                saveSoon();
            } else if constexpr (std::is_same_v<E, CallTrack::Switched>) {
                if (!record_) return;
                // A language switch is rare: what it may change is kept aside to tell whether it did.
                const auto segments = record_->segments;
                const auto shadow = record_->shadow;
                const auto listenings = record_->listenings;
                // Lines heard again are filtered by pause here too; otherwise a language switch
                // could bring back words said while notes were paused.
                record_->switchLanguage(side, e.seam, e.language, notPaused(e.lines), e.keptAs);
                // The lines heard again are judged for echoes like any line heard.
                MeetingEcho::markEchoes(record_->segments, e.seam - MeetingEcho::window,
                                        std::numeric_limits<double>::infinity());
                if (record_->segments != segments || record_->shadow != shadow || record_->listenings != listenings)
                    changed();
                saveSoon();
            }
        },
        event);
}

void CallNotesRecordKeeper::heard(const MeetingSegment& line) {
    if (inPause(line)) return;
    // Counted before the record is looked at, so the count grows even when there is no record or
    // the record does not take the line.
    wordsHeard_[line.speaker] += words(line.text);
    if (record_) {
        const size_t before = record_->segments.size();
        record_->add(line);
        bool grew = record_->segments.size() != before;
        // The microphone may hear the other side through the speakers, and either side's line may
        // arrive first: the lines of the person around this one are judged again, and an echo is
        // marked in the record so that everyone reading it leaves out the same lines.
        if (grew)
            MeetingEcho::markEchoes(record_->segments, line.start - MeetingEcho::window,
                                    line.end + MeetingEcho::window);
        const Date end = record_->startedAt.addingSeconds(line.end);
        // The two sides' lines may arrive out of order, so the later end wins: a line ending at 65
        // seconds after one ending at 70 leaves 70.
        lastWords_ = lastWords_ ? std::max(*lastWords_, end) : end;
        // A meeting service found only after notes began reaches the record with the next line.
        if (!record_->site && siteNow_)
            if (const auto site = siteNow_(record_->appId)) {
                record_->site = site;
                grew = true;
            }
        if (grew) changed();
    }
    saveSoon();
}

void CallNotesRecordKeeper::hearing(const std::vector<MeetingSegment>& held, const std::string& text,
                                    MeetingSpeaker side, bool paused) {
    // Held lines are judged by their own times, not by `paused`, so words said just before a pause
    // stay held while it lasts.
    std::vector<MeetingSegment> kept = notPaused(held);
    const auto found = heldLines_.find(side);
    const bool same = found == heldLines_.end() ? kept.empty() : found->second == kept;
    if (!same) {
        // An empty list is erased, so a side without an entry and a side holding nothing compare
        // the same above.
        if (kept.empty())
            heldLines_.erase(side);
        else
            heldLines_[side] = kept;
        live_->hold(std::move(kept), side);
    }
    live_->hear(paused ? std::string() : text, side);
}

void CallNotesRecordKeeper::pause(Date from) { pauses_.push_back(Pause{from, std::nullopt}); }

void CallNotesRecordKeeper::closePause(Date at) {
    if (pauses_.empty() || pauses_.back().to) return;
    // An end before the start is raised to the start, which makes a pause that covers no moment.
    pauses_.back().to = std::max(at, pauses_.back().from);
}

// A pause from 10:05 to 10:07 holds 10:05:00 but not 10:07:00; an open one holds every moment from
// its start on.
bool CallNotesRecordKeeper::wasPaused(Date at) const {
    return std::any_of(pauses_.begin(), pauses_.end(),
                       [at](const Pause& pause) { return pause.from <= at && (!pause.to || at < *pause.to); });
}

// An open pause, or one ending after `at`, stays, since it may still cover part of the next call.
void CallNotesRecordKeeper::forgetPausesOverBy(Date at) {
    std::erase_if(pauses_, [at](const Pause& pause) { return pause.to && *pause.to <= at; });
}

// No value means nothing changed, or the record is not live or has ended. Saving is left to the
// caller.
std::optional<bool> CallNotesRecordKeeper::followPause(std::optional<Date> pausedSince, Date now) {
    if (!recordIsLive_ || !record_ || record_->endedAt) return std::nullopt;
    if (!record_->followPause(pausedSince, now)) return std::nullopt;
    changed();
    return record_->isPaused();
}

// Neither this nor mark() arranges a save; the caller does.
bool CallNotesRecordKeeper::jot(const std::string& text, double at) {
    if (!record_) return false;
    const size_t before = record_->jots.size();
    record_->jot(text, at);
    if (record_->jots.size() == before) return false;
    changed();
    return true;
}

bool CallNotesRecordKeeper::mark(double at) {
    if (!record_) return false;
    record_->mark(at);
    changed();
    return true;
}

// Dropping the waiting task restarts the delay: changes at 0, 0.4 and 0.9 seconds give one save at
// 1.9.
void CallNotesRecordKeeper::saveSoon() {
    pendingSave_.reset();
    if (!clock_) return saveNow();
    // The task dies with the keeper, so it may hold it.
    pendingSave_ = clock_->after(saveAfter, [this] { saveNow(); });
}

void CallNotesRecordKeeper::saveNow() {
    pendingSave_.reset();
    if (!folder_ || !record_) return;
    try {
        store_.saveTranscript(*record_, *folder_, "");
    } catch (const std::exception& error) {
        // A failed save is logged and not tried again by itself; the record stays in memory, and
        // the next save writes it whole.
        if (log_) log_(eventLine(CallNotesEvent::saveFailed, error.what()));
    }
}

// Replaces both models, so references taken earlier from live() or recentCalls() no longer hold.
// No folder is set here, and without one saveNow() writes nothing.
void CallNotesRecordKeeper::showFixed(std::optional<MeetingRecord> record, std::vector<CallLive::Hearing> hearing) {
    record_ = std::move(record);
    recentCalls_ = std::make_unique<RecentCalls>(std::vector<CallsCard::Row>{}, std::nullopt);
    live_ = std::make_unique<CallNotesLive>(record_, std::nullopt, std::nullopt, std::move(hearing));
}

}  // namespace corvane
