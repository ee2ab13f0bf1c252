/*
 * Builds the widgets that show a canned call's transcript while it runs, when it is paused and
 * once it is over. The function drawings() maps each picture's id to a closure, so no widget or
 * record exists until that closure runs. A closure makes a call with record(), adds half-heard
 * speech through hearing() where wanted, and passes both to window() for the narrow side view or
 * to calls() for the library window. Times are taken from the current moment at each build, so a
 * running call always looks equally old.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryLiveTranscript.hpp"

#include <QVBoxLayout>
#include <memory>

#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/CallNotesPanel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryMeetings.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane::GalleryLiveTranscript {

namespace {

using Speaker = MeetingSpeaker;

// A clock stopped at one moment that never wakes anything: a drawing starts no timer through it.
class StoppedClock final : public IslandClock {
public:
    explicit StoppedClock(Date at) : at_(at) {}
    Date now() const override { return at_; }

protected:
    // Drops the callback, so work the view asks for later through this clock never runs and the
    // picture keeps its first state.
    void schedule(double, std::function<void()>) override {}

private:
    Date at_;
};

// Times are seconds into the call: the last line ends at 781 and an ended call lasts 785.
struct Line {
    double start;
    double end;
    const char* text;
};

// The check-in's lines in order, alternating the other side and you; the last three only once the
// call is over.
constexpr Line kLines[] = {
    {681, 687, "Hi! Sorry I'm a minute late, the last call ran over."},
    {689, 694, "No problem. How did the interviews go?"},
    {697, 706, "Really well. Two of the five want to try it, and one asked about using it with a team."},
    {708, 713, "Good. Send me their names and I'll set them up."},
    {722, 727, "Will do. The one asking about teams runs a studio of twelve people."},
    {729, 734, "Let them use it for a month without paying, and see how they use it."},
    {736, 741, "Should I promise them anything about the price?"},
    {744, 749, "Not yet. Team prices come before the end of the month."},
    {751, 756, "Okay. And the slides for Thursday, are you still doing those?"},
    {758, 762, "Yes, I'll have a draft by Wednesday so you can look at it."},
    {766, 770, "Perfect. Last thing, the website still says beta."},
    {772, 775, "Good catch. I'll fix it today."},
    {778, 781, "Great, that's all from me."},
};
// The tenth line ends at 762, before the 765 seconds a running call has lasted; the eleventh
// starts at 766 and would lie in the future. Change this count, the table's times and the 765 in
// record() together.
constexpr size_t kBaseLines = 10;

// The side window's view over the model and clock it reads; the view goes before them.
class SideWindow final : public QWidget {
public:
    SideWindow(std::unique_ptr<CallNotesLive> live, LiveTranscriptActions actions,
               std::optional<int64_t> scrolledAwayFor, std::optional<int64_t> naming)
        : live_(std::move(live)), clock_(Date::now()) {
        // Reads the member live_, since the parameter live was emptied by the move. The view is
        // built in the body, once both the model and the clock exist for it to refer to.
        view_ = new LiveTranscriptView(*live_, std::move(actions), scrolledAwayFor, naming, false, clock_, this);
        view_->setReduceMotion([] { return true; });
        frame(view_);
    }
    // Frames a widget that needs no model. Both live_ and view_ stay null here, and the shown
    // widget is freed as a Qt child.
    explicit SideWindow(QWidget* shown) : clock_(Date::now()) { frame(shown); }
    // Members are destroyed before QWidget's own destructor deletes children, so leaving the view
    // to Qt would let it outlive live_ and clock_. Deleting it here also takes it off the parent's
    // child list, so it is not freed twice; on a null view_ this does nothing.
    ~SideWindow() override { delete view_; }

private:
    void frame(QWidget* shown) {
        Theme::pinColorScheme(this, ColorScheme::dark);
        QPalette ground = palette();
        ground.setColor(QPalette::Window, CallsLook::sidebar());
        setPalette(ground);
        // Without this, Qt would not paint the Window colour when this widget is placed inside
        // another one.
        setAutoFillBackground(true);
        setFixedSize(360, 640);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        shown->setParent(this);
        column->addWidget(shown);
    }

    std::unique_ptr<CallNotesLive> live_;
    StoppedClock clock_;
    LiveTranscriptView* view_ = nullptr;
};

CallLive::Outcome saved(CallNotesPanel::Ready ready, int64_t todos) {
    return CallLive::Outcome{CallLive::Outcome::Saved{ready, todos}};
}
CallLive::Outcome failed(std::string message) {
    return CallLive::Outcome{CallLive::Outcome::Failed{std::move(message)}};
}

}  // namespace

// `ended` picks the length and the closing lines, `said` whether there are lines at all,
// `inPerson` the app id and the missing calendar event, and `twoPeople` whether the other side's
// lines carry a person number.
MeetingRecord record(bool ended, bool said, bool inPerson, bool twoPeople) {
    const double now = Date::now().secondsSince1970;
    // A running call began 765 seconds ago, just after its tenth line. An ended one began 900
    // seconds ago and lasted 785, so it finished 115 seconds before now.
    const Date start{now - (ended ? 900 : 765)};
    const std::optional<Date> end = ended ? std::optional<Date>(Date{start.secondsSince1970 + 785}) : std::nullopt;
    std::vector<MeetingSegment> lines;
    if (said) {
        const size_t count = ended ? std::size(kLines) : kBaseLines;
        for (size_t n = 0; n < count; ++n) {
            const Speaker speaker = n % 2 == 0 ? Speaker::them : Speaker::me;
            std::optional<int64_t> person;
            if (twoPeople && speaker == Speaker::them) person = (n / 2) % 2 == 1 ? 2 : 1;
            lines.emplace_back(speaker, kLines[n].start, std::max(kLines[n].start, kLines[n].end), kLines[n].text,
                               person);
        }
    }
    std::optional<MeetingEvent> event;
    if (!inPerson) event = MeetingEvent{"Weekly check-in", start, {GalleryMeetings::marianaFullName}};
    return MeetingRecord(inPerson ? std::string(OngoingCall::inPersonAppId) : "Zoom", inPerson ? "In person" : "Zoom",
                         std::nullopt, start, end, {"en-GB"}, std::move(lines), std::move(event), {}, {}, {}, {}, {},
                         std::nullopt, {}, std::nullopt, std::nullopt, std::nullopt);
}

// Each text counts as being heard since one second ago; the order given is kept, and an empty list
// gives an empty result.
std::vector<CallLive::Hearing> hearing(const std::vector<std::pair<MeetingSpeaker, std::string>>& heard) {
    const Date since{Date::now().secondsSince1970 - 1};
    std::vector<CallLive::Hearing> made;
    for (const auto& [speaker, text] : heard) made.push_back(CallLive::Hearing{speaker, text, since});
    return made;
}

// The caller owns the returned widget, which has no parent. The pause answer is fixed and the
// other actions do nothing, so pressing a button cannot change the picture.
QWidget* window(MeetingRecord shown, bool paused, std::optional<CallLive::Outcome> outcome,
                std::vector<CallLive::Hearing> heard, std::optional<int64_t> scrolledAwayFor,
                std::optional<int64_t> naming) {
    auto live = std::make_unique<CallNotesLive>(std::move(shown), std::nullopt, std::move(outcome), std::move(heard));
    LiveTranscriptActions actions;
    actions.isPaused = [paused] { return paused; };
    actions.pause = [] {};
    actions.resume = [] {};
    actions.stop = [] {};
    actions.open = [](CallNotesLibrary::Tab) {};
    actions.close = [] {};
    return new SideWindow(std::move(live), std::move(actions), scrolledAwayFor, naming);
}

// The library holds this one call, always unfinished and with its ten lines, so only the tab, the
// kind of call and the half-heard text vary.
QWidget* calls(CallNotesLibrary::Tab tab, bool inPerson,
               const std::vector<std::pair<MeetingSpeaker, std::string>>& heard) {
    CallNotesLibrary::Preview preview;
    preview.calls = {
        CallNotesLibrary::Call{"/var/empty/check-in-live", record(false, true, inPerson, false), std::nullopt}};
    preview.tab = tab;
    preview.hand = MeetingNotesFlow::HandButton::stop;
    preview.live = true;
    preview.hearing = hearing(heard);
    return GalleryMeetings::window(GalleryMeetings::previewLibrary(std::move(preview)));
}

std::map<std::string, Drawing> drawings() {
    using Tab = CallNotesLibrary::Tab;
    using Ready = CallNotesPanel::Ready;
    const std::string mine = "and I'll put the team pricing on the last slide";
    // The opening of the eleventh line in the table, which a running record leaves out, so it
    // reads as the next thing said after the tenth.
    const std::string theirs = "Perfect. Last thing, the website still";
    // One drawing for the call followed as it goes, paused, or over with its notes being written.
    auto followed = [](bool ended, bool paused) {
        // Captures by value, because the closure is called after this function has returned.
        return [ended, paused] { return window(record(ended, true, false, false), paused, std::nullopt, {}, {}, {}); };
    };
    auto outcome = [](bool ended, bool said, CallLive::Outcome how) {
        return [ended, said, how] { return window(record(ended, said, false, false), false, how, {}, {}, {}); };
    };
    std::map<std::string, Drawing> made;
    made["K53"] = {360, followed(false, false)};
    made["K54"] = {360, [] { return window(record(false, true, false, false), false, std::nullopt, {}, 3, {}); }};
    made["K55"] = {360, followed(false, true)};
    made["K56"] = {360, followed(true, false)};
    made["K57"] = {360, outcome(true, true, saved(Ready::notes, 2))};
    made["K97"] = {360, outcome(true, true, saved(Ready::later, 0))};
    // A failure is shown on a call that has no end time, unlike the saved outcomes above.
    made["K58"] = {360, outcome(false, true, failed(CallLive::Stopped::notSaved()))};
    made["K58a"] = {360, outcome(false, false, failed(CallLive::Stopped::noSpeechModel()))};
    made["K59"] = {780, [] { return calls(Tab::transcript, false, {}); }};
    made["K60"] = {780, [] { return calls(Tab::notes, false, {}); }};
    made["K63"] = {360, [mine] {
                       return window(record(false, true, false, false), false, std::nullopt,
                                     hearing({{Speaker::me, mine}}), {}, {});
                   }};
    made["K64"] = {360, [theirs] {
                       return window(record(false, true, false, false), false, std::nullopt,
                                     hearing({{Speaker::them, theirs}}), {}, {});
                   }};
    // The record has no lines yet, so the half-heard text is the only speech in the picture.
    made["K65"] = {360, [] {
                       return window(record(false, false, false, false), false, std::nullopt,
                                     hearing({{Speaker::them,
                                               "Hi! Sorry I'm a minute late, the last call ran over. "
                                               "So, the interviews"}}),
                                     {}, {});
                   }};
    made["K66"] = {780, [mine] { return calls(Tab::transcript, false, {{Speaker::me, mine}}); }};
    made["K68"] = {360, [theirs] {
                       return window(record(false, true, true, false), false, std::nullopt,
                                     hearing({{Speaker::them, theirs}}), {}, {});
                   }};
    made["K69"] = {780, [theirs] { return calls(Tab::transcript, true, {{Speaker::them, theirs}}); }};
    made["K73a"] = {360, [] { return static_cast<QWidget*>(new SideWindow(new LiveTranscriptGetting)); }};
    // Needs twoPeople, as only then does the record contain a person 2 to match the number passed
    // for naming.
    made["K73"] = {360, [] { return window(record(false, true, true, true), false, std::nullopt, {}, {}, 2); }};
    return made;
}

}  // namespace corvane::GalleryLiveTranscript
