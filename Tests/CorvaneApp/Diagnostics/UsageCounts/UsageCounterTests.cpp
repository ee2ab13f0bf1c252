/*
 * Drives a UsageCounter through launching, recording, send rounds, switching on and off, and
 * quitting, with the clock, the storage folder and the network all in the test's hands. Events
 * gather in the counter's queue, a round turns them into one post to the fake transport, and the
 * status the test answers with decides whether the batch is dropped or kept. Counters built in one
 * test share the same defaults and folder, so making a second one plays the part of a later run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <QPushButton>
#include <functional>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/OwnerMarkQuestion.hpp"
#include "CorvaneApp/Diagnostics/UsageCounts/UsageCounter.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// Holds each post until the test answers it.
class FakeTransport final : public DiagnosticsTransport {
public:
    void post(const DiagnosticsPost& request, Done done) override {
        // posts keeps a copy of each request for good, while pending loses a callback as it is
        // answered, so an index into posts stays valid across answers.
        posts.push_back(request);
        pending.push_back(std::move(done));
    }
    void answer(std::optional<int> status) {
        ASSERT_FALSE(pending.empty());
        // The oldest callback is moved out and erased before it runs, so one that posts again
        // straight away appends to a list that is already up to date.
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(status);
    }
    nlohmann::json body(std::size_t i) const { return nlohmann::json::parse(posts.at(i).body.toStdString()); }
    std::vector<DiagnosticsPost> posts;
    std::vector<Done> pending;
};

class UsageCounterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }

    std::unique_ptr<UsageCounter> make(std::optional<std::string> endpoint = "https://collector.test/usage") {
        UsageCounter::Setup setup;
        setup.endpoint = std::move(endpoint);
        setup.folder = home.root() / "support";
        // The clock reads the fixture's now on each call, so assigning to now moves time for
        // counters already built.
        setup.now = [this] { return now; };
        // With no interval set, the tests start rounds themselves through runRound.
        setup.roundEvery = std::nullopt;
        setup.context = [] { return UsageContext("1.0", "1", "12.8", "X1", "en"); };
        return std::make_unique<UsageCounter>(setup, defaults, transport);
    }
    std::vector<std::string> names(const nlohmann::json& body) {
        std::vector<std::string> out;
        for (const auto& e : body["events"]) out.push_back(e["name"]);
        return out;
    }

    test::TemporaryHome home;
    // Built from home.root(), so home has to stay declared above it: members are initialised in
    // declaration order.
    DefaultsStore defaults{home.root() / "defaults.json"};
    FakeTransport transport;
    Date now{1'800'000'000};
};

TEST_F(UsageCounterTest, WithoutAnAddressTheAnswerIsKeptAndNothingIsSent) {
    auto counter = make(std::nullopt);
    EXPECT_FALSE(counter->isAvailable());
    EXPECT_FALSE(counter->isEnabled());
    counter->launch();
    counter->choose(true, UsageEvent::Origin::question);
    counter->record(UsageEvent::appOpened());
    counter->runRound();
    counter->willQuit();
    EXPECT_TRUE(transport.posts.empty());
    // The choice turns counting on although isAvailable was false above: the answer is stored
    // apart from whether there is anywhere to send.
    EXPECT_TRUE(counter->isEnabled());
    EXPECT_EQ(defaults.value(UsageCounts::askedKey), nlohmann::json(true));
    EXPECT_EQ(defaults.value(UsageCounts::enabledKey), nlohmann::json(true));
    EXPECT_FALSE(std::filesystem::exists(home.root() / "support" / "usage-waiting.json"));
    // A later run reads the answer back.
    EXPECT_TRUE(make(std::nullopt)->isEnabled());
    counter->choose(false, UsageEvent::Origin::settings);
    EXPECT_EQ(defaults.value(UsageCounts::enabledKey), nlohmann::json(false));
}

TEST_F(UsageCounterTest, ARoundPostsTheBatchAndAServerErrorKeepsItForLater) {
    defaults.set(UsageCounts::enabledKey, true);
    auto counter = make();
    counter->launch();
    counter->record(UsageEvent::used(UsageEvent::Feature::terminalJump));
    counter->runRound();
    ASSERT_EQ(transport.posts.size(), 1u);
    EXPECT_EQ(transport.posts[0].address.toStdString(), "https://collector.test/usage");
    const auto body = transport.body(0);
    EXPECT_EQ(names(body), (std::vector<std::string>{"app_opened", "feature_used"}));
    EXPECT_EQ(body["install"], defaults.string(UsageCounter::installKey).value());
    EXPECT_FALSE(body.contains("owner"));
    const std::string id = body["events"][0]["id"];
    // Lowering the case must change nothing, so the id has to be in lower case already.
    EXPECT_EQ(id, QString::fromStdString(id).toLower().toStdString());
    // The first post is still unanswered, so this round must not send the same two events again.
    counter->runRound();
    EXPECT_EQ(transport.posts.size(), 1u) << "one send at a time";

    transport.answer(503);
    EXPECT_EQ(counter->queue().count(), 2u);
    // The pause is tested at its edge: 599 seconds after the failed try is too early, and one more
    // second makes 600, which lets the round send.
    now = now.addingSeconds(599);
    counter->runRound();
    EXPECT_EQ(transport.posts.size(), 1u) << "no new try within ten minutes";
    now = now.addingSeconds(1);
    counter->runRound();
    ASSERT_EQ(transport.posts.size(), 2u);
    transport.answer(200);
    EXPECT_TRUE(counter->queue().isEmpty());
}

TEST_F(UsageCounterTest, ARefusedBatchIsDroppedAndFiftyEventsSendAtOnce) {
    defaults.set(UsageCounts::enabledKey, true);
    auto counter = make();
    counter->launch();
    counter->runRound();
    // A 400 empties the queue as a 200 does, so a batch the server refuses isn't sent over and
    // over.
    transport.answer(400);
    EXPECT_TRUE(counter->queue().isEmpty());
    for (int i = 0; i < 50; ++i) counter->record(UsageEvent::agentSession(AgentKind::codex));
    // No runRound here: reaching fifty events starts the send. Post 0 was the refused launch
    // batch, so this one makes two, and the wait allows for a post that comes after record has
    // returned.
    ASSERT_TRUE(test::waitUntil([&] { return transport.posts.size() == 2; }));
    EXPECT_EQ(transport.body(1)["events"].size(), 50u);
}

TEST_F(UsageCounterTest, TheDaySummaryIsRecordedOncePerDay) {
    defaults.set(UsageCounts::enabledKey, true);
    auto counter = make();
    int asked = 0;
    counter->setDaySnapshot([&]() -> std::optional<UsageEvent> {
        ++asked;
        return UsageEvent::dayActive(3, 1, false, true, false);
    });
    counter->launch();
    counter->runRound();
    transport.answer(200);
    // 700 seconds later it is still the same day (1'800'000'000 is 08:00 UTC), so the snapshot
    // must not be asked for a second time.
    now = now.addingSeconds(700);
    counter->runRound();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(defaults.number(UsageCounter::dayActiveKey), 1'800'000'000);
    EXPECT_EQ(names(transport.body(0)), (std::vector<std::string>{"app_opened", "day_active"}));
}

TEST_F(UsageCounterTest, QuitKeepsTheBatchAndALaunchWithCountsOffDeletesIt) {
    defaults.set(UsageCounts::enabledKey, true);
    {
        auto counter = make();
        counter->launch();
        counter->willQuit();
    }
    const auto file = home.root() / "support" / "usage-waiting.json";
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // st_mode also carries the file type, so the mask keeps the permission bits alone: only the
    // owner may read or write the waiting events.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    {
        auto counter = make();
        counter->launch();
        // The launch takes the waiting events into its queue and removes the file; quitting below
        // writes them out again, which gives the launch with counts off something to delete.
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(counter->queue().count(), 2u) << "the waiting app_opened and this launch's";
        counter->willQuit();
    }
    defaults.set(UsageCounts::enabledKey, false);
    auto off = make();
    off->launch();
    EXPECT_FALSE(std::filesystem::exists(file));
    off->runRound();
    EXPECT_TRUE(transport.posts.empty());
}

TEST_F(UsageCounterTest, SwitchingOffForgetsAndOnRecordsWhere) {
    auto counter = make();
    counter->launch();
    counter->choose(false, UsageEvent::Origin::question);
    EXPECT_EQ(defaults.value(UsageCounts::askedKey), true);
    EXPECT_FALSE(defaults.contains(UsageCounts::enabledKey)) << "no change, nothing stored";
    counter->choose(true, UsageEvent::Origin::setup);
    counter->runRound();
    ASSERT_EQ(transport.posts.size(), 1u);
    // The launch came while counts were off and left no app_opened, so the event for switching on
    // is the first in the batch.
    EXPECT_EQ(transport.body(0)["events"][0]["props"]["from"], "setup");
    transport.answer(200);
    counter->record(UsageEvent::appOpened());
    counter->choose(false, UsageEvent::Origin::settings);
    EXPECT_TRUE(counter->queue().isEmpty());
    // Switching off removes the install id along with the queue, so the id sent with the earlier
    // batch is no longer stored.
    EXPECT_FALSE(defaults.contains(UsageCounter::installKey));
    EXPECT_EQ(defaults.value(UsageCounts::enabledKey), false);
}

TEST_F(UsageCounterTest, TheOwnerMarkQuestionWritesTheMarkTheNextBodyCarries) {
    defaults.set(UsageCounts::enabledKey, true);
    auto counter = make();
    counter->launch();
    const std::string mark = "0123456789abcdef0123456789abcdef";
    // ask returns once the box is up, without waiting for an answer, which is why the test can go
    // on to click a button.
    ASSERT_TRUE(OwnerMarkQuestion::ask(mark, counter->ownerFile(), counter->isEnabled()));
    EXPECT_FALSE(OwnerMarkQuestion::ask("fedcba9876543210fedcba9876543210", counter->ownerFile(), true))
        << "further links are ignored while the question is up";
    QMessageBox* box = OwnerMarkQuestion::current();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Mark this computer as yours?");
    QPushButton* keep = nullptr;
    // The button is found by its visible text, so rewording it leaves keep null and the test stops
    // at the assertion.
    for (auto* button : box->findChildren<QPushButton*>())
        if (button->text().toStdString() == "Mark as Mine") keep = button;
    ASSERT_NE(keep, nullptr);
    keep->click();
    ASSERT_TRUE(test::waitUntil([] { return OwnerMarkQuestion::current() == nullptr; }));
    EXPECT_EQ(readWholeFile(counter->ownerFile()), mark + "\n");
    struct stat info {};
    ASSERT_EQ(stat(counter->ownerFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    counter->runRound();
    ASSERT_EQ(transport.posts.size(), 1u);
    // The file ends with a newline, but the body carries the bare 32 characters.
    EXPECT_EQ(transport.body(0)["owner"], mark);
}

}  // namespace
}  // namespace corvane
