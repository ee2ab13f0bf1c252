// The application that made the clipboard's copy, told from who holds the clipboard on a private
// display, while this program's own window is in front as the island is when it holds the keyboard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <fstream>

#include "Platform/Applications/InstalledApplications.hpp"
#include "Platform/Windows/FrontApplication.hpp"
#include "Platform/Windows/WindowSystem.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/Wait.hpp"

using namespace corvane;
using namespace corvane::test;

namespace {

// Finds nothing, so the name a test gets back cannot depend on what the machine has installed.
class NoInstalledApplications final : public InstalledApplications {
public:
    std::vector<InstalledApplication> all() const override { return {}; }
    std::optional<InstalledApplication> withId(std::string_view) const override { return std::nullopt; }
    std::optional<InstalledApplication> withWindowClass(std::string_view) const override { return std::nullopt; }
    std::optional<InstalledApplication> withExecutable(const std::filesystem::path&) const override {
        return std::nullopt;
    }
};

// The tests share one private display, while each gets a window system and a front window of its
// own. SetUp returns only once that window is active, which is the state both tests start from.
class ClipboardSourceX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { display = SharedDisplay::open(); }
    static void TearDownTestSuite() { SharedDisplay::close(display); }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test's body from running, so the tests may use the
        // display without checking it again.
        if (const auto why = SharedDisplay::failure(display); !why.empty()) FAIL() << why;
        windows = WindowSystem::forDisplay(display->name());
        front = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        front->setGeometry(480, 0, 960, 300);
        front->show();
        // Showing a window only asks the X server for it, so activation waits until it is really
        // on the screen.
        ASSERT_TRUE(waitUntil([&] { return front->windowHandle()->isExposed(); }));
        const WindowSystem::WindowId own = front->winId();
        // Activation is a request too and may be ignored or come late, so it is repeated until the
        // window system reports this window as active.
        ASSERT_TRUE(waitUntil([&] { return windows->activate(own) && windows->activeWindow() == own; }))
            << "this program's window never came to the front";
    }

    // Passes this process's own id, by which a copy of the program's own is told from another's.
    std::optional<FrontApplication> source() { return clipboardSourceApplication(*windows, installed, getpid()); }

    static PrivateDisplay* display;
    std::unique_ptr<WindowSystem> windows;
    std::unique_ptr<QWidget> front;
    NoInstalledApplications installed;
};

// Null until SetUpTestSuite opens the display.
PrivateDisplay* ClipboardSourceX11Test::display = nullptr;

TEST_F(ClipboardSourceX11Test, ACopyByAnotherProgramIsNamedAfterThatProgram) {
    if (!haveProgram("xclip")) FAIL() << "xclip is not installed (scripts/bootstrap installs it)";
    QTemporaryDir folder;
    const std::string file = folder.filePath(QStringLiteral("copied.txt")).toStdString();
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before xclip reads it.
    std::ofstream(file) << "copied elsewhere";
    // xclip has no window at all: its process is known only to the X server.
    auto copier = ChildProcess::start("xclip", {"-selection", "clipboard", "-quiet", "-i", file},
                                      {.environment = {{"DISPLAY", display->name()}},
                                       .output = ChildOutput::discard,
                                       .errors = ChildOutput::discard});
    // With -quiet xclip stays in the foreground instead of forking, so the process that holds the
    // clipboard is the one started here and its id can be compared. It takes the clipboard some
    // time after it starts, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return windows->clipboardOwnerProcess() == copier.pid(); }))
        << "the clipboard's holder was never told as xclip's process";
    const auto named = source();
    ASSERT_TRUE(named.has_value());
    // This program's window is still in front, so an answer taken from the front window would fail
    // here.
    EXPECT_NE(*named, FrontApplication::corvane());
    EXPECT_EQ(named->name, "xclip");
    copier.stop();
}

TEST_F(ClipboardSourceX11Test, ACopyOfThisProgramsOwnIsThisProgram) {
    QGuiApplication::clipboard()->setText(QStringLiteral("copied here"));
    // Waits for the X server to name this process as holder, so that the answer below rests on the
    // holder and not on the window in front.
    ASSERT_TRUE(waitUntil([&] { return windows->clipboardOwnerProcess() == getpid(); }));
    EXPECT_EQ(source(), FrontApplication::corvane());
}

}  // namespace
