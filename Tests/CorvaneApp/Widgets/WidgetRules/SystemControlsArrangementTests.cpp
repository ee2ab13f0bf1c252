/*
 * Checks how stored settings become the order and visibility of the system control buttons, and
 * how changes are written back. The arrangement tests load from a store in a temporary folder,
 * change the arrangement and then compare both its answers and the stored values. A last test
 * needs no store and checks the translated tab and button texts.
 */
#include <gtest/gtest.h>

#include "CorvaneApp/Widgets/WidgetRules/IslandWidget.hpp"
#include "CorvaneApp/Widgets/WidgetRules/SystemControlsArrangement.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using Controls = std::vector<SystemControl>;
constexpr auto wifi = SystemControl::wifi;
constexpr auto awake = SystemControl::awake;
constexpr auto dark = SystemControl::dark;
constexpr auto capture = SystemControl::capture;
constexpr auto record = SystemControl::record;
constexpr auto sleepDisplay = SystemControl::sleepDisplay;

// The folder is declared before the store because members are built in that order and destroyed in
// reverse: the path exists before the store uses it and outlives it.
class SystemControlsArrangementTest : public ::testing::Test {
protected:
    test::TemporaryFolder folder;
    DefaultsStore defaults{folder.path() / "defaults.json"};
};

TEST_F(SystemControlsArrangementTest, ShownAndHiddenFollowTheMergedOrder) {
    // The unknown name is skipped. The two known ones share the slots they hold by default, first
    // and fifth, so record goes first and wifi fifth while the other four stay put.
    defaults.set(SystemControlsArrangement::kOrderKey, nlohmann::json{"record", "bogus", "wifi"});
    defaults.set(SystemControlsArrangement::kOffKey, nlohmann::json{"dark", "wifi", "bogus"});
    const auto arrangement = SystemControlsArrangement::load(defaults);
    EXPECT_EQ(arrangement.arranged(), (Controls{record, awake, dark, capture, wifi, sleepDisplay}));
    EXPECT_EQ(arrangement.shown(), (Controls{record, awake, capture, sleepDisplay}));
    // The hidden list follows the arranged order too: dark comes before wifi here, though wifi
    // leads by default.
    EXPECT_EQ(arrangement.hidden(), (Controls{dark, wifi}));
    for (SystemControl control : kAllSystemControls) EXPECT_EQ(parseSystemControl(toString(control)), control);
    EXPECT_EQ(parseSystemControl("keymap"), std::nullopt);
}

TEST_F(SystemControlsArrangementTest, MoveStoresTheWholeOrderAndSetShownTheWholeSet) {
    auto arrangement = SystemControlsArrangement::load(defaults);
    EXPECT_FALSE(arrangement.move(dark, dark, defaults));
    EXPECT_FALSE(defaults.contains(SystemControlsArrangement::kOrderKey));
    // The moved control takes the target's place and the ones from there on shift back:
    // sleepDisplay goes from sixth to second, awake from second to third.
    EXPECT_TRUE(arrangement.move(sleepDisplay, awake, defaults));
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOrderKey),
              (nlohmann::json{"wifi", "sleepDisplay", "awake", "dark", "capture", "record"}));
    EXPECT_EQ(SystemControlsArrangement::load(defaults), arrangement);

    // Every button off: the rail is empty; each call writes the set even when nothing changed.
    for (SystemControl control : kAllSystemControls) arrangement.setShown(control, false, defaults);
    EXPECT_TRUE(arrangement.shown().empty());
    // The set is stored sorted by name, not in button order.
    EXPECT_EQ(defaults.value(SystemControlsArrangement::kOffKey),
              (nlohmann::json{"awake", "capture", "dark", "record", "sleepDisplay", "wifi"}));
    // With the key gone, the next call shows whether it writes: dark is already off, so only an
    // unconditional write brings the key back.
    defaults.remove(SystemControlsArrangement::kOffKey);
    arrangement.setShown(dark, false, defaults);
    EXPECT_TRUE(defaults.contains(SystemControlsArrangement::kOffKey));
    arrangement.setShown(awake, true, defaults);
    // Removing the key did not touch the set held in memory, so the other five are still off.
    EXPECT_EQ(arrangement.shown(), Controls{awake});
}

}  // namespace
}  // namespace corvane

namespace corvane {
namespace {

TEST(WidgetTexts, SpanishTabsAndButtons) {
    l10n::setUp("es");
    // The texts are copied into strings while Spanish is set, so the switch back to English below
    // cannot change them.
    const std::pair<std::string, std::string> texts[] = {
        {label(IslandTab::home), "Inicio"},
        {label(IslandTab::shelf), "Estante"},
        {title(SystemControl::sleepDisplay), "Reposo"},
        {accessibilityLabel(SystemControl::capture), "Hacer una captura de pantalla"},
    };
    l10n::setUp("en");
    for (const auto& [shown, wanted] : texts) EXPECT_EQ(shown, wanted);
    EXPECT_EQ(label(IslandTab::shelf), "Shelf");
    EXPECT_EQ(title(SystemControl::sleepDisplay), "Sleep");
}

}  // namespace
}  // namespace corvane
