#include "CorvaneApp/Meetings/NotesWriting/NotesWriterLine.hpp"

#include <QPointer>
#include <QTimer>

#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

NotesWriterLine::NotesWriterLine(LocalNotesWriter& writer, LocalModel* model, QObject* parent)
    : QObject(parent), writer_(writer), model_(model) {
    if (!model || !std::holds_alternative<ModelAvailability::Unknown>(model->availability().value)) return;
    waitingForModel_ = true;
    const auto answered = [this] {
        if (!waitingForModel_) return;
        waitingForModel_ = false;
        next();
    };
    connect(model, &LocalModel::availabilityChanged, this, answered);
    QTimer::singleShot(firstAnswerWait * 1000, this, answered);
}

NotesWriterLine::~NotesWriterLine() = default;

void NotesWriterLine::notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done) {
    waiting_.push_back(Run{record, withSecondLook, std::move(log), std::move(done)});
    next();
}

void NotesWriterLine::notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done, uint64_t ticket) {
    if (ticket != stops_) {
        if (done) done({CallNotesSummarizer::Outcome::Unavailable{"Notes were stopped.", false, true}});
        return;
    }
    notes(record, withSecondLook, std::move(log), std::move(done));
}

void NotesWriterLine::stop() {
    ++stops_;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    if (running_) writer_.stop();
    for (auto& run : waiting)
        if (run.done) run.done({CallNotesSummarizer::Outcome::Unavailable{"Notes were stopped.", false, true}});
}

bool NotesWriterLine::refreshFirst() {
    if (refreshed_ || !model_ || !std::holds_alternative<ModelAvailability::Unknown>(model_->availability().value))
        return false;
    waitingForModel_ = true;
    auto answered = std::make_shared<QMetaObject::Connection>();
    const auto goOn = [this, answered] {
        QObject::disconnect(*answered);
        if (!waitingForModel_) return;
        waitingForModel_ = false;
        refreshed_ = true;
        next();
    };
    *answered = connect(model_, &LocalModel::availabilityChanged, this, goOn);
    QTimer::singleShot(refreshWait * 1000, this, goOn);
    model_->refresh();
    return true;
}

void NotesWriterLine::next() {
    if (running_ || waitingForModel_ || waiting_.empty()) return;
    if (refreshFirst()) return;
    refreshed_ = false;
    Run run = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = true;
    QPointer<NotesWriterLine> self(this);
    writer_.notes(run.record, run.withSecondLook, run.log,
                  [self, done = std::move(run.done)](CallNotesSummarizer::Outcome outcome) {
                      // The answer may come inside notes() itself (a refusal): the next run starts
                      // only after this one was handed back.
                      if (self) self->running_ = false;
                      if (done) done(std::move(outcome));
                      if (self) self->next();
                  });
}

}  // namespace corvane

#include "moc_NotesWriterLine.cpp"
