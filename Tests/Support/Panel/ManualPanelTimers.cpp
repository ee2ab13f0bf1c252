#include "Support/Panel/ManualPanelTimers.hpp"

#include <algorithm>

namespace corvane::test {

void ManualPanelTimers::after(double seconds, std::function<void()> callback) {
    due.emplace(now + seconds, std::move(callback));
}

void ManualPanelTimers::advance(double seconds) {
    // A wait due at the very end runs, whatever the rounding of the sum.
    const double end = now + seconds + 1e-9;
    while (!due.empty() && due.begin()->first <= end) {
        auto next = due.begin();
        now = std::max(now, next->first);
        auto callback = std::move(next->second);
        due.erase(next);
        callback();
    }
    now = end;
}

}  // namespace corvane::test
