// The tokenizer on whisper-tiny's own vocabulary: known ids read as their bytes, text is encoded
// into the same ids, and both of the hub's forms of the vocabulary agree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "Platform/ModelFiles/WhisperFileError.hpp"
#include "Platform/Speech/Whisper/Files/WhisperTokenizer.hpp"
#include "Support/HubModel.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// The folder is fetched on the first call and kept in a function-local static, so the tests of one
// process share it. A failed fetch is kept too: each test asserts on the result before using its
// folder, and prints why.
const test::HubModel& tinyTokenizer() {
    static const auto model =
        test::fetchHubModel("openai/whisper-tiny", {"vocab.json", "added_tokens.json", "merges.txt", "tokenizer.json"});
    return model;
}

TEST(WhisperTokenizerTest, DecodesKnownIds) {
    ASSERT_TRUE(tinyTokenizer()) << tinyTokenizer().why;
    const auto tokenizer = WhisperTokenizer::load(tinyTokenizer().folder);
    // Ids run from 0, so the size is the highest id plus one: 51864 + 1.
    EXPECT_EQ(tokenizer.size(), 51865u);
    // " Hello", " world"; " caf" then "é" as its two UTF-8 bytes.
    EXPECT_EQ(tokenizer.decode({2425, 1002}), " Hello world");
    EXPECT_EQ(tokenizer.decode({15246, 526}), " caf\xC3\xA9");
    EXPECT_EQ(tokenizer.bytes(220), " ");
    EXPECT_EQ(tokenizer.bytes(198), "\n");
    EXPECT_EQ(tokenizer.bytes(50257), "<|endoftext|>");
    EXPECT_TRUE(tokenizer.special(50257));
    EXPECT_EQ(tokenizer.bytes(50364), "<|0.00|>");
    EXPECT_EQ(tokenizer.id("<|en|>"), 50259);
    // Timestamps step by 0.02 s from 50364, so 30.00 s lies 1500 steps on: 50364 + 1500 = 51864,
    // the last id.
    EXPECT_EQ(tokenizer.id("<|30.00|>"), 51864);
    // Special tokens are left out of the text.
    EXPECT_EQ(tokenizer.decode({50258, 50259, 2425, 50364, 1002, 50257}), " Hello world");
    // An id past the vocabulary reads as no bytes rather than throwing.
    EXPECT_EQ(tokenizer.bytes(99999), "");
}

TEST(WhisperTokenizerTest, EncodesWordsIntoTheirTokens) {
    ASSERT_TRUE(tinyTokenizer()) << tinyTokenizer().why;
    const auto tokenizer = WhisperTokenizer::load(tinyTokenizer().folder);
    EXPECT_EQ(tokenizer.encode(" Hello world"), (std::vector<int>{2425, 1002}));
    // Between them the texts hold punctuation, an apostrophe inside a word, digits, doubled
    // spaces, a newline, letters of two bytes, and starts with and without a space. Decoding must
    // give back each byte, spaces included.
    for (const std::string text : {" Dashwood, Marianne and Elinor.", "don't  stop 2024!", " café au lait",
                                   "Corvane's island", "  two spaces\nand a line"}) {
        SCOPED_TRACE(text);
        const auto ids = tokenizer.encode(text);
        EXPECT_EQ(tokenizer.decode(ids), text);
        // Merged: fewer tokens than bytes.
        EXPECT_LT(ids.size(), text.size());
    }
}

TEST(WhisperTokenizerTest, BothFormsOfTheVocabularyAgree) {
    ASSERT_TRUE(tinyTokenizer()) << tinyTokenizer().why;
    const auto fromFiles = WhisperTokenizer::load(tinyTokenizer().folder);
    const auto fromJson = WhisperTokenizer::fromTokenizerJson(test::readFile(tinyTokenizer().file("tokenizer.json")));
    EXPECT_EQ(fromJson.size(), fromFiles.size());
    // The ids sample both ends of the vocabulary, ordinary words, special tokens, and 50363, the
    // last id before the timestamps.
    for (const int id : {0, 220, 2425, 15246, 50257, 50259, 50363, 51864})
        EXPECT_EQ(fromJson.bytes(id), fromFiles.bytes(id));
    // Equal bytes per id don't show that the merges agree; encoding does, since it depends on them
    // and on their order.
    EXPECT_EQ(fromJson.encode(" Marianne Dashwood"), fromFiles.encode(" Marianne Dashwood"));
}

TEST(WhisperTokenizerTest, RefusesBrokenVocabularies) {
    struct Case {
        const char* what;
        std::string vocab, added, merges;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"not JSON", "{", "", "", "vocab.json: not JSON"},
        {"empty", "{}", "", "", "vocab.json"},
        {"a text id", R"({"a":"1"})", "", "", "no token id"},
        {"a character outside the byte map", R"({"\u4e00":1})", "", "", "byte characters"},
        {"added not an object", R"({"a":1})", "[1]", "", "added_tokens.json"},
        {"a merge of three", R"({"a":1})", "", "a b c\n", "merges.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WhisperTokenizer::fromVocabulary(c.vocab, c.added, c.merges);
            // Reached only when nothing was thrown. An exception of another type passes the catch
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const WhisperFileError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(WhisperTokenizer::fromTokenizerJson(R"({"model":{}})"), WhisperFileError);
    test::TemporaryFolder empty;
    EXPECT_THROW(WhisperTokenizer::load(empty.path()), WhisperFileError);
}

// A folder whose tokenizer files are there but not files to read: each is refused by name before
// a byte is read, none passed over (a FIFO for merges.txt would leave every word unmerged).
TEST(WhisperTokenizerTest, RefusesFilesThatAreNotTheirsToReadBeforeReadingThem) {
    // Opening a FIFO to read blocks until a writer comes, so a loader that opened it plainly would
    // hang here instead of failing.
    const auto fifo = [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
    const auto sparse = [](const std::filesystem::path& file) {
        // The file has to exist before it can be resized. The unnamed stream creates it and closes
        // it within this statement.
        std::ofstream{file};
        // 3 GB that take no disk: a read of them would fill the memory.
        std::filesystem::resize_file(file, uint64_t{3} << 30);
    };
    const auto folder = [](const std::filesystem::path& file) { std::filesystem::create_directory(file); };
    // A small valid vocabulary, so that loading gets past vocab.json to the file under test.
    const auto vocabulary = [](const std::filesystem::path& file) { std::ofstream(file) << R"({"a":1,"b":2})"; };
    struct Case {
        const char* what;
        std::map<std::string, std::function<void(const std::filesystem::path&)>> files;
        const char* reason;
    };
    // The size in the reasons is 3 · 2^30 = 3221225472. The tokenizer.json cases have no
    // vocab.json beside it, so loading turns to the single-file form.
    const std::vector<Case> cases{
        {"merges.txt a FIFO", {{"vocab.json", vocabulary}, {"merges.txt", fifo}}, "merges.txt: is not a regular file"},
        {"added_tokens.json a folder",
         {{"vocab.json", vocabulary}, {"added_tokens.json", folder}},
         "added_tokens.json: is a folder, not a file"},
        {"vocab.json a FIFO", {{"vocab.json", fifo}}, "vocab.json: is not a regular file"},
        {"vocab.json huge", {{"vocab.json", sparse}}, "vocab.json: holds 3221225472 bytes"},
        {"merges.txt huge", {{"vocab.json", vocabulary}, {"merges.txt", sparse}}, "merges.txt: holds 3221225472 bytes"},
        {"tokenizer.json huge", {{"tokenizer.json", sparse}}, "tokenizer.json: holds 3221225472 bytes"},
        {"tokenizer.json a FIFO", {{"tokenizer.json", fifo}}, "tokenizer.json: is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder model;
        for (const auto& [name, make] : c.files) make(model.path() / name);
        try {
            WhisperTokenizer::load(model.path());
            ADD_FAILURE() << "accepted";
        } catch (const WhisperFileError& error) {
            // rfind from position 0 matches only at the start: the message must open with the
            // file's name, while more may follow the reason.
            EXPECT_EQ(std::string(error.what()).rfind(c.reason, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace corvane
