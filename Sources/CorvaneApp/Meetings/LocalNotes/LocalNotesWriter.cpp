/*
 * Runs the summarizer on a thread of its own and hands its log lines and outcome back through
 * calls queued to this object's thread. running_ stays set from the start of a run until its
 * outcome is delivered, and it is not touched by the run's thread; stop_ is atomic because both
 * sides use it.
 */
#include "CorvaneApp/Meetings/LocalNotes/LocalNotesWriter.hpp"

#include <QMetaObject>
#include <chrono>

#include "CorvaneApp/Meetings/LocalNotes/LocalNotesModel.hpp"

namespace corvane {

LocalNotesWriter::LocalNotesWriter(LocalModel& model, std::function<bool()> drillHidesModel, TextLanguageReader reader,
                                   QObject* parent)
    : QObject(parent), model_(model), drillHidesModel_(std::move(drillHidesModel)), reader_(std::move(reader)) {}

LocalNotesWriter::~LocalNotesWriter() {
    *alive_ = false;
    // The stop must come before the join, or destruction would wait for the whole run. The thread
    // uses this object's members, so it has to end before they go.
    stop();
    join();
}

void LocalNotesWriter::join() {
    if (thread_.joinable()) thread_.join();
}

void LocalNotesWriter::stop() { stop_ = true; }

void LocalNotesWriter::notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done) {
    if (running_) {
        done({CallNotesSummarizer::Outcome::Unavailable{"notes are already being written."}});
        return;
    }
    // A finished thread stays joinable, and assigning a new one over it would end the program.
    // stop_ is cleared only after this, so the former run cannot miss its stop.
    join();
    running_ = true;
    stop_ = false;
    CallNotesSummarizer::Context context;
    context.availability = model_.availability();
    context.drillHidesModel = drillHidesModel_ && drillHidesModel_();
    context.reader = reader_;
    context.stop = &stop_;
    const auto started = std::chrono::steady_clock::now();
    context.now = [started] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    std::weak_ptr<bool> alive = alive_;
    thread_ = std::thread([this, record, withSecondLook, log, done, context, alive]() mutable {
        // Made anew for each run, so what it learned about the server in an earlier run is
        // forgotten.
        LocalNotesModel model(model_, stop_);
        model.setServerListed(context.availability.isReady());
        context.model = &model;
        auto outcome = CallNotesSummarizer::notes(
            record, withSecondLook,
            [this, log, alive](const std::string& line) {
                QMetaObject::invokeMethod(
                    this,
                    [log, line, alive] {
                        if (!alive.expired() && log) log(line);
                    },
                    Qt::QueuedConnection);
            },
            context);
        QMetaObject::invokeMethod(
            this,
            [this, done, outcome = std::move(outcome), alive]() mutable {
                if (alive.expired()) return;
                // Cleared before done runs, so that done may itself start the next run.
                running_ = false;
                if (done) done(std::move(outcome));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace corvane

#include "moc_LocalNotesWriter.cpp"
