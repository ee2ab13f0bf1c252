/*
 * Checks the checklist shown to a new user: noting steps, deciding whether the list is still
 * shown, ordering it and storing it as JSON. A value records its start, the finished steps, a copy
 * count and whether it was hidden, and noting a step changes it only while it is started and not
 * hidden. Times are passed in, so the fourteen-day limit is tested without waiting. Decoding is
 * strict and turns down the whole text when one part is wrong.
 */
#include <gtest/gtest.h>

#include <climits>

#include "FirstSteps/FirstSteps.hpp"

namespace corvane {
namespace {

const Date kStart{1'800'000'000};
const std::set<FirstStep> kBasic{FirstStep::copyTwice, FirstStep::dropFile};

// Each row notes a sequence of steps on a value and checks every answer and the end state.
TEST(FirstSteps, NoteCountsCopiesAndMarksStepsOnce) {
    struct Case {
        const char* name;
        FirstSteps start;
        std::vector<FirstStep> noted;
        // One answer per noted step, true when the step changed the value. A first copy answers
        // true although it finishes nothing yet.
        std::vector<bool> answers;
        std::set<FirstStep> done;
        int copies;
    };
    FirstSteps hidden = FirstSteps::startingAt(kStart);
    hidden.hidden = true;
    const Case cases[] = {
        {"first copy stays open", FirstSteps::startingAt(kStart), {FirstStep::copyTwice}, {true}, {}, 1},
        {"second copy completes, a third changes nothing",
         FirstSteps::startingAt(kStart),
         {FirstStep::copyTwice, FirstStep::copyTwice, FirstStep::copyTwice},
         {true, true, false},
         {FirstStep::copyTwice},
         2},
        {"a second drop changes nothing",
         FirstSteps::startingAt(kStart),
         {FirstStep::dropFile, FirstStep::dropFile},
         {true, false},
         {FirstStep::dropFile},
         0},
        {"never started counts nothing",
         FirstSteps{},
         {FirstStep::copyTwice, FirstStep::dictate},
         {false, false},
         {},
         0},
        {"hidden counts nothing", hidden, {FirstStep::copyTwice, FirstStep::joinMeeting}, {false, false}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Noting changes the value, so each row works on its own copy of the constant start.
        FirstSteps value = c.start;
        std::vector<bool> answers;
        for (FirstStep step : c.noted) answers.push_back(value.note(step));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(value.done, c.done);
        EXPECT_EQ(value.copies, c.copies);
    }
}

// The count comes from a file anyone may edit: the largest int stays the largest int.
TEST(FirstSteps, ACopyCountStoredAtTheLargestIntSaturates) {
    // The next copy would overflow the int, so the count stays put. The step is still marked done,
    // and that change is why the first note answers true and the second false.
    auto stored = FirstSteps::decode(R"({"startedAt":826693200,"done":[],"copies":2147483647,"hidden":false})");
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->copies, INT_MAX);
    EXPECT_TRUE(stored->note(FirstStep::copyTwice));
    EXPECT_EQ(stored->copies, INT_MAX);
    EXPECT_EQ(stored->done, std::set<FirstStep>{FirstStep::copyTwice});
    EXPECT_FALSE(stored->note(FirstStep::copyTwice));
    EXPECT_EQ(FirstSteps::decode(stored->encoded()), stored);

    // A negative count is accepted and simply counts up: one copy makes it INT_MIN + 1, still
    // under two, so the step stays open.
    auto lowest = FirstSteps::decode(R"({"startedAt":826693200,"done":[],"copies":-2147483648,"hidden":false})");
    ASSERT_TRUE(lowest.has_value());
    EXPECT_TRUE(lowest->note(FirstStep::copyTwice));
    EXPECT_EQ(lowest->copies, INT_MIN + 1);
    EXPECT_TRUE(lowest->done.empty());
}

TEST(FirstSteps, ShowsWhileStartedYoungAndSomeOfferedStepOpen) {
    FirstSteps running = FirstSteps::startingAt(kStart);
    FirstSteps basicDone = running;
    basicDone.done = {FirstStep::copyTwice, FirstStep::dropFile};
    FirstSteps hidden = running;
    hidden.hidden = true;
    const std::set<FirstStep> withDictation{FirstStep::copyTwice, FirstStep::dropFile, FirstStep::dictate};
    struct Case {
        const char* name;
        FirstSteps value;
        std::set<FirstStep> available;
        // Seconds since the start. The limit is exclusive, so the list is gone at exactly fourteen
        // days and still there one second earlier.
        double age;
        bool showing;
    };
    // Only offered steps matter for being finished. With both basic steps done the list
    // disappears, and offering dictation as well brings it back because that step is still open.
    const Case cases[] = {
        {"fresh", running, kBasic, 0, true},
        {"one second before fourteen days", running, kBasic, FirstSteps::kLastsFor - 1, true},
        {"exactly fourteen days", running, kBasic, FirstSteps::kLastsFor, false},
        {"never started", FirstSteps{}, kBasic, 0, false},
        {"hidden", hidden, kBasic, 0, false},
        {"every offered step done", basicDone, kBasic, 0, false},
        {"a further step offered brings it back", basicDone, withDictation, 0, true},
        {"nothing offered", running, {}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.isShowing(c.available, kStart.addingSeconds(c.age)), c.showing);
    }
}

TEST(FirstSteps, StepsFollowTheChecklistOrder) {
    const FirstSteps value = FirstSteps::startingAt(kStart);
    // The order in which the steps are offered has no influence, and steps that were not offered
    // are left out of the result.
    EXPECT_EQ(value.steps({FirstStep::joinMeeting, FirstStep::copyTwice, FirstStep::dropFile}),
              (std::vector<FirstStep>{FirstStep::copyTwice, FirstStep::dropFile, FirstStep::joinMeeting}));
    for (FirstStep step : kAllFirstSteps) EXPECT_EQ(parseFirstStep(toString(step)), step);
    EXPECT_EQ(parseFirstStep("copytwice"), std::nullopt);
}

TEST(FirstSteps, StoredFormCountsFrom2001AndNeedsEveryRequiredKey) {
    // Date counts seconds from 1970 and the stored form from 2001, which lie 978,307,200 seconds
    // apart. Subtracting that leaves 1000.5, so the fraction has to survive too.
    FirstSteps value = FirstSteps::startingAt(Date{978'307'200 + 1000.5});
    value.done = {FirstStep::dropFile};
    value.copies = 1;
    EXPECT_EQ(value.encoded(), R"({"copies":1,"done":["dropFile"],"hidden":false,"startedAt":1000.5})");
    EXPECT_EQ(FirstSteps::decode(value.encoded()), value);
    // A list that never started writes no startedAt at all, which is why decoding treats that key
    // alone as optional.
    EXPECT_EQ(FirstSteps{}.encoded(), R"({"copies":0,"done":[],"hidden":false})");
    EXPECT_EQ(FirstSteps::decode(FirstSteps{}.encoded()), FirstSteps{});

    // Each text has one thing wrong: a required key missing, an unknown step, a value of the wrong
    // type, a top level that isn't an object, or no JSON at all. None may yield a partly filled
    // value.
    const char* unreadable[] = {
        R"({"done":[],"copies":0})",
        R"({"done":[],"hidden":false})",
        R"({"copies":0,"hidden":false})",
        R"({"done":["dance"],"copies":0,"hidden":false})",
        R"({"done":[],"copies":1.5,"hidden":false})",
        R"({"done":[],"copies":0,"hidden":0})",
        R"({"done":[],"copies":0,"hidden":false,"startedAt":"today"})",
        R"([])",
        "not json",
    };
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FirstSteps::decode(text), std::nullopt);
    }
}

}  // namespace
}  // namespace corvane
