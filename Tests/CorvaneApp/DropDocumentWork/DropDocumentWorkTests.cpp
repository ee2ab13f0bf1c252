/*
 * Checks how DropDocumentWork::text turns a file into UTF-8 words, and that it throws an
 * unreadable failure when it can't. Each case writes its exact bytes into the fixture's temporary
 * folder and passes the path on, so the reader goes through a real file.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/DropDocumentWork/DropDocumentWork.hpp"
#include "CorvaneApp/DropWork/DropWorkFailure.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;

namespace {

class DropDocumentWorkTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    std::filesystem::path make(const std::string& name, std::string_view bytes) {
        test::writeFile(folder.path() / name, bytes);
        return folder.path() / name;
    }
    // GoogleTest builds a new fixture for each test, so files made in one test are not seen by
    // another.
    test::TemporaryFolder folder;
};

TEST_F(DropDocumentWorkTest, ReadsPlainTextInItsEncoding) {
    struct Row {
        std::string name;
        std::string bytes;
        std::string words;
    };
    // Covers UTF-8, a byte order mark that must be dropped, a lone E9 byte that is invalid UTF-8
    // and reads as Latin-1, and little-endian UTF-16. The last needs its length of 6 spelled out,
    // because its zero bytes would otherwise end the string.
    const Row rows[] = {
        {"plain.txt", "caf\xc3\xa9 au lait\n", "caf\xc3\xa9 au lait\n"},
        {"marked.md", "\xef\xbb\xbf# Title\n", "# Title\n"},
        {"latin.txt", "caf\xe9\n", "caf\xc3\xa9\n"},
        {"wide.txt", std::string("\xff\xfeh\0i\0", 6), "hi"},
        {"no-extension", "just words\n", "just words\n"},
        {"data.csv", "a,b\n", "a,b\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(DropDocumentWork::text(make(row.name, row.bytes)), row.words) << row.name;
}

TEST_F(DropDocumentWorkTest, OtherDocumentsAreUnreadable) {
    const std::filesystem::path paths[] = {
        make("scan.pdf", "%PDF-1.4\n%%EOF\n"),
        make("blob", std::string("\x01\x02\x00\xff\xfe", 5)),
        folder.path() / "gone.txt",
    };
    for (const auto& path : paths) {
        try {
            DropDocumentWork::text(path);
            ADD_FAILURE() << path << " was read";
        } catch (const DropWork::Failure& failure) {
            EXPECT_EQ(failure.failure(), DropWork::Failure::Case::unreadable) << path;
        }
    }
}

}  // namespace
