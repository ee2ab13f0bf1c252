#pragma once

#include <optional>

namespace corvane::CallPillFit {

inline constexpr double spacing = 3;

enum class Timer { full, short_ };

struct Parts {
    bool mark = false;
    bool logo = false;
    std::optional<Timer> timer;

    static Parts none() { return {}; }
    bool operator==(const Parts&) const = default;
};

struct Widths {
    std::optional<double> mark;
    double logo = 0;
    double timer = 0;
    std::optional<double> shortTimer;
    bool operator==(const Widths&) const = default;
};

double width(const Parts& parts, const Widths& widths);
// The richest set of parts that fits: the logo goes first, then the timer shortens, then it goes;
// a mark, when there is one, stays while anything shows.
Parts parts(const Widths& widths, std::optional<double> budget);

}  // namespace corvane::CallPillFit
