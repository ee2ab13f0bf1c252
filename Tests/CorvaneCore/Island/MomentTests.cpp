/*
 * Checks the table that gives each moment its row, sound and tick, and the filter that stops a
 * moment from being announced twice in quick succession. The enums have text forms that must parse
 * back to the same value. MomentDedupe is the only part with state: it remembers when a moment was
 * last admitted and judges the next one against that time.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "Island/Moment.hpp"

namespace corvane {
namespace {

constexpr Date kStart{1767225600};

TEST(Moment, RawValuesRoundTripInDeclarationOrder) {
    ASSERT_EQ(kAllMoments.size(), 23u);
    for (std::size_t i = 0; i < kAllMoments.size(); ++i) {
        const Moment moment = kAllMoments[i];
        SCOPED_TRACE(std::string(toString(moment)));
        // Each value must equal its place in kAllMoments, starting at 0, so a moment added to the
        // enum has to go at the same place in the array.
        EXPECT_EQ(static_cast<std::size_t>(moment), i);
        EXPECT_EQ(parseMoment(toString(moment)), moment);
    }
    EXPECT_EQ(parseMoment("scrolledToEnd"), Moment::scrolledToEnd);
    EXPECT_EQ(parseMoment("ScrolledToEnd"), std::nullopt);
    EXPECT_EQ(parseMoment(""), std::nullopt);
}

TEST(Moment, TableOfRowsSoundsAndTicks) {
    struct Case {
        Moment moment;
        const char* row;
        std::optional<CorvaneSound> sound;
        std::optional<FeedbackTick> tick;
    };
    const std::optional<CorvaneSound> noSound;
    const std::optional<FeedbackTick> noTick;
    // Row labels aren't unique: pointerArrived and islandOpened share M10 but differ in their
    // tick. Each of the four sounds belongs to one moment only, and a moment may have a tick
    // without a sound, as denied does.
    const Case cases[] = {
        {Moment::gateArrived, "M1", CorvaneSound::needsYou, noTick},
        {Moment::approved, "M2", CorvaneSound::approved, FeedbackTick::firm},
        {Moment::denied, "M3", noSound, FeedbackTick::firm},
        {Moment::agentFinished, "M4", CorvaneSound::done, noTick},
        {Moment::agentFailed, "M5", CorvaneSound::wentWrong, noTick},
        {Moment::pointerArrived, "M10", noSound, FeedbackTick::light},
        {Moment::islandOpened, "M10", noSound, noTick},
        {Moment::islandClosed, "M11", noSound, noTick},
        {Moment::tabChanged, "M12", noSound, FeedbackTick::light},
        {Moment::listeningStarted, "M13", noSound, noTick},
        {Moment::listeningStopped, "M14", noSound, noTick},
        {Moment::copied, "M15", noSound, noTick},
        {Moment::pastedFromHistory, "M16", noSound, noTick},
        {Moment::fileOver, "M17", noSound, noTick},
        {Moment::fileDropped, "M18", noSound, FeedbackTick::settle},
        {Moment::dropRefused, "M19", noSound, noTick},
        {Moment::permissionNeeded, "M20", noSound, noTick},
        {Moment::permissionFixed, "M20", noSound, noTick},
        {Moment::keepAwakeOn, "M21", noSound, noTick},
        {Moment::keepAwakeStopped, "M21", noSound, noTick},
        {Moment::usageLimitClose, "M22", noSound, noTick},
        {Moment::outputSwitched, "M23", noSound, noTick},
        {Moment::scrolledToEnd, "M25", noSound, FeedbackTick::light},
    };
    // Makes a new moment fail here until it gets a line in the table. It compares only the counts,
    // so a moment listed twice in place of another would still pass.
    ASSERT_EQ(std::size(cases), kAllMoments.size());
    std::set<std::string> rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(toString(c.moment)));
        EXPECT_EQ(row(c.moment), c.row);
        EXPECT_EQ(sound(c.moment), c.sound);
        EXPECT_EQ(tick(c.moment), c.tick);
        rows.insert(std::string(row(c.moment)));
    }
    // The row numbers have a gap at M24, which no moment may use.
    EXPECT_EQ(rows.count("M24"), 0u);
}

TEST(CorvaneSound, Table) {
    struct Case {
        CorvaneSound sound;
        const char* raw;
        const char* resource;
        bool important;
        int rank;
    };
    // Importance and rank are independent: done is important with rank 1, while wentWrong ranks
    // higher at 2 and isn't important. Neither can be worked out from the other.
    const Case cases[] = {
        {CorvaneSound::needsYou, "needsYou", "CorvaneNeedsYou", true, 3},
        {CorvaneSound::done, "done", "CorvaneDone", true, 1},
        {CorvaneSound::approved, "approved", "CorvaneApproved", false, 0},
        {CorvaneSound::wentWrong, "wentWrong", "CorvaneWentWrong", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toString(c.sound), c.raw);
        EXPECT_EQ(parseCorvaneSound(c.raw), c.sound);
        EXPECT_EQ(resourceName(c.sound), c.resource);
        EXPECT_EQ(isImportant(c.sound), c.important);
        EXPECT_EQ(rank(c.sound), c.rank);
    }
    EXPECT_EQ(parseCorvaneSound("loud"), std::nullopt);
    for (FeedbackTick t : kAllFeedbackTicks) EXPECT_EQ(parseFeedbackTick(toString(t)), t);
    EXPECT_EQ(parseFeedbackTick("heavy"), std::nullopt);
}

TEST(MomentDedupe, AdmitsOncePerQuarterSecondFromTheLastAdmission) {
    struct Step {
        Moment moment;
        double at;
        bool admitted;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Refused announcements don't restart the window. After 0 is admitted and 0.2 refused, 0.3
    // passes because it is 0.3 from the admission, not 0.1 from the refusal; then 0.5 is only 0.2
    // after 0.3 and is refused. A gap of exactly 0.25 passes. When time runs backwards the moment
    // is admitted and its earlier time replaces the record, which is why 0.1 is refused after 0.
    const Case cases[] = {
        {"first announcement", {{Moment::copied, 0, true}}},
        {"counted from the last admitted",
         {{Moment::copied, 0, true},
          {Moment::copied, 0.2, false},
          {Moment::copied, 0.3, true},
          {Moment::copied, 0.5, false}}},
        {"exactly the window later", {{Moment::fileOver, 0, true}, {Moment::fileOver, 0.25, true}}},
        {"moments do not hold each other", {{Moment::approved, 0, true}, {Moment::denied, 0.1, true}}},
        {"a time before the record",
         {{Moment::copied, 1, true}, {Moment::copied, 0, true}, {Moment::copied, 0.1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each case, since copied at time 0 occurs in several of them.
        MomentDedupe dedupe;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            EXPECT_EQ(dedupe.admit(step.moment, kStart.addingSeconds(step.at)), step.admitted);
        }
    }
}

}  // namespace
}  // namespace corvane
