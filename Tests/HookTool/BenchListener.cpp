// A stand-in for the application on the bridge socket, for scripts/bench-hook: it answers every
// blocking hook at once with a deny directive and lets every other hook close, one connection
// after the other, until it is killed. With --reply it prints that directive's line and ends (the
// fixed answer of corvane-bench-echo).

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Wire/BridgeCodec.hpp"
#include "Wire/BridgeEnvelope.hpp"

namespace {

void serve(int fd, const std::string& reply) {
    std::string buffer;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) return;
        buffer.append(chunk, static_cast<size_t>(n));
        try {
            for (const auto& envelope : corvane::BridgeCodec::drainLines<corvane::BridgeEnvelope>(buffer)) {
                const auto* payload = envelope.asHookPayload();
                if (payload && payload->wantsDirective) {
                    (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
                    return;
                }
            }
        } catch (...) {
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--reply") {
        std::fputs(corvane::BridgeCodec::encodeLine(
                       corvane::BridgeEnvelope::directive(corvane::HookDirective::denied("Bash(rm *)")))
                       .c_str(),
                   stdout);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-bench-listener SOCKET\n");
        return 2;
    }
    const std::string path = argv[1];
    ::unlink(path.c_str());
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return 1;
    std::memcpy(address.sun_path, path.data(), path.size());
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0) {
        std::perror("corvane-bench-listener");
        return 1;
    }
    const std::string reply = corvane::BridgeCodec::encodeLine(
        corvane::BridgeEnvelope::directive(corvane::HookDirective::denied("Bash(rm *)")));
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd, reply);
        ::close(fd);
    }
}
