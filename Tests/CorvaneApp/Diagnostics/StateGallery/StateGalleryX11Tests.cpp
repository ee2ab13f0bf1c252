// The real application browsing the gallery on a private X display.
#include <gtest/gtest.h>

#include <QImage>

#include "Support/ChildProcess.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/TraceLines.hpp"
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
    // The trace says when the state shown has come to rest.
    options.environment["CORVANE_DEBUG"] = "";
    const TraceFile trace(home.root() / ".local/share/Corvane/hover.log");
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
    auto shot = [&](const std::string& id, const std::string& name) {
        // The last showing is of the state and has come to rest (a gate card's arrival pause over).
        EXPECT_TRUE(waitUntil(
            [&] {
                // A showing replaced before it came to rest never does: only the newest counts.
                std::optional<std::string> newest;
                for (const std::string& line : trace.lines())
                    if (line.starts_with(traceText(TraceEvent::galleryShown)) ||
                        line.starts_with(traceText(TraceEvent::gallerySettled)))
                        newest = line;
                return newest == std::string(traceText(TraceEvent::gallerySettled)) + id;
            },
            std::chrono::seconds(10)))
            << "no rest for " << id;
        // What it drew last reaches the screen a moment later: two pictures in a row alike.
        QImage before, now;
        EXPECT_TRUE(waitUntil(
            [&] {
                if (!display.screenshot(folder / name)) return false;
                const QImage screen(QString::fromStdString((folder / name).string()));
                now = screen.copy(window.x + 320, window.y, window.width - 320, window.height);
                const bool still = !now.isNull() && now == before;
                before = now;
                return still;
            },
            std::chrono::seconds(10)))
            << "the picture of " << id << " kept changing";
        return now;
    };
    const QImage first = shot("A16", "state-gallery-x11-a16.png");
    display.run("xdotool", {"key", "--window", std::to_string(window.id), "Right"});
    const QImage second = shot("A17", "state-gallery-x11-a17.png");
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
    const QImage back = shot("A16", "state-gallery-x11-a16-again.png");
    EXPECT_TRUE(first != second) << "Right did not change the picture";
    EXPECT_TRUE(first == back) << "Left did not bring A16 back";

    // Closing the window through the window manager ends the process normally.
    display.run("xdotool", {"windowactivate", "--sync", std::to_string(window.id), "key", "alt+F4"});
    EXPECT_EQ(corvane.wait(std::chrono::seconds(10)), 0);
}
