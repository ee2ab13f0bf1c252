/*
 * Checks that copying and revealing a call work through a real X clipboard and a real D-Bus call,
 * with nothing touching the user's own desktop. A private display is started once for the whole
 * run, while each test gets its own bus and a meeting folder written under the temporary home. The
 * library built on top sends copied text through the program's clipboard, where xclip reads it
 * back as a separate process, and sends reveals to the address of the private bus. The display has
 * to be up before the application object, and the application before the clipboard.
 */
#include <gtest/gtest.h>

#include <QUrl>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Widgets/Clipboard/CorvaneCopy.hpp"
#include "MeetingStore/MarkdownCopy.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "Platform/FileReveal/FileReveal.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Fakes/FakeFileManager.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/DisplayEnvironment.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

test::PrivateDisplay* gCallsDisplay = nullptr;
std::string gCallsDisplayWhy;

// The two globals are handed over by address, so they hold nothing useful until gtest has set its
// environments up. gtest owns the environment and deletes it.
[[maybe_unused]] auto* const gCallsEnvironment = ::testing::AddGlobalTestEnvironment(new test::DisplayEnvironment(
    test::PrivateDisplay::Options{.windowManager = false}, &gCallsDisplay, &gCallsDisplayWhy));

// A 20 minute call (1200 seconds) whose texts hold Markdown characters, so the copy has something
// to escape. The pause from 20 to 40 comes after the last segment, which ends at 15.
MeetingRecord desktopCall() {
    MeetingRecord record;
    record.appId = "us.zoom.xos";
    record.appName = "Zoom";
    record.startedAt = Date{1780477200};
    record.endedAt = record.startedAt.addingSeconds(1200);
    record.segments = {MeetingSegment(MeetingSpeaker::them, 2, 5, "We ship on *Friday*", 1),
                       MeetingSegment(MeetingSpeaker::me, 12, 15, "- fine by me")};
    record.pauses = {MeetingPause{20, 40}};
    return record;
}

// The library's copy and reveal with the program's real clipboard on a private X display and the
// real file-manager call on a private session bus.
class CallsLibraryDesktopTest : public test::IsolatedTest {
protected:
    static void SetUpTestSuite() {
        // This runs before SetUp, so a missing display is passed over here and reported there.
        if (gCallsDisplay) test::ensureApplication(gCallsDisplay->name());
    }
    static void TearDownTestSuite() { test::endApplication(); }

    void SetUp() override {
        // FAIL returns at once, and gtest skips the test body after a fatal failure in SetUp. That
        // is why later code may use gCallsDisplay without a check.
        if (!gCallsDisplay) FAIL() << "the private X display did not start: " << gCallsDisplayWhy;
        if (!bus.start()) FAIL() << bus.why();
        clipboard = DesktopClipboard::ofApplication();
        copier = std::make_unique<CorvaneCopy>(*clipboard);
        const MeetingStore store(home.root() / "Meetings");
        const auto record = desktopCall();
        folder = store.makeFolder(record, "UTC");
        store.saveTranscript(record, folder, "UTC");
    }

    // The services capture this and a raw pointer to copier, so the library must not outlive the
    // fixture. The tests keep it in a local, which is gone before the fixture's members are.
    std::unique_ptr<CallNotesLibrary> library() {
        CallNotesLibrary::Services services;
        services.calendar = {"UTC", "en_US"};
        CorvaneCopy* copy = copier.get();
        services.copy = [copy](const std::string& text, const FormattedCopy& formatted) { copy->put(text, formatted); };
        const std::string address = bus.address();
        services.reveal = [this, address](const fs::path& path) {
            FileReveal::reveal(
                address, path,
                [this](const fs::path& opened) {
                    // The folder opener given to the reveal records the path and reports success,
                    // so no real folder window opens.
                    foldersOpened.push_back(opened);
                    return true;
                },
                [this](FileReveal::Outcome outcome) { outcomes.push_back(outcome); });
        };
        auto lib = std::make_unique<CallNotesLibrary>(MeetingStore(home.root() / "Meetings"), std::move(services));
        lib->reload();
        EXPECT_TRUE(test::waitUntil([&] { return lib->loaded(); }));
        return lib;
    }

    std::string xclip(const std::vector<std::string>& target) {
        std::vector<std::string> arguments{"-selection", "clipboard", "-o"};
        arguments.insert(arguments.end(), target.begin(), target.end());
        test::ChildProcess child =
            test::ChildProcess::start("xclip", arguments, {.environment = {{"DISPLAY", gCallsDisplay->name()}}});
        EXPECT_EQ(child.wait(10s), 0) << child.errors();
        return child.output();
    }

    // Members are destroyed in reverse order, so copier goes before the clipboard it was built on.
    test::PrivateBus bus;
    std::unique_ptr<DesktopClipboard> clipboard;
    std::unique_ptr<CorvaneCopy> copier;
    fs::path folder;
    std::vector<fs::path> foldersOpened;
    std::vector<FileReveal::Outcome> outcomes;
};

TEST_F(CallsLibraryDesktopTest, ACopiedTranscriptReachesOtherProgramsAsMarkdownHtmlAndRtf) {
    auto lib = library();
    ASSERT_EQ(lib->calls().size(), 1u);
    lib->setTab(CallNotesLibrary::Tab::transcript);
    lib->copy(lib->calls()[0]);

    const std::string targets = xclip({"-t", "TARGETS"});
    for (const char* target : {"UTF8_STRING", "text/html", "text/rtf"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    const std::string text = xclip({});
    // The exact comparison shows that the clipboard changed nothing. The checks after it pin the
    // form of the text itself, such as "*Friday*" arriving as "\*Friday\*" and a leading dash
    // being escaped so that it doesn't start a list.
    EXPECT_EQ(text, CallNotesLibrary::markdownTranscript(lib->calls()[0].record, {"UTC", "en_US"}));
    EXPECT_TRUE(text.starts_with("**Person 1** \u00b7 ")) << text;
    EXPECT_NE(text.find("\nWe ship on \\*Friday\\*\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\\- fine by me\n\n_Paused "), std::string::npos) << text;
    EXPECT_FALSE(text.ends_with("\n"));
    EXPECT_EQ(xclip({"-t", "text/html"}), MarkdownCopy::htmlPage(text));
}

TEST_F(CallsLibraryDesktopTest, TheFileManagerIsAskedForTheTabsFileThenForTheFolderOnceItIsGone) {
    test::FakeFileManager manager(QString::fromStdString(bus.address()));
    ASSERT_TRUE(manager.isRegistered());
    auto lib = library();
    lib->setTab(CallNotesLibrary::Tab::transcript);
    lib->reveal(lib->calls()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return manager.shown.size() == 1; }));
    // The library is not loaded again after this, so the second reveal has to notice for itself
    // that the file is gone.
    fs::remove(folder / "Transcript.md");
    lib->reveal(lib->calls()[0]);
    ASSERT_TRUE(test::waitUntil([&] { return manager.shown.size() == 2; }));
    ASSERT_EQ(manager.shown[0].size(), 1);
    EXPECT_EQ(QUrl(manager.shown[0][0]).toLocalFile().toStdString(), (folder / "Transcript.md").string());
    EXPECT_EQ(fs::path(QUrl(manager.shown[1][0]).toLocalFile().toStdString()), folder);
    // Both requests were answered over the bus, so the folder opener was not needed.
    EXPECT_TRUE(foldersOpened.empty());
}

}  // namespace
}  // namespace corvane
