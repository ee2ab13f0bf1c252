/*
 * Tells the voices of the other side apart during a call and writes the numbering into the meeting
 * record. listen() gives a listener its sound, and a timer then asks it again and again what it
 * has found so far. Each answer is numbered on a copy of the record, which is stored only when it
 * differs. After letGo() has handed the listener over, the final numbering comes from its full
 * report or from the last answer kept. Both use the start time and numbering left by listen(), so
 * they belong before the next listen().
 */
#include "CorvaneApp/Meetings/NotesController/CallSidesVoices.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <set>

#include "CorvaneApp/Meetings/NotesController/CallSidesEvents.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

namespace corvane {

namespace {

// Several slots can belong to one person: slots 0, 1 and 2 mapped to 1, 2 and 1 make two people.
int64_t peopleIn(const CallVoices::Numbering& numbering) {
    std::set<int64_t> people;
    for (const auto& [slot, person] : numbering.people) people.insert(person);
    return int64_t(people.size());
}

// Why the numbering came out as it did, in brackets after the count; nothing without a reason.
std::string reasonPart(const CallVoices::Outcome& outcome) {
    return outcome.reason ? " (" + *outcome.reason + ")" : std::string();
}

// Empty when the file is missing, cannot be read or does not start with a number.
std::optional<double> readNumber(const std::filesystem::path& path) {
    std::ifstream in(path);
    double value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

// A missing file gives an empty word, which thermalState() takes as the end of a zone's trips.
std::string readWord(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

}  // namespace

CallSidesVoices::CallSidesVoices(const CallSidesHooks& hooks, const CallSidesServices& services)
    : hooks_(hooks), services_(services) {}

CallSidesVoices::~CallSidesVoices() {
    looking_.reset();
    if (listener_) listener_->cancel();
}

void CallSidesVoices::setSplitting(bool splitting) {
    splitting_ = splitting;
    hooks_.setSplittingVoices(splitting);
}

// The plain voice feature needs no file: the switch alone decides.
void CallSidesVoices::listen(CallTrack& track, double offset) {
    const MeetingRecord* record = hooks_.record();
    // One listener at a time: a second call while one runs changes nothing.
    if (listener_ || !record) return;
    if (!hooks_.defaults || !CallVoiceModel::isSwitchedOn(*hooks_.defaults)) return;
    if (record->otherName() || CallVoices::isNamedAsOne(*record)) return;
    AnalyzerStream stream = track.tee().output(0.0).stream;
    CallVoiceListener::Log listenerLog = [log = hooks_.log](const std::string& line) {
        // The listener's own lines come from its executor.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [log, line] { log(line); }, Qt::QueuedConnection);
    };
    // A listener made by the services gets the offset alone; `listenerLog` serves only the default
    // one.
    listener_ = services_.makeListener ? services_.makeListener(offset)
                                       : std::make_unique<CallVoiceListener>(offset, listenerLog);
    track_ = &track;
    from_ = offset;
    // Numbering starts at the offset, so an answer that reaches no further than that is not
    // numbered.
    through_ = offset;
    numbering_ = CallVoices::Numbering{};
    soFar_.reset();
    setSplitting(true);
    listener_->start(std::move(stream));
    asking_ = false;
    armLook();
    log(eventLine(CallSidesEvent::voicesListening, std::to_string(int64_t(std::floor(offset)))));
}

void CallSidesVoices::armLook() {
    looking_.reset();
    if (!hooks_.clock) return;
    QPointer<CallSidesVoices> self(this);
    // The timer fires once and is armed again only when the answer came, so a slow listener
    // stretches the interval and questions do not pile up.
    looking_ = hooks_.clock->after(voicesEvery, [self] {
        if (!self || !self->looking_) return;
        self->numberSoFar();
    });
}

void CallSidesVoices::numberSoFar() {
    if (!listener_ || asking_) return;
    asking_ = true;
    // In the answer this pointer is only compared, never followed, as the listener may be gone by
    // then.
    CallVoiceListener* asked = listener_.get();
    auto answer = std::make_shared<std::future<std::optional<CallVoiceListener::SoFar>>>(asked->soFar());
    QPointer<CallSidesVoices> self(this);
    whenAnswered(answer, [self, asked](std::optional<CallVoiceListener::SoFar> soFar) {
        if (!self) return;
        self->asking_ = false;
        // A stop or a new listener came while the listener was asked.
        if (self->listener_.get() != asked) return;
        // Armed before the early returns below, so an empty answer or one with nothing new does
        // not end the looks.
        self->armLook();
        // Kept even when it brings nothing new, for numberFromSoFar().
        if (soFar) self->soFar_ = *soFar;
        const MeetingRecord* record = self->hooks_.record();
        // After an answer through 60 seconds, another through 60 is left alone and one through 75
        // is numbered.
        if (!soFar || soFar->through <= self->through_ || !record || !self->track_) return;
        self->through_ = soFar->through;
        MeetingRecord copy = *record;
        // Counted before number() is given `numbering_`, to see below whether the count of people
        // changed.
        const int64_t before = peopleIn(self->numbering_);
        const CallVoices::Outcome outcome = CallVoices::number(copy, self->from_, soFar->through, soFar->spans,
                                                               self->track_->words(), self->numbering_);
        if (copy == *record) return;
        // A change that keeps the same count, such as a line given to another person, is stored
        // but not logged.
        if (outcome.people != before)
            self->log(eventLine(CallSidesEvent::voicesSoFar, std::to_string(outcome.people),
                                std::to_string(int64_t(std::floor(soFar->through))), reasonPart(outcome)));
        self->hooks_.setRecord(std::move(copy));
        self->hooks_.saveSoon();
    });
}

void CallSidesVoices::whenAnswered(std::shared_ptr<std::future<std::optional<CallVoiceListener::SoFar>>> answer,
                                   std::function<void(std::optional<CallVoiceListener::SoFar>)> then, int waitMs) {
    // The future is polled, never waited for, so the main thread stays free. The wait doubles up
    // to 200 ms: from 50 it goes 100, 200, 200. The timer is tied to this object and ends with it.
    if (answer->wait_for(std::chrono::seconds(0)) == std::future_status::ready) return then(answer->get());
    // Soon at first, then less often: a listener busy with a long stretch of the call would
    // otherwise wake the program fifty times a second until it answers.
    QTimer::singleShot(waitMs, this, [this, answer, then = std::move(then), waitMs]() mutable {
        whenAnswered(std::move(answer), std::move(then), std::min(waitMs * 2, 200));
    });
}

void CallSidesVoices::stopTellingApart() {
    if (!listener_) return;
    looking_.reset();
    asking_ = false;
    track_ = nullptr;
    // Moved out first, so an answer still on its way no longer finds its listener in `listener_`
    // and is dropped.
    std::unique_ptr<CallVoiceListener> listener = std::move(listener_);
    setSplitting(false);
    listener->cancel();
    // Cancelled, its finish answers at once; it goes once that answer came.
    auto report = std::make_shared<std::future<CallVoiceListener::Report>>(listener->finish());
    auto held = std::make_shared<std::unique_ptr<CallVoiceListener>>(std::move(listener));
    // Runs at a later turn of the event loop, after the caller has returned; the listener is let
    // go only there.
    QTimer::singleShot(0, this, [report, held] {
        report->wait();
        held->reset();
    });
    log(eventLine(CallSidesEvent::voicesStopped));
}

// The caller owns the listener from here and gets null when none ran. The start time, the
// numbering and the last answer stay for number() and numberFromSoFar(), and `splitting_` stays on
// until ended().
std::unique_ptr<CallVoiceListener> CallSidesVoices::letGo() {
    looking_.reset();
    asking_ = false;
    track_ = nullptr;
    return std::move(listener_);
}

void CallSidesVoices::ended() { setSplitting(false); }

void CallSidesVoices::number(const CallVoiceListener::Report& report,
                             const std::vector<CallLanguageFollow::Timed>& words) {
    const MeetingRecord* record = hooks_.record();
    if (!record) return;
    MeetingRecord copy = *record;
    // No upper end: the finished report covers the call to its last word, while numberFromSoFar()
    // stops where the last answer reached.
    const CallVoices::Outcome outcome =
        CallVoices::number(copy, from_, std::numeric_limits<double>::infinity(), report.spans, words, numbering_);
    // Logged even when the record stays as it was.
    log(voicesLine(outcome, report, thermalState()));
    if (copy != *record) hooks_.setRecord(std::move(copy));
}

void CallSidesVoices::numberFromSoFar(const std::vector<CallLanguageFollow::Timed>& words) {
    const MeetingRecord* record = hooks_.record();
    // When no answer ever came there is nothing to number from, and the record keeps what it has.
    if (!record || !soFar_) return;
    MeetingRecord copy = *record;
    const CallVoices::Outcome outcome =
        CallVoices::number(copy, from_, soFar_->through, soFar_->spans, words, numbering_);
    log(eventLine(CallSidesEvent::voicesNumbered, std::to_string(outcome.people),
                  std::to_string(int64_t(std::floor(soFar_->through))), reasonPart(outcome)));
    if (copy != *record) hooks_.setRecord(std::move(copy));
}

// Gives for example "voices: 2 people from 3 heard, 1 folded, 4 line(s) cut, talk 62.5/40.0s;
// audio 120s, model 6.0s (0.050x), load 1.2s, thermal 0".
std::string CallSidesVoices::voicesLine(const CallVoices::Outcome& outcome, const CallVoiceListener::Report& report,
                                        int thermal) {
    std::string line = "voices: " + std::to_string(outcome.people) + " people from " + std::to_string(outcome.heard) +
                       " heard, " + std::to_string(outcome.folded) + " folded, " + std::to_string(outcome.split) +
                       " line(s) cut";
    char text[160];
    if (!outcome.talk.empty()) {
        line += ", talk ";
        for (size_t i = 0; i < outcome.talk.size(); ++i) {
            std::snprintf(text, sizeof text, "%s%.1f", i ? "/" : "", outcome.talk[i]);
            line += text;
        }
        line += "s";
    }
    if (outcome.reason) line += " (" + *outcome.reason + ")";
    // Model seconds per second of sound: 6 over 120 is 0.050. Without any sound it is 0 instead of
    // a division by zero.
    const double ratio = report.audioSeconds > 0 ? report.computeSeconds / report.audioSeconds : 0;
    std::snprintf(text, sizeof text, "; audio %.0fs, model %.1fs (%.3fx), load %.1fs", report.audioSeconds,
                  report.computeSeconds, ratio, report.loadSeconds);
    line += text;
    line += ", thermal " + std::to_string(thermal);
    if (report.stopped) line += "; stopped: " + *report.stopped;
    return line;
}

// The hottest zone against its own trips: well below passive cooling 0, near it 1, cooling 2,
// at or past the critical trip 3.
int CallSidesVoices::thermalState(const std::filesystem::path& root) {
    // With the error code, a root that cannot be opened gives an empty loop instead of an
    // exception, and the answer is 0.
    std::error_code error;
    std::optional<int> hottest;
    std::optional<double> hottestTemp;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        // Keeps only names that begin with "thermal_zone"; other entries, such as cooling devices,
        // are skipped.
        if (entry.path().filename().string().rfind("thermal_zone", 0) != 0) continue;
        const std::optional<double> temp = readNumber(entry.path() / "temp");
        if (!temp) continue;
        std::optional<double> passive, critical;
        for (int trip = 0; trip < 32; ++trip) {
            const std::string type = readWord(entry.path() / ("trip_point_" + std::to_string(trip) + "_type"));
            // Trips are read from 0 upwards and the first one without a type ends the zone.
            if (type.empty()) break;
            const std::optional<double> at =
                readNumber(entry.path() / ("trip_point_" + std::to_string(trip) + "_temp"));
            if (!at) continue;
            // Of several trips of one kind the lowest counts, the one reached first.
            if (type == "passive" && (!passive || *at < *passive)) passive = at;
            if (type == "critical" && (!critical || *at < *critical)) critical = at;
        }
        int state = 0;
        // Tested from the worst down. Linux gives these values in thousandths of a degree, so
        // 10000 is ten degrees. With passive at 85000 and critical at 100000, 74000 gives 0, 76000
        // gives 1, 85000 gives 2 and 100000 gives 3.
        if (critical && *temp >= *critical)
            state = 3;
        else if (passive && *temp >= *passive)
            state = 2;
        else if (passive && *temp >= *passive - 10000)
            state = 1;
        // The hottest zone decides, not the worst state: a zone at 70000 with state 0 wins over
        // one at 60000 with state 2.
        if (!hottestTemp || *temp > *hottestTemp) {
            hottestTemp = temp;
            hottest = state;
        }
    }
    return hottest.value_or(0);
}

}  // namespace corvane

#include "moc_CallSidesVoices.cpp"
