#include <gtest/gtest.h>

#include <fstream>

#include "Foundation/Locations.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/Speech/Whisper/Choice/WhisperModelChoice.hpp"
#include "Platform/Speech/Whisper/Files/WhisperFolderCheck.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/HubModel.hpp"
#include "Support/LibriVox.hpp"
#include "Support/SpokenWords.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/WhisperFolders/SmallWhisperFolder.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The application reads a LibriVox clip with the tiny Whisper model installed as the installer
// leaves one: the hub's files in the state folder's models, with their manifest, and chosen.
TEST(WhisperRecordingTest, ARecordingIsHeardWithTheInstalledModel) {
    const std::vector<std::string> files = {"config.json",   "generation_config.json", "model.safetensors",
                                            "vocab.json",    "added_tokens.json",      "merges.txt",
                                            "tokenizer.json"};
    const auto hub = test::fetchHubModel("openai/whisper-tiny", files);
    ASSERT_TRUE(hub) << hub.why;
    test::TemporaryHome home;
    const auto folder = WhisperModelChoice::installedFolder(locations::stateFolder(), "openai/whisper-tiny");
    fs::create_directories(folder);
    nlohmann::json listed = nlohmann::json::object();
    for (const auto& name : files) {
        fs::copy_file(hub.file(name), folder / name);
        listed[name] = fs::file_size(folder / name);
    }
    std::ofstream(folder / WhisperModelChoice::kManifest) << nlohmann::json{{"files", listed}}.dump();
    {
        DefaultsStore defaults(DefaultsStore::standardFile());
        defaults.set(WhisperModelChoice::kModelKey, "openai/whisper-tiny");
    }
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

}  // namespace
}  // namespace corvane
