/*
 * Tests what happens between a crash and the report that goes out: noticing that the last run did
 * not end properly, limiting reports per day, choosing a usable address, and removing personal
 * names from the text. MemoryStore takes the place of stored settings, so a test can seed the day
 * and count an allowance finds and read back what it wrote. The report tests run raw text through
 * parseRawCrashReport and then crashReportBody, which needs a scrubber to build the outgoing JSON.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <thread>

#include "CrashReports/CleanExitMarker.hpp"
#include "CrashReports/CrashReport.hpp"
#include "CrashReports/CrashReportAllowance.hpp"
#include "CrashReports/CrashReportPolicy.hpp"
#include "CrashReports/CrashReportScrubber.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// The maps are public so tests can seed and inspect them directly. A missing key gives nullopt,
// which is what an allowance sees on its first use. Nothing here locks, so the test with several
// threads depends on CrashReportAllowance to keep its store calls from overlapping.
class MemoryStore final : public AllowanceStore {
public:
    std::optional<std::string> text(std::string_view key) const override {
        auto it = texts.find(std::string(key));
        // The value is wrapped because both arms of the conditional need a common type: nullopt
        // converts to an optional string, but not to a plain string.
        return it == texts.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::int64_t> integer(std::string_view key) const override {
        auto it = integers.find(std::string(key));
        return it == integers.end() ? std::nullopt : std::optional(it->second);
    }
    void setText(std::string_view key, const std::string& value) override { texts[std::string(key)] = value; }
    void setInteger(std::string_view key, std::int64_t value) override { integers[std::string(key)] = value; }
    std::map<std::string, std::string> texts;
    std::map<std::string, std::int64_t> integers;
};

// The file's presence is the whole state. The first beginRun finds no file, returns false and
// leaves one behind; a second beginRun without endRun finds it and returns true. endRun removes
// it, and calling endRun again with no file must still leave the next beginRun returning false.
TEST(CleanExitMarker, TellsARunThatEndedWithoutEndRun) {
    test::TemporaryFolder folder;
    const CleanExitMarker marker(folder.path() / "Library/Application Support/Corvane/running");
    EXPECT_FALSE(marker.beginRun());
    struct stat info {};
    ASSERT_EQ(stat(marker.path().c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits: 0100600 & 0777
    // is 0600, read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(marker.beginRun()) << "a second begin without an end";
    marker.endRun();
    EXPECT_FALSE(std::filesystem::exists(marker.path()));
    marker.endRun();
    EXPECT_FALSE(marker.beginRun());
}

TEST(CrashReportAllowance, FiveADayAcrossCallsAndADayChangeStartsAgain) {
    MemoryStore store;
    std::string day = "2026-03-01";
    // The day function captures the variable by reference, so assigning a new day below moves the
    // allowance to the next day while the Date passed in stays the same.
    CrashReportAllowance allowance(store, CrashReportAllowance::perDay, [&](Date) { return day; });
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(allowance.take(Date{}));
    EXPECT_FALSE(allowance.take(Date{}));
    EXPECT_FALSE(allowance.take(Date{}));
    day = "2026-03-02";
    EXPECT_TRUE(allowance.take(Date{}));
    // The first grant on the new day starts the count over, so the store holds 1 and not 6.
    EXPECT_EQ(store.integers.at("crashReports.sentCount"), 1);
    EXPECT_EQ(store.texts.at("crashReports.sentDay"), "2026-03-02");
}

// A full count of 5 stored under another day must not block today, so the first take succeeds and
// rewrites the count as 1.
TEST(CrashReportAllowance, StoredValuesAndLimits) {
    MemoryStore old;
    old.texts["crashReports.sentDay"] = "2026-02-28";
    old.integers["crashReports.sentCount"] = 5;
    CrashReportAllowance fromAnotherDay(old, 5, [](Date) { return std::string("2026-03-01"); });
    EXPECT_TRUE(fromAnotherDay.take(Date{}));
    EXPECT_EQ(old.integers.at("crashReports.sentCount"), 1);

    MemoryStore none;
    // A limit of zero refuses even on an empty store, and the refusal must not write a day.
    EXPECT_FALSE(CrashReportAllowance(none, 0).take(Date{}));
    EXPECT_TRUE(none.texts.empty());

    MemoryStore negative;
    negative.texts["crashReports.sentDay"] = "2026-03-01";
    // A negative stored count must not stop the first take, even with a limit of 1.
    negative.integers["crashReports.sentCount"] = -3;
    EXPECT_TRUE(CrashReportAllowance(negative, 1, [](Date) { return std::string("2026-03-01"); }).take(Date{}));
}

// Eight threads make 50 attempts each, so 400 calls compete for five slots. Reading the count and
// writing it back has to be one step: if two threads could both read 4, both would be granted and
// the total would reach 6.
TEST(CrashReportAllowance, ThreadsNeverShareTheLastSlot) {
    MemoryStore store;
    CrashReportAllowance allowance(store, 5, [](Date) { return std::string("2026-03-01"); });
    std::atomic<int> granted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                if (allowance.take(Date{})) ++granted;
        });
    // All threads must finish before the store is read, since its maps are plain and reading them
    // during a write would be a data race.
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted, 5);
    EXPECT_EQ(store.integers.at("crashReports.sentCount"), 5);
}

// The day follows the local time zone. One second before midnight UTC on 4 March is 08:59:59 on 5
// March in Tokyo, nine hours ahead. tzset has to follow each change of TZ so that the C library
// picks up the new zone.
TEST(CrashReportAllowance, DayTextHasTenCharacters) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(crashReportDay(*Date::parseISO8601("2026-03-04T23:59:59Z")), "2026-03-04");
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    EXPECT_EQ(crashReportDay(*Date::parseISO8601("2026-03-04T23:59:59Z")), "2026-03-05");
    // TZ belongs to the whole process, so leaving it set would run later tests in Tokyo time.
    unsetenv("TZ");
    tzset();
}

// An address is usable only in an installed copy, and it needs https in any letter case, a key
// before the @, a host, and something after the slash. Surrounding white space is trimmed, but the
// rest comes back as written, including an upper-case scheme.
TEST(CrashReportPolicy, UsableAddress) {
    const struct {
        std::optional<std::string> value;
        bool installed;
        std::optional<std::string> usable;
    } cases[] = {
        {"https://key@reports.example/42", false, std::nullopt},
        {std::nullopt, true, std::nullopt},
        {"  https://key@reports.example/42\n", true, "https://key@reports.example/42"},
        {"HTTPS://key@reports.example/42", true, "HTTPS://key@reports.example/42"},
        {"http://key@reports.example/42", true, std::nullopt},
        {"https://reports.example/42", true, std::nullopt},
        {"https://key@reports.example", true, std::nullopt},
        {"https://key@reports.example/", true, std::nullopt},
        {"https://key@/42", true, std::nullopt},
        {"not an address", true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("none"));
        EXPECT_EQ(CrashReportPolicy::usableAddress(c.value, c.installed), c.usable);
    }
    // The key moves out of the address into its own field, while the port and the full path stay.
    EXPECT_EQ(CrashReportPolicy::target("https://abc@reports.example:8443/api/42"),
              (CrashReportPolicy::Target{"https://reports.example:8443/api/42", "abc"}));
    EXPECT_FALSE(CrashReportPolicy::shouldRun("https://k@h/1", false));
    // With the first and last arguments true, setting either the second or the third is enough to
    // stop the question.
    EXPECT_TRUE(CrashReportPolicy::asksAfterUnexpectedQuit(true, false, false, true));
    EXPECT_FALSE(CrashReportPolicy::asksAfterUnexpectedQuit(true, true, false, true));
    EXPECT_FALSE(CrashReportPolicy::asksAfterUnexpectedQuit(true, false, true, true));
}

// The first list holds computer names, the second user names, and the last argument is a home
// folder. Longer names have to win over the shorter ones inside them: replacing "alpha" first
// would turn "Alpha's MacBook" into "<user>'s MacBook" and leave part of the computer name
// readable.
TEST(CrashReportScrubber, ReplacesFoldersAndNames) {
    const CrashReportScrubber scrubber({"Alpha's MacBook", "quartz-7.lan", "quartz-7", "jo"}, {"alpha", "Alpha Beta"},
                                       "/srv/people/alpha");
    // Folder names under /Users and /home are replaced even when the user is not listed, as with
    // bob, but Shared is kept when it is the whole name. Listed names match in any letter case and
    // only as separate words: "alpha_mbp" changes because the underscore ends the word, "alphabet"
    // does not. The two-letter name "jo" is left alone even though it was passed in.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/Users/alpha/Library/Logs/x.log", "/Users/<user>/Library/Logs/x.log"},
        {"/users/Alpha", "/Users/<user>"},
        {"/Users/Shared/tmp", "/Users/Shared/tmp"},
        {"at /Users/Shared", "at /Users/Shared"},
        {"/Users/SharedStuff/a", "/Users/<user>/a"},
        {"/Users/bob:42", "/Users/<user>:42"},
        {"/home/alice-crash/.local/bin/Corvane", "/home/<user>/.local/bin/Corvane"},
        {"\"/home/bob\" and '/home/carol/x'", "\"/home/<user>\" and '/home/<user>/x'"},
        {"/srv/people/alpha/bin/Corvane", "/home/<user>/bin/Corvane"},
        {"/srv/people/alphabet", "/srv/people/alphabet"},
        {"Alpha's MacBook crashed", "<computer> crashed"},
        {"alpha_mbp", "<user>_mbp"},
        {"alphabet", "alphabet"},
        {"QUARTZ-7 and quartz-7.lan", "<computer> and <computer>"},
        {"Alpha Beta wrote", "<user> wrote"},
        {"jo was here", "jo was here"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(scrubber.scrub(c.in), c.out);
    }
    // Names must match as plain text. Taken as a regular expression, this one would not even match
    // itself, since [c] wants a c where the text has an asterisk. The second candidate would be
    // replaced if just the dot kept its wildcard meaning.
    const CrashReportScrubber literal({"a.b*[c]"}, {});
    EXPECT_EQ(literal.scrub("x a.b*[c] y aXb*[c]"), "x <computer> y aXb*[c]");
}

// Some keys are dropped by name, in any letter case and at any depth, whatever their value: the
// nested "email" goes although it holds a number. Other strings are scrubbed in place, inside
// lists too, and numbers pass through.
TEST(CrashReportScrubber, CleansBlocksAndContexts) {
    const CrashReportScrubber scrubber({}, {"alpha"});
    const auto cleaned = scrubber.scrubDictionary(nlohmann::json::parse(
        R"({"Email":"a@b","HOSTNAME":"h","user_name":"u","user":"alpha","list":["/home/alpha",3],"nested":{"email":1,"k":"alpha"}})"));
    EXPECT_EQ(cleaned, nlohmann::json::parse(R"({"user":"<user>","list":["/home/<user>",3],"nested":{"k":"<user>"}})"));
    // When no block survives, the result is nullopt and not an empty object.
    EXPECT_EQ(scrubber.scrubContexts(nlohmann::json::parse(R"({"culture":{"locale":"en"}})")), std::nullopt);
    EXPECT_EQ(scrubber.scrubContexts(std::nullopt), std::nullopt);
    // The key "name" is dropped under device but kept under os, and the App block disappears
    // completely.
    EXPECT_EQ(
        scrubber.scrubContexts(nlohmann::json::parse(
            R"({"device":{"name":"alpha's","model":"X1"},"os":{"name":"Debian","build":"12"},"App":{"app_name":"c"}})")),
        nlohmann::json::parse(R"({"device":{"model":"X1"},"os":{"name":"Debian","build":"12"}})"));
}

TEST(CrashReport, ReadsTheRawFormAndPostsItScrubbed) {
    const std::string raw =
        "corvane-crash-report 1\nkind crash\nsignal 11\ncode 1\naddress 0x0\nthread quartz-7 worker\ntime 1772356502\n"
        "version 1.2.3\nos 6.1.0-18-amd64\narch x86_64\n"
        "module 0 abcdef12 /home/alice-crash/.local/bin/Corvane\nmodule 3 - /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "frame 0 0x1a2b exact\nframe 3 0x10\nframe - 0xdeadbeef\n";
    const auto report = parseRawCrashReport(raw);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->signal, 11);
    ASSERT_EQ(report->modules.size(), 2u);
    ASSERT_EQ(report->frames.size(), 3u);
    // Frames name a module by its number in the raw text, but the parsed frame holds a position in
    // the modules list. Modules 0 and 3 are stored at positions 0 and 1, so "frame 3" becomes 1.
    EXPECT_EQ(report->frames[1].module, 1u);
    EXPECT_TRUE(report->frames[0].exact);
    EXPECT_FALSE(report->frames[1].exact);
    EXPECT_EQ(report->frames[2].module, std::nullopt);
    const CrashReportScrubber scrubber({"quartz-7"}, {"alice-crash"});
    const auto body = crashReportBody(*report, scrubber);
    EXPECT_EQ(body["signal"], "SIGSEGV");
    EXPECT_EQ(body["thread"], "<computer> worker");
    EXPECT_EQ(body["frames"][0]["module"], "/home/<user>/.local/bin/Corvane");
    EXPECT_EQ(body["frames"][0]["offset"], "0x1a2b");
    EXPECT_EQ(body["time"], "2026-03-01T09:15:02Z");
    // Searching the whole serialized body also catches a name left in a field that has no check of
    // its own.
    const auto text = body.dump();
    EXPECT_EQ(text.find("alice-crash"), std::string::npos);
    EXPECT_EQ(text.find("quartz-7"), std::string::npos);
    EXPECT_FALSE(parseRawCrashReport("garbage"));
}

TEST(CrashReport, AForgedTimeIsClampedAndOnlyHexBuildIdsGoOut) {
    struct Row {
        const char* time;
        const char* shown;
    };
    // The first value fits an unsigned 64-bit number but not a signed one. 253402300800 is the
    // first second of the year 10000, one past the latest time shown, so it is held at the end of
    // 9999. Negative times become the epoch.
    const Row times[] = {
        {"14500000000000000000", "9999-12-31T23:59:59Z"},
        {"99999999999999999999999", "1970-01-01T00:00:00Z"},  // more digits than a number holds
        {"253402300800", "9999-12-31T23:59:59Z"},
        {"1772356502", "2026-03-01T09:15:02Z"},
        {"-5", "1970-01-01T00:00:00Z"},
    };
    const CrashReportScrubber scrubber({}, {});
    for (const Row& row : times) {
        SCOPED_TRACE(row.time);
        // The header and a single field are enough to get a report, so every other field has to be
        // optional.
        const auto report = parseRawCrashReport(std::string("corvane-crash-report 1\ntime ") + row.time + "\n");
        ASSERT_TRUE(report);
        EXPECT_EQ(crashReportBody(*report, scrubber)["time"], row.shown);
    }
    struct IdRow {
        const char* id;
        const char* kept;
    };
    // An id is kept only if every character is a hex digit, and is then lower-cased. One other
    // character empties the whole id: "0x12" becomes empty, not "012" or "12".
    const IdRow ids[] = {
        {"abcdef0123456789ABCDEF", "abcdef0123456789abcdef"},
        {"/home/alice/secret", ""},
        {"12ab\x1b[2J", ""},
        {"-", ""},
        {"0x12", ""},
    };
    for (const IdRow& row : ids) {
        SCOPED_TRACE(row.id);
        const auto report =
            parseRawCrashReport(std::string("corvane-crash-report 1\nmodule 0 ") + row.id + " /usr/bin/Corvane\n");
        ASSERT_TRUE(report);
        // A rejected id costs only the id; the module stays in the list.
        ASSERT_EQ(report->modules.size(), 1u);
        EXPECT_EQ(report->modules[0].buildId, row.kept);
    }
}

}  // namespace
}  // namespace corvane
