#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Foundation/Date.hpp"
#include "Meetings/CallNotesPanel.hpp"
#include "Meetings/MeetingNotes.hpp"
#include "Meetings/MeetingNotesFlow.hpp"
#include "Meetings/OngoingCall.hpp"

class QObject;

namespace corvane {

// What the island's notes banner reads of the notes controller and asks of it. The controller
// implements it; the gallery's previews and the tests give canned values.
struct NotesBannerSource {
    virtual ~NotesBannerSource() = default;

    virtual MeetingNotesFlow::Phase phase() const = 0;
    virtual bool endedBySleep() const = 0;
    // The call's title as the island shows it.
    virtual std::string callTitle(const OngoingCall& call) const = 0;
    // Where notes would be written, as the offer says it.
    virtual std::string offerLine() const = 0;
    // The notes-ready card's readings.
    virtual CallNotesPanel::Ready readyOutcome() const = 0;
    virtual std::optional<MeetingNotes> readyNotes() const = 0;
    virtual std::optional<std::string> readyWaiting() const = 0;
    // The start of the call's record while the controller still holds it.
    virtual std::optional<Date> recordStartedAt() const = 0;
    // The island's clock.
    virtual Date now() const = 0;

    virtual void send(const MeetingNotesFlow::Event& event) = 0;
    virtual void skipCountdown() = 0;
    virtual void showNotes() = 0;
    virtual void copyNotes() = 0;

    // Calls `changed` on the main thread after any change of what is read here, for as long as
    // `context` lives.
    virtual void observe(QObject* context, std::function<void()> changed) = 0;
};

}  // namespace corvane
