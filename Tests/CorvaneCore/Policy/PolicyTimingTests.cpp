#include <gtest/gtest.h>
#include <time.h>

#include "Policy/PolicyEngine.hpp"
#include "PolicyTestSupport.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using test::shellRequest;

std::string repeated(const std::string& piece, size_t length) {
    std::string out;
    while (out.size() < length) out += piece;
    out.resize(length);
    return out;
}

// The processor time this thread has used, in seconds: what the planning itself costs, which other
// work on a loaded machine does not stretch as it stretches the time on the wall.
double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Instrumented code runs several times slower; the sanitizers still see these huge commands go
// through every step, and a plan that grows with the square of the command still overruns ten
// times the budget by far.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowdown = 10.0;
#else
constexpr double kSlowdown = 1.0;
#endif
#else
constexpr double kSlowdown = 1.0;
#endif

// The bridge plans on its executor and the app on the main thread: a huge command must not stall
// either.
class PolicyTimingTest : public test::IsolatedTest {};

TEST_F(PolicyTimingTest, AFourHundredThousandCharacterCommandIsAnsweredWithinASecond) {
    const auto globalFile = home.root() / ".corvane/policy.yaml";
    test::writeFile(globalFile, PolicyStore::globalTemplate + "  - Bash(*rm -rf /*)\n  - Bash(*a*b*c*d*)\n");
    const PolicyEngine engine{PolicyStore(globalFile)};
    const std::string shapes[] = {
        "git log " + repeated("a", 400000),
        "git log " + repeated("x ", 400000),
        repeated("git push -x ", 400000),
        repeated("curl ", 400000),
        repeated("deploy ", 400000),
        repeated("prod ", 400000),
        repeated("chmod -x ", 400000),
        repeated("git push -x curl deploy chmod -x prod rm -f git clean -x ", 400000),
        repeated("a\t \n", 400000),
    };
    for (const auto& command : shapes) {
        SCOPED_TRACE(command.substr(0, 24));
        ASSERT_GE(command.size(), 400000u);
        const double start = threadSeconds();
        const auto decision = engine.plan(shellRequest(command), std::nullopt);
        EXPECT_LT(threadSeconds() - start, 1.0 * kSlowdown);
        // The first shape goes through every step and is allowed by "Bash(git log *)".
        if (&command == &shapes[0]) {
            EXPECT_EQ(decision.verdict, PolicyVerdict::allow("Bash(git log *)"));
        }
    }
}

}  // namespace
}  // namespace corvane
