/*
 * Finds the edge a list's visible part touches and whether it was newly reached.
 */
#include "Island/ScrollEnd.hpp"

namespace corvane::scrollEnd {

std::optional<ScrollEnd> at(double offset, double content, double visible) {
    if (content <= visible + slack) return std::nullopt;
    if (offset <= slack) return ScrollEnd::start;
    if (offset + visible >= content - slack) return ScrollEnd::end;
    return std::nullopt;
}

// Jumping from start to end counts; leaving an edge does not.
bool reached(std::optional<ScrollEnd> from, std::optional<ScrollEnd> to) { return to && from != to; }

}  // namespace corvane::scrollEnd
