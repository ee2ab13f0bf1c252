#pragma once

#include <optional>

#include "Platform/PowerSources/PowerSources.hpp"

namespace corvane::test {

// Power sources whose first description the test sets; every set tells the readers, and each read
// is counted.
class FakePowerSources final : public PowerSources {
public:
    std::optional<Description> firstSource() const override {
        ++reads;
        return description;
    }
    void set(std::optional<Description> next, bool notify = true) {
        description = std::move(next);
        if (notify) emit changed();
    }

    std::optional<Description> description;
    mutable int reads = 0;
};

}  // namespace corvane::test
