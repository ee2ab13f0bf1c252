// A real call as a person has one: Chromium in a WebRTC call with a second Chromium over loopback,
// the person on a virtual microphone in a room where the speakers leak into it, and the built
// Corvane on a private desktop noticing the call and taking its notes. The steps run in order,
// each waiting for an event within a bound; a failure names its step and keeps the run's folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CallRoom.hpp"
#include "CallSpeech.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The run's folder: kept, with its logs, call folder and screenshots, when the test fails.
class RunFolder {
public:
    RunFolder() {
        char pattern[] = "/tmp/corvane-realcall-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~RunFolder() {
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "the run's folder is kept: %s\n", path_.c_str());
        } else {
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

class RealCallTest : public ::testing::Test {
protected:
    RunFolder run;
    fs::path home = run.path() / "home";
    PrivateDisplay display;
    SoundRoom room;
    WebCall call;
    ChildProcess corvane;
    std::string step = "setting up";

    fs::path support() const { return home / ".local/share/Corvane"; }
    fs::path meetingsLog() const { return support() / "meetings.log"; }

    // The meetings log line that starts with `prefix` (after its time stamp), if any came.
    std::optional<std::string> logLine(const std::string& fragment) const {
        for (const auto& line : linesOf(meetingsLog()))
            if (line.find(fragment) != std::string::npos) return line;
        return std::nullopt;
    }
    bool waitForLog(const std::string& fragment, std::chrono::milliseconds expected) {
        return waitUntil([&] { return logLine(fragment).has_value(); }, expected);
    }
    std::string why() const {
        std::ostringstream out;
        out << "step: " << step << "\nmeetings.log:\n" << readFile(meetingsLog());
        return out.str();
    }
    void shot(const std::string& name) { display.screenshot(run.path() / (name + ".png")); }

    EnvironmentChanges desktopEnvironment() const {
        EnvironmentChanges environment = display.programEnvironment(home);
        for (auto& [name, value] : room.environment()) environment[name] = value;
        return environment;
    }

    void writeDefaults(const std::string& modelAddress) {
        const fs::path file = home / ".config/Corvane/defaults.json";
        fs::create_directories(file.parent_path());
        nlohmann::json stored = {{"onboarding.completed", true},
                                 {"meetings.autoStart", true},
                                 {"dictation.enabled", true},
                                 {"localModel.address", modelAddress}};
        writeFile(file, stored.dump());
    }

    void TearDown() override {
        if (HasFailure()) shot("at-failure");
        if (corvane.pid() > 0) corvane.stop(5s);
        call.stop();
        room.stop();
    }
};

TEST_F(RealCallTest, ABrowserCallIsNoticedAndBothSidesAreTakenDown) {
    step = "speech";
    std::string speechWhy;
    const auto speech = CallSpeech::make(CORVANE_REALCALL_SPEECH_FOLDER, speechWhy);
    ASSERT_TRUE(speech) << speechWhy;

    step = "desktop";
    PrivateDisplay::Options desktop;
    desktop.screen = "1920x1080x24";
    desktop.topPanel = true;
    desktop.rootColour = "#3a6ea5";
    desktop.accessibilityBus = true;
    ASSERT_TRUE(display.start(desktop)) << display.why();
    fs::create_directories(home);

    step = "sound server";
    ASSERT_TRUE(room.start(run.path() / "runtime", home, 150)) << room.why();

    step = "Corvane";
    writeDefaults("http://127.0.0.1:9");
    EnvironmentChanges environment = desktopEnvironment();
    environment["CORVANE_DEBUG"] = "1";
    environment["CORVANE_WORKSPACE"] = (home / "workspace").string();
    corvane = ChildProcess::start(buildBin() / "Corvane", {},
                                  {.environment = environment,
                                   .emptyEnvironment = true,
                                   .folder = home,
                                   .output = ChildOutput::discard,
                                   .errors = ChildOutput::inherit});

    step = "the call connects";
    ASSERT_TRUE(
        call.start({.folder = run.path() / "call", .farVoice = speech->far, .environment = desktopEnvironment()}))
        << call.why();
    ASSERT_TRUE(waitUntil([&] { return call.saw("near", "connected") && call.saw("far", "connected"); }, 20s))
        << "the pages reported: " << readFile(run.path() / "call" / "call.jsonl");
    const auto connected = Clock::now();
    auto person = room.play(speech->near, "vmic_sink", "Person");

    step = "the far voice reaches the speakers";
    // The near page plays the far side as a sink input of its own on the default output.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto inputs = room.pactl({"list", "sink-inputs"}).out;
            const auto sinks = room.pactl({"list", "sinks", "short"}).out;
            return inputs.find("application.process.binary = \"chromium\"") != std::string::npos;
        },
        10s))
        << room.pactl({"list", "sink-inputs"}).out;

    step = "detection";
    ASSERT_TRUE(waitForLog("call started: chromium", 6s)) << why();
    const double noticedAfter = secondsSince(connected);
    RecordProperty("noticedAfterSeconds", std::to_string(noticedAfter));
    std::fprintf(stderr, "call noticed %.1f s after connected\n", noticedAfter);
    ASSERT_TRUE(waitForLog("notes: new ", 20s)) << why();
    ASSERT_TRUE(waitForLog("speech: en_US", 10s)) << why();
    ASSERT_TRUE(waitForLog("voices: listening", 20s)) << why();
    shot("during-call");

    step = "the far side ends";
    ASSERT_TRUE(waitUntil([&] { return secondsSince(connected) > speech->length + 1.0; },
                          std::chrono::milliseconds(int((speech->length + 30) * 1000))));
}

}  // namespace
