#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBannerPreview.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane::GalleryCallNotesPanel {

// The island's notes banner in every situation of a call's notes, by catalogue id; each drawing
// makes its own preview and drops it with the picture.
std::map<std::string, GalleryState::Draw> drawings();

// The banner of the weekly call taken for 19 minutes, its notes paused 38 seconds ago when
// `paused`; the preview it reads is owned by the returned widget.
QWidget* takingNotesOfWeekly(bool paused);

// The banner over a preview made of `values`, owning it.
QWidget* banner(NotesBannerPreview::Values values);

// --- The canned content, every date read afresh from now.

// The weekly call (the browser's meeting), the one-to-one call (a chat application's), and the
// meeting in the room, each started `ago` seconds before now.
OngoingCall weeklyCall(double ago);
OngoingCall chatCall(double ago);
OngoingCall roomMeeting(double ago);
MeetingEvent weeklyEvent();
MeetingEvent oneToOneEvent();

std::vector<MeetingSegment> opening();
std::vector<MeetingSegment> launchTalk();
std::vector<MeetingSegment> roomOpening();
std::vector<MeetingSegment> roomTalk();

// A record of `call` in British English with `event`, its lines added one by one.
MeetingRecord record(const OngoingCall& call, std::optional<MeetingEvent> event,
                     const std::vector<MeetingSegment>& lines);

MeetingNotes weeklyNotes();
MeetingNotes roomNotes();
MeetingNotes tooLittleNotes();

// The banner's inputs of a panel state, by id, made now; none for an id the panel has not.
std::optional<NotesBannerPreview::Values> situation(const std::string& id);

}  // namespace corvane::GalleryCallNotesPanel
