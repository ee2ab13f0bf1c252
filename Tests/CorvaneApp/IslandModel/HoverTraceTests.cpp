#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/ShellRules/OwnerLogs.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// "^ *[0-9]+\.[0-9]{2}  \S": right-aligned seconds with two decimals, two blanks, then the text.
bool hasLineForm(const std::string& line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
    if (i == digits || i + 5 >= line.size() || line[i] != '.') return false;
    if (!std::isdigit(static_cast<unsigned char>(line[i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(line[i + 2])))
        return false;
    return line[i + 3] == ' ' && line[i + 4] == ' ' && !std::isspace(static_cast<unsigned char>(line[i + 5]));
}

class HoverTraceTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        home.setEnv("CORVANE_DEBUG", std::nullopt);
        DefaultsStore::resetStandard();
        OwnerLogs::gate = true;
    }
    void TearDown() override { DefaultsStore::resetStandard(); }
};

TEST_F(HoverTraceTest, NoMessageRunsWhileOffAndTheKeyIsReadAtEachEvent) {
    int built = 0;
    HoverTrace::note([&] {
        ++built;
        return std::string("not written");
    });
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(std::filesystem::exists(HoverTrace::file()));

    DefaultsStore::standard().set("HoverTrace", true);
    HoverTrace::note([&] {
        ++built;
        return std::string("now on");
    });
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(std::filesystem::exists(HoverTrace::file()));

    DefaultsStore::standard().set("HoverTrace", false);
    HoverTrace::note([&] {
        ++built;
        return std::string("off again");
    });
    EXPECT_EQ(built, 1);
    const std::string contents = test::readFile(HoverTrace::file());
    EXPECT_NE(contents.find("now on"), std::string::npos);
    EXPECT_EQ(contents.find("off again"), std::string::npos);
}

TEST_F(HoverTraceTest, DebugVariableOwnerOnlyFileAndLineForm) {
    home.setEnv("CORVANE_DEBUG", "");
    EXPECT_TRUE(HoverTrace::isEnabled()) << "an empty value counts";
    HoverTrace::note([] { return std::string("background cursor enabled"); });
    HoverTrace::note([] { return std::string("tab → home"); });

    EXPECT_EQ(test::modeOf(HoverTrace::file()), 0600u);
    EXPECT_EQ(test::modeOf(HoverTrace::file().parent_path()), 0700u);
    std::istringstream lines(test::readFile(HoverTrace::file()));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(hasLineForm(line));
        ++count;
    }
    EXPECT_EQ(count, 2);
}

TEST_F(HoverTraceTest, ClosedGateWritesNothing) {
    home.setEnv("CORVANE_DEBUG", "1");
    OwnerLogs::gate = false;
    bool built = false;
    HoverTrace::note([&] {
        built = true;
        return std::string("x");
    });
    EXPECT_FALSE(built);
    EXPECT_FALSE(std::filesystem::exists(HoverTrace::file()));
    OwnerLogs::gate = true;
}

}  // namespace
}  // namespace corvane
