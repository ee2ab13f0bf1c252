/*
 * Runs a PulseAudio daemon inside a temporary folder and points the client tools at it. start()
 * launches it with a fixed argument list and returns once its socket takes a connection; pactl()
 * and play() then reach it through PULSE_SERVER, so they need a start() that succeeded.
 * writeTone() needs no server: it writes a WAV file that play() can be given.
 */
#include "Support/Services/PrivateSoundServer.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "Support/Wait.hpp"

namespace corvane::test {

namespace {

// Connects for real, because the socket file can exist before anyone listens on it.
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
    // -n skips the default startup script, so only the modules named here are asked for; an idle
    // time of -1 keeps the server up while no client is connected.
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
    // A server that dies early ends the wait at once, so running() is asked again to tell the two
    // outcomes apart.
    if (!waitUntil([&] { return acceptsConnections(socket()) || !server_.running(); }, std::chrono::seconds(20)) ||
        !server_.running()) {
        why_ = "pulseaudio did not come up";
        return false;
    }
    return true;
}

ChildRun PrivateSoundServer::pactl(const std::vector<std::string>& arguments) const {
    return ChildProcess::run("pactl", arguments, {.environment = {{"PULSE_SERVER", address()}}});
}

ChildProcess PrivateSoundServer::play(const std::filesystem::path& file) const {
    return ChildProcess::start(
        "paplay", {file.string()},
        {.environment = {{"PULSE_SERVER", address()}}, .output = ChildOutput::discard, .errors = ChildOutput::discard});
}

void PrivateSoundServer::writeTone(const std::filesystem::path& file, double seconds, double amplitude) {
    constexpr uint32_t rate = 44100;
    constexpr uint16_t channels = 2;
    const auto frames = static_cast<uint32_t>(seconds * rate);
    // Two bytes per sample and channel: one second is 44100 frames and 176400 data bytes, and the
    // RIFF size below becomes 176436.
    const uint32_t dataBytes = frames * channels * 2;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(channels * 2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        // An amplitude above 1 would leave the int16_t range; 0.5 keeps the samples within 16384
        // either side of zero.
        const auto sample = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440 * i / rate)));
        for (int c = 0; c < channels; ++c) out.write(reinterpret_cast<const char*>(&sample), 2);
    }
}

}  // namespace corvane::test
