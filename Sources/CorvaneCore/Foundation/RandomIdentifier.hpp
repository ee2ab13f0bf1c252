#pragma once

#include <string>

namespace corvane {

class RandomIdentifier final {
public:
    // A new random (version 4) UUID in its upper-case 8-4-4-4-12 text form.
    static std::string uuid();

    RandomIdentifier() = delete;
};

}  // namespace corvane
