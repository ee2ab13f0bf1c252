#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "CorvaneApp/Meetings/NotesWriter/MeetingSummarizer.hpp"

namespace corvane {

class LocalNotesWriter;

// The local model writes one call's notes at a time: calls whose notes are asked for meanwhile
// (several left unfinished at launch, a recording read while a call ends) wait their turn here
// instead of being refused. Main thread.
class NotesWriterLine final : public QObject {
    Q_OBJECT

public:
    using Log = MeetingSummarizer::Log;
    using Done = std::function<void(MeetingSummarizer::Outcome)>;

    explicit NotesWriterLine(LocalNotesWriter& writer, QObject* parent = nullptr);
    ~NotesWriterLine() override;

    void notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done);
    size_t waiting() const { return waiting_.size(); }

private:
    struct Run {
        MeetingRecord record;
        bool withSecondLook = true;
        Log log;
        Done done;
    };
    void next();

    LocalNotesWriter& writer_;
    std::deque<Run> waiting_;
    bool running_ = false;
};

}  // namespace corvane
