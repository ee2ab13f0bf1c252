/*
 * Answers whether a process keeps the display on and whether a window covers a screen. lock
 * reduces a loosely typed assertion record to a ScreenLock, and isPlaying searches such locks for
 * one held by, or on behalf of, the front process. actsFor judges a holder by process ancestry
 * instead, and fills compares rectangles. Nothing is remembered between calls.
 */
#include "Island/FrontVideo.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace VideoInFront {

namespace {

std::optional<long long> number(const Assertion& a, const char* key) {
    const auto found = a.find(key);
    if (found == a.end()) return std::nullopt;
    if (const auto* i = std::get_if<long long>(&found->second)) return *i;
    // A fractional value is cut toward zero.
    if (const auto* d = std::get_if<double>(&found->second)) return static_cast<long long>(*d);
    return std::nullopt;
}

// The pointer refers into the caller's map, so it is valid only while that entry lives; a value of
// another type gives null.
const std::string* text(const Assertion& a, const char* key) {
    const auto found = a.find(key);
    if (found == a.end()) return nullptr;
    return std::get_if<std::string>(&found->second);
}

}  // namespace

const std::set<std::string>& displayTypes() {
    static const std::set<std::string> types{"PreventUserIdleDisplaySleep", "NoDisplaySleepAssertion"};
    return types;
}

std::optional<ScreenLock> lock(const Assertion& assertion) {
    const auto pid = number(assertion, "AssertPID");
    if (!pid) return std::nullopt;
    std::string type;
    if (const std::string* t = text(assertion, "AssertionTrueType")) {
        type = *t;
    } else if (const std::string* t2 = text(assertion, "AssertType")) {
        type = *t2;
    }
    ScreenLock lock;
    lock.pid = static_cast<int32_t>(*pid);
    if (const auto behalf = number(assertion, "AssertionOnBehalfOfPID"))
        lock.onBehalfOf = static_cast<int32_t>(*behalf);
    // With neither type key present the type is empty and matches no display type, so the lock is
    // still returned but does not count as playing.
    lock.keepsDisplayOn = displayTypes().count(type) > 0;
    return lock;
}

bool isPlaying(int32_t front, const std::vector<ScreenLock>& locks) {
    return std::any_of(locks.begin(), locks.end(), [front](const ScreenLock& l) {
        return l.keepsDisplayOn && (l.pid == front || l.onBehalfOf == front);
    });
}

bool actsFor(int32_t holder, const std::vector<int32_t>& frontChain, const std::set<int32_t>& ownAncestors) {
    // Process 1 is the ancestor of ordinary processes, so it would match nearly every chain.
    if (holder <= 1 || frontChain.empty()) return false;
    // Tested before the ancestor exclusion, so the front process counts even when it is also an
    // ancestor of this application.
    if (holder == frontChain.front()) return true;
    if (ownAncestors.count(holder)) return false;
    return std::find(frontChain.begin(), frontChain.end(), holder) != frontChain.end();
}

}  // namespace VideoInFront

bool FullScreenWindow::fills(const IslandRect& w, const IslandRect& s, double band) {
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    // With a screen top of 0 and a band of 32, a window top from -1 to 1 or from 31 to 33 passes.
    return near(w.left(), s.left()) && near(w.right(), s.right()) && near(w.bottom(), s.bottom()) &&
           (near(w.top(), s.top()) || near(w.top(), s.top() + band));
}

}  // namespace corvane
