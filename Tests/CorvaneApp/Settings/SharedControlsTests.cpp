#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/SettingsModel.hpp"
#include "CorvaneApp/Settings/SharedControls.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class SharedControlsTest : public test::IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }
    DefaultsStore store{home.root() / "defaults.json"};
};

TEST_F(SharedControlsTest, TheAdvancedSwitchIsOffUntilSwitchedAndWritesThrough) {
    AdvancedSwitch advanced(store);
    EXPECT_FALSE(advanced.row()->isOn());
    EXPECT_FALSE(AdvancedSwitch::isOn(store));
    advanced.row()->toggle()->click();
    EXPECT_TRUE(AdvancedSwitch::isOn(store));
    EXPECT_EQ(store.value(AdvancedSwitch::kKey), nlohmann::json(true));
    AdvancedSwitch again(store);
    EXPECT_TRUE(again.row()->isOn());
}

TEST_F(SharedControlsTest, APageReferenceOpensThePageOrRevealsTheSetting) {
    SettingsModel model;
    PaneReference page(model, std::nullopt, SettingsPane::permissions);
    EXPECT_EQ(page.button()->text(), QStringLiteral("Open Permissions"));
    page.button()->click();
    EXPECT_EQ(model.pane(), SettingsPane::permissions);
    EXPECT_FALSE(model.revealRequest());

    PaneReference setting(model, QStringLiteral("Why"), SettingsPane::voice, SettingsAnchor::microphoneInput,
                          QStringLiteral("Choose a microphone"));
    EXPECT_EQ(setting.button()->text(), QStringLiteral("Choose a microphone"));
    setting.button()->click();
    EXPECT_EQ(model.pane(), SettingsPane::voice);
    ASSERT_TRUE(model.revealRequest());
    EXPECT_EQ(model.revealRequest()->anchor, SettingsAnchor::microphoneInput);
}

TEST(SoundLevelExplanation, OneSentencePerLevelNamingNoOtherSystem) {
    EXPECT_EQ(explanation(SoundLevel::off), "Corvane makes no sound. The island still opens when a request needs you.");
    for (SoundLevel level : {SoundLevel::important, SoundLevel::all}) {
        EXPECT_NE(explanation(level).find("this computer's alert sounds"), std::string::npos);
        EXPECT_EQ(explanation(level).find("Mac"), std::string::npos);
    }
}

}  // namespace
}  // namespace corvane
