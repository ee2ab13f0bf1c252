/*
 * Turns settled permission requests into log records and keeps the log bounded, newest record
 * first. A record is built by one of the two `from` overloads: the shorter runs the risk
 * assessment and passes its reason to the longer, which fills in the fields. asRequest goes the
 * other way and rebuilds a request from what the record kept. The outcome names are the stored
 * form and are read back through the same table, while the labels are for display.
 */
#include "Policy/GateLog.hpp"

#include <cstdint>
#include <random>

#include "Foundation/EnumNames.hpp"
#include "Policy/PolicyRule.hpp"
#include "Policy/RiskAssessor.hpp"
#include "Sessions/PermissionRequest.hpp"

namespace corvane {

namespace {
// One table serves writing and reading, so a name always reads back as its own outcome. Changing a
// text here makes records stored under the old one unknown, and GateLogStore::decode then rejects
// the whole file.
constexpr EnumNames<GateOutcome, 6> kOutcomeNames{{
    {GateOutcome::allowedOnce, "allowedOnce"},
    {GateOutcome::denied, "denied"},
    {GateOutcome::alwaysAllowed, "alwaysAllowed"},
    {GateOutcome::deferred, "deferred"},
    {GateOutcome::autoAllowed, "autoAllowed"},
    {GateOutcome::autoDenied, "autoDenied"},
}};
}  // namespace

std::string_view toString(GateOutcome outcome) { return enumName(kOutcomeNames, outcome).value_or("deferred"); }

std::optional<GateOutcome> parseGateOutcome(std::string_view text) { return enumValue(kOutcomeNames, text); }

GateOutcome gateOutcome(PermissionDecision decision) {
    switch (decision) {
        case PermissionDecision::allowOnce:
            return GateOutcome::allowedOnce;
        case PermissionDecision::deny:
            return GateOutcome::denied;
        case PermissionDecision::alwaysAllow:
            return GateOutcome::alwaysAllowed;
        case PermissionDecision::deferred:
            return GateOutcome::deferred;
    }
    // Reached only by a value none of the cases names; it is recorded as neither an allow nor a
    // deny.
    return GateOutcome::deferred;
}

std::string_view label(GateOutcome outcome) {
    switch (outcome) {
        case GateOutcome::allowedOnce:
            return "Allowed once";
        case GateOutcome::denied:
            return "Denied";
        case GateOutcome::alwaysAllowed:
            return "Always allowed";
        case GateOutcome::deferred:
            return "Deferred to terminal";
        case GateOutcome::autoAllowed:
            return "Auto-approved";
        case GateOutcome::autoDenied:
            return "Auto-denied";
    }
    return "";
}

bool isHumanDecision(GateOutcome outcome) {
    return outcome == GateOutcome::allowedOnce || outcome == GateOutcome::denied;
}

GateRecord GateRecord::from(const PermissionRequest& request, GateOutcome outcome,
                            const std::optional<std::string>& agent, const std::optional<std::string>& projectRoot,
                            Date decidedAt) {
    std::optional<std::string> risk;
    // No finding leaves `risk` empty, which the record keeps as "no risk reason".
    if (auto found = RiskAssessor::assess(request)) risk = std::move(found->reason);
    return from(request, outcome, agent, projectRoot, decidedAt, std::move(risk));
}

GateRecord GateRecord::from(const PermissionRequest& request, GateOutcome outcome,
                            const std::optional<std::string>& agent, const std::optional<std::string>& projectRoot,
                            Date decidedAt, std::optional<std::string> riskReason) {
    GateRecord record;
    // The record gets an id of its own instead of request.id, so two records of one request stay
    // distinct.
    record.id = newID();
    record.toolName = request.toolName;
    record.subject = PolicyRule::subject(request);
    record.ruleText = PolicyRule::exactRuleText(request);
    record.outcome = outcome;
    record.riskReason = std::move(riskReason);
    record.agent = agent;
    record.projectRoot = projectRoot;
    record.decidedAt = decidedAt;
    return record;
}

// Lossy: outcome, risk reason, agent and project root are not carried over, and the request's id
// is the record's. The record kept a single subject, so command and target come back equal.
PermissionRequest GateRecord::asRequest() const {
    PermissionRequest request;
    request.id = id;
    request.toolName = toolName;
    request.summary = ruleText;
    request.command = subject;
    request.target = subject;
    request.createdAt = decidedAt;
    return request;
}

std::string GateRecord::newID() {
    // Seeded once per thread on first use; as no two threads share a generator, no lock is needed.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8) {
        uint64_t value = generator();
        // Each 64-bit draw fills eight bytes, lowest byte first, so two draws fill all sixteen.
        for (int j = 0; j < 8; ++j) bytes[i + j] = static_cast<uint8_t>(value >> (8 * j));
    }
    // Only the high bits are replaced, the rest stays random: 0xAB in byte 6 becomes 0x4B, and
    // 0xFF in byte 8 becomes 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, the ones
        // normalizedID checks. 32 digits and 4 hyphens make the 36 characters reserved.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(kHex[bytes[i] >> 4]);
        text.push_back(kHex[bytes[i] & 0x0F]);
    }
    return text;
}

// Checks the shape only: length, hyphen positions and hex digits. Version and variant bits are not
// looked at, so a UUID of another version passes too.
std::optional<std::string> GateRecord::normalizedID(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string upper;
    upper.reserve(36);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return std::nullopt;
        } else if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return std::nullopt;
        }
        upper.push_back(c);
    }
    return upper;
}

void GateLog::append(GateRecord record, size_t capacity) {
    // The new record goes in before trimming, so a capacity of 0 leaves the log empty. The loop
    // also shortens a log that was already too long: 600 records and a capacity of 500 make 601,
    // of which the last 101 go.
    records.push_front(std::move(record));
    while (records.size() > capacity) records.pop_back();
}

}  // namespace corvane
