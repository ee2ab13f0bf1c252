#include <QTimer>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>

#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"
#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

namespace corvane {

namespace {

int64_t peopleIn(const CallVoices::Numbering& numbering) {
    std::set<int64_t> people;
    for (const auto& [slot, person] : numbering.people) people.insert(person);
    return int64_t(people.size());
}

}  // namespace

// Our own voice embedder always stands behind the diarizer's model seam, with or without a chosen
// speaker encoder: the switch alone decides.
void CallSides::listenForVoices(CallTrack& track, double offset) {
    if (voices_ || !record()) return;
    if (!hooks_.defaults || !CallVoiceModel::isSwitchedOn(*hooks_.defaults)) return;
    if (record()->otherName() || CallVoices::isNamedAsOne(*record())) return;
    AnalyzerStream stream = track.tee().output(0.0).stream;
    CallVoiceListener::Log listenerLog = [log = hooks_.log](const std::string& line) {
        // The listener's own lines come from its executor.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [log, line] {
                if (log) log(line);
            },
            Qt::QueuedConnection);
    };
    voices_ = services_.makeListener ? services_.makeListener(offset)
                                     : std::make_unique<CallVoiceListener>(
                                           offset, listenerLog, CallVoiceModel::encoderFolder(*hooks_.defaults));
    voicesFrom_ = offset;
    voicesThrough_ = offset;
    voicesNumbering_ = CallVoices::Numbering{};
    voicesSoFar_.reset();
    setSplittingVoices(true);
    voices_->start(std::move(stream));
    voicesAsking_ = false;
    armVoicesLook();
    log("voices: listening from " + std::to_string(int64_t(std::floor(offset))) + "s");
}

void CallSides::armVoicesLook() {
    voicesLooking_.reset();
    if (!hooks_.clock) return;
    QPointer<CallSides> self(this);
    voicesLooking_ = hooks_.clock->after(voicesEvery, [self] {
        if (!self || !self->voicesLooking_) return;
        self->numberVoicesSoFar();
    });
}

void CallSides::numberVoicesSoFar() {
    if (!voices_ || voicesAsking_) return;
    voicesAsking_ = true;
    CallVoiceListener* asked = voices_.get();
    auto answer = std::make_shared<std::future<std::optional<CallVoiceListener::SoFar>>>(asked->soFar());
    QPointer<CallSides> self(this);
    whenVoicesAnswer(answer, [self, asked](std::optional<CallVoiceListener::SoFar> soFar) {
        if (!self) return;
        self->voicesAsking_ = false;
        // A stop or a new listener came while the listener was asked.
        if (self->voices_.get() != asked) return;
        self->armVoicesLook();
        if (soFar) self->voicesSoFar_ = *soFar;
        if (!soFar || soFar->through <= self->voicesThrough_ || !self->record() || !self->them_) return;
        self->voicesThrough_ = soFar->through;
        MeetingRecord copy = *self->record();
        const int64_t before = peopleIn(self->voicesNumbering_);
        const CallVoices::Outcome outcome = CallVoices::number(copy, self->voicesFrom_, soFar->through, soFar->spans,
                                                               self->them_->words(), self->voicesNumbering_);
        if (copy == *self->record()) return;
        if (outcome.people != before)
            self->log("voices so far: " + std::to_string(outcome.people) + " people by " +
                      std::to_string(int64_t(std::floor(soFar->through))) + "s" +
                      (outcome.reason ? " (" + *outcome.reason + ")" : std::string()));
        if (self->hooks_.setRecord) self->hooks_.setRecord(std::move(copy));
        if (self->hooks_.saveSoon) self->hooks_.saveSoon();
    });
}

void CallSides::whenVoicesAnswer(std::shared_ptr<std::future<std::optional<CallVoiceListener::SoFar>>> answer,
                                 std::function<void(std::optional<CallVoiceListener::SoFar>)> then) {
    if (answer->wait_for(std::chrono::seconds(0)) == std::future_status::ready) return then(answer->get());
    QTimer::singleShot(20, this, [this, answer, then = std::move(then)]() mutable {
        whenVoicesAnswer(std::move(answer), std::move(then));
    });
}

void CallSides::stopTellingVoicesApart() {
    if (!voices_) return;
    voicesLooking_.reset();
    voicesAsking_ = false;
    std::unique_ptr<CallVoiceListener> listener = std::move(voices_);
    setSplittingVoices(false);
    listener->cancel();
    // Cancelled, its finish answers at once; it goes once that answer came.
    auto report = std::make_shared<std::future<CallVoiceListener::Report>>(listener->finish());
    auto held = std::make_shared<std::unique_ptr<CallVoiceListener>>(std::move(listener));
    QTimer::singleShot(0, this, [report, held] {
        report->wait();
        held->reset();
    });
    log("voices: stopped, the other side was named");
}

void CallSides::numberVoices(const CallVoiceListener::Report& report,
                             const std::vector<CallLanguageFollow::Timed>& words) {
    if (!record()) return;
    MeetingRecord copy = *record();
    const CallVoices::Outcome outcome = CallVoices::number(copy, voicesFrom_, std::numeric_limits<double>::infinity(),
                                                           report.spans, words, voicesNumbering_);
    log(voicesLine(outcome, report, thermalState()));
    if (copy != *record() && hooks_.setRecord) hooks_.setRecord(std::move(copy));
}

std::string CallSides::voicesLine(const CallVoices::Outcome& outcome, const CallVoiceListener::Report& report,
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
    const double ratio = report.audioSeconds > 0 ? report.computeSeconds / report.audioSeconds : 0;
    std::snprintf(text, sizeof text, "; audio %.0fs, model %.1fs (%.3fx), load %.1fs", report.audioSeconds,
                  report.computeSeconds, ratio, report.loadSeconds);
    line += text;
    line += ", thermal " + std::to_string(thermal);
    if (report.stopped) line += "; stopped: " + *report.stopped;
    return line;
}

void CallSides::numberVoicesFromSoFar(const std::vector<CallLanguageFollow::Timed>& words) {
    if (!record() || !voicesSoFar_) return;
    MeetingRecord copy = *record();
    const CallVoices::Outcome outcome =
        CallVoices::number(copy, voicesFrom_, voicesSoFar_->through, voicesSoFar_->spans, words, voicesNumbering_);
    log("voices: " + std::to_string(outcome.people) + " people by " +
        std::to_string(int64_t(std::floor(voicesSoFar_->through))) + "s" +
        (outcome.reason ? " (" + *outcome.reason + ")" : std::string()));
    if (copy != *record() && hooks_.setRecord) hooks_.setRecord(std::move(copy));
}

}  // namespace corvane
