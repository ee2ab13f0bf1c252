#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace corvane::test
