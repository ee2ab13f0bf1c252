// A real call as a person has one: Chromium in a WebRTC call with a second Chromium over loopback,
// the person on a virtual microphone in a room where the speakers leak into it, and the built
// Corvane on a private desktop noticing the call and taking its notes. The steps run in order,
// each waiting for an event within a bound; a failure names its step and keeps the run's folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "CallRoom.hpp"
#include "CallSpeech.hpp"
#include "Foundation/Date.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Fakes/FakeNotificationServer.hpp"
#include "Support/Peers/ModelApiMock.hpp"
#include "Support/PlanningScript.hpp"
#include "Support/Services/Application.hpp"
#include "Support/Services/PrivateDisplay.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

using namespace corvane::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// How late the microphone hears the speakers in the room.
constexpr int leakMilliseconds = 150;

// The processor time a process has used so far, in seconds (its threads' user and system time).
double processorSeconds(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) user = std::stoull(field);
        if (index == 15) system = std::stoull(field);
    }
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The characters of a UTF-8 text.
std::size_t characters(const std::string& text) {
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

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
        // CORVANE_REALCALL_KEEP keeps it after a pass too, for measuring what the call sounded like.
        if (::testing::Test::HasFailure() || std::getenv("CORVANE_REALCALL_KEEP")) {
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
    // The recording's replay writes its notes with a stub, which answers at once: the real model
    // writes the call's own.
    ModelApiMock stubModel;
    std::unique_ptr<FakeNotificationServer> notifications;
    // The test's own recording of the call: what the speakers played and what the microphone took.
    ChildProcess speakersTape, microphoneTape;
    ChildProcess replay, zenity, terminal;
    std::string step = "setting up";
    std::optional<::testing::ScopedTrace> stepTrace;
    // Every failure from here on names the step it came in.
    void enter(const std::string& name) {
        step = name;
        stepTrace.reset();
        stepTrace.emplace(__FILE__, __LINE__, "step: " + name);
    }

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
    // A control of the near page worked over AT-SPI (atspi_page.py), as a person's click would.
    // The live window's shown rows are read as a screen reader reads them: every object read over
    // the bus is a few calls that Corvane answers in the middle of its call.
    static constexpr const char* kLiveWindow = "Live transcript";

    bool page(const std::string& command, const std::string& name) { return pageRun(command, name).exitStatus == 0; }
    ChildRun pageRun(const std::string& command, const std::string& name) {
        return controls(call.nearPid(), command, name);
    }
    ChildRun controls(pid_t pid, const std::string& command, const std::string& name,
                      const std::optional<std::string>& description = std::nullopt,
                      const std::optional<std::string>& window = std::nullopt) {
        std::vector<std::string> arguments{(fs::path(CORVANE_REALCALL_TEST_FOLDER) / "atspi_page.py").string(), command,
                                           std::to_string(pid), name};
        if (description) arguments.push_back(*description);
        if (description && window) arguments.push_back(*window);
        return ChildProcess::run("/usr/bin/python3", arguments,
                                 {.environment = desktopEnvironment(), .emptyEnvironment = true}, 20s);
    }
    std::string pageNames() {
        const auto names = pageRun("names", "");
        return "the near page's controls:\n" + names.out + names.err;
    }
    bool pressWhenThere(const std::string& name) {
        return waitUntil([&] { return page("press", name); }, 10s);
    }
    // The call's folder, from the log's "notes: new <folder>".
    std::optional<fs::path> callFolder() const {
        const auto line = logLine("notes: new ");
        if (!line) return std::nullopt;
        const std::string name = line->substr(line->find("notes: new ") + 11);
        for (const auto& entry : fs::recursive_directory_iterator(home, fs::directory_options::skip_permission_denied))
            if (entry.is_directory() && entry.path().filename() == name) return entry.path();
        return std::nullopt;
    }
    void shot(const std::string& name) { display.screenshot(run.path() / (name + ".png")); }

    // Every object of a program's windows with a name or a text, as a screen reader reads them.
    struct Accessible {
        int depth = 0;
        std::string role, name, description, text;
    };
    std::vector<Accessible> accessibleTree(pid_t pid, const std::string& window = "") {
        std::vector<Accessible> nodes;
        std::istringstream lines(controls(pid, "tree", window).out);
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::size_t from = 0;
            for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
                fields.push_back(line.substr(from, tab - from));
            fields.push_back(line.substr(from));
            if (fields.size() != 5 || fields[0] == "application") continue;
            nodes.push_back({std::atoi(fields[0].c_str()), fields[1], fields[2], fields[3], fields[4]});
        }
        return nodes;
    }
    static std::string shown(const std::vector<Accessible>& nodes) {
        std::string out;
        for (const auto& node : nodes)
            out += std::string(std::size_t(node.depth), ' ') + node.role + " \"" + node.name + "\" (" +
                   node.description + ") " + node.text + "\n";
        return out;
    }
    // Brings a program's window to the front, as a click on it would.
    bool activate(pid_t pid, const std::string& title = "") {
        for (const auto& window : display.windowsOf(pid))
            if (window.viewable && (title.empty() || window.title == title)) {
                display.run("xdotool", {"windowactivate", "--sync", std::to_string(window.id)});
                return true;
            }
        return false;
    }
    // The "typing …" lines of the dictation log so far: the text as typed, or its length when the
    // log keeps words out.
    std::vector<std::string> typings() const {
        std::vector<std::string> found;
        for (const auto& line : linesOf(support() / "dictation.log"))
            if (const auto at = line.find("typing "); at != std::string::npos) found.push_back(line.substr(at + 7));
        return found;
    }
    static std::size_t typedLength(const std::string& typing) {
        if (typing.starts_with("'")) return typing.rfind('\'') - 1;
        return std::size_t(std::atoi(typing.c_str() + 1));
    }
    // Says the dictation sentence into the microphone while holding Ctrl, as a person dictates,
    // and answers the new "typing …" line once Corvane types it.
    std::optional<std::string> dictate(const CallSpeech& speech) {
        const std::size_t before = typings().size();
        display.run("xdotool", {"keydown", "Control_L"});
        {
            auto said = room.play(speech.dictation, "vmic_sink", "Person");
            said.wait(20s);
        }
        // A moment of silence after the last word, as a person lets go.
        const auto from = Clock::now();
        waitUntil([&] { return secondsSince(from) >= 0.6; }, 5s);
        display.run("xdotool", {"keyup", "Control_L"});
        if (!waitUntil([&] { return typings().size() > before; }, 20s)) return std::nullopt;
        return typings().back();
    }

    EnvironmentChanges desktopEnvironment() const {
        EnvironmentChanges environment = display.programEnvironment(home);
        for (auto& [name, value] : room.environment()) environment[name] = value;
        return environment;
    }

    // The settings in `configFolder` (XDG_CONFIG_HOME), with the local model at `modelAddress`.
    static void writeDefaults(const fs::path& configFolder, const std::string& modelAddress) {
        const fs::path file = configFolder / "Corvane/defaults.json";
        fs::create_directories(file.parent_path());
        nlohmann::json stored = {{"onboarding.completed", true},
                                 {"meetings.autoStart", true},
                                 {"dictation.enabled", true},
                                 // The words as heard, not as a model tidied them.
                                 {"dictation.cleanup", false},
                                 {"localModel.address", modelAddress}};
        // CORVANE_REALCALL_DEFAULTS adds settings of its own (a JSON object), for measuring a call
        // heard with another speech model.
        if (const char* more = std::getenv("CORVANE_REALCALL_DEFAULTS")) stored.update(nlohmann::json::parse(more));
        writeFile(file, stored.dump());
    }

    // The chat requests the tests' model server has logged.
    static std::vector<nlohmann::json> modelRequests() {
        std::vector<nlohmann::json> found;
        for (const std::string& line : linesOf(fs::path(CORVANE_NOTES_MODEL_FOLDER) / "requests.log")) {
            auto entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("path", "") == "/v1/chat/completions") found.push_back(entry);
        }
        return found;
    }

    void TearDown() override {
        if (HasFailure()) shot("at-failure");
        for (ChildProcess* helper : {&speakersTape, &microphoneTape, &replay, &zenity, &terminal})
            if (helper->pid() > 0) helper->stop();
        if (corvane.pid() > 0) corvane.stop(5s);
        notifications.reset();
        call.stop();
        room.stop();
    }
};

TEST_F(RealCallTest, ABrowserCallIsNoticedAndBothSidesAreTakenDown) {
    enter("speech");
    std::string speechWhy;
    const auto speech = CallSpeech::make(CORVANE_REALCALL_SPEECH_FOLDER, speechWhy);
    ASSERT_TRUE(speech) << speechWhy;

    enter("desktop");
    PrivateDisplay::Options desktop;
    desktop.screen = "1920x1080x24";
    desktop.topPanel = true;
    desktop.rootColour = "#3a6ea5";
    desktop.accessibilityBus = true;
    ASSERT_TRUE(display.start(desktop)) << display.why();
    fs::create_directories(home);

    enter("sound server");
    ASSERT_TRUE(room.start(run.path() / "runtime", home, leakMilliseconds)) << room.why();

    enter("the local model");
    // The tests' model server, started once for the tests that need it: a real small instruct model.
    std::string modelAddress = readFile(fs::path(CORVANE_NOTES_MODEL_FOLDER) / "address");
    modelAddress.erase(modelAddress.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(modelAddress.empty()) << "the model server did not start: "
                                       << readFile(fs::path(CORVANE_NOTES_MODEL_FOLDER) / "output.log");
    const std::size_t requestsBefore = modelRequests().size();
    // The stub's answers are made for the notes writer's prompts: facts of each part, checks, a wrap-up.
    fs::create_directories(run.path() / "model");
    ASSERT_TRUE(stubModel.start(run.path() / "model", {.command = "true", .calls = 1, .models = {"tiny-model"}}))
        << stubModel.why();
    stubModel.setChatAnswer("__notes__");
    ensureApplication();
    notifications = std::make_unique<FakeNotificationServer>(QString::fromStdString(*display.sessionBus()));
    ASSERT_TRUE(notifications->isRegistered());

    enter("Corvane");
    writeDefaults(home / ".config", modelAddress);
    writeDefaults(run.path() / "replay-config", stubModel.baseUrl());
    EnvironmentChanges environment = desktopEnvironment();
    environment["CORVANE_DEBUG"] = "1";
    environment["CORVANE_WORKSPACE"] = (home / "workspace").string();
    corvane = ChildProcess::start(buildBin() / "Corvane", {},
                                  {.environment = environment,
                                   .emptyEnvironment = true,
                                   .folder = home,
                                   .output = ChildOutput::discard,
                                   .errors = ChildOutput::inherit});

    enter("the call connects");
    ASSERT_TRUE(
        call.start({.folder = run.path() / "call", .farVoice = speech->far, .environment = desktopEnvironment()}))
        << call.why();
    ASSERT_TRUE(waitUntil([&] { return call.saw("near", "connected") && call.saw("far", "connected"); }, 20s))
        << "the pages reported: " << readFile(run.path() / "call" / "call.jsonl");
    const auto connected = Clock::now();
    const auto tape = [&](const std::string& device, const fs::path& file) {
        return ChildProcess::start(
            "parecord",
            {"--device=" + device, "--rate=16000", "--channels=1", "--format=s16le", "--file-format=wav",
             file.string()},
            {.environment = room.environment(), .output = ChildOutput::discard, .errors = ChildOutput::capture});
    };
    speakersTape = tape("speakers.monitor", run.path() / "speakers.wav");
    microphoneTape = tape("vmic", run.path() / "microphone.wav");

    enter("the far voice reaches the speakers");
    // The near page plays the far side as a sink input of its own on the default output.
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto inputs = room.pactl({"list", "sink-inputs"}).out;
            const auto sinks = room.pactl({"list", "sinks", "short"}).out;
            return inputs.find("application.process.binary = \"chromium\"") != std::string::npos;
        },
        10s))
        << room.pactl({"list", "sink-inputs"}).out;

    enter("detection");
    ASSERT_TRUE(waitForLog("call started: chromium", 6s)) << why();
    const double noticedAfter = secondsSince(connected);
    RecordProperty("noticedAfterSeconds", std::to_string(noticedAfter));
    std::fprintf(stderr, "call noticed %.1f s after connected\n", noticedAfter);
    // The island's pill says so, as a screen reader reads it.
    std::string island;
    EXPECT_TRUE(waitUntil(
        [&] {
            island = controls(corvane.pid(), "names", "").out;
            return island.find("push button\tOn a call in Chromium") != std::string::npos;
        },
        6s))
        << island;
    ASSERT_TRUE(waitForLog("notes: new ", 20s)) << why();
    const double processorAtStart = processorSeconds(corvane.pid());
    const auto loadFrom = Clock::now();
    ASSERT_TRUE(waitForLog("speech: en_US", 10s)) << why();
    ASSERT_TRUE(waitForLog("voices: listening", 20s)) << why();
    shot("during-call");

    enter("the live window");
    // The island's "Open in a window" shows the call line by line in a window of its own.
    ASSERT_TRUE(waitUntil([&] { return controls(corvane.pid(), "press", "Open in a window").exitStatus == 0; }, 10s))
        << controls(corvane.pid(), "names", "").out;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& window : display.windowsOf(corvane.pid()))
                if (window.title == "Live transcript" && window.viewable && window.height > 100) return true;
            return false;
        },
        10s))
        << display.windowTree();

    // Waits, by the call's own clock, until `seconds` into the speech files.
    const auto until = [&](double seconds) {
        return waitUntil([&] { return secondsSince(connected) >= seconds; },
                         std::chrono::milliseconds(int((seconds + 10) * 1000)));
    };

    // The person answers in the gaps, each sentence played into the virtual microphone at its
    // time; one of them is said while muted, once Corvane has seen the mute.
    const auto& privateTurn = speech->nearTurns.at(3);
    std::vector<ChildProcess> person;
    for (std::size_t i = 0; i < speech->nearTurns.size(); ++i) {
        const auto& turn = speech->nearTurns[i];
        const fs::path sentence = speech->near.parent_path() / "parts" / ("near" + std::to_string(i) + ".wav");
        if (&turn != &privateTurn) {
            enter("the person's sentence " + std::to_string(i));
            ASSERT_TRUE(until(turn.start));
            person.push_back(room.play(sentence, "vmic_sink", "Person"));
            continue;
        }
        enter("muted over one of the person's sentences");
        ASSERT_TRUE(until(turn.start - 1.4));
        ASSERT_TRUE(pressWhenThere("Mute microphone")) << pageNames();
        ASSERT_TRUE(waitUntil([&] { return call.saw("near", "muted"); }, 5s));
        ASSERT_TRUE(waitForLog("you: muted", 10s)) << why();
        const auto mutedAfter = *call.when("near", "muted");
        std::fprintf(
            stderr, "mute seen by Corvane within %.0f s of the click\n",
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - mutedAfter);
        auto said = room.play(sentence, "vmic_sink", "Person");
        ASSERT_TRUE(said.wait(20s).has_value());
        ASSERT_TRUE(until(secondsSince(connected) + 1.0));
        ASSERT_TRUE(pressWhenThere("Unmute microphone"));
        ASSERT_TRUE(waitForLog("you: unmuted", 10s)) << why();
    }

    enter("the far side ends");
    ASSERT_TRUE(until(speech->length + 1.0));

    enter("the live window fills");
    // Both sides in its rows: the person as "You", the far side by voice.
    std::string liveNames;
    EXPECT_TRUE(waitUntil(
        [&] {
            liveNames = controls(corvane.pid(), "names", "", std::string(), std::string(kLiveWindow)).out;
            return liveNames.find("\tYou\n") != std::string::npos &&
                   liveNames.find("\tPerson 1\n") != std::string::npos &&
                   liveNames.find("\tPerson 2\n") != std::string::npos;
        },
        15s))
        << liveNames;
    shot("live-window");

    enter("a radio in the room");
    // A radio plays from the same speakers: the speakers' echo is taken out of the microphone, and
    // the call's own sound is the call application's alone, so its words reach neither side.
    const double radioFrom = secondsSince(connected);
    {
        auto radio = room.play(speech->radio, "speakers", "Radio");
        ASSERT_TRUE(radio.wait(30s).has_value()) << "the radio did not play";
    }
    const double radioUntil = secondsSince(connected);

    enter("dictation into the chat box");
    // The person clicks into the page's chat box and holds Ctrl while saying a sentence.
    const auto nearWindows = display.windowsOf(call.nearPid());
    ASSERT_FALSE(nearWindows.empty()) << display.windowTree();
    display.run("xdotool", {"windowactivate", "--sync", std::to_string(nearWindows.front().id)});
    // The chat box sits at a fixed place of the page (call.html): a click in its middle.
    const auto& window = nearWindows.front();
    display.run("xdotool", {"mousemove", std::to_string(window.x + 264), std::to_string(window.y + 224), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return page("focus", "Chat"); }, 10s)) << pageNames();
    const fs::path dictationLog = support() / "dictation.log";
    display.run("xdotool", {"keydown", "Control_L"});
    {
        auto said = room.play(speech->dictation, "vmic_sink", "Person");
        EXPECT_TRUE(said.wait(20s).has_value());
    }
    // A moment of silence after the last word, as a person lets go.
    ASSERT_TRUE(until(secondsSince(connected) + 0.6));
    display.run("xdotool", {"keyup", "Control_L"});
    const auto dictated = wordsOf(speech->dictationText);
    EXPECT_TRUE(waitUntil([&] { return shareInOrder(dictated, wordsOf(call.chat())) >= 0.6; }, 15s))
        << "the chat box holds \"" << call.chat() << "\"\ndictation.log:\n"
        << readFile(dictationLog);
    const std::string dictationLines = readFile(dictationLog);
    EXPECT_NE(dictationLines.find("focus probe → focused("), std::string::npos) << dictationLines;
    EXPECT_NE(dictationLines.find("route=type"), std::string::npos) << dictationLines;
    std::fprintf(stderr, "dictated into the chat box: %.0f %% of the words in order (\"%s\")\n",
                 100 * shareInOrder(dictated, wordsOf(call.chat())), call.chat().c_str());

    // From the notes' start to here: both recognisers, the echo removal and the voices. Printed for
    // the log only: a loaded machine moves a share of the processor, so its goal (under one core)
    // is scripts/bench-call's, which measures it by thread over the whole call.
    const double load = (processorSeconds(corvane.pid()) - processorAtStart) / secondsSince(loadFrom);
    std::fprintf(stderr, "Corvane used %.2f of a core during the call\n", load);
    RecordProperty("processorShare", std::to_string(load));

    enter("stopping the notes");
    // Notes that end with the call alone are kept from five minutes on; the person stops these
    // with the island's button, which keeps them whatever their length.
    ASSERT_TRUE(waitUntil([&] { return controls(corvane.pid(), "press", "Stop").exitStatus == 0; }, 10s))
        << controls(corvane.pid(), "names", "").out;
    ASSERT_TRUE(waitForLog("notes: 1", 10s) || waitForLog("line(s)", 10s)) << why();

    enter("leaving the call");
    ASSERT_TRUE(pressWhenThere("Leave"));
    ASSERT_TRUE(waitUntil([&] { return call.saw("near", "left"); }, 5s));
    const auto left = Clock::now();
    ASSERT_TRUE(waitForLog("call ended: chromium", 8s)) << why();
    std::fprintf(stderr, "call ended %.1f s after leaving\n", secondsSince(left));
    // parecord closes its file on an interrupt.
    for (ChildProcess* recorder : {&speakersTape, &microphoneTape}) recorder->signal(SIGINT);
    EXPECT_TRUE(speakersTape.wait(10s).has_value() && microphoneTape.wait(10s).has_value())
        << "parecord did not end: " << speakersTape.errors() << microphoneTape.errors();

    enter("meeting.json");
    std::optional<fs::path> folder;
    nlohmann::json meeting;
    ASSERT_TRUE(waitUntil(
        [&] {
            folder = callFolder();
            if (!folder || !fs::exists(*folder / "meeting.json")) return false;
            meeting = nlohmann::json::parse(readFile(*folder / "meeting.json"), nullptr, false);
            return meeting.is_object() && meeting.contains("endedAt");
        },
        30s))
        << why();
    EXPECT_EQ(meeting.value("languages", nlohmann::json::array()), nlohmann::json::array({"en_US"}));
    EXPECT_EQ(meeting.value("site", ""), "googleMeet");
    // The person's lines while the far side talked: the dictated sentence after it is the person's
    // own and shares words with the far side.
    const double startedAtEarly =
        corvane::Date::parseISO8601(meeting.at("startedAt").get<std::string>())->secondsSince1970;
    const double farEndsInRecord = speech->length - (startedAtEarly - *call.when("near", "connected"));
    std::string me, meDuringFar, them;
    for (const auto& segment : meeting.at("segments")) {
        const bool mine = segment.value("speaker", "") == "me";
        (mine ? me : them) += segment.value("text", "") + " ";
        if (mine && segment.value("start", 0.0) < farEndsInRecord) meDuringFar += segment.value("text", "") + " ";
    }
    // The person's words, but for the sentence spoken while muted.
    std::vector<std::string> nearWords, farWords;
    for (std::size_t i = 0; i < speech->nearTurns.size(); ++i)
        if (&speech->nearTurns[i] != &privateTurn)
            for (const auto& w : wordsOf(speech->nearTurns[i].text)) nearWords.push_back(w);
    for (const auto& turn : speech->farTurns)
        for (const auto& w : wordsOf(turn.text)) farWords.push_back(w);
    const auto meWords = wordsOf(me), themWords = wordsOf(them);
    const double nearShare = shareInOrder(nearWords, meWords);
    const double farShare = shareInOrder(farWords, themWords);
    const double farInMe = shareInOrder(farWords, wordsOf(meDuringFar));
    // Nothing of the person inside the muted stretch (from the page's own record), give or take a
    // second: the record's times count from its start, which the file gives to the second.
    const double startedAt = corvane::Date::parseISO8601(meeting.at("startedAt").get<std::string>())->secondsSince1970;
    const double mutedFrom = *call.when("near", "muted") - startedAt;
    const double mutedUntil = *call.when("near", "unmuted") - startedAt;
    std::string heardWhileMuted;
    for (const auto& segment : meeting.at("segments"))
        if (segment.value("speaker", "") == "me" && segment.value("start", 0.0) < mutedUntil - 1.0 &&
            segment.value("end", 0.0) > mutedFrom + 1.0)
            heardWhileMuted += segment.value("text", "") + " ";
    for (const auto& segment : meeting.at("segments"))
        std::fprintf(stderr, "  %5.1f-%5.1f %s: %s\n", segment.value("start", 0.0), segment.value("end", 0.0),
                     segment.value("speaker", "").c_str(), segment.value("text", "").c_str());
    std::fprintf(stderr, "muted %.1f-%.1f s into the record\n", mutedFrom, mutedUntil);
    std::fprintf(stderr, "me: %.0f %% of the person's words, %.0f %% of the far words\n", 100 * nearShare,
                 100 * farInMe);
    std::fprintf(stderr, "them: %.0f %% of the far words\n", 100 * farShare);
    EXPECT_GE(nearShare, 0.7);
    // The far side's words reach the person's lines through the room (150 ms late) at most as
    // single words the recognisers share.
    RecordProperty("farWordsInMine", std::to_string(farInMe));
    EXPECT_LE(farInMe, 0.10) << meDuringFar;
    EXPECT_EQ(heardWhileMuted, "") << "muted " << mutedFrom << "-" << mutedUntil << " s";
    EXPECT_GE(farShare, 0.7);
    // Nobody of the call speaks while the radio plays: what was heard then came from the radio.
    const double callToRecord = startedAt - *call.when("near", "connected");
    std::string heardOfRadio;
    for (const auto& segment : meeting.at("segments"))
        if (segment.value("end", 0.0) + callToRecord > radioFrom &&
            segment.value("start", 0.0) + callToRecord < radioUntil + 0.5)
            heardOfRadio += segment.value("speaker", "") + ": " + segment.value("text", "") + " ";
    const double radioShare = shareInOrder(wordsOf(speech->radioText), wordsOf(heardOfRadio));
    std::fprintf(stderr, "the radio (%.1f-%.1f s into the call): %.0f %% of its words in the lines\n", radioFrom,
                 radioUntil, 100 * radioShare);
    EXPECT_LE(radioShare, 0.2) << heardOfRadio;

    // Two voices on the far side, and in most turns most lines carry that turn's speaker's voice.
    // A line's time counts from the record's start; the far voice's from the call's connection.
    const double recordFromCall = startedAt - *call.when("near", "connected");
    std::map<std::string, std::map<int, int>> votesByVoice;  // flite voice -> voice number -> lines
    std::vector<std::map<int, int>> votesByTurn(speech->farTurns.size());
    std::set<int> voices;
    for (const auto& segment : meeting.at("segments")) {
        if (segment.value("speaker", "") != "them" || !segment.contains("person")) continue;
        const int voice = segment.at("person");
        voices.insert(voice);
        const double middle = (segment.value("start", 0.0) + segment.value("end", 0.0)) / 2 + recordFromCall;
        for (std::size_t t = 0; t < speech->farTurns.size(); ++t)
            if (middle >= speech->farTurns[t].start - 1 && middle <= speech->farTurns[t].end + 1)
                ++votesByTurn[t][voice];
    }
    EXPECT_EQ(voices.size(), 2u) << "voice numbers of the far side";
    // Each flite voice is the number most of its turns chose; a turn agrees when its own majority is that number.
    std::map<std::string, std::map<int, int>> turnsByVoice;
    std::vector<std::optional<int>> majority(votesByTurn.size());
    for (std::size_t t = 0; t < votesByTurn.size(); ++t) {
        int best = 0;
        for (const auto& [voice, count] : votesByTurn[t])
            if (count > best) best = count, majority[t] = voice;
        if (majority[t]) ++turnsByVoice[speech->farTurns[t].voice][*majority[t]];
    }
    int agreeing = 0;
    for (std::size_t t = 0; t < votesByTurn.size(); ++t) {
        const auto& choices = turnsByVoice[speech->farTurns[t].voice];
        const auto chosen = std::max_element(choices.begin(), choices.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (majority[t] && chosen != choices.end() && *majority[t] == chosen->first) ++agreeing;
    }
    std::fprintf(stderr, "voices: %zu, turns told apart: %d of %zu\n", voices.size(), agreeing, votesByTurn.size());
    EXPECT_GE(agreeing, 6);

    enter("after the call");
    // Corvane lets go of every recording once the call is over.
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto outputs = room.pactl({"list", "source-outputs"}).out;
            return outputs.find("application.process.id = \"" + std::to_string(corvane.pid()) + "\"") ==
                   std::string::npos;
        },
        5s))
        << room.pactl({"list", "source-outputs"}).out;

    enter("a recording of the call");
    // The test's own recording, both tapes mixed, read into a second call from the command line.
    // The microphone hears the speakers a leak late: the speakers' tape is laid that much later, so
    // that the far side and its echo sum to one voice rather than to a blur of two.
    const fs::path recording = run.path() / "recording.wav";
    const fs::path speakersLater = run.path() / "speakers-later.wav";
    ASSERT_EQ(ChildProcess::run("sox", {(run.path() / "speakers.wav").string(), speakersLater.string(), "delay",
                                        std::to_string(leakMilliseconds / 1000.0)})
                  .exitStatus,
              0);
    ASSERT_EQ(ChildProcess::run(
                  "sox", {"-m", speakersLater.string(), (run.path() / "microphone.wav").string(), recording.string()})
                  .exitStatus,
              0);
    {
        EnvironmentChanges replayEnvironment = environment;
        replayEnvironment.erase("DISPLAY");
        replayEnvironment["XDG_CONFIG_HOME"] = (run.path() / "replay-config").string();
        replay = ChildProcess::start(buildBin() / "Corvane", {"--notes-from-recording", recording.string()},
                                     {.environment = replayEnvironment,
                                      .emptyEnvironment = true,
                                      .folder = home,
                                      .output = ChildOutput::capture,
                                      .errors = ChildOutput::capture});
    }
    // It reads on while the person dictates into other programs.

    enter("dictation into a zenity entry");
    zenity = ChildProcess::start("zenity", {"--entry", "--title=A note", "--text=Your note:"},
                                 {.environment = desktopEnvironment(),
                                  .emptyEnvironment = true,
                                  .output = ChildOutput::capture,
                                  .errors = ChildOutput::capture});
    ASSERT_TRUE(waitUntil([&] { return activate(zenity.pid()); }, 15s)) << display.windowTree() << zenity.errors();
    std::vector<Accessible> entry;
    const auto entryText = [&]() -> std::string {
        entry = accessibleTree(zenity.pid());
        for (const auto& node : entry)
            if (node.role == "text") return node.text;
        return {};
    };
    ASSERT_TRUE(waitUntil([&] { return !accessibleTree(zenity.pid()).empty(); }, 10s)) << "zenity is not on the bus";
    const auto zenityTyping = dictate(*speech);
    ASSERT_TRUE(zenityTyping.has_value()) << readFile(support() / "dictation.log");
    EXPECT_TRUE(waitUntil([&] { return characters(entryText()) + 1 >= typedLength(*zenityTyping); }, 15s))
        << *zenityTyping << "\n"
        << shown(entry);
    shot("zenity");
    display.run("xdotool", {"key", "Return"});
    ASSERT_TRUE(zenity.wait(10s).has_value()) << "zenity did not close on Return";
    const std::string zenityText = zenity.output();
    const double zenityShare = shareInOrder(dictated, wordsOf(zenityText));
    std::fprintf(stderr, "dictated into zenity: %.0f %% of the words in order (\"%s\")\n", 100 * zenityShare,
                 zenityText.c_str());
    EXPECT_GE(zenityShare, 0.6) << zenityText;

    enter("dictation into a terminal");
    // cat in a terminal without line editing: the file grows with every key Corvane types.
    const fs::path typedFile = run.path() / "terminal.txt";
    writeFile(typedFile, "");
    terminal = ChildProcess::start(
        "xterm", {"-title", "cat", "-e", "sh", "-c", "stty -icanon -echo; exec cat > '" + typedFile.string() + "'"},
        {.environment = desktopEnvironment(),
         .emptyEnvironment = true,
         .output = ChildOutput::discard,
         .errors = ChildOutput::capture});
    // xterm names no process on its window: it is found by its title.
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string found = display.run("xdotool", {"search", "--onlyvisible", "--name", "^cat$"});
            if (found.empty()) return false;
            display.run("xdotool", {"windowactivate", "--sync", found.substr(0, found.find('\n'))});
            return true;
        },
        15s))
        << display.windowTree() << terminal.errors();
    const auto terminalTyping = dictate(*speech);
    ASSERT_TRUE(terminalTyping.has_value()) << readFile(support() / "dictation.log");
    EXPECT_TRUE(waitUntil([&] { return characters(readFile(typedFile)) + 1 >= typedLength(*terminalTyping); }, 15s))
        << *terminalTyping << " \"" << readFile(typedFile) << "\"";
    shot("terminal");
    const std::string terminalText = readFile(typedFile);
    const double terminalShare = shareInOrder(dictated, wordsOf(terminalText));
    std::fprintf(stderr, "dictated into a terminal: %.0f %% of the words in order (\"%s\")\n", 100 * terminalShare,
                 terminalText.c_str());
    EXPECT_GE(terminalShare, 0.6) << terminalText;
    terminal.stop();

    enter("the recording's call");
    ASSERT_EQ(replay.wait(180s), std::optional<int>(0)) << replay.output() << replay.errors();
    std::optional<fs::path> replayFolder;
    {
        std::istringstream lines(replay.output());
        for (std::string line; std::getline(lines, line);)
            if (const auto at = line.find("folder: "); at != std::string::npos)
                replayFolder = *folder / ".." / line.substr(at + 8);
    }
    ASSERT_TRUE(replayFolder && fs::exists(*replayFolder / "meeting.json")) << replay.output();
    const auto replayed = nlohmann::json::parse(readFile(*replayFolder / "meeting.json"), nullptr, false);
    ASSERT_TRUE(replayed.is_object() && replayed.contains("segments")) << readFile(*replayFolder / "meeting.json");
    // Everything said in the room, in the order it was said: both sides' turns by their times.
    std::vector<const CallSpeech::Turn*> said;
    for (const auto& turn : speech->farTurns) said.push_back(&turn);
    for (const auto& turn : speech->nearTurns) said.push_back(&turn);
    std::sort(said.begin(), said.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
    std::vector<std::string> saidWords;
    for (const auto* turn : said)
        for (const auto& w : wordsOf(turn->text)) saidWords.push_back(w);
    std::string heardInRecording;
    std::set<int> recordingVoices;
    for (const auto& segment : replayed.at("segments")) {
        heardInRecording += segment.value("text", "") + " ";
        if (segment.contains("person")) recordingVoices.insert(segment.at("person").get<int>());
    }
    const double recordingShare = shareInOrder(saidWords, wordsOf(heardInRecording));
    std::fprintf(stderr, "the recording: %.0f %% of the call's words in order, %zu voices\n", 100 * recordingShare,
                 recordingVoices.size());
    EXPECT_GE(recordingShare, 0.5) << heardInRecording;
    EXPECT_GE(recordingVoices.size(), 2u) << heardInRecording;

    enter("notes written by the local model");
    // The model has written them while the person dictated and the recording was read: a small
    // model on a busy machine takes minutes over a call.
    const auto notesSaid = [&]() -> std::optional<QString> {
        for (const auto& post : notifications->posts)
            if (post.summary.startsWith(QStringLiteral("Call notes"))) return post.summary;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return notesSaid().has_value(); }, 10min)) << "no notification of the notes";
    EXPECT_TRUE(notesSaid()->startsWith(QStringLiteral("Call notes ready"))) << notesSaid()->toStdString() << "\n"
                                                                             << readFile(*folder / "Notes.md");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(*folder / "Notes.md"); }, 10s)) << why();
    fs::copy(*folder, run.path() / "call-folder", fs::copy_options::recursive);
    const std::string notesText = readFile(*folder / "Notes.md");
    const std::string notesLowered = planning::lowered(notesText);
    const auto factsNamed = planning::factsNamed(notesText);
    const auto todos = planning::todoLines(notesText);
    std::fprintf(stderr, "the notes name %zu of the script's facts and hold %zu to-do(s), %zu of them spoken\n%s\n",
                 factsNamed.size(), todos.size(), planning::spokenTodosCaught(todos), notesText.c_str());
    EXPECT_GE(factsNamed.size(), 2u) << notesText;
    EXPECT_GE(planning::spokenTodosCaught(todos), 1u) << notesText;
    EXPECT_EQ(notesLowered.find("no summary this time"), std::string::npos) << notesText;
    // The far side's longest line as the record holds it, whatever words the recogniser took.
    std::string longestLine;
    for (const auto& segment : meeting.at("segments"))
        if (segment.value("speaker", "") == "them" && segment.value("text", "").size() > longestLine.size())
            longestLine = segment.value("text", "");
    const auto requests = modelRequests();
    bool transcriptSent = false;
    for (std::size_t i = requestsBefore; i < requests.size(); ++i)
        if (!longestLine.empty() && requests[i].dump().find(longestLine) != std::string::npos) transcriptSent = true;
    EXPECT_TRUE(transcriptSent) << "no request to the local model held the call's words (\"" << longestLine << "\")";
    // The island's card shows the notes, as a screen reader reads it: its title, the summary's
    // first words and the to-dos.
    std::string islandNames;
    const std::string firstTodo = todos.empty() ? std::string() : todos.front().substr(0, 24);
    EXPECT_TRUE(waitUntil(
        [&] {
            islandNames = controls(corvane.pid(), "names", "").out;
            return islandNames.find("Notes ready") != std::string::npos &&
                   planning::lowered(islandNames).find(firstTodo) != std::string::npos;
        },
        10s))
        << "the card's to-do \"" << firstTodo << "\"\n"
        << islandNames;
    shot("notes-ready");

    enter("the Calls page");
    // The notes-ready card's "Open notes" opens the call in the Calls page.
    ASSERT_TRUE(waitUntil([&] { return controls(corvane.pid(), "press", "Open notes").exitStatus == 0; }, 10s))
        << controls(corvane.pid(), "names", "").out;
    std::vector<Accessible> page;
    const auto has = [&](const std::string& role, const std::string& name) {
        return std::any_of(page.begin(), page.end(), [&](const Accessible& node) {
            return node.role == role && node.name.find(name) != std::string::npos;
        });
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            page = accessibleTree(corvane.pid(), "Corvane");
            return has("push button", "Name people") && has("list", "Calls");
        },
        15s))
        << shown(page);
    writeFile(run.path() / "calls-page.txt", shown(page));
    shot("calls-page");
    // The call leads the list of calls, under the title the notes writer gave it.
    std::optional<std::string> firstCall;
    for (std::size_t i = 0; i < page.size() && !firstCall; ++i)
        if (page[i].role == "list" && page[i].name == "Calls")
            for (std::size_t j = i + 1; j < page.size() && page[j].depth > page[i].depth && !firstCall; ++j)
                if (page[j].role == "list item") firstCall = page[j].name;
    ASSERT_TRUE(firstCall.has_value()) << shown(page);
    // Notes.md's heading is "# Notes: " and the title.
    std::string notesTitle = notesText.substr(0, notesText.find('\n'));
    if (notesTitle.starts_with("# Notes: ")) notesTitle.erase(0, 9);
    EXPECT_FALSE(notesTitle.empty()) << notesText;
    EXPECT_NE(planning::lowered(*firstCall).find(planning::lowered(notesTitle)), std::string::npos)
        << *firstCall << "\n"
        << notesTitle;
    // The call's page, from the list of calls to its header's tools.
    const auto callPage = [&] {
        std::vector<Accessible> nodes;
        bool in = false;
        for (const auto& node : page) {
            if (node.role == "list" && node.name == "Calls") in = true;
            if (in) nodes.push_back(node);
            if (in && node.name == "Name people") break;
        }
        return nodes;
    };
    // The header tells who was there.
    const auto header = callPage();
    EXPECT_TRUE(std::any_of(header.begin(), header.end(), [](const Accessible& node) {
        return node.name.find("You, Person 1 and Person 2") != std::string::npos;
    })) << shown(header);
    // The notes tab shows Notes.md: each of its lines' words in the page's texts, in order. The page
    // groups to-dos by owner, so the lines themselves may come in another order.
    const auto pageWords = [&] {
        std::string text;
        for (const auto& node : callPage()) text += (node.text.empty() ? node.name : node.text) + " ";
        return wordsOf(text);
    };
    const auto notesLines = [&] {
        // An item's " · 1:06" is its time chip, which the page shows as the clock time it was said.
        std::vector<std::vector<std::string>> lines;
        bool body = false;
        for (std::string line : linesOf(*folder / "Notes.md")) {
            // The title and the time line above the first section are the page's header.
            body = body || line.starts_with("## ");
            if (!body || line == "---") continue;
            if (const auto chip = line.rfind(" \u00b7 "); line.starts_with("- ") && chip != std::string::npos)
                line.erase(chip);
            // A to-do's " — You" is its owner, which the page shows as the heading of its group.
            if (const auto owner = line.rfind(" \u2014 "); line.starts_with("- [") && owner != std::string::npos)
                line.erase(owner);
            if (auto words = wordsOf(line); !words.empty()) lines.push_back(std::move(words));
        }
        return lines;
    };
    const auto shownWords = pageWords();
    double shownShare = 0;
    size_t notesWordCount = 0;
    for (const auto& line : notesLines()) {
        shownShare += shareInOrder(line, shownWords) * static_cast<double>(line.size());
        notesWordCount += line.size();
    }
    ASSERT_GT(notesWordCount, 0u) << readFile(*folder / "Notes.md");
    const double notesShown = shownShare / static_cast<double>(notesWordCount);
    std::fprintf(stderr, "the notes tab shows %.0f %% of Notes.md's words, line by line in order\n", 100 * notesShown);
    EXPECT_GE(notesShown, 0.99) << readFile(*folder / "Notes.md") << "\n---\n" << shown(page);

    enter("the Calls page's transcript");
    // The transcript tab: the call's lines by who said them.
    ASSERT_TRUE(controls(corvane.pid(), "press", "Transcript", "", "Corvane").exitStatus == 0) << shown(page);
    EXPECT_TRUE(waitUntil(
        [&] {
            page = accessibleTree(corvane.pid(), "Corvane");
            const auto lines = callPage();
            const auto said = [&](const std::string& who) {
                return std::any_of(lines.begin(), lines.end(), [&](const Accessible& node) {
                    return node.role == "list item" && node.name.starts_with(who + ": ");
                });
            };
            return said("You") && said("Person 1") && said("Person 2");
        },
        10s))
        << shown(callPage());
    writeFile(run.path() / "calls-page-transcript.txt", shown(page));
    shot("calls-page-transcript");

    enter("naming people");
    ASSERT_TRUE(controls(corvane.pid(), "press", "Name people", "", "Corvane").exitStatus == 0) << shown(page);
    ASSERT_TRUE(waitUntil(
        [&] {
            page = accessibleTree(corvane.pid(), "Corvane");
            return has("dialog", "Who's who");
        },
        10s))
        << shown(page);
    shot("naming-sheet");
    const std::vector<std::pair<std::string, std::string>> naming{{"Person 1", "Priya"}, {"Person 2", "Tomás"}};
    for (const auto& person : naming) {
        const std::string voice = person.first, name = person.second;
        // xdotool types a letter missing from the keyboard map through a key it remaps for the
        // moment, which the program may read before the new map: a field typed wrong is typed anew.
        std::string typed;
        EXPECT_TRUE(waitUntil(
            [&] {
                activate(corvane.pid(), "Corvane");
                if (controls(corvane.pid(), "focus", "Name", voice, "Corvane").exitStatus != 0) return false;
                // Emptied without Ctrl, which is the dictation's hold key.
                display.run("xdotool", {"key", "End"});
                display.run("xdotool", {"key", "--repeat", "12", "BackSpace"});
                display.run("xdotool", {"type", "--delay", "40", name});
                return waitUntil(
                    [&] {
                        typed = controls(corvane.pid(), "text", "Name", voice, "Corvane").out;
                        return typed == name + "\n";
                    },
                    3s);
            },
            30s))
            << voice << " as " << name << ": \"" << typed << "\"";
    }
    shot("naming-sheet-filled");
    ASSERT_TRUE(controls(corvane.pid(), "press", "Save names", "", "Corvane").exitStatus == 0) << shown(page);
    const auto named = [&](const fs::path& file) {
        const std::string text = readFile(file);
        return text.find("Priya") != std::string::npos && text.find("Tomás") != std::string::npos;
    };
    EXPECT_TRUE(waitUntil([&] { return named(*folder / "Transcript.md"); }, 10s))
        << readFile(*folder / "Transcript.md");
    EXPECT_TRUE(waitUntil([&] { return named(*folder / "meeting.json"); }, 10s))
        << readFile(*folder / "meeting.json").substr(0, 2000);
    shot("named");

    enter("quitting");
    // A quit from the session (SIGTERM) after a call ends Corvane cleanly, its exit saves done.
    corvane.signal(SIGTERM);
    const auto quit = corvane.wait(20s);
    EXPECT_EQ(quit, std::optional<int>(0)) << "Corvane did not end cleanly on SIGTERM";
}

}  // namespace
