// The island's call notes banner in the moments of a call, over canned readings of the notes
// controller: no call, service, device or file is touched.
#include <QPointer>
#include <QVBoxLayout>
#include <map>
#include <memory>
#include <string>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryCatalogue.hpp"
#include "CorvaneApp/Meetings/NotesBanner/MeetingNotesBanner.hpp"
#include "Meetings/NotesPlace.hpp"

namespace corvane {

namespace {

// Fixed readings of the notes controller; every action does nothing.
class CannedNotes final : public NotesBannerSource {
public:
    // The one field without a preset: make() fills it for each moment. The other fields start as a
    // plain, unpaused call, and a moment sets only what differs.
    MeetingNotesFlow::Phase shown;
    NotesPlace place{NotesPlace::Mac{}};
    bool sleep = false;
    // Stands still, so that times counted from it come out the same in each picture. It has to
    // equal `now` in bannerMoments(), which the phases' times are offset from: K16's recording
    // began 300 s before this clock.
    Date clock{1'767'000'000};
    std::optional<Date> first;
    bool paused = false;
    std::optional<CallStartCheck> check;
    CallChannelHealth sides;
    int64_t jots = 0;
    CallNotesPanel::Ready outcome = CallNotesPanel::Ready::notes;
    std::optional<MeetingNotes> notes;

    MeetingNotesFlow::Phase phase() const override { return shown; }
    bool endedBySleep() const override { return sleep; }
    std::string callTitle(const OngoingCall& call) const override {
        return call.isInPerson() ? std::string("Design review") : std::string("Weekly sync");
    }
    std::string offerLine() const override { return place.offerLine(); }
    CallNotesPanel::Ready readyOutcome() const override { return outcome; }
    std::optional<MeetingNotes> readyNotes() const override { return notes; }
    std::optional<std::string> readyWaiting() const override { return std::nullopt; }
    std::optional<Date> recordStartedAt() const override { return std::nullopt; }
    Date now() const override { return clock; }
    std::optional<Date> firstStarted() const override { return first; }
    bool isPaused() const override { return paused; }
    std::optional<CallStartCheck> startCheck() const override { return check; }
    CallChannelHealth health() const override { return sides; }
    int64_t jotCount() const override { return jots; }
    // Worked out from the other fields, not canned: K16 offers a mark, while K17, the same
    // recording paused, does not.
    bool offersMark() const override { return !paused && shown.is<MeetingNotesFlow::Phase::Recording>(); }
    void send(const MeetingNotesFlow::Event&) override {}
    void skipCountdown() override {}
    void showNotes() override {}
    void copyNotes() override {}
    // The readings don't change once a picture is made, so the callback is dropped and never
    // called.
    void observe(QObject*, std::function<void()>) override {}
};

// Both calls start 1000 s before the canned clock, so even the longest recording below, 400 s old,
// begins after its call did.
const OngoingCall kBrowserCall{"chromium", "Chromium", Date{1'766'999'000}, MeetingLink::Provider::googleMeet, false};
const OngoingCall kRoom{std::string(OngoingCall::inPersonAppId), "In person", Date{1'766'999'000}, std::nullopt, true};

MeetingNotes readyNotes(size_t todos, std::vector<MeetingNotes::Stretch> unwritten = {}) {
    std::vector<MeetingNotes::Item> items;
    const char* texts[] = {"Send the deck to Priya.", "Book the review room...", "Check the printing prices",
                           "Write up the launch plan", "Ask finance about the budget"};
    for (size_t i = 0; i < todos; ++i) {
        MeetingNotes::Item item;
        // The texts repeat after five, so a sixth item would read like the first and any count
        // stays within the array.
        item.text = texts[i % 5];
        // Only the first item has an owner, so a list of two or more shows both kinds of line.
        if (i == 0) item.owner = "Design";
        items.push_back(std::move(item));
    }
    return MeetingNotes(
        "We moved the launch to the second week of March. Priya owns the new deck. The printing "
        "stays with the current supplier.",
        std::move(items), {}, {}, {}, std::move(unwritten), std::nullopt, {}, {});
}

std::map<std::string, std::shared_ptr<CannedNotes>> bannerMoments() {
    using Phase = MeetingNotesFlow::Phase;
    std::map<std::string, std::shared_ptr<CannedNotes>> moments;
    // Stores the reading under its id and returns a bare pointer for setting further fields. The
    // map owns the reading, so the pointer is good only while its entry stays; an id used twice
    // would replace the earlier moment.
    const auto make = [&](const char* id, Phase phase) {
        auto canned = std::make_shared<CannedNotes>();
        canned->shown = std::move(phase);
        moments[id] = canned;
        return canned.get();
    };
    const Date now{1'767'000'000};
    make("K13", {Phase::Offering{kBrowserCall}});
    make("K13b", {Phase::Offering{kBrowserCall}})->place = NotesPlace{NotesPlace::NeedsAppleIntelligence{}};
    // The start lies 2.2 s ahead of a clock that doesn't move, so the countdown is caught at that
    // point.
    make("K14", {Phase::StartingSoon{kBrowserCall, now.addingSeconds(2.2)}});
    auto* first = make("K15", {Phase::Recording{kBrowserCall, now.addingSeconds(-20)}});
    first->check = CallStartCheck(false);
    auto* heard = make("K15a", {Phase::Recording{kBrowserCall, now.addingSeconds(-8)}});
    heard->check = CallStartCheck(false);
    heard->check->you = CallStartCheck::Mark::heard;
    heard->check->them = CallStartCheck::Mark::heard;
    auto* refused = make("K15b", {Phase::Recording{kBrowserCall, now.addingSeconds(-50)}});
    refused->check = CallStartCheck(false);
    refused->check->you = CallStartCheck::Mark::heard;
    // The refusal shows in two readings, the start check and the channel health; they are set
    // together so that they agree.
    refused->check->them = CallStartCheck::Mark::refused;
    refused->sides.theirsNotAllowed = true;
    make("K16", {Phase::Recording{kBrowserCall, now.addingSeconds(-300)}})->jots = 2;
    make("K17", {Phase::Recording{kBrowserCall, now.addingSeconds(-300)}})->paused = true;
    make("K18", {Phase::Writing{kBrowserCall}});
    // Five to-dos use each canned text once.
    make("K19", {Phase::Ready{"/canned", kBrowserCall}})->notes = readyNotes(5);
    // K96 and K22 change the outcome and leave `notes` empty, so these two finished calls have no
    // notes to hand over.
    make("K96", {Phase::Ready{"/canned", kBrowserCall}})->outcome = CallNotesPanel::Ready::later;
    make("K22", {Phase::Ready{"/canned", kBrowserCall}})->outcome = CallNotesPanel::Ready::tooLittleSaid;
    // The one moment with unwritten stretches, two of them, next to a short list of two to-dos.
    make("K29", {Phase::Ready{"/canned", kBrowserCall}})->notes = readyNotes(2, {{65, 130}, {610, 700}});
    make("K34", {Phase::Recording{kRoom, now.addingSeconds(-15)}});
    make("K35", {Phase::Recording{kRoom, now.addingSeconds(-400)}});
    // K36 and K37 are one in-person call ended by sleep, first while its notes are being written
    // and then with them ready.
    make("K36", {Phase::Writing{kRoom}})->sleep = true;
    auto* slept = make("K37", {Phase::Ready{"/canned", kRoom}});
    slept->sleep = true;
    slept->notes = readyNotes(1);
    return moments;
}

}  // namespace

// The banner as the open island heads a tab with it, in the open panel's padded width.
std::map<std::string, GalleryState::Draw> galleryNotesBannerDrawings() {
    std::map<std::string, GalleryState::Draw> drawings;
    // The map of moments is gone after this loop, so each function holds its own share of its
    // readings. The pages from repeated calls read the same object, which works because nothing
    // writes to it any more.
    for (auto& [id, canned] : bannerMoments())
        drawings[id] = [canned] {
            auto* page = new QWidget;
            page->setFixedWidth(640 - 28);
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            // The banner reads the canned notes in place. The connection below holds another share
            // of them, so they last as long as the page, even when the drawing function is dropped
            // first.
            auto* banner = new MeetingNotesBanner(*canned, page);
            column->addWidget(banner);
            // The readings live as long as the drawing.
            QObject::connect(page, &QObject::destroyed, [keep = canned] {});
            return static_cast<QWidget*>(page);
        };
    return drawings;
}

}  // namespace corvane
