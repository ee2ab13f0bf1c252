#pragma once

#include <unistd.h>

#include <utility>

namespace corvane {

// Owns one file descriptor and closes it exactly once: when it goes out of scope, is reset or is
// assigned another. Every early return on a path that opened a socket, pipe or file then closes
// it without a hand-written close() on each path.
class UniqueFd final {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }

    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up without closing it; this guard then holds none.
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

    // Closes the descriptor held (if any) and takes `fd` instead. close() is not retried on EINTR:
    // on Linux the descriptor is released whatever close() reports.
    void reset(int fd = -1) noexcept {
        int previous = std::exchange(fd_, fd);
        if (previous >= 0) ::close(previous);
    }

    // Closes the descriptor now and reports close()'s own result (0, or -1 with errno), for the
    // writers whose last error can surface only there.
    int close() noexcept {
        int previous = std::exchange(fd_, -1);
        return previous >= 0 ? ::close(previous) : 0;
    }

private:
    int fd_ = -1;
};

}  // namespace corvane
