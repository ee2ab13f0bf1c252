#include "CorvaneApp/Meetings/NotesController/CallNotesEnding.hpp"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesEvents.hpp"
#include "CorvaneApp/Meetings/NotesController/CallNotesRecordKeeper.hpp"
#include "CorvaneApp/Meetings/Transcription/CallListening.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

struct CallNotesEnding::Job {
    bool cancelled = false;
    // Runs once this job's notes were saved, or failed to be.
    std::function<void()> finished;
    std::unique_ptr<IslandClock::Task> timer;
    std::optional<Date> due;
};

CallNotesEnding::CallNotesEnding(const CallNotesServices& services, CallNotesRecordKeeper& keeper, Hooks hooks,
                                 QObject* parent)
    : QObject(parent), services_(services), keeper_(keeper), hooks_(std::move(hooks)) {}

// The jobs' timers die with the ending; a job's answer finds it gone and saves on its own.
CallNotesEnding::~CallNotesEnding() = default;

void CallNotesEnding::log(const std::string& line) const {
    if (services_.log) services_.log(line);
}

Date CallNotesEnding::now() const { return services_.clock ? services_.clock->now() : Date::now(); }

void CallNotesEnding::setReadyNotes(std::optional<MeetingNotes> notes) {
    if (notes == readyNotes_) return;
    readyNotes_ = std::move(notes);
    emit readyNotesChanged();
}

void CallNotesEnding::setReadyOutcome(CallNotesPanel::Ready outcome) {
    if (outcome == readyOutcome_) return;
    readyOutcome_ = outcome;
    emit readyOutcomeChanged();
}

void CallNotesEnding::setReadyWaiting(std::optional<std::string> waiting, bool rewriting) {
    if (waiting == readyWaiting_ && rewriting == readyRewriting_) return;
    readyWaiting_ = std::move(waiting);
    readyRewriting_ = rewriting;
    emit readyWaitingChanged();
}

// The end of a call's notes: the sides stop and settle, the record is completed and saved at once,
// and a kept call goes on to its notes while a dropped one is removed a little later.
void CallNotesEnding::finishCall(bool keeping, Done done) {
    QPointer<CallNotesEnding> self(this);
    auto ended = [self, keeping, done](CallNotesLinks::SidesEnded sides) mutable {
        if (!self) return done();
        self->afterSidesEnded(keeping, std::move(sides), std::move(done));
    };
    if (!hooks_.endSides) return ended(CallNotesLinks::SidesEnded{});
    hooks_.endSides(keeping, std::move(ended));
}

void CallNotesEnding::afterSidesEnded(bool keeping, CallNotesLinks::SidesEnded ended, Done done) {
    if (hooks_.sidesSettled) hooks_.sidesSettled();
    // A call whose folder or record went while the tracks settled ends quietly.
    if (!keeper_.folder() || !keeper_.record()) {
        if (hooks_.voicesSettled) hooks_.voicesSettled();
        return done();
    }
    // The finished record is worked on beside the live one, which the live window may still name.
    MeetingRecord copy = *keeper_.record();
    copy.endedAt = now();
    // What heard the call, and any model that could not, as the engine tells it now it has settled.
    if (services_.speech)
        if (auto heard = CallListening::heardBy(*services_.speech)) copy.heardBy = std::move(heard);
    if (!ended.languages.empty()) {
        std::vector<std::string> languages;
        for (const auto& language : ended.languages)
            if (std::find(languages.begin(), languages.end(), language) == languages.end())
                languages.push_back(language);
        copy.languages = std::move(languages);
    }
    if (!keeping) {
        copy.droppedAt = now();
        // Nothing waits between the two readings of the names: the first one stands.
        if (const auto names = named(*keeper_.folder())) copy.replaceNames(*names);
        return finishEnd(std::move(copy), false, std::move(done));
    }
    finishKept(std::move(copy), std::move(done));
}

// The names given in the live window while the respelling ran reach the finished record.
void CallNotesEnding::finishKept(MeetingRecord copy, Done done) {
    const std::filesystem::path folder = *keeper_.folder();
    const auto before = named(folder);
    QPointer<CallNotesEnding> self(this);
    auto respelled = [self, folder, before, done](MeetingRecord record) mutable {
        if (!self) return done();
        const auto after = self->named(folder);
        if (after && (!before || *after != *before)) record.replaceNames(*after);
        self->finishEnd(std::move(record), true, std::move(done));
    };
    const NotesPageWriting::Log log = [self](const std::string& line) {
        if (self) self->log(line);
    };
    if (writing_.respell) return writing_.respell(std::move(copy), log, std::move(respelled));
    const auto typed =
        services_.defaults ? NotesPageWriting::typedWords(*services_.defaults) : std::vector<std::string>{};
    NotesPageWriting::respell(std::move(copy), typed, keeper_.store(), log, this, std::move(respelled));
}

void CallNotesEnding::finishEnd(MeetingRecord copy, bool keeping, Done done) {
    // The folder may have gone while the lines were respelled (a quit, a removal): nothing is kept.
    if (!keeper_.folder() || !keeper_.record()) {
        if (hooks_.voicesSettled) hooks_.voicesSettled();
        return done();
    }
    const std::filesystem::path folder = *keeper_.folder();
    keeper_.setRecord(copy);
    if (hooks_.voicesSettled) hooks_.voicesSettled();
    keeper_.saveNow();
    const double length = std::max(0.0, copy.endedAt.value_or(now()).secondsSince(copy.startedAt));
    if (keeping) {
        log(eventLine(CallNotesEvent::kept, std::to_string(copy.segments.size()),
                      std::to_string(int64_t(length / 60))));
        if (hooks_.summarise) hooks_.summarise(copy, folder, true);
    } else {
        log(eventLine(CallNotesEvent::shortCallNotKept, std::to_string(int64_t(length))));
        discardSoon(folder);
        letGoOfCallPages();
    }
    done();
}

std::optional<std::vector<MeetingVoiceName>> CallNotesEnding::named(const std::filesystem::path& folder) const {
    if (!keeper_.keeps(folder) || !keeper_.record() || keeper_.record()->names.empty()) return std::nullopt;
    return keeper_.record()->names;
}

void CallNotesEnding::cancelSummary(const std::filesystem::path& folder) {
    const auto found = summaries_.find(folder);
    if (found == summaries_.end()) return;
    found->second->cancelled = true;
    found->second->timer.reset();
    summaries_.erase(found);
}

void CallNotesEnding::discardSoon(const std::filesystem::path& folder) {
    cancelSummary(folder);
    auto job = std::make_shared<Job>();
    job->due = now().addingSeconds(removalDelay);
    summaries_[folder] = job;
    armRemoval(folder, job, removalDelay);
}

void CallNotesEnding::armRemoval(const std::filesystem::path& folder, const std::shared_ptr<Job>& job, double seconds) {
    QPointer<CallNotesEnding> self(this);
    std::weak_ptr<Job> weak = job;
    const auto due = [self, weak, folder] {
        const auto held = weak.lock();
        if (!self || !held || held->cancelled) return;
        const auto found = self->summaries_.find(folder);
        if (found != self->summaries_.end() && found->second == held) self->summaries_.erase(found);
        if (!self->hooks_.enqueue) return;
        self->hooks_.enqueue([self, folder](Done done) {
            if (self) self->discard(folder);
            done();
        });
    };
    if (!services_.clock) {
        job->timer.reset();
        QMetaObject::invokeMethod(this, due, Qt::QueuedConnection);
        return;
    }
    job->timer = services_.clock->after(std::max(0.0, seconds), due);
}

// The removal keeps its due date across a sleep, as the linger does.
void CallNotesEnding::rearmRemovals() {
    for (const auto& [folder, job] : summaries_)
        if (job->due && job->timer) armRemoval(folder, job, job->due->secondsSince(now()));
}

void CallNotesEnding::discard(const std::filesystem::path& folder) {
    if (!keeper_.keeps(folder)) {
        if (hooks_.remove) hooks_.remove(folder);
        return;
    }
    // The call came back and its notes go on.
    if (!keeper_.record() || !keeper_.record()->droppedAt) return;
    keeper_.letGo();
    if (hooks_.remove) hooks_.remove(folder);
}

}  // namespace corvane
