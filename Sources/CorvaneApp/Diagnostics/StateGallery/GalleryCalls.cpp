/*
 * Builds canned rows for the Calls tab and pairs state ids with closures that draw the real card
 * content over them. A row is made by `call`, gathered into a list, wrapped by `inputs` with a
 * fixed present and turned into a widget by `tab`; `underNotesCard` can then stack that widget
 * below the notes banner. The closures in `callsDrawings` capture nothing, so rows, inputs and
 * widgets are made anew when one runs. The moment in `GalleryMeetings::now` is the one value here
 * that lasts from one drawing to the next.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"

#include <QVBoxLayout>
#include <cmath>

#include "CallDetection/MeetingLink.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryCallNotesPanel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Meetings/CallsTab/CallsCardContent.hpp"

namespace corvane {

// The first caller fixes the moment for the rest of the process: a first call at 1000.7 seconds
// gives 1000 to it and to later callers.
Date GalleryMeetings::now() {
    // Taken once, the first time a drawing asks, so every sample of one run shares it; on a whole
    // second, so that offsets from it come out as whole seconds on every clock label.
    static const Date moment{std::floor(Date::now().secondsSince1970)};
    return moment;
}

namespace {

using Provider = MeetingLink::Provider;

// `start` is in seconds from the start of the day `dayOffset` days from today, and `length` is in
// seconds too. A start of 52200 is 14.5 hours, so 14:30, and a length of 2520 is 42 minutes, so
// the call ends at 15:12.
CallsCard::Row call(std::string title, int dayOffset, double start, double length, int64_t todos, std::string appId,
                    std::optional<Provider> site, int64_t people) {
    CallsCard::Row row;
    // Copied before the next line moves the title away; in the other order the folder would be
    // read from a moved-from string. Rows with equal titles also get equal folders.
    row.folder = title;
    row.title = std::move(title);
    row.startedAt = Date{GalleryWidgets::day(dayOffset).secondsSince1970 + start};
    // Counted from `startedAt`, which must therefore be set first.
    row.endedAt = Date{row.startedAt.secondsSince1970 + length};
    row.todos = todos;
    row.appId = std::move(appId);
    row.site = site;
    row.people = people;
    row.fromRecording = false;
    return row;
}

CallsCard::Row budgetReview() {
    return call("Budget review", 0, 52200, 2520, 3, "google-chrome", Provider::googleMeet, 5);
}
// 40500 seconds is 11:15, and 1080 seconds makes it an 18-minute call.
CallsCard::Row callWithAna() { return call("Call with Ana", 0, 40500, 1080, 0, "signal-desktop", std::nullopt, 2); }

// The tab's present: today at 17:00, after every canned call.
Date tabNow() { return Date{GalleryWidgets::day(0).secondsSince1970 + 61200}; }

}  // namespace

// Listed newest first, since nothing here sorts: today 14:30 and 11:15, yesterday 16:00, then
// 10:00 four days ago. The long title gives the row more text than its width can be expected to
// hold.
std::vector<CallsCard::Row> GalleryCallsTab::mixedCalls() {
    return {
        budgetReview(),
        callWithAna(),
        call("Quarterly planning with design, research, marketing, sales and the partners from the Lisbon office", -1,
             57600, 3300, 1, "Zoom", Provider::zoom, 8),
        call("Interview: product designer", -4, 36000, 2820, 2, "firefox", std::nullopt, 3),
    };
}

// Three calls today (14:30, 11:15, 09:30) and three yesterday (17:00, 12:00, 09:00), newest first
// within and across the days.
std::vector<CallsCard::Row> GalleryCallsTab::sixCalls() {
    return {
        budgetReview(),
        callWithAna(),
        call("Stand-up", 0, 34200, 840, 1, "slack", std::nullopt, 6),
        call("Supplier check-in", -1, 61200, 1500, 0, "Zoom", Provider::zoom, 2),
        call("Design review", -1, 43200, 3660, 4, "google-chrome", Provider::googleMeet, 4),
        call("Call with Mum", -1, 32400, 1980, 0, "signal-desktop", std::nullopt, 2),
    };
}

std::vector<CallsCard::Row> GalleryCallsTab::oneCall() {
    return {call("Call with Sam", 0, 34200, 720, 1, "signal-desktop", std::nullopt, 2)};
}

// 840 of 2400 seconds heard puts the reading at 35 per cent.
RecordingReading GalleryCallsTab::shopHandover() {
    RecordingReading reading;
    reading.progress =
        RecordingImport::Progress::make(RecordingImport::Stage::listening, "Shop handover.m4a", 2400, 840, true, 6);
    // A folder that never exists, so nothing can be opened from the row.
    reading.folder = std::filesystem::path("/var/empty/recording");
    reading.startedAt = GalleryMeetings::now();
    reading.stopping = false;
    return reading;
}

// `week` is taken as given, not counted from `rows`: the states with four mixed calls pass 5. A
// caller that changes a list has to choose the figure itself.
CallsCardInputs GalleryCallsTab::inputs(std::vector<CallsCard::Row> rows, int64_t week, bool takingNotes,
                                        std::optional<MeetingNotesFlow::HandButton> hand, bool addsRecordings,
                                        std::optional<RecordingReading> reading) {
    CallsCardInputs values;
    values.rows = std::move(rows);
    // Set for empty rows as well, so an empty list stands for "no calls" and not for a list still
    // on its way.
    values.loaded = true;
    values.week = week;
    values.takingNotes = takingNotes;
    values.hand = hand;
    values.now = tabNow();
    values.reading = std::move(reading);
    // The action does nothing when pressed, but its being set is what tells W75 from W70, whose
    // other inputs are the same.
    if (addsRecordings) values.onAddRecording = [] {};
    return values;
}

// The returned frame has no parent, so the caller owns it and the content goes with it. The
// alignment keeps the content at the top left at its fixed width when the frame is given more
// room.
QWidget* GalleryCallsTab::tab(CallsCardInputs inputs) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    auto* content = new CallsCardContent(std::move(inputs), {}, frame);
    content->setFixedWidth(620);
    column->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
    return frame;
}

// Takes `content` over: it and the banner become children of the frame and are deleted with it, so
// the caller must not keep them under another owner.
QWidget* GalleryCallsTab::underNotesCard(bool paused, QWidget* content) {
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QWidget* banner = GalleryCallNotesPanel::takingNotesOfWeekly(paused);
    banner->setParent(frame);
    // Matches the width `tab` gives its content, so the card and the tab line up.
    banner->setFixedWidth(620);
    column->addWidget(banner, 0, Qt::AlignLeft);
    content->setParent(frame);
    column->addWidget(content, 0, Qt::AlignTop | Qt::AlignLeft);
    return frame;
}

// The keys must equal ids in the Widgets table, where `GalleryWidgets::states` looks them up; a
// key with no row there is never drawn.
std::map<std::string, GalleryState::Draw> callsDrawings() {
    using Hand = MeetingNotesFlow::HandButton;
    namespace Tab = GalleryCallsTab;
    std::map<std::string, GalleryState::Draw> drawings;
    drawings["W62"] = [] { return Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, false, std::nullopt)); };
    drawings["W63"] = [] { return Tab::tab(Tab::inputs(Tab::sixCalls(), 9, false, std::nullopt)); };
    drawings["W64"] = [] { return Tab::tab(Tab::inputs(Tab::oneCall(), 1, false, std::nullopt)); };
    drawings["W65"] = [] { return Tab::tab(Tab::inputs({}, 0, false, std::nullopt)); };
    drawings["W70"] = [] { return Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, false, Hand::takeNotes)); };
    drawings["W71"] = [] {
        return Tab::underNotesCard(false, Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, true, Hand::stop)));
    };
    // Differs from W71 in the banner alone: the tab below gets the same inputs, with notes still
    // counted as being taken and the stop button kept while they are paused.
    drawings["W73"] = [] {
        return Tab::underNotesCard(true, Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, true, Hand::stop)));
    };
    drawings["W74"] = [] { return Tab::underNotesCard(false, Tab::tab(Tab::inputs({}, 0, true, Hand::stop))); };
    drawings["W72"] = [] { return Tab::tab(Tab::inputs({}, 0, false, Hand::takeNotes)); };
    drawings["W75"] = [] { return Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, false, Hand::takeNotes, true)); };
    drawings["W76"] = [] {
        return Tab::tab(Tab::inputs(Tab::mixedCalls(), 5, false, Hand::takeNotes, true, Tab::shopHandover()));
    };
    drawings["W77"] = [] { return Tab::tab(Tab::inputs({}, 0, false, Hand::takeNotes, true)); };
    return drawings;
}

}  // namespace corvane
