// The built Corvane reads a recording of a spoken meeting from the command line and has its notes
// written by a real small instruct model, the tests' own model server started once for these tests
// (fixture "notesModel"); and says so in the notes when the model at the set address does not answer.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Support/ChildProcess.hpp"
#include "Support/PlanningScript.hpp"
#include "Support/TestEnvironment.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using namespace planning;
using namespace std::chrono_literals;

// The meeting spoken by flite, each turn padded with a short pause, made once into the build folder.
fs::path spokenMeeting(std::string& why) {
    const fs::path folder = CORVANE_NOTES_SPEECH_FOLDER;
    const fs::path meeting = folder / "meeting.wav";
    if (fs::exists(meeting)) return meeting;
    fs::create_directories(folder);
    std::vector<std::string> parts;
    for (size_t i = 0; i < kTurns.size(); ++i) {
        const fs::path raw = folder / ("turn" + std::to_string(i) + ".raw.wav");
        const fs::path padded = folder / ("turn" + std::to_string(i) + ".wav");
        const auto flite = ChildProcess::run("flite", {"-voice", kTurns[i].first, "-t", kTurns[i].second, "-o", raw});
        const auto sox = ChildProcess::run("sox", {raw, "-r", "16000", "-c", "1", padded, "pad", "0.3", "0.6"});
        if (flite.exitStatus != 0 || sox.exitStatus != 0) {
            why = "the speech could not be made: " + flite.err + sox.err;
            return {};
        }
        parts.push_back(padded);
    }
    parts.push_back((folder / "meeting.part.wav").string());
    const auto joined = ChildProcess::run("sox", parts);
    if (joined.exitStatus != 0) {
        why = "the turns could not be joined: " + joined.err;
        return {};
    }
    fs::rename(folder / "meeting.part.wav", meeting);
    return meeting;
}

std::vector<nlohmann::json> chatRequests(const fs::path& log) {
    std::vector<nlohmann::json> found;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("path", "") == "/v1/chat/completions") found.push_back(entry);
    }
    return found;
}

// A loopback port that nothing listens on.
int deadPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class NotesFromARecording : public IsolatedTest {
protected:
    // Reads the recording with the local model at `address`; the run's output.
    ChildRun replay(const std::string& address) {
        const fs::path defaults = home.root() / ".config/Corvane/defaults.json";
        fs::create_directories(defaults.parent_path());
        writeFile(defaults, nlohmann::json{{"onboarding.completed", true}, {"localModel.address", address}}.dump());
        std::string why;
        const fs::path meeting = spokenMeeting(why);
        EXPECT_FALSE(meeting.empty()) << why;
        return ChildProcess::run(buildBin() / "Corvane", {"--notes-from-recording", meeting.string()},
                                 {.environment = {{"TZ", "UTC"}}, .folder = home.root()}, 30min);
    }

    std::string notesPage() const {
        for (const auto& entry : fs::recursive_directory_iterator(home.root()))
            if (entry.path().filename() == "Notes.md") return readFile(entry.path());
        return {};
    }
};

TEST_F(NotesFromARecording, TheModelAtTheSetAddressWritesThem) {
    const fs::path server = CORVANE_NOTES_MODEL_FOLDER;
    std::string address = readFile(server / "address");
    address.erase(address.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(address.empty()) << "the model server did not start: " << readFile(server / "output.log");
    const size_t before = chatRequests(server / "requests.log").size();

    const auto run = replay(address);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto asked = chatRequests(server / "requests.log");
    ASSERT_GT(asked.size(), before) << "the model was never asked\n" << run.out;
    EXPECT_NE(asked[before]["messages"][1]["content"].get<std::string>().find("TRANSCRIPT START"), std::string::npos);

    const std::string page = notesPage();
    ASSERT_FALSE(page.empty()) << run.out;
    const std::string words = lowered(page);
    const auto named = factsNamed(page);
    const size_t caught = spokenTodosCaught(todoLines(page));
    std::fprintf(stderr,
                 "the notes name %zu of the script's facts and catch %zu of its %zu spoken to-dos; %zu model "
                 "request(s)\n%s\n",
                 named.size(), caught, kSpokenTodos.size(), asked.size() - before, page.c_str());
    EXPECT_GE(named.size(), 2u) << page << "\n" << run.out;
    // The plain to-do question of each part catches what was said to be done, not only a statement.
    EXPECT_GE(caught, 1u) << page << "\n" << run.out;
    // A to-do spoken in the meeting is among the notes' to-dos.
    EXPECT_NE(run.out.find("saved: "), std::string::npos);
    EXPECT_EQ(run.out.find(", 0 to-do(s)"), std::string::npos) << page << "\n" << run.out;
    EXPECT_EQ(words.find("no summary this time"), std::string::npos) << page;
}

TEST_F(NotesFromARecording, AModelThatDoesNotAnswerIsSaidSo) {
    const std::string address = "http://127.0.0.1:" + std::to_string(deadPort());
    const auto run = replay(address);
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const std::string page = notesPage();
    EXPECT_NE(page.find("the local model at " + address + " did not answer."), std::string::npos) << page;
    EXPECT_NE(run.out.find("Notes could not be written: the local model at " + address + " did not answer."),
              std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace corvane::test
