#pragma once

namespace corvane {

// While one of these lives on the main thread, every motion started ends at once where it would
// have come to rest, so a picture taken right after shows the final state. Scopes nest.
class SettledMotion final {
public:
    SettledMotion();
    ~SettledMotion();
    SettledMotion(const SettledMotion&) = delete;
    SettledMotion& operator=(const SettledMotion&) = delete;
    static bool active();
};

}  // namespace corvane
