#pragma once

#include <functional>
#include <optional>

#include "Dictation/DictationReadiness.hpp"

namespace corvane {

// What the permission facts and the Permissions page need of dictation. The dictation model
// implements it; while the program has none, every reader takes dictation as switched off.
class DictationPermissions {
public:
    virtual ~DictationPermissions() = default;

    // Why the hold key does not reach the program, as the last attempt to watch it found.
    virtual std::optional<HoldKeyFault> holdKeyFault() const = 0;
    virtual bool isEnabled() const = 0;
    // Whether the hold key can be watched now.
    virtual bool canWatchHoldKey() const = 0;
    // Watches the hold key afresh, so that a permission given since takes effect at once.
    virtual void applyHotkey() = 0;
    // Asks for the microphone; `done` runs on the main thread once the answer is in.
    virtual void requestMicrophoneAccess(std::function<void()> done) = 0;
};

}  // namespace corvane
