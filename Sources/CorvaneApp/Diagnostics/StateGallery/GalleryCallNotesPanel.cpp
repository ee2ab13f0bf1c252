/*
 * Builds invented call notes situations and turns them into banner widgets for the gallery. Small
 * builders make the calls, events, transcript lines, records and notes; situation() combines them
 * by id into one set of values, and banner() moves that set into a widget holding both the preview
 * source and the banner that reads it. drawings() maps ids to functions that follow this path when
 * they are called, so call ages are counted back from the moment of drawing. Nothing is shared
 * between two drawings. Some sample notes point at sample lines by number and time, so those texts
 * must change together.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCallNotesPanel.hpp"

#include <QVBoxLayout>
#include <memory>

#include "CallNotes/OnlineNotesRedo.hpp"
#include "CallWatch/CallLive.hpp"
#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"

namespace corvane::GalleryCallNotesPanel {

namespace {

using Phase = MeetingNotesFlow::Phase;
using Speaker = MeetingSpeaker;

// The banner with the preview it reads: the banner goes first, so it never outlives its source.
class PreviewBanner final : public QWidget {
public:
    explicit PreviewBanner(NotesBannerPreview::Values values)
        : source_(std::make_unique<NotesBannerPreview>(std::move(values))) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // The banner is given a reference to the preview, not ownership, so source_ has to be
        // filled first; the initializer list does that before this body runs.
        banner_ = new CallNotesBanner(*source_, this);
        column->addWidget(banner_);
        // The banner takes the panel's whole width, as it does in the island.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    // Being a child, the banner would also be deleted by the QWidget destructor, but that runs
    // after source_ is already gone. Deleting it here, while the members still exist, keeps its
    // reference valid to the end; Qt then takes it off the child list, so it is not deleted twice.
    ~PreviewBanner() override { delete banner_; }

private:
    std::unique_ptr<NotesBannerPreview> source_;
    CallNotesBanner* banner_ = nullptr;
};

// Reads the clock on each call, so two calls with the same argument give slightly different dates.
// Code that needs one start time in several places must keep the result.
Date ago(double seconds) { return Date{Date::now().secondsSince1970 - seconds}; }

// The single source number is wrapped in a list.
MeetingNotes::Item item(std::string text, std::optional<std::string> owner, int64_t source, double at) {
    return MeetingNotes::Item{std::move(text), std::move(owner), {source}, at, std::nullopt};
}

// Recording is taken to begin with the call itself, so a call made 25 seconds ago also has 25
// seconds of recording.
Phase recording(const OngoingCall& call) { return Phase{Phase::Recording{call, call.startedAt}}; }
Phase ready(std::string folder, const OngoingCall& call) { return Phase{Phase::Ready{std::move(folder), call}}; }

// The start check of a call (not in person) a moment after both marks were looked at: the
// microphone heard, the other side as given, no refusal on the last call.
CallStartCheck startCheck(bool theirsHeard, bool theirsNotAllowed) {
    CallStartCheck check(false);
    check.update(true, false, theirsHeard, theirsNotAllowed, false, Date::now());
    return check;
}

}  // namespace

OngoingCall weeklyCall(double secondsAgo) {
    return OngoingCall{"google-chrome", "Google Chrome", ago(secondsAgo), MeetingLink::Provider::googleMeet, false};
}

OngoingCall chatCall(double secondsAgo) {
    return OngoingCall{"discord", "Discord", ago(secondsAgo), std::nullopt, false};
}

OngoingCall roomMeeting(double secondsAgo) { return OngoingCall::inPerson(ago(secondsAgo)); }

MeetingEvent weeklyEvent() { return MeetingEvent{"Weekly product sync", Date::now(), {"Ana", "Marc", "Lucía"}}; }

MeetingEvent oneToOneEvent() { return MeetingEvent{"", Date::now(), {"Ana"}}; }

std::vector<MeetingSegment> opening() {
    return {{Speaker::them, 3, 8, "Hi all, can everyone hear me?"}, {Speaker::me, 9, 12, "Loud and clear."}};
}

std::vector<MeetingSegment> launchTalk() {
    return {
        {Speaker::them, 300, 309, "So the twentieth still holds if the pricing page is done by Friday."},
        {Speaker::me, 310, 315, "Ana, can you have the copy by Thursday?"},
        {Speaker::them, 316, 324, "Yes, the copy is fine. The pictures are the slow part, they need another round."},
        {Speaker::me, 325, 331, "Then let's keep the old pictures and swap them after launch."},
        {Speaker::them, 332, 336, "Fine by me. I'll tell the others."},
    };
}

std::vector<MeetingSegment> roomOpening() {
    return {{Speaker::them, 6, 11, "Shall we start? Everyone's here."},
            {Speaker::them, 14, 22, "Yes. First thing is the shop opening hours for December."}};
}

// The last number of each line tells the voices in the room apart, since all of them are
// Speaker::them. roomNotes() names its owners by these numbers.
std::vector<MeetingSegment> roomTalk() {
    return {
        {Speaker::them, 1150, 1158, "So we open on Sundays from the first of December.", 1},
        {Speaker::them, 1160, 1167, "Then we need one more person on the weekend rota.", 2},
        {Speaker::them, 1169, 1176, "I can ask Laura. She asked for more hours last month.", 3},
        {Speaker::them, 1178, 1183, "Good. Let's have the rota done by Friday.", 1},
    };
}

MeetingRecord record(const OngoingCall& call, std::optional<MeetingEvent> event,
                     const std::vector<MeetingSegment>& lines) {
    // The arguments are positional and many are bare braces or nullopt, so a new constructor
    // parameter must be matched by place. The start comes from the call, which keeps the record in
    // step with a phase built from the same call.
    MeetingRecord made(call.appId, call.appName, call.site, call.startedAt, std::nullopt, {"en-GB"}, {},
                       std::move(event), {}, {}, {}, {}, {}, std::nullopt, {}, std::nullopt, std::nullopt,
                       std::nullopt);
    for (const MeetingSegment& line : lines) made.add(line);
    return made;
}

// Source numbers count lines of launchTalk() from one, and times are the starts of those lines: 3
// and 316 are its third line, where the copy is promised. Sources 6 and 7 lie past its five lines.
MeetingNotes weeklyNotes() {
    return MeetingNotes(
        "The launch stays on the twentieth, as long as the pricing page is finished by Friday. Ana has "
        "the copy by Thursday; the new pictures wait until after launch. Marc raised the support "
        "inbox, which nobody owns yet.",
        {
            item("Pricing page copy by Thursday", "Ana", 3, 316),
            item("Tell the others the launch date holds", "Marc", 5, 332),
            item("Swap in the new pictures after launch", std::nullopt, 4, 325),
            item("Find an owner for the support inbox", "Lucía", 6, 400),
            item("Book the launch retro", std::nullopt, 7, 520),
        },
        {item("Launch stays on the twentieth.", std::nullopt, 1, 300)}, {}, {}, {}, std::nullopt, {}, {});
}

// Follows roomTalk() in the same way: source 3 at 1169 is the line about Laura, spoken by voice 3,
// hence the owner "Person 3".
MeetingNotes roomNotes() {
    return MeetingNotes(
        "The shop opens on Sundays from the first of December. One more person is needed on the "
        "weekend rota, and Laura may take the extra hours.",
        {
            item("Ask Laura about the weekend hours", "Person 3", 3, 1169),
            item("Finish the December rota by Friday", "Person 1", 4, 1178),
        },
        {item("Open on Sundays from the first of December.", std::nullopt, 1, 1150)}, {}, {}, {}, std::nullopt, {}, {});
}

MeetingNotes tooLittleNotes() {
    // The shared marker stands where the other notes have their summary text.
    return MeetingNotes(MeetingNotes::tooLittle, {}, {}, {}, {}, {}, std::nullopt, {}, {});
}

// Starts from default values and sets only what the id needs; an unknown id gives nullopt. The
// helpers below write into the same values by reference.
std::optional<NotesBannerPreview::Values> situation(const std::string& id) {
    NotesBannerPreview::Values values;
    const auto offered = [&](NotesPlace place) {
        values.phase = Phase{Phase::Offering{weeklyCall(0)}};
        values.event = weeklyEvent();
        values.notesPlace = place;
    };
    // The refusal goes into both the start check and the health values, so the two agree. The
    // parameter hides the function ago() inside this helper, as it does in the next one.
    const auto checked = [&](bool theirsHeard, bool theirsNotAllowed, double ago) {
        const OngoingCall call = weeklyCall(ago);
        values.phase = recording(call);
        values.record = record(call, weeklyEvent(), opening());
        values.startCheck = startCheck(theirsHeard, theirsNotAllowed);
        values.health.theirsNotAllowed = theirsNotAllowed;
    };
    const auto withJots = [&](double ago, bool both) {
        const OngoingCall call = chatCall(ago);
        values.phase = recording(call);
        values.record = record(call, oneToOneEvent(), launchTalk());
        // The record must already be assigned, because jot() is reached through the optional.
        values.record->jot("Pricing copy by Thursday", 120);
        if (both) values.record->jot("Ask about the pictures", 210);
    };
    if (id == "K13") {
        offered(NotesPlace{NotesPlace::ThisComputer{}});
    } else if (id == "K13b") {
        offered(NotesPlace{NotesPlace::NeedsOnDeviceModel{}});
    } else if (id == "K14") {
        const OngoingCall call = weeklyCall(0);
        // The call starts now and the date beside it is three seconds ahead, which leaves a short
        // countdown each time the state is drawn.
        values.phase = Phase{Phase::StartingSoon{call, Date{Date::now().secondsSince1970 + 3}}};
        values.event = weeklyEvent();
    } else if (id == "K15") {
        const OngoingCall call = weeklyCall(25);
        values.phase = recording(call);
        values.record = record(call, weeklyEvent(), opening());
    } else if (id == "K15a") {
        checked(true, false, 6);
    } else if (id == "K15b") {
        checked(false, true, 50);
    } else if (id == "K16") {
        withJots(754, true);
    } else if (id == "K17") {
        withJots(412, false);
        // A pause leaves the phase at Recording and only adds this date. With a call of 412
        // seconds, it falls 374 seconds in.
        values.pausedSince = ago(38);
    } else if (id == "K18") {
        values.phase = Phase{Phase::Writing{chatCall(840)}};
        values.event = oneToOneEvent();
    } else if (id == "K18a") {
        values.phase = Phase{Phase::Failed{CallLive::Stopped::noSpeechModel()}};
    } else if (id == "K19" || id == "K96") {
        // Both ids share a finished call of 31 minutes. K19 has notes; K96 leaves them unset and
        // records on the writer's side that they failed.
        const OngoingCall call = weeklyCall(1860);
        values.phase = ready("/var/empty/weekly", call);
        values.record = record(call, weeklyEvent(), opening());
        if (id == "K19") {
            values.notes = weeklyNotes();
        } else {
            // One clock reading serves both dates, so the gap between them is exactly the first
            // retry wait.
            const Date now = Date::now();
            values.record->notesWriter =
                MeetingNotesWriter::noNotes(MeetingNotesWriter::NoNotesYet::failed, now,
                                            Date{now.secondsSince1970 + OnlineNotesRedo::retryWaits.front()});
        }
    } else if (id == "K22") {
        const OngoingCall call = chatCall(70);
        values.phase = ready("/var/empty/short", call);
        // No event and no lines, to go with the notes that say there was too little.
        values.record = record(call, std::nullopt, {});
        values.notes = tooLittleNotes();
    } else if (id == "K29") {
        const OngoingCall call = weeklyCall(2700);
        values.phase = ready("/var/empty/weekly", call);
        values.record = record(call, weeklyEvent(), opening());
        MeetingNotes notes = weeklyNotes();
        // The notes are otherwise complete; this adds one stretch of 715, from 1930 to 2645, that
        // they do not cover.
        notes.unwritten = {MeetingNotes::Stretch{1930, 2645}};
        values.notes = std::move(notes);
    } else if (id == "K34") {
        const OngoingCall call = roomMeeting(40);
        values.phase = recording(call);
        values.record = record(call, std::nullopt, roomOpening());
    } else if (id == "K35") {
        const OngoingCall call = roomMeeting(1240);
        values.phase = recording(call);
        values.record = record(call, std::nullopt, roomTalk());
    } else if (id == "K36") {
        values.phase = Phase{Phase::Writing{roomMeeting(1500)}};
        values.endedBySleep = true;
    } else if (id == "K37") {
        const OngoingCall call = roomMeeting(1500);
        values.phase = ready("/var/empty/room", call);
        values.endedBySleep = true;
        values.record = record(call, std::nullopt, roomTalk());
        values.notes = roomNotes();
    } else {
        return std::nullopt;
    }
    return values;
}

// The widget is made without a parent, so whoever receives it must give it one or delete it.
QWidget* banner(NotesBannerPreview::Values values) { return new PreviewBanner(std::move(values)); }

QWidget* takingNotesOfWeekly(bool paused) {
    // Kept in a constant so that the phase and the record share one start time; a second
    // weeklyCall() would read the clock again.
    const OngoingCall call = weeklyCall(1140);
    NotesBannerPreview::Values values;
    values.phase = recording(call);
    if (paused) values.pausedSince = ago(38);
    values.record = record(call, weeklyEvent(), opening());
    values.event = weeklyEvent();
    return banner(std::move(values));
}

std::map<std::string, GalleryState::Draw> drawings() {
    std::map<std::string, GalleryState::Draw> drawn;
    // Each id here needs a branch in situation(), because the result is dereferenced unchecked.
    // The function keeps its own string copy of the id and builds a new widget on each call. The
    // map sorts by id, so K96 comes last whatever its place in this list.
    for (const char* id : {"K13", "K13b", "K14", "K15", "K15a", "K15b", "K16", "K17", "K18", "K18a", "K19", "K96",
                           "K22", "K29", "K34", "K35", "K36", "K37"})
        drawn[id] = [key = std::string(id)] { return banner(*situation(key)); };
    return drawn;
}

}  // namespace corvane::GalleryCallNotesPanel
