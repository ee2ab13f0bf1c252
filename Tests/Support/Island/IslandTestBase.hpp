#pragma once

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/IslandController/DragHint.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/ScreenFacts.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {

// Where every in-process island test starts: a private home with the state folder in it, the
// debug switch on, the owners' logs gated, a defaults store, and the hover trace read from the
// point this test began.
class IslandTestBase : public IsolatedTest {
protected:
    void SetUp() override {
        ensureApplication();
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_DEBUG", "");
        ownerLogs.open();
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        traceStart = std::filesystem::exists(HoverTrace::file()) ? readFile(HoverTrace::file()).size() : 0;
    }

    // This test's part of the hover trace.
    std::string trace() const {
        return std::filesystem::exists(HoverTrace::file()) ? readFile(HoverTrace::file()).substr(traceStart) : "";
    }

    // This test's trace lines whose text (after the time) starts with `prefix`, without the time.
    std::vector<std::string> traceLines(std::string_view prefix = {}) const {
        std::vector<std::string> found;
        std::istringstream lines(trace());
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t text = line.find("  ", line.find_first_not_of(' '));
            if (text != std::string::npos && line.compare(text + 2, prefix.size(), prefix) == 0)
                found.push_back(line.substr(text + 2));
        }
        return found;
    }

    OwnerLogs ownerLogs;
    // The trace the test hands to what it makes, switched on by CORVANE_DEBUG.
    HoverTrace hoverTrace{ownerLogs, nullptr};
    std::unique_ptr<DefaultsStore> defaults;
    std::size_t traceStart = 0;
};

// The test's one 1920×1080 screen, under a 24-px top panel.
inline ScreenFacts testScreen() {
    ScreenFacts screen;
    screen.name = "test";
    screen.frame = {0, 0, 1920, 1080};
    screen.visibleFrame = {0, 24, 1920, 1056};
    return screen;
}

// The drag hint as a test sees it: each call in order, "show <screen>" or "hide".
struct RecordingDragHint final : DragHint {
    explicit RecordingDragHint(std::vector<std::string>& calls) : calls_(calls) {}
    void show(const ScreenFacts& screen) override {
        calls_.push_back("show " + screen.name);
        visible_ = true;
    }
    bool isVisible() const override { return visible_; }
    void hide() override {
        calls_.push_back("hide");
        visible_ = false;
    }
    std::vector<std::string>& calls_;
    bool visible_ = false;
};

}  // namespace corvane::test
