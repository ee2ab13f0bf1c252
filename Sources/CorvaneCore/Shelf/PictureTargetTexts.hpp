#pragma once

#include <string>

#include "Island/DropBoxValues.hpp"

namespace corvane {

// What the picture row says of a chip: its label ("JPG", "One PDF"), what a drop on it makes for
// `count` pictures ("a JPG copy", "2 JPG copies", "one PDF") and the caption while the pointer is
// over it ("Make 2 JPG copies", "Put all 3 in one PDF").
struct PictureTargetTexts {
    static std::string label(const PictureTarget& target);
    static std::string made(const PictureTarget& target, long long count);
    static std::string action(const PictureTarget& target, long long count);
};

}  // namespace corvane
