/*
 * Words the notice for a span without notes, formatting both its ends with the page's own clock.
 */
#include "MeetingStore/MeetingNotesStretch.hpp"

#include "MeetingStore/MeetingFiles.hpp"

namespace corvane {

std::string MeetingNotes::Stretch::sentence() const {
    return "Couldn't write notes for " + MeetingFiles::clock(start) + "\u2013" + MeetingFiles::clock(end) +
           ". The transcript has it all.";
}

}  // namespace corvane
