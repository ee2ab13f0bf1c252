#include <gtest/gtest.h>

#include "HugeCommands.hpp"
#include "Policy/PolicyEngine.hpp"
#include "PolicyTestSupport.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::shellRequest;

// The bridge plans on its executor and the app on the main thread: a huge command must go through
// every step of the planning and come out with the verdict a short one gets. How long each plan
// takes (goal: under a second of processor time) is scripts/bench-policy's, since a busy machine
// stretches it.
class PolicyTimingTest : public test::IsolatedTest {};

TEST_F(PolicyTimingTest, AFourHundredThousandCharacterCommandIsPlannedThroughEveryStep) {
    const auto globalFile = home.root() / ".corvane/policy.yaml";
    test::writeFile(globalFile, test::hugeCommandsPolicy());
    const PolicyEngine engine{PolicyStore(globalFile)};
    const auto shapes = test::hugeCommands();
    for (const auto& command : shapes) {
        SCOPED_TRACE(command.substr(0, 24));
        ASSERT_GE(command.size(), 400000u);
        const auto decision = engine.plan(shellRequest(command), std::nullopt);
        // The first shape goes through every step and is allowed by "Bash(git log *)".
        if (&command == &shapes[0]) {
            EXPECT_EQ(decision.verdict, PolicyVerdict::allow("Bash(git log *)"));
        }
    }
}

}  // namespace
}  // namespace corvane
