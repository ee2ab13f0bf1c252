/*
 * Checks the receipt left behind when a question was not answered: its title for each reason, its
 * reason texts and its JSON form. The reason decides the title and is stored as exact text, and a
 * stored receipt must read back equal to the one written.
 */
#include <gtest/gtest.h>

#include "Foundation/JsonWriter.hpp"
#include "SessionTestSupport.hpp"
#include "Sessions/QuestionReceipt.hpp"

namespace corvane {
namespace {

using test::at;

TEST(QuestionReceiptTest, TitlesByReason) {
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::agentExited, at(0)}.title()),
              "Exited before you answered");
    EXPECT_EQ((QuestionReceipt{"q", {}, QuestionReceipt::Reason::ignored, at(0)}.title()),
              "Asked in its terminal instead");
}

TEST(QuestionReceiptTest, ReasonTextsReadBackExactly) {
    EXPECT_EQ(parseQuestionReceiptReason("ignored"), QuestionReceipt::Reason::ignored);
    EXPECT_EQ(parseQuestionReceiptReason("agentExited"), QuestionReceipt::Reason::agentExited);
    EXPECT_EQ(toString(QuestionReceipt::Reason::ignored), "ignored");
    EXPECT_EQ(toString(QuestionReceipt::Reason::agentExited), "agentExited");
    // Near misses in case or wording give no reason. Inside a stored receipt the same text makes
    // the whole read fail, so a receipt cannot come back with a guessed reason.
    for (const char* text : {"Ignored", "AGENTEXITED", "agentexited", "exited", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseQuestionReceiptReason(text), std::nullopt);
        auto json = QuestionReceipt{"q", {}, QuestionReceipt::Reason::ignored, at(0)}.toJson();
        json["reason"] = text;
        EXPECT_THROW(QuestionReceipt::fromJson(json), JsonTypeError);
    }
}

TEST(QuestionReceiptTest, JsonWithoutHeader) {
    const QuestionReceipt receipt{"Which file?", std::nullopt, QuestionReceipt::Reason::agentExited, at(2)};
    // An absent header leaves its key out, and the time is written in milliseconds, so at(2) ends
    // in 2000.
    EXPECT_EQ(writeJson(receipt.toJson(), kCompactSorted),
              R"({"at":1700000002000,"question":"Which file?","reason":"agentExited"})");
    EXPECT_EQ(QuestionReceipt::fromJson(receipt.toJson()), receipt);

    const QuestionReceipt withHeader{"Which file?", "File", QuestionReceipt::Reason::ignored, at(2.5)};
    EXPECT_EQ(QuestionReceipt::fromJson(withHeader.toJson()), withHeader);
}

TEST(QuestionReceiptTest, MissingOrWrongKeysFail) {
    const auto good = QuestionReceipt{"q", "h", QuestionReceipt::Reason::ignored, at(0)}.toJson();
    for (const char* key : {"question", "reason", "at"}) {
        SCOPED_TRACE(key);
        auto json = good;
        json.erase(key);
        EXPECT_THROW(QuestionReceipt::fromJson(json), JsonTypeError);
    }
    // The header may be missing or null, but a value of another type fails.
    auto badHeader = good;
    badHeader["header"] = 3;
    EXPECT_THROW(QuestionReceipt::fromJson(badHeader), JsonTypeError);
    auto badAt = good;
    // Times must be numbers; a well-formed date text is refused as well.
    badAt["at"] = "2024-01-01T00:00:00Z";
    EXPECT_THROW(QuestionReceipt::fromJson(badAt), JsonTypeError);
    auto nullHeader = good;
    nullHeader["header"] = nullptr;
    EXPECT_EQ(QuestionReceipt::fromJson(nullHeader).header, std::nullopt);
}

}  // namespace
}  // namespace corvane
