#pragma once

#include "Platform/SyntheticKeys/PasteService.hpp"

namespace corvane::test {

// Synthetic paste as a test sets it: whether it is possible, whether one of our windows is in front
// (for the next `ownFrontChecks` looks), and how many pastes were sent.
class FakePasteService final : public PasteService {
public:
    bool trusted = true;
    int ownFrontChecks = 0;
    int frontChecks = 0;
    int pastes = 0;

    bool canPaste() override { return trusted; }
    bool frontIsOwnWindow() override {
        ++frontChecks;
        if (ownFrontChecks <= 0) return false;
        --ownFrontChecks;
        return true;
    }
    bool paste() override {
        if (!trusted) return false;
        ++pastes;
        return true;
    }
};

}  // namespace corvane::test
