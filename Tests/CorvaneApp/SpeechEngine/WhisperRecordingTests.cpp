#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Foundation/Locations.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Speech/Whisper/Choice/WhisperModelChoice.hpp"
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HubModel.hpp"
#include "Support/LibriVox.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Installs the tiny Whisper model in the temporary home as the installer leaves one: the hub's
// files in the state folder's models, with their manifest, and chosen.
void installTinyModel() {
    const std::vector<std::string> files = {"config.json",   "generation_config.json", "model.safetensors",
                                            "vocab.json",    "added_tokens.json",      "merges.txt",
                                            "tokenizer.json"};
    const auto hub = test::fetchHubModel("openai/whisper-tiny", files);
    ASSERT_TRUE(hub) << hub.why;
    const auto folder = WhisperModelChoice::installedFolder(locations::stateFolder(), "openai/whisper-tiny");
    fs::create_directories(folder);
    nlohmann::json listed = nlohmann::json::object();
    for (const auto& name : files) {
        fs::copy_file(hub.file(name), folder / name);
        listed[name] = fs::file_size(folder / name);
    }
    std::ofstream(folder / WhisperModelChoice::kManifest) << nlohmann::json{{"files", listed}}.dump();
    DefaultsStore defaults(DefaultsStore::standardFile());
    defaults.set(WhisperModelChoice::kModelKey, "openai/whisper-tiny");
}

// The application reads a LibriVox clip with the tiny Whisper model installed.
TEST(WhisperRecordingTest, ARecordingIsHeardWithTheInstalledModel) {
    test::TemporaryHome home;
    installTinyModel();
    if (HasFatalFailure()) return;
    const fs::path clip = test::libriVoxFolder() / "sense_and_sensibility_01_austen_64kb-0920.wav";
    fs::copy_file(clip, home.root() / "reading.wav");

    test::ChildOptions options;
    options.folder = home.root();
    auto run = test::ChildProcess::run(
        test::buildBin() / "Corvane",
        {"--notes-from-recording", "reading.wav", "--speed", "4", "--started", "2025-03-14T09:30:00Z"}, options,
        std::chrono::seconds(180));
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto meetings = home.root() / "Corvane" / "Meetings";
    ASSERT_TRUE(fs::exists(meetings)) << run.out;
    const auto record = test::readFile((*fs::directory_iterator(meetings)).path() / "meeting.json");
    // Nearly every word said is in the transcript, "than he was" among them (which PocketSphinx
    // hears as "many watts").
    const auto heard = test::spokenWords(record);
    const auto said = test::spokenWords(
        "had he married a more amiable woman he might have been made still more "
        "respectable than he was");
    EXPECT_GE(test::commonInOrder(said, heard), said.size() - 2) << record;
    EXPECT_NE(record.find("respectable than he was"), std::string::npos) << record;
}

// A chosen folder whose model cannot hear: one whose files pass every check but whose network is
// far too small for any speech (two positions), which fails in its worker, and one the choice
// refuses, a tensor missing. Each recording is heard by PocketSphinx, and the record, the transcript
// and the command line say so and why.
TEST(WhisperRecordingTest, AChosenModelThatCannotHearIsStoodInForByPocketSphinx) {
    struct Case {
        const char* name;
        bool passesTheCheck;
    };
    for (const auto& c : std::vector<Case>{{"fails in its worker", true}, {"refused by the choice", false}}) {
        SCOPED_TRACE(c.name);
        test::TemporaryHome home;
        const auto folder = home.root() / "my-model";
        fs::create_directories(folder);
        test::writeSmallWhisperFolder(folder);
        if (!c.passesTheCheck) {
            auto shapes = whisperTensorShapes(test::smallWhisperNetwork());
            shapes.erase("model.decoder.layer_norm.weight");
            test::writeText(folder / "model.safetensors", test::safetensorsOf(shapes));
        }
        ASSERT_EQ(WhisperModelChoice::problemWith(folder).has_value(), !c.passesTheCheck);
        {
            DefaultsStore defaults(DefaultsStore::standardFile());
            defaults.set(WhisperModelChoice::kFolderKey, folder.string());
        }
        const auto wav = home.root() / "talk.wav";
        auto flite = test::ChildProcess::run(
            "flite",
            {"-voice", "rms", "-t", "Good morning everyone. The weekly numbers look good.", "-o", wav.string()});
        ASSERT_EQ(flite.exitStatus, 0) << flite.err;
        test::ChildOptions options;
        options.folder = home.root();
        auto run = test::ChildProcess::run(
            test::buildBin() / "Corvane",
            {"--notes-from-recording", "talk.wav", "--speed", "8", "--started", "2025-03-14T09:30:00Z"}, options,
            std::chrono::seconds(180));
        ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("  heard with: PocketSphinx, as Whisper (my-model) could not be read: "),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("  The chosen speech model, Whisper (my-model), could not be read ("), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("), so PocketSphinx heard the words instead.\n"), std::string::npos) << run.out;
        const auto meetings = home.root() / "Corvane" / "Meetings";
        ASSERT_TRUE(fs::exists(meetings)) << run.out;
        const auto call = (*fs::directory_iterator(meetings)).path();
        const auto record = MeetingRecord::decoded(test::readFile(call / "meeting.json"));
        ASSERT_TRUE(record);
        std::string said;
        for (const auto& line : record->segments) said += line.text + " ";
        EXPECT_NE(said.find("weekly numbers"), std::string::npos) << said;
        ASSERT_TRUE(record->heardBy);
        EXPECT_EQ(record->heardBy->engine, "PocketSphinx");
        ASSERT_TRUE(record->heardBy->fallBack);
        EXPECT_EQ(record->heardBy->fallBack->engine, "Whisper");
        EXPECT_EQ(record->heardBy->fallBack->model, "my-model");
        // The reason in one line, without a library's backtrace.
        const auto& reason = record->heardBy->fallBack->reason;
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        if (!c.passesTheCheck) {
            EXPECT_NE(reason.find("model.decoder.layer_norm.weight"), std::string::npos) << reason;
        }
        const auto transcript = test::readFile(call / "Transcript.md");
        EXPECT_NE(transcript.find("\n\nHeard with PocketSphinx: the chosen speech model, Whisper (my-model), could not "
                                  "be read ("),
                  std::string::npos)
            << transcript;
    }
}

// The processes below `root` (its children, theirs…) whose name starts with `name`.
std::vector<pid_t> descendantsNamed(pid_t root, const std::string& name) {
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const auto file = entry.path().filename().string();
        if (file.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid …": the name may hold spaces and brackets, so it ends at the last ')'.
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        const auto pid = static_cast<pid_t>(std::stol(file));
        parents[pid] = parent;
        names[pid] = line.substr(open + 1, close - open - 1);
    }
    std::vector<pid_t> found;
    for (const auto& [pid, parent] : parents) {
        bool below = false;
        for (pid_t up = parent; up > 1 && !below; up = parents.count(up) ? parents[up] : 0) below = up == root;
        if (below && names[pid].rfind(name, 0) == 0) found.push_back(pid);
    }
    return found;
}

// The worker hearing a recording is killed while it decodes, after the first lines came: the
// lines after it keep coming from a worker started anew, the record and the transcript name the
// stretch that was not heard, and the command line says so and fails.
TEST(WhisperRecordingTest, AWorkerKilledWhileItDecodesLeavesANamedGapAndAFailingStatus) {
    test::TemporaryHome home;
    installTinyModel();
    if (HasFatalFailure()) return;
    // Sentences with pauses between them long enough to end each utterance.
    const std::vector<std::string> sentences = {
        "Good morning everyone, thank you for coming today.",
        "The weekly numbers look good and sales are up again.",
        "We shipped the new version of the app on Monday.",
        "The support team answered every question within a day.",
        "Next week we will plan the budget for the summer.",
        "Please send me your ideas before Friday afternoon.",
        "The office will be closed on the first of the month.",
        "That is all for today, see you next week.",
    };
    std::vector<std::string> joined;
    const auto pause = home.root() / "pause.wav";
    auto made = test::ChildProcess::run(
        "sox", {"-n", "-r", "16000", "-c", "1", "-b", "16", pause.string(), "trim", "0", "1.5"});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    for (size_t i = 0; i < sentences.size(); ++i) {
        const auto wav = home.root() / ("sentence-" + std::to_string(i) + ".wav");
        auto flite = test::ChildProcess::run("flite", {"-voice", "rms", "-t", sentences[i], "-o", wav.string()});
        ASSERT_EQ(flite.exitStatus, 0) << flite.err;
        joined.push_back(wav.string());
        joined.push_back(pause.string());
    }
    joined.push_back((home.root() / "meeting.wav").string());
    made = test::ChildProcess::run("sox", joined);
    ASSERT_EQ(made.exitStatus, 0) << made.err;

    test::ChildOptions options;
    options.folder = home.root();
    auto reading = test::ChildProcess::start(
        test::buildBin() / "Corvane",
        {"--notes-from-recording", "meeting.wav", "--speed", "16", "--started", "2025-03-14T09:30:00Z"}, options);
    // Each time a line is in, the player is ahead of the engine and its worker decodes the next
    // utterance: killed now, that one is lost. A kill that came between two requests loses none,
    // and the next line, heard whole, calls for another.
    const std::string line = "  heard 0:";
    const std::string gapLine = "  not heard from 0:";
    const auto linesIn = [&] {
        size_t seen = 0;
        const auto& out = reading.output();
        for (auto at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++seen;
        return seen;
    };
    size_t lines = 0;
    size_t heardBefore = std::string::npos;
    std::set<pid_t> killed;
    while (killed.size() < 4) {
        ASSERT_TRUE(test::waitUntil(
            [&] {
                return linesIn() > lines || reading.output().find(gapLine) != std::string::npos || !reading.running();
            },
            std::chrono::seconds(120)))
            << reading.output() << reading.errors();
        heardBefore = reading.output().find(gapLine);
        if (heardBefore != std::string::npos || !reading.running()) break;
        lines = linesIn();
        for (const auto pid : descendantsNamed(reading.pid(), "corvane-whisper"))
            if (!killed.count(pid) && ::kill(pid, SIGKILL) == 0) killed.insert(pid);
    }
    ASSERT_FALSE(killed.empty()) << reading.output();
    ASSERT_NE(heardBefore, std::string::npos) << reading.output();
    auto run = reading.finish(std::chrono::seconds(180));
    EXPECT_EQ(run.exitStatus, 1) << run.out << run.err;
    // Lines kept coming after the kill, and the ending names what was not heard.
    const auto after = run.out.substr(std::min(heardBefore, run.out.size()));
    EXPECT_NE(after.find("  heard 0:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("was not heard, so the notes miss what was said there: not heard from 0:"),
              std::string::npos)
        << run.out;

    const auto meetings = home.root() / "Corvane" / "Meetings";
    ASSERT_TRUE(fs::exists(meetings)) << run.out;
    const auto folder = (*fs::directory_iterator(meetings)).path();
    const auto record = MeetingRecord::decoded(test::readFile(folder / "meeting.json"));
    ASSERT_TRUE(record) << test::readFile(folder / "meeting.json");
    ASSERT_FALSE(record->unheard.empty()) << test::readFile(folder / "meeting.json");
    const auto& gap = record->unheard.front();
    EXPECT_LT(gap.start, gap.end);
    // Lines on both sides of the gap: the ones before the kill, and the ones a new worker heard.
    ASSERT_FALSE(record->segments.empty());
    EXPECT_LT(record->segments.front().start, gap.start);
    EXPECT_GT(record->segments.back().start, gap.end) << test::readFile(folder / "meeting.json");
    const auto transcript = test::readFile(folder / "Transcript.md");
    EXPECT_NE(transcript.find(": not heard from " + MeetingFiles::clock(gap.start)), std::string::npos) << transcript;
}

}  // namespace
}  // namespace corvane
