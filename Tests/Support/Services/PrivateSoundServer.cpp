#include "Support/Services/PrivateSoundServer.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "Support/Wait.hpp"

namespace corvane::test {

namespace {

bool acceptsConnections(const std::filesystem::path& socket) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

bool PrivateSoundServer::start(Options options) {
    if (!haveProgram("pulseaudio")) {
        why_ = "pulseaudio is not installed";
        return false;
    }
    std::vector<std::string> arguments{
        "--daemonize=no",
        "--exit-idle-time=-1",
        "-n",
        "--use-pid-file=no",
        "--disable-shm=yes",
        "--system=no",
        "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket().string(),
        "--load=module-null-sink"};
    if (options.microphone) arguments.emplace_back("--load=module-null-source");
    const std::string folder = folder_.path().string();
    server_ = ChildProcess::start(
        "pulseaudio", arguments,
        {.environment = {{"HOME", folder}, {"XDG_RUNTIME_DIR", folder}, {"XDG_CONFIG_HOME", folder}},
         .output = ChildOutput::discard,
         .errors = ChildOutput::discard});
    if (!waitUntil([&] { return acceptsConnections(socket()) || !server_.running(); }, std::chrono::seconds(20)) ||
        !server_.running()) {
        why_ = "pulseaudio did not come up";
        return false;
    }
    return true;
}

}  // namespace corvane::test
