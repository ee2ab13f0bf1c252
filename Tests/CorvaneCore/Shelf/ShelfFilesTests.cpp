/*
 * Checks how files enter the tray and leave it again on a real file system inside a temporary
 * root. Entering goes in two stages: ShelfIngestPlan::plan chooses names and runIngestPlan carries
 * them out; leaving goes through relocate, which picks free names itself. Both do their work
 * through a ShelfFileLayer, so ScriptedLayer can replace its move and force failures that are hard
 * to provoke for real. The results list what moved and what failed, and message() turns the
 * failures into one sentence, or into nothing when there are none.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "Shelf/ShelfFiles.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/PlainProblem.hpp"

using namespace corvane;
using namespace corvane::test;
namespace fs = std::filesystem;

namespace {

// The real layer, with moves that fail on cue after doing what the case says.
struct ScriptedLayer {
    // The failing cases differ in where the file lies afterwards. failUntouched leaves it at the
    // source, failAfterArriving at the destination, failLeavingHalf at the source with a broken
    // piece at the destination, and vanishSource at neither.
    enum class Move { real, failUntouched, failAfterArriving, failLeavingHalf, vanishSource };
    Move move = Move::real;
    // Reported by each scripted failure. The real move returns its own result and ignores this.
    std::errc error = std::errc::io_error;

    // Only move is replaced; the rest of the layer stays real. The lambda keeps a pointer to this
    // object, so the ScriptedLayer must outlive the layer it returns.
    ShelfFileLayer layer() {
        ShelfFileLayer files = ShelfFileLayer::real();
        // Copied before files.move is overwritten, because the replacement has to call the real
        // move and not itself.
        auto real = files.move;
        files.move = [this, real](const fs::path& from, const fs::path& to) -> std::error_code {
            switch (move) {
                case Move::real:
                    return real(from, to);
                case Move::failUntouched:
                    break;
                case Move::failAfterArriving:
                    // The result is dropped on purpose: the file has arrived, yet the error below
                    // is still returned.
                    real(from, to);
                    break;
                case Move::failLeavingHalf:
                    writeFile(to, "half");
                    break;
                case Move::vanishSource:
                    fs::remove(from);
                    break;
            }
            return std::make_error_code(error);
        };
        return files;
    }
};

}  // namespace

class ShelfFilesTest : public IsolatedTest {
protected:
    void SetUp() override {
        tray = home.root() / "tray";
        outside = home.root() / "outside";
        fs::create_directories(tray);
        fs::create_directories(outside);
    }
    fs::path tray, outside;
};

TEST_F(ShelfFilesTest, RunsAPlanWithRealMovesAndCopies) {
    writeFile(outside / "invoice.pdf", "first");
    fs::create_directories(home.root() / "other");
    writeFile(home.root() / "other" / "invoice.pdf", "second");
    fs::create_directories(outside / "folder");
    // A link to the root folder. Had it been followed, the run would have reached into the whole
    // file system; the check below wants it to arrive as a link.
    fs::create_symlink("/", outside / "folder" / "root");

    // With {true, true} the originals leave their folder; with {true, false} in the second plan
    // they stay and are copied.
    auto plan = ShelfIngestPlan::plan({outside / "invoice.pdf", outside / "folder"}, tray, {}, {true, true});
    auto result = runIngestPlan(plan, ShelfFileLayer::real());
    // Each moved entry pairs the name in the tray with the original path, which is what putting an
    // item back needs.
    EXPECT_EQ(result,
              (ShelfIngestResult{2, {}, {{"invoice.pdf", outside / "invoice.pdf"}, {"folder", outside / "folder"}}}));
    EXPECT_EQ(readFile(tray / "invoice.pdf"), "first");
    EXPECT_FALSE(fs::exists(outside / "invoice.pdf"));
    EXPECT_TRUE(fs::is_symlink(tray / "folder" / "root"));

    // The tray's names are read after the first run, so invoice.pdf counts as taken and the second
    // one becomes "invoice 2.pdf". The missing file fails by itself and does not stop the other.
    auto copyPlan = ShelfIngestPlan::plan({home.root() / "other" / "invoice.pdf", outside / "missing.txt"}, tray,
                                          namesIn(tray), {true, false});
    result = runIngestPlan(copyPlan, ShelfFileLayer::real());
    EXPECT_EQ(result.added, 1);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.failures[0].name, "missing.txt");
    EXPECT_EQ(readFile(tray / "invoice 2.pdf"), "second");
    EXPECT_TRUE(fs::exists(home.root() / "other" / "invoice.pdf"));
    EXPECT_TRUE(result.moved.empty()) << "a copy leaves its original, so there is nothing to put back";
}

// After a failed move the error alone does not decide. If the file is at the destination and gone
// from the source, it counts as added; if the source is still there, it is copied, clearing a
// half-written piece first; if it is in neither place, the item is reported as failed.
TEST_F(ShelfFilesTest, FailedMovesRecoverByWhatLiesWhere) {
    struct Case {
        const char* name;
        ScriptedLayer::Move move;
        bool destinationBefore;
        int added;
        std::string atDestination;
        bool sourceStays;
    } cases[] = {
        {"nothing happened: copied instead", ScriptedLayer::Move::failUntouched, false, 1, "data", true},
        {"arrived in spite of the error", ScriptedLayer::Move::failAfterArriving, false, 1, "data", false},
        {"half a file left: cleared and copied", ScriptedLayer::Move::failLeavingHalf, false, 1, "data", true},
        {"source vanished, nothing arrived", ScriptedLayer::Move::vanishSource, false, 0, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row with an empty tray, since a.txt left over from the row before would
        // already sit at the destination.
        fs::remove_all(tray);
        fs::create_directories(tray);
        writeFile(outside / "a.txt", "data");
        // Sets the move alone, so the error stays io_error in every row.
        ScriptedLayer scripted{c.move};
        ShelfIngestPlan plan{{{outside / "a.txt", tray / "a.txt", ShelfIngestDisposition::move}}};
        auto result = runIngestPlan(plan, scripted.layer());
        EXPECT_EQ(result.added, c.added);
        EXPECT_EQ(result.failures.size(), c.added == 1 ? 0u : 1u);
        if (c.atDestination.empty())
            EXPECT_FALSE(fs::exists(tray / "a.txt"));
        else
            EXPECT_EQ(readFile(tray / "a.txt"), c.atDestination);
        // Where the copy stepped in, the original stays in its folder, so the item is added but
        // not listed as moved.
        EXPECT_EQ(fs::exists(outside / "a.txt"), c.sourceStays);
        // Only an item that really left its folder is remembered as moved.
        EXPECT_EQ(result.moved.size(), c.added == 1 && !c.sourceStays ? 1u : 0u);
        // Removing a file that is already gone is not an error, so this also suits the rows where
        // the source has left.
        fs::remove(outside / "a.txt");
    }
}

TEST_F(ShelfFilesTest, ALongestNameMovesOutUnderAShortenedFreeName) {
    auto downloads = home.root() / "Downloads";
    fs::create_directories(downloads);
    // 251 letters and ".pdf" make 255 bytes. The free name needs " 2.pdf", which is 6 bytes, so
    // 249 letters are kept.
    const std::string name = std::string(251, 'l') + ".pdf";
    writeFile(downloads / name, "older");
    writeFile(tray / name, "newer");
    const auto result = relocate({tray / name}, downloads, "Downloads", ShelfFileLayer::real());
    EXPECT_EQ(result.message(), std::nullopt);
    // The older file must keep both its name and its content; the newcomer is the one to be
    // renamed.
    EXPECT_EQ(readFile(downloads / name), "older");
    EXPECT_EQ(readFile(downloads / (std::string(249, 'l') + " 2.pdf")), "newer");
    EXPECT_FALSE(fs::exists(tray / name));

    // When the file system refuses a name as too long, the sentence says so.
    ScriptedLayer refusing{ScriptedLayer::Move::failUntouched, std::errc::filename_too_long};
    writeFile(tray / "a.txt", "a");
    EXPECT_EQ(relocate({tray / "a.txt"}, downloads, "Downloads", refusing.layer()).message(),
              "a.txt couldn't be moved to Downloads. The name is too long.");
}

TEST_F(ShelfFilesTest, WhatIsNotAFileOrFolderStaysAndSaysSo) {
    auto downloads = home.root() / "Downloads";
    fs::create_directories(downloads);
    // Opening a pipe for reading normally waits for a writer, so if this test hangs, something
    // tried to read the pipe instead of looking at its type.
    ASSERT_EQ(::mkfifo((tray / "pipe").c_str(), 0600), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (tray / "sock").string();
    // sun_path is a small fixed array, and a long temporary root could overflow it. The check is
    // strict because the copy below includes the terminating zero.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // bind is what creates the socket's entry in the folder; nothing has to listen or connect for
    // this test.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const char* name : {"pipe", "sock"}) {
        SCOPED_TRACE(name);
        const auto result = relocate({tray / name}, downloads, "Downloads", ShelfFileLayer::real());
        EXPECT_TRUE(result.moved.empty());
        EXPECT_EQ(result.message(),
                  std::string(name) + " couldn't be moved to Downloads. It isn't a file or a folder.");
        // symlink_status reads the type of the entry without opening it, which suits pipes and
        // sockets.
        EXPECT_TRUE(fs::exists(fs::symlink_status(tray / name)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(downloads / name)));
    }
    ::close(listener);
}

TEST_F(ShelfFilesTest, AFileStillBeingWrittenStaysAndSaysSo) {
    auto downloads = home.root() / "Downloads";
    fs::create_directories(downloads);
    const fs::path growing = tray / "recording.wav";
    // Another program appends to it as long as it runs.
    auto writer = test::ChildProcess::start(
        "/bin/sh", {"-c", "while :; do printf 0123456789 >> '" + growing.string() + "'; sleep 0.02; done"});
    // The shell starts on its own time. Without this wait, relocate could run before the file
    // exists and report it as gone instead of still being written.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(growing); }));
    const auto result = relocate({growing}, downloads, "Downloads", ShelfFileLayer::real());
    EXPECT_TRUE(result.moved.empty());
    EXPECT_EQ(result.message(),
              "recording.wav couldn't be moved to Downloads. It's still being written. Try again once it's finished.");
    EXPECT_TRUE(fs::exists(growing));
    EXPECT_FALSE(fs::exists(downloads / "recording.wav"));

    // Once it is finished it goes.
    writer.stop();
    // The same call on the same path now succeeds, so the refusal above came from the writer and
    // left nothing behind that blocks a second try.
    const auto later = relocate({growing}, downloads, "Downloads", ShelfFileLayer::real());
    EXPECT_EQ(later.moved, std::vector<std::string>{"recording.wav"});
    EXPECT_TRUE(fs::exists(downloads / "recording.wav"));
}

TEST_F(ShelfFilesTest, RelocateMovesUnderFreeNamesAndReportsLosses) {
    auto downloads = home.root() / "Downloads";
    fs::create_directories(downloads);
    writeFile(downloads / "report.pdf", "older");
    writeFile(tray / "report.pdf", "newer");
    writeFile(tray / "notes.txt", "notes");
    // One call mixes a name clash, a plain move and a missing file. The missing one must not keep
    // the others from moving.
    auto result = relocate({tray / "report.pdf", tray / "notes.txt", tray / "gone.txt"}, downloads, "Downloads",
                           ShelfFileLayer::real());
    // Lists the names the items had in the tray: report.pdf appears here although it landed as
    // "report 2.pdf".
    EXPECT_EQ(result.moved, (std::vector<std::string>{"report.pdf", "notes.txt"}));
    EXPECT_EQ(readFile(downloads / "report.pdf"), "older");
    EXPECT_EQ(readFile(downloads / "report 2.pdf"), "newer");
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_EQ(result.message(), "gone.txt couldn't be moved to Downloads. It's no longer where it was.");

    // A refusal names no code; it reads as not allowed.
    ScriptedLayer refusing{ScriptedLayer::Move::failUntouched, std::errc::permission_denied};
    writeFile(tray / "a.txt", "a");
    writeFile(tray / "b.txt", "b");
    // Two failures give a count in place of the names, followed by the reason, which both items
    // share here.
    result = relocate({tray / "a.txt", tray / "b.txt"}, downloads, "Downloads", refusing.layer());
    EXPECT_TRUE(result.moved.empty());
    EXPECT_EQ(result.message(), "2 items couldn't be moved to Downloads. " + PlainProblem::notAllowed());
}
