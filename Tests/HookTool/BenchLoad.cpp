// A load client for scripts/bench-bridge: it speaks the bridge's wire as corvane-hook does (one
// connection per hook call: a hello line, the hook payload line, then for a blocking call the wait
// for the directive) from several connections at once, and prints what it measured.
//
//   corvane-bench-load blocking SOCKET CONNECTIONS SECONDS [realistic]
//       Bash "git status" requests that wait for their directive; prints the rate and latencies.
//       "realistic" sends the request as Claude Code does (every field it writes, a described
//       command: about 1.4 KB on the wire) instead of the smallest one the bridge accepts.
//   corvane-bench-load paced SOCKET PER_SECOND SECONDS SESSIONS [FIRST]
//       non-blocking PostToolUse calls one at a time at a steady PER_SECOND, spread over SESSIONS.
//   corvane-bench-load events SOCKET CONNECTIONS SECONDS|=COUNT SESSIONS [FIRST]
//       non-blocking PostToolUse calls spread over SESSIONS session ids; for SECONDS, or for
//       exactly COUNT calls when written as =COUNT.
//   corvane-bench-load gates SOCKET COUNT PER_SECOND HOLD
//       COUNT gates the policy leaves to the person, one per new session, at a steady PER_SECOND,
//       each kept waiting HOLD seconds after the last went out; prints "last" (seconds since 1970)
//       at once and "held" (still unanswered) at the end.
//   corvane-bench-load sessions SOCKET COUNT [FIRST]
//       a SessionStart for each of COUNT new session ids (numbered from FIRST).
//
// Output: one line of "key=value" pairs, for the script to read.

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchCalls.hpp"

namespace {

using corvane::bench::body;
using corvane::bench::hookCall;
using corvane::bench::realisticGate;
using Clock = std::chrono::steady_clock;

int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        if (errno != EAGAIN && errno != ECONNREFUSED) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the backlog is full: as the hook retries
    }
    ::close(fd);
    return -1;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// One call; true when it went through (and, when blocking, a reply line came).
bool call(const std::string& socket, const std::string& bytes, bool wait) {
    int fd = connectTo(socket);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes);
    if (ok && wait) {
        char buffer[4096];
        ok = false;
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            if (std::memchr(buffer, '\n', static_cast<size_t>(n))) {
                ok = true;
                break;
            }
        }
    }
    ::close(fd);
    return ok;
}

double percentile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

int blocking(const std::string& socket, int connections, double seconds, bool realistic) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
    std::atomic<long> failed{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int t = 0; t < connections; ++t) {
        threads.emplace_back([&, t] {
            const std::string session = "bench-gate-" + std::to_string(t);
            const std::string bytes = hookCall(
                "PreToolUse",
                realistic ? realisticGate(session)
                          : body("PreToolUse", session, R"(,"tool_name":"Bash","tool_input":{"command":"git status"})"),
                true);
            while (Clock::now() < end) {
                const auto sent = Clock::now();
                if (!call(socket, bytes, true)) {
                    ++failed;
                    continue;
                }
                latencies[static_cast<size_t>(t)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (auto& each : latencies) all.insert(all.end(), each.begin(), each.end());
    const size_t done = all.size();
    const double p50 = percentile(all, 0.50), p99 = percentile(all, 0.99);
    std::printf("calls=%zu failed=%ld rate=%.0f p50_ms=%.3f p99_ms=%.3f bytes=%zu\n", done, failed.load(),
                static_cast<double>(done) / elapsed, p50, p99,
                hookCall("PreToolUse", realistic ? realisticGate("bench-gate-0") : std::string(), true).size());
    return 0;
}

// Calls one after another on a fixed beat, as agents working side by side produce them.
int paced(const std::string& socket, double perSecond, double seconds, long sessions, long first) {
    const auto beat = std::chrono::duration<double>(1 / perSecond);
    const long total = static_cast<long>(perSecond * seconds);
    const auto started = Clock::now();
    long done = 0, failed = 0;
    for (long n = 0; n < total; ++n) {
        std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(beat * double(n)));
        const std::string session = "bench-" + std::to_string(first + n % sessions);
        const std::string bytes = hookCall(
            "PostToolUse",
            body("PostToolUse", session, R"(,"tool_name":"Read","tool_input":{"file_path":"/tmp/bench/a.txt"})"),
            false);
        if (call(socket, bytes, false))
            ++done;
        else
            ++failed;
    }
    std::printf("calls=%ld failed=%ld\n", done, failed);
    return 0;
}

int events(const std::string& socket, int connections, const std::string& amount, long sessions, long first) {
    const bool counted = !amount.empty() && amount[0] == '=';
    const long total = counted ? std::stol(amount.substr(1)) : 0;
    const double seconds = counted ? 0 : std::stod(amount);
    std::atomic<long> next{0}, done{0}, failed{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto started = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < connections; ++t) {
        threads.emplace_back([&] {
            for (;;) {
                long n = next++;
                if (counted ? n >= total : Clock::now() >= end) break;
                const std::string session = "bench-" + std::to_string(first + n % sessions);
                const std::string bytes =
                    hookCall("PostToolUse",
                             body("PostToolUse", session,
                                  R"(,"tool_name":"Read","tool_input":{"file_path":"/tmp/bench/a.txt"})"),
                             false);
                if (call(socket, bytes, false))
                    ++done;
                else
                    ++failed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::printf("calls=%ld failed=%ld rate=%.0f\n", done.load(), failed.load(),
                static_cast<double>(done.load()) / elapsed);
    return 0;
}

// Gates the policy leaves to the person, one per session, on a fixed beat; each connection stays
// open, as a waiting hook does, for HOLD seconds after the last was sent. Prints when the last one
// went out (as soon as it did) and, at the end, how many were still held without an answer.
int gates(const std::string& socket, long count, double perSecond, double hold) {
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const auto beat = std::chrono::duration<double>(1 / perSecond);
    const auto started = Clock::now();
    std::vector<int> held;
    long failed = 0;
    for (long n = 0; n < count; ++n) {
        std::this_thread::sleep_until(started + std::chrono::duration_cast<Clock::duration>(beat * double(n)));
        const std::string session = "bench-held-" + std::to_string(n);
        const std::string bytes =
            hookCall("PreToolUse",
                     body("PreToolUse", session,
                          R"(,"tool_name":"Bash","tool_input":{"command":"make deploy-)" + std::to_string(n) +
                              R"("},"tool_use_id":"toolu_held_)" + std::to_string(n) + R"(")"),
                     true);
        const int fd = connectTo(socket);
        if (fd < 0 || !writeAll(fd, bytes)) {
            if (fd >= 0) ::close(fd);
            ++failed;
            continue;
        }
        held.push_back(fd);
    }
    const double last = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::printf("sent=%zu failed=%ld last=%.3f\n", held.size(), failed, last);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::duration<double>(hold));
    // Still held: the connection is open and nothing came back on it.
    long waiting = 0;
    for (int fd : held) {
        char byte;
        const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++waiting;
        ::close(fd);
    }
    std::printf("held=%ld\n", waiting);
    return 0;
}

int sessionStarts(const std::string& socket, long count, long first) {
    std::atomic<long> next{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (long n = next++; n < count; n = next++) {
                const std::string session = "bench-" + std::to_string(first + n);
                if (!call(socket, hookCall("SessionStart", body("SessionStart", session, ""), false), false)) ++failed;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::printf("calls=%ld failed=%ld\n", count - failed.load(), failed.load());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if ((args.size() == 4 || (args.size() == 5 && args[4] == "realistic")) && args[0] == "blocking")
            return blocking(args[1], std::stoi(args[2]), std::stod(args[3]), args.size() == 5);
        if ((args.size() == 5 || args.size() == 6) && args[0] == "paced")
            return paced(args[1], std::stod(args[2]), std::stod(args[3]), std::stol(args[4]),
                         args.size() == 6 ? std::stol(args[5]) : 0);
        if ((args.size() == 5 || args.size() == 6) && args[0] == "events")
            return events(args[1], std::stoi(args[2]), args[3], std::stol(args[4]),
                          args.size() == 6 ? std::stol(args[5]) : 0);
        if (args.size() == 5 && args[0] == "gates")
            return gates(args[1], std::stol(args[2]), std::stod(args[3]), std::stod(args[4]));
        if ((args.size() == 3 || args.size() == 4) && args[0] == "sessions")
            return sessionStarts(args[1], std::stol(args[2]), args.size() == 4 ? std::stol(args[3]) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane-bench-load: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: corvane-bench-load blocking SOCKET CONNECTIONS SECONDS [realistic]\n"
                 "       corvane-bench-load paced SOCKET PER_SECOND SECONDS SESSIONS [FIRST]\n"
                 "       corvane-bench-load events SOCKET CONNECTIONS SECONDS|=COUNT SESSIONS [FIRST]\n"
                 "       corvane-bench-load gates SOCKET COUNT PER_SECOND HOLD\n"
                 "       corvane-bench-load sessions SOCKET COUNT [FIRST]\n");
    return 2;
}
