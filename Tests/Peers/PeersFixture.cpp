#include "PeersFixture.hpp"

#include <QColor>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/ScreenText.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string gInstallWhy;
std::string gNetworkWhy;
PrivateDisplay* gDisplay = nullptr;
std::string gDisplayWhy;

// The agents are installed (or found installed) while the registry can still be reached. Then the
// namespace is entered before the display starts, so that every program of the run (the display,
// Corvane, the mock, the agents) shares one namespace that reaches nothing but itself.
class PrivateNetworkEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (auto why = PeerAgents::install()) gInstallWhy = *why;
        if (auto why = enterPrivateNetwork()) gNetworkWhy = *why;
    }
};

[[maybe_unused]] auto* const gNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);
[[maybe_unused]] auto* const gDisplayEnvironment = ::testing::AddGlobalTestEnvironment(
    new DisplayEnvironment(DisplayEnvironment::islandDesktop(), &gDisplay, &gDisplayWhy));

bool isApproveGreen(const QColor& c) { return c.red() < 110 && c.green() > 170 && c.blue() > 90 && c.blue() < 170; }

}  // namespace

void PeersTest::SetUp() {
    if (!gNetworkWhy.empty()) FAIL() << "no private network namespace: " << gNetworkWhy;
    if (!gInstallWhy.empty()) FAIL() << gInstallWhy;
    if (!gDisplay) FAIL() << "the private X display did not start: " << gDisplayWhy;
    if (!gDisplay->startTopPanel()) FAIL() << gDisplay->why();
    project = home.root() / "project";
    outside = home.root() / "outside";
    fs::create_directories(project);
    fs::create_directories(outside);
    environment = gDisplay->programEnvironment(home.root());
    environment["CORVANE_DEBUG"] = "";
}

void PeersTest::TearDown() { stopCorvane(); }

void PeersTest::startCorvane() {
    const fs::path program = buildBin() / "Corvane";
    ASSERT_TRUE(fs::exists(program)) << program;
    const std::size_t before = applies().size();
    finishSetup(home.root());
    app = ChildProcess::start(program, {},
                              {.environment = environment,
                               .emptyEnvironment = true,
                               .output = ChildOutput::inherit,
                               .errors = ChildOutput::inherit});
    ASSERT_TRUE(waitUntil([&] { return applyReaches("→ compact (was none)", before); }, 5s))
        << readFile(home.root() / ".local/share/Corvane/hover.log");
}

void PeersTest::stopCorvane() {
    if (!app) return;
    app->signal(SIGTERM);
    EXPECT_TRUE(app->wait(10s).has_value()) << "Corvane did not end on SIGTERM";
    app.reset();
}

ChildRun PeersTest::setup(const std::vector<std::string>& arguments) {
    return ChildProcess::run(buildBin() / "corvane-setup", arguments,
                             {.environment = environment, .emptyEnvironment = true, .folder = project}, 20s);
}

void PeersTest::startModel(const std::string& command, int calls) {
    ASSERT_TRUE(model.start(home.root(), {.command = command, .calls = calls})) << model.why();
}

EnvironmentChanges PeersTest::claudeEnvironment() const {
    EnvironmentChanges all = environment;
    all.erase("CORVANE_DEBUG");
    for (auto& [name, value] : PeerAgents::claudeEnvironment(home.root(), model.baseUrl())) all[name] = value;
    return all;
}

EnvironmentChanges PeersTest::codexEnvironment() const {
    EnvironmentChanges all = environment;
    all.erase("CORVANE_DEBUG");
    for (auto& [name, value] : PeerAgents::codexEnvironment(home.root())) all[name] = value;
    return all;
}

std::vector<std::string> PeersTest::traceLines(std::string_view prefix) const {
    std::vector<std::string> found;
    std::ifstream file(home.root() / ".local/share/Corvane/hover.log");
    for (std::string line; std::getline(file, line);) {
        const std::size_t text = line.find("  ", line.find_first_not_of(' '));
        if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
            found.push_back(line.substr(text + 2));
    }
    return found;
}

std::vector<std::string> PeersTest::applies() const { return traceLines("apply  "); }

bool PeersTest::applyReaches(std::string_view fragment, std::size_t from) const {
    const auto all = applies();
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i].find(fragment) != std::string::npos) return true;
    return false;
}

std::optional<QRect> PeersTest::islandShape() const {
    const auto done = traceLines("kit → ");
    for (auto line = done.rbegin(); line != done.rend(); ++line) {
        const std::size_t hash = line->find("win #");
        if (line->find(" done in ") == std::string::npos || hash == std::string::npos) continue;
        const std::string info = gDisplay->run("xwininfo", {"-id", line->substr(hash + 5), "-shape"});
        const std::string label = "Window shape extents:";
        const std::size_t at = info.find(label);
        const std::size_t cornerX = info.find("Absolute upper-left X:");
        const std::size_t cornerY = info.find("Absolute upper-left Y:");
        if (at == std::string::npos || cornerX == std::string::npos || cornerY == std::string::npos)
            return std::nullopt;
        int width = 0, height = 0, x = 0, y = 0, originX = 0, originY = 0;
        if (std::sscanf(info.c_str() + at + label.size(), " %dx%d+%d+%d", &width, &height, &x, &y) != 4)
            return std::nullopt;
        std::sscanf(info.c_str() + cornerX, "Absolute upper-left X: %d", &originX);
        std::sscanf(info.c_str() + cornerY, "Absolute upper-left Y: %d", &originY);
        return QRect(originX + x, originY + y, width, height);
    }
    return std::nullopt;
}

QImage PeersTest::shot(const std::string& name) {
    const fs::path path = screensFolder() / name;
    if (!gDisplay->screenshot(path)) return {};
    return QImage(QString::fromStdString(path.string()));
}

QImage PeersTest::settledShot(const std::string& name) {
    // The island is still once its last move has ended ("kit → … done" is the newest of its
    // moves), its open content has landed ("content → still" the newest of the content's lines:
    // while it comes in it is a shrunken picture of itself), and two reads of the window's shape
    // in a row agree, the shape being set as the move's last frame is drawn.
    std::optional<QRect> before;
    waitUntil(
        [&] {
            const auto moves = traceLines("kit → ");
            const auto content = traceLines("content → ");
            const bool ended = !moves.empty() && moves.back().find(" done in ") != std::string::npos &&
                               (content.empty() || content.back().rfind("content → still", 0) == 0);
            const auto now = ended ? islandShape() : std::nullopt;
            const bool still = now && before && *now == *before;
            before = now;
            return still;
        },
        5s);
    return shot(name);
}

std::optional<QRect> PeersTest::approveButton(const QImage& image) const {
    const auto shape = islandShape();
    if (image.isNull() || !shape) return std::nullopt;
    QRect found;
    int count = 0;
    for (int y = std::max(0, shape->top()); y <= std::min(image.height() - 1, shape->bottom()); ++y)
        for (int x = std::max(0, shape->left()); x <= std::min(image.width() - 1, shape->right()); ++x)
            if (isApproveGreen(QColor(image.pixel(x, y)))) {
                found |= QRect(x, y, 1, 1);
                ++count;
            }
    if (count < 200) return std::nullopt;
    return found;
}

void PeersTest::click(QPoint at) {
    gDisplay->run("xdotool", {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

void PeersTest::answerGateCard(int index, const std::string& picture) {
    ASSERT_TRUE(waitUntil([&] { return applyReaches("→ expanded"); }, 10s))
        << readFile(home.root() / ".local/share/Corvane/hover.log");
    ASSERT_TRUE(waitUntil([&] { return !traceLines("kit → expanded done").empty(); }, 5s));
    // The card takes no answer during a short pause after it shows or gains the keys, which it
    // marks only by dimming its buttons. An answer taken lets the island go, so a press that came
    // during the pause is seen to have done nothing and comes again, at the button as the still
    // island shows it then.
    QPoint at;
    for (int attempt = 0; attempt < 5; ++attempt) {
        QImage open;
        std::optional<QRect> approve;
        ASSERT_TRUE(waitUntil(
            [&] {
                open = settledShot(picture);
                approve = approveButton(open);
                return approve.has_value();
            },
            5s))
            << "no Approve button on " << picture;
        const int step = approve->width() + 6;
        at = QPoint(approve->center().x() + index * step, approve->center().y());
        const std::size_t before = applies().size();
        click(at);
        if (waitUntil([&] { return applyReaches("sticky=false", before); }, 1500ms)) return;
    }
    ADD_FAILURE() << "the card took no answer at " << at.x() << "," << at.y() << " on " << picture << "\n"
                  << readFile(home.root() / ".local/share/Corvane/hover.log");
}

std::string PeersTest::readAgentsTab(const std::string& fragment, const std::string& picture) {
    const std::size_t before = applies().size();
    const std::size_t moves = traceLines("kit → expanded done").size();
    // The resting island, centred on the 1920-px screen's top edge; its tabs take clicks once the
    // open island has settled.
    click({960, 12});
    EXPECT_TRUE(waitUntil([&] { return applyReaches("→ expanded (was compact)", before); }, 5s))
        << readFile(home.root() / ".local/share/Corvane/hover.log");
    EXPECT_TRUE(waitUntil([&] { return traceLines("kit → expanded done").size() > moves; }, 5s));
    // The agents tab stands at the right end of the 640-px open island's top bar.
    // A click there on an island already open on it changes nothing, so a click that went
    // unanswered is simply given again.
    const auto onAgents = [&] {
        const auto tabs = traceLines("tab → ");
        return !tabs.empty() && tabs.back().rfind("tab → agents", 0) == 0;
    };
    for (int tries = 0; tries < 3 && !onAgents(); ++tries) {
        click({640 + 561, 13});
        waitUntil(onAgents, 1s);
    }
    EXPECT_TRUE(onAgents()) << readFile(home.root() / ".local/share/Corvane/hover.log");
    std::string text;
    waitUntil(
        [&] {
            const QImage open = settledShot(picture + ".png");
            const auto shape = islandShape();
            if (open.isNull() || !shape) return false;
            text = readScreenText(open, shape->intersected(QRect(640, 26, 640, 1000)), picture);
            return text.find(fragment) != std::string::npos;
        },
        10s);
    return text;
}

}  // namespace corvane::test
