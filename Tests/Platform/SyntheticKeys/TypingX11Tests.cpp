// The typist against real receivers on a private display: an xterm (Xlib), a zenity entry (GTK),
// a Qt line edit and a textarea in Chromium, each given the keyboard by the window manager. What
// they read back must be the text typed, whole: capitals, punctuation, letters the keyboard map
// lacks, and a long sentence.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>
#include <csignal>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Platform/SyntheticKeys/TypeService.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

struct Sample {
    const char* name;
    std::string text;
};

const Sample kSamples[] = {
    {"accents", "Tomás ordered a café and crème brûlée in Zürich."},
    {"punctuation",
     "Hello, World! It's 5 o'clock; ready? (Yes) #1 @home 100% a+b=c ~x_y \"q\" [ok] {x} <t> "
     "|p| b\\s `t` ^c &a *s $d"},
    {"beyond Latin-1", "Zoë’s naïve façade — “really” €5, Ελλάδα, Łódź."},
    {"long sentence",
     "When the Quarterly Review Meeting ends on Friday afternoon, Priya will send everyone the Updated "
     "Budget, the Hiring Plan for the Berlin Office, and a short summary of the Customer Interviews that "
     "Tomás ran last week, so please read them before Monday."},
};

class TypingX11Test : public test::IsolatedTest {
protected:
    void SetUp() override {
        if (!display.start()) FAIL() << display.why();
        test::ensureApplication();
        keys = KeyDisplay::open(display.name());
        ASSERT_TRUE(keys->canSend()) << "XTest on " << display.name();
        typist = std::make_unique<TypeService>(
            *keys, [](int milliseconds, std::function<void()> then) { QTimer::singleShot(milliseconds, then); });
    }

    // Gives the keyboard to the window of `pid`, once it has one, and waits until it has it.
    bool focus(pid_t pid) {
        std::vector<test::PrivateDisplay::Window> windows;
        if (!test::waitUntil(
                [&] {
                    windows = display.windowsOf(pid);
                    return !windows.empty() && windows.front().viewable;
                },
                20s))
            return false;
        return test::waitUntil(
            [&] {
                display.run("xdotool", {"windowactivate", std::to_string(windows.front().id)});
                return keys->activeWindowProcess() == std::optional<int32_t>(pid);
            },
            10s);
    }

    // Types `text` and a Return, and waits until the typist is done; whether all of it went out.
    bool type(const std::string& text) {
        std::optional<bool> typed;
        typist->type(text + "\n", [&](bool whole) { typed = whole; });
        return test::waitUntil([&] { return typed.has_value(); }, 60s) && *typed;
    }

    test::PrivateDisplay display;
    std::unique_ptr<KeyDisplay> keys;
    std::unique_ptr<TypeService> typist;
};

TEST_F(TypingX11Test, AnXtermReadsEveryTextWhole) {
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const fs::path out = home.root() / "xterm.txt";
        fs::remove(out);
        // cat's own line is read as the terminal's line discipline hands it on: at the Return.
        test::ChildProcess xterm =
            test::ChildProcess::start("xterm", {"-e", "sh", "-c", "cat > '" + out.string() + "'"},
                                      {.environment = display.programEnvironment(home.root()),
                                       .emptyEnvironment = true,
                                       .output = test::ChildOutput::discard,
                                       .errors = test::ChildOutput::discard});
        ASSERT_TRUE(focus(xterm.pid()));
        ASSERT_TRUE(type(sample.text));
        std::string read;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                read = fs::exists(out) ? test::readFile(out) : "";
                return read.find('\n') != std::string::npos;
            },
            20s));
        EXPECT_EQ(read, sample.text + "\n");
    }
}

// A text field that prints what it holds at Return and ends: zenity's entry (GTK) and a Qt
// line edit of the tests' own.
TEST_F(TypingX11Test, GtkAndQtTextFieldsReadEveryTextWhole) {
    struct Field {
        const char* toolkit;
        fs::path program;
        std::vector<std::string> arguments;
    };
    const Field fields[] = {
        {"GTK", "zenity", {"--entry", "--title=Typing", "--text=Words"}},
        {"Qt", test::buildBin() / "corvane-test-line-edit", {}},
    };
    for (const auto& field : fields)
        for (const auto& sample : kSamples) {
            SCOPED_TRACE(std::string(field.toolkit) + ", " + sample.name);
            test::ChildProcess program =
                test::ChildProcess::start(field.program, field.arguments,
                                          {.environment = display.programEnvironment(home.root()),
                                           .emptyEnvironment = true,
                                           .errors = test::ChildOutput::discard});
            ASSERT_TRUE(focus(program.pid()));
            ASSERT_TRUE(type(sample.text));
            ASSERT_TRUE(test::waitUntil([&] { return program.finished(); }, 20s));
            EXPECT_EQ(program.output(), sample.text + "\n");
        }
}

// A page's textarea: Return puts what it holds into the page's title, numbered, and the
// window's title shows it. The browser is held still while each text is typed.
TEST_F(TypingX11Test, AChromiumTextareaReadsEveryTextWhole) {
    const fs::path page = home.root() / "typing.html";
    test::writeFile(page,
                    "<!doctype html><meta charset=utf-8><title>waiting</title><textarea id=t autofocus></textarea>"
                    "<script>const ready = setInterval(() => { if (document.hasFocus() && "
                    "document.activeElement === t) { document.title = 'ready'; clearInterval(ready); } }, 50);"
                    "</script>"
                    "<script>let n = 0; t.addEventListener('keydown', e => { if (e.key === 'Enter') { "
                    "e.preventDefault(); document.title = ++n + ':' + t.value; t.value = ''; } });</script>");
    std::vector<std::string> arguments{"--user-data-dir=" + (home.root() / "profile").string(),
                                       "--no-first-run",
                                       "--no-default-browser-check",
                                       "--password-store=basic",
                                       "--window-size=900,500",
                                       "--app=file://" + page.string()};
    // Chromium refuses to start as root without it; it only ever loads the test's own page. The
    // test type keeps the bar that warns of it away, which would move the page as it comes.
    if (::geteuid() == 0) arguments.insert(arguments.end(), {"--no-sandbox", "--test-type"});
    test::ChildProcess chromium = test::ChildProcess::start("chromium", arguments,
                                                            {.environment = display.programEnvironment(home.root()),
                                                             .emptyEnvironment = true,
                                                             .output = test::ChildOutput::discard,
                                                             .errors = test::ChildOutput::discard});
    ASSERT_TRUE(focus(chromium.pid()));
    // The page is ready once its textarea has the keyboard.
    auto title = [&] {
        const auto windows = display.windowsOf(chromium.pid());
        return windows.empty() ? std::string() : windows.front().title;
    };
    ASSERT_TRUE(test::waitUntil([&] { return title().starts_with("ready"); }, 60s)) << title();
    int typed = 0;
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        // A busy machine: the browser reads the keys, and the map changes lent for them, only
        // seconds after they were sent.
        ::kill(chromium.pid(), SIGSTOP);
        QTimer::singleShot(2500, [&] { ::kill(chromium.pid(), SIGCONT); });
        ASSERT_TRUE(type(sample.text));
        // Each Return numbers the title anew.
        const std::string prefix = std::to_string(++typed) + ":";
        std::string shown;
        EXPECT_TRUE(test::waitUntil(
            [&] {
                shown = title();
                return shown.starts_with(prefix);
            },
            20s))
            << shown;
        EXPECT_EQ(shown.substr(0, prefix.size() + sample.text.size()), prefix + sample.text);
    }
}

}  // namespace
}  // namespace corvane
