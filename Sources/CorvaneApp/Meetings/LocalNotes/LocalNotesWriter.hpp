#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "CorvaneApp/Meetings/LocalNotes/CallNotesSummarizer.hpp"
#include "Platform/LocalModel/LocalModel.hpp"

namespace corvane {

// The notes controller's way to the local model's notes: one run at a time, off the main thread
// (model calls block only the run's own thread). Log lines and then the outcome reach the main
// thread in the order the run wrote them; stop() calls the run off, the request in flight included.
class LocalNotesWriter final : public QObject {
    Q_OBJECT

public:
    using Log = CallNotesSummarizer::Log;
    using Done = std::function<void(CallNotesSummarizer::Outcome)>;

    // `drillHidesModel` is read at the start of each run: the outage drill hides the model.
    LocalNotesWriter(LocalModel& model, std::function<bool()> drillHidesModel, TextLanguageReader reader,
                     QObject* parent = nullptr);
    ~LocalNotesWriter() override;

    // Writes the notes of `record`; `log` and then `done` run on the main thread. A run asked for
    // while another runs is refused: `done` gets an unavailable outcome at once.
    void notes(const MeetingRecord& record, bool withSecondLook, Log log, Done done);
    void stop();
    bool isRunning() const { return running_; }

private:
    void join();

    LocalModel& model_;
    std::function<bool()> drillHidesModel_;
    TextLanguageReader reader_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    std::thread thread_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace corvane
