/*
 * Checks when the usage alert model turns a usage snapshot into a notice and when it stays silent.
 * Tests hand check() a snapshot, whether the agents are on, and the time, so quiet periods and
 * window resets are stepped through without waiting. The settings and the memory of past warnings
 * live in a DefaultsStore, so a second model built on the same store shows what survives the
 * first.
 */
#include "AppModelTestSupport.hpp"
#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

using namespace corvane;
using namespace corvane::test;

class UsageAlertModelTest : public IsolatedTest {
protected:
    void SetUp() override { ensureApplication(); }

    // Only the five-hour window is filled in. The result is optional because check() also takes
    // std::nullopt, which stands for no usage at all.
    static std::optional<UsageSnapshot> fiveHourAt(double percent, std::optional<Date> resetsAt) {
        UsageSnapshot snapshot;
        snapshot.fiveHour = RateLimitWindow{percent, resetsAt};
        return snapshot;
    }

    DefaultsStore store{home.root() / "defaults.json"};
    // A fixed start, so that dates computed from it can be compared for exact equality.
    Date now{2000000000.0};
};

TEST_F(UsageAlertModelTest, ReadsItsSettingsWithTheirDefaults) {
    UsageAlertModel fresh(store);
    EXPECT_EQ(fresh.level(), 90);
    EXPECT_FALSE(fresh.announcesReset());
    EXPECT_FALSE(fresh.notice().has_value());
    store.set(UsageAlertModel::kLevelKey, 75);
    store.set(UsageAlertModel::kAnnounceResetKey, true);
    // A second model is built after the store was written, so its values can only have come from
    // there.
    UsageAlertModel stored(store);
    EXPECT_EQ(stored.level(), 75);
    EXPECT_TRUE(stored.announcesReset());
}

TEST_F(UsageAlertModelTest, SettingAValueStoresItOnlyWhenItChanges) {
    UsageAlertModel model(store);
    int told = 0;
    QObject::connect(&model, &UsageAlertModel::levelChanged, [&] { ++told; });
    // 90 is already the default level, so nothing is announced and the key stays out of the store.
    model.setLevel(90);
    EXPECT_EQ(told, 0);
    EXPECT_FALSE(store.contains(UsageAlertModel::kLevelKey));
    model.setLevel(80);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(store.value(UsageAlertModel::kLevelKey), nlohmann::json(80));
    model.setAnnouncesReset(true);
    EXPECT_EQ(store.value(UsageAlertModel::kAnnounceResetKey), nlohmann::json(true));
}

TEST_F(UsageAlertModelTest, ANearLimitNoticeThenAQuietPeriodAndAMemoryThatSurvives) {
    UsageAlertModel model(store);
    std::vector<std::string> moments;
    QObject::connect(&model, &UsageAlertModel::momentHappened,
                     [&](const std::string& name, const std::optional<std::string>& detail, Date) {
                         moments.push_back(name + " " + detail.value_or(""));
                     });
    Date resets = now.addingSeconds(7200);
    // 91.7 is past the default level of 90. The notice carries the whole percent cut down, 91 and
    // not 92.
    EXPECT_TRUE(model.check(fiveHourAt(91.7, resets), true, now));
    EXPECT_EQ(model.notice(), UsageAlert::Notice::nearLimit(UsageAlert::Window::fiveHour, 91));
    EXPECT_EQ(model.noticeAt(), now);
    EXPECT_EQ(moments, (std::vector<std::string>{"usageLimitClose fiveHour 91%"}));
    // After 10 s the quiet period alone is enough to hold the notice back. After 40 s it is over,
    // and what holds it back is the memory of having warned for this window.
    EXPECT_FALSE(model.check(fiveHourAt(95, resets), true, now.addingSeconds(10)));  // quiet for 30 s
    EXPECT_FALSE(model.check(fiveHourAt(95, resets), true, now.addingSeconds(40)));  // already warned
    // The memory is kept in the settings: a new model does not warn again.
    UsageAlertModel later(store);
    // The memory keeps the reset time of the window it warned about, so a snapshot with the same
    // reset time is recognised as the same window.
    EXPECT_EQ(later.memory()[UsageAlert::Window::fiveHour], resets);
    EXPECT_FALSE(later.check(fiveHourAt(95, resets), true, now.addingSeconds(50)));
}

// No memory is written either, so a warning is not used up while the agents are off.
TEST_F(UsageAlertModelTest, AgentsOffChangesNothing) {
    UsageAlertModel model(store);
    EXPECT_FALSE(model.check(fiveHourAt(99, now.addingSeconds(60)), false, now));
    EXPECT_FALSE(model.notice().has_value());
    EXPECT_FALSE(store.contains(UsageAlertModel::kMemoryKey));
}

TEST_F(UsageAlertModelTest, AResetIsAnnouncedWhenAskedAndAnnouncesNoMoment) {
    UsageAlertModel model(store);
    model.setAnnouncesReset(true);
    int moments = 0;
    QObject::connect(&model, &UsageAlertModel::momentHappened, [&] { ++moments; });
    Date resets = now.addingSeconds(60);
    ASSERT_TRUE(model.check(fiveHourAt(92, resets), true, now));
    // At 120 s the window, which reset at 60 s, is over and the quiet period has passed too. The
    // one moment counted below is that of the earlier warning.
    EXPECT_TRUE(model.check(std::nullopt, true, now.addingSeconds(120)));
    EXPECT_EQ(model.notice(), UsageAlert::Notice::reset(UsageAlert::Window::fiveHour));
    EXPECT_EQ(moments, 1);
    // Forgetting the window is what lets the next one warn again.
    EXPECT_FALSE(model.memory()[UsageAlert::Window::fiveHour].has_value());
}

// Stored data that does not parse is dropped, and the model is still constructed.
TEST_F(UsageAlertModelTest, UnreadableStoredMemoryStartsEmpty) {
    store.setData(UsageAlertModel::kMemoryKey, "not json");
    UsageAlertModel model(store);
    EXPECT_TRUE(model.memory().warnedUntil.empty());
}

// The island reads the notice and its time when the notice is announced: both must be in place by
// then, or the compact island finds the notice without a fresh time and does not show it.
TEST_F(UsageAlertModelTest, ANoticeIsAnnouncedWithItsTimeAlreadySet) {
    UsageAlertModel model(store);
    model.setAnnouncesReset(true);
    std::vector<std::pair<std::optional<UsageAlert::Notice>, std::optional<Date>>> seen;
    // The notice and its time are copied while the signal is being handled; reading them after
    // check() returned would not show the order in which they were set.
    QObject::connect(&model, &UsageAlertModel::noticeChanged,
                     [&] { seen.emplace_back(model.notice(), model.noticeAt()); });

    const Date resets = now.addingSeconds(600);
    ASSERT_TRUE(model.check(fiveHourAt(93, resets), true, now));
    // A later notice replaces an earlier one whose time is long past.
    const Date later = now.addingSeconds(900);
    ASSERT_TRUE(model.check(std::nullopt, true, later));
    // The next window nears its limit at the same percent: the same notice, raised anew.
    const Date again = later.addingSeconds(600);
    // This notice equals the first one, but the reset in between has replaced that, so it counts
    // as a change and is announced with its own time, 1500 s after the start.
    ASSERT_TRUE(model.check(fiveHourAt(93, again.addingSeconds(3600)), true, again));

    using Notice = UsageAlert::Notice;
    using Window = UsageAlert::Window;
    const decltype(seen) expected{{Notice::nearLimit(Window::fiveHour, 93), now},
                                  {Notice::reset(Window::fiveHour), later},
                                  {Notice::nearLimit(Window::fiveHour, 93), again}};
    EXPECT_EQ(seen, expected);
}
