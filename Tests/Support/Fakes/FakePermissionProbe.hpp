#pragma once

#include "Platform/Permissions/PermissionProbe.hpp"

namespace corvane::test {

// What the desktop lets Corvane do, as a test sets it: every capability off until switched on.
class FakePermissionProbe final : public PermissionProbe {
public:
    bool microphone = false, keys = false, input = false, screen = false, calendar = false;

    bool microphoneReachable() override { return microphone; }
    bool canListenToKeys() override { return keys; }
    bool canSynthesizeInput() override { return input; }
    bool canReadScreen() override { return screen; }
    bool calendarStoreAnswers() override { return calendar; }
};

}  // namespace corvane::test
