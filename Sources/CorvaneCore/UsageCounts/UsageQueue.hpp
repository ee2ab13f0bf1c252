#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Date.hpp"
#include "UsageCounts/UsageEvent.hpp"

namespace corvane {

// A UUID in its canonical 8-4-4-4-12 form, upper-cased; nullopt for any other text. Either case
// is read.
std::optional<std::string> canonicalUuid(std::string_view text);
// A new random (version 4) UUID, upper-case.
std::string randomUuid();

// One queued usage event.
struct UsageRecord {
    std::string id;  // canonical upper-case UUID
    std::string name;
    Date at;
    std::map<std::string, UsageValue> properties;

    UsageRecord() = default;
    UsageRecord(const UsageEvent& event, Date at, std::string id);

    bool operator==(const UsageRecord&) const = default;
};

// The waiting line of usage records, oldest first, bounded to UsageQueue::limit.
struct UsageQueue {
    static constexpr std::size_t limit = 500;
    static constexpr std::size_t batchLimit = 100;
    // Records older than this are never sent and are pruned.
    static constexpr double oldestKept = 2'592'000;

    std::vector<UsageRecord> records;

    UsageQueue() = default;
    // Keeps only the last `limit` records.
    explicit UsageQueue(std::vector<UsageRecord> records);

    bool isEmpty() const { return records.empty(); }
    std::size_t count() const { return records.size(); }
    // Adds at the end and drops from the front past the limit.
    void append(UsageRecord record);
    // Up to batchLimit fresh records in queue order; a record dated in the future is fresh.
    std::vector<UsageRecord> nextBatch(Date now) const;
    // Removes the named records and every expired one; the rest keep their order.
    void remove(const std::set<std::string>& ids, Date now);

    bool operator==(const UsageQueue&) const = default;
};

// The waiting file's form: {"records":[{"id":UPPER,"name":…,"at":"…Z","properties":{…}}]},
// compact. Reading needs all four keys of every record, a UUID, a whole-second UTC date and
// property values of the three kinds; anything else fails the whole file (nullopt). Reading does
// not trim to the limit.
std::string encodeWaitingFile(const UsageQueue& queue);
std::optional<UsageQueue> decodeWaitingFile(std::string_view text);

}  // namespace corvane
