/*
 * Checks the queue of unsent usage records and the text form in which it waits on disk. Records
 * are added at the back, taken from the front in batches, and removed by id once handled, with age
 * limits applied both when a batch is taken and when records are removed. The helpers build
 * records that differ just by number, so an expected queue can be written as a range. The
 * waiting-file tests then check that writing normalises ids and dates, and that reading is all or
 * nothing.
 */
#include <gtest/gtest.h>

#include "UsageCounts/UsageQueue.hpp"

namespace corvane {
namespace {

const Date kNow{1'800'000'000};

UsageRecord recordAt(Date at, int n) {
    char id[40];
    // The number fills the last 12 digits, so each one gives a distinct, well-formed id. The text
    // is 36 characters plus the closing null, which fits the 40-byte buffer.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
    return UsageRecord(UsageEvent::appOpened(), at, id);
}

// Numbers run from first upward: records(500, kNow, 150) holds 150 to 649, which is what remains
// of 650 records once the oldest 150 are gone.
std::vector<UsageRecord> records(int count, Date at, int first = 0) {
    std::vector<UsageRecord> out;
    for (int i = 0; i < count; ++i) out.push_back(recordAt(at, first + i));
    return out;
}

TEST(UsageQueue, KeepsTheNewestFiveHundred) {
    EXPECT_EQ(UsageQueue(records(650, kNow)).records, records(500, kNow, 150));
    EXPECT_EQ(UsageQueue(records(10, kNow)).count(), 10u);
    UsageQueue full(records(500, kNow));
    full.append(recordAt(kNow, 999));
    // Stops the test here if the count is wrong, since front and back must not be called on an
    // empty vector.
    ASSERT_EQ(full.count(), 500u);
    // Record 0 was pushed out to make room for 999, so 1 is now the oldest.
    EXPECT_EQ(full.records.front(), recordAt(kNow, 1));
    EXPECT_EQ(full.records.back(), recordAt(kNow, 999));
}

TEST(UsageQueue, BatchesTakeFreshRecordsOnly) {
    // One second past the age limit, while the next value sits exactly on it; together they show
    // that the limit itself still counts as fresh.
    const Date expired = kNow.addingSeconds(-UsageQueue::oldestKept - 1);
    const Date oldest = kNow.addingSeconds(-UsageQueue::oldestKept);
    EXPECT_EQ(UsageQueue(records(150, kNow)).nextBatch(kNow), records(100, kNow));
    // The expired records come first, so taking a batch has to skip over them instead of stopping
    // at the front of the queue.
    auto mixed = records(30, expired);
    auto fresh = records(20, kNow, 30);
    mixed.insert(mixed.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(UsageQueue(mixed).nextBatch(kNow), fresh);
    EXPECT_TRUE(UsageQueue().nextBatch(kNow).empty());
    EXPECT_TRUE(UsageQueue(records(3, expired)).nextBatch(kNow).empty());
    EXPECT_EQ(UsageQueue(records(1, oldest)).nextBatch(kNow).size(), 1u) << "exactly 30 days is still sent";
    EXPECT_EQ(UsageQueue(records(1, kNow.addingSeconds(3600))).nextBatch(kNow).size(), 1u) << "the future is fresh";
}

TEST(UsageQueue, RemoveTakesTheBatchAndEveryExpiredRecord) {
    const Date expired = kNow.addingSeconds(-UsageQueue::oldestKept - 1);
    const Date oldest = kNow.addingSeconds(-UsageQueue::oldestKept);
    UsageQueue queue(
        {recordAt(expired, 0), recordAt(oldest, 1), recordAt(kNow, 2), recordAt(kNow, 3), recordAt(kNow, 4)});
    // Just record 3 is named, yet record 0 goes too because it is past the age limit. Without
    // that, expired records would never leave by sending, as no batch takes them.
    queue.remove({recordAt(kNow, 3).id}, kNow);
    EXPECT_EQ(queue.records, (std::vector{recordAt(oldest, 1), recordAt(kNow, 2), recordAt(kNow, 4)}));
    // No ids are given, but one second later record 1 has crossed the limit and is dropped by age
    // alone.
    queue.remove({}, kNow.addingSeconds(1));
    EXPECT_EQ(queue.records, (std::vector{recordAt(kNow, 2), recordAt(kNow, 4)}));
}

TEST(UsageWaitingFile, WritesUpperCaseIdsAndWholeSecondDates) {
    UsageQueue queue({UsageRecord(UsageEvent::approval(AgentKind::codex, UsageEvent::Answer::deny, true),
                                  Date{1'772'356'502.75}, "0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3")});
    // The file keeps ids in upper case, unlike the request body, which uses lower case. The .75 of
    // a second is lost in writing, so the record read back is not equal to the original, and time
    // and properties are checked one by one.
    const auto text = encodeWaitingFile(queue);
    EXPECT_EQ(
        text,
        R"({"records":[{"at":"2026-03-01T09:15:02Z","id":"0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3","name":"approval",)"
        R"("properties":{"agent":"codex","answer":"deny","risky":true}}]})");
    auto read = decodeWaitingFile(text);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->count(), 1u);
    EXPECT_EQ(read->records[0].at, Date{1'772'356'502});
    EXPECT_EQ(read->records[0].properties, queue.records[0].properties);
}

TEST(UsageWaitingFile, AnyBadRecordFailsTheWholeFile) {
    // The unknown event name "x" is accepted, and the badly formed word is cleaned to "other"
    // rather than failing the read.
    const std::string good =
        R"({"id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"x","at":"2026-03-01T09:15:02Z","properties":{"w":"two words"}})";
    const auto read = decodeWaitingFile(R"({"records":[)" + good + "]}");
    ASSERT_TRUE(read) << "lower-case ids are read too";
    EXPECT_EQ(read->records[0].properties.at("w"), UsageValue::wordOf("other"));
    // In order: a date that cannot be read, a fraction of a second, a count that is not whole, an
    // id without hyphens, a missing name, records that are not a list, and text that is not JSON.
    // Each gives an empty result, not an exception or a partial queue.
    const char* bad[] = {
        R"({"records":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"x","at":"yesterday","properties":{}}]})",
        R"({"records":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"x","at":"2026-03-01T09:15:02.5Z","properties":{}}]})",
        R"({"records":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"x","at":"2026-03-01T09:15:02Z","properties":{"n":1.5}}]})",
        R"({"records":[{"id":"0a1b2c3d4e5f4a6b8c7d8e9fa0b1c2d3","name":"x","at":"2026-03-01T09:15:02Z","properties":{}}]})",
        R"({"records":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","at":"2026-03-01T09:15:02Z","properties":{}}]})",
        R"({"records":{}})",
        "not json",
    };
    for (const auto* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeWaitingFile(text));
    }
}

TEST(UsageWaitingFile, ReadsMoreThanTheLimitAndTrimsOnTheNextAppend) {
    auto read = decodeWaitingFile(encodeWaitingFile([] {
        UsageQueue q;
        // Set straight on the field, because the constructor would trim the list to 500 before it
        // could be written.
        q.records = records(700, kNow);
        return q;
    }()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count(), 700u);
    read->append(recordAt(kNow, 700));
    EXPECT_EQ(read->count(), 500u);
}

TEST(UsageRecord, RandomIdsAreCanonicalAndDistinct) {
    const auto a = randomUuid();
    EXPECT_EQ(canonicalUuid(a), a);
    // Index 14 is the first character of the third group, where a UUID holds its version; 4 marks
    // a random one.
    EXPECT_EQ(a[14], '4');
    EXPECT_NE(a, randomUuid());
}

}  // namespace
}  // namespace corvane
