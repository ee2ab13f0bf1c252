#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"
#include "Support/Peers/ModelApiMock.hpp"
#include "Support/Peers/PeerAgents.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// One run of a real agent against the real programs: this test program in a network namespace
// with only loopback (entered before anything starts), a private display with the island's
// desktop, a temporary home, the pinned agents, the loopback model API, the real corvane-setup,
// corvane-hook and Corvane.
class PeersTest : public IsolatedTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The real Corvane on the private display, with its trace on; waits until the island rests.
    void startCorvane();
    void stopCorvane();
    // corvane-setup with `arguments`, as the person runs it in a terminal.
    ChildRun setup(const std::vector<std::string>& arguments);
    // The mock model API asking for `command` `calls` times in a turn.
    void startModel(const std::string& command, int calls = 1);

    // The environment of an agent run: the display's program environment (the same home and
    // data folders as Corvane, so the hook finds its socket) and the agent's own settings.
    EnvironmentChanges claudeEnvironment() const;
    EnvironmentChanges codexEnvironment() const;

    // --- The island, through Corvane's trace and the screen.
    std::vector<std::string> applies() const;
    // Whether an apply line from the `from`-th on holds `fragment`.
    bool applyReaches(std::string_view fragment, std::size_t from = 0) const;
    std::vector<std::string> traceLines(std::string_view prefix) const;
    // The island window's shape on the screen, through the last finished move's window.
    std::optional<QRect> islandShape() const;
    QImage shot(const std::string& name);
    // A screenshot once the island's shape has kept its size between two reads.
    QImage settledShot(const std::string& name);
    // The bounds of the gate card's green Approve button on `image`, inside the island.
    std::optional<QRect> approveButton(const QImage& image) const;
    void click(QPoint at);
    // Waits until the island is open on a gate card and clicks the answer button `index`
    // (0 Approve, 1 Deny, 2 Always), which stand in one row, equally wide, 6 px apart.
    void answerGateCard(int index, const std::string& picture);
    // Opens the resting island with a click and chooses its agents tab; the island's words, read
    // by tesseract from a screenshot, once they hold `fragment` (or the last read when they never do).
    std::string readAgentsTab(const std::string& fragment, const std::string& picture);

    std::filesystem::path project;  // the agent's working folder
    std::filesystem::path outside;  // a folder outside it, where the scripted command writes
    ModelApiMock model;
    EnvironmentChanges environment;  // Corvane's
    std::optional<ChildProcess> app;
};

}  // namespace corvane::test
