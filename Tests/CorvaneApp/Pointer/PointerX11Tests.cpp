// The built Corvane on a private 1920×1080 display under a tint2 top panel, moved by xdotool: the
// pointer resting on the island, the drop catcher, and a file dragged by a small drag source.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "Support/ChildProcess.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using test::PrivateDisplay;
using test::TraceEvent;

PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

// The island's desktop with a compositor, which the widened catcher's see-through ground needs.
test::PrivateDisplay::Options pointerDesktop() {
    auto options = test::DisplayEnvironment::islandDesktop();
    options.compositor = true;
    return options;
}

[[maybe_unused]] auto* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::DisplayEnvironment(pointerDesktop(), &gDisplay, &gWhy));

// The darkest and the brightest grey inside a rectangle of a picture.
std::pair<int, int> greys(const QImage& picture, const QRect& area) {
    int darkest = 255, brightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            darkest = std::min(darkest, grey);
            brightest = std::max(brightest, grey);
        }
    return {darkest, brightest};
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class PointerProgramTest : public test::IsolatedTest, public test::TraceQuestions {
protected:
    void SetUp() override {
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        if (!gDisplay->startTopPanel()) FAIL() << gDisplay->why();
        environment = gDisplay->programEnvironment(home.root());
        environment["CORVANE_DEBUG"] = "";
        move(1500, 1000);
        test::finishSetup(home.root());
        app = test::ChildProcess::start(test::buildBin() / "Corvane", {},
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::inherit,
                                         .errors = test::ChildOutput::inherit});
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was none)"); }, 5s))
            << test::readFile(trace());
        ASSERT_TRUE(test::waitUntil([&] { return catcher().has_value(); }, 3s));
    }
    void TearDown() override {
        for (auto* child : {&locks, &player}) {
            if (!*child) continue;
            (*child)->signal(SIGTERM);
            (*child)->wait(5s);
        }
        if (source) {
            source->signal(SIGTERM);
            source->wait(5s);
        }
        if (app) {
            app->signal(SIGTERM);
            app->wait(10s);
        }
    }

    std::filesystem::path trace() const override { return home.root() / ".local/share/Corvane/hover.log"; }
    // The program's own time of the first line from the `from`th on that is the event: the seconds
    // the trace wrote before its text, counted as lineCount() counts.
    std::optional<double> secondsOf(TraceEvent event, std::size_t from = 0) const {
        std::ifstream file(trace());
        std::size_t index = 0;
        for (std::string line; std::getline(file, line);) {
            const std::size_t text = line.find("  ", line.find_first_not_of(' '));
            if (text == std::string::npos) continue;
            const std::string_view rest = std::string_view(line).substr(text + 2);
            const bool is = test::traceTextIsWhole(event) ? rest == test::traceText(event)
                                                          : rest.starts_with(test::traceText(event));
            if (index++ >= from && is) return std::atof(line.c_str());
        }
        return std::nullopt;
    }

    void move(int x, int y) { gDisplay->run("xdotool", {"mousemove", std::to_string(x), std::to_string(y)}); }
    // Moves in small steps, as a hand does, so the drag's source sees every position: the test's
    // drag source says each position its drag loop was given, and the next step waits for it.
    void glide(int fromX, int fromY, int toX, int toY, int steps = 12) {
        int atX = fromX, atY = fromY;
        for (int i = 1; i <= steps; ++i) {
            const int x = fromX + (toX - fromX) * i / steps, y = fromY + (toY - fromY) * i / steps;
            if (x == atX && y == atY) continue;
            const std::size_t from = dragging ? sourceOutput().size() : shelfDragFrom ? lineCount() : 0;
            const bool began = shelfDragFrom && has(TraceEvent::shelfDragOutBegan, *shelfDragFrom);
            move(x, y);
            atX = x, atY = y;
            if (dragging) {
                const std::string seen = "at " + std::to_string(x) + " " + std::to_string(y) + "\n";
                if (!test::waitUntil([&] { return sourceOutput().find(seen, from) != std::string::npos; }, 3s))
                    ADD_FAILURE() << "the drag source never saw " << seen << sourceOutput();
            } else if (shelfDragFrom) {
                // Corvane's own drag out of the shelf notes each position it is given once it
                // runs; before that, the step that carries the press past the drag distance is
                // seen as the drag's beginning.
                const std::string seen = std::to_string(x) + " " + std::to_string(y);
                if (!test::waitUntil(
                        [&] {
                            return has(TraceEvent::shelfDragOutAt, seen, from) ||
                                   (!began && has(TraceEvent::shelfDragOutBegan, *shelfDragFrom));
                        },
                        began ? 3s : 30s))
                    ADD_FAILURE() << "the drag out of the shelf never saw "
                                  << test::traceText(TraceEvent::shelfDragOutAt) << seen;
            }
        }
    }
    // What the test's drag source has said so far, one line each.
    const std::string& sourceOutput() {
        static const std::string none;
        return source ? source->output() : none;
    }
    bool sourceSaid(const std::string& line, std::size_t from = 0) {
        return sourceOutput().find(line + "\n", from) != std::string::npos;
    }
    // The window under the drag last answered that it takes the drop: a drop let go now lands.
    bool sourceMayDrop() {
        const std::string& said = sourceOutput();
        const std::size_t accept = said.rfind("status accept\n"), refuse = said.rfind("status refuse\n");
        return accept != std::string::npos && (refuse == std::string::npos || refuse < accept);
    }
    // Before letting go over the box: the island has seen the drag over it and the box has
    // answered the drag's source that it takes the drop.
    void expectReadyToDrop(std::size_t from = 0) {
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOver, from); }, 3s)) << test::readFile(trace());
        ASSERT_TRUE(test::waitUntil([&] { return sourceMayDrop(); }, 3s)) << sourceOutput();
    }
    // A screenshot once two in a row are the same: what was mapped has painted and what grows on
    // a spring has come to rest, neither of which anything reports.
    bool settledScreenshot(const std::filesystem::path& png) {
        QImage before;
        return test::waitUntil(
            [&] {
                if (!gDisplay->screenshot(png)) return false;
                const QImage now(QString::fromStdString(png.string()));
                const bool still = !now.isNull() && now == before;
                before = now;
                return still;
            },
            10s);
    }

    std::optional<Geometry> windowNamed(const std::string& name) const {
        const std::string info = gDisplay->run("xwininfo", {"-name", name});
        const auto field = [&](const char* label) -> std::optional<int> {
            const std::size_t at = info.find(label);
            if (at == std::string::npos) return std::nullopt;
            return std::atoi(info.c_str() + at + std::strlen(label));
        };
        const auto x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:"), w = field("Width:"),
                   h = field("Height:");
        if (!x || !y || !w || !h || info.find("IsViewable") == std::string::npos) return std::nullopt;
        return Geometry{*x, *y, *w, *h};
    }
    std::optional<Geometry> catcher() const { return windowNamed("Corvane drop catcher"); }

    // Keeps the drag at a point over the drop box until the box says it is over `target` there. The
    // box grows for its chips on a spring that reports no end, and a drag that reached the point
    // before the box's catcher grew under it is only seen there on its next move, so the pointer is
    // nudged by a pixel until the island names the target.
    bool settleOnTarget(int x, int y, const std::string& target) {
        const auto on = [&] {
            const auto targets = lines(TraceEvent::dropBoxTarget);
            const auto phases = lines(TraceEvent::dropBox);
            return !targets.empty() &&
                   targets.back() == std::string(test::traceText(TraceEvent::dropBoxTarget)) + target &&
                   !phases.empty() && phases.back().starts_with(test::traceText(TraceEvent::dropBoxOver));
        };
        for (int attempt = 0; attempt < 40; ++attempt) {
            if (test::waitUntil(on, 250ms)) return true;
            move(x, y + 1 - attempt % 2);
        }
        return false;
    }
    // Keeps the drag where it stopped until the island sees it over the drop box. A box that opened
    // under a drag after the drag's last move sees it there only on its next one, as a hand always
    // makes, so the pointer is nudged by a pixel until it does.
    bool overAfterNudges(int x, int y, std::size_t from = 0) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            if (test::waitUntil([&] { return has(TraceEvent::dropBoxOver, from); }, 250ms)) return true;
            move(x, y + 1 - attempt % 2);
        }
        return false;
    }
    // Whether the running Corvane has `library` mapped: the drop box's codecs load with the first
    // file held, never at start.
    bool appMaps(std::string_view library) const {
        return test::readFile("/proc/" + std::to_string(app->pid()) + "/maps").find(library) != std::string::npos;
    }
    void startSource(const std::vector<std::string>& arguments) {
        dragging = false;
        source = test::ChildProcess::start(
            test::buildBin() / "drag-source", arguments,
            {.environment = environment, .emptyEnvironment = true, .errors = test::ChildOutput::inherit});
        ASSERT_TRUE(test::waitUntil([&] { return windowNamed("drag source").has_value() && sourceSaid("ready"); }, 5s));
    }
    // Presses on the source and carries the drag out of it.
    void pickUp() {
        move(1600, 800);
        ASSERT_TRUE(test::waitUntil([&] { return sourceSaid("in"); }, 5s)) << sourceOutput();
        gDisplay->run("xdotool", {"mousedown", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return sourceSaid("dragging"); }, 5s)) << sourceOutput();
        dragging = true;
        glide(1600, 800, 1300, 600);
    }

    // Starts Corvane again with one more variable in its environment, then xterm full screen in
    // front of it.
    void restartBehindFullScreenXterm(const std::string& name, const std::string& value) {
        app->signal(SIGTERM);
        app->wait(10s);
        std::filesystem::remove(trace());
        environment[name] = value;
        app = test::ChildProcess::start(test::buildBin() / "Corvane", {},
                                        {.environment = environment,
                                         .emptyEnvironment = true,
                                         .output = test::ChildOutput::inherit,
                                         .errors = test::ChildOutput::inherit});
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was none)"); }, 5s));
        player = test::ChildProcess::start("/usr/bin/xterm", {"-fullscreen"},
                                           {.environment = environment,
                                            .emptyEnvironment = true,
                                            .output = test::ChildOutput::inherit,
                                            .errors = test::ChildOutput::inherit});
        ASSERT_TRUE(test::waitUntil([&] { return !gDisplay->windowsOf(player->pid()).empty(); }, 5s));
    }
    // Starts a stand-in that lists locks and waits until it serves them.
    void startLocks(const std::string& program, const std::vector<std::string>& arguments) {
        locks = test::ChildProcess::start(
            test::buildBin() / program, arguments,
            {.environment = environment, .emptyEnvironment = true, .errors = test::ChildOutput::inherit});
        ASSERT_TRUE(test::waitUntil([&] { return locks->output().find("ready") != std::string::npos; }, 5s)) << program;
    }
    // With `locks` holding an idle lock for the front xterm: the island steps aside, and comes back
    // within one repeat of the check once the lock is gone.
    void expectVideoInFrontUntilTheLockGoes() {
        // The xterm has to be mapped, made full screen and activated first: on a loaded machine
        // that alone can take seconds.
        ASSERT_TRUE(test::waitUntil(
            [&] { return has(TraceEvent::fullScreenCheck, "trusted=true full=true video=true front=xterm"); }, 20s))
            << test::readFile(trace());
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::fullScreenVideo); }, 1s));
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ hidden"); }, 5s)) << test::readFile(trace());
        locks->signal(SIGTERM);
        locks->wait(5s);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::noFullScreenVideo); }, 2500ms))
            << test::readFile(trace());
    }

    test::EnvironmentChanges environment;
    std::optional<test::ChildProcess> app, source, player, locks;
    // Whether the test's drag source holds a drag now.
    bool dragging = false;
    // While the test carries a drag out of Corvane's shelf: the trace's length at its press.
    std::optional<std::size_t> shelfDragFrom;
};

TEST_F(PointerProgramTest, TheRestingCatcherStandsOverTheIslandsCentre) {
    const auto rest = catcher();
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->x == 867 || rest->x == 868) << rest->x;
    EXPECT_EQ(rest->y, 0) << gDisplay->run("xwininfo", {"-name", "Corvane island"});
    EXPECT_EQ(rest->width, 185);
    EXPECT_EQ(rest->height, 24);
}

TEST_F(PointerProgramTest, RestingOnTheIslandOpensItAndLeavingClosesIt) {
    move(960, 12);
    ASSERT_TRUE(
        test::waitUntil([&] { return has(TraceEvent::hoverPanelEntered) || has(TraceEvent::hoverCatcherEntered); }, 3s))
        << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("peek=true"); }, 2s)) << test::readFile(trace());
    EXPECT_TRUE(applyReaches("→ expanded"));
    const auto before = lines(TraceEvent::apply).size();
    move(960, 900);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !lines(TraceEvent::hover).empty() && lines(TraceEvent::hover).back().ends_with("→ left"); }, 3s));
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("peek=false", before); }, 2s)) << test::readFile(trace());
}

// A person clicks the closed island anywhere on it: its middle, where the resting drop catcher
// stands, as much as its ends. The press reaches the island itself, which opens pinned, and the
// pointer over the middle is the island's own hover: the catcher takes neither while no drag is
// under way.
TEST_F(PointerProgramTest, AClickAnywhereOnTheClosedIslandOpensIt) {
    struct Row {
        const char* where;
        int x, y;
    };
    const Row rows[] = {
        {"the middle", 960, 12},
        {"the middle's lower edge", 960, 21},
        {"just inside the catcher's left edge", 869, 8},
        {"the right end, past the catcher", 1060, 12},
        {"the mascot", 857, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        const std::size_t from = lineCount();
        const std::size_t applied = lines(TraceEvent::apply).size();
        move(row.x, row.y);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::hoverPanelHovering, from); }, 3s))
            << test::readFile(trace());
        EXPECT_FALSE(has(TraceEvent::hoverCatcherHovering, from)) << "the catcher stood in the way";
        gDisplay->run("xdotool", {"click", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("sticky=true", applied); }, 3s))
            << test::readFile(trace());
        EXPECT_TRUE(applyReaches("→ expanded", applied));
        // Escape closes the island once it holds the keyboard, which it takes after opening.
        const std::size_t opened = lines(TraceEvent::apply).size();
        const std::size_t closing = lineCount();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                gDisplay->run("xdotool", {"key", "Escape"});
                return applyReaches("→ compact (was expanded)", opened);
            },
            5s))
            << test::readFile(trace());
        move(1500, 1000);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::kitCompactDone, closing); }, 3s));
    }
}

TEST_F(PointerProgramTest, AFileDraggedTowardTheIslandOpensTheDropBoxWhichFollowsAndLetsGo) {
    const auto file = home.root() / "photo.png";
    test::writeFile(file, "not really a picture");
    startSource({"file", file.string()});
    pickUp();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::fileInHand); }, 3s)) << test::readFile(trace());
    std::optional<Geometry> hint;
    ASSERT_TRUE(test::waitUntil([&] { return (hint = windowNamed("Corvane drag hint")).has_value(); }, 2s));
    EXPECT_TRUE(settledScreenshot(test::screensFolder() / "drag-hint-on-screen.png"));
    EXPECT_EQ(hint->y, 32);
    EXPECT_NEAR(hint->x + hint->width / 2.0, 960, 1);

    glide(1300, 600, 500, 150);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 2s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return catcher() && catcher()->width == 624; }, 2s));
    // Once the island has opened and the box's own fade is over, the open island draws the box:
    // its shelf tile dark, with its light label, where the home tab would be light.
    ASSERT_TRUE(test::waitUntil([&] { return !lines(TraceEvent::kitExpandedDone).empty(); }, 3s))
        << test::readFile(trace());
    const auto picture = test::screensFolder() / "drop-box-following.png";
    ASSERT_TRUE(settledScreenshot(picture));
    const QImage screen(QString::fromStdString(picture.string()));
    ASSERT_FALSE(screen.isNull());
    EXPECT_LT(greys(screen, QRect(700, 45, 40, 25)).second, 40) << "the shelf tile's inside";
    EXPECT_LT(greys(screen, QRect(1130, 115, 80, 17)).second, 40) << "the shelf tile's inside, where it spans the box";
    EXPECT_GT(greys(screen, QRect(830, 78, 170, 18)).second, 120) << "the tile's label";
    const auto opened = lineCount();
    glide(500, 150, 500, 420, 6);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxNone, opened); }, 2s)) << test::readFile(trace());
    const auto closed = lineCount();
    glide(500, 420, 500, 150, 6);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen, closed); }, 2s));
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLetGo); }, 2s)) << test::readFile(trace());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PointerProgramTest, AFileLetGoOverTheBoxLandsOnTheShelf) {
    const auto file = home.root() / "keep.png";
    test::writeFile(file, "mine");
    startSource({"file", file.string()});
    pickUp();
    glide(1300, 600, 960, 100);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 3s)) << test::readFile(trace());
    glide(960, 100, 965, 110, 4);
    ASSERT_NO_FATAL_FAILURE(expectReadyToDrop());
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded); }, 3s)) << test::readFile(trace());
    const auto landed = lineCount();
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxNone, landed); }, 4s));
    // The shelf took it: the landed note holds for its 1.2 s, and the file moved to the shelf. The
    // hold is read from the program's own trace times, so the test's late look does not count; a
    // loaded machine may keep the note longer, never much shorter (a coarse timer may fire 5 %
    // early, and the times have two decimals).
    const auto landedAt = secondsOf(TraceEvent::dropBoxLanded);
    const auto closedAt = secondsOf(TraceEvent::dropBoxNone, landed);
    ASSERT_TRUE(landedAt && closedAt) << test::readFile(trace());
    EXPECT_GE(*closedAt - *landedAt, 1.1) << test::readFile(trace());
    EXPECT_LT(*closedAt - *landedAt, 1.2 + 10) << test::readFile(trace());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(test::readFile(home.root() / "Corvane" / "tray" / "keep.png"), "mine");
}

// Most sources give their files only to the window that holds the drag: the box reads them there,
// by their content, and offers what suits them.
TEST_F(PointerProgramTest, DocumentsOverTheBoxAreOfferedTheirChoicesByContent) {
    const auto desk = home.root() / "desk";
    std::filesystem::create_directories(desk);
    test::writeFile(desk / "minutes.md", "# Minutes\n");
    test::writeFile(desk / "todo.md", "- call back\n");
    test::writeFile(desk / "plan.txt", "the plan\n");
    test::writeFile(desk / "scan", "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n");
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    photo.save(QString::fromStdString((desk / "photo.png").string()), "PNG");
    struct Row {
        std::vector<std::string> files;
        std::string offer;       // how the offer's details end
        std::string start = {};  // how they begin
    };
    const Row rows[] = {
        {{"minutes.md", "todo.md", "plan.txt"}, "documentPDF rtf onePDF | copyText nameInOrder"},
        // The page pictures follow Qt's writable formats on this machine; the rest is fixed.
        {{"scan"}, "textFile | smaller copyText splitPages", "pages."},
        // Every format the picture converter writes, HEIC and AVIF by libheif; no cut-out here.
        {{"photo.png"},
         "picture.jpeg picture.heic picture.webp picture.avif picture.tiff picture.gif picture.bmp "
         "onePDF | "
         "smaller copyText noLocation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offer);
        std::vector<std::string> arguments{"file"};
        for (const auto& name : row.files) arguments.push_back((desk / name).string());
        const auto before = lineCount();
        startSource(arguments);
        pickUp();
        glide(1300, 600, 960, 100);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen, before); }, 3s))
            << test::readFile(trace());
        glide(960, 100, 965, 110, 4);
        const auto offered = [&] {
            const auto offers = lines(TraceEvent::dropBoxOffer);
            const std::string start = std::string(test::traceText(TraceEvent::dropBoxOffer)) + row.start;
            return std::any_of(offers.begin(), offers.end(), [&](const std::string& line) {
                return line.size() >= start.size() + row.offer.size() && line.ends_with(row.offer) &&
                       line.starts_with(start);
            });
        };
        ASSERT_TRUE(test::waitUntil(offered, 3s)) << test::readFile(trace());
        ASSERT_TRUE(overAfterNudges(965, 110, before)) << test::readFile(trace());
        if (row.files.size() == 3 || row.files.front() == "photo.png") {
            // The island grows for the chips on a spring that reports no end: the picture waits
            // for the screen to stand still.
            EXPECT_TRUE(settledScreenshot(test::screensFolder() /
                                          (row.files.size() == 3 ? "drop-box-documents.png" : "drop-box-picture.png")));
        }
        move(500, 900);
        gDisplay->run("xdotool", {"mouseup", "1"});
        ASSERT_TRUE(
            test::waitUntil([&] { return lines(TraceEvent::dropBox).back().starts_with("drop box: none"); }, 3s))
            << test::readFile(trace());
        source->signal(SIGTERM);
        source->wait(5s);
        source.reset();
    }
}

// A drop on a choice runs it into the shelf folder: copies named in order, the originals kept, and
// nothing of the work's temporary folders left behind.
TEST_F(PointerProgramTest, DocumentsDroppedOnNameInOrderAreCopiedOntoTheShelf) {
    const auto desk = home.root() / "desk";
    const auto tray = home.root() / "Corvane" / "tray";
    std::filesystem::create_directories(desk);
    const std::map<std::string, std::string> documents{
        {"minutes.md", "# Minutes\n\nWe met.\n"}, {"todo.md", "- call back\n"}, {"plan.txt", "  the plan\n"}};
    for (const auto& [name, words] : documents) test::writeFile(desk / name, words);
    startSource({"file", (desk / "minutes.md").string(), (desk / "todo.md").string(), (desk / "plan.txt").string()});
    pickUp();
    glide(1300, 600, 960, 100);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 3s)) << test::readFile(trace());
    glide(960, 100, 965, 110, 4);
    ASSERT_TRUE(overAfterNudges(965, 110)) << test::readFile(trace());
    // The action row's second box, "Name in order".
    glide(965, 110, 1097, 275, 8);
    ASSERT_TRUE(settleOnTarget(1097, 275, "nameInOrder")) << test::readFile(trace());
    ASSERT_NO_FATAL_FAILURE(expectReadyToDrop());
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded); }, 3s)) << test::readFile(trace());
    const std::map<std::string, std::string> copies{
        {"minutes 1.md", "minutes.md"}, {"minutes 2.md", "todo.md"}, {"minutes 3.txt", "plan.txt"}};
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return std::all_of(copies.begin(), copies.end(),
                               [&](const auto& copy) { return std::filesystem::exists(tray / copy.first); });
        },
        5s));
    EXPECT_TRUE(settledScreenshot(test::screensFolder() / "drop-box-named-in-order.png"));
    for (const auto& [copy, original] : copies) {
        EXPECT_EQ(test::readFile(tray / copy), documents.at(original)) << copy;
        EXPECT_EQ(test::readFile(desk / original), documents.at(original)) << original;
    }
    for (const auto& entry : std::filesystem::directory_iterator(tray))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".corvane-work-")) << entry.path();
}

// A clip dropped on the GIF chip becomes an animated GIF in the shelf folder: a frame every tenth of
// a second, each shown that long, fitted into 480 × 480.
TEST_F(PointerProgramTest, AClipDroppedOnGifBecomesAnAnimationOnTheShelf) {
    const auto desk = home.root() / "desk";
    const auto tray = home.root() / "Corvane" / "tray";
    std::filesystem::create_directories(desk);
    const auto clip = desk / "clip.mov";
    const test::ChildRun made = test::ChildProcess::run(
        "ffmpeg",
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=4.2", "-f",
         "lavfi", "-i", "sine=duration=4.2", "-c:v", "mpeg4", "-shortest", clip.string()},
        {}, 120s);
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    startSource({"file", clip.string()});
    pickUp();
    glide(1300, 600, 960, 100);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 3s)) << test::readFile(trace());
    glide(960, 100, 965, 110, 4);
    ASSERT_TRUE(
        test::waitUntil([&] { return has(TraceEvent::dropBoxOffer, "mp4 gif soundOnly | smaller noSound"); }, 3s))
        << test::readFile(trace());
    ASSERT_TRUE(overAfterNudges(965, 110)) << test::readFile(trace());
    // The format row's middle chip.
    glide(965, 110, 960, 200, 8);
    ASSERT_TRUE(settleOnTarget(960, 200, "gif")) << test::readFile(trace());
    ASSERT_NO_FATAL_FAILURE(expectReadyToDrop());
    EXPECT_TRUE(settledScreenshot(test::screensFolder() / "drop-box-clip.png"));
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded); }, 3s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(tray / "clip.gif"); }, 120s));
    const test::ChildRun frames =
        test::ChildProcess::run("identify", {"-format", "%T %w %h\n", (tray / "clip.gif").string()}, {}, 60s);
    std::istringstream in(frames.out);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) EXPECT_EQ(line, "10 480 270");
    EXPECT_EQ(count, 42);
    for (const auto& entry : std::filesystem::directory_iterator(tray))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".corvane-work-")) << entry.path();
}

// A folder dropped on the Zip chip is the archive's single top entry, and a link inside it to the
// person's keys is stored as a link: the keys never enter the archive.
TEST_F(PointerProgramTest, AFolderDroppedOnZipIsArchivedWithItsLinksAsLinks) {
    const auto desk = home.root() / "desk";
    const auto tray = home.root() / "Corvane" / "tray";
    std::filesystem::create_directories(desk / "Plans");
    std::filesystem::create_directories(home.root() / ".ssh");
    test::writeFile(home.root() / ".ssh" / "id_ed25519", "PRIVATE KEY\n");
    test::writeFile(desk / "Plans" / "floor.txt", "floor\n");
    std::filesystem::create_directory_symlink(home.root() / ".ssh", desk / "Plans" / "keys");
    startSource({"file", (desk / "Plans").string()});
    pickUp();
    glide(1300, 600, 960, 100);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 3s)) << test::readFile(trace());
    glide(960, 100, 965, 110, 4);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOffer, "zip |"); }, 3s)) << test::readFile(trace());
    ASSERT_TRUE(overAfterNudges(965, 110)) << test::readFile(trace());
    // The one chip of the format row.
    glide(965, 110, 960, 200, 8);
    ASSERT_TRUE(settleOnTarget(960, 200, "zip")) << test::readFile(trace());
    ASSERT_NO_FATAL_FAILURE(expectReadyToDrop());
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded); }, 3s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(tray / "Plans.zip"); }, 30s));
    const test::ChildRun listed = test::ChildProcess::run("zipinfo", {(tray / "Plans.zip").string()}, {}, 30s);
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    std::istringstream in(listed.out);
    std::vector<std::string> entries;
    for (std::string line; std::getline(in, line);)
        if (line.size() > 10 && (line[0] == 'd' || line[0] == '-' || line[0] == 'l'))
            entries.push_back(line.substr(0, 1) + " " + line.substr(line.rfind(' ') + 1));
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"- Plans/floor.txt", "d Plans/", "l Plans/keys"}));
    EXPECT_EQ(test::readFile(tray / "Plans.zip").find("PRIVATE KEY"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(tray))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".corvane-work-")) << entry.path();
}

// A picture dropped on a format chip is converted into the shelf folder by the real converter: a
// PNG's WebP copy is lossless, and no temporary folder stays.
// With and without a compositor, from a drag that names its types to everyone and from an
// ordinary toolkit URL drag that names them only to the window under it.
TEST_F(PointerProgramTest, APictureDroppedOnWebPIsConvertedOntoTheShelf) {
    const auto desk = home.root() / "desk";
    const auto tray = home.root() / "Corvane" / "tray";
    std::filesystem::create_directories(desk);
    QImage photo(64, 48, QImage::Format_ARGB32);
    photo.fill(QColor(20, 120, 40, 200));
    ASSERT_TRUE(photo.save(QString::fromStdString((desk / "photo.png").string()), "PNG"));
    struct Row {
        bool compositor;
        const char* drag;
    };
    // The desktop starts with its compositor, which the other tests want back.
    struct Restore {
        bool composited = true;
        ~Restore() {
            if (!composited) gDisplay->startCompositor();
        }
    } restore;
    for (const Row& r : {Row{true, "file"}, Row{false, "file"}, Row{false, "plain-file"}, Row{true, "plain-file"}}) {
        SCOPED_TRACE(std::string(r.drag) + (r.compositor ? " composited" : " bare"));
        if (r.compositor && !restore.composited) {
            ASSERT_TRUE(gDisplay->startCompositor()) << gDisplay->why();
        }
        if (!r.compositor && restore.composited) gDisplay->stopCompositor();
        restore.composited = r.compositor;
        // The shelf's folder stays: the island keeps writing into the one it opened.
        if (std::filesystem::exists(tray))
            for (const auto& entry : std::filesystem::directory_iterator(tray))
                std::filesystem::remove_all(entry.path());
        if (source) {
            source->signal(SIGTERM);
            source->wait(5s);
        }
        const auto before = lineCount();
        startSource({r.drag, (desk / "photo.png").string()});
        pickUp();
        glide(1300, 600, 960, 100);
        glide(960, 100, 960, 10, 6);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen, before); }, 3s))
            << test::readFile(trace());
        // Where the trace stood before the drag's last move, from which its rest counts.
        auto resting = lineCount();
        glide(960, 10, 965, 110, 6);
        ASSERT_TRUE(overAfterNudges(965, 110, before)) << test::readFile(trace());
        // The box may grow under a drag that is already there, which it sees only on its next move:
        // whether the drag is over it tells once the opening island holds still.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const auto content = lines(TraceEvent::content);
                return content.empty() || content.back().starts_with("content → still");
            },
            5s))
            << test::readFile(trace());
        bool over = false;
        for (int attempt = 0; attempt < 20 && !over; ++attempt) {
            over =
                test::waitUntil([&] { return lines(TraceEvent::dropBox).back().starts_with("drop box: over"); }, 250ms);
            if (!over) {
                resting = lineCount();
                move(965, 110 + 1 - attempt % 2);
            }
        }
        ASSERT_TRUE(over) << test::readFile(trace());
        // Held still for longer than an abandoned drag is given, the drag is still over the box,
        // which has grown for its chips: the island notes that it kept the file through the rest.
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::fileInHandKeptStill, resting); }, 10s))
            << test::readFile(trace());
        const auto phases = lines(TraceEvent::dropBox);
        ASSERT_FALSE(phases.empty());
        EXPECT_TRUE(phases.back().starts_with(test::traceText(TraceEvent::dropBoxOver))) << test::readFile(trace());
        // The format row's third chip, "WEBP".
        glide(965, 110, 858, 200, 8);
        ASSERT_TRUE(settleOnTarget(858, 200, "picture.webp")) << test::readFile(trace());
        gDisplay->screenshot(test::screensFolder() / (std::string("drop-box-webp-") + r.drag +
                                                      (r.compositor ? "-composited" : "-bare") + ".png"));
        ASSERT_NO_FATAL_FAILURE(expectReadyToDrop(before));
        gDisplay->run("xdotool", {"mouseup", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded, before); }, 3s))
            << test::readFile(trace());
        ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(tray / "photo.webp"); }, 10s))
            << test::readFile(trace());
        const test::ChildRun info = test::ChildProcess::run("webpinfo", {(tray / "photo.webp").string()});
        EXPECT_NE(info.out.find("Format: Lossless"), std::string::npos) << info.out;
        EXPECT_FALSE(std::filesystem::exists(tray / "photo.png")) << "the drop was not made a copy on the shelf";
        EXPECT_TRUE(std::filesystem::exists(desk / "photo.png"));
        for (const auto& entry : std::filesystem::directory_iterator(tray))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".corvane-work-")) << entry.path();
        ASSERT_TRUE(test::waitUntil([&] { return lines(TraceEvent::dropBox).back() == "drop box: none"; }, 5s))
            << test::readFile(trace());
    }
}

// A two-page PDF dropped on "Split pages" becomes a folder of one PDF per page on the shelf.
TEST_F(PointerProgramTest, APDFDroppedOnSplitPagesLeavesOnePDFAPage) {
    const auto desk = home.root() / "desk";
    const auto tray = home.root() / "Corvane" / "tray";
    std::filesystem::create_directories(desk);
    {
        // Two empty A4 pages, written out by hand with their cross-reference table.
        const std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                               "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"};
        std::string pdf = "%PDF-1.4\n";
        std::vector<size_t> offsets;
        for (size_t i = 0; i < objects.size(); ++i) {
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const size_t xref = pdf.size();
        pdf += "xref\n0 5\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            char line[24];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            pdf += line;
        }
        pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        test::writeFile(desk / "Minutes.pdf", pdf);
    }
    for (const char* library : {"libqpdf.so", "libQt6Pdf.so", "libtesseract.so", "libheif.so"})
        EXPECT_FALSE(appMaps(library)) << library << " is loaded before any drop";
    startSource({"file", (desk / "Minutes.pdf").string()});
    pickUp();
    glide(1300, 600, 960, 100);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxOpen); }, 3s)) << test::readFile(trace());
    glide(960, 100, 965, 110, 4);
    ASSERT_TRUE(overAfterNudges(965, 110)) << test::readFile(trace());
    // The action row's third box, "Split pages".
    glide(965, 110, 1142, 280, 8);
    ASSERT_TRUE(settleOnTarget(1142, 280, "splitPages")) << test::readFile(trace());
    ASSERT_NO_FATAL_FAILURE(expectReadyToDrop());
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::dropBoxLanded); }, 3s)) << test::readFile(trace());
    const auto pages = tray / "Minutes pages";
    ASSERT_TRUE(test::waitUntil([&] { return std::filesystem::exists(pages / "Minutes page 2.pdf"); }, 10s))
        << test::readFile(trace());
    EXPECT_TRUE(std::filesystem::exists(pages / "Minutes page 1.pdf"));
    const test::ChildRun info = test::ChildProcess::run("pdfinfo", {(pages / "Minutes page 2.pdf").string()});
    EXPECT_NE(info.out.find("Pages:           1"), std::string::npos) << info.out;
    EXPECT_TRUE(appMaps("libqpdf.so"));
}

// Two selected shelf tiles dragged into Thunar: a plain drag leaves copies there and both on the
// shelf; with Shift held from the start of the drag they move there and nothing reaches the Trash.
TEST_F(PointerProgramTest, ShelfTilesDraggedIntoTheFileManagerArriveThere) {
    const auto tray = home.root() / "Corvane" / "tray";
    const auto folder = home.root() / "other";
    std::filesystem::create_directories(tray);
    std::filesystem::create_directories(folder);
    test::writeFile(tray / "a.txt", "alpha");
    test::writeFile(tray / "b.txt", "beta");
    ASSERT_TRUE(test::waitUntil(
        [&] { return !lines(TraceEvent::islandSides, "leading=idle trailing=shelfCount(count: 2)").empty(); }, 5s))
        << test::readFile(trace());
    player = test::ChildProcess::start("/usr/bin/thunar", {folder.string()},
                                       {.environment = environment,
                                        .emptyEnvironment = true,
                                        .output = test::ChildOutput::discard,
                                        .errors = test::ChildOutput::discard});
    ASSERT_TRUE(test::waitUntil([&] { return windowNamed("other - Thunar").has_value(); }, 10s));
    gDisplay->run("xdotool",
                  {"search", "--name", "other - Thunar", "windowmove", "1150", "350", "windowsize", "700", "500"});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto at = windowNamed("other - Thunar");
            return at && at->x >= 1150 && at->width >= 700;
        },
        5s));

    struct Row {
        const char* held;
        unsigned operation;
        bool stays;
    };
    for (const Row& r : {Row{nullptr, 1, true}, Row{"shift", 16, false}}) {
        SCOPED_TRACE(r.held ? r.held : "plain");
        for (const auto& each : std::filesystem::directory_iterator(folder)) std::filesystem::remove(each.path());
        const auto before = lineCount();
        const auto applied = lines(TraceEvent::apply).size();
        // Open the island on the Shelf tab, select both tiles and drag the second.
        move(962, 3);
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ expanded", applied); }, 5s))
            << test::readFile(trace());
        // The tabs answer once the panel has grown to its size, which nothing reports: click again
        // until the tab is chosen, passing by the tab beside it, as the island reopens on the last.
        bool chosen = false;
        for (int attempt = 0; attempt < 8 && !chosen; ++attempt) {
            move(695, 14);
            gDisplay->run("xdotool", {"click", "1"});
            move(735, 14);
            gDisplay->run("xdotool", {"click", "1"});
            chosen = test::waitUntil([&] { return has(TraceEvent::tabTray, before); }, 700ms);
        }
        ASSERT_TRUE(chosen) << test::readFile(trace());
        move(703, 73);
        const auto clicked = lineCount();
        gDisplay->run("xdotool", {"click", "1"});
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::shelfTilesChosen, "1", clicked); }, 3s))
            << test::readFile(trace());
        move(803, 73);
        const auto added = lineCount();
        gDisplay->run("xdotool", {"keydown", "ctrl", "click", "1", "keyup", "ctrl"});
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::shelfTilesChosen, "2", added); }, 3s))
            << test::readFile(trace());
        shelfDragFrom = lineCount();
        gDisplay->run("xdotool", {"mousedown", "1"});
        if (r.held) gDisplay->run("xdotool", {"keydown", r.held});
        glide(803, 73, 1580, 670, 30);
        glide(1580, 670, 1590, 680, 5);
        // A person lets go once the folder under the drag takes it: Thunar's answer to the drag.
        const std::string takes =
            std::string(test::traceText(TraceEvent::shelfDragOutAnswered)) + (r.operation == 16 ? "move" : "copy");
        EXPECT_TRUE(test::waitUntil(
            [&] {
                return lines(TraceEvent::shelfDragOutAnswered).size() > 0 &&
                       lines(TraceEvent::shelfDragOutAnswered).back() == takes;
            },
            5s))
            << test::readFile(trace());
        gDisplay->run("xdotool", {"mouseup", "1"});
        shelfDragFrom.reset();
        if (r.held) gDisplay->run("xdotool", {"keyup", r.held});
        const std::string ended = "2 files, operation " + std::to_string(r.operation);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::shelfDragOutEnded, ended, before); }, 8s))
            << test::readFile(trace());
        // Thunar makes each copy before it writes it: a file that exists may still be empty.
        test::waitUntil(
            [&] { return test::readFile(folder / "a.txt") == "alpha" && test::readFile(folder / "b.txt") == "beta"; },
            5s);
        EXPECT_EQ(test::readFile(folder / "a.txt"), "alpha");
        EXPECT_EQ(test::readFile(folder / "b.txt"), "beta");
        EXPECT_EQ(std::filesystem::exists(tray / "a.txt"), r.stays);
        EXPECT_EQ(std::filesystem::exists(tray / "b.txt"), r.stays);
        EXPECT_FALSE(std::filesystem::exists(home.root() / ".local/share/Trash/files/a.txt"));
        // Let the island close before the next round.
        const auto settled = lines(TraceEvent::apply).size();
        move(1500, 1000);
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was expanded)", settled); }, 5s))
            << test::readFile(trace());
    }
}

TEST_F(PointerProgramTest, AShelfTileDraggedOntoTheRailLightsItsRowAndGoesThere) {
    const auto tray = home.root() / "Corvane" / "tray";
    const auto trash = home.root() / ".local/share/Trash/files";
    const auto downloads = home.root() / "Downloads";
    std::filesystem::create_directories(tray);
    std::filesystem::create_directories(downloads);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) test::writeFile(tray / name, name);
    ASSERT_TRUE(test::waitUntil(
        [&] { return !lines(TraceEvent::islandSides, "leading=idle trailing=shelfCount(count: 3)").empty(); }, 5s))
        << test::readFile(trace());
    const auto filesIn = [](const std::filesystem::path& folder) {
        std::size_t count = 0;
        if (std::filesystem::exists(folder))
            for ([[maybe_unused]] const auto& each : std::filesystem::directory_iterator(folder)) ++count;
        return count;
    };
    // The left edges of the rail's rows on screen, beside the tiles of the open island: the rail
    // spans x 1166-1270 and y 34-169, Downloads above 98, Trash below 105. A lit row's outline
    // takes the warning colour; its edge stays clear of the dragged file's picture, which hangs
    // to the right of the pointer over the row's middle.
    const QRect trashRow(1164, 126, 8, 22), downloadsRow(1164, 55, 8, 22);
    const auto lit = [&](const QRect& row) {
        const auto picture = home.root() / "rail.png";
        if (!gDisplay->screenshot(picture)) return false;
        const QImage screen(QString::fromStdString(picture.string()));
        int warm = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                if (c.red() - c.blue() > 80) ++warm;
            }
        return warm > 10;
    };

    struct Row {
        bool compositor;
        const char* destination;
        QRect row;
        std::filesystem::path folder;
    };
    std::size_t trashed = 0, downloaded = 0;
    // The other tests want the compositor this desktop started with.
    struct Restore {
        ~Restore() { gDisplay->startCompositor(); }
    } restore;
    // Without a compositor the catcher over the rail cannot be see-through: it must still catch there.
    for (const Row& r : {Row{true, "Trash", trashRow, trash}, Row{false, "Trash", trashRow, trash},
                         Row{false, "Downloads", downloadsRow, downloads}}) {
        SCOPED_TRACE(std::string(r.destination) + (r.compositor ? " composited" : " bare"));
        if (!r.compositor) gDisplay->stopCompositor();
        const auto before = lineCount();
        // A compositor that comes or goes rebuilds the island's windows, which forget a pointer
        // resting there: it comes again until the island opens.
        bool opened = false;
        for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
            const auto applied = lines(TraceEvent::apply).size();
            move(1500, 1000);
            move(962, 3);
            opened = test::waitUntil([&] { return applyReaches("→ expanded", applied); }, 2s);
        }
        ASSERT_TRUE(opened) << test::readFile(trace());
        bool chosen = has(TraceEvent::tabTray, before);
        for (int attempt = 0; attempt < 8 && !chosen; ++attempt) {
            move(695, 14);
            gDisplay->run("xdotool", {"click", "1"});
            move(735, 14);
            gDisplay->run("xdotool", {"click", "1"});
            chosen = test::waitUntil([&] { return has(TraceEvent::tabTray, before); }, 700ms);
        }
        const auto towardTile = lineCount();
        move(703, 73);
        ASSERT_TRUE(test::waitUntil([&] { return !lit(r.row); }, 3s));
        // The press that starts the drag comes once the tile has seen the pointer over it.
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::shelfTileUnderPointer, "yes", towardTile); }, 3s))
            << test::readFile(trace());
        shelfDragFrom = lineCount();
        gDisplay->run("xdotool", {"mousedown", "1"});
        const int y = r.row.center().y();
        glide(703, 73, 1217, y, 30);
        ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::shelfDragOutBegan, before); }, 30s))
            << test::readFile(trace());
        // The catcher takes the rail when the drag begins: a drag already there is seen on its next move.
        bool shown = false;
        for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
            shown = test::waitUntil([&] { return lit(r.row); }, 250ms);
            if (!shown) move(1217 + attempt % 2, y);
        }
        gDisplay->screenshot(test::screensFolder() / (std::string("rail-lit-") + r.destination + ".png"));
        gDisplay->run("xdotool", {"mouseup", "1"});
        shelfDragFrom.reset();
        ASSERT_TRUE(shown) << test::readFile(trace());
        (r.folder == trash ? trashed : downloaded) += 1;
        ASSERT_TRUE(test::waitUntil([&] { return filesIn(trash) == trashed && filesIn(downloads) == downloaded; }, 30s))
            << test::readFile(trace());
        EXPECT_EQ(filesIn(tray), 3 - trashed - downloaded);
        // The pointer rests on the rail: once the drag's hold lets go, the island stays open.
        const auto dropped = lines(TraceEvent::apply).size();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                const auto applies = lines(TraceEvent::apply);
                return std::any_of(applies.begin() + long(std::min(dropped, applies.size())), applies.end(),
                                   [](const std::string& a) { return a.find("sticky=false") != std::string::npos; });
            },
            5s));
        const auto applies = lines(TraceEvent::apply);
        const auto released = std::find_if(applies.begin() + long(dropped), applies.end(), [](const std::string& a) {
            return a.find("sticky=false") != std::string::npos;
        });
        EXPECT_NE(released->find("→ expanded"), std::string::npos) << *released;
        const auto settled = lines(TraceEvent::apply).size();
        move(1500, 1000);
        ASSERT_TRUE(test::waitUntil([&] { return applyReaches("→ compact (was expanded)", settled); }, 5s))
            << test::readFile(trace());
    }
}

TEST_F(PointerProgramTest, TextDraggedAnywhereIsNoFileInHand) {
    startSource({"text"});
    pickUp();
    glide(1300, 600, 500, 150);
    // The island has read what the drag holds, which is when a file in hand would be noted; the
    // drag's end, which the source reports, comes after anything the drag made the island do.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const auto read = lines(TraceEvent::dragTypes);
            return std::any_of(read.begin(), read.end(),
                               [](const std::string& line) { return line.find("plain-text") != std::string::npos; });
        },
        5s))
        << test::readFile(trace());
    gDisplay->run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(test::waitUntil([&] { return sourceSaid("none") || sourceSaid("copy") || sourceSaid("move"); }, 5s))
        << sourceOutput();
    EXPECT_FALSE(has(TraceEvent::fileInHand)) << test::readFile(trace());
    EXPECT_FALSE(windowNamed("Corvane drag hint"));
    EXPECT_FALSE(has(TraceEvent::dropBoxOpen));
}

TEST_F(PointerProgramTest, AFullScreenWindowPlayingVideoInFrontHidesTheIsland) {
    test::PrivateBus systemBus;
    ASSERT_TRUE(systemBus.start()) << systemBus.why();
    ASSERT_NO_FATAL_FAILURE(restartBehindFullScreenXterm("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address()));
    ASSERT_NO_FATAL_FAILURE(startLocks("login1-stand-in", {std::to_string(player->pid())}));
    expectVideoInFrontUntilTheLockGoes();
}

TEST_F(PointerProgramTest, TheSessionManagersIdleLockOfTheFrontApplicationIsVideoInFront) {
    test::PrivateBus sessionBus;
    ASSERT_TRUE(sessionBus.start()) << sessionBus.why();
    ASSERT_NO_FATAL_FAILURE(restartBehindFullScreenXterm("DBUS_SESSION_BUS_ADDRESS", sessionBus.address()));
    ASSERT_TRUE(test::waitUntil(
        [&] { return has(TraceEvent::fullScreenCheck, "trusted=true full=true video=false front=xterm"); }, 5s))
        << test::readFile(trace());
    // A suspend lock of the front application and an idle lock of another one: neither is video in
    // front when the island reads them on its next look at the full-screen window.
    ASSERT_NO_FATAL_FAILURE(startLocks("session-manager-stand-in", {"xterm:4:0", "totem:8:0"}));
    ASSERT_TRUE(test::waitUntil([&] { return locks->output().find("asked") != std::string::npos; }, 3s));
    // A trace line that must not come cannot be awaited: its absence is read once the island asks
    // for the locks again on its next look, by when it has written what it made of the first answer.
    const auto asks = [&] {
        const std::string& said = locks->output();
        std::size_t count = 0;
        for (std::size_t at = said.find("asked"); at != std::string::npos; at = said.find("asked", at + 1)) ++count;
        return count;
    };
    const std::size_t first = asks();
    ASSERT_TRUE(test::waitUntil([&] { return asks() > first; }, 5s)) << locks->output();
    EXPECT_FALSE(has(TraceEvent::fullScreenVideo)) << test::readFile(trace());
    locks->signal(SIGTERM);
    locks->wait(5s);

    ASSERT_NO_FATAL_FAILURE(startLocks("session-manager-stand-in", {"xterm.desktop:12:0"}));
    expectVideoInFrontUntilTheLockGoes();
}

TEST_F(PointerProgramTest, WithoutTheTopPanelTheIslandWaitsAtTheTopEdge) {
    const auto start = lines(TraceEvent::apply).size();
    gDisplay->stopTopPanel();
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("rest=false", start); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::topEdgeWatching); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return !windowNamed("Corvane island"); }, 5s))
        << gDisplay->run("xwininfo", {"-name", "Corvane island"});
    EXPECT_FALSE(catcher());

    const auto away = lines(TraceEvent::apply).size();
    const auto watching = lineCount();
    move(960, 0);
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::topEdgeRevealed, watching); }, 3s))
        << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("top=true → compact", away); }, 2s))
        << test::readFile(trace());
    std::optional<Geometry> island;
    ASSERT_TRUE(test::waitUntil([&] { return (island = windowNamed("Corvane island")).has_value(); }, 3s));
    EXPECT_EQ(island->y, 0);
    // Once the island has come to its compact shape, before the pointer resting there opens it.
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::kitCompactDone, watching); }, 3s))
        << test::readFile(trace());
    gDisplay->screenshot(test::screensFolder() / "island-at-the-top-edge.png");

    const auto revealed = lines(TraceEvent::apply).size();
    move(1500, 1000);
    ASSERT_TRUE(gDisplay->startTopPanel());
    ASSERT_TRUE(test::waitUntil([&] { return applyReaches("rest=true", revealed); }, 5s)) << test::readFile(trace());
    ASSERT_TRUE(test::waitUntil([&] { return has(TraceEvent::topEdgeNotWatching, watching); }, 3s))
        << test::readFile(trace());
    ASSERT_TRUE(
        test::waitUntil([&] { return windowNamed("Corvane island").has_value() && catcher().has_value(); }, 3s));
    EXPECT_TRUE(applyReaches("→ compact", revealed));
}

TEST_F(PointerProgramTest, AStoppedMainThreadIsNotedWithItsLength) {
    app->signal(SIGSTOP);
    // The stop counts from when the kernel has stopped the program.
    const auto stopped = [&] {
        const std::string stat = test::readFile("/proc/" + std::to_string(app->pid()) + "/stat");
        const std::size_t name = stat.rfind(')');
        return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'T';
    };
    ASSERT_TRUE(test::waitUntil(stopped, 5s));
    // The test is what holds the program stopped, and the stop's length is what the program is to
    // measure: this wait is the pace of that outside stop, and a stopped program has nothing to
    // await. The one wait here that is a length of time.
    std::this_thread::sleep_for(500ms);
    app->signal(SIGCONT);
    // A busy start on a loaded machine can note a shorter stall first, so wait for the stop's own
    // line rather than taking the first one written.
    const auto longest = [&] {
        int most = 0;
        for (const std::string& line : lines(TraceEvent::mainThreadBusy))
            most = std::max(most, std::atoi(line.c_str() + 17));
        return most;
    };
    EXPECT_TRUE(test::waitUntil([&] { return longest() >= 400; }, 3s)) << "longest noted stall " << longest() << " ms\n"
                                                                       << test::readFile(trace());
}

}  // namespace
}  // namespace corvane
