// The island's looks at its own window in process: the frame watches after moves and tab changes,
// the geometry dump, the layer probe and the frame-loop diagnostic, over the real controller with a
// clock and the panel's waits moved by hand.
#include <gtest/gtest.h>

#include <QStringList>
#include <QWindow>

#include "CorvaneApp/IslandSelfCheck/IslandSelfCheck.hpp"
#include "IslandKit/Panel/IslandPanel.hpp"
#include "IslandKit/Panel/PanelWindow.hpp"
#include "Support/Island/IslandMovesFixture.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// The moves' fixture with the self-check hearing them, as the application wires it.
class IslandSelfCheckTest : public IslandMovesTest {
protected:
    // The base SetUp runs first, then the move listener is replaced, so the change must come
    // before a test calls makeIsland. The factory is given the address of the pointer, not its
    // value, because no self-check exists yet.
    void SetUp() override {
        IslandMovesTest::SetUp();
        moveListener = IslandSelfCheck::factory(&selfCheck);
    }

    // Null until the island is made, since the factory fills it through its address. The fixture
    // does not own it, so use it only after makeIsland and not after the island is reset.
    IslandSelfCheck* selfCheck = nullptr;
};

TEST_F(IslandSelfCheckTest, TheGeometryDumpFollowsEachMoveByHalfASecondOnlyWithTheDebugSwitch) {
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        if (debug)
            home.setEnv("CORVANE_DEBUG", "");
        else
            home.setEnv("CORVANE_DEBUG", std::nullopt);
        LogCapture log;
        makeIsland();
        settle();
        // The two advances straddle the half second: 0.49 s must still give nothing, and 0.49 +
        // 0.02 = 0.51 s must give the dump.
        clock->advance(0.49);
        EXPECT_EQ(logCount(log, "notch", "geometry ["), 0u);
        clock->advance(0.02);
        EXPECT_EQ(logCount(log, "notch", "geometry [compact] screen=1920.0×1080.0 notch=185.0×24.0"), debug ? 1u : 0u);
        island->togglePanel();
        settle();
        clock->advance(2);
        EXPECT_EQ(logCount(log, "notch", "geometry [expanded]"), debug ? 1u : 0u);
        // The total is counted as well as the two kinds, so an extra dump of some other state
        // would fail here.
        EXPECT_EQ(logCount(log, "notch", "geometry ["), debug ? 2u : 0u);
        for (const auto& line : log.lines())
            if (line.message.rfind("geometry [expanded]", 0) == 0) {
                EXPECT_EQ(line.level, LogLevel::debug);
                // The origin follows from centring the panel on the screen: (1920 - 960) / 2 =
                // 480.
                EXPECT_NE(line.message.find("\n  panel origin=(480.0, 0.0) size=960.0×1080.0 topGap=0.0 level=25"),
                          std::string::npos)
                    << line.message;
            }
        // The island goes while this round's log capture still lives, and the next round builds a
        // new one under the changed environment.
        island.reset();
    }
}

TEST_F(IslandSelfCheckTest, OnlyTheNewestMovesWatchReportsAndALateProblemIsMarkedLate) {
    LogCapture log;
    makeIsland();
    settle();
    clock->advance(2);
    island->togglePanel();
    settle();
    // The expanded move gets only 0.2 s before the next move replaces its watch, so no report may
    // name it, as the last count of this part checks.
    clock->advance(0.2);
    island->togglePanel();
    settle();
    clock->advance(0.4);  // the compact move's first look has been taken with the window shown
    EXPECT_EQ(traceCount("invisible after"), 0u);
    // Hiding the window between the two looks makes the first pass and the second fail, which is
    // the case that earns the late mark.
    island->panel()->window()->hide();
    clock->advance(1);
    EXPECT_EQ(traceCount("frame \u26A0\uFE0E invisible after compact (late) shape="), 1u);
    std::size_t logged = 0;
    for (const auto& line : log.lines())
        if (line.category == "frame" && line.message.rfind("invisible after compact (late) shape=", 0) == 0) {
            EXPECT_EQ(line.level, LogLevel::error);
            ++logged;
        }
    EXPECT_EQ(logged, 1u);
    EXPECT_EQ(traceCount("after expanded"), 0u);
    // A problem seen at the first look is not reported again at the second.
    const std::size_t reported = traceCount("frame \u26A0\uFE0E");
    island->apply();  // nothing moves
    island->uiState().tab().setSelectedTab(IslandTab::agents);
    island->uiState().tab().setSelectedTab(IslandTab::home);  // the newest tab watch wins
    // The window is still hidden, so the tab watch fails at its first look and its report carries
    // no late mark. The further second then covers the second look, which must stay silent.
    clock->advance(0.61);
    EXPECT_EQ(traceCount("invisible after tab home shape="), 1u);
    EXPECT_EQ(traceCount("after tab agents"), 0u);
    clock->advance(1);
    EXPECT_EQ(traceCount("invisible after tab home (late)"), 0u);
    EXPECT_GT(traceCount("frame \u26A0\uFE0E"), reported);
}

TEST_F(IslandSelfCheckTest, AMoveLeavesTheLayerProbeInTheTraceAndAgainAfterASecondAndAHalf) {
    makeIsland();
    settle();
    EXPECT_GE(traceCount("probe(done) pixels opaque="), 1u);
    EXPECT_EQ(traceCount("probe(+1.2s) "), 0u);
    // Just past the 1.2 s named in the probe's label. The first probe needs no clock at all, only
    // the settled move.
    clock->advance(1.21);
    EXPECT_GE(traceCount("probe(+1.2s) pixels opaque="), 1u);
    const auto lines = traceLines("probe(+1.2s) ");
    ASSERT_GE(lines.size(), 2u);
    // Either outcome for the layers is accepted: the test holds the wording and the place of the
    // line, not the state of the layers.
    EXPECT_TRUE(lines[1].rfind("probe(+1.2s) layers ok, walked ", 0) == 0 ||
                lines[1].rfind("probe(+1.2s) layer L", 0) == 0)
        << lines[1];
}

TEST_F(IslandSelfCheckTest, TheFrameLoopArgumentGivesTheCycles) {
    struct Case {
        QStringList arguments;
        std::optional<int64_t> cycles;
    };
    const auto args = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* item : list) out << QString::fromUtf8(item);
        return out;
    };
    // Without the argument there is no value, and without a usable count the value is 200. A
    // following switch is not taken as a count, and "2x" is refused whole rather than read as 2.
    // Zero is passed on as it stands.
    for (const Case& c :
         {Case{args({"Corvane"}), std::nullopt}, Case{args({"Corvane", "--frame-loop"}), 200},
          Case{args({"Corvane", "--frame-loop", "2"}), 2}, Case{args({"Corvane", "--frame-loop", "0"}), 0},
          Case{args({"Corvane", "--frame-loop", "--demo"}), 200}, Case{args({"Corvane", "--frame-loop", "2x"}), 200}}) {
        SCOPED_TRACE(c.arguments.join(QStringLiteral(" ")).toStdString());
        EXPECT_EQ(IslandSelfCheck::frameLoopCycles(c.arguments), c.cycles);
    }
}

TEST_F(IslandSelfCheckTest, AFrameLoopOfZeroCyclesRunsOneWithEveryMoveSampled) {
    LogCapture log;
    makeIsland();
    settle();
    bool done = false;
    selfCheck->runFrameLoop(0, [&] { done = true; });
    EXPECT_TRUE(selfCheck->watchesEveryFrame());
    // The loop needs both the panel's waits and the clock to move, so each step settles first and
    // then advances. The limit of 400 steps gives 20 s of test time, after which a loop that never
    // ends fails the assertion below instead of hanging.
    for (int step = 0; step < 400 && !done; ++step) {
        settle();
        clock->advance(0.05);
    }
    ASSERT_TRUE(done);
    EXPECT_FALSE(selfCheck->watchesEveryFrame());
    EXPECT_EQ(logCount(log, "frame-loop", "frame loop: 0 cycles starting"), 1u);
    EXPECT_EQ(logCount(log, "frame-loop", "frame loop done: 1 cycles, 2 changes, "), 1u);
    const auto frames = traceLines("frames, widest gap ");
    // Opening and closing are sampled; a move to hidden is not.
    ASSERT_GE(frames.size(), 2u);
    EXPECT_NE(frames[0].find("ms, expanded: "), std::string::npos) << frames[0];
    const auto ends = traceLines("frame loop done: 1 cycles, 2 changes, ");
    ASSERT_EQ(ends.size(), 1u);
    // The number of problems may vary, so only the tail is compared: " problems" is 9 characters
    // with its leading space.
    EXPECT_EQ(ends[0].substr(ends[0].size() - 9), " problems");
}

}  // namespace
