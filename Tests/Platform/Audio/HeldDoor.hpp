#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

namespace corvane::test {

// A socket in front of the server that lets its first connection through and holds every later one
// unanswered until release(): a server that answers the program's first connection and then stalls.
class HeldDoor {
public:
    HeldDoor(std::filesystem::path door, std::filesystem::path server) : server_(std::move(server)) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, door.c_str(), sizeof address.sun_path - 1);
        bound_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 8) == 0 && ::pipe2(wake_, O_CLOEXEC) == 0;
        if (bound_) thread_ = std::thread([this] { run(); });
    }
    ~HeldDoor() {
        if (thread_.joinable()) {
            stopping_ = true;
            poke();
            thread_.join();
        }
        for (const auto& [inside, outside] : pairs_) {
            ::close(inside);
            ::close(outside);
        }
        if (listener_ >= 0) ::close(listener_);
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    bool bound() const { return bound_; }
    int accepted() const { return accepted_; }
    // Whether a later connection is held unanswered now.
    bool holding() const { return accepted_ >= 2 && !released_; }
    void release() {
        released_ = true;
        poke();
    }

private:
    void poke() {
        const char byte = 0;
        (void)!::write(wake_[1], &byte, 1);
    }
    int dial() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, server_.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    // Copies what one side sent to the other; false once either side has gone.
    static bool pass(int from, int to) {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0) return false;
        for (ssize_t sent = 0; sent < got;) {
            // Not write(): a side that has just gone would end the whole test with SIGPIPE.
            const ssize_t wrote = ::send(to, buffer + sent, static_cast<size_t>(got - sent), MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            sent += wrote;
        }
        return true;
    }
    void run() {
        while (!stopping_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // Each pair's two ends, only for the first connection or once released.
            std::vector<size_t> open;
            for (size_t i = 0; i < pairs_.size(); ++i)
                if (i == 0 || released_) {
                    open.push_back(i);
                    fds.push_back({pairs_[i].first, POLLIN, 0});
                    fds.push_back({pairs_[i].second, POLLIN, 0});
                }
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[1].revents) {
                char drain[16];
                (void)!::read(wake_[0], drain, sizeof drain);
            }
            if (fds[0].revents & POLLIN) {
                const int inside = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                const int outside = inside >= 0 ? dial() : -1;
                if (outside >= 0) {
                    pairs_.emplace_back(inside, outside);
                    ++accepted_;
                } else if (inside >= 0) {
                    ::close(inside);
                }
            }
            for (size_t k = 0; k < open.size(); ++k) {
                auto& [inside, outside] = pairs_[open[k]];
                const short in = fds[2 + 2 * k].revents;
                const short out = fds[3 + 2 * k].revents;
                // A side gone is left shut: its peer reads the end.
                if ((in && !pass(inside, outside)) || (out && !pass(outside, inside))) {
                    ::shutdown(inside, SHUT_RDWR);
                    ::shutdown(outside, SHUT_RDWR);
                }
            }
        }
    }

    std::filesystem::path server_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    bool bound_ = false;
    std::vector<std::pair<int, int>> pairs_;
    std::atomic<int> accepted_{0};
    std::atomic<bool> released_{false};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace corvane::test
