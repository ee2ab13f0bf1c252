#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"

namespace corvane::test {

// One private display for a whole test program: started before its first test, stopped after the
// last. While it runs `*display` points at it; when it could not start `*display` stays null and
// `*why` says why, so each test can skip with that reason.
class DisplayEnvironment final : public ::testing::Environment {
public:
    DisplayEnvironment(PrivateDisplay::Options options, PrivateDisplay** display, std::string* why)
        : options_(std::move(options)), display_(display), why_(why) {}

    void SetUp() override {
        owned_ = std::make_unique<PrivateDisplay>();
        if (!owned_->start(options_)) {
            *why_ = owned_->why();
            owned_.reset();
            return;
        }
        *display_ = owned_.get();
    }
    void TearDown() override {
        *display_ = nullptr;
        owned_.reset();
    }

    // The desktop the island's program tests run on: 1920×1080 with openbox and the 24-px top
    // panel, over a blue that is not black, so the island's black shows against it.
    static PrivateDisplay::Options islandDesktop() {
        PrivateDisplay::Options options;
        options.screen = "1920x1080x24";
        options.topPanel = true;
        options.rootColour = "#3a6ea5";
        return options;
    }

private:
    PrivateDisplay::Options options_;
    PrivateDisplay** display_;
    std::string* why_;
    std::unique_ptr<PrivateDisplay> owned_;
};

// The private display one test suite shares: open() in SetUpTestSuite starts it and, unless told
// otherwise, the tests' application on it; close() in TearDownTestSuite ends both. A display that
// did not start stays with its reason, which failure() gives each test to fail with.
class SharedDisplay final {
public:
    SharedDisplay() = delete;

    static PrivateDisplay* open(const PrivateDisplay::Options& options = {}, bool withApplication = true) {
        auto* display = new PrivateDisplay;
        if (display->start(options) && withApplication) ensureApplication(display->name());
        return display;
    }
    static void close(PrivateDisplay*& display, bool withApplication = true) {
        if (withApplication) endApplication();
        delete display;
        display = nullptr;
    }
    // Why the display is not there; empty while it runs.
    static std::string failure(const PrivateDisplay* display) {
        if (!display) return "the suite opened no display";
        if (display->name().empty() || !display->why().empty())
            return "the private X display did not start: " + display->why();
        return {};
    }
};

}  // namespace corvane::test
