#include <gtest/gtest.h>

#include "SystemStats/ProcessSweep.hpp"

namespace corvane {
namespace {

const ProcessGroup kShell{ProcessGroup::Kind::program, "bash", std::nullopt, std::nullopt};
const ProcessGroup kEditor{ProcessGroup::Kind::app, "Editor", std::nullopt, std::nullopt};

ProcessRecord read(int32_t pid, int32_t parent, double own, double reaped, std::optional<double> reapedAtEnd = {},
                   double startedAt = 0, const ProcessGroup& group = kShell) {
    return {{pid, uint64_t(pid) * 10}, parent, group, ProcessCPU(own, reaped, reapedAtEnd, startedAt), false};
}

ProcessRecord unreadable(int32_t pid, int32_t parent) {
    return {{pid, uint64_t(pid) * 10}, parent, std::nullopt, ProcessRecord::Unreadable{}, false};
}

double charged(const CPUAttribution::Result& result, const ProcessGroup& group) {
    auto found = result.seconds.find(group);
    return found == result.seconds.end() ? 0 : found->second;
}

TEST(ProcessSweepTests, ReadingOrderPutsParentsFirst) {
    struct Case {
        std::vector<int32_t> pids, parents;
        std::vector<size_t> order;
    };
    const std::vector<Case> cases{
        {{10, 11, 12}, {1, 10, 11}, {0, 1, 2}},
        {{30, 10, 20, 40}, {10, 1, 10, 20}, {1, 0, 2, 3}},
        {{5, 6}, {6, 5}, {0, 1}},
        {{7, 8}, {7, 7}, {0, 1}},
        {{1, 2, 3}, {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pids));
        EXPECT_EQ(ProcessSweep::readingOrder(c.pids, c.parents), c.order);
    }
}

TEST(ProcessSweepTests, MarkFoldedFollowsEndedAncestorsToAReReadOne) {
    std::vector<ProcessRecord> records{read(1, 0, 1, 0), read(2, 1, 1, 0), read(3, 2, 1, 0), unreadable(4, 1),
                                       read(5, 9, 1, 0)};
    std::unordered_set<ProcessRecord::Identity> alive{records[0].identity};
    ProcessSweep::markFolded(records, alive, {1});
    EXPECT_FALSE(records[0].foldedIntoParent);  // alive
    EXPECT_TRUE(records[1].foldedIntoParent);   // parent 1 re-read
    EXPECT_TRUE(records[2].foldedIntoParent);   // through ended 2 up to 1
    EXPECT_FALSE(records[3].foldedIntoParent);  // not read
    EXPECT_FALSE(records[4].foldedIntoParent);  // parent not listed

    // A chain longer than 64 ended ancestors is not followed to its end.
    std::vector<ProcessRecord> chain{read(1, 0, 0, 0)};
    for (int32_t pid = 2; pid <= 70; ++pid) chain.push_back(read(pid, pid - 1, 0, 0));
    ProcessSweep::markFolded(chain, {}, {1});
    EXPECT_TRUE(chain[10].foldedIntoParent);
    EXPECT_FALSE(chain.back().foldedIntoParent);
}

TEST(ProcessSweepTests, AttributionOfLivingProcesses) {
    ProcessSweep before{100, {read(1, 0, 10.0, 0), read(2, 1, 5.0, 0, {}, 0, kEditor)}};
    ProcessSweep after{103, {read(1, 0, 10.5, 0), read(2, 1, 4.0, 0, {}, 0, kEditor)}};
    auto result = CPUAttribution::attribute(before, after);
    EXPECT_DOUBLE_EQ(result.window, 3);
    EXPECT_DOUBLE_EQ(charged(result, kShell), 0.5);
    EXPECT_EQ(result.seconds.count(kEditor), 0u);  // a counter going down charges nothing

    for (double at : {100.0, 99.0}) {
        auto none = CPUAttribution::attribute(before, ProcessSweep{at, after.records});
        EXPECT_TRUE(none.seconds.empty());
        EXPECT_EQ(none.window, 0);
    }
}

TEST(ProcessSweepTests, NewProcessesCountOnlyWhenStartedInTheWindow) {
    ProcessSweep before{100, {read(1, 0, 1, 0)}};
    ProcessSweep after{103, {read(1, 0, 1, 0), read(2, 1, 0.7, 0.2, {}, 101, kEditor), read(3, 1, 9, 0, {}, 50)}};
    auto result = CPUAttribution::attribute(before, after);
    EXPECT_DOUBLE_EQ(charged(result, kEditor), 0.9);
    EXPECT_DOUBLE_EQ(charged(result, kShell), 0);
}

TEST(ProcessSweepTests, EndedChildrenAreChargedToTheirParentOnce) {
    // The child used 2 s before the window, ended and was collected: the parent's collected time
    // rose by 3, so 1 s falls in the window, on top of the parent's own 0.5 s.
    ProcessSweep before{100, {read(1, 0, 10, 0), read(2, 1, 2, 0)}};
    ProcessSweep after{103, {read(1, 0, 10.5, 3)}};
    EXPECT_DOUBLE_EQ(charged(CPUAttribution::attribute(before, after), kShell), 1.5);

    // An unreadable child leaves the parent's collected growth out for the window.
    ProcessSweep doubtful{100, {read(1, 0, 10, 0), unreadable(2, 1)}};
    EXPECT_DOUBLE_EQ(charged(CPUAttribution::attribute(doubtful, after), kShell), 0.5);

    // Grandchild and child both ended: both credit the living grandparent.
    ProcessSweep deep{100, {read(1, 0, 10, 0), read(2, 1, 1, 0), read(3, 2, 1, 0)}};
    ProcessSweep deepAfter{103, {read(1, 0, 10, 5)}};
    EXPECT_DOUBLE_EQ(charged(CPUAttribution::attribute(deep, deepAfter), kShell), 3);

    // A child already folded into its parent in the earlier sweep earns no credit.
    ProcessSweep folded{100, {read(1, 0, 10, 0, 2), read(2, 1, 2, 0)}};
    folded.records[1].foldedIntoParent = true;
    EXPECT_DOUBLE_EQ(charged(CPUAttribution::attribute(folded, ProcessSweep{103, {read(1, 0, 10, 3)}}), kShell), 1);
}

TEST(ProcessSweepTests, RecordsWithoutGroupOrReadingAddNothing) {
    ProcessSweep before{100, {read(1, 0, 1, 0), read(2, 0, 1, 0)}};
    ProcessRecord noGroup = read(1, 0, 5, 0);
    noGroup.group.reset();
    ProcessSweep after{103, {noGroup, unreadable(2, 0)}};
    EXPECT_TRUE(CPUAttribution::attribute(before, after).seconds.empty());
}

}  // namespace
}  // namespace corvane
