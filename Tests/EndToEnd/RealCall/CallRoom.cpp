/*
 * Stages a call on one machine: a private PulseAudio server whose speakers leak into a virtual
 * microphone, and two Chromium browsers that open the same page from a local Python server. Both
 * start methods return false at the first thing that fails and leave the reason in why_. The sound
 * server has to be up before anything can be played or routed, while the browsers take their
 * environment from the options they are given. What happens in the call is read back from
 * call.jsonl, which is parsed anew for each question asked about it.
 */
#include "CallRoom.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Connects for real instead of looking for the socket file, since a file can exist with nobody
// listening on it. The connection is closed at once, so it can be tried repeatedly while waiting.
bool accepts(const fs::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is left out of the copy, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

EnvironmentChanges SoundRoom::environment() const {
    return {{"XDG_RUNTIME_DIR", runtime_.string()}, {"PULSE_SERVER", address()}};
}

bool SoundRoom::start(const fs::path& runtime, const fs::path& home, int leakMilliseconds) {
    runtime_ = runtime;
    home_ = home;
    fs::create_directories(runtime_);
    // A runtime directory is expected to be open to its owner alone (mode 0700), whatever the
    // umask gave it.
    fs::permissions(runtime_, fs::perms::owner_all);
    if (!haveProgram("pulseaudio")) {
        why_ = "pulseaudio is not installed";
        return false;
    }
    // Staying in the foreground keeps the server our own child, so running() and errors() speak of
    // it. With -n the default startup script is skipped, and only the socket module named here is
    // loaded.
    server_ = ChildProcess::start("pulseaudio",
                                  {"--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--system=no",
                                   "--load=module-native-protocol-unix auth-anonymous=1"},
                                  {.environment = {{"HOME", home.string()},
                                                   {"XDG_RUNTIME_DIR", runtime_.string()},
                                                   {"XDG_CONFIG_HOME", (home / ".config").string()}},
                                   .output = ChildOutput::discard,
                                   .errors = ChildOutput::capture});
    const fs::path socket = runtime_ / "pulse" / "native";
    // The wait also ends when the server dies, so a bad start needn't use up the 20 s; the second
    // running() check then tells that end from a good one.
    if (!waitUntil([&] { return accepts(socket) || !server_.running(); }, 20s) || !server_.running()) {
        why_ = "pulseaudio did not come up: " + server_.errors();
        return false;
    }
    // The order matters: a sink must exist before a module can name its monitor. Sound played to
    // speakers goes through speakers.monitor and the loopback into vmic_sink, and comes out at
    // vmic; with leakMilliseconds at 120 the loopback is asked for 120 ms of latency. Sound played
    // straight to vmic_sink reaches the microphone without passing the speakers.
    for (const std::vector<std::string>& step :
         {std::vector<std::string>{"load-module", "module-null-sink", "sink_name=speakers"},
          {"load-module", "module-null-sink", "sink_name=vmic_sink"},
          {"load-module", "module-remap-source", "master=vmic_sink.monitor", "source_name=vmic"},
          {"load-module", "module-loopback", "source=speakers.monitor", "sink=vmic_sink",
           "latency_msec=" + std::to_string(leakMilliseconds)},
          {"set-default-sink", "speakers"},
          {"set-default-source", "vmic"}}) {
        const auto run = pactl(step);
        if (run.exitStatus != 0) {
            why_ = "pactl " + step[0] + " " + step[1] + ": " + run.err;
            return false;
        }
    }
    return true;
}

ChildRun SoundRoom::pactl(const std::vector<std::string>& arguments) const {
    return ChildProcess::run("pactl", arguments, {.environment = environment()});
}

// Returns while the file is still playing; the caller holds the process.
ChildProcess SoundRoom::play(const fs::path& file, const std::string& sink, const std::string& client) const {
    return ChildProcess::start(
        "paplay", {"--client-name=" + client, "-d", sink, file.string()},
        {.environment = environment(), .output = ChildOutput::discard, .errors = ChildOutput::discard});
}

bool WebCall::start(const Options& options) {
    options_ = options;
    fs::create_directories(options_.folder);
    if (!haveProgram("chromium")) {
        why_ = "chromium is not installed";
        return false;
    }
    const fs::path pages = CORVANE_REALCALL_PAGE_FOLDER;
    const fs::path port = options_.folder / "port";
    server_ = ChildProcess::start("python3",
                                  {(pages / "call_server.py").string(), "--record",
                                   (options_.folder / "call.jsonl").string(), "--port-file", port.string()},
                                  {.output = ChildOutput::discard, .errors = ChildOutput::capture});
    // The port is known only from this file, so its presence is what counts as listening.
    if (!waitUntil([&] { return fs::exists(port) || !server_.running(); }, 10s) || !fs::exists(port)) {
        why_ = "the call server did not listen: " + server_.errors();
        return false;
    }
    url_ = "http://127.0.0.1:" + readFile(port) + "/";
    EnvironmentChanges farEnvironment = options_.environment;
    // Erased from a copy, so the near browser, which opens a real window, keeps its display.
    farEnvironment.erase("DISPLAY");
    // The far side speaks from a file in place of a microphone, and %noloop plays it once instead
    // of repeating it.
    far_ = startBrowser(
        "far",
        {"--headless", "--use-fake-device-for-media-stream",
         "--use-file-for-fake-audio-capture=" + options_.farVoice.string() + "%noloop", "--disable-audio-output"},
        farEnvironment);
    // An application window without the browser's toolbar, so the page's buttons sit at known
    // places inside it.
    // The renderer's tree alone is not published on the accessibility bus: the browser joins the bus
    // only where the desktop's accessibility is on, as for a person with a screen reader.
    EnvironmentChanges nearEnvironment = options_.environment;
    nearEnvironment["ACCESSIBILITY_ENABLED"] = "1";
    near_ = startBrowser("near",
                         {"--force-renderer-accessibility", "--window-size=900,700", "--window-position=200,200",
                          "--app=" + url_ + "?role=near"},
                         nearEnvironment);
    // Both browsers are launched by now, but their pages may not have loaded; progress shows in
    // events().
    return true;
}

ChildProcess WebCall::startBrowser(const std::string& role, std::vector<std::string> extra,
                                   EnvironmentChanges environment) {
    // Each role has its own profile folder, because a second Chromium on the same profile would
    // hand its page to the first and exit. The fake media UI grants the microphone without a
    // click, and the loopback and mDNS switches let two peers on one machine reach each other.
    std::vector<std::string> arguments{"--user-data-dir=" + (options_.folder / (role + "-profile")).string(),
                                       "--no-first-run",
                                       "--no-default-browser-check",
                                       "--password-store=basic",
                                       "--use-fake-ui-for-media-stream",
                                       "--allow-loopback-in-peer-connection",
                                       "--disable-features=WebRtcHideLocalIpsWithMdns",
                                       "--autoplay-policy=no-user-gesture-required"};
    // Chromium refuses to start as root without it; it only ever loads our own loopback page.
    if (::geteuid() == 0) arguments.emplace_back("--no-sandbox");
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The near browser already has its address in --app.
    if (role == "far") arguments.push_back(url_ + "?role=" + role);
    return ChildProcess::start("chromium", arguments,
                               {.environment = environment,
                                .emptyEnvironment = true,
                                .output = ChildOutput::discard,
                                .errors = ChildOutput::discard});
}

// A line that doesn't parse is skipped, and turns up in a later call once it is whole. Without a
// file the list is empty.
std::vector<nlohmann::json> WebCall::events() const {
    std::vector<nlohmann::json> all;
    std::ifstream in(options_.folder / "call.jsonl");
    for (std::string line; std::getline(in, line);) {
        try {
            all.push_back(nlohmann::json::parse(line));
        } catch (const std::exception&) {
            // A line being written.
        }
    }
    return all;
}

// The first matching event wins. One without a time gives 0.0 rather than nothing, so saw() still
// counts it.
std::optional<double> WebCall::when(const std::string& role, const std::string& event) const {
    for (const auto& e : events())
        if (e.value("role", "") == role && e.value("event", "") == event) return e.value("at", 0.0);
    return std::nullopt;
}

bool WebCall::saw(const std::string& role, const std::string& event) const { return when(role, event).has_value(); }

// Later chat events replace earlier ones, so this is the text of the last, or empty when there was
// none.
std::string WebCall::chat() const {
    std::string text;
    for (const auto& e : events())
        if (e.value("event", "") == "chat") text = e.value("text", "");
    return text;
}

// The server goes last, so it is still there while the browsers close.
void WebCall::stop() {
    near_.stop();
    far_.stop();
    server_.stop();
}

}  // namespace corvane::test
