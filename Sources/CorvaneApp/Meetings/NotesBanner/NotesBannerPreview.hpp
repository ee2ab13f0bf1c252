#pragma once

#include <optional>
#include <string>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallNotes/NotesPlace.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBannerSource.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The banner's source over fixed values, for the gallery: it reads, writes and starts nothing,
// its presses do nothing and it never changes, so it never calls back. The ready outcome and the
// waiting line follow from the record, the notes and the record's writer by the controller's own
// rules.
class NotesBannerPreview final : public NotesBannerSource {
public:
    struct Values {
        MeetingNotesFlow::Phase phase;
        std::optional<Date> pausedSince;
        bool endedBySleep = false;
        std::optional<MeetingRecord> record;
        std::optional<MeetingNotes> notes;
        std::optional<MeetingEvent> event;
        NotesPlace notesPlace{NotesPlace::ThisComputer{}};
        std::optional<CallStartCheck> startCheck;
        CallChannelHealth health;
        // The island's clock; none: the moment the preview is made.
        std::optional<Date> now;
    };

    explicit NotesBannerPreview(Values values);

    const Values& values() const { return values_; }

    MeetingNotesFlow::Phase phase() const override { return values_.phase; }
    bool endedBySleep() const override { return values_.endedBySleep; }
    std::string callTitle(const OngoingCall& call) const override;
    std::string offerLine() const override { return values_.notesPlace.offerLine(); }
    CallNotesPanel::Ready readyOutcome() const override;
    std::optional<MeetingNotes> readyNotes() const override { return values_.notes; }
    std::optional<std::string> readyWaiting() const override;
    std::optional<Date> recordStartedAt() const override;
    Date now() const override { return now_; }

    // Notes of the call started when its recording did, and were never taken before.
    std::optional<Date> firstStarted() const override;
    bool isPaused() const override { return values_.pausedSince.has_value(); }
    std::optional<CallStartCheck> startCheck() const override { return values_.startCheck; }
    CallChannelHealth health() const override { return values_.health; }
    int64_t jotCount() const override;
    bool offersMark() const override;

    void send(const MeetingNotesFlow::Event&) override {}
    void skipCountdown() override {}
    void showNotes() override {}
    void copyNotes() override {}
    void observe(QObject*, std::function<void()>) override {}

private:
    Values values_;
    Date now_;
};

}  // namespace corvane
