#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"
#include "CorvaneApp/Meetings/RecordingReading.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/CallsCard.hpp"

namespace corvane {

namespace GalleryMeetings {
// The moment the call-notes samples are dated from, taken once per run of the application.
Date now();
}  // namespace GalleryMeetings

// The Calls tab's canned calls and its builders. The rows are placed from the start of the day on
// which they are read, so the tab's day headings come out alike whenever the gallery runs.
namespace GalleryCallsTab {
// Four calls over today, yesterday and four days ago, from several applications.
std::vector<CallsCard::Row> mixedCalls();
// Six calls, the most the tab is handed.
std::vector<CallsCard::Row> sixCalls();
std::vector<CallsCard::Row> oneCall();
// "Shop handover.m4a" being read, 14 of its 40 minutes heard.
RecordingReading shopHandover();
// The tab's inputs, loaded, with today at 17:00 as its present; the add-recording action only when
// `addsRecordings`, every other action the view's own that does nothing.
CallsCardInputs inputs(std::vector<CallsCard::Row> rows, int64_t week, bool takingNotes,
                       std::optional<MeetingNotesFlow::HandButton> hand, bool addsRecordings = false,
                       std::optional<RecordingReading> reading = std::nullopt);
// The tab content, 620 points wide, at the top leading corner.
QWidget* tab(CallsCardInputs inputs);
// The banner of the weekly call being taken stacked 8 points above `content`.
QWidget* underNotesCard(bool paused, QWidget* content);
}  // namespace GalleryCallsTab

// The Calls tab's states drawn by the real card over canned calls, keyed by state id.
std::map<std::string, GalleryState::Draw> callsDrawings();

}  // namespace corvane
