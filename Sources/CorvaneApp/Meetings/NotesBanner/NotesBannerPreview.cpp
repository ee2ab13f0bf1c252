/*
 * Answers the banner from values fixed at construction. The record, when there is one, feeds the
 * title, the outcome, the waiting line and the jot count, while the phase decides whether there is
 * a first start or a mark to offer.
 */
#include "CorvaneApp/Meetings/NotesBanner/NotesBannerPreview.hpp"

#include "CallDetection/MeetingLink.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingWaitingLine.hpp"

namespace corvane {

// The clock is read from values_, as the parameter is already moved from; values_ must stay
// declared before now_.
NotesBannerPreview::NotesBannerPreview(Values values)
    : values_(std::move(values)), now_(values_.now.value_or(Date::now())) {}

std::string NotesBannerPreview::callTitle(const OngoingCall& call) const {
    // The event the record holds wins over the one seen beside the call, as with a live call.
    std::optional<MeetingEvent> event = values_.event;
    // A record of another application, or one without an event, leaves the seen event in place.
    if (values_.record && values_.record->appId == call.appId && values_.record->event) event = values_.record->event;
    std::string name = call.appName;
    if (call.site)
        if (const auto site = displayName(*call.site)) name = std::string(*site);
    if (call.isInPerson()) {
        std::optional<std::string> topic;
        // Notes given with an earlier phase don't touch the title.
        if (values_.phase.is<MeetingNotesFlow::Phase::Ready>() && values_.notes) topic = values_.notes->title();
        return MeetingFiles::title(event, name, true, topic, false);
    }
    // Event name first, then its one-to-one person; failing both, the site's name, or the
    // application's.
    if (event) {
        if (auto title = event->name()) return *title;
        if (auto person = event->oneToOne()) return *person;
    }
    return name;
}

CallNotesPanel::Ready NotesBannerPreview::readyOutcome() const {
    if (!values_.record) return CallNotesPanel::ready(0, values_.notes);
    return CallNotesPanel::ready(*values_.record, values_.notes, values_.record->notesWriter);
}

std::optional<std::string> NotesBannerPreview::readyWaiting() const {
    if (!values_.record) return std::nullopt;
    return MeetingFiles::waitingLine(values_.record->notesWriter);
}

std::optional<Date> NotesBannerPreview::recordStartedAt() const {
    if (!values_.record) return std::nullopt;
    return values_.record->startedAt;
}

// Pausing is held apart from the phase: Recording with pausedSince set still has its first start,
// but offers no mark.
std::optional<Date> NotesBannerPreview::firstStarted() const {
    if (const auto* taking = values_.phase.as<MeetingNotesFlow::Phase::Recording>()) return taking->since;
    return std::nullopt;
}

int64_t NotesBannerPreview::jotCount() const {
    return values_.record ? static_cast<int64_t>(values_.record->jots.size()) : 0;
}

bool NotesBannerPreview::offersMark() const {
    // As the flow has it: while notes are taken and not paused.
    return values_.phase.is<MeetingNotesFlow::Phase::Recording>() && !values_.pausedSince;
}

}  // namespace corvane
