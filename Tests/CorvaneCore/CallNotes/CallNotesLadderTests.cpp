/*
 * Checks what happens when a piece of the notes cannot be written. The ladder picks the next step
 * for a failure, spending a small budget of extra attempts that one object carries through the
 * run, and the coverage collects the time stretches that stayed without notes.
 */
#include <gtest/gtest.h>

#include "CallNotes/CallNotesLadder.hpp"

namespace corvane {
namespace laddertests {

using Failure = CallNotesLadder::Failure;
using Step = CallNotesLadder::Step;

TEST(CallNotesLadder, Rows) {
    struct Case {
        const char* name;
        int64_t extras;
        Failure failure;
        int64_t splits;
        bool retried;
        bool canHalve;
        Step step;
        int64_t left;
    };
    // Halving is free but limited by depth: a text that is too long may halve at 2 splits and not
    // at 3, a refused one at 1 and not at 2. Repeating and falling back to plain text cost one
    // extra each. A garbled answer is repeated once, then halved, then tried as plain text; a
    // language failure gives up at once.
    const std::vector<Case> cases = {
        {"too long halves", 2, Failure::tooLong, 2, false, true, Step::halve, 2},
        {"too long deep", 2, Failure::tooLong, 3, false, true, Step::giveUp, 2},
        {"too long whole", 0, Failure::tooLong, 0, false, false, Step::giveUp, 0},
        {"garbled repeats", 2, Failure::garbled, 0, false, true, Step::again, 1},
        {"garbled repeat fails", 1, Failure::garbled, 0, true, true, Step::halve, 1},
        {"garbled plain text", 1, Failure::garbled, 0, true, false, Step::plainText, 0},
        {"garbled spent", 0, Failure::garbled, 0, false, false, Step::giveUp, 0},
        {"garbled no budget halves", 0, Failure::garbled, 1, false, true, Step::halve, 0},
        {"refused halves", 2, Failure::refused, 1, false, true, Step::halve, 2},
        {"refused deep", 2, Failure::refused, 2, false, true, Step::plainText, 1},
        {"refused spent", 0, Failure::refused, 2, false, true, Step::giveUp, 0},
        {"language", 2, Failure::language, 0, false, true, Step::giveUp, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallNotesLadder ladder(c.extras);
        EXPECT_EQ(ladder.next(c.failure, c.splits, c.retried, c.canHalve), c.step);
        EXPECT_EQ(ladder.extrasLeft, c.left);
    }
    EXPECT_EQ(CallNotesLadder().extrasLeft, 2);
}

// The budget goes 2, 1, 1, 0: the repeat and the plain text are paid for, the halving between them
// is not. A fresh ladder per piece would lose this limit.
TEST(CallNotesLadder, BudgetIsSharedByTheRun) {
    CallNotesLadder ladder;
    EXPECT_EQ(ladder.next(Failure::garbled, 0, false, true), Step::again);
    EXPECT_EQ(ladder.next(Failure::garbled, 0, true, true), Step::halve);
    EXPECT_EQ(ladder.next(Failure::garbled, 0, true, false), Step::plainText);
    EXPECT_EQ(ladder.extrasLeft, 0);
    EXPECT_EQ(ladder.next(Failure::garbled, 0, true, false), Step::giveUp);
}

TEST(CallNotesCoverage, Stretches) {
    CallNotesCoverage coverage;
    // Bounds given in reverse are put in order, so 10 to 5 is kept as 5 to 10.
    coverage.failed(10, 5);
    EXPECT_EQ(coverage.stretches, (std::vector<MeetingNotes::Stretch>{{5, 10}}));
    // With nothing written in between, the next failure extends the last stretch, across the gap
    // from 10 to 12.
    coverage.failed(12, 20);
    EXPECT_EQ(coverage.stretches, (std::vector<MeetingNotes::Stretch>{{5, 20}}));
    coverage.written();
    // A written piece ends the run, so a second stretch is stored. Reading through unwritten()
    // still joins the two, as they are half a second apart; the ten-second gap before 40 is not
    // bridged.
    coverage.failed(20.5, 30);
    EXPECT_EQ(coverage.stretches.size(), 2u);
    EXPECT_EQ(coverage.unwritten(), (std::vector<MeetingNotes::Stretch>{{5, 30}}));
    coverage.written();
    coverage.failed(40, 50);
    EXPECT_EQ(coverage.unwritten().size(), 2u);
    EXPECT_TRUE(coverage.lastFailed);
}

}  // namespace laddertests
}  // namespace corvane
