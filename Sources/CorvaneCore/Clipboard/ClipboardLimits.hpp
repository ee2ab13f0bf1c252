#pragma once

#include <string>

namespace corvane {

// The clipboard history's size limits, each inclusive.
struct ClipboardLimits {
    static constexpr long long maximumTextBytes = 262144;         // UTF-8 bytes of one text
    static constexpr long long maximumImageBytes = 16777216;      // PNG bytes of one picture
    static constexpr long long imageDirectoryBudget = 262144000;  // picture files kept in all

    static bool acceptsText(long long byteCount) { return byteCount <= maximumTextBytes; }
    static bool acceptsImage(long long byteCount) { return byteCount <= maximumImageBytes; }
    // A byte count as people read it (decimal units, the locale's separator).
    static std::string describe(long long bytes);

    ClipboardLimits() = delete;
};

}  // namespace corvane
