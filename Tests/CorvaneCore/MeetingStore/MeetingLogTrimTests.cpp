/*
 * Checks the log trim at two levels: `trimmed` on strings, whose sizes can be worked out by hand,
 * and `trimIfNeeded` on real files in a temporary home. The string tests fix the order in which
 * lines are given up and the one note left at the top. The file tests fix when a trim happens at
 * all, what stays the same about the file, and what becomes of a log that can't be read or holds
 * invalid bytes. The helpers build lines of equal size and read results back, so most byte budgets
 * below are a count of lines times 40 plus 98 for the note.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MeetingStore/MeetingLogTrim.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

namespace {

std::string line(const std::string& message, int n) {
    // A fixed width keeps the arithmetic of the tests simple: every line is 40 bytes with its newline.
    std::string body = "09:00:00  " + message + " #" + std::to_string(n);
    // resize cuts as well as pads, so a message must be short enough to leave its "#n" within 39
    // characters; the tests find lines by that number.
    body.resize(39, '.');
    return body + "\n";
}

// getline takes the newline away, so a text that ends in one newline yields no extra element,
// while an empty line inside the text counts as one.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The budget of 100 is far above the text's size, so nothing may be tidied up on the way: the two
// empty lines must survive.
TEST(MeetingLogTrim, SmallTextComesBackUnchangedWithItsEmptyLines) {
    std::string text = "a  one\n\n\nb  two\n";
    EXPECT_EQ(MeetingLogTrim::trimmed(text, 100), text);
}

// The marker #0 and the 59 lines after it make sixty protected lines. Lines #60, #62 and #64 are
// check-ups, and #61 and #63 are ordinary lines outside the protected stretch.
TEST(MeetingLogTrim, DropsCheckUpsThenOrdinaryLinesThenOpeningLinesOldestFirst) {
    std::string text;
    text += line("call started: zoom", 0);
    for (int i = 1; i < 60; ++i) text += line("ordinary inside the call", i);
    text += line("sides: me 1 them 2", 60);
    text += line("plain", 61);
    text += line("echo: delay 40 ms", 62);
    text += line("plain", 63);
    text += line("echo: no delay found", 64);
    text += "\n";

    // 65 lines of 40 bytes; the note adds 98. Keep room for 62 lines and the note: 3 lines must go,
    // exactly the three check-ups.
    size_t keep = 62 * 40 + 98;
    // The 62 lines and the note fill the budget to the last byte, so the empty line at the end has
    // no room either: the last line must be plain #63.
    auto lines = linesOf(MeetingLogTrim::trimmed(text, keep));
    ASSERT_EQ(lines.size(), 63u);
    EXPECT_EQ(lines[0], MeetingLogTrim::cutNote);
    for (const auto& l : lines) EXPECT_EQ(l.find("sides:"), std::string::npos) << l;
    EXPECT_EQ(lines.back().substr(0, 17), "09:00:00  plain #");

    // Two lines fewer: the two ordinary lines after the call go next, oldest first.
    lines = linesOf(MeetingLogTrim::trimmed(text, 60 * 40 + 98));
    ASSERT_EQ(lines.size(), 61u);
    EXPECT_EQ(lines[1].substr(0, 24), "09:00:00  call started: ");
    EXPECT_EQ(lines.back().find("plain"), std::string::npos);

    // Less still: the opening lines go last, the oldest first.
    lines = linesOf(MeetingLogTrim::trimmed(text, 10 * 40 + 98));
    // Ten of the sixty opening lines fit, and they are the newest, #50 to #59; even the marker #0
    // is gone by now.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NE(lines[1].find("#50"), std::string::npos);
    EXPECT_NE(lines[10].find("#59"), std::string::npos);
}

TEST(MeetingLogTrim, MarkersProtectSixtyLinesAtMostAndNeedAMessage) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += line("plain", i);
    text += "09:00:00 call started: no two spaces, so an ordinary line\n";  // marks nothing
    text += line("notes: new room", 21);
    for (int i = 22; i < 31; ++i) text += line("after", i);  // ten protected lines in all
    // Exactly the ten lines from #21 to #30 and the note fit, so the twenty plain lines and the
    // odd one before the marker must all go.
    size_t keep = 10 * 40 + 98;
    auto lines = linesOf(MeetingLogTrim::trimmed(text, keep));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_NE(lines[1].find("notes: new room"), std::string::npos);
}

TEST(MeetingLogTrim, TrimmedTwiceHasOneNoteAndEndsWithANewline) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += line("plain", i);
    // At most 47 lines fit beside the note: 98 + 47 * 40 = 1978, and one more would make 2018. Ten
    // new lines push the result over 2000 again, so the second call has to cut a text that already
    // starts with a note.
    auto once = MeetingLogTrim::trimmed(text, 2000);
    std::string more;
    for (int i = 100; i < 110; ++i) more += line("plain", i);
    auto twice = MeetingLogTrim::trimmed(once + more, 2000);
    EXPECT_LE(twice.size(), 2000u);
    EXPECT_EQ(twice.back(), '\n');
    auto lines = linesOf(twice);
    EXPECT_EQ(lines[0], MeetingLogTrim::cutNote);
    EXPECT_NE(lines[1], MeetingLogTrim::cutNote);
    EXPECT_NE(lines.back().find("#109"), std::string::npos);
}

TEST(MeetingLogTrim, RewritesARealLogInPlaceKeepingInodeAndMode) {
    test::TemporaryHome home;
    auto path = home.root() / "meetings.log";
    std::string text;
    text += line("call started: meet", 0);
    // The file has 80000 bytes. The 666 check-ups hold 26640 of them, so dropping them all still
    // leaves 53360, over the 49152 allowed, and ordinary lines have to go too.
    for (int i = 1; i < 2000; ++i) text += line(i % 3 == 0 ? "sides: 1 2" : "plain", i);
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    ::chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_GT(before.st_size, 65536);

    MeetingLogTrim::trimIfNeeded(path);

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A log replaced by renaming a new file over it would have another inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    auto stored = readFile(path);
    EXPECT_LE(stored.size(), 49152u);
    EXPECT_EQ(stored, MeetingLogTrim::trimmed(text));
    auto lines = linesOf(stored);
    EXPECT_NE(lines[1].find("call started: meet"), std::string::npos);  // a call's first lines survive
}

TEST(MeetingLogTrim, TouchesOnlyLogsOverTheCap) {
    test::TemporaryHome home;
    auto path = home.root() / "meetings.log";
    // The first size is exactly the cap and must stay untouched; one byte more must bring the
    // note.
    for (size_t size : {size_t{65536}, size_t{65537}}) {
        SCOPED_TRACE(size);
        std::string text;
        while (text.size() + 40 <= size) text += line("plain", static_cast<int>(text.size()));
        // 1638 lines give 65520 bytes, and this last line fills the remaining 16 or 17. A size
        // that is a multiple of 40 would leave no room for its newline, and the unsigned
        // subtraction would wrap around.
        text += std::string(size - text.size() - 1, 'x') + "\n";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
        }
        MeetingLogTrim::trimIfNeeded(path);
        auto stored = readFile(path);
        if (size == 65536)
            EXPECT_EQ(stored, text);
        else
            EXPECT_EQ(linesOf(stored)[0], MeetingLogTrim::cutNote);
    }
}

TEST(MeetingLogTrim, AnUnreadableLogIsDeleted) {
    test::TemporaryHome home;
    // A folder that anyone may write, so that the trim may delete the log whoever runs it.
    const auto folder = home.root() / "logs";
    std::filesystem::create_directory(folder);
    ::chmod(home.root().c_str(), 0711);
    ::chmod(folder.c_str(), 0777);
    const auto path = folder / "meetings.log";
    {
        std::ofstream out(path, std::ios::binary);
        // The size must be over the cap of 65536, since a smaller log is left alone.
        out << std::string(70000, 'x');
    }
    ::chmod(path.c_str(), 0200);
    if (::geteuid() != 0) {
        MeetingLogTrim::trimIfNeeded(path);
    } else {
        // Root reads any file: the trim runs in a child that has given root up, for which the log
        // is as unreadable as it is for its owner without root.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            // The order matters: once the user id is given up, the process may no longer change
            // its groups. The child reports by exit code and leaves through _exit, so that it runs
            // neither the parent's test clean-up nor the destructor of the temporary home.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
            if (::access(path.c_str(), R_OK) == 0) ::_exit(4);
            MeetingLogTrim::trimIfNeeded(path);
            ::_exit(0);
        }
        int status = 0;
        // Waiting comes first, because the check for the file below is only meaningful once the
        // child has finished.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "3: root could not be given up; 4: the log was still readable";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MeetingLogTrim, InvalidBytesBecomeReplacementCharacters) {
    test::TemporaryHome home;
    auto path = home.root() / "meetings.log";
    // The two spaces make this line a marker, so it outlives the plain lines that fill the file
    // past the cap, and its repaired byte can still be looked up.
    std::string text = "09:00  call started: bad \xff byte\n";
    while (text.size() <= 65536) text += line("plain", 1);
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    MeetingLogTrim::trimIfNeeded(path, 65536, 49152);
    auto stored = readFile(path);
    EXPECT_EQ(stored.find("\xff"), std::string::npos);
    EXPECT_NE(stored.find("bad \uFFFD byte"), std::string::npos);
}
