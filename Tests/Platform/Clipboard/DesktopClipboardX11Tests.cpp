/*
 * Drives DesktopClipboard against a private X display that is started once for the whole test
 * program; the application is attached to it per suite and a clipboard object is made per test.
 * The other side of an exchange is played by an xclip child process or by SilentOwner, a thread
 * with its own X connection. X selections are served by the owning program, so the tests wait
 * through helpers that let the main loop run while the other side works. The display's clipboard
 * outlives a single test, so change counts are compared with a value read earlier in the same test
 * and never with a fixed number.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Clipboard/DesktopClipboard.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

// Xlib last: its macros would break the toolkit's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Both are filled in by the environment registered below. A null pointer means there is no
// display, and the text then says why; SetUp reports it.
PrivateDisplay* gDisplay = nullptr;
std::string gWhy;

// Registering in an initializer gets this done before main runs the tests. Googletest owns and
// deletes the environment, so the pointer is kept only to give the call a place to stand.
[[maybe_unused]] auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(
    new DisplayEnvironment(PrivateDisplay::Options{.windowManager = false}, &gDisplay, &gWhy));

// A small picture as PNG bytes.
std::string pngBytes() {
    QImage picture(24, 16, QImage::Format_ARGB32);
    picture.fill(QColor(58, 110, 165));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A program that takes the clipboard, answers the target list and then never answers again, as a
// frozen or hostile owner would; it serves on a thread and connection of its own.
class SilentOwner {
public:
    // Takes the selection before it returns, so a test can rely on owns() at once.
    explicit SilentOwner(const std::string& displayName) {
        display_ = XOpenDisplay(displayName.c_str());
        // On failure owns_ stays false and no thread starts; the destructor copes with a null
        // display and with pipe ends still at -1.
        if (!display_ || pipe2(stop_, O_CLOEXEC) != 0) return;
        // A selection is owned by a window, not by a connection. This one is never mapped, so
        // nothing appears on the display.
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        // XSetSelectionOwner gives no verdict of its own, so the server is asked who the owner is
        // now.
        owns_ = XGetSelectionOwner(display_, clipboard_) == window_;
        // Started last: the constructor's Xlib calls are done by then, and from here until the
        // join only the thread uses the connection.
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentOwner() {
        if (thread_.joinable()) {
            // The thread sleeps in poll without a timeout, so it needs this byte to wake and
            // return; otherwise the join would wait for good.
            [[maybe_unused]] auto ignored = ::write(stop_[1], "x", 1);
            thread_.join();
        }
        // Must follow the join, because serve() uses the connection until it returns. Closing it
        // destroys the window, and the selection is released with it.
        if (display_) XCloseDisplay(display_);
        for (int fd : stop_)
            if (fd >= 0) ::close(fd);
    }
    bool owns() const { return owns_; }
    // Requests other than TARGETS that were received and left without a reply. The count is atomic
    // because the serving thread raises it while the test thread reads it.
    int unanswered() const { return unanswered_; }

private:
    // Handles the queued events, then sleeps until the server sends more or the destructor writes
    // to the pipe.
    void serve() {
        const Atom targets = XInternAtom(display_, "TARGETS", False);
        const Atom offered[] = {targets, XInternAtom(display_, "UTF8_STRING", False),
                                XInternAtom(display_, "image/png", False)};
        for (;;) {
            // The queue is emptied before the poll, because Xlib may already have read events off
            // the socket and poll cannot see those.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionRequest) continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                // The requestor gets no SelectionNotify, not even a refusal, so it can only wait
                // until its own time limit ends.
                if (request.target != targets) {
                    ++unanswered_;
                    continue;
                }
                // With format 32 Xlib expects an array of longs, even where a long has 64 bits.
                // Atom is such a type, so the array can be passed as it is; the 3 counts atoms,
                // not bytes.
                XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                XEvent reply{};
                // The fields go in order: type, serial, send_event, display, requestor, selection,
                // target, property, time. A property other than None says the answer is ready
                // there, so it has to be written before this event is sent.
                reply.xselection = {
                    SelectionNotify,  0,           True, display_, request.requestor, request.selection, request.target,
                    request.property, request.time};
                XSendEvent(display_, request.requestor, False, 0, &reply);
                XFlush(display_);
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // A failed poll ends the thread as well, so the join cannot hang on it.
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0;
    bool owns_ = false;
    // Read end, then write end; -1 marks an end that was never opened and must not be closed.
    int stop_[2] = {-1, -1};
    std::atomic<int> unanswered_{0};
    std::thread thread_;
};

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Joins the private display, the application and a clipboard, and offers xclip as the other
// program in both directions.
class DesktopClipboardTest : public IsolatedTest {
protected:
    static void SetUpTestSuite() {
        // Global environments are set up before any suite, so the pointer is settled here. Without
        // a display the application is not made, and SetUp fails each test with the reason.
        if (gDisplay) ensureApplication(gDisplay->name());
    }
    static void TearDownTestSuite() { endApplication(); }

    void SetUp() override {
        // FAIL is fatal and returns from SetUp, so the test body does not run with a null
        // clipboard.
        if (!gDisplay) FAIL() << "the private X display did not start: " << gWhy;
        clipboard = DesktopClipboard::ofApplication();
    }

    // Points a child at the private display, so that it does not touch the clipboard of the
    // desktop the tests are run from.
    ChildOptions onDisplay(std::optional<std::string> input = std::nullopt) const {
        return {.environment = {{"DISPLAY", gDisplay->name()}}, .input = std::move(input)};
    }

    // Reads the clipboard as another program would, while our event loop serves the request.
    std::string xclipOut(const std::vector<std::string>& target) {
        // The extra arguments go at the end: {"-t", "TARGETS"} asks for the list of targets, and
        // an empty list leaves the choice to xclip's default.
        std::vector<std::string> arguments{"-selection", "clipboard", "-o"};
        arguments.insert(arguments.end(), target.begin(), target.end());
        ChildProcess reader = ChildProcess::start("xclip", arguments, onDisplay());
        EXPECT_EQ(reader.wait(10s), 0) << reader.errors();
        return reader.output();
    }

    // Another program takes the clipboard with one target and keeps serving it while it lives.
    ChildProcess xclipIn(const std::string& target, const std::string& bytes) {
        // With -quiet xclip stays in the foreground. Otherwise it would fork and serve from the
        // background, and stopping this child would not take the copy away.
        return ChildProcess::start("xclip", {"-quiet", "-selection", "clipboard", "-t", target, "-i"},
                                   onDisplay(bytes));
    }

    std::unique_ptr<DesktopClipboard> clipboard;
};

TEST_F(DesktopClipboardTest, OurWritesCountOnceWhenTheyReturnAndOthersReadThem) {
    const long long start = clipboard->changeCount();
    clipboard->write({.text = "Grüße from Corvane"});
    // Checked with no wait between, so the count has to move inside write() itself. The repeat
    // after xclip has read shows that later events do not count the same write again.
    EXPECT_EQ(clipboard->changeCount(), start + 1);
    EXPECT_TRUE(has(clipboard->types(), "text/plain"));
    EXPECT_EQ(clipboard->text(), "Grüße from Corvane");
    EXPECT_EQ(xclipOut({}), "Grüße from Corvane");

    const std::string png = pngBytes();
    ClipboardContents all;
    all.text = "two files";
    all.html = "<p>two <b>files</b></p>";
    all.rtf = "{\\rtf1 two files}";
    all.png = png;
    // The space and the ü make the encoding visible: they must come out as %20 and %C3%BC in the
    // URIs, and as the plain paths again from files().
    all.files = {"/tmp/a b.txt", "/tmp/ü.png"};
    clipboard->write(all);
    EXPECT_EQ(clipboard->changeCount(), start + 2);
    const auto types = clipboard->types();
    for (const char* type :
         {"text/plain", "text/html", "text/rtf", "image/png", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_TRUE(has(types, type)) << type;
    EXPECT_EQ(clipboard->data("text/rtf"), all.rtf);
    EXPECT_EQ(clipboard->data("text/html"), all.html);
    EXPECT_EQ(clipboard->data("image/png"), png);
    EXPECT_EQ(clipboard->data("text/plain;charset=utf-8"), all.text);
    EXPECT_EQ(clipboard->files(), all.files);

    // The same offer seen from outside, under X target names: plain text is looked for here as
    // UTF8_STRING, not as text/plain.
    const std::string targets = xclipOut({"-t", "TARGETS"});
    for (const char* target :
         {"UTF8_STRING", "text/html", "text/rtf", "image/png", "text/uri-list", "x-special/gnome-copied-files"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    // The word copy comes first, then one URI a line, with no newline after the last.
    EXPECT_EQ(xclipOut({"-t", "x-special/gnome-copied-files"}), "copy\nfile:///tmp/a%20b.txt\nfile:///tmp/%C3%BC.png");
    EXPECT_EQ(xclipOut({"-t", "image/png"}), png);

    // Others reading it changed nothing.
    EXPECT_EQ(clipboard->changeCount(), start + 2);
    clipboard->clear();
    EXPECT_EQ(clipboard->changeCount(), start + 3);
    EXPECT_TRUE(clipboard->types().empty());
    EXPECT_EQ(clipboard->text(), std::nullopt);
}

TEST_F(DesktopClipboardTest, OtherProgramsCopiesAreCountedAndNamed) {
    struct Row {
        const char* target;
        std::string bytes;
        std::string type;
    };
    const std::string png = pngBytes();
    // UTF8_STRING is the one target reported under another name, text/plain. Only the file copy
    // yields a path; a URI list holding a web address is kept as data but gives no files.
    const Row rows[] = {
        {"UTF8_STRING", "copied elsewhere", "text/plain"},
        {"image/png", png, "image/png"},
        {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b.txt\n", "x-special/gnome-copied-files"},
        {"x-kde-passwordManagerHint", "secret", "x-kde-passwordManagerHint"},
        {"text/uri-list", "https://example.org/\n", "text/uri-list"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        const long long before = clipboard->changeCount();
        ChildProcess owner = xclipIn(row.target, row.bytes);
        // The child has only just been launched and takes the clipboard at some later moment, so
        // both the count and the type are waited for.
        ASSERT_TRUE(
            waitUntil([&] { return clipboard->changeCount() > before && has(clipboard->types(), row.type); }, 10s))
            << owner.errors() << testing::PrintToString(clipboard->types());
        // One copy is one change, however many events it took to learn of it.
        EXPECT_EQ(clipboard->changeCount(), before + 1);
        const auto types = clipboard->types();
        EXPECT_TRUE(has(types, row.type)) << testing::PrintToString(types);
        EXPECT_EQ(clipboard->data(row.type), row.bytes);
        const std::vector<std::filesystem::path> files = row.type == "x-special/gnome-copied-files"
                                                             ? std::vector<std::filesystem::path>{"/tmp/a b.txt"}
                                                             : std::vector<std::filesystem::path>{};
        EXPECT_EQ(clipboard->files(), files);
        if (row.type == "text/plain") {
            EXPECT_EQ(clipboard->text(), row.bytes);
        }
        // The owner going away empties the clipboard, which is a change too.
        const long long owned = clipboard->changeCount();
        // Stopped inside the loop, so the next row starts from an empty clipboard and its count is
        // not moved by this owner's end.
        owner.stop();
        ASSERT_TRUE(waitUntil([&] { return clipboard->changeCount() > owned && clipboard->types().empty(); }, 10s));
        EXPECT_EQ(clipboard->changeCount(), owned + 1);
    }
}

// Another program's copy, and its going, are told on the main loop; our own writes are not. The
// write comes first, so once the other program's copy has been told, ours would have been too.
TEST_F(DesktopClipboardTest, OtherProgramsChangesAreToldAndOursAreNot) {
    // Holds the change count seen at each call, which shows both how often the callback ran and
    // for which change.
    std::vector<long long> told;
    ASSERT_TRUE(clipboard->tellChanges([&] { told.push_back(clipboard->changeCount()); }));
    const long long start = clipboard->changeCount();
    clipboard->write({.text = "ours"});
    clipboard->clear();
    clipboard->write({.text = "ours again"});
    ChildProcess owner = xclipIn("UTF8_STRING", "theirs");
    ASSERT_TRUE(waitUntil([&] { return !told.empty(); }, 10s)) << owner.errors();
    // Write, clear and write make start + 1 to start + 3 without a call; the other program's copy
    // is start + 4, so the list holds that one number.
    EXPECT_EQ(told, std::vector<long long>{start + 4}) << "told once, for their copy only";
    owner.stop();
    ASSERT_TRUE(waitUntil([&] { return told.size() == 2; }, 10s));
    EXPECT_EQ(told.back(), start + 5);

    // Replaced by nothing, it tells no more.
    clipboard->tellChanges({});
    const long long quiet = clipboard->changeCount();
    ChildProcess later = xclipIn("UTF8_STRING", "untold");
    ASSERT_TRUE(waitUntil([&] { return clipboard->changeCount() > quiet; }, 10s)) << later.errors();
    // Gives a notice still waiting in the queue its chance to run before the list is found
    // unchanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(DesktopClipboardTest, ACopyIsReadOffTheMainThreadAndAnOwnerThatNeverAnswersGivesNothing) {
    // Our own copy is served by this thread's event loop, which can answer only once the call has
    // returned: a read that held the main thread would hear nothing from us and give up.
    clipboard->write({.text = "served by the main loop"});
    // The outer optional tells whether the callback has run, the inner one whether the read got a
    // copy. An inner nullopt means the read gave up.
    std::optional<std::optional<ClipboardCopy>> own;
    clipboard->readCopy([&](std::optional<ClipboardCopy> copy) { own = std::move(copy); });
    // The callback must not run inside readCopy(); it comes later, from the main loop.
    EXPECT_FALSE(own.has_value());
    ASSERT_TRUE(waitUntil([&] { return own.has_value(); }, 10s));
    ASSERT_TRUE(own->has_value()) << "the read gave up on an owner served by the main loop";
    EXPECT_EQ((*own)->text, "served by the main loop");

    // Takes the selection over from our own copy, and holds it until the test ends.
    SilentOwner silent(gDisplay->name());
    ASSERT_TRUE(silent.owns());
    std::optional<std::optional<ClipboardCopy>> answer;
    QElapsedTimer timer;
    timer.start();
    clipboard->readCopy([&](std::optional<ClipboardCopy> copy) { answer = std::move(copy); });
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 10s));
    EXPECT_EQ(*answer, std::nullopt);
    // The read got past the target list and asked for contents, so it was this silence that ended
    // it and not an empty offer.
    EXPECT_GE(silent.unanswered(), 1);
    // The owner has a second for each answer: the read gives up no sooner (less a little for the
    // clock's rounding), and not long after it, however busy the machine.
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 1000 + 10000);
}

TEST_F(DesktopClipboardTest, TheNextCopyIsReadWhole) {
    const std::string picture = pngBytes();
    struct Row {
        const char* target;
        std::string bytes;
        std::optional<std::string> text;
        std::optional<std::string> picture;
        std::vector<std::filesystem::path> files;
    };
    // The STRING row is Latin-1: the single byte E9 must come back as é in UTF-8. In the first URI
    // list the line starting with # is a comment and is skipped, the lines end in CR LF, and
    // %C3%BC becomes ü. The web address gives no file.
    const Row rows[] = {
        {"UTF8_STRING", "Grüße, copied elsewhere", "Grüße, copied elsewhere", std::nullopt, {}},
        {"STRING", "caf\xe9", "café", std::nullopt, {}},
        {"image/png", picture, std::nullopt, picture, {}},
        {"x-special/gnome-copied-files", "copy\nfile:///tmp/a%20b.txt\n", std::nullopt, std::nullopt, {"/tmp/a b.txt"}},
        {"text/uri-list", "# two\r\nfile:///tmp/%C3%BC.png\r\n", std::nullopt, std::nullopt, {"/tmp/ü.png"}},
        {"text/uri-list", "https://example.org/\n", std::nullopt, std::nullopt, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        const long long before = clipboard->changeCount();
        ChildProcess owner = xclipIn(row.target, row.bytes);
        ASSERT_TRUE(waitUntil([&] { return clipboard->changeCount() > before; }, 10s)) << owner.errors();
        std::optional<std::optional<ClipboardCopy>> answer;
        clipboard->readCopy([&](std::optional<ClipboardCopy> copy) { answer = std::move(copy); });
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 10s));
        ASSERT_TRUE(answer->has_value());
        const ClipboardCopy& copy = **answer;
        // A copy lists targets by their X names, so UTF8_STRING is expected here as it stands,
        // whereas types() reports it as text/plain.
        EXPECT_TRUE(has(copy.types, row.target)) << testing::PrintToString(copy.types);
        EXPECT_FALSE(has(copy.types, "TARGETS"));
        EXPECT_EQ(copy.text, row.text);
        EXPECT_EQ(copy.picture.has_value(), row.picture.has_value());
        if (copy.picture && row.picture) {
            // Compared inside EXPECT_TRUE so that a mismatch prints the size and not the raw
            // picture bytes.
            EXPECT_TRUE(*copy.picture == *row.picture) << copy.picture->size();
        }
        EXPECT_EQ(copy.files, row.files);
        const long long owned = clipboard->changeCount();
        owner.stop();
        // Waits for the owner's end to be counted, or the next row could take that change for its
        // own copy.
        ASSERT_TRUE(waitUntil([&] { return clipboard->changeCount() > owned; }, 10s));
    }
}

}  // namespace
