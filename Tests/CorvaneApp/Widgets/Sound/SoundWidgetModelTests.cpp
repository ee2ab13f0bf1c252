/*
 * Tests the on/off switch and look of the sound widget's model, then the rules that decide what
 * its card shows. The model tests use a fixture whose settings store lies inside a per-test home,
 * so a switch value written by one model can be read back by the next one built on the same store.
 * The rule tests need no fixture: they pass plain values to static functions and compare the
 * results with tables. In the places table, audible applications are first cut into rows, quiet
 * ones then fill the free places, and the notice is chosen from what ended up shown.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "CorvaneApp/Widgets/Sound/SoundCardRules.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

using Form = AppMix::Form;

// The base class is constructed before the members, so its home directory exists by the time the
// store's path is built from it.
class SoundWidgetModelTest : public test::IsolatedTest {
protected:
    SoundWidgetModelTest() : defaults(home.root() / "defaults.json") {}
    DefaultsStore defaults;
};

// The first setEnabled repeats the default and must leave no trace. The second is a real change
// and must give one stored value, one signal and one callback. The inner scope destroys this model
// before another reads the same store, as a restart would.
TEST_F(SoundWidgetModelTest, TheSwitchStartsOnAndIsStoredOnlyWhenItChanges) {
    {
        SoundWidgetModel model(defaults);
        EXPECT_TRUE(model.isEnabled()) << "a fresh installation has the widget on";
        QSignalSpy changed(&model, &SoundWidgetModel::isEnabledChanged);
        int told = 0;
        model.onChange = [&] { ++told; };
        model.setEnabled(true);
        EXPECT_FALSE(defaults.contains(SoundWidgetModel::kEnabledKey)) << "the same value stores nothing";
        EXPECT_EQ(changed.count(), 0);
        model.setEnabled(false);
        EXPECT_EQ(defaults.value(SoundWidgetModel::kEnabledKey), nlohmann::json(false));
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(told, 1);
    }
    SoundWidgetModel next(defaults);
    EXPECT_FALSE(next.isEnabled()) << "the next launch starts with it off";
    // The string replaces the stored false, so the true below can come only from the default and
    // not from the earlier value.
    defaults.set(SoundWidgetModel::kEnabledKey, "no");
    EXPECT_TRUE(SoundWidgetModel(defaults).isEnabled()) << "a value that is not a Boolean reads as the default";
}

// The threshold is inclusive: 3 sources against 3 give the console, 2 against 3 give the rows.
// Without a threshold even 9 sources stay rows, so a missing value must not be read as zero.
TEST_F(SoundWidgetModelTest, TheLookIsPickedOnlyAsThePanelOpens) {
    struct Case {
        std::optional<int64_t> threshold;
        int64_t sources;
        Form expected;
    };
    // With a threshold of 3: two applications and an output with a volume make three sources; the
    // same two without a readable volume make two.
    for (const Case& c : {Case{3, 3, Form::console}, Case{3, 2, Form::rows}, Case{std::nullopt, 9, Form::rows},
                          Case{1, 1, Form::console}, Case{3, 0, Form::rows}}) {
        // A missing threshold is printed as -1 in the failure message.
        SCOPED_TRACE(testing::Message() << c.threshold.value_or(-1) << " " << c.sources);
        SoundWidgetModel model(defaults, c.threshold);
        // A new model already has the rows as its form, so a case that expects rows must produce
        // no signal at all, while a console case produces exactly one.
        QSignalSpy formChanged(&model, &SoundWidgetModel::formChanged);
        model.setPanelVisible(true, c.sources);
        EXPECT_TRUE(model.panelVisible());
        EXPECT_EQ(model.form(), c.expected);
        EXPECT_EQ(formChanged.count(), c.expected == Form::rows ? 0 : 1) << "only a real change is told";
    }
}

// The form is decided again on the change from hidden to visible. The second call with true finds
// the panel already visible and must leave the console alone, although 5 sources without a
// threshold would otherwise mean rows.
TEST_F(SoundWidgetModelTest, APersonsConsoleLastsUntilTheIslandOpensAgain) {
    SoundWidgetModel model(defaults);
    model.setPanelVisible(true, 5);
    model.setForm(Form::console);
    model.setPanelVisible(true, 5);
    EXPECT_EQ(model.form(), Form::console) << "staying open keeps the console";
    model.setPanelVisible(false, 0);
    EXPECT_EQ(model.form(), Form::console) << "closing changes nothing yet";
    model.setPanelVisible(true, 5);
    EXPECT_EQ(model.form(), Form::rows) << "reopening without a threshold goes back to the rows";
    EXPECT_FALSE(defaults.contains(SoundWidgetModel::kEnabledKey)) << "the look is never stored";
}

TEST_F(SoundWidgetModelTest, APreviewModelOnAThrowAwayStoreLeavesThePersonsSwitchAlone) {
    defaults.set(SoundWidgetModel::kEnabledKey, true);
    // Reading the time throws if the file does not exist, so this relies on set having written it
    // by the time it returns.
    const auto before = std::filesystem::last_write_time(defaults.file());
    {
        // A path in another directory keeps the two stores from sharing a file. The preview then
        // really changes its switch to false, so the checks after the block would notice a write
        // that reached the wrong store.
        DefaultsStore throwAway(home.root() / "preview" / "defaults.json");
        SoundWidgetModel preview(throwAway, 1);
        preview.setEnabled(false);
        preview.setPanelVisible(true, 3);
        EXPECT_EQ(preview.form(), Form::console);
    }
    EXPECT_EQ(defaults.value(SoundWidgetModel::kEnabledKey), nlohmann::json(true));
    EXPECT_EQ(std::filesystem::last_write_time(defaults.file()), before);
    EXPECT_TRUE(SoundWidgetModel(defaults).isEnabled());
}

// --- The card's rules

AudibleApp app(const std::string& id) { return AudibleApp(id, {1}, id); }

// The order of the ids is the order of the applications, which the expected lists below depend on.
std::vector<AudibleApp> apps(std::initializer_list<const char*> ids) {
    std::vector<AudibleApp> list;
    for (const char* id : ids) list.push_back(app(id));
    return list;
}

// An idle slot gets a trailing "~", so one list of strings checks the order of the places and also
// which of them are held by quiet applications.
std::vector<std::string> ids(const std::vector<AppMix::MixSlot>& shown) {
    std::vector<std::string> list;
    for (const auto& slot : shown) list.push_back(slot.app.appId + (slot.isIdle ? "~" : ""));
    return list;
}

// Four places are available. With a, b, c, d and z audible and z playing, z moves to the front, a,
// b and c follow, and d is the one counted as hidden. With a and b audible and c, d and e quiet, c
// and d take the two free places as idle slots and e is hidden.
TEST(SoundCardRulesTests, PlacesNoticeAndHiddenCount) {
    // Both failure texts are handed to the rules as arguments and compared with the entries of the
    // failure map, so short words are enough. Any other text, such as "else" below, raises no
    // notice.
    const std::string refusal = "combined";
    const std::string notApplied = "normal";
    struct Case {
        const char* name;
        std::vector<AudibleApp> audible;  // every audible application, before the rows cut them
        std::vector<AudibleApp> quiet;
        std::optional<std::string> playing;
        std::map<std::string, std::string> failures;
        std::vector<std::string> shown;
        int64_t hidden;
        std::optional<CardNotice> notice;
    };
    const std::vector<Case> cases{
        {"nothing", {}, {}, std::nullopt, {}, {}, 0, std::nullopt},
        {"one", apps({"a"}), {}, std::nullopt, {}, {"a"}, 0, std::nullopt},
        {"five playing, none quiet",
         apps({"a", "b", "c", "d", "e"}),
         {},
         std::nullopt,
         {},
         {"a", "b", "c", "d"},
         1,
         std::nullopt},
        {"six playing",
         apps({"a", "b", "c", "d", "e", "f"}),
         {},
         std::nullopt,
         {},
         {"a", "b", "c", "d"},
         2,
         std::nullopt},
        {"the player is kept", apps({"a", "b", "c", "d", "z"}), {}, "z", {}, {"z", "a", "b", "c"}, 1, std::nullopt},
        {"quiet ones fill the places",
         apps({"a", "b"}),
         apps({"c", "d", "e"}),
         std::nullopt,
         {},
         {"a", "b", "c~", "d~"},
         1,
         std::nullopt},
        {"refusal wins",
         apps({"a", "b"}),
         {},
         std::nullopt,
         {{"a", notApplied}, {"b", refusal}},
         {"a", "b"},
         0,
         CardNotice::multiOutput},
        {"level not applied",
         apps({"a", "b"}),
         {},
         std::nullopt,
         {{"b", notApplied}},
         {"a", "b"},
         0,
         CardNotice::mayNeedPermission},
        {"another sentence raises nothing", apps({"a"}), {}, std::nullopt, {{"a", "else"}}, {"a"}, 0, std::nullopt},
        {"failures without a place raise nothing",
         apps({"a", "b", "c", "d", "e"}),
         {},
         std::nullopt,
         {{"e", refusal}},
         {"a", "b", "c", "d"},
         1,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player has to be given to this cut as well as to the next step: a player last in the
        // list would otherwise lose its row before the places are filled.
        const AppMix::Rows rows = AppMix::rows(c.audible, c.playing, SoundCardRules::placeLimit);
        const MixerPlaces places = SoundCardRules::places(rows, c.quiet, c.playing);
        EXPECT_EQ(ids(places.shown), c.shown);
        EXPECT_EQ(places.hidden, c.hidden);
        // The notice looks at the shown slots, not at the whole failure map. That is why a refusal
        // for e, the fifth of five applications, raises nothing.
        EXPECT_EQ(SoundCardRules::notice(places.shown, c.failures, refusal, notApplied), c.notice);
    }
    // A refusal is left out of the application's own line because the card's notice already tells
    // it, while a level that was not applied is told there. An application without a failure has
    // no line.
    const std::map<std::string, std::string> failures{{"a", refusal}, {"b", notApplied}};
    EXPECT_EQ(SoundCardRules::failureLine("a", failures, refusal), std::nullopt) << "the refusal is the notice's";
    EXPECT_EQ(SoundCardRules::failureLine("b", failures, refusal), notApplied);
    EXPECT_EQ(SoundCardRules::failureLine("c", failures, refusal), std::nullopt);
}

// A bar grows to the right and a fader grows upwards while y grows downwards, so the two are
// complements: 50 of 150 gives 1/3 and 2/3. Positions beyond either end clamp, and a length of 0
// gives no level instead of a division by zero.
TEST(SoundCardRulesTests, DragMappingsAreLinearAndClamped) {
    struct Case {
        double at, length;
        std::optional<double> bar, fader;
    };
    for (const Case& c :
         {Case{0, 200, 0.0, 1.0}, Case{100, 200, 0.5, 0.5}, Case{200, 200, 1.0, 0.0}, Case{50, 150, 1.0 / 3, 2.0 / 3},
          Case{-20, 200, 0.0, 1.0}, Case{260, 200, 1.0, 0.0}, Case{10, 0, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(testing::Message() << c.at << " of " << c.length);
        const auto bar = SoundCardRules::barLevel(c.at, c.length);
        const auto fader = SoundCardRules::faderLevel(c.at, c.length);
        // Both sides must agree on having a value before the expected one is dereferenced below.
        ASSERT_EQ(bar.has_value(), c.bar.has_value());
        ASSERT_EQ(fader.has_value(), c.fader.has_value());
        if (bar) {
            EXPECT_NEAR(*bar, *c.bar, 1e-9);
        }
        if (fader) {
            EXPECT_NEAR(*fader, *c.fader, 1e-9);
        }
    }
}

// Text and movement treat the range differently: percent keeps 1.3 as 130, while a step is
// clamped. Steps are 0.05, so 0.98 goes up to 1 and not 1.03, and 0.03 goes down to 0. A level
// that is not a number counts as 1 first, so one step down gives 0.95.
TEST(SoundCardRulesTests, LevelsOutsideTheRangeAndNotFinite) {
    EXPECT_EQ(SoundCardRules::percent(0.754), 75);
    EXPECT_EQ(SoundCardRules::percent(1.3), 130) << "a finite level keeps its text";
    EXPECT_EQ(SoundCardRules::percent(-0.2), -20);
    EXPECT_EQ(SoundCardRules::percent(std::nan("")), 100) << "a level that is not finite counts as full";
    EXPECT_EQ(SoundCardRules::shownLevel(INFINITY), 1);
    EXPECT_NEAR(SoundCardRules::stepped(0.98, true), 1, 1e-9);
    EXPECT_NEAR(SoundCardRules::stepped(0.5, true), 0.55, 1e-9);
    EXPECT_NEAR(SoundCardRules::stepped(0.03, false), 0, 1e-9);
    EXPECT_NEAR(SoundCardRules::stepped(std::nan(""), false), 0.95, 1e-9);
}

// The current output moves to the front and the others keep their order. With no current output
// the list starts with the first device as given.
TEST(SoundCardRulesTests, TheChooserListsTheCurrentOutputFirst) {
    using T = AudioOutputDevice::Transport;
    const std::vector<AudioOutputDevice> devices{
        {"a", "A", T::builtIn}, {"b", "B", T::usb}, {"c", "C", T::hdmi}, {"d", "D", T::bluetooth}};
    std::vector<std::string> order;
    for (const auto& device : SoundCardRules::chooserOrder(devices, "d")) order.push_back(device.uid);
    EXPECT_EQ(order, (std::vector<std::string>{"d", "a", "b", "c"})) << "every device, beyond three too";
    EXPECT_EQ(SoundCardRules::chooserOrder(devices, std::nullopt).front().uid, "a");
    // One true flag, whichever of the three it is, is enough for the card to draw something.
    EXPECT_TRUE(SoundCardRules::drawsNothing(false, false, false));
    EXPECT_FALSE(SoundCardRules::drawsNothing(false, false, true));
    EXPECT_FALSE(SoundCardRules::drawsNothing(true, false, false));
    EXPECT_FALSE(SoundCardRules::drawsNothing(false, true, false));
}

}  // namespace
}  // namespace corvane
