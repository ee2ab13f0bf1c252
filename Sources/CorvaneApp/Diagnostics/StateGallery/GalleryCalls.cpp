#include "CorvaneApp/Diagnostics/StateGallery/GalleryCalls.hpp"

#include <QVBoxLayout>

#include "CorvaneApp/Widgets/Calls/CallsCardContent.hpp"
#include "Meetings/MeetingLink.hpp"

namespace corvane {

namespace {

// One fixed moment the canned calls are dated from: Wednesday 3 June 2026, 15:00 UTC.
constexpr double kNow = 1780498800;

CallsCard::Row call(std::string folder, std::string title, double hoursAgo, double minutes, std::string appId,
                    int64_t todos = 0, std::optional<int64_t> people = std::nullopt) {
    CallsCard::Row row;
    row.folder = std::move(folder);
    row.title = std::move(title);
    row.startedAt = Date{kNow - hoursAgo * 3600};
    row.endedAt = Date{row.startedAt.secondsSince1970 + minutes * 60};
    row.todos = todos;
    row.appId = std::move(appId);
    row.people = people;
    return row;
}

std::vector<CallsCard::Row> mixed() {
    auto meet = call("2026-06-03 Design review", "Design review", 2, 42, "chromium", 2, 4);
    meet.site = MeetingLink::Provider::googleMeet;
    auto memo = call("2026-06-03 Voice memo", "Voice memo from the walk", 5, 12, "callapp");
    memo.fromRecording = true;
    return {meet, memo, call("2026-06-02 Standup", "Team standup", 26, 15, "slack", 0, 3),
            call("2026-06-02 Family", "Call with Mum", 30, 34, "net.whatsapp.WhatsApp"),
            call("2026-05-29 Interview", "Interview with a very long title that has to be cut at its end", 120, 58,
                 "us.zoom.xos", 12)};
}

GalleryState::Draw card(std::function<CallsCardInputs()> inputs) {
    return [inputs] {
        auto* frame = new QWidget;
        frame->setFixedWidth(648);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(16, 14, 16, 14);
        CallsCardInputs values = inputs();
        values.now = Date{kNow};
        column->addWidget(new CallsCardContent(
            std::move(values), [] { return true; }, frame));
        column->addStretch(1);
        return frame;
    };
}

RecordingReading reading(bool stopping) {
    RecordingReading reading;
    reading.progress = RecordingImport::Progress::make(RecordingImport::Stage::listening,
                                                       "Board meeting 2026-06-01.m4a", 3600, 1440, true, 6);
    reading.folder = std::filesystem::path("/nowhere/Meetings/2026-06-01 Board meeting");
    reading.stopping = stopping;
    return reading;
}

}  // namespace

std::map<std::string, GalleryState::Draw> callsDrawings() {
    using Hand = MeetingNotesFlow::HandButton;
    auto loaded = [](std::vector<CallsCard::Row> rows, int64_t week) {
        CallsCardInputs inputs;
        inputs.rows = std::move(rows);
        inputs.loaded = true;
        inputs.week = week;
        return inputs;
    };
    std::map<std::string, GalleryState::Draw> drawings;
    drawings["W62"] = card([loaded] { return loaded(mixed(), 4); });
    drawings["W63"] = card([loaded] {
        auto rows = mixed();
        rows.insert(rows.begin() + 1, call("2026-06-03 Sync", "Weekly sync", 3, 30, "com.hnc.Discord", 1));
        return loaded(rows, 5);
    });
    drawings["W64"] = card([loaded] { return loaded({mixed().front()}, 1); });
    drawings["W65"] = card([loaded] { return loaded({}, 0); });
    drawings["W72"] = card([loaded] {
        auto inputs = loaded({}, 0);
        inputs.hand = Hand::takeNotes;
        return inputs;
    });
    drawings["W74"] = card([loaded] {
        auto inputs = loaded({}, 0);
        inputs.takingNotes = true;
        inputs.hand = Hand::stop;
        return inputs;
    });
    drawings["W75"] = card([loaded] {
        auto inputs = loaded(mixed(), 4);
        inputs.hand = Hand::takeNotesOfCall;
        inputs.onAddRecording = [] {};
        return inputs;
    });
    drawings["W76"] = card([loaded] {
        auto inputs = loaded(mixed(), 4);
        inputs.hand = Hand::takeNotes;
        inputs.onAddRecording = [] {};
        inputs.reading = reading(false);
        return inputs;
    });
    drawings["W77"] = card([loaded] {
        auto inputs = loaded({}, 0);
        inputs.hand = Hand::takeNotes;
        inputs.onAddRecording = [] {};
        return inputs;
    });
    return drawings;
}

}  // namespace corvane
