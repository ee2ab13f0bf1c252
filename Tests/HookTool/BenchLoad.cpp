// A load client for scripts/bench-bridge: it speaks the bridge's wire as corvane-hook does (one
// connection per hook call: a hello line, the hook payload line, then for a blocking call the wait
// for the directive) from several connections at once, and prints what it measured.
//
//   corvane-bench-load blocking SOCKET CONNECTIONS SECONDS
//       Bash "git status" requests that wait for their directive; prints the rate and latencies.
//   corvane-bench-load events SOCKET CONNECTIONS SECONDS|=COUNT SESSIONS [FIRST]
//       non-blocking PostToolUse calls spread over SESSIONS session ids; for SECONDS, or for
//       exactly COUNT calls when written as =COUNT.
//   corvane-bench-load sessions SOCKET COUNT [FIRST]
//       a SessionStart for each of COUNT new session ids (numbered from FIRST).
//
// Output: one line of "key=value" pairs, for the script to read.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Wire/BridgeCodec.hpp"
#include "Wire/BridgeEnvelope.hpp"

namespace {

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

// The two lines corvane-hook writes for one call.
std::string hookCall(const std::string& event, const std::string& json, bool wantsDirective) {
    corvane::HookPayload payload;
    payload.source = "claude-code";
    payload.eventName = event;
    payload.wantsDirective = wantsDirective;
    payload.cwd = "/tmp/bench";
    payload.payload = json;
    payload.receivedAt = corvane::Date::now();
    return corvane::BridgeCodec::encodeLine(corvane::BridgeEnvelope::hello()) +
           corvane::BridgeCodec::encodeLine(corvane::BridgeEnvelope::hookPayload(std::move(payload)));
}

std::string body(const std::string& event, const std::string& session, const std::string& rest) {
    return R"({"hook_event_name":")" + event + R"(","session_id":")" + session + R"(","cwd":"/tmp/bench")" + rest + "}";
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

int blocking(const std::string& socket, int connections, double seconds) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
    std::atomic<long> failed{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    const auto started = Clock::now();
    for (int t = 0; t < connections; ++t) {
        threads.emplace_back([&, t] {
            const std::string bytes = hookCall("PreToolUse",
                                               body("PreToolUse", "bench-gate-" + std::to_string(t),
                                                    R"(,"tool_name":"Bash","tool_input":{"command":"git status"})"),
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
    std::printf("calls=%zu failed=%ld rate=%.0f p50_ms=%.3f p99_ms=%.3f\n", done, failed.load(),
                static_cast<double>(done) / elapsed, p50, p99);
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
        if (args.size() == 4 && args[0] == "blocking") return blocking(args[1], std::stoi(args[2]), std::stod(args[3]));
        if ((args.size() == 5 || args.size() == 6) && args[0] == "events")
            return events(args[1], std::stoi(args[2]), args[3], std::stol(args[4]),
                          args.size() == 6 ? std::stol(args[5]) : 0);
        if ((args.size() == 3 || args.size() == 4) && args[0] == "sessions")
            return sessionStarts(args[1], std::stol(args[2]), args.size() == 4 ? std::stol(args[3]) : 0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane-bench-load: %s\n", error.what());
        return 2;
    }
    std::fprintf(stderr,
                 "usage: corvane-bench-load blocking SOCKET CONNECTIONS SECONDS\n"
                 "       corvane-bench-load events SOCKET CONNECTIONS SECONDS|=COUNT SESSIONS [FIRST]\n"
                 "       corvane-bench-load sessions SOCKET COUNT [FIRST]\n");
    return 2;
}
