#include <gtest/gtest.h>

#include <filesystem>

#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane {
namespace {

class CallVoiceModelTest : public test::IsolatedTest {};

TEST_F(CallVoiceModelTest, TheSwitchIsOnUnlessABooleanSaysOff) {
    struct Case {
        std::optional<nlohmann::json> stored;
        bool on;
    } cases[] = {
        {std::nullopt, true}, {true, true}, {false, false}, {"no", true}, {0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        auto settings = DefaultsStore::inMemory();
        if (c.stored) settings->set(CallVoiceModel::kSwitchKey, *c.stored);
        EXPECT_EQ(CallVoiceModel::isSwitchedOn(*settings), c.on);
    }
}

}  // namespace
}  // namespace corvane
