#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane::GalleryLiveTranscript {

// The weekly check-in as it is being taken, dated from the clock at each call: on for 765 s, or
// ended 785 s after a start 900 s ago; its lines only when `said`, three more when `ended`; a
// meeting in the room when `inPerson`, its other side told apart as two voices when `twoPeople`.
MeetingRecord record(bool ended, bool said, bool inPerson, bool twoPeople);

// Words being heard, begun a second before the moment they are made.
std::vector<CallLive::Hearing> hearing(const std::vector<std::pair<MeetingSpeaker, std::string>>& heard);

// The side window over a preview of the call, 360 by 640 points on the Calls sidebar's colour.
QWidget* window(MeetingRecord record, bool paused, std::optional<CallLive::Outcome> outcome,
                std::vector<CallLive::Hearing> heard, std::optional<int64_t> scrolledAwayFor,
                std::optional<int64_t> naming);
// The Calls window with the check-in taken live in it, 780 by 560 points.
QWidget* calls(CallNotesLibrary::Tab tab, bool inPerson,
               const std::vector<std::pair<MeetingSpeaker, std::string>>& heard);

// The side window and live Calls window states, keyed by state id, with the width each is drawn at.
struct Drawing {
    int width = 360;
    GalleryState::Draw draw;
};
std::map<std::string, Drawing> drawings();

}  // namespace corvane::GalleryLiveTranscript
