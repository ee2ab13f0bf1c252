/*
 * Builds made-up calls and the Qt widgets that show them on the Calls page. Small builders turn
 * literal lines and notes into a record and a rendered page, the sample functions pair the two as
 * a Call, and previewLibrary puts a list of calls behind a view whose holder owns the library. The
 * state table maps each id to a closure, so records, libraries and widgets are made only when a
 * state is drawn. Dates hang on now(), and each note repeats the position and start second of a
 * line in its record, so lines and notes have to be edited together.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetings.hpp"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/MeetingNotesSource.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesView.hpp"
#include "CorvaneApp/Meetings/Naming/CallTranscriptName.hpp"
#include "CorvaneApp/Meetings/NotesWriting/StoredNotesRules.hpp"
#include "CorvaneApp/Meetings/Recordings/RecordingReplay.hpp"
#include "MeetingStore/MeetingFixedLines.hpp"
#include "MeetingStore/MeetingNotesPage.hpp"
#include "Platform/TextLanguage/Cld2TextLanguage.hpp"

namespace corvane::GalleryMeetings {

namespace {

using Speaker = MeetingSpeaker;
using Call = CallNotesLibrary::Call;
using Item = MeetingNotes::Item;

// A call given two of these takes its length from the difference: ago(345600) to ago(345060) is a
// call of 540 seconds, four days back.
Date ago(double seconds) { return Date{now().secondsSince1970 - seconds}; }
Date after(Date start, double seconds) { return Date{start.secondsSince1970 + seconds}; }

// `source` is the position of a line in the record, counted from one, and `at` is the second that
// line starts. Pricing page copy has 3 and 23 because the third stand-up line starts at 23.
// Inserting a line earlier in a record shifts the numbers of the notes after it.
Item item(std::string text, std::optional<std::string> owner, int64_t source, double at) {
    return Item{std::move(text), std::move(owner), {source}, at, std::nullopt};
}

// Takes only the parts of the notes the samples vary and passes the rest empty. `unwritten` holds
// the stretches the notes leave out; overrun() is the one sample that gives any.
MeetingNotes notes(std::string_view summary, std::vector<Item> todos, std::vector<Item> decisions,
                   std::vector<Item> keyPoints, std::vector<MeetingNotes::Stretch> unwritten = {}) {
    return MeetingNotes(summary, std::move(todos), std::move(decisions), {}, std::move(keyPoints), std::move(unwritten),
                        std::nullopt, {}, {});
}

// The page as the notes writer renders it: the language of the notes read as the app reads it,
// which only sets the headings, and the times in this computer's zone.
std::string page(const MeetingRecord& record, const MeetingNotes& written,
                 const std::optional<std::string>& writtenFrom = std::nullopt) {
    // Static, so it is built with the first page and used again for every later one.
    static const Cld2TextLanguage languages;
    // `writtenFrom` is filled only by intoCatalan(), with the line its notes source gives; the
    // other samples leave it out.
    return MeetingFiles::notesPage(record, written, std::nullopt, writtenFrom, std::nullopt, std::nullopt,
                                   languages.reader(), RecordingReplay::timeZone());
}

// Sets what differs between samples and leaves the other record fields empty. Jots, marks, pauses,
// voice names and language switches are added afterwards through the record's own operations. An
// `end` of nullopt makes a call that has not ended.
MeetingRecord made(std::string appId, std::string appName, std::optional<MeetingLink::Provider> site, Date start,
                   std::optional<Date> end, std::vector<std::string> languages, std::vector<MeetingSegment> lines,
                   std::optional<MeetingEvent> event) {
    return MeetingRecord(std::move(appId), std::move(appName), site, start, end, std::move(languages), std::move(lines),
                         std::move(event), {}, {}, {}, {}, {}, std::nullopt, {}, std::nullopt, std::nullopt,
                         std::nullopt);
}

// `shown` becomes the call's notes page. Left out, the call has a record but no page, as in
// checkIn() and recording().
Call call(const char* folder, MeetingRecord record, std::optional<std::string> shown = std::nullopt) {
    return Call{std::filesystem::path(folder), std::move(record), std::move(shown)};
}

// A stand-up moved to another time, under another event: the old event goes, not edited.
MeetingRecord movedStandUp(Date start, Date end, MeetingEvent event) {
    // Lines, jots and the mark are placed in seconds rather than dates, so they come along
    // unchanged when the start moves.
    MeetingRecord record = standUp();
    record.startedAt = start;
    record.endedAt = end;
    // Overwrites whatever start the caller put in the event, which is why callers can pass an
    // empty Date{}.
    event.start = start;
    record.event = std::move(event);
    return record;
}

// Starts without lines or an event; room() and alone() add their lines afterwards, and recording()
// passes no end and adds none.
MeetingRecord inPerson(Date start, std::optional<Date> end) {
    return made(std::string(OngoingCall::inPersonAppId), "In person", std::nullopt, start, end, {"en-GB"}, {},
                std::nullopt);
}

// Renders the page from the record as built, then gives the record its names and puts them into
// the page, as the Calls page does when voices are named after the notes were written.
Call named(const char* folder, MeetingRecord record, const MeetingNotes& written,
           const std::vector<MeetingVoiceName>& names) {
    std::string text = page(record, written);
    record.replaceNames(names);
    text = StoredNotesRules().applyNames(text, record);
    // Record and text are moved only here, once applyNames has read them both. An empty `names`
    // takes the same path, so room({}) needs no case of its own.
    return call(folder, std::move(record), std::move(text));
}

// Keeps the library alive for as long as the view drawn over it; the view goes first.
class LibraryHolder final : public QWidget {
public:
    explicit LibraryHolder(std::unique_ptr<CallNotesLibrary> library) : library_(std::move(library)) {
        // The layout is installed here so that window() and box() can add their widget through
        // layout(). The margins start at zero so a page fills the holder; box() widens them.
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }
    ~LibraryHolder() override {
        // Children first: every view reads the library until it is gone.
        for (QObject* child : children())
            if (child->isWidgetType()) delete child;
    }
    // Dereferences without a check, so the holder must be built with a library. The reference is
    // good only as long as the holder lives.
    CallNotesLibrary& library() { return *library_; }

private:
    // C++ destroys members before the QWidget base, and it is the base that deletes any children
    // still left. Views left to the base would therefore outlive this pointer.
    std::unique_ptr<CallNotesLibrary> library_;
};

// The rename box on the dark card ground, rounded and padded.
class BoxGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills only the rounded shape, so the corners outside the 12 point radius keep whatever lies
    // behind the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, QColor::fromRgbF(0.16f, 0.16f, 0.16f));
    }
};

// Shows the rename box alone, without the Calls page around it. `voice` is the number the lines
// and voice names use: 3 is the voice in room() that offers to ask Laura, and 0 is the number
// youAlone gives to the single speaker of alone().
QWidget* box(Call named, int64_t voice) {
    CallNotesLibrary::Preview preview;
    // Copied here, because the same call is moved into the rename box further down.
    preview.calls = {named};
    preview.tab = CallNotesLibrary::Tab::transcript;
    auto* holder = new LibraryHolder(previewLibrary(std::move(preview)));
    // Replaces the holder's zero margins, leaving 20 points clear around the dark ground.
    holder->layout()->setContentsMargins(20, 20, 20, 20);
    // Ownership follows the parents: the holder owns the ground and the ground owns the rename
    // box, so all of them go with the returned widget.
    auto* ground = new BoxGround(holder);
    auto* inside = new QVBoxLayout(ground);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(new CallNotesRename(&holder->library(), std::move(named), voice, ground));
    holder->layout()->addWidget(ground);
    return holder;
}

// Gives the same recording at two moments: still listening at 840 of 2400, or at the notes stage
// with all 2400 done. The lines heard so far are the same in both.
RecordingReading shopReading(bool finished) {
    RecordingReading reading;
    reading.progress =
        RecordingImport::Progress::make(finished ? RecordingImport::Stage::notes : RecordingImport::Stage::listening,
                                        "Shop handover.m4a", 2400, finished ? 2400 : 840, true, 6);
    // The folder, file name and length are those of recording(), so the reading and the call
    // listed beside it describe one recording. A change to one needs the same change in the other.
    reading.folder = std::filesystem::path("/var/empty/recording");
    reading.startedAt = now();
    reading.lines = {{Speaker::them, 6, 11, "Right, let's start with the till, that's the most urgent."},
                     {Speaker::them, 14, 19, "Fine. And the stock we look at after, that'll take a while."}};
    reading.stopping = false;
    return reading;
}

// Puts `special` at the head of the three usual samples, making a list of four. calls() returns
// fresh values, so its elements can be moved out.
std::vector<Call> first(Call special) {
    std::vector<Call> list{std::move(special)};
    for (Call& sample : calls()) list.push_back(std::move(sample));
    return list;
}

// Each entry is a voice number, a name and whether that voice is the user; the user's entry
// carries no name. The numbers match the voices on the lines of room(), so youAndMarc leaves voice
// 3 without a name.
const std::vector<MeetingVoiceName> youAndMarc{{1, "", true}, {2, "Marc", false}};
const std::vector<MeetingVoiceName> everyone{{1, "", true}, {2, "Marc", false}, {3, "Núria", false}};
// The lines of alone() carry no voice number, and the single speaker is named under 0.
const std::vector<MeetingVoiceName> youAlone{{0, "", true}};

}  // namespace

// Keeps the date of `present` and replaces only the time of day, so the result can lie ahead of
// it: with a present of 09:00, asking for 10:02 gives a moment 62 minutes later. Any calendar
// failure returns `present` unchanged.
Date todayAt(int hour, int minute, Date present) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::createDefault(), status));
    if (U_FAILURE(status) || !calendar) return present;
    // ICU counts in milliseconds and Date in seconds, hence the factor here and the division at
    // the end. ICU calls do nothing once `status` holds a failure, so the one check after getTime
    // covers this call too.
    calendar->setTime(present.secondsSince1970 * 1000.0, status);
    // The first of a repeated hour, and the next hour that exists when the clocks skip this one.
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    // Where the clocks jump from 02:00 to 03:00, asking for 02:30 gives 03:00.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    // Without clearing these, the result would carry over the seconds and milliseconds of
    // `present`. The fields set here are turned into a moment only by getTime.
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const UDate moment = calendar->getTime(status);
    if (U_FAILURE(status)) return present;
    return Date{moment / 1000.0};
}

Date todayAt(int hour, int minute) { return todayAt(hour, minute, now()); }

// The record most other samples lean on: 14 minutes from 10:02 today, with seven lines.
// standUpPage() and overrun() refer to those lines by position, and K20 by start second, so
// reordering or retiming them breaks these links.
MeetingRecord standUp() {
    const Date start = todayAt(10, 2);
    MeetingRecord record =
        made("google-chrome", "Google Chrome", MeetingLink::Provider::googleMeet, start, after(start, 840), {"en-GB"},
             {
                 {Speaker::them, 4, 11,
                  "Morning. Shall we start with the launch date, since that's what everyone's asking about?"},
                 {Speaker::me, 12, 22, "Yes. I think the twentieth still works if the pricing page is done by Friday."},
                 {Speaker::them, 23, 31, "Ana said she can have the copy by Thursday. The pictures are the slow part."},
                 {Speaker::me, 95, 104, "Then let's keep the old pictures for now and swap them after launch."},
                 {Speaker::them, 108, 114, "Fine by me. I'll tell the others."},
                 {Speaker::me, 196, 205, "One more thing: I'll check the analytics before the twentieth."},
                 {Speaker::them, 207, 212, "Great, send me what you find."},
             },
             MeetingEvent{"Launch stand-up", start, {anaFullName, tomFullName}});
    record.jot("Ana: copy by Thursday", 30);
    record.mark(106);
    // The pause from 130 to 190 falls in the silence between the line that ends at 114 and the one
    // that starts at 196, so no line lies inside it.
    record.pause(130);
    record.resume(190);
    record.jot("Ask Tom about the press list", 215);
    return record;
}

// Builds its own stand-up instead of taking one, so calls() makes the record twice, once to list
// and once to render. The owner "You" goes with a line spoken by Speaker::me, and a to-do nobody
// took has no owner.
std::string standUpPage() {
    return page(standUp(),
                notes("A quick check on the launch. The twentieth still holds if the pricing page is finished by "
                      "Friday; the new pictures can wait until after launch.",
                      {item("Pricing page copy by Thursday", anaFullName, 3, 23),
                       item("Check the analytics before the twentieth", "You", 6, 196),
                       item("Tell the others about the plan", std::nullopt, 5, 108)},
                      {item("Launch stays on the twentieth.", std::nullopt, 2, 12),
                       item("Keep the old pictures until after launch.", std::nullopt, 4, 95)},
                      {item("The pictures are the slowest part of the pricing page.", std::nullopt, 3, 23)}));
}

// Three calls of different fullness: one with lines and a page, then two with neither. The Zoom
// call ran 38 minutes from a day ago; its start is kept in a variable so that the end is counted
// from the same moment.
std::vector<Call> calls() {
    const Date zoomStart = ago(86400);
    return {
        call("/var/empty/standup", standUp(), standUpPage()),
        call("/var/empty/zoom",
             made("Zoom", "Zoom", std::nullopt, zoomStart, after(zoomStart, 2280), {}, {}, std::nullopt)),
        call("/var/empty/facetime",
             made("discord", "Discord", std::nullopt, ago(345600), ago(345060), {}, {}, std::nullopt)),
    };
}

// Has the stand-up's lines but no page, which is what sets it apart from the first sample in
// calls().
Call unsummarised() {
    return call("/var/empty/just-now", movedStandUp(ago(60), now(), MeetingEvent{"Design review", Date{}, {}}));
}

// A 22 minute call from two hours ago with lines and no page. K61, K74 and K75 start from it and
// change its end or its page to get their own states.
Call checkIn() {
    const Date start = ago(7200);
    return call("/var/empty/check-in",
                made("Zoom", "Zoom", std::nullopt, start, after(start, 1320), {"en-GB"},
                     {
                         {Speaker::them, 3, 9, "Hi! Sorry I'm a minute late, the last call ran over."},
                         {Speaker::me, 10, 16, "No problem. How did the interviews go?"},
                         {Speaker::them, 17, 30,
                          "Really well. Two of the five want to try it next week, and one asked about one for a team."},
                         {Speaker::me, 32, 38, "Good. Send me their names and I'll set them up."},
                     },
                     MeetingEvent{"Weekly check-in", start, {marianaFullName}}));
}

Call overrun() {
    const Date start = ago(10800);
    MeetingRecord record =
        movedStandUp(start, after(start, 2700), MeetingEvent{"Quarterly planning", Date{}, {anaFullName, tomFullName}});
    // Added at the end, as lines eight and nine, so the positions 2, 3, 4 and 6 used by the notes
    // still point at the stand-up's lines. The unwritten stretch runs from the start of the first,
    // 1930, to the end of the second, 2645.
    record.add({Speaker::them, 1930, 1941, "Last thing on the list is hiring for next quarter."});
    record.add({Speaker::me, 2630, 2645, "Good, let's stop there. Thanks, everyone."});
    std::string text = page(
        record, notes("The launch stays on the twentieth if the pricing page is finished by Friday. The new pictures "
                      "wait until after launch, and the analytics get a look first.",
                      {item("Pricing page copy by Thursday", anaFullName, 3, 23),
                       item("Check the analytics before the twentieth", "You", 6, 196)},
                      {item("Launch stays on the twentieth.", std::nullopt, 2, 12),
                       item("Keep the old pictures until after launch.", std::nullopt, 4, 95)},
                      {}, {MeetingNotes::Stretch{1930, 2645}}));
    return call("/var/empty/planning", std::move(record), std::move(text));
}

// A call that begins in Spanish and goes over to Catalan near its end, with notes in Spanish. The
// replacement lines repeat the start and end times of the lines they stand in for, so the note
// sources 6, 7 and 8 keep matching 612, 624 and 640.
Call intoCatalan() {
    const Date start = ago(10800);
    MeetingRecord record = made("google-chrome", "Google Chrome", MeetingLink::Provider::googleMeet, start,
                                after(start, 660), {"es_ES"}, {}, MeetingEvent{"Venue budget", start, {jordiFullName}});
    // The language is kept for each side separately, so both start as es_ES here and are switched
    // one by one below.
    record.listen(Speaker::me, 0, "es_ES");
    record.listen(Speaker::them, 0, "es_ES");
    for (const MeetingSegment& line : std::vector<MeetingSegment>{
             {Speaker::them, 5, 12, "Hola, ¿me oyes bien? Tengo el presupuesto del local delante."},
             {Speaker::me, 13, 18, "Sí, perfecto. ¿Cuánto piden al final?"},
             {Speaker::them, 20, 31,
              "Tres mil doscientos por los dos días, con el montaje incluido. Es más de lo que pensábamos."},
             {Speaker::me, 590, 598, "Si lo bajan a tres mil, lo cerramos esta semana."},
             {Speaker::them, 599, 607, "Lo intento. Les llamo mañana por la mañana y te digo algo."},
             {Speaker::them, 612, 622,
              "Por cierto, la Marta me ha dicho que el jueves no puede. ¿Lo movemos al viernes?"},
             {Speaker::them, 624, 631, "Yo le envío la invitación hoy mismo si te va bien."},
             {Speaker::me, 640, 648, "Sí, el viernes me va bien. Envíale la invitación y yo aviso al catering."},
             {Speaker::them, 650, 655, "Perfecto. Pues hablamos el viernes."},
         })
        record.add(line);
    // Only once every line is in: each switch keeps the Spanish it replaces.
    record.switchLanguage(
        Speaker::them, 612, "ca_ES",
        {{Speaker::them, 612, 622, "Per cert, la Marta m'ha dit que el dijous no hi pot ser. Ho movem al divendres?"},
         {Speaker::them, 624, 631, "Jo li envio la invitació avui mateix, si et va bé."},
         {Speaker::them, 650, 655, "Perfecte. Doncs parlem divendres."}},
        "es_ES");
    // This side changes later, from 640, so its lines at 13 and 590 stay Spanish.
    record.switchLanguage(
        Speaker::me, 640, "ca_ES",
        {{Speaker::me, 640, 648, "Sí, divendres em va bé. Envia-li la invitació i jo aviso el càtering."}}, "es_ES");
    // Made after both switches so that it reads the record with its Catalan part. The check
    // answers false for ca_ES and true for es_ES, and the resulting source.line goes into the page
    // as writtenFrom.
    const MeetingNotesSource source(record, [](const std::string& language) { return !language.starts_with("ca"); });
    std::string text = page(
        record,
        notes("Jordi tiene el presupuesto del local: tres mil doscientos euros por los dos días, con el montaje. Si lo "
              "bajan a tres mil, se cierra esta semana. Marta no puede el jueves, así que la reunión pasa al viernes.",
              {item("Llamar al local para bajar a tres mil", jordiFullName, 5, 599),
               item("Enviar a Marta la invitación del viernes", jordiFullName, 7, 624),
               item("Avisar al catering del cambio", "You", 8, 640)},
              {item("La reunión pasa del jueves al viernes.", std::nullopt, 6, 612)}, {}),
        source.line);
    return call("/var/empty/venue", std::move(record), std::move(text));
}

// Every line is on Speaker::them, and the last number tells the three voices apart. `names` may
// cover none, some or all of them, which gives the states from K42 to K47 their differences.
Call room(const std::vector<MeetingVoiceName>& names) {
    const Date start = todayAt(9, 30);
    MeetingRecord record = inPerson(start, after(start, 2100));
    for (const MeetingSegment& line : std::vector<MeetingSegment>{
             {Speaker::them, 9, 15, "Right, shall we start? There's a lot on the list today.", 1},
             {Speaker::them, 41, 48, "For those who don't know me, I'm Marc. I do the weekend shifts.", 2},
             {Speaker::them, 1150, 1156, "So we open on Sundays from the first of December.", 1},
             {Speaker::them, 1160, 1166, "Then we need one more person on the weekend rota.", 2},
             {Speaker::them, 1169, 1173, "I can ask Laura. She wants more hours.", 3},
             {Speaker::them, 1178, 1183, "Good. Let's have the rota done by Friday.", 1},
             {Speaker::them, 1184, 1187, "I'll message her tonight.", 3},
         })
        record.add(line);
    return named("/var/empty/room", std::move(record),
                 notes("The shop opens on Sundays from the first of December. The weekend rota is one person short; "
                       "Person 3 will ask Laura, who wanted more hours.",
                       {item("Ask Laura about the weekend hours", "Person 3", 5, 1169),
                        item("Finish the December rota by Friday", "Person 1", 6, 1178)},
                       {item("Open on Sundays from the first of December.", std::nullopt, 3, 1150)},
                       {item("The weekend rota needs one more person from December.", std::nullopt, 4, 1160)}),
                 names);
}

// One person talking for four minutes, with no voice numbers on the lines. The first to-do is
// therefore owned by MeetingRecord::someone rather than by a numbered person.
Call alone(const std::vector<MeetingVoiceName>& names) {
    const Date start = todayAt(12, 38);
    MeetingRecord record = inPerson(start, after(start, 240));
    for (const MeetingSegment& line : std::vector<MeetingSegment>{
             {Speaker::them, 1, 9, "Right, notes for the shop before I forget."},
             {Speaker::them, 12, 19, "The Sunday rota still needs one more person from December."},
             {Speaker::them, 24, 31, "I'll ask Laura tonight if she wants the extra hours."},
             {Speaker::them, 95, 101,
              "And the fridge in the back is making that noise again, so call the repair people."},
         })
        record.add(line);
    return named("/var/empty/alone", std::move(record),
                 notes("Notes for the shop: the Sunday rota is one person short from December, and the fridge needs "
                       "a repair.",
                       {item("Ask Laura about the extra Sunday hours", std::string(MeetingRecord::someone), 3, 24),
                        item("Call the repair people about the fridge", std::nullopt, 4, 95)},
                       {}, {item("The Sunday rota needs one more person from December.", std::nullopt, 2, 12)}),
                 names);
}

// A call with no end, lines or page, only the recording it comes from. K49 and K50 show it
// together with a reading from shopReading().
Call recording() {
    MeetingRecord record = inPerson(todayAt(12, 25), std::nullopt);
    record.recording = MeetingRecording{"Shop handover.m4a", 2400};
    return call("/var/empty/recording", std::move(record));
}

// Sets only the rules and leaves the other services at their defaults. The library comes back
// before any view exists, which lets K74 and K75 attach their callbacks first.
std::unique_ptr<CallNotesLibrary> previewLibrary(CallNotesLibrary::Preview preview) {
    CallNotesLibrary::Services services;
    services.rules = std::make_shared<StoredNotesRules>();
    return std::make_unique<CallNotesLibrary>(std::move(preview), std::move(services));
}

std::unique_ptr<CallNotesLibrary> sampleLibrary() {
    CallNotesLibrary::Preview preview;
    preview.calls = calls();
    return previewLibrary(std::move(preview));
}

// The holder comes first because the view needs a reference to a library that already has its
// owner. The holder has no parent, so whoever calls this owns the widget.
QWidget* window(std::unique_ptr<CallNotesLibrary> library) {
    auto* holder = new LibraryHolder(std::move(library));
    auto* view = new CallNotesView(
        holder->library(), [] { return true; }, recordingLength, holder);
    view->setFixedSize(780, 560);
    holder->layout()->addWidget(view);
    return holder;
}

// The result is ordered by id as text, K20 before K3, so the order of the assignments below does
// not matter.
std::map<std::string, WindowDrawing> windowDrawings() {
    using Tab = CallNotesLibrary::Tab;
    using Preview = CallNotesLibrary::Preview;
    // `made` is copied into the closure and run at each draw, so every drawing gets its own
    // preview, library and widget and shares no state with another.
    auto drawn = [](std::function<Preview()> made) {
        return WindowDrawing{780, [made] { return window(previewLibrary(made())); }};
    };
    // Captures nothing, so the closures below can hold a copy of it after this function has
    // returned.
    auto over = [](std::vector<Call> list, Tab tab) {
        Preview preview;
        preview.calls = std::move(list);
        preview.tab = tab;
        return preview;
    };
    std::map<std::string, WindowDrawing> drawings;
    drawings["K1"] = drawn([over] { return over(calls(), Tab::notes); });
    drawings["K2"] = drawn([over] { return over(calls(), Tab::transcript); });
    drawings["K3"] = drawn([over] { return over(first(unsummarised()), Tab::notes); });
    drawings["K4"] = drawn([over] { return over({}, Tab::notes); });
    drawings["K20"] = drawn([over] {
        Preview preview = over(calls(), Tab::transcript);
        // The start second of the third stand-up line, the one about Ana's copy.
        preview.spotlightAt = 23;
        return preview;
    });
    drawings["K21"] = drawn([over] { return over(first(checkIn()), Tab::transcript); });
    drawings["K28"] = drawn([over] { return over(first(overrun()), Tab::notes); });
    drawings["K31"] = drawn([over] { return over(first(intoCatalan()), Tab::notes); });
    drawings["K32"] = drawn([over] {
        Preview preview = over(first(intoCatalan()), Tab::transcript);
        // The start second of a line that was switched to Catalan.
        preview.spotlightAt = 624;
        return preview;
    });
    drawings["K39"] = drawn([over] {
        Preview preview = over(first(intoCatalan()), Tab::notes);
        // Occurs in the event title "Venue budget" but not in the Spanish notes or the lines of
        // the call.
        preview.search = "budget";
        return preview;
    });
    drawings["K40"] = drawn([over] {
        Preview preview = over(first(intoCatalan()), Tab::notes);
        // Occurs in none of the sample calls, so this is the search that finds nothing.
        preview.search = "giraffe";
        return preview;
    });
    drawings["K41"] = drawn([over] {
        Preview preview = over(calls(), Tab::notes);
        preview.hand = MeetingNotesFlow::HandButton::stop;
        return preview;
    });
    drawings["K42"] = drawn([over] { return over(first(room({})), Tab::notes); });
    drawings["K43"] = drawn([over] {
        Preview preview = over(first(room({})), Tab::notes);
        preview.naming = true;
        return preview;
    });
    drawings["K44"] = drawn([over] {
        Preview preview = over(first(room(youAndMarc)), Tab::notes);
        // Voices 1 and 2 already have their entries here, which leaves only voice 3 to name; K43
        // starts with none.
        preview.naming = true;
        return preview;
    });
    drawings["K45"] = drawn([over] { return over(first(room(everyone)), Tab::notes); });
    drawings["K46"] = drawn([over] { return over(first(room(everyone)), Tab::transcript); });
    // The first two voices are named and the box asks about the third.
    drawings["K47"] = WindowDrawing{280, [] { return box(room({everyone[0], everyone[1]}), 3); }};
    drawings["K70"] = drawn([over] {
        Preview preview = over(first(alone({})), Tab::transcript);
        preview.naming = true;
        return preview;
    });
    drawings["K71"] = WindowDrawing{280, [] { return box(alone({}), 0); }};
    drawings["K72"] = drawn([over] { return over(first(alone(youAlone)), Tab::transcript); });
    drawings["K48"] = drawn([over] {
        Preview preview = over(calls(), Tab::notes);
        // The same file name and length as recording(), but with no such call in the list yet.
        preview.dropping = CallNotesLibrary::Dropping{"Shop handover.m4a", 2400};
        return preview;
    });
    drawings["K49"] = drawn([over] {
        Preview preview = over(first(recording()), Tab::notes);
        preview.reading = shopReading(false);
        return preview;
    });
    drawings["K50"] = drawn([over] {
        Preview preview = over(first(recording()), Tab::notes);
        preview.reading = shopReading(true);
        return preview;
    });
    drawings["K61"] = drawn([over] {
        Call going = checkIn();
        // Without an end the check-in counts as still going on. The page is cleared as well, so
        // the state does not depend on whether checkIn() gives one.
        going.record.endedAt.reset();
        going.page.reset();
        Preview preview = over(first(std::move(going)), Tab::transcript);
        preview.copied = true;
        return preview;
    });
    drawings["K62"] = drawn([over] {
        Preview preview = over(calls(), Tab::transcript);
        preview.copied = true;
        return preview;
    });
    // A call whose notes the local model did not write, and one whose notes are being written.
    drawings["K74"] = WindowDrawing{
        780, [over] {
            Call unwritten = checkIn();
            // Written out by hand, since page() needs notes to render and this call has none. The
            // closing line comes from the shared constant, so its wording follows the store's.
            unwritten.page =
                "# Notes: Weekly check-in\n\n"
                "No summary this time: the local model at http://127.0.0.1:8080 did "
                "not answer.\n" +
                std::string(MeetingFiles::transcriptTabLine) + "\n";
            auto library = previewLibrary(over(first(std::move(unwritten)), Tab::notes));
            // Calls `done` at once and writes nothing, so asking for the notes again leaves the
            // sample as it was. It has to be set before window() takes the library.
            library->setWriteAgain([](const std::filesystem::path&, std::function<void()> done) { done(); });
            return window(std::move(library));
        }};
    drawings["K75"] =
        WindowDrawing{780, [over] {
                          Call writing = checkIn();
                          writing.page.reset();
                          auto library = previewLibrary(over(first(std::move(writing)), Tab::notes));
                          // The first function answers true for any folder, not just the
                          // check-in's, and the second does nothing.
                          library->setNotesWriting(CallNotesLibrary::NotesWriting{
                              [](const std::filesystem::path&) { return true; }, [](const std::filesystem::path&) {}});
                          return window(std::move(library));
                      }};
    return drawings;
}

}  // namespace corvane::GalleryMeetings
