#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "SessionNames/SessionTitles.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using corvane::test::IsolatedTest;
using corvane::test::writeFile;

namespace {

constexpr uint64_t kMiB = TranscriptTitles::kChunkSize;

std::string summaryLine(const std::string& text) {
    return R"({"type":"summary","summary":")" + text +
           R"(","leafUuid":"x"})"
           "\n";
}
std::string titleLine(const std::string& text) {
    return R"({"type":"custom-title","customTitle":")" + text +
           R"("})"
           "\n";
}
std::string fillerLine() {
    return R"({"type":"user","message":{"role":"user","content":"hello there"}})"
           "\n";
}

// Filler lines of exactly `size` bytes in all, ending in a line break (the last line padded).
std::string filler(size_t size) {
    std::string out;
    std::string line = fillerLine();
    while (out.size() + line.size() <= size) out += line;
    if (out.size() < size) {
        out.append(size - out.size() - 1, ' ');
        out.push_back('\n');
    }
    return out;
}

}  // namespace

class TranscriptTitlesTest : public IsolatedTest {
protected:
    std::filesystem::path path() const { return home.root() / "transcript.jsonl"; }
};

TEST_F(TranscriptTitlesTest, TheLastQualifyingLineWins) {
    writeFile(path(), fillerLine() + summaryLine("First") + titleLine("Named") + fillerLine() + summaryLine("Second"));
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), TranscriptTitles::kDefaultByteBudget), "Second");

    writeFile(path(), summaryLine("First") + titleLine("Named"));
    EXPECT_EQ(TranscriptTitles::latestSummary(path()), "Named");
}

TEST_F(TranscriptTitlesTest, LinesThatAreNotCandidatesOrGiveNothing) {
    struct Case {
        const char* name;
        std::string contents;
        std::optional<std::string> expected;
    } cases[] = {
        {"space after the colon",
         R"({"type": "summary","summary":"Spaced"})"
         "\n",
         std::nullopt},
        {"leading space",
         R"( {"type":"summary","summary":"Indented"})"
         "\n",
         std::nullopt},
        {"nested marker only",
         R"({"type":"assistant","x":{"type":"summary","summary":"Nested"}})"
         "\n",
         std::nullopt},
        {"not json",
         R"({"type":"summary","summary":"Broken")"
         "\n",
         std::nullopt},
        {"empty summary keeps earlier", summaryLine("Kept") + summaryLine(""), "Kept"},
        {"summary not text",
         summaryLine("Kept") + R"({"type":"summary","summary":42})"
                               "\n",
         "Kept"},
        {"title under the wrong key",
         R"({"type":"custom-title","summary":"Wrong key"})"
         "\n",
         std::nullopt},
        {"blank lines", "\n\n" + titleLine("Win"), "Win"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.contents);
        EXPECT_EQ(TranscriptTitles::latestSummary(path()), c.expected);
    }
}

TEST_F(TranscriptTitlesTest, MissingEmptyAndSpecialFilesGiveNothing) {
    EXPECT_EQ(TranscriptTitles::latestSummary(home.root() / "missing.jsonl"), std::nullopt);
    writeFile(path(), "");
    EXPECT_EQ(TranscriptTitles::latestSummary(path()), std::nullopt);
    EXPECT_EQ(TranscriptTitles::latestSummary(home.root()), std::nullopt);  // a folder
}

TEST_F(TranscriptTitlesTest, AFifoReturnsAtOnce) {
    auto fifo = home.root() / "fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TranscriptTitles::latestSummary(fifo), std::nullopt);
    // A reader that blocked on the writerless FIFO would never return; an answer within ten seconds
    // tells it did not, however busy the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(TranscriptTitlesTest, BudgetDecidesBetweenWholeFileAndHeadAndTail) {
    // The only summary lies in the middle, well away from the first and the last MiB.
    std::string middle = summaryLine("Middle");
    std::string head = filler(kMiB + 1000);
    std::string body = head + middle + filler(kMiB + 1000);
    writeFile(path(), body);
    uint64_t size = body.size();
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), size), "Middle");          // budget equals the size
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), size - 1), std::nullopt);  // one byte over the budget

    // Head and tail are read, in that order: the tail's title wins over the head's summary.
    std::string both = summaryLine("Head") + filler(3 * kMiB) + titleLine("Tail");
    writeFile(path(), both);
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), 2 * kMiB), "Tail");
    std::string headOnly = summaryLine("Head") + filler(3 * kMiB);
    writeFile(path(), headOnly);
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), 2 * kMiB), "Head");
}

TEST_F(TranscriptTitlesTest, ALineCutByTheTailChunkIsSkipped) {
    // The summary line straddles the start of the last MiB, so its tail piece fails to parse.
    std::string line = summaryLine("Cut");
    std::string tail = filler(kMiB - line.size() / 2);
    std::string contents = filler(3 * kMiB) + line + tail;
    writeFile(path(), contents);
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), kMiB), std::nullopt);
    EXPECT_EQ(TranscriptTitles::latestSummary(path(), contents.size()), "Cut");
}
