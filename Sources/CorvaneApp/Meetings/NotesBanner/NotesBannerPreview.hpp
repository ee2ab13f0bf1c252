#pragma once

#include <optional>
#include <string>

#include "CorvaneApp/Meetings/NotesBanner/NotesBannerSource.hpp"
#include "Meetings/CallStartCheck.hpp"
#include "Meetings/MeetingRecord.hpp"
#include "Meetings/NotesPlace.hpp"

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
        NotesPlace notesPlace{NotesPlace::Mac{}};
        std::optional<CallStartCheck> startCheck;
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
