#pragma once

#include <memory>
#include <string>

namespace corvane {

// Whether a screen reader runs, as the desktop's accessibility bus publishes it
// (org.a11y.Status.ScreenReaderEnabled on org.a11y.Bus). Spoken announcements go out only while
// one does. Main thread only.
class ScreenReaderStatus {
public:
    ScreenReaderStatus() = default;
    virtual ~ScreenReaderStatus() = default;
    ScreenReaderStatus(const ScreenReaderStatus&) = delete;
    ScreenReaderStatus& operator=(const ScreenReaderStatus&) = delete;

    // Read afresh on each call; false when there is no accessibility bus, it does not answer
    // within a moment, or its answer is not a Boolean.
    virtual bool screenReaderRuns() = 0;

    // On the session bus.
    static std::unique_ptr<ScreenReaderStatus> makeDefault();
    // On the session bus at `address` (tests).
    static std::unique_ptr<ScreenReaderStatus> forBusAddress(const std::string& address);
};

}  // namespace corvane
