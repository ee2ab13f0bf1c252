/*
 * Checks how one launch passes its request to a listening program over a local socket.
 * LaunchRequest picks the corvane links out of the arguments and turns them into one JSON line and
 * back, and a request without links means a reopen. LinkHandOver sends that line and waits for the
 * answer, while the listener handles it in the event loop of the thread that called it. The socket
 * tests therefore put the blocking side on another thread and keep the loop running on their own.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <future>
#include <thread>

#include "CorvaneApp/Shell/LinkHandOver.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

using test::IsolatedTest;
using Links = std::vector<std::string>;

TEST(LaunchRequestTest, TakesTheCorvaneLinksAmongTheArguments) {
    struct Case {
        std::vector<std::string> arguments;
        Links links;
    };
    // The scheme is matched without regard to case, but a link keeps its spelling and its place:
    // "CORVANE:open" comes out unchanged and ahead of "corvane:x".
    const Case cases[] = {
        {{}, {}},
        {{"--settings"}, {}},
        {{"corvane://this-mac-is-mine?mark=abc"}, {"corvane://this-mac-is-mine?mark=abc"}},
        {{"--demo", "CORVANE:open", "https://example.com", "corvane:x"}, {"CORVANE:open", "corvane:x"}},
        {{"corvane"}, {}},                            // no scheme separator
        {{"xcorvane:a"}, {}},                         // another scheme
        {{std::string("corvane:a\nb")}, {}},          // control characters are never a link
        {{"corvane:" + std::string(5000, 'a')}, {}},  // too long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front().substr(0, 30));
        auto request = LaunchRequest::fromArguments(c.arguments);
        EXPECT_EQ(request.links, c.links);
        EXPECT_EQ(request.isReopen(), c.links.empty());
    }
    // Surplus links among the arguments are cut off at the limit and the rest still go through.
    // The decoder is stricter and refuses a line with too many.
    std::vector<std::string> many(40, "corvane:x");
    EXPECT_EQ(LaunchRequest::fromArguments(many).links.size(), LaunchRequest::kMaxLinks);
}

TEST(LaunchRequestTest, EncodesOneJsonLineAndDecodesItBack) {
    LaunchRequest request{{"corvane://this-mac-is-mine?mark=a/b", "corvane:\u00e9"}};
    std::string line = request.encode();
    // This has to stop the test, because calling back() on an empty string is undefined.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\n');
    // The first newline is also the last character, so a reader can take a newline as the end of
    // the request. decode is given the line without it.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(LaunchRequest::decode(std::string_view(line).substr(0, line.size() - 1)), request);
    EXPECT_EQ(LaunchRequest{}.encode(), "{\"links\":[]}\n");
    EXPECT_EQ(LaunchRequest::decode("{\"links\":[]}"), LaunchRequest{});
}

TEST(LaunchRequestTest, RefusesLinesOfAnyOtherForm) {
    const char* lines[] = {
        "",
        "[]",
        "{}",
        "{\"links\":\"corvane:x\"}",
        "{\"links\":[1]}",
        "{\"links\":[\"https://x\"]}",
        "{\"links\":[\"corvane:a\\u0007\"]}",
        "{\"links\":[\"corvane:x\"]",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(LaunchRequest::decode(line), std::nullopt);
    }
    std::string tooMany = "{\"links\":[";
    for (int i = 0; i < 17; ++i) tooMany += std::string(i ? "," : "") + "\"corvane:x\"";
    tooMany += "]}";
    EXPECT_EQ(LaunchRequest::decode(tooMany), std::nullopt);
}

class LinkHandOverTest : public IsolatedTest {
protected:
    void SetUp() override { test::ensureApplication(); }

    std::filesystem::path socketPath() const { return home.root() / "support" / "bridge-launch.sock"; }

    // Sends from another thread (the sender blocks) while this thread runs the listener's loop.
    bool sendAndServe(const LaunchRequest& request, int timeoutMs = 3000) {
        auto sent =
            std::async(std::launch::async, [&] { return LinkHandOver::send(socketPath(), request, timeoutMs); });
        // The wait outlasts the sender's own time-out, 5000 ms against 3000 by default, so that
        // the loop still runs while the sender can be waiting. get() then joins the thread before
        // the captured references go away.
        test::waitUntil([&] { return test::isReady(sent); }, std::chrono::milliseconds(timeoutMs + 2000));
        return sent.get();
    }
};

TEST_F(LinkHandOverTest, PathLiesBesideTheBridgeSocketPerMode) {
    EXPECT_EQ(LinkHandOver::pathFor("/run/x/bridge.sock"), std::filesystem::path("/run/x/bridge-launch.sock"));
    EXPECT_EQ(LinkHandOver::pathFor("/run/x/bridge-demo.sock"),
              std::filesystem::path("/run/x/bridge-demo-launch.sock"));
}

TEST_F(LinkHandOverTest, DeliversAReopenAndLinksAndConfirmsThem) {
    LinkHandOver server;
    std::vector<LaunchRequest> received;
    ASSERT_TRUE(server.listen(socketPath(), [&](const LaunchRequest& request) { received.push_back(request); }));
    // The test never creates this folder; listen does, and only its owner may enter it, which
    // keeps other users from the socket.
    EXPECT_EQ(test::modeOf(socketPath().parent_path()), 0700u);

    EXPECT_TRUE(sendAndServe(LaunchRequest{}));
    EXPECT_TRUE(sendAndServe(LaunchRequest{{"corvane://this-mac-is-mine?mark=m"}}));
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 2; }));
    EXPECT_TRUE(received[0].isReopen());
    EXPECT_EQ(received[1].links, (Links{"corvane://this-mac-is-mine?mark=m"}));

    server.close();
    EXPECT_FALSE(std::filesystem::exists(socketPath()));
}

// With nobody at the socket the send answers at once instead of waiting out its time-out: given two
// minutes, it answers within the wait a test gives a quick event on this machine.
TEST_F(LinkHandOverTest, NobodyListeningAnswersFalseQuickly) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(LinkHandOver::send(socketPath(), LaunchRequest{}, 120'000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, test::patience(std::chrono::seconds(5)));
}

TEST_F(LinkHandOverTest, ReplacesALeftOverSocketButNothingElse) {
    std::filesystem::create_directories(socketPath().parent_path());
    // A socket left behind by a run that crashed.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the last zero of the cleared structure, so
    // the path stays terminated.
    std::strncpy(address.sun_path, socketPath().c_str(), sizeof address.sun_path - 1);
    // bind creates the socket's file and closing the descriptor does not remove it, which leaves
    // just what a crashed run would.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    LinkHandOver server;
    EXPECT_TRUE(server.listen(socketPath(), [](const LaunchRequest&) {}));
    server.close();

    // An ordinary file now lies at the same path. Listening must fail and leave its content as it
    // was.
    test::writeFile(socketPath(), "a file of the person's");
    LinkHandOver other;
    EXPECT_FALSE(other.listen(socketPath(), [](const LaunchRequest&) {}));
    EXPECT_EQ(test::readFile(socketPath()), "a file of the person's");
}

TEST_F(LinkHandOverTest, AnswersNoToAMalformedRequestAndDropsAnOversizedOne) {
    LinkHandOver server;
    int handled = 0;
    ASSERT_TRUE(server.listen(socketPath(), [&](const LaunchRequest&) { ++handled; }));

    // Writes raw bytes to the socket, because LinkHandOver::send takes only a LaunchRequest and
    // could not produce these lines.
    auto talk = [&](QByteArray bytes) {
        auto reply = std::async(std::launch::async, [&, bytes] {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(socketPath().string()));
            if (!socket.waitForConnected(2000)) return QByteArray("not connected");
            socket.write(bytes);
            socket.waitForBytesWritten(2000);
            QByteArray answer;
            while (socket.waitForReadyRead(3000)) answer += socket.readAll();
            return answer;
        });
        // Connecting, writing and one silent read may take 2, 2 and 3 seconds, 7 in all, so 8
        // covers them.
        test::waitUntil([&] { return test::isReady(reply); }, std::chrono::seconds(8));
        return reply.get();
    };
    EXPECT_EQ(talk("{\"links\":[\"https://x\"]}\n"), QByteArray("no\n"));
    // There is no newline within the limit, so the listener ends the exchange without a reply. A
    // failed connection would read "not connected" and not pass for this.
    EXPECT_EQ(talk(QByteArray(LinkHandOver::kMaxLineBytes + 10, 'a')), QByteArray());
    EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace corvane
