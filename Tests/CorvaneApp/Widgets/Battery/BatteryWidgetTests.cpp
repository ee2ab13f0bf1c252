/*
 * Follows the battery from raw power source fields to what the person sees. BatteryWidgetModel
 * turns a description into a state, from which BatteryLook and BatteryReading make a sentence, a
 * mark and a level symbol; LowBatteryWarning reads the same kind of description and decides when
 * to notify. Plain tables check the rules, a fake source and a clock moved by hand check the
 * model, and a mock UPower on a private bus checks the real source. On that bus a change arrives
 * some time after the call that causes it, so those tests wait for results.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include "CorvaneApp/Widgets/Battery/BatteryWidgetModel.hpp"
#include "CorvaneApp/Widgets/Battery/LowBatteryWarning.hpp"
#include "Island/CompactIsland.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Fakes/FakeNotificationServer.hpp"
#include "Support/Fakes/FakePowerSources.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateBus.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Description = PowerSources::Description;

// The values carry their exact types because the reader goes by type: a capacity given as a string
// counts as 0 in the table below. Minutes of -1 mean that no estimate is known yet.
Description onBattery(int64_t percent, int64_t minutes) {
    return {{"Current Capacity", percent},
            {"Max Capacity", int64_t(100)},
            {"Is Charging", false},
            {"Is Charged", false},
            {"Power Source State", std::string("Battery Power")},
            {"Time to Empty", minutes}};
}

TEST(BatteryReadingTests, StatesFromDescriptions) {
    struct Case {
        Description description;
        BatteryState state;
    };
    // The percentage is current over maximum, rounded: 4350 of 5200 is 83.65 and gives 84, and 1
    // of 8 is 12.5 and gives 13. With the maximum missing or zero, the current value is taken as
    // the percentage itself, so nothing is divided by zero. While charging, the time to full (95)
    // is used and the time to empty (400) is ignored.
    const std::vector<Case> cases{
        {{{"Current Capacity", int64_t(57)}, {"Max Capacity", int64_t(100)}}, {57, false, false, false, {}}},
        {{{"Current Capacity", int64_t(4350)}, {"Max Capacity", int64_t(5200)}}, {84, false, false, false, {}}},
        {{{"Current Capacity", int64_t(1)}, {"Max Capacity", int64_t(8)}}, {13, false, false, false, {}}},
        {{{"Current Capacity", int64_t(57)}}, {57, false, false, false, {}}},
        {{{"Current Capacity", int64_t(57)}, {"Max Capacity", int64_t(0)}}, {57, false, false, false, {}}},
        {{{"Current Capacity", std::string("57")}}, {0, false, false, false, {}}},
        {onBattery(57, -1), {57, false, false, false, {}}},
        {onBattery(40, 121), {40, false, false, false, 121}},
        {{{"Current Capacity", int64_t(57)},
          {"Is Charging", true},
          {"Power Source State", std::string("AC Power")},
          {"Time to Full Charge", int64_t(95)},
          {"Time to Empty", int64_t(400)}},
         {57, true, false, true, 95}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BatteryWidgetModel::stateFrom(cases[i].description), cases[i].state);
    }
}

TEST(BatteryReadingTests, StatusLinesMarksAndLevels) {
    struct Case {
        BatteryState state;
        std::string line;
        BatteryReading::Mark mark;
    };
    using Mark = BatteryReading::Mark;
    // The state's fields are percentage, charging, charged, plugged in and minutes. Holding means
    // plugged in while neither charging nor charged, so a full battery on mains that no longer
    // charges gets no mark. Hours and minutes have their own singular forms, and a zero part is
    // left out: 121 is "2 hours 1 minute", 60 is "1 hour".
    const std::vector<Case> cases{
        {{57, false, false, false, {}}, "Battery 57%, calculating time left", Mark::none},
        {{57, true, false, true, 95}, "Battery 57%, charging, 1 hour 35 minutes until full", Mark::charging},
        {{57, true, false, true, {}}, "Battery 57%, charging, calculating time until full", Mark::charging},
        {{40, false, false, false, 121}, "Battery 40%, 2 hours 1 minute left", Mark::none},
        {{40, false, false, false, 60}, "Battery 40%, 1 hour left", Mark::none},
        {{40, false, false, false, 1}, "Battery 40%, 1 minute left", Mark::none},
        {{80, false, false, true, {}},
         "Battery 80%, plugged in, holding the charge to protect the battery",
         Mark::holding},
        {{100, true, true, true, {}}, "Battery 100%, fully charged", Mark::charging},
        {{100, false, true, true, {}}, "Battery 100%, fully charged", Mark::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(BatteryLook::status(c.state), c.line);
        EXPECT_EQ(BatteryReading::mark(c.state.isCharging, c.state.isPluggedIn, c.state.isCharged), c.mark);
    }
    // Each symbol covers the percentages nearest to its quarter, so the steps lie at 12 to 13, 37
    // to 38, 62 to 63 and 87 to 88. Values below 0 or above 100 take the symbol at that end.
    const std::vector<std::pair<int, std::string_view>> levels{
        {-4, "battery.0"},  {12, "battery.0"},  {13, "battery.25"}, {37, "battery.25"},  {38, "battery.50"},
        {62, "battery.50"}, {63, "battery.75"}, {87, "battery.75"}, {88, "battery.100"}, {140, "battery.100"}};
    for (auto [percent, symbol] : levels) EXPECT_EQ(BatteryReading::levelSymbol(percent), symbol) << percent;
}

class BatteryModelTest : public test::IsolatedTest {
protected:
    // The store needs a path inside the isolated home, so no test touches the person's own
    // defaults.
    void SetUp() override {
        test::ensureApplication();
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
    }
    std::unique_ptr<DefaultsStore> defaults;
    // The models refer to this source and this clock, so they have to go first. They do: a test's
    // local model ends with the test body, and a derived fixture's members are destroyed before
    // these.
    test::FakePowerSources sources;
    test::HandClock clock;
};

TEST_F(BatteryModelTest, ChangesOnlyWhenTheReadingDoes) {
    // Passing false changes the source without sending a notice; without it, set also tells the
    // model.
    sources.set(onBattery(46, 185), false);
    BatteryWidgetModel model(sources, *defaults, clock);
    int changes = 0;
    model.onChange = [&] { ++changes; };
    EXPECT_TRUE(model.isEnabled());
    model.start();
    ASSERT_TRUE(model.state());
    EXPECT_EQ(model.state()->percentage, 46);
    // The first reading counts as a change, from no state to 46%.
    EXPECT_EQ(changes, 1);
    sources.set(onBattery(46, 185));  // the same fields: no change
    EXPECT_EQ(changes, 1);
    sources.set(onBattery(8, 20));
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(model.reading());
    EXPECT_EQ(model.reading()->percentage, 8);
    EXPECT_FALSE(model.reading()->pluggedIn);
    EXPECT_EQ(model.reading()->minutesRemaining, 20);
    // Without a notice the poll reads after 300 seconds.
    sources.set(onBattery(7, 18), false);
    // The count of reads pins the poll's moment: nothing is read at 299 seconds, and the next
    // second brings the new 7%.
    const int reads = sources.reads;
    clock.advance(299);
    EXPECT_EQ(sources.reads, reads);
    clock.advance(1);
    EXPECT_EQ(model.state()->percentage, 7);
    EXPECT_EQ(changes, 3);
    // A battery that disappears is one change; hearing again that there is none is no further
    // change.
    sources.set(std::nullopt);
    EXPECT_FALSE(model.state());
    EXPECT_EQ(changes, 4);
    sources.set(std::nullopt);
    EXPECT_EQ(changes, 4);
}

TEST_F(BatteryModelTest, TheSwitchHidesAndStores) {
    sources.set(onBattery(46, 185), false);
    BatteryWidgetModel model(sources, *defaults, clock);
    model.start();
    int changes = 0;
    model.onChange = [&] { ++changes; };
    // Switching off drops the state at once and counts as one change, though the battery itself is
    // the same.
    model.setEnabled(false);
    EXPECT_FALSE(model.state());
    EXPECT_FALSE(model.gutter());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(defaults->value("widget.battery.enabled"), nlohmann::json(false));
    sources.set(onBattery(50, 185));  // read nothing while off
    EXPECT_FALSE(model.state());
    // Switching on reads the source straight away. The 50% was set while the model was off and the
    // clock has not moved, so no poll could have brought it.
    model.setEnabled(true);
    EXPECT_EQ(changes, 3);  // the switch, then the battery it found
    EXPECT_EQ(model.gutter()->percentage, 50);
    // A stored switch that is not a truth value reads as the default.
    defaults->set("widget.battery.enabled", 0);
    EXPECT_TRUE(BatteryWidgetModel(sources, *defaults, clock).isEnabled());
}

// UPower's mock on a private bus: the model follows its change notices.
class BatteryUPowerTest : public BatteryModelTest {
protected:
    // A failed assertion here ends the setup and the test body is then skipped, but TearDown still
    // runs, which is why it has to cope with pointers that were never filled.
    void SetUp() override {
        BatteryModelTest::SetUp();
        ASSERT_TRUE(bus.start()) << bus.why();
        // The mock asks for the system bus, and the environment variable points that name at the
        // private one. The computer's own UPower is therefore neither used nor disturbed.
        mock = test::ChildProcess::start("/usr/bin/python3", {"-m", "dbusmock", "--system", "--template", "upower"},
                                         {.environment = {{"DBUS_SYSTEM_BUS_ADDRESS", bus.address()}},
                                          .output = test::ChildOutput::discard,
                                          .errors = test::ChildOutput::discard});
        connection = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), QStringLiteral("upower-test")));
        // connectToBus returns an object even when connecting failed, so the failure has to be
        // asked for.
        ASSERT_TRUE(connection->isConnected());
        // Starting the process returns before the mock has claimed its name, and calls made
        // earlier would find no service.
        ASSERT_TRUE(test::waitUntil(
            [&] { return connection->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UPower")); },
            20s))
            << "the UPower mock did not start";
    }
    // Users go before what they use: the model reads from the UPower source, which works through
    // the connection. The named connection closes only when no handle refers to it, so ours is
    // dropped before the disconnect.
    void TearDown() override {
        model.reset();
        upower.reset();
        connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("upower-test"));
    }
    // Blocks until the mock answers. An error or a timeout gives false, so a step that did not
    // take effect fails at its own assertion and not in a later wait.
    bool call(const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path, interface, method);
        message.setArguments(arguments);
        return connection->call(message).type() == QDBusMessage::ReplyMessage;
    }
    // Only the properties passed are changed: the charging step below sends no percentage and the
    // status still reads 46%. The device goes as an object path, since D-Bus tells that type from
    // a plain string.
    bool display(const QVariantMap& properties) {
        const QDBusObjectPath device(QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice"));
        return call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
                    QStringLiteral("SetDeviceProperties"), {QVariant::fromValue(device), properties});
    }
    // The power source is a property of UPower itself, not of the display device, so it is set by
    // a separate call. Properties.Set expects its value as a variant, hence the QDBusVariant.
    bool onBatteryPower(bool value) {
        return call(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Properties"),
                    QStringLiteral("Set"),
                    {QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                     QVariant::fromValue(QDBusVariant(value))});
    }
    // Gives the waits a text for the empty state too, so that a failure can print what was there.
    std::string status() const { return model->state() ? BatteryLook::status(*model->state()) : "(none)"; }

    test::PrivateBus bus;
    test::ChildProcess mock;
    std::unique_ptr<QDBusConnection> connection;
    std::unique_ptr<PowerSources> upower;
    std::unique_ptr<BatteryWidgetModel> model;
};

TEST_F(BatteryUPowerTest, FollowsTheDisplayDevice) {
    upower = PowerSources::upower(*connection);
    model = std::make_unique<BatteryWidgetModel>(*upower, *defaults, clock);
    // The clock is never advanced in this test, so the 300-second poll cannot help: every change
    // below has to arrive through a notice.
    model->start();
    EXPECT_FALSE(model->state());  // no battery yet

    ASSERT_TRUE(onBatteryPower(true));
    // D-Bus values are typed, so unsigned and 64-bit numbers are made explicitly. UPower gives
    // times in seconds: 11100 is 185 minutes, or 3 hours 5 minutes.
    ASSERT_TRUE(display({{QStringLiteral("Type"), QVariant::fromValue(uint(2))},
                         {QStringLiteral("State"), QVariant::fromValue(uint(2))},
                         {QStringLiteral("Percentage"), 46.0},
                         {QStringLiteral("TimeToEmpty"), QVariant::fromValue(qlonglong(11100))},
                         {QStringLiteral("IsPresent"), true}}));
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Battery 46%, 3 hours 5 minutes left"; })) << status();
    EXPECT_EQ(BatteryLook::levelSymbol(model->state()->percentage), "battery.50");
    EXPECT_EQ(BatteryLook::mark(*model->state()), std::nullopt);

    // State 1 reads as charging, and the time now comes from TimeToFull: 1500 seconds is 25
    // minutes.
    ASSERT_TRUE(onBatteryPower(false));
    ASSERT_TRUE(display({{QStringLiteral("State"), QVariant::fromValue(uint(1))},
                         {QStringLiteral("TimeToFull"), QVariant::fromValue(qlonglong(1500))}}));
    ASSERT_TRUE(test::waitUntil([&] { return status() == "Battery 46%, charging, 25 minutes until full"; }))
        << status();
    EXPECT_EQ(BatteryLook::mark(*model->state()), "bolt.fill");

    // TimeToFull keeps its 1500 seconds from the step before, yet a held charge shows no time.
    ASSERT_TRUE(display({{QStringLiteral("State"), QVariant::fromValue(uint(5))}}));
    ASSERT_TRUE(test::waitUntil([&] {
        return status() == "Battery 46%, plugged in, holding the charge to protect the battery";
    })) << status();
    EXPECT_EQ(BatteryLook::mark(*model->state()), "powerplug.fill");

    ASSERT_TRUE(onBatteryPower(true));
    ASSERT_TRUE(display({{QStringLiteral("State"), QVariant::fromValue(uint(2))},
                         {QStringLiteral("Percentage"), 8.0},
                         {QStringLiteral("TimeToEmpty"), QVariant::fromValue(qlonglong(600))}}));
    // The percentage belongs to the last call made, so its arrival is what the wait looks for
    // before the other fields are checked. The 600 seconds become 10 minutes.
    ASSERT_TRUE(test::waitUntil([&] { return model->reading() && model->reading()->percentage == 8; }));
    EXPECT_FALSE(model->reading()->pluggedIn);
    EXPECT_EQ(model->reading()->minutesRemaining, 10);

    // The device object stays on the bus, so its IsPresent alone has to clear the state.
    ASSERT_TRUE(display({{QStringLiteral("IsPresent"), false}}));
    ASSERT_TRUE(test::waitUntil([&] { return !model->state(); }));
}

// UPower's warning levels reach the desktop's notification service as GNOME's and KDE's power
// daemons send them: low at level 3, critical (urgent) at 4, each once per discharge; plugging in
// starts a new one.
TEST_F(BatteryUPowerTest, LowAndCriticalLevelsAreNotifiedOncePerDischarge) {
    // The receiving service has to own its name before the center is asked whether notifications
    // are available.
    test::FakeNotificationServer receiver(QString::fromStdString(bus.address()));
    ASSERT_TRUE(receiver.isRegistered());
    auto center = NotificationCenter::forBusAddress(bus.address());
    ASSERT_TRUE(center->isAvailable());
    upower = PowerSources::upower(*connection);
    LowBatteryWarning warning(*upower, [&](const NotificationCenter::Request& request) { center->post(request); });
    warning.start();
    // Sends a full discharging reading each time, so no step depends on fields left over from an
    // earlier one.
    const auto level = [&](uint warningLevel, double percentage, qlonglong secondsLeft) {
        return display({{QStringLiteral("Type"), QVariant::fromValue(uint(2))},
                        {QStringLiteral("State"), QVariant::fromValue(uint(2))},
                        {QStringLiteral("IsPresent"), true},
                        {QStringLiteral("Percentage"), percentage},
                        {QStringLiteral("TimeToEmpty"), QVariant::fromValue(secondsLeft)},
                        {QStringLiteral("WarningLevel"), QVariant::fromValue(warningLevel)}});
    };
    ASSERT_TRUE(onBatteryPower(true));
    // Level 1 calls for no warning; the first post has to be the one for level 3, with 1500
    // seconds told as 25 minutes.
    ASSERT_TRUE(level(1, 40, 7200));
    ASSERT_TRUE(level(3, 10, 1500));
    ASSERT_TRUE(test::waitUntil([&] { return receiver.posts.size() == 1; }));
    EXPECT_EQ(receiver.posts[0].summary, QStringLiteral("Battery low"));
    EXPECT_EQ(receiver.posts[0].body, QStringLiteral("10% left, about 25 minutes of use. Plug in soon."));
    EXPECT_EQ(receiver.posts[0].hints.value(QStringLiteral("urgency")).toUInt(), 1u);
    // A second reading at level 3 must stay silent. If it posted, that post would take index 1 and
    // the critical summary expected there would not match.
    ASSERT_TRUE(level(3, 9, 1440));
    ASSERT_TRUE(level(4, 4, 300));
    ASSERT_TRUE(test::waitUntil([&] { return receiver.posts.size() == 2; }));
    EXPECT_EQ(receiver.posts[1].summary, QStringLiteral("Battery critically low"));
    EXPECT_EQ(receiver.posts[1].body,
              QStringLiteral("4% left, about 5 minutes of use. Plug in now, or save your work."));
    EXPECT_EQ(receiver.posts[1].hints.value(QStringLiteral("urgency")).toUInt(), 2u);
    EXPECT_EQ(receiver.posts[1].replaces, receiver.posts[0].id) << "the critical warning takes the low one's place";
    // More readings at level 4 and then 5 belong to a warning already given. Nothing is waited for
    // here; the count of three at the end shows that they stayed silent.
    ASSERT_TRUE(level(4, 3, 240));
    ASSERT_TRUE(level(5, 2, 120));

    // Plugged in, then on battery again: a new discharge, told again at its own low level.
    ASSERT_TRUE(onBatteryPower(false));
    ASSERT_TRUE(display({{QStringLiteral("State"), QVariant::fromValue(uint(1))},
                         {QStringLiteral("WarningLevel"), QVariant::fromValue(uint(1))}}));
    // Waits until the source itself reports charging, so the check that follows cannot still see
    // the discharge.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto now = upower->firstSource();
        return now && std::get<bool>(now->at("Is Charging"));
    }));
    // Makes the warning read the plugged-in state now, which forgets the levels already told. If
    // power were cut again before any such reading, it would look like the same discharge and
    // level 3 would stay silent.
    warning.check();
    ASSERT_TRUE(onBatteryPower(true));
    // Zero seconds means that no estimate is known, so the body leaves out the time and gives the
    // percentage alone.
    ASSERT_TRUE(level(3, 12, 0));
    ASSERT_TRUE(test::waitUntil([&] { return receiver.posts.size() == 3; }));
    EXPECT_EQ(receiver.posts[2].summary, QStringLiteral("Battery low"));
    EXPECT_EQ(receiver.posts[2].body, QStringLiteral("12% left. Plug in soon."));
    EXPECT_EQ(receiver.posts.size(), 3u) << "level 3 again, 4 and 5 of the first discharge were told once";
}

// The rule alone: what each reading calls for, in turn.
TEST(LowBatteryWarningRules, EachLevelOncePerDischarge) {
    // The titles are compared as English text, so the language is fixed first.
    l10n::setUp("en");
    const auto reading = [](const char* source, long long level, long long percent) {
        return PowerSources::Description{{"Power Source State", std::string(source)},
                                         {"Is Charging", false},
                                         {"Current Capacity", int64_t(percent)},
                                         {"Time to Empty", int64_t(-1)},
                                         {"Warning Level", int64_t(level)}};
    };
    // The order matters, as each step builds on what was told before. Level 5 gives the critical
    // warning even when 4 was never seen, and 4 is then silent. Once critical was told, level 3 is
    // silent too, even in the second discharge, where no low warning came first. The step on AC
    // power gives nothing at level 4 but starts afresh, so the same level on battery is told
    // again.
    const struct {
        const char* source;
        long long level;
        std::optional<std::string> title;
    } steps[] = {
        {"Battery Power", 1, std::nullopt}, {"Battery Power", 3, "Battery low"},
        {"Battery Power", 3, std::nullopt}, {"Battery Power", 5, "Battery critically low"},
        {"Battery Power", 4, std::nullopt}, {"Battery Power", 3, std::nullopt},
        {"AC Power", 4, std::nullopt},      {"Battery Power", 4, "Battery critically low"},
        {"Battery Power", 3, std::nullopt},
    };
    // The caller keeps the levels told, and next updates them. One set therefore serves the whole
    // run; a new one for each step would make every repeat look like the first.
    std::set<long long> told;
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        const auto request = LowBatteryWarning::next(reading(s.source, s.level, 7), told);
        EXPECT_EQ(request ? std::optional<std::string>(request->title) : std::nullopt, s.title);
        if (request) {
            // Low and critical share one identifier, which is what lets the critical notification
            // take the place of the low one.
            EXPECT_EQ(request->identifier, LowBatteryWarning::identifier);
        }
    }
}

}  // namespace
}  // namespace corvane
