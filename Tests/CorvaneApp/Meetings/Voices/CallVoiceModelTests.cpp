#include <gtest/gtest.h>

#include <filesystem>

#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class CallVoiceModelTest : public test::IsolatedTest {};

TEST_F(CallVoiceModelTest, TheSwitchIsOnUnlessABooleanSaysOff) {
    // A settings file may still hold the folder of a voice model, which could once be chosen: it is
    // ignored.
    struct Case {
        std::optional<nlohmann::json> stored;
        bool on;
        bool oldFolderKey = false;
    } cases[] = {
        {std::nullopt, true},       {true, true},         {false, false}, {"no", true}, {0, true},
        {std::nullopt, true, true}, {false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.stored ? c.stored->dump() : "absent") + (c.oldFolderKey ? " with the old folder key" : ""));
        auto settings = DefaultsStore::inMemory();
        if (c.stored) settings->set(CallVoiceModel::kSwitchKey, *c.stored);
        if (c.oldFolderKey) settings->set("meetings.voices.encoderFolder", "/home/sam/Models/voice-encoder");
        EXPECT_EQ(CallVoiceModel::isSwitchedOn(*settings), c.on);
    }
}

}  // namespace
}  // namespace corvane
