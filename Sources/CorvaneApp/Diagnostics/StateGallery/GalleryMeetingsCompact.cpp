/*
 * Lists the moments of a call and its notes that the compact island shows and turns them into
 * gallery states. Each moment carries either an ongoing call with a function that makes its pill
 * mark, or a glance at the notes once the call is over, with no mark. compactInput fills the
 * island's input for both kinds, and compactStates hands the moments on in list order.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetingsCompact.hpp"

#include "CallDetection/OngoingCall.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

namespace corvane::GalleryMeetings {

namespace {

// A moment in the past, counted from the same now() that compactInput gives the island as its
// present.
Date before(double seconds) { return Date{now().secondsSince1970 - seconds}; }

}  // namespace

// Started 734 seconds ago, so 12 minutes and 14 seconds in.
OngoingCall videoCall() { return OngoingCall{"discord", "Discord", before(734), std::nullopt, false}; }

CompactIslandInput compactInput(std::optional<OngoingCall> call, std::optional<CallNotesGlance> glance,
                                std::optional<Date> glanceAt) {
    // Nothing else going on: no agents, media, output change, battery, shelf, keep awake, usage
    // notice, file in hand or drop work competes with the call.
    CompactIslandInput input = GalleryIsland::quietInput();
    // Set explicitly so that the ages of the call and the glance are measured from the present
    // they were made with.
    input.now = now();
    input.call = std::move(call);
    input.callNotes = std::move(glance);
    input.callNotesAt = glanceAt;
    return input;
}

std::vector<CompactMoment> compactMoments() {
    using Mark = MeetingNotesFlow::PillMark;
    using Kind = Mark::Kind;
    // `mark` defaults to an empty function, which is how the glance states say they have none;
    // calling it without a test would throw.
    const auto state = [](const char* id, const char* name, CompactIslandInput input, std::function<Mark()> mark = {}) {
        return CompactMoment{id, name, std::move(input), std::move(mark)};
    };
    // Returns a function rather than a mark, so the mark is made when it is asked for. `kind` is
    // captured by copy because the parameter is gone by then.
    const auto marked = [](Kind kind) { return [kind] { return Mark::of(kind); }; };
    const auto onCall = [] { return compactInput(videoCall(), std::nullopt, std::nullopt); };
    // `ago` is how many seconds the glance has been up: 0 for the notes being written, 2 for the
    // outcomes.
    const auto glance = [](CallNotesGlance value, double ago) {
        return compactInput(std::nullopt, std::move(value), before(ago));
    };
    return {
        state("K5", "Compact: call starts, \"Notes?\" for 10 s", onCall(), marked(Kind::ask)),
        state("K6", "Compact: notes still on offer (grey dot)", onCall(), marked(Kind::offer)),
        // The island counts down against the input's present, the gallery's, so three seconds are
        // left in every drawing.
        state("K7", "Compact: \"Always\" counting down to the notes", onCall(),
              [] { return Mark::startingSoon(Date{now().secondsSince1970 + 3}); }),
        state("K8", "Compact: taking notes (breathing dot)", onCall(), marked(Kind::recording)),
        state("K9", "Compact: taking notes, muted in the call", onCall(), marked(Kind::muted)),
        state("K10", "Compact: notes paused", onCall(), marked(Kind::paused)),
        state("K11", "Compact: call over, writing the notes", glance(CallNotesGlance{CallNotesGlance::Writing{}}, 0)),
        state("K12", "Compact: notes ready, two to-dos", glance(CallNotesGlance{CallNotesGlance::Ready{2}}, 2)),
        state("K98", "Compact: call saved, notes later (written online once the service answers)",
              glance(CallNotesGlance{CallNotesGlance::Later{}}, 2)),
        state("K33", "Compact: call over, too little said for notes",
              glance(CallNotesGlance{CallNotesGlance::TooLittleSaid{}}, 2)),
        state("K38", "Compact: taking notes of a meeting in the room",
              compactInput(OngoingCall::inPerson(before(1240)), std::nullopt, std::nullopt), marked(Kind::recording)),
    };
}

std::vector<GalleryState> compactStates() {
    std::vector<GalleryState> states;
    // The temporary list lives until the loop ends, so each moment can be moved from as it is
    // handed on.
    for (CompactMoment& moment : compactMoments())
        states.push_back(GalleryIsland::compact(std::move(moment.id), std::move(moment.name), std::move(moment.input),
                                                "Call notes", std::nullopt, std::move(moment.mark)));
    return states;
}

}  // namespace corvane::GalleryMeetings
