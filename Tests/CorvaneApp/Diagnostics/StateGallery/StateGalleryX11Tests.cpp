// The real application browsing the gallery on a private X display.
#include <gtest/gtest.h>

#include <QImage>

#include "Support/ChildProcess.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

TEST(StateGalleryX11, ABrowseLaunchOpensTheWindowStepsWithTheArrowsAndEndsWhenClosed) {
    PrivateDisplay display;
    if (!display.start()) FAIL() << display.why();
    TemporaryHome home;
    usePinnedFonts();
    ChildOptions options;
    options.emptyEnvironment = true;
    options.environment = display.programEnvironment(home.root());
    options.environment["FONTCONFIG_FILE"] = std::getenv("FONTCONFIG_FILE");
    options.errors = ChildOutput::discard;
    ChildProcess corvane = ChildProcess::start(buildBin() / "Corvane", {"--state-gallery", "A16"}, options);

    PrivateDisplay::Window window;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& w : display.windowsOf(corvane.pid()))
                if (w.viewable && w.title == "Corvane · state gallery") window = w;
            return window.id != 0;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(window.width, 1080);
    EXPECT_EQ(window.height, 760);

    // The detail side (right of the list, the position line included) showing A16, then A17
    // after Right, then A16 again after Left.
    const fs::path folder = screensFolder();
    auto shot = [&](const std::string& name) {
        // Long enough for a gate card's arrival pause to pass.
        keepRunningFor(std::chrono::milliseconds(1200));
        EXPECT_TRUE(display.screenshot(folder / name));
        const QImage screen(QString::fromStdString((folder / name).string()));
        return screen.copy(window.x + 320, window.y, window.width - 320, window.height);
    };
    const QImage first = shot("state-gallery-x11-a16.png");
    display.run("xdotool", {"key", "--window", std::to_string(window.id), "Right"});
    const QImage second = shot("state-gallery-x11-a17.png");
    // The overlay over the detail's top corner names the state now shown.
    const fs::path overlay = folder / "state-gallery-x11-a17-overlay.png";
    ASSERT_TRUE(second.copy(0, 0, second.width(), 40)
                    .scaled(second.width() * 3, 120)
                    .save(QString::fromStdString(overlay.string())));
    ChildOptions ocr;
    ocr.environment = {{"OMP_THREAD_LIMIT", "1"}};
    const ChildRun read = ChildProcess::run("/usr/bin/tesseract", {overlay.string(), "stdout"}, ocr);
    EXPECT_NE(read.out.find("Approve in terminal"), std::string::npos) << read.out;
    display.run("xdotool", {"key", "--window", std::to_string(window.id), "Left"});
    const QImage back = shot("state-gallery-x11-a16-again.png");
    EXPECT_TRUE(first != second) << "Right did not change the picture";
    EXPECT_TRUE(first == back) << "Left did not bring A16 back";

    // Closing the window through the window manager ends the process normally.
    display.run("xdotool", {"windowactivate", "--sync", std::to_string(window.id), "key", "alt+F4"});
    EXPECT_EQ(corvane.wait(std::chrono::seconds(10)), 0);
}
