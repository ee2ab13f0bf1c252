// The built Corvane on a private display with a tint2 top panel: the trace of its first move and
// the frame-loop diagnostic.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <csignal>
#include <fstream>

#include "Support/ChildProcess.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::DisplayEnvironment;
using test::PrivateDisplay;
using test::SharedDisplay;

// The display pointer is static and serves the whole suite, while each test has its own home,
// environment and child process. That way one test's trace cannot show up in another's.
class SelfChecksProgramTest : public test::IsolatedTest {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(DisplayEnvironment::islandDesktop(), false); }
    static void TearDownTestSuite() { SharedDisplay::close(display, false); }
    void SetUp() override {
        // FAIL leaves SetUp at once, before the display pointer is used below. GoogleTest then
        // skips the test body but still runs TearDown.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        program = test::buildBin() / "Corvane";
        ASSERT_TRUE(std::filesystem::exists(program)) << program;
        environment = display->programEnvironment(home.root());
        environment["CORVANE_DEBUG"] = "";
    }
    void TearDown() override {
        // There is no child when SetUp failed or the body ended before start(), so the optional is
        // checked first. SIGTERM asks the program to quit, and the wait gives it up to ten
        // seconds.
        if (app) {
            app->signal(SIGTERM);
            app->wait(10s);
        }
    }
    void start(std::vector<std::string> arguments = {}) {
        app = test::ChildProcess::start(program, arguments,
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::discard,
                                         .errors = test::ChildOutput::discard});
    }
    std::filesystem::path trace() const { return home.root() / ".local/share/Corvane/hover.log"; }
    // The texts of the trace's lines, without their time stamps.
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        std::ifstream file(trace());
        std::string line;
        while (std::getline(file, line)) {
            // Skips leading blanks, then takes the first double space as the end of the stamp: "
            // 1.25  kit → x  y" gives "kit → x  y", with later double spaces kept. A blank or
            // unstamped line finds no such gap and is dropped.
            const std::size_t text = line.find("  ", line.find_first_not_of(' '));
            if (text != std::string::npos) found.push_back(line.substr(text + 2));
        }
        return found;
    }
    // Reads the file anew on each call, so polling it sees lines as they arrive. The index fits an
    // earlier copy from lines() as long as the trace grows at its end.
    std::optional<std::size_t> firstLine(std::string_view prefix, std::size_t from = 0) const {
        const auto all = lines();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].rfind(prefix, 0) == 0) return i;
        return std::nullopt;
    }

    static inline PrivateDisplay* display = nullptr;
    std::filesystem::path program;
    test::EnvironmentChanges environment;
    std::optional<test::ChildProcess> app;
};

TEST_F(SelfChecksProgramTest, TheFirstMoveIsTracedFromItsBeginningToTheSettledWindow) {
    start();
    ASSERT_TRUE(test::waitUntil([&] { return firstLine("kit → compact done").has_value(); }, 10s))
        << test::readFile(trace());
    const auto all = lines();
    const std::size_t begins = *firstLine("kit → compact begins");
    const std::size_t done = *firstLine("kit → compact done");
    EXPECT_LT(begins, done);
    EXPECT_EQ(all[begins].rfind("kit → compact begins  kitWas=hidden  screen=", 0), 0u) << all[begins];
    // The 14 characters are the length of " notched=false" with its leading space, so this checks
    // how the line ends whatever the screen is called.
    EXPECT_EQ(all[begins].substr(all[begins].size() - 14), " notched=false") << all[begins];
    // The move takes half a second; a busy machine may finish it late, never early.
    const QRegularExpression settled(QStringLiteral(
        "^kit → compact done in (0\\.[4-9]|[12]\\.[0-9])[0-9]s  kitNow=compact  win #[0-9]+ vis=Y key=N alpha=1\\.00 "
        "lvl=25 x=480 y=0 960x1080 screen=\\S+$"));
    // The time pattern accepts 0.40s through 2.99s: 0.39s is too early and 3.00s too late.
    // Position, size, opacity and level must match exactly.
    EXPECT_TRUE(settled.match(QString::fromStdString(all[done])).hasMatch()) << all[done];
    // The probe looks at the settled panel right after the move.
    EXPECT_TRUE(test::waitUntil([&] { return firstLine("probe(done) pixels opaque=", done).has_value(); }, 5s))
        << test::readFile(trace());
}

TEST_F(SelfChecksProgramTest, TwoFrameLoopCyclesSampleTheMovesAndCountTheProblems) {
    // Two cycles must report four changes, two for each cycle. The summary may name any number of
    // problems, since their count is not what is tested here.
    start({"--frame-loop", "2"});
    ASSERT_TRUE(test::waitUntil([&] { return firstLine("frame loop done: ").has_value(); }, 90s))
        << test::readFile(trace());
    const auto all = lines();
    const std::size_t end = *firstLine("frame loop done: ");
    const auto frames = firstLine("frames, widest gap ");
    ASSERT_TRUE(frames);
    // The samples must be in the trace before the summary line, which closes the run.
    EXPECT_LT(*frames, end);
    const QRegularExpression summary(QStringLiteral("^frame loop done: 2 cycles, 4 changes, [0-9]+ problems$"));
    EXPECT_TRUE(summary.match(QString::fromStdString(all[end])).hasMatch()) << all[end];
    // Every sampled move tells the window's own paints and lists its samples as height@milliseconds.
    const QRegularExpression sampled(
        QStringLiteral("^frames, widest gap [0-9]+ms, painted [1-9][0-9]*, paint [0-9.]+ms each, widest [0-9.]+ms, "
                       "apart up to [0-9]+ms, "
                       "(compact|expanded|tab \\w+): [0-9]+·?@[0-9]+( [0-9]+·?@-?[0-9]+)*$"));
    // At least one paint is required, as "painted 0" does not match. The first sample's time
    // cannot be negative but later ones may be, so "120@0 118@-3" passes.
    EXPECT_TRUE(sampled.match(QString::fromStdString(all[*frames])).hasMatch()) << all[*frames];
}

}  // namespace
}  // namespace corvane
