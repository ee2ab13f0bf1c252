/*
 * Holds usage records until they are sent and turns them into the waiting file's text and back.
 * Records enter at the end through append, are copied out by nextBatch and leave only through
 * remove, the trim at the limit or expiry. Taking a batch therefore changes nothing, and the
 * caller must remove the ids once the batch is settled.
 */
#include "UsageCounts/UsageQueue.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <random>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

namespace {

// A record exactly 2,592,000 seconds (30 days) old still counts as fresh.
bool fresh(const UsageRecord& record, Date now) { return now.secondsSince(record.at) <= UsageQueue::oldestKept; }

// Relies on the oldest records standing first: with 503 records the first 3 go.
void trimToLimit(std::vector<UsageRecord>& records) {
    if (records.size() > UsageQueue::limit)
        records.erase(records.begin(),
                      records.begin() + static_cast<std::ptrdiff_t>(records.size() - UsageQueue::limit));
}

// Whole-second UTC dates with "Z", as written; a fraction or an offset is another form.
std::optional<Date> wholeSecondDate(const std::string& text) {
    if (text.size() != 20 || text.back() != 'Z') return std::nullopt;
    // Writing the parsed date again and comparing it refuses any text the parser reads but iso8601
    // would spell differently.
    auto date = Date::parseISO8601(text);
    if (!date || date->iso8601() != text) return std::nullopt;
    return date;
}

// Throws on the first thing that does not fit, which makes decodeWaitingFile give up the whole
// file instead of skipping one record.
UsageRecord decodeRecord(const nlohmann::json& value) {
    json::requireObjectValue(value);
    UsageRecord record;
    auto id = canonicalUuid(json::requireString(value, "id"));
    if (!id) throw JsonTypeError("record id is not a UUID");
    record.id = *id;
    record.name = json::requireString(value, "name");
    auto at = wholeSecondDate(json::requireString(value, "at"));
    if (!at) throw JsonTypeError("record date of another form");
    record.at = *at;
    for (const auto& [key, property] : json::requireObject(value, "properties").items())
        record.properties.emplace(key, usageValueFromJson(property));
    return record;
}

}  // namespace

std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The four dash positions must hold '-' and the others a hex digit.
        if (dash ? out[i] != '-' : !std::isxdigit(static_cast<unsigned char>(out[i]))) return std::nullopt;
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[i])));
    }
    return out;
}

std::string randomUuid() {
    // One engine per thread, seeded on first use, so calls from several threads share no state and
    // need no lock.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    unsigned char bytes[16];
    for (auto& b : bytes) b = static_cast<unsigned char>(engine() & 0xff);
    // Sets the high half of byte 6 to version 4 and the top two bits of byte 8 to binary 10, the
    // standard variant. A byte 0xE7 becomes 0x47 in the first place and 0xA7 in the second.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0f];
    }
    return out;
}

// Text that is not a UUID is kept as given, but decodeWaitingFile refuses a file with such an id,
// so callers should pass a real UUID.
UsageRecord::UsageRecord(const UsageEvent& event, Date when, std::string identifier)
    : id(canonicalUuid(identifier).value_or(identifier)), name(event.name), at(when), properties(event.properties) {}

UsageQueue::UsageQueue(std::vector<UsageRecord> initial) : records(std::move(initial)) { trimToLimit(records); }

void UsageQueue::append(UsageRecord record) {
    records.push_back(std::move(record));
    trimToLimit(records);
}

std::vector<UsageRecord> UsageQueue::nextBatch(Date now) const {
    std::vector<UsageRecord> batch;
    for (const auto& record : records) {
        if (batch.size() == batchLimit) break;
        // Expired records are passed over without using up a place in the batch.
        if (fresh(record, now)) batch.push_back(record);
    }
    return batch;
}

void UsageQueue::remove(const std::set<std::string>& ids, Date now) {
    // With an empty set of ids this only prunes expired records.
    std::erase_if(records, [&](const UsageRecord& r) { return ids.contains(r.id) || !fresh(r, now); });
}

std::string encodeWaitingFile(const UsageQueue& queue) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& record : queue.records) {
        nlohmann::json properties = nlohmann::json::object();
        for (const auto& [key, value] : record.properties) properties[key] = toJson(value);
        list.push_back(
            {{"id", record.id}, {"name", record.name}, {"at", record.at.iso8601()}, {"properties", properties}});
    }
    return writeJson(nlohmann::json{{"records", list}}, JsonWriteOptions{false, true, false});
}

std::optional<UsageQueue> decodeWaitingFile(std::string_view text) {
    return json::decodeOrAbsent(text, [](const nlohmann::json& value) {
        json::requireObjectValue(value);
        UsageQueue queue;
        // Fills the records directly, past the trimming constructor; a file with 600 records keeps
        // them all until the next append cuts the queue to 500.
        for (const auto& record : json::requireArray(value, "records")) queue.records.push_back(decodeRecord(record));
        return queue;
    });
}

}  // namespace corvane
