/*
 * Checks how HoldKeyMonitor turns modifier states and other input into presses, releases and
 * questions about interruptions. The tests play input through a fake watch, and a small recorder
 * writes each callback as a word. Comparing the whole list checks the order and also that nothing
 * more was reported. A modifier step is the complete set of flags held at that moment, so a
 * release is the set without the flag, often zero.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Dictation/HoldKeyMonitor.hpp"
#include "Support/Fakes/FakeGlobalInputWatch.hpp"

namespace corvane {
namespace {

namespace f = modifierflags;
using Other = GlobalInputWatch::Other;

// One hold key's monitor over the fake watch, writing what it reports as words.
struct Monitored {
    // Declared before the monitor, whose initializer takes it.
    test::FakeGlobalInputWatch watch;
    HoldKeyMonitor monitor{watch};
    std::vector<std::string> said;
    std::map<HoldInterruption, bool> answers;  // what onInterrupt answers; absent: true

    // Without an interrupt handler the monitor receives an empty function, which is a case of its
    // own and not a handler that answers true.
    bool start(HoldKey key, bool withInterrupt = true) {
        std::function<bool(HoldInterruption)> ask;
        if (withInterrupt)
            ask = [this](HoldInterruption kind) {
                // Written before the answer is looked up, so each question shows in the list
                // whatever the answer. True ends the hold and false lets it carry on.
                said.push_back("ask " + std::string(toString(kind)));
                auto it = answers.find(kind);
                return it == answers.end() || it->second;
            };
        return monitor.start(
            key, [this] { said.push_back("down"); }, [this] { said.push_back("up"); }, ask);
    }
};

TEST(HoldKeyMonitorTests, HoldsChordsAndInterruptions) {
    using Step = std::variant<uint64_t, Other>;
    struct Case {
        const char* what;
        HoldKey key;
        std::map<HoldInterruption, bool> answers;
        std::vector<Step> steps;
        std::vector<std::string> said;
    };
    // In the fn case control alone starts the hold and shift ends it, and going back to control
    // alone starts no second one. In the case that carries on, keyOrClick comes three times but is
    // asked once, and the release still says "up".
    const std::vector<Case> cases{
        {"a plain hold", HoldKey::control, {}, {f::control, uint64_t(0)}, {"down", "up"}},
        {"option pressed while command is down starts nothing until command goes",
         HoldKey::option,
         {},
         {f::command, f::command | f::option, f::option, uint64_t(0)},
         {"down", "up"}},
        {"caps lock is no other modifier",
         HoldKey::shift,
         {},
         {f::capsLock, f::capsLock | f::shift, f::capsLock},
         {"down", "up"}},
        {"fn holds with ctrl, shift during it interrupts",
         HoldKey::function,
         {},
         {f::control, f::control | f::shift, f::control, uint64_t(0)},
         {"down", "ask modifier"}},
        {"each kind is asked once per hold when it carries on",
         HoldKey::control,
         {{HoldInterruption::keyOrClick, false}, {HoldInterruption::scroll, false}},
         {f::control, Other::keyOrClick, Other::keyOrClick, Other::scroll, Other::keyOrClick, uint64_t(0)},
         {"down", "ask keyOrClick", "ask scroll", "up"}},
        {"a true answer ends the hold without its release",
         HoldKey::control,
         {},
         {f::control, Other::scroll, Other::keyOrClick, uint64_t(0), f::control, Other::scroll, uint64_t(0)},
         {"down", "ask scroll", "down", "ask scroll"}},
        {"nothing outside a hold", HoldKey::control, {}, {Other::keyOrClick, Other::scroll, uint64_t(0)}, {}},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so no hold or answer carries over.
        Monitored m;
        m.answers = c.answers;
        ASSERT_TRUE(m.start(c.key));
        for (const auto& step : c.steps) {
            if (const auto* flags = std::get_if<uint64_t>(&step))
                m.watch.sendModifiers(*flags);
            else
                m.watch.sendOther(std::get<Other>(step));
        }
        EXPECT_EQ(m.said, c.said) << c.what;
    }
}

TEST(HoldKeyMonitorTests, WithoutAnInterruptTheFirstCancelsAndStopForgetsTheHold) {
    Monitored m;
    ASSERT_TRUE(m.start(HoldKey::control, false));
    m.watch.sendModifiers(f::control);
    // With nobody to ask, this input ends the hold silently, so the release after it adds no "up".
    m.watch.sendOther(Other::keyOrClick);
    m.watch.sendModifiers(0);
    EXPECT_EQ(m.said, std::vector<std::string>{"down"});

    m.said.clear();
    m.watch.sendModifiers(f::control);
    // Stopping in the middle of a hold reports no release: the list keeps its single "down" and
    // isDown() goes back to false.
    m.monitor.stop();
    EXPECT_FALSE(m.watch.isRunning());
    m.watch.sendModifiers(0);
    EXPECT_EQ(m.said, std::vector<std::string>{"down"});
    EXPECT_FALSE(m.monitor.isDown());

    // A restart for another key passes through stop: one watch, the new key.
    ASSERT_TRUE(m.start(HoldKey::option));
    ASSERT_TRUE(m.start(HoldKey::shift));
    // One start each for control, option and shift.
    EXPECT_EQ(m.watch.starts, 3);
    m.said.clear();
    m.watch.sendModifiers(f::option);
    m.watch.sendModifiers(f::option | f::shift);
    EXPECT_EQ(m.said, std::vector<std::string>{});  // option then shift: a chord, never a hold
    // Once everything is released the chord is forgotten, and shift pressed alone starts a hold
    // again.
    m.watch.sendModifiers(0);
    m.watch.sendModifiers(f::shift);
    EXPECT_EQ(m.said, std::vector<std::string>{"down"});
}

// After a refusal the monitor counts as not running, and a press played into the watch reaches no
// callback.
TEST(HoldKeyMonitorTests, ARefusedWatchKeepsNothing) {
    Monitored m;
    m.watch.granted = false;
    EXPECT_FALSE(m.start(HoldKey::control));
    EXPECT_FALSE(m.monitor.isRunning());
    m.watch.sendModifiers(f::control);
    EXPECT_TRUE(m.said.empty());
}

}  // namespace
}  // namespace corvane
