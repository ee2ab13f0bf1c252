/*
 * Checks when usage counts are kept and sent, and the exact text of the request body. Time,
 * waiting count and HTTP status are passed in as arguments, so the decisions can be tested with
 * neither a real clock nor a network. The local-day test is the exception: it changes the time
 * zone of the whole process and has to clear it again. The later tests cover the context and
 * records that make up the body, then the owner mark, whose 32-digit form is expected alike in
 * links and in the body.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "UsageCounts/OwnerMark.hpp"
#include "UsageCounts/UsagePolicy.hpp"

namespace corvane {
namespace {

// A fixed instant in seconds since the Unix epoch, so the due times do not depend on when the
// tests run.
const Date kNow{1'800'000'000};

TEST(UsagePolicy, EndpointNeedsAnHttpsBaseWithAHost) {
    const struct {
        std::optional<std::string> base;
        std::optional<std::string> endpoint;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"http://collector.example/api", std::nullopt},
        {"HTTPS://collector.example/api", "HTTPS://collector.example/api/usage"},
        {"https://collector.example", "https://collector.example/usage"},
        {"https://collector.example:8443/", "https://collector.example:8443/usage"},
        {"https:///api", std::nullopt},
        {"collector.example", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.value_or("none"));
        EXPECT_EQ(UsagePolicy::endpoint(c.base), c.endpoint);
    }
}

TEST(UsagePolicy, KeepsAsksAndIsOn) {
    EXPECT_FALSE(UsagePolicy::keeps("https://a/usage", false));
    // Consent alone is not enough: with no endpoint nothing is kept, just as an endpoint without
    // consent keeps nothing.
    EXPECT_FALSE(UsagePolicy::keeps(std::nullopt, true));
    EXPECT_TRUE(UsagePolicy::keeps("https://a/usage", true));
    EXPECT_TRUE(UsagePolicy::asks(true, false, false));
    EXPECT_FALSE(UsagePolicy::asks(true, false, true));
    EXPECT_FALSE(UsagePolicy::asks(false, false, false));
    // A choice that was never made counts as off.
    EXPECT_FALSE(UsagePolicy::isOn(std::nullopt));
    EXPECT_TRUE(UsagePolicy::isOn(true));
}

TEST(UsagePolicy, SendIsDueByCountOrTime) {
    const struct {
        std::size_t waiting;
        std::optional<double> lastTryAgo;
        // An empty queue is not due even when no try was ever made. Fifty waiting records are due
        // one second after the last try. A single record has to wait the full 600 seconds, so 599
        // is too soon, unless there was no earlier try.
        bool due;
    } cases[] = {{0, std::nullopt, false}, {50, 1, true}, {1, 599, false}, {1, 600, true}, {1, std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.waiting << " waiting");
        std::optional<Date> lastTry;
        if (c.lastTryAgo) lastTry = kNow.addingSeconds(-*c.lastTryAgo);
        EXPECT_EQ(UsagePolicy::sendIsDue(c.waiting, lastTry, kNow), c.due);
    }
}

TEST(UsagePolicy, DayActiveIsDueOnANewLocalDay) {
    // The zone must be fixed because the three times sit around midnight in New York, four hours
    // behind UTC in June. In UTC, early falls on 10 June while late and next both fall on 11 June,
    // so code that compared UTC dates would get the first two checks the wrong way round. The call
    // to tzset makes the C library read the new value.
    setenv("TZ", "America/New_York", 1);
    tzset();
    const Date early = *Date::parseISO8601("2026-06-10T00:01:00-04:00");
    const Date late = *Date::parseISO8601("2026-06-10T23:59:00-04:00");
    const Date next = *Date::parseISO8601("2026-06-11T00:01:00-04:00");
    EXPECT_FALSE(UsagePolicy::dayActiveIsDue(early, late, localDayText));
    EXPECT_TRUE(UsagePolicy::dayActiveIsDue(late, next, localDayText));
    EXPECT_TRUE(UsagePolicy::dayActiveIsDue(std::nullopt, next, localDayText));
    // The environment belongs to the whole process, so a zone left set would leak into tests that
    // run later. The checks above are EXPECT and not ASSERT, so a failed one still reaches this
    // line.
    unsetenv("TZ");
    tzset();
}

// A kept batch can be tried again, a dropped one is given up. Having no status at all, 429 and the
// 5xx answers are treated as passing trouble and keep the records. The other statuses outside 200
// to 299 drop them, so a request that the server refuses is not repeated for ever.
TEST(UsagePolicy, OutcomeOfAnAnswer) {
    using O = UsagePolicy::Outcome;
    const std::pair<std::optional<int>, O> cases[] = {
        {200, O::sent},    {299, O::sent}, {199, O::dropped}, {300, O::dropped}, {404, O::dropped},
        {499, O::dropped}, {429, O::kept}, {500, O::kept},    {503, O::kept},    {std::nullopt, O::kept}};
    for (const auto& [status, outcome] : cases) {
        SCOPED_TRACE(status.value_or(-1));
        EXPECT_EQ(UsagePolicy::outcome(status), outcome);
    }
}

// Each text must pass the word rules: the space and brackets in "1.0 (beta)" turn the whole
// version into "other", and so does an empty model. The language is cut at the first hyphen or
// underscore, so region, script and encoding are not sent.
TEST(UsageContext, CleansEveryText) {
    const UsageContext context("1.0 (beta)", "42", "12.8", "", "en-GB");
    EXPECT_EQ(context.app, "other");
    EXPECT_EQ(context.build, "42");
    EXPECT_EQ(context.os, "12.8");
    EXPECT_EQ(context.model, "other");
    EXPECT_EQ(context.language, "en");
    EXPECT_EQ(UsageContext("a", "b", "c", "d", "zh-Hans-CN").language, "zh");
    EXPECT_EQ(UsageContext("a", "b", "c", "d", "es_ES.UTF-8").language, "es");
}

TEST(UsageWire, BodyIsCompactSortedAndLowerCase) {
    const UsageContext context("1.2.3", "7", "12.8", "ThinkPad-X1", "es");
    const std::vector<UsageRecord> records{
        UsageRecord(UsageEvent::appOpened(), Date{1'772'356'502}, "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3"),
        UsageRecord(UsageEvent::used(UsageEvent::Feature::terminalJump), Date{1'772'356'503.9},
                    "FFFFFFFF-4E5F-4A6B-8C7D-8E9FA0B1C2D3")};
    // The closing brace is left off because keys are sorted and "owner" comes after "install";
    // each check below adds its own ending. The second record's time ends in .9 and is cut to
    // 09:15:03, not rounded up to 09:15:04.
    const std::string expected =
        R"({"context":{"app":"1.2.3","build":"7","lang":"es","model":"ThinkPad-X1","os":"12.8"},)"
        R"("events":[{"at":"2026-03-01T09:15:02Z","id":"0a1b2c3d-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"app_opened","props":{}},)"
        R"({"at":"2026-03-01T09:15:03Z","id":"ffffffff-4e5f-4a6b-8c7d-8e9fa0b1c2d3","name":"feature_used",)"
        R"("props":{"feature":"terminal_jump"}}],"install":"c0ffee00-0000-4000-8000-000000000001")";
    const std::string install = "c0ffee00-0000-4000-8000-000000000001";
    EXPECT_EQ(usageBody(install, context, records, std::nullopt), expected + "}");
    // A bad mark leaves the owner key out but does not stop the body from being built.
    EXPECT_EQ(usageBody(install, context, records, "not a mark"), expected + "}");
    EXPECT_EQ(usageBody(install, context, records, " 0123456789ABCDEF0123456789ABCDEF\n"),
              expected + R"(,"owner":"0123456789abcdef0123456789abcdef"})");
}

// Scheme and host match in any case, but the parameter name does not: "Mark" is ignored. The first
// "mark" parameter decides, so one without a value hides a good one after it, and a good one is
// not spoiled by a later "mark=x". Dropping one digit leaves 31, which is refused.
TEST(OwnerMark, ReadsMarksFromLinksAndFiles) {
    const std::string mark = "0123456789abcdef0123456789abcdef";
    const struct {
        std::string link;
        std::optional<std::string> mark;
    } links[] = {
        {"corvane://this-mac-is-mine?mark=" + mark, mark},
        {"CORVANE://THIS-MAC-IS-MINE?mark=0123456789ABCDEF0123456789ABCDEF", mark},
        {"corvane://another-host?mark=" + mark, std::nullopt},
        {"https://this-mac-is-mine?mark=" + mark, std::nullopt},
        {"corvane://this-mac-is-mine?mark&mark=" + mark, std::nullopt},
        {"corvane://this-mac-is-mine?Mark=" + mark, std::nullopt},
        {"corvane://this-mac-is-mine?other=1&mark=" + mark + "&mark=x", mark},
        {"corvane://this-mac-is-mine", std::nullopt},
        {"corvane://this-mac-is-mine?mark=" + mark.substr(1), std::nullopt},
    };
    for (const auto& c : links) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(OwnerMark::mark(c.link), c.mark);
    }
    // White space around a mark is trimmed, but the rest must be exactly 32 ASCII hex digits. A
    // 33rd digit, a "g", hyphens or a line break in the middle are refused, not repaired.
    EXPECT_EQ(OwnerMark::valid(" " + mark + "\n"), mark);
    EXPECT_FALSE(OwnerMark::valid(mark + "0"));
    EXPECT_FALSE(OwnerMark::valid("0123456789abcdef0123456789abcdeg"));
    EXPECT_FALSE(OwnerMark::valid("01234567-89ab-cdef-0123-456789abcdef"));
    EXPECT_FALSE(OwnerMark::valid("0123456789abcdef\r\n0123456789abcdef"));
    EXPECT_FALSE(OwnerMark::valid("\xef\xbc\x90" + mark.substr(1)));
}

TEST(OwnerMark, QuestionTexts) {
    const std::string a = "0123456789abcdef0123456789abcdef";
    const std::string b = "fedcba9876543210fedcba9876543210";
    // When the new mark equals the present one there is nothing to confirm, so keep is absent and
    // the one button left is "OK".
    const auto same = OwnerMark::question(a, a, true);
    EXPECT_EQ(same.title, "This computer is already marked as yours");
    EXPECT_EQ(same.keep, std::nullopt);
    EXPECT_EQ(same.done, "OK");
    // A different present mark adds the sentence about replacing it, and passing false adds the
    // one saying that counts are off. With no present mark, as in the last check, the replacing
    // sentence must be absent.
    const auto replace = OwnerMark::question(a, b, false);
    EXPECT_EQ(replace.title, "Mark this computer as yours?");
    EXPECT_EQ(replace.message,
              "Corvane adds your mark to the usage counts this computer sends, so your numbers page can leave them "
              "out when Hide me is on. Nothing else changes. It replaces the mark this computer has now. Usage "
              "counts are off on this computer, so it sends none; the mark is kept for if you turn them on.");
    EXPECT_EQ(replace.keep, "Mark as Mine");
    EXPECT_EQ(replace.done, "Cancel");
    EXPECT_EQ(OwnerMark::question(a, std::nullopt, true).message.find("replaces"), std::string::npos);
}

}  // namespace
}  // namespace corvane
