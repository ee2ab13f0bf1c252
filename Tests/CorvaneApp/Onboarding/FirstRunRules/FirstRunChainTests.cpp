/*
 * Runs the launch's chain of one-off cards (what's new, the usage question, the crash question)
 * against a real defaults store on disk, with fakes for the two services and the host. The table
 * test seeds a store, runs the chain once, then compares the cards the host recorded with the keys
 * left in the file. The host reads the same store the chain writes to, so its record also shows
 * whether a key was written before its card appeared. The service fakes log answers without acting
 * on them, which keeps offering a question apart from answering it. The last test calls the two
 * answer functions directly, without the chain.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CorvaneApp/Onboarding/FirstRunRules/FirstRunChain.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Views/WhatsNewRules/WhatsNewLaunch.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

// A counter and a reporter without an address: nothing can be sent, so nothing is asked and no
// answer changes anything.
class UnavailableUsageCounts final : public UsageCounts {
public:
    bool isAvailable() const override { return false; }
    bool isEnabled() const override { return false; }
    void choose(bool, UsageOrigin) override {}
};

class UnavailableCrashReporter final : public CrashReporter {
public:
    bool isAvailable() const override { return false; }
    bool isEnabled() const override { return false; }
    bool hasQuestionWaiting() const override { return false; }
    void setEnabled(bool) override {}
};

// Logs each choice without touching enabled, so isEnabled() keeps reporting what the test set,
// even after a yes.
class FakeUsageCounts final : public UsageCounts {
public:
    bool available = true;
    bool enabled = false;
    std::vector<std::pair<bool, UsageOrigin>> choices;
    bool isAvailable() const override { return available; }
    bool isEnabled() const override { return enabled; }
    void choose(bool on, UsageOrigin origin) override { choices.emplace_back(on, origin); }
};

// Available and switched off throughout, so waiting is the one input a test can vary.
class FakeCrashReporter final : public CrashReporter {
public:
    bool waiting = false;
    std::vector<bool> switches;
    bool isAvailable() const override { return true; }
    bool isEnabled() const override { return false; }
    bool hasQuestionWaiting() const override { return waiting; }
    void setEnabled(bool on) override { switches.push_back(on); }
};

// Records each card in the order the launch offers them, with what the store held at that moment.
class FakeHost final : public OneOffCardHost {
public:
    // Keeps a reference, so the store has to outlive the host. It must also be the store given to
    // the chain, or the asked-stored suffix would say nothing about the chain's writes.
    explicit FakeHost(DefaultsStore& store) : store_(store) {}
    bool screen = true;
    std::vector<std::string> shown;
    bool hasScreen() const override { return screen; }
    void showWhatsNew(const WhatsNew::Card& card, bool remembers) override {
        shown.push_back("whats-new " + card.version + (remembers ? " remembers" : " forced"));
    }
    void showUsageQuestion(bool remembered) override {
        // The suffix depends on the key being present, not on its value. "usage remembered
        // asked-stored" therefore proves that the key was written before the card was shown, so a
        // launch cut short while the card is up has already stored it.
        shown.push_back(std::string("usage ") + (remembered ? "remembered" : "forced") +
                        (store_.contains(UsageCounts::askedKey) ? " asked-stored" : ""));
    }
    void showCrashQuestion(bool remembered) override {
        shown.push_back(std::string("crash ") + (remembered ? "remembered" : "forced") +
                        (store_.contains(CrashReporter::askedAfterQuitKey) ? " asked-stored" : ""));
    }

private:
    DefaultsStore& store_;
};

// The table fills this by position, so the field order is part of every row. A new bool placed
// between the others would still compile and would quietly shift the meaning of the values after
// it.
struct ChainCase {
    const char* name;
    std::vector<std::string> arguments;
    nlohmann::json stored;  // the defaults before the launch
    bool demo = false;
    bool screen = true;
    bool usageAvailable = true;
    bool usageEnabled = false;
    // Feeds the fake reporter and is separate from the stored crashReports.questionWaiting key:
    // the "update" row sets this one while its store holds no such key.
    bool crashWaiting = false;
    std::vector<std::string> shown;
    nlohmann::json storedAfter;  // the defaults after it, whole
};

class FirstRunChainTest : public test::IsolatedTest {};

TEST_F(FirstRunChainTest, OffersEachCardInTurnAndStoresOnlyWhatWasRemembered) {
    // Read from the code, not written out, so the rows stay valid when the version changes. The
    // older version below must differ from it, or the update rows would have nothing new to show.
    const std::string running = WhatsNewLaunch::runningVersion();
    const nlohmann::json seen = {{"whatsNew.lastSeenVersion", running}};
    const nlohmann::json older = {{"whatsNew.lastSeenVersion", "1.0.18"}};
    const nlohmann::json waiting = {{"whatsNew.lastSeenVersion", running}, {"crashReports.questionWaiting", true}};
    // The expected store after a remembered crash question. It lacks questionWaiting, so that row
    // requires the chain to remove the waiting key as well as to write askedAfterQuit.
    const nlohmann::json askedAfterQuit = {{"whatsNew.lastSeenVersion", running},
                                           {"crashReports.askedAfterQuit", true}};
    // One unforced card is offered per launch: in "crash waits behind usage" the usage question
    // shows and the crash key stays for another launch. Forced cards do not exclude each other, so
    // "forced both" shows two, and they leave the store as it was. The "update" row still expects
    // the old version afterwards, so the chain itself does not mark the card as seen. A demo
    // ignores even forced arguments and records no version.
    const std::vector<ChainCase> cases{
        // A fresh home is a first run: the running version is recorded and no card shows.
        {"fresh home", {}, nlohmann::json::object(), false, true, false, false, false, {}, seen},
        {"fresh home asks about usage",
         {},
         nlohmann::json::object(),
         false,
         true,
         true,
         false,
         false,
         {"usage remembered asked-stored"},
         {{"whatsNew.lastSeenVersion", running}, {"usage.asked", true}}},
        // An update: the card takes the island and both questions wait.
        {"update", {}, older, false, true, true, false, true, {"whats-new " + running + " remembers"}, older},
        {"sample",
         {"--whats-new-sample"},
         nlohmann::json::object(),
         false,
         true,
         false,
         false,
         false,
         {"whats-new 1.0.20 forced"},
         nlohmann::json::object()},
        {"forced usage, unavailable",
         {"--usage-question"},
         seen,
         false,
         true,
         false,
         false,
         false,
         {"usage forced"},
         seen},
        {"forced usage while already on",
         {"--usage-question"},
         seen,
         false,
         true,
         true,
         true,
         false,
         {"usage forced"},
         seen},
        {"usage already asked",
         {},
         {{"whatsNew.lastSeenVersion", running}, {"usage.asked", true}},
         false,
         true,
         true,
         false,
         false,
         {},
         {{"whatsNew.lastSeenVersion", running}, {"usage.asked", true}}},
        {"usage already on", {}, seen, false, true, true, true, false, {}, seen},
        {"crash question waiting",
         {},
         waiting,
         false,
         true,
         false,
         false,
         true,
         {"crash remembered asked-stored"},
         askedAfterQuit},
        {"crash waits behind usage",
         {},
         waiting,
         false,
         true,
         true,
         false,
         true,
         {"usage remembered asked-stored"},
         {{"whatsNew.lastSeenVersion", running}, {"crashReports.questionWaiting", true}, {"usage.asked", true}}},
        {"forced crash leaves the keys",
         {"--crash-question"},
         waiting,
         false,
         true,
         false,
         false,
         true,
         {"crash forced"},
         waiting},
        {"forced both",
         {"--usage-question", "--crash-question"},
         seen,
         false,
         true,
         false,
         false,
         false,
         {"usage forced", "crash forced"},
         seen},
        {"demo",
         {"--whats-new-sample", "--usage-question", "--crash-question"},
         nlohmann::json::object(),
         true,
         true,
         true,
         false,
         true,
         {},
         nlohmann::json::object()},
        // No screen: nothing shows, forced or not, and nothing is stored as asked.
        {"no screen",
         {"--whats-new-sample", "--usage-question", "--crash-question"},
         waiting,
         false,
         false,
         true,
         false,
         true,
         {},
         waiting},
        {"update without a screen", {}, older, false, false, true, false, false, {}, older},
    };
    int index = 0;
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A file per case, numbered by index, so no key carries over from the row before.
        const auto file = home.root() / ("defaults-" + std::to_string(index++) + ".json");
        DefaultsStore store(file);
        for (const auto& [key, value] : c.stored.items()) store.set(key, value);
        FakeUsageCounts usage;
        usage.available = c.usageAvailable;
        usage.enabled = c.usageEnabled;
        FakeCrashReporter crashes;
        crashes.waiting = c.crashWaiting;
        FakeHost host(store);
        host.screen = c.screen;
        // The argument of run() tells whether setup is showing in this launch; the test after this
        // one passes true.
        FirstRunChain({store, usage, crashes, &host}, c.arguments, c.demo).run(false);
        EXPECT_EQ(host.shown, c.shown);
        // A second store on the same file, opened while the first still exists, so the values must
        // have reached the disk by now and not just the first store's memory.
        DefaultsStore reread(file);
        for (const auto& [key, value] : c.storedAfter.items()) {
            EXPECT_EQ(reread.value(key), std::optional<nlohmann::json>(value)) << key;
        }
        // The loop above visits expected keys alone and would miss an extra one. This one requires
        // each of the five names to be absent unless the row lists it; usage.enabled is in no row,
        // so it must be absent after every run.
        for (const char* key : {"usage.asked", "usage.enabled", "crashReports.askedAfterQuit",
                                "crashReports.questionWaiting", "whatsNew.lastSeenVersion"})
            if (!c.storedAfter.contains(key)) {
                EXPECT_FALSE(reread.contains(key)) << key;
            }
        // Showing a question is not an answer, so the chain must leave both services untouched.
        EXPECT_TRUE(usage.choices.empty());
        EXPECT_TRUE(crashes.switches.empty());
    }
}

// Usage is available and off and a crash question is waiting, so both questions have their reason
// to show. With setup on the island, the forced one is the sole card.
TEST_F(FirstRunChainTest, SetupTakesTheIslandFromBothQuestions) {
    DefaultsStore store(home.root() / "defaults.json");
    FakeUsageCounts usage;
    FakeCrashReporter crashes;
    crashes.waiting = true;
    FakeHost host(store);
    FirstRunChain({store, usage, crashes, &host}, {"--usage-question"}, false).run(true);
    // Setup counts as a first run for what's new; the forced question still shows.
    EXPECT_EQ(host.shown, std::vector<std::string>{"usage forced"});
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), WhatsNewLaunch::runningVersion());
    // A forced card does not use up the real question: the key stays absent.
    EXPECT_FALSE(store.contains(UsageCounts::askedKey));
}

TEST_F(FirstRunChainTest, WithoutAnIslandNothingIsAskedAndAFreshHomeIsStillRecorded) {
    DefaultsStore store(home.root() / "defaults.json");
    UnavailableUsageCounts usage;
    UnavailableCrashReporter crashes;
    // A null host is allowed. The forced arguments then have nowhere to show, yet the running
    // version is still written, so the next launch of this home does not count as its first.
    FirstRunChain({store, usage, crashes, nullptr}, {"--usage-question", "--crash-question"}, false).run(false);
    EXPECT_EQ(store.string(WhatsNewLaunch::lastSeenKey), WhatsNewLaunch::runningVersion());
    EXPECT_FALSE(store.contains(UsageCounts::askedKey));
    EXPECT_FALSE(store.contains(CrashReporter::askedAfterQuitKey));
}

// A no must leave the list empty, not add an entry holding false. A yes arrives once and carries
// the question as its origin.
TEST(ConsentAnswers, OnlyAYesReachesTheServices) {
    FakeUsageCounts usage;
    answerUsageQuestion(false, usage);
    EXPECT_TRUE(usage.choices.empty());
    answerUsageQuestion(true, usage);
    // Stops the test here if nothing was recorded, since the next line reads the first element.
    ASSERT_EQ(usage.choices.size(), 1u);
    EXPECT_EQ(usage.choices[0], std::make_pair(true, UsageOrigin::question));

    FakeCrashReporter reporter;
    answerCrashQuestion(false, reporter);
    EXPECT_TRUE(reporter.switches.empty());
    answerCrashQuestion(true, reporter);
    EXPECT_EQ(reporter.switches, std::vector<bool>{true});

    // Without a collector or a crash address an answer changes nothing and cannot fail.
    UnavailableUsageCounts none;
    answerUsageQuestion(true, none);
    EXPECT_FALSE(none.isEnabled());
    UnavailableCrashReporter noReporter;
    answerCrashQuestion(true, noReporter);
    EXPECT_FALSE(noReporter.isEnabled());
}

}  // namespace
}  // namespace corvane
