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
#include "Support/TestEnvironment.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Two people taking turns: the launch plan, dates, a price still open and two spoken to-dos.
const std::vector<std::pair<std::string, std::string>> kTurns = {
    {"rms", "Good morning everyone, thank you for joining. Today we look at the launch plan and the budget."},
    {"awb", "Thanks. The build is green since Monday, and the documents are now with the reviewers."},
    {"rms", "Good. The partners confirmed the dates, so the press release can go out next Thursday."},
    {"awb", "I still need the final numbers from the trial before we can decide on the price."},
    {"rms", "Then please send them to the team by Friday, and we can settle the price next week."},
    {"awb", "Will do. There is one risk: the server migration could take longer than we planned."},
    {"rms", "Let us keep an eye on that. If anything blocks you, say so early, the calendar is tight."},
    {"awb", "Agreed. I will write a short summary of the risks and share it before the next meeting."},
};

// The facts of the script, as words a note about them would use.
const std::vector<std::string> kFacts = {"launch",  "budget", "monday", "reviewers", "partners",  "press", "thursday",
                                         "numbers", "trial",  "price",  "friday",    "migration", "risk",  "calendar"};

// The script's two spoken to-dos, each as words of which a to-do line about it holds all of one set.
const std::vector<std::vector<std::vector<std::string>>> kSpokenTodos = {
    {{"numbers", "friday"}, {"send", "team", "friday"}},
    {{"summary", "risk"}, {"risks", "meeting"}},
};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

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

    // How many of the spoken to-dos the page's to-do lines catch.
    static size_t spokenTodosCaught(const std::string& page) {
        const std::string words = lowered(page);
        const auto from = words.find("## to-dos");
        if (from == std::string::npos) return 0;
        const auto to = words.find("\n## ", from + 1);
        std::vector<std::string> lines;
        std::istringstream section(words.substr(from, to == std::string::npos ? std::string::npos : to - from));
        for (std::string line; std::getline(section, line);)
            if (line.rfind("- [", 0) == 0) lines.push_back(line);
        size_t caught = 0;
        for (const auto& todo : kSpokenTodos) {
            const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return std::any_of(todo.begin(), todo.end(), [&](const std::vector<std::string>& set) {
                    return std::all_of(set.begin(), set.end(),
                                       [&](const std::string& word) { return line.find(word) != std::string::npos; });
                });
            });
            caught += found ? 1 : 0;
        }
        return caught;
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
    std::vector<std::string> named;
    for (const auto& fact : kFacts)
        if (words.find(fact) != std::string::npos) named.push_back(fact);
    const size_t caught = spokenTodosCaught(page);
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
