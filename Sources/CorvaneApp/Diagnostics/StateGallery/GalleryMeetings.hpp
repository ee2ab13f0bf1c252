#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane::GalleryMeetings {

// The full names of the people the sample calls name, spelled alike wherever they appear.
inline constexpr const char* anaFullName = "Ana Ferreira";
inline constexpr const char* tomFullName = "Tom Hale";
inline constexpr const char* marianaFullName = "Mariana Costa-Reis";
inline constexpr const char* jordiFullName = "Jordi Puig";

// Today at `hour`:`minute` with second 0, on the local calendar of the gallery's present; the
// present itself when the calendar has no such moment to give.
Date todayAt(int hour, int minute);
Date todayAt(int hour, int minute, Date now);

// The sample calls, each made afresh: records grown through their own operations, their notes pages
// rendered as the notes writer renders them. Every folder lies under the preview root.
MeetingRecord standUp();
std::string standUpPage();
std::vector<CallNotesLibrary::Call> calls();
CallNotesLibrary::Call unsummarised();
CallNotesLibrary::Call checkIn();
CallNotesLibrary::Call overrun();
CallNotesLibrary::Call intoCatalan();
CallNotesLibrary::Call room(const std::vector<MeetingVoiceName>& named);
CallNotesLibrary::Call alone(const std::vector<MeetingVoiceName>& named);
CallNotesLibrary::Call recording();

// The three sample calls in a preview library with every option at its rest.
std::unique_ptr<CallNotesLibrary> sampleLibrary();
// A preview library as the gallery makes every one: over the preview store, writing nothing, with
// the notes rules that put names into pages and no clock, so nothing fades or waits.
std::unique_ptr<CallNotesLibrary> previewLibrary(CallNotesLibrary::Preview preview);

// The Calls page over `library`, which the returned widget owns, 780 by 560 points.
QWidget* window(std::unique_ptr<CallNotesLibrary> library);

// The Calls window and box states, keyed by state id, with the width each is drawn at.
struct WindowDrawing {
    int width = 780;
    GalleryState::Draw draw;
};
std::map<std::string, WindowDrawing> windowDrawings();

}  // namespace corvane::GalleryMeetings
