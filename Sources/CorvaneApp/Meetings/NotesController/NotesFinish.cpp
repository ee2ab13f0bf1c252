#include <QPointer>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/NotesController/MeetingNotesModel.hpp"

namespace corvane {

// The end of a call's notes: the sides stop and settle, the record is completed and saved at once,
// and a kept call goes on to its notes while a dropped one is removed a little later.
void MeetingNotesModel::finishCall(bool keeping, Done done) {
    QPointer<MeetingNotesModel> self(this);
    auto ended = [self, keeping, done](SidesEnded sides) mutable {
        if (!self) return done();
        self->afterSidesEnded(keeping, std::move(sides), std::move(done));
    };
    if (!endSides) return ended(SidesEnded{});
    endSides(keeping, std::move(ended));
}

void MeetingNotesModel::afterSidesEnded(bool keeping, SidesEnded ended, Done done) {
    if (health_.yoursMissing || health_.theirsMissing || health_.theirsNotAllowed) {
        health_ = CallChannelHealth{};
        emit healthChanged();
    }
    if (startCheck_) {
        startCheck_.reset();
        emit startCheckChanged();
    }
    // A call whose folder or record went while the tracks settled ends quietly.
    if (!folder_ || !record_) {
        splittingVoices_ = false;
        return done();
    }
    MeetingRecord copy = *record_;
    copy.endedAt = now();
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
        if (const auto names = named(*folder_)) copy.replaceNames(*names);
        return finishEnd(std::move(copy), false, std::move(done));
    }
    finishKept(std::move(copy), std::move(done));
}

// The names given in the live window while the respelling ran reach the finished record.
void MeetingNotesModel::finishKept(MeetingRecord copy, Done done) {
    const std::filesystem::path folder = *folder_;
    const auto before = named(folder);
    QPointer<MeetingNotesModel> self(this);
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
    NotesPageWriting::respell(std::move(copy), typed, store_, log, this, std::move(respelled));
}

void MeetingNotesModel::finishEnd(MeetingRecord copy, bool keeping, Done done) {
    // The folder may have gone while the lines were respelled (a quit, a removal): nothing is kept.
    if (!folder_ || !record_) {
        splittingVoices_ = false;
        return done();
    }
    const std::filesystem::path folder = *folder_;
    setRecord(copy);
    splittingVoices_ = false;
    saveNow();
    const double length = std::max(0.0, copy.endedAt.value_or(now()).secondsSince(copy.startedAt));
    if (keeping) {
        log("notes: " + std::to_string(copy.segments.size()) + " line(s), " + std::to_string(int64_t(length / 60)) +
            " min");
        summarise(copy, folder, true);
    } else {
        log("notes: short call (" + std::to_string(int64_t(length)) + "s), not kept");
        discardSoon(folder);
    }
    done();
}

std::optional<std::vector<MeetingVoiceName>> MeetingNotesModel::named(const std::filesystem::path& folder) const {
    if (!folder_ || *folder_ != folder || !record_ || record_->names.empty()) return std::nullopt;
    return record_->names;
}

void MeetingNotesModel::cancelSummary(const std::filesystem::path& folder) {
    const auto found = summaries_.find(folder);
    if (found == summaries_.end()) return;
    found->second->cancelled = true;
    found->second->timer.reset();
    summaries_.erase(found);
}

void MeetingNotesModel::discardSoon(const std::filesystem::path& folder) {
    cancelSummary(folder);
    auto job = std::make_shared<Job>();
    job->due = now().addingSeconds(removalDelay);
    summaries_[folder] = job;
    armRemoval(folder, job, removalDelay);
}

void MeetingNotesModel::armRemoval(const std::filesystem::path& folder, const std::shared_ptr<Job>& job,
                                   double seconds) {
    QPointer<MeetingNotesModel> self(this);
    std::weak_ptr<Job> weak = job;
    const auto due = [self, weak, folder] {
        const auto held = weak.lock();
        if (!self || !held || held->cancelled) return;
        const auto found = self->summaries_.find(folder);
        if (found != self->summaries_.end() && found->second == held) self->summaries_.erase(found);
        self->enqueue([self, folder](Done done) {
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
void MeetingNotesModel::rearmRemovals() {
    for (const auto& [folder, job] : summaries_)
        if (job->due && job->timer) armRemoval(folder, job, job->due->secondsSince(now()));
}

void MeetingNotesModel::discard(const std::filesystem::path& folder) {
    if (!folder_ || *folder_ != folder) return remove(folder);
    // The call came back and its notes go on.
    if (!record_ || !record_->droppedAt) return;
    pendingSave_.reset();
    folder_.reset();
    recordIsLive_ = false;
    setRecord(std::nullopt);
    remove(folder);
}

}  // namespace corvane
