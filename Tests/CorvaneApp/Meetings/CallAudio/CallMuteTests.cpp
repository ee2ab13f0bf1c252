// The mute button's reader over a made-up accessible tree, the watcher's loops on a manual clock,
// and the gate that silences the person's sound.
#include <gtest/gtest.h>
#include <pthread.h>

#include <map>
#include <mutex>
#include <set>

#include "CorvaneApp/Meetings/CallAudio/AudioWorker.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteGate.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteReader.hpp"
#include "CorvaneApp/Meetings/CallAudio/CallMuteWatcher.hpp"
#include "Platform/Accessibility/AccessibilityThread.hpp"
#include "Support/ManualClock.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using Family = CallMuteLabels::Family;

struct MuteNode {
    std::string role;
    std::string roleName;
    std::optional<std::string> title;
    std::optional<double> value;
    std::optional<std::string> address;
    std::vector<std::shared_ptr<MuteNode>> children;
};

std::shared_ptr<MuteNode> muteNode(std::string role, std::optional<std::string> title = {},
                                   std::vector<std::shared_ptr<MuteNode>> children = {}) {
    auto node = std::make_shared<MuteNode>();
    node->roleName = role;
    node->role = std::move(role);
    node->title = std::move(title);
    node->children = std::move(children);
    return node;
}

// The accessible tree of one application, each question costing `cost` seconds on the clock. With
// `remembers`, it answers as the bus library does for an application that does not tell every
// change: the first answers about an element stand until the element is forgotten. Elements in
// `silent` give no answer, as a busy application past the timeout or an element it let go of.
class MuteFakeTree final : public AccessibleTree {
public:
    explicit MuteFakeTree(std::shared_ptr<test::ManualClock> clock) : clock_(std::move(clock)) {}

    std::shared_ptr<MuteNode> application = muteNode("application");
    pid_t pid = 4242;
    bool busAnswers = true;
    bool fieldsUnanswered = false;  // every question about an element times out
    double cost = 0;
    int questions = 0;
    bool remembers = false;
    std::set<const MuteNode*> silent;

    bool answers() override { return busAnswers; }
    std::vector<Application> applications() override { return {{application, pid}}; }
    std::vector<Element> windows(const Element& element) override {
        if (remembers)
            if (auto held = windows_.find(node(element)); held != windows_.end()) return held->second;
        std::vector<Element> out;
        for (auto& child : node(element)->children) out.push_back(child);
        if (remembers) windows_[node(element)] = out;
        return out;
    }
    std::optional<Fields> fields(const Element& element, bool withChildren) override {
        ++questions;
        ++labelled;
        if (cost > 0) clock_->advance(cost);
        if (fieldsUnanswered) return std::nullopt;
        if (remembers)
            if (auto held = fields_.find(node(element)); held != fields_.end()) return held->second;
        if (silent.count(node(element))) return std::nullopt;
        const auto& held = *node(element);
        Fields out{held.role, held.roleName, std::nullopt, held.title, held.value, {}};
        for (auto& child : held.children) out.children.push_back(child);
        if (remembers) fields_[node(element)] = out;
        if (!withChildren) out.children.clear();
        return out;
    }
    // A control read again: the same answers as its fields, counted apart with the role it was read by.
    std::optional<Fields> labels(const Element& element, std::string_view roleName) override {
        ++reread;
        rereadAs = std::string(roleName);
        return fields(element, false);
    }
    // As the bus's: the role and children alone, never a label or a state.
    std::optional<Fields> outline(const Element& element) override {
        const int labelledBefore = labelled;
        auto out = fields(element, true);
        labelled = labelledBefore;
        if (out) {
            out->roleName.clear();
            out->title.reset();
            out->value.reset();
        }
        return out;
    }
    std::optional<std::string> pageAddress(const Element& element) override { return node(element)->address; }
    void forget(const Element& element) override {
        ++forgotten;
        std::vector<Element> below;
        if (auto held = windows_.find(node(element)); held != windows_.end()) {
            below = held->second;
            windows_.erase(held);
        }
        if (auto held = fields_.find(node(element)); held != fields_.end()) {
            below.insert(below.end(), held->second.children.begin(), held->second.children.end());
            fields_.erase(held);
        }
        for (const auto& child : below) forget(child);
    }
    int forgotten = 0;
    int labelled = 0;  // questions that asked for an element's states and labels
    int reread = 0;    // of them, those that read a found control again
    std::string rereadAs;

private:
    static MuteNode* node(const Element& element) { return static_cast<MuteNode*>(element.get()); }
    std::shared_ptr<test::ManualClock> clock_;
    std::map<const MuteNode*, std::vector<Element>> windows_;
    std::map<const MuteNode*, Fields> fields_;
};

class CallMuteReaderTest : public ::testing::Test {
protected:
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    MuteFakeTree tree{clock};
    std::shared_ptr<MuteNode> window = muteNode("frame", "Call");

    void SetUp() override { tree.application->children = {window}; }
    CallMuteReader reader(Family family = Family::app) { return {tree, tree.application, family, clock}; }
};

TEST_F(CallMuteReaderTest, AFailedSearchIsToldOnceAndBacksOffToFifteenSeconds) {
    window->children = {muteNode("push button", "Mute notifications"), muteNode("push button", "Share screen"),
                        muteNode("label", "Mute")};
    auto mute = reader();
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{std::nullopt,
                                                 "no mute button found (4 elements, 0 ms, buttons "
                                                 "\"Mute notifications\")"}));
    const struct {
        double waitBefore;  // the back-off the previous failure set
        double backoffAfter;
    } steps[] = {{1, 4}, {2, 8}, {4, 15}, {8, 15}, {15, 15}};
    for (const auto& step : steps) {
        clock->advance(step.waitBefore - 0.01);
        const int asked = tree.questions;
        EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << step.waitBefore;
        EXPECT_EQ(tree.questions, asked) << "no search before the back-off ends";
        clock->advance(0.01);
        EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << "the failure is told once";
        EXPECT_GT(tree.questions, asked);
        EXPECT_EQ(mute.backoff(), step.backoffAfter);
    }
}

TEST_F(CallMuteReaderTest, AFoundButtonIsReadAtEachLookAndToldOnceOnly) {
    auto button = muteNode("push button", "Mute");
    window->children = {muteNode("panel", std::nullopt, {button})};
    auto mute = reader();
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{false, "found push button \"Mute\" (3 elements, 0 ms)"}));
    button->title = "Unmute";
    const int asked = tree.questions;
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{true, std::nullopt}));
    EXPECT_EQ(tree.questions, asked + 1) << "the held button alone is read";
    // The button turns into something else: kept for a few looks, as one caught while being
    // relabelled, then forgotten and searched for.
    button->title = "Share";
    for (int i = 1; i < CallMuteReader::kUnansweredReads; ++i) EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << i;
    EXPECT_EQ(mute.look().note, "no mute button found (3 elements, 0 ms)");
    button->title = "Mute";
    clock->advance(1);
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{false, std::nullopt})) << "found again, no second note";
}

// Once found, the button is read again by its labels and state alone, under the role the search
// found: the bus is asked two questions a look instead of four.
TEST_F(CallMuteReaderTest, AHeldButtonIsReadAgainByItsLabelsAlone) {
    auto button = muteNode("push button", "Mute");
    window->children = {muteNode("panel", std::nullopt, {button})};
    auto mute = reader();
    ASSERT_EQ(mute.look().muted, std::optional<bool>(false));
    EXPECT_EQ(tree.reread, 0) << "the search reads the whole fields";
    button->title = "Unmute";
    for (int look = 1; look <= 3; ++look) {
        EXPECT_EQ(mute.look(), (CallMuteReader::Look{true, std::nullopt})) << look;
        EXPECT_EQ(tree.reread, look);
        EXPECT_EQ(tree.rereadAs, button->roleName);
    }
}

TEST_F(CallMuteReaderTest, AButtonCaughtWithoutItsLabelIsReadAgainAtTheNextLookWithoutANewWalk) {
    // Chromium answers for a moment with an empty name while a page relabels its button.
    auto button = muteNode("push button", "Mute microphone");
    window->children = {muteNode("panel", std::nullopt, {muteNode("panel"), muteNode("label", "Chat"), button})};
    auto mute = reader();
    ASSERT_EQ(mute.look().muted, std::optional<bool>(false));
    button->title = "";
    EXPECT_EQ(mute.look(), CallMuteReader::Look{});
    button->title = "Unmute microphone";
    clock->advance(CallMuteWatcher::kLookPeriod);
    const int asked = tree.questions;
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{true, std::nullopt}));
    EXPECT_EQ(tree.questions, asked + 1) << "the held button alone is read";
}

TEST_F(CallMuteReaderTest, AWalkAsksLabelsOnlyOfElementsThatCanBeAButton) {
    // A page of many elements and few controls, as a call page is.
    std::vector<std::shared_ptr<MuteNode>> rows;
    for (int i = 0; i < 30; ++i)
        rows.push_back(muteNode("panel", std::nullopt, {muteNode("label", "Line " + std::to_string(i))}));
    rows.push_back(muteNode("push button", "Share screen"));
    rows.push_back(muteNode("check box", "Captions"));
    rows.push_back(muteNode("push button", "Unmute"));
    window->children = rows;
    auto mute = reader();
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{true, "found push button \"Unmute\" (34 elements, 0 ms)"}));
    EXPECT_EQ(tree.labelled, 3) << "the three controls alone";
}

TEST_F(CallMuteReaderTest, AFoundButtonOutlastsAFewUnansweredReadsOfABusyBus) {
    auto button = muteNode("push button", "Unmute");
    window->children = {button};
    auto mute = reader();
    ASSERT_EQ(mute.look().muted, std::optional<bool>(true));
    // A few reads time out: the state is unknown meanwhile and the button kept. The first also
    // looks for a button that replaced it (none answers here); after it only the held one is asked.
    tree.fieldsUnanswered = true;
    for (int i = 1; i < CallMuteReader::kUnansweredReads; ++i) {
        const int asked = tree.questions;
        EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << i;
        if (i == 1)
            EXPECT_GT(tree.questions, asked + 1) << "the first unanswered read starts a search";
        else
            EXPECT_EQ(tree.questions, asked + 1) << "only the held button is asked";
    }
    tree.fieldsUnanswered = false;
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{true, std::nullopt})) << "read again, no note";
    // As many in a row as the limit: the button is given up and searched for.
    tree.fieldsUnanswered = true;
    for (int i = 1; i < CallMuteReader::kUnansweredReads; ++i) EXPECT_EQ(mute.look(), CallMuteReader::Look{});
    const int asked = tree.questions;
    mute.look();
    EXPECT_GT(tree.questions, asked + 1) << "a search follows the last unanswered read";
}

TEST_F(CallMuteReaderTest, ACheckBoxReadsItsCheckedState) {
    const struct {
        std::optional<double> value;
        std::optional<bool> muted;
    } cases[] = {{1.0, true}, {0.0, false}, {2.0, false}};
    for (const auto& c : cases) {
        auto box = muteNode("check box", "Mute");
        box->value = c.value;
        window->children = {box};
        EXPECT_EQ(reader().look().muted, c.muted) << c.value.value_or(-1);
    }
}

TEST_F(CallMuteReaderTest, ASelfMuteToggleIsReadByItsStateWhateverItsLabel) {
    // Mumble's own control: a check box named "Mute Self" beside a toolbar toggle of the same name.
    const struct {
        const char* role;
        const char* label;
        std::optional<double> value;
        std::optional<bool> muted;
    } cases[] = {{"check box", "Mute Self", 1.0, true},          {"check box", "Mute Self", 0.0, false},
                 {"push button", "Mute Self", 1.0, true},        {"push button", "Mute yourself", 0.0, false},
                 {"push button", "Mute Self", std::nullopt, {}}, {"push button", "Mute", 1.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + " " + c.label);
        auto control = muteNode(c.role, c.label);
        control->value = c.value;
        window->children = {control};
        EXPECT_EQ(reader().look().muted, c.muted);
    }
}

TEST_F(CallMuteReaderTest, ABrowserReadsCallPagesWithTheAppsWordingAndOtherPagesWithItsOwn) {
    auto callPage = muteNode("document web", "Meeting", {muteNode("push button", "Mute")});
    callPage->address = "https://meet.google.com/abc-defg-hij";
    auto otherPage = muteNode("document web", "News", {muteNode("push button", "Mute")});
    otherPage->address = "https://news.example.org/";
    window->children = {otherPage, callPage};
    EXPECT_EQ(reader(Family::browser).look(),
              (CallMuteReader::Look{false, "found push button \"Mute\" on meet.google.com (5 elements, 0 ms)"}));

    callPage->address = "https://meet.google.com.evil.example/";
    EXPECT_EQ(reader(Family::browser).look().note, "no mute button found (5 elements, 0 ms, no call page)");
}

TEST_F(CallMuteReaderTest, AnUnknownMicrophoneWordingIsToldOnceInsteadOfTheNotFoundNote) {
    auto page = muteNode("document web", "Meeting", {muteNode("push button", "Micro aus (Ctrl + D)")});
    page->address = "https://meet.google.com/abc";
    window->children = {page};
    auto mute = reader(Family::browser);
    EXPECT_EQ(mute.look().note, "the microphone button reads \"Micro aus (Ctrl + D)\", wording not known yet");
    clock->advance(1);
    EXPECT_EQ(mute.look().note,
              "no mute button found (3 elements, 0 ms, call page meet.google.com, buttons \"Micro "
              "aus (Ctrl + D)\")");
    clock->advance(2);
    EXPECT_EQ(mute.look().note, std::nullopt);
}

TEST_F(CallMuteReaderTest, ASearchStopsAtItsCapAndAtItsDeadline) {
    std::vector<std::shared_ptr<MuteNode>> crowd(CallMuteReader::kMostTaken, muteNode("label"));
    crowd.push_back(muteNode("push button", "Mute"));
    window->children = crowd;
    EXPECT_EQ(reader().look().note, "no mute button found (8000 elements, 0 ms)");
}

TEST_F(CallMuteReaderTest, ASearchCutShortByItsTimeGoesOnAtTheNextLookFromWhereItStopped) {
    window->children.assign(30, muteNode("label"));
    window->children.push_back(muteNode("push button", "Mute"));
    tree.cost = 0.1;
    auto mute = reader();
    // 15 questions fit into one look's 1.5 s; the button is the 32nd element, asked twice (its
    // outline, then its label).
    EXPECT_EQ(mute.look(), CallMuteReader::Look{});
    EXPECT_EQ(tree.questions, 15);
    EXPECT_EQ(mute.look(), CallMuteReader::Look{});
    EXPECT_EQ(tree.questions, 30) << "the second look starts where the first stopped";
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{false, "found push button \"Mute\" (32 elements, 3300 ms)"}));
    EXPECT_EQ(tree.questions, 33);
    EXPECT_EQ(mute.look().muted, false);

    // A walk that ends without a hit fails once, with the whole walk's counts, and backs off.
    window->children.assign(20, muteNode("label"));
    auto none = reader();
    tree.questions = 0;
    EXPECT_EQ(none.look(), CallMuteReader::Look{});
    EXPECT_EQ(none.look().note, "no mute button found (21 elements, 2100 ms)");
    EXPECT_EQ(none.backoff(), 2);
    const int asked = tree.questions;
    EXPECT_EQ(none.look(), CallMuteReader::Look{});
    EXPECT_EQ(tree.questions, asked) << "the back-off holds the next walk";
}

TEST_F(CallMuteReaderTest, ATreeTheApplicationRebuiltIsAskedAfreshAndItsNewButtonReadAtOnce) {
    // As Chromium does at times during a call: the page's window is replaced by a new one whose
    // button has the new label, and the old button stops answering; nothing of it is announced,
    // so what the bus library remembers still shows the old window.
    tree.remembers = true;
    auto button = muteNode("push button", "Mute microphone");
    window->children = {muteNode("document web", "Call", {button})};
    auto mute = reader(Family::browser);
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{false, "found push button \"Mute microphone\" (3 elements, 0 ms)"}));
    const struct {
        const char* what;
        bool rebuild;  // else the held button keeps its place and only its label changes
        const char* label;
        bool muted;
    } changes[] = {{"a pressed button relabelled in place", false, "Unmute microphone", true},
                   {"the window rebuilt around a new button", true, "Mute microphone", false},
                   {"rebuilt again", true, "Unmute microphone", true},
                   {"relabelled in place again", false, "Mute microphone", false}};
    std::vector<std::shared_ptr<MuteNode>> gone;  // kept, so that no new element takes an old one's address
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        if (change.rebuild) {
            gone.insert(gone.end(), {button, window});
            tree.silent.insert(button.get());
            tree.silent.insert(window.get());
            button = muteNode("push button", change.label);
            window = muteNode("frame", "Call", {muteNode("document web", "Call", {button})});
            tree.application->children = {window};
        } else {
            button->title = change.label;
        }
        clock->advance(CallMuteWatcher::kLookPeriod);
        // Read at the first look after the change, with no note: the button was found before.
        EXPECT_EQ(mute.look(), (CallMuteReader::Look{change.muted, std::nullopt}));
        EXPECT_EQ(mute.look(), (CallMuteReader::Look{change.muted, std::nullopt})) << "and it stays found";
    }
}

TEST_F(CallMuteReaderTest, AWalkThatElementsDidNotAnswerIsTriedAgainEachSecondWithoutBackingOff) {
    auto button = muteNode("push button", "Mute");
    window->children = {button};
    tree.silent.insert(window.get());
    auto mute = reader();
    EXPECT_EQ(mute.look().note, "no mute button found (1 elements, 0 ms)");
    for (int failure = 2; failure <= 6; ++failure) {
        SCOPED_TRACE(failure);
        clock->advance(CallMuteReader::kRetryUnanswered - 0.01);
        const int asked = tree.questions;
        EXPECT_EQ(mute.look(), CallMuteReader::Look{});
        EXPECT_EQ(tree.questions, asked) << "not before the second is over";
        clock->advance(0.01);
        EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << "the failure is told once";
        EXPECT_EQ(tree.questions, asked + 1);
        EXPECT_EQ(mute.backoff(), 1) << "an unanswered walk proves nothing";
    }
    tree.silent.clear();
    clock->advance(CallMuteReader::kRetryUnanswered);
    EXPECT_EQ(mute.look(), (CallMuteReader::Look{false, "found push button \"Mute\" (2 elements, 0 ms)"}));

    // A walk that every element answered still backs off as before.
    button->title = "Share";
    for (int i = 1; i < CallMuteReader::kUnansweredReads; ++i) EXPECT_EQ(mute.look(), CallMuteReader::Look{}) << i;
    EXPECT_EQ(mute.look().note, "no mute button found (2 elements, 0 ms)");
    EXPECT_EQ(mute.backoff(), 2);
}

TEST(CallMuteGateTest, InputsLeaveASecondAfterTheyCameJudgedByWhenTheyArrived) {
    auto clock = std::make_shared<test::ManualClock>();
    const AnalyzerFormat format{16000, 1, AnalyzerFormat::Sample::int16};
    const auto sound = AnalyzerInput::fromFloats(format, std::vector<float>(160, 0.5F)).startingAt(7.0);
    CallMuteGate gate(clock);
    AnalyzerStream source;
    const auto output = gate.silencing(source);
    auto feed = [&](int64_t count) {
        source.push(sound);
        ASSERT_TRUE(test::waitUntil([&] { return gate.arrivals() == count; }));
    };
    const Date start = clock->date();
    gate.observeButton(false, start, start);
    feed(1);  // heard at 0, before the mute
    clock->advance(0.5);
    gate.observeButton(true, clock->date(), start);  // the stretch opens at the previous look, 0
    feed(2);                                         // heard at 0.5, muted
    clock->advance(0.49);
    feed(3);  // 0.99 s after the first: all held
    EXPECT_EQ(output.size(), 0U);
    clock->advance(0.01);
    gate.observeButton(false, clock->date(), start);  // the stretch ends at 1.0
    feed(4);                                          // exactly 1 s after the first: the first leaves
    ASSERT_EQ(output.size(), 1U);
    clock->advance(2);
    feed(5);
    source.finish();
    std::vector<AnalyzerInput> out;
    while (auto input = output.pop()) out.push_back(*input);
    ASSERT_EQ(out.size(), 5U);
    const std::vector<bool> silent = {true, true, true, false, false};  // heard at 0, 0.5, 0.99, 1.0, 3.0
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].level() == 0, silent[i]) << i;
        EXPECT_EQ(out[i].frames, 160);
        EXPECT_EQ(out[i].start, 7.0);
    }
    EXPECT_GT(sound.level(), 0.4F) << "the shared buffer itself is never zeroed";
}

// While sound comes, what is due leaves with the next arrival; a source that stopped delivering
// has its last buffers let out by themselves a little after their hold.
TEST(CallMuteGateTest, ASourceThatStopsDeliveringHasItsHeldBuffersLetOutAfterTheirHold) {
    auto clock = std::make_shared<test::ManualClock>();
    const AnalyzerFormat format{16000, 1, AnalyzerFormat::Sample::int16};
    const auto sound = AnalyzerInput::fromFloats(format, std::vector<float>(160, 0.5F));
    CallMuteGate gate(clock);
    AnalyzerStream source;
    const auto output = gate.silencing(source);
    source.push(sound);
    ASSERT_TRUE(test::waitUntil([&] { return gate.arrivals() == 1; }));
    EXPECT_EQ(output.size(), 0U);
    clock->advance(CallMuteGate::kHold + CallMuteGate::kLateRelease);
    EXPECT_TRUE(test::waitUntil([&] { return output.size() == 1; }));
    EXPECT_FALSE(output.isFinished());
}

// A stop reaches a worker that sleeps on a stream until sound comes, at once: no wait on a clock.
TEST(AudioWorkerTest, AStopWakesTheStreamItsBodySleepsOn) {
    auto clock = std::make_shared<test::ManualClock>();
    AnalyzerStream source;
    AudioWorker worker(clock, "wake-test", [&](AudioWorker& self) {
        self.onStop([source] { source.wake(); });
        while (!self.stopRequested()) source.popFor(std::chrono::seconds(30));
    });
    worker.requestStop();
    EXPECT_TRUE(test::waitUntil([&] { return worker.ended(); }));
    worker.join();
    // Asked for after the stop, the wake comes at once.
    bool woken = false;
    worker.onStop([&] { woken = true; });
    EXPECT_TRUE(woken);
}

TEST(CallMuteGateTest, EitherTimelineMutesAndTheConsumerStoppingEndsTheGating) {
    auto clock = std::make_shared<test::ManualClock>();
    CallMuteGate gate(clock);
    const Date start = clock->date();
    gate.observeOffMicrophone(false, start, start);
    clock->advance(1);
    gate.observeOffMicrophone(true, clock->date(), start);
    EXPECT_TRUE(gate.isMuted(start.addingSeconds(0.5)));
    EXPECT_FALSE(gate.timeline().isMuted());

    AnalyzerStream source;
    const auto output = gate.silencing(source);
    output.cancel();
    EXPECT_TRUE(test::waitUntil([&] { return source.isCancelled(); }));
}

class CallMuteWatcherTest : public ::testing::Test {
protected:
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    AccessibilityThread thread{"mute-test-atspi"};
    std::shared_ptr<MuteFakeTree> tree = std::make_shared<MuteFakeTree>(clock);
    std::shared_ptr<MuteNode> button = muteNode("push button", "Mute myself");
    std::mutex linesLock;
    std::vector<std::string> lines;
    std::optional<bool> onMicrophone = true;

    CallMuteWatcher::Services services() {
        return {clock, &thread, tree,
                [](pid_t pid, const std::string& appId) { return pid == 4242 && appId == "fakecall"; },
                [this](const std::string&) {
                    std::lock_guard lock(linesLock);
                    return onMicrophone;
                }};
    }
    CallMuteWatcher::Log log() {
        return [this](const std::string& line) {
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        };
    }
    bool logged(const std::vector<std::string>& expected) {
        return test::waitUntil([&] {
            std::lock_guard lock(linesLock);
            return lines == expected;
        });
    }
    void setTitle(std::string title) {
        thread.run([&] { button->title = title; }).wait();
    }
    OngoingCall call(bool byHand) { return {"fakecall", "Fake Call", clock->date(), std::nullopt, byHand}; }
};

TEST_F(CallMuteWatcherTest, LogsEachChangeOnceAndWritesTheTimeline) {
    tree->application->children = {muteNode("frame", "Call", {button})};
    CallMuteWatcher watcher(services(), log());
    watcher.start(call(false));
    ASSERT_TRUE(logged({"mute: found push button \"Mute myself\" (2 elements, 0 ms)", "you: unmuted"}));
    setTitle("Unmute myself");
    for (int i = 0; i < 3; ++i) clock->advance(CallMuteWatcher::kLookPeriod);
    ASSERT_TRUE(logged({"mute: found push button \"Mute myself\" (2 elements, 0 ms)", "you: unmuted", "you: muted"}));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.gate()->timeline().isMuted(); }));
    watcher.stop();
    EXPECT_TRUE(watcher.gate()->timeline().isMuted()) << "stopping leaves the gate as it was";
}

TEST_F(CallMuteWatcherTest, AnApplicationObjectWithoutWindowsIsLookedUpAgain) {
    // As a browser does when its accessibility comes on: the object first found shows no window,
    // and a new one with the page's controls takes its place on the bus.
    CallMuteWatcher watcher(services(), log());
    watcher.start(call(false));
    ASSERT_TRUE(logged({"mute: no mute button found (0 elements, 0 ms)"}));
    EXPECT_TRUE(watcher.gate()->buttonUnseen()) << "the card says the mute cannot be seen";
    thread
        .run([&] {
            tree->application = muteNode("application");
            tree->application->children = {muteNode("frame", "Call", {button})};
        })
        .wait();
    setTitle("Unmute myself");
    ASSERT_TRUE(test::waitUntil([&] {
        clock->advance(CallMuteWatcher::kLookPeriod);
        return watcher.gate()->timeline().isMuted();
    }));
    EXPECT_TRUE(logged({"mute: no mute button found (0 elements, 0 ms)",
                        "mute: found push button \"Unmute myself\" (2 elements, 0 ms)", "you: muted"}));
    EXPECT_FALSE(watcher.gate()->buttonUnseen());
    watcher.stop();
}

TEST_F(CallMuteWatcherTest, WithoutTheAccessibilityBusOneLineAndTheMicrophoneWatchAlone) {
    tree->busAnswers = false;
    onMicrophone = false;
    CallMuteWatcher watcher(services(), log());
    watcher.start(call(true));
    const std::string blind = "mute: can't see the call's mute button without the accessibility bus";
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(linesLock);
        return lines.size() == 2;
    }));
    {
        std::lock_guard lock(linesLock);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), blind), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "you: the app is off the microphone"), 1);
        lines.clear();
        onMicrophone = true;
    }
    clock->advance(CallMuteWatcher::kMicrophonePeriod);
    ASSERT_TRUE(logged({"you: the app took the microphone"}));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.gate()->buttonUnseen(); }));
    EXPECT_TRUE(watcher.gate()->isMuted(clock->date().addingSeconds(-0.25)));
    EXPECT_FALSE(watcher.gate()->isMuted(clock->date()));
}

TEST(AccessibleRoleTest, TheBusRolesTakeTheReadersNames) {
    const struct {
        const char* bus;
        bool popup;
        const char* reader;
    } cases[] = {{"push button", false, "push button"},
                 {"toggle button", false, "push button"},
                 {"push button", true, "push button menu"},
                 {"push button menu", false, "push button menu"},
                 {"check box", false, "check box"},
                 {"check menu item", false, "menu item"},
                 {"menu item", false, "menu item"},
                 {"radio button", false, "radio button"},
                 {"combo box", false, "combo box"},
                 {"document web", false, "document web"},
                 {"label", false, "label"}};
    for (const auto& c : cases) EXPECT_EQ(readerRole(c.bus, c.popup), c.reader) << c.bus;
}

TEST(AccessibilityThreadTest, RunsPostedTasksInOrderOnItsNamedThread) {
    AccessibilityThread thread("mute-order");
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) thread.post([&order, i] { order.push_back(i); });
    auto name = thread.run([&] {
        char buffer[16] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        EXPECT_TRUE(thread.isCurrent());
        return std::string(buffer);
    });
    EXPECT_EQ(name.get(), "mute-order");
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(thread.isCurrent());
}

}  // namespace
}  // namespace corvane
