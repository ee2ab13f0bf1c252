// The real application launched for the gallery, with nothing of a desktop around it.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "Support/ChildProcess.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

class GalleryLaunchTest : public IsolatedTest {
protected:
    // Corvane --state-gallery <value> in an empty environment but for the home, the pinned fonts
    // and, when asked, the offscreen platform; with `frozenAt`, under faketime's wall clock stopped
    // at that moment while the monotonic clock runs on.
    ChildRun gallery(const std::string& value, bool namesPlatform = true, const fs::path& trace = {},
                     const std::string& frozenAt = {}) {
        usePinnedFonts();
        const fs::path t = home.root();
        ChildOptions options;
        options.emptyEnvironment = true;
        options.environment = {{"HOME", t.string()},
                               {"XDG_CONFIG_HOME", (t / "c").string()},
                               {"XDG_DATA_HOME", (t / "d").string()},
                               {"XDG_CACHE_HOME", (t / "k").string()},
                               {"TZ", "UTC"},
                               {"LANG", "C.UTF-8"},
                               {"FONTCONFIG_FILE", std::getenv("FONTCONFIG_FILE")},
                               {"QT_QPA_PLATFORM", "offscreen"}};
        if (!namesPlatform) options.environment.erase("QT_QPA_PLATFORM");
        options.folder = t;
        const fs::path corvane = buildBin() / "Corvane";
        if (!trace.empty())
            return ChildProcess::run(
                "/usr/bin/strace",
                {"-f", "--seccomp-bpf", "-qq", "-o", trace.string(), "-e",
                 "trace=openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,connect", corvane.string(),
                 "--state-gallery", value},
                options, std::chrono::seconds(240));
        if (!frozenAt.empty())
            return ChildProcess::run(
                "/usr/bin/faketime",
                {"--exclude-monotonic", "-f", frozenAt, corvane.string(), "--state-gallery", value}, options,
                std::chrono::seconds(120));
        return ChildProcess::run(corvane, {"--state-gallery", value}, options, std::chrono::seconds(120));
    }
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(GalleryLaunchTest, AnExportLaunchWritesEveryStateAndOneSummaryLine) {
    const fs::path out = home.root() / "out";
    const ChildRun run = gallery(out.string());
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "");

    const std::vector<std::string> index = linesOf(readFile(out / "index.md"));
    ASSERT_GE(index.size(), 5u);
    EXPECT_EQ(index[0], "# Corvane states");
    EXPECT_EQ(index[1], "");
    EXPECT_EQ(index[2], "| # | Area | State |");
    EXPECT_EQ(index[3], "|---|---|---|");
    const size_t count = index.size() - 4;
    EXPECT_EQ(run.err, "state gallery: wrote " + std::to_string(count) + " of " + std::to_string(count) + " to " +
                           out.string() + "\n");

    const std::vector<std::string> areaOrder = {"Island",    "Agents",     "Widgets",  "Clipboard",  "Shelf",
                                                "Dictation", "Onboarding", "Settings", "Call notes", "Motion"};
    const std::regex row(R"(^\| \[([A-Z][0-9]+[a-z]?)\]\(([A-Z][0-9]+[a-z]?)\.png\) \| ([^|]+) \| (.+) \|$)");
    std::set<std::string> ids;
    size_t area = 0;
    size_t compact = 0;
    for (size_t i = 4; i < index.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(index[i], match, row)) << index[i];
        const std::string id = match[1];
        EXPECT_EQ(match[2], id);
        EXPECT_TRUE(ids.insert(id).second) << id << " twice";
        while (area < areaOrder.size() && areaOrder[area] != match[3].str()) ++area;
        ASSERT_LT(area, areaOrder.size()) << index[i] << " is out of area order";

        QImage picture;
        ASSERT_TRUE(picture.load(QString::fromStdString((out / (id + ".png")).string()), "PNG")) << id;
        EXPECT_FALSE(picture.hasAlphaChannel()) << id;
        EXPECT_EQ(picture.width() % 2, 0) << id;
        EXPECT_EQ(picture.height() % 2, 0) << id;
        for (QPoint corner : {QPoint(0, 0), QPoint(picture.width() - 1, picture.height() - 1)})
            EXPECT_EQ(picture.pixelColor(corner), QColor(41, 43, 48)) << id;
        if ((match[3].str() == "Island" || match[3].str() == "Call notes") && match[4].str().starts_with("Compact:")) {
            // The closed island: a black bar 32 points high, whose middle column is the camera
            // housing's. A name wider than the island widens the picture, so the bar's middle is
            // found along its lowest row, just above its bottom edge.
            int left = -1, right = -1;
            for (int y = picture.height() - 1; y >= 0 && left < 0; --y)
                for (int x = 0; x < picture.width(); ++x)
                    if (picture.pixelColor(x, y) == QColor(Qt::black)) {
                        if (left < 0) left = x;
                        right = x;
                    }
            ASSERT_GE(left, 0) << id;
            const int middle = (left + right) / 2;
            int black = 0;
            for (int y = 0; y < picture.height(); ++y) black += picture.pixelColor(middle, y) == QColor(Qt::black);
            EXPECT_EQ(black, 64) << id;
            ++compact;
        } else {
            // At least the state's width and the frame's margins at scale 2: 640 points for most,
            // 576 for a settings page, 568 for the drop box and 560 for the wave's settings line and
            // the dictation strip and its cards.
            const bool page =
                id.starts_with("X") || id == "I21" || id == "I23" || id == "C1" || id == "C8" || id == "C10";
            static const std::set<std::string> dropBoxes = {"S16", "S17", "S18", "S22", "S23", "S25",
                                                            "S28", "S29", "S30", "S31", "S32"};
            const bool narrow = id == "W9" || id.starts_with("T");
            // The call-notes side window is 360 points wide and the naming box 280.
            const std::string name = match[4].str();
            const int callNotes = name.starts_with("Side window:") ? 360 : name.starts_with("Box:") ? 280 : 0;
            const int points = callNotes ? callNotes : narrow ? 560 : page ? 576 : dropBoxes.contains(id) ? 568 : 640;
            EXPECT_GE(picture.width(), 2 * (points + 36)) << id;
        }
    }
    // The island area's 26 and the call-notes area's 11.
    EXPECT_EQ(compact, 37u);
    EXPECT_EQ(area, areaOrder.size() - 1) << "the last area is Motion";

    // A second export gives the same index.
    const std::string first = readFile(out / "index.md");
    ASSERT_EQ(gallery(out.string()).exitStatus, 0);
    EXPECT_EQ(readFile(out / "index.md"), first);
    // Nothing of a person's is touched: no agent settings, sessions, gates, policy or socket
    // anywhere in the home.
    const std::set<std::string> personal = {".claude",       ".codex",     ".corvane",   "policy.yaml",
                                            "sessions.json", "gates.json", "bridge.sock"};
    for (const auto& entry : fs::recursive_directory_iterator(home.root()))
        EXPECT_FALSE(personal.count(entry.path().filename().string())) << entry.path();
}

// Without any display named the export still runs, off screen.
TEST_F(GalleryLaunchTest, AnExportThatCannotWriteEndsWithStatusOneAndTheSameSummaryLine) {
    writeFile(home.root() / "plain", "x");
    const fs::path out = home.root() / "plain" / "out";
    const ChildRun run = gallery(out.string(), false);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(
        std::regex_match(run.err, std::regex("state gallery: wrote 0 of [1-9][0-9]* to " + out.string() + "\n")))
        << run.err;
}

// The first quoted path of a traced call, or empty.
std::string tracedPath(const std::string& line) {
    const size_t open = line.find('"');
    if (open == std::string::npos) return {};
    const size_t close = line.find('"', open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// What a picture says, read by OCR, in one line.
std::string readText(const fs::path& picture) {
    ChildOptions options;
    options.environment = {{"OMP_THREAD_LIMIT", "1"}};
    const ChildRun run =
        ChildProcess::run("/usr/bin/tesseract", {picture.string(), "stdout"}, options, std::chrono::seconds(60));
    std::string text = run.out;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Traced to the system calls: the export makes, renames and removes files only in its own home
// (the toolkit's runtime folder and the pinned fonts' cache aside), opens none of an agent's
// settings, a policy, the session cache or the gate log, and connects to no bridge and not to the
// system log. Its pictures
// read as the states they show.
TEST_F(GalleryLaunchTest, AnExportTouchesNothingOfThePersonsAndItsPicturesReadAsTheirStates) {
    const bool hadUsers = fs::exists("/home/you");
    const fs::path out = home.root() / "out";
    const fs::path trace = home.root() / "trace";
    const ChildRun run = gallery(out.string(), true, trace);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::string fonts = fs::path(std::getenv("FONTCONFIG_FILE")).parent_path().string();
    const std::string root = home.root().string() + "/";
    size_t calls = 0;
    std::istringstream lines(readFile(trace));
    for (std::string line; std::getline(lines, line);) {
        const std::string path = tracedPath(line);
        if (path.empty()) continue;
        ++calls;
        for (const char* personal :
             {"/.claude", "/.codex", "policy.yaml", "sessions.json", "gates.json", "bridge.sock", "/dev/log"})
            EXPECT_EQ(path.find(personal), std::string::npos) << line;
        EXPECT_FALSE(path.starts_with("/home/you")) << line;
        const bool failed = line.find(" = -1 ") != std::string::npos;
        const bool creates = line.find("mkdir") != std::string::npos || line.find("rename") != std::string::npos ||
                             line.find("unlink") != std::string::npos || line.find("O_CREAT") != std::string::npos ||
                             line.find("creat(") != std::string::npos;
        if (creates && !failed && !path.starts_with("/tmp/runtime-") && !path.starts_with(fonts)) {
            EXPECT_TRUE(path.starts_with(root)) << line;
        }
    }
    EXPECT_GT(calls, 370u) << "the trace saw the pictures written";
    EXPECT_EQ(fs::exists("/home/you"), hadUsers);

    const std::vector<std::pair<std::string, std::string>> texts = {
        {"A3", "No coding agent is connected yet"},
        {"A29", "exited before you answered"},
        {"A34", "add rate limiting to the login route"},
        {"I20a", "No widgets turned on here."},
    };
    for (const auto& [id, text] : texts) EXPECT_NE(readText(out / (id + ".png")).find(text), std::string::npos) << id;
}

// Two exports at one wall-clock moment draw the same pictures, byte for byte, wherever a state
// reads a clock, moves on a timer or stretches to a meter.
TEST_F(GalleryLaunchTest, TwoExportsAtOneMomentDrawTheSamePictures) {
    ASSERT_TRUE(fs::exists("/usr/bin/faketime")) << "scripts/bootstrap installs faketime";
    const fs::path first = home.root() / "first";
    const fs::path second = home.root() / "second";
    for (const fs::path& out : {first, second}) {
        const ChildRun run = gallery(out.string(), true, {}, "2026-03-05 10:15:00");
        ASSERT_EQ(run.exitStatus, 0) << run.err;
    }
    const std::set<std::string> areas = {"Call notes", "Dictation", "Widgets", "Settings"};
    const std::regex row(R"(^\| \[([A-Z][0-9]+[a-z]?)\]\([^)]+\) \| ([^|]+) \| .+ \|$)");
    std::map<std::string, size_t> compared;
    std::vector<std::string> differing;
    for (const std::string& line : linesOf(readFile(first / "index.md"))) {
        std::smatch match;
        if (!std::regex_match(line, match, row) || !areas.contains(match[2].str())) continue;
        const std::string picture = match[1].str() + ".png";
        ++compared[match[2].str()];
        if (readFile(first / picture) != readFile(second / picture)) differing.push_back(match[1].str());
    }
    for (const std::string& area : areas) EXPECT_GT(compared[area], 0u) << area;
    EXPECT_EQ(differing, std::vector<std::string>{});
}
