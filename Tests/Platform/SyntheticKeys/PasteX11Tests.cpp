// The paste chord against a real terminal on a private display: xterm pastes only the selection,
// with Shift+Insert, so a paste there must arrive as the selection's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/SyntheticKeys/PasteService.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Window class names are matched whole, not by their beginning: "xterminal" starts like "xterm"
// but still gets controlV. An unknown or empty class falls back to controlV too, and XTerm counts
// in both spellings.
TEST(PasteChordRules, TerminalsPasteWithTheirOwnChord) {
    const struct {
        const char* windowClass;
        PasteChord chord;
    } cases[] = {
        {"XTerm", PasteChord::shiftInsert},
        {"xterm", PasteChord::shiftInsert},
        {"URxvt", PasteChord::shiftInsert},
        {"Gnome-terminal", PasteChord::controlShiftV},
        {"konsole", PasteChord::controlShiftV},
        {"Xfce4-terminal", PasteChord::controlShiftV},
        {"kitty", PasteChord::controlShiftV},
        {"Alacritty", PasteChord::controlShiftV},
        {"Thunar", PasteChord::controlV},
        {"firefox-esr", PasteChord::controlV},
        {"", PasteChord::controlV},
        {"xterminal", PasteChord::controlV},
    };
    for (const auto& c : cases) {
        // Names the class in a failure, since every row shares the one expectation below.
        SCOPED_TRACE(c.windowClass);
        EXPECT_EQ(pasteChordFor(c.windowClass), c.chord);
    }
}

class PasteX11Test : public test::IsolatedTest {
protected:
    void SetUp() override {
        // FAIL is fatal, and after a fatal failure in SetUp gtest skips the test body, so no test
        // runs without its display.
        if (!display.start()) FAIL() << display.why();
    }
    test::PrivateDisplay display;
};

TEST_F(PasteX11Test, AnXtermInFrontGetsTheSelectionPasted) {
    const fs::path out = home.root() / "pasted.txt";
    // The terminal hands cat its input a line at a time, so the file stays empty until a newline
    // arrives.
    test::ChildProcess xterm = test::ChildProcess::start("xterm", {"-e", "sh", "-c", "cat > '" + out.string() + "'"},
                                                         {.environment = display.programEnvironment(home.root()),
                                                          .emptyEnvironment = true,
                                                          .output = test::ChildOutput::discard,
                                                          .errors = test::ChildOutput::discard});
    // Declared outside the wait because the activation further down still needs the id of the
    // window found here.
    std::vector<test::PrivateDisplay::Window> windows;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            windows = display.windowsOf(xterm.pid());
            return !windows.empty() && windows.front().viewable;
        },
        20s));
    auto paste = PasteService::forDisplay(display.name());
    ASSERT_TRUE(paste->canPaste());
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Activation is asked for again on every poll, as the window manager may act on a
            // request only after the check that follows it.
            display.run("xdotool", {"windowactivate", std::to_string(windows.front().id)});
            return paste->frontPasteChord() == PasteChord::shiftInsert;
        },
        10s))
        << "the xterm in front was not told a terminal";

    // What the program puts in the selection before it pastes, as xclip holds it here. It ends the
    // line itself: a Return typed after the paste could reach the terminal before the text it asks
    // the selection's owner for.
    test::ChildProcess selection =
        test::ChildProcess::start("sh", {"-c", "printf 'echo pasted words\\n' | xclip -selection primary -quiet"},
                                  {.environment = display.programEnvironment(home.root()),
                                   .emptyEnvironment = true,
                                   .output = test::ChildOutput::discard,
                                   .errors = test::ChildOutput::discard});
    // The selection has no text until xclip owns it, so pasting before this read-back matches
    // could bring nothing.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return display.run("xclip", {"-o", "-selection", "primary"}) == "echo pasted words\n";
        },
        10s));
    // Success here does not show that the text has arrived: xterm still has to fetch it from
    // xclip, hence the wait on the file.
    ASSERT_TRUE(paste->paste());
    std::string read;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            // The file may not exist until the shell in xterm has started; until then it counts as
            // empty.
            read = fs::exists(out) ? test::readFile(out) : "";
            return read.find('\n') != std::string::npos;
        },
        20s));
    // Reached even when the wait above times out, because that is an EXPECT, so a failure shows
    // what did arrive.
    EXPECT_EQ(read, "echo pasted words\n");
}

}  // namespace
}  // namespace corvane
