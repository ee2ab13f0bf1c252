#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"

namespace corvane {

class LocalModel;
class LocalNotesWriter;

// The local model writes one call's notes at a time: calls whose notes are asked for meanwhile
// (several left unfinished at launch, a recording read while a call ends) wait their turn here
// instead of being refused. At launch the model server has not answered yet: the first run waits
// for its first answer (at most `firstAnswerWait` seconds), so that calls left unfinished by an
// earlier run are not written off as having no model. Main thread.
class NotesWriterLine final : public QObject {
    Q_OBJECT

public:
    using Log = CallNotesSummarizer::Log;
    using Done = std::function<void(CallNotesSummarizer::Outcome)>;

    static constexpr int firstAnswerWait = 15;
    // A model that has not answered lately (a server stopped, started again since) is asked once
    // more before a run, for at most this many seconds: a second try after it came back finds it.
    static constexpr int refreshWait = 3;

    // `model` is the one the writer asks; none waits for nothing.
    explicit NotesWriterLine(LocalNotesWriter& writer, LocalModel* model = nullptr, QObject* parent = nullptr);
    ~NotesWriterLine() override;

    void notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done);
    // The same for notes whose lines were worked out since `ticket` was taken (`stopTicket()`):
    // a Stop pressed meanwhile had no run here to call off, so this one ends stopped, unasked.
    void notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done, uint64_t ticket);
    // Calls off the run being written (its request in flight included) and the runs waiting their
    // turn: each `done` gets a stopped outcome, so every call keeps its transcript, notes not written.
    void stop();
    uint64_t stopTicket() const { return stops_; }
    size_t waiting() const { return waiting_.size(); }
    bool waitsForTheModel() const { return waitingForModel_; }

private:
    struct Run {
        MeetingRecord record;
        bool withSecondLook = true;
        Log log;
        Done done;
    };
    void next();
    // Asks a model whose last probe found nothing again, and goes on once it answered.
    bool refreshFirst();

    LocalNotesWriter& writer_;
    LocalModel* model_ = nullptr;
    bool refreshed_ = false;
    std::deque<Run> waiting_;
    bool running_ = false;
    bool waitingForModel_ = false;
    uint64_t stops_ = 0;
};

}  // namespace corvane
