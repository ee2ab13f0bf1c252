/*
 * Pins down the fixed facts about each session status: its text, its sort rank, where a lower rank
 * comes first, and whether it asks for attention. The first test sends each status to text and
 * JSON and back, so both directions have to agree; the second feeds in texts that must match no
 * status.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"
#include "Sessions/SessionStatus.hpp"

namespace corvane {
namespace {

TEST(SessionStatusTest, TextValuesRanksAndAttention) {
    struct Row {
        SessionStatus status;
        const char* text;
        int rank;
        bool attention;
    };
    const Row rows[] = {
        {SessionStatus::starting, "starting", 1, false},
        {SessionStatus::running, "running", 1, false},
        {SessionStatus::needsAttention, "needsAttention", 0, true},
        {SessionStatus::waitingQuestion, "waitingQuestion", 0, true},
        {SessionStatus::idle, "idle", 2, false},
        {SessionStatus::done, "done", 3, false},
        {SessionStatus::error, "error", 4, false},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, since the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(toString(row.status), row.text);
        EXPECT_EQ(parseSessionStatus(row.text), row.status);
        EXPECT_EQ(sortRank(row.status), row.rank);
        EXPECT_EQ(wantsAttention(row.status), row.attention);
        EXPECT_EQ(toJson(row.status), nlohmann::json(row.text));
        EXPECT_EQ(sessionStatusFromJson(nlohmann::json(row.text)), row.status);
    }
}

TEST(SessionStatusTest, UnknownTextsGiveNothing) {
    // Matching is exact: other capitals, an underscore spelling, an empty text and a leading space
    // are all refused.
    for (const char* text : {"Running", "RUNNING", "", "needs_attention", "finished", " idle"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseSessionStatus(text), std::nullopt);
        EXPECT_THROW(sessionStatusFromJson(nlohmann::json(text)), JsonTypeError);
    }
    // A JSON value that is not a string fails with the same error type as an unknown text.
    EXPECT_THROW(sessionStatusFromJson(nlohmann::json(3)), JsonTypeError);
}

}  // namespace
}  // namespace corvane
