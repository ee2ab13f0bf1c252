// The one HTTPS request against a loopback stand-in of the service, trusted through a throw-away
// authority that only this client is given.
#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <fstream>
#include <nlohmann/json.hpp>

#include "CallNotes/CallNotesPrompts.hpp"
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesTransport.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane::test {
namespace {

namespace fs = std::filesystem;
using Reply = OnlineNotes::Reply;

// One set of keys serves the whole suite, while each test starts its own server process with its
// own request file, so requests() holds only what that test sent.
class OnlineNotesTransportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys = new TemporaryFolder();
        const auto at = [](const char* name) { return (keys->path() / name).string(); };
        { std::ofstream(at("server.ext")) << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"; }
        // The order matters. The first step makes the authority, the second the server's key and
        // signing request, and the third signs that request with the authority's key. The third
        // also reads server.ext, whose stream is closed by the braces above before openssl starts.
        const std::vector<std::vector<std::string>> steps = {
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days",
             "2", "-subj", "/CN=Corvane throw-away test authority"},
            {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", at("server.key"), "-out", at("server.csr"), "-subj",
             "/CN=127.0.0.1"},
            {"x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"), "-CAcreateserial",
             "-out", at("server.pem"), "-days", "2", "-extfile", at("server.ext")},
        };
        for (const auto& step : steps) {
            const auto run = ChildProcess::run("openssl", step, {}, std::chrono::seconds(60));
            // Later steps read the files of earlier ones, so set-up stops at the first failure and
            // shows what openssl said.
            ASSERT_EQ(run.exitStatus, 0) << run.err;
        }
    }
    static void TearDownTestSuite() {
        delete keys;
        // Null again, so that SetUp's check would catch a test running without keys.
        keys = nullptr;
    }

    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(keys);
        record = folder.path() / "requests.jsonl";
        ChildOptions options;
        options.reportFd = 3;
        options.errors = ChildOutput::inherit;
        stub = ChildProcess::start("python3",
                                   {NOTES_STUB, (keys->path() / "server.pem").string(),
                                    (keys->path() / "server.key").string(), record.string()},
                                   options);
        // The port is not known beforehand: the server reports it as one line, and base cannot be
        // built until that line has come.
        const auto port = stub.readLine(std::chrono::seconds(20));
        ASSERT_TRUE(port) << "the notes stand-in did not start";
        base = "https://127.0.0.1:" + *port;
    }

    // Holds the authority's certificate and not the server's own, so the server is accepted only
    // through the signature made in the suite's set-up.
    static QList<QSslCertificate> authority() {
        return QSslCertificate::fromPath(QString::fromStdString((keys->path() / "ca.pem").string()));
    }

    // Turns the callback into a return value by running the event loop until the reply arrives.
    // After 30 seconds without one it records a failure and returns empty, which equals no Reply,
    // so the caller's comparison fails as well.
    std::optional<Reply> send(const OnlineNotesTransport& transport, const std::string& endpoint) {
        std::optional<Reply> got;
        transport.send(prompt, endpoint, "tok-123", [&](Reply reply) { got = std::move(reply); });
        EXPECT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(30)));
        return got;
    }

    // Reads the file anew on each call, one JSON object per line. A file that does not exist reads
    // as no requests, so the tests that expect silence do not depend on the server having created
    // it.
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> made;
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) made.push_back(nlohmann::json::parse(line));
        return made;
    }

    static inline TemporaryFolder* keys = nullptr;
    const std::string prompt = "TRANSCRIPT START\n[S1 00:00 You] hello";
    // Declared before stub, so the process object is destroyed before the folder that holds its
    // request file.
    TemporaryFolder folder;
    fs::path record;
    ChildProcess stub;
    std::string base;
};

TEST_F(OnlineNotesTransportTest, EachAnswerBecomesItsReply) {
    QNetworkAccessManager access;
    const OnlineNotesTransport transport(access, authority());
    struct Case {
        const char* path;
        Reply reply;
    };
    // /notes has to stay first, because the checks on the request body below look at the first
    // recorded request.
    const std::vector<Case> cases = {
        {"/notes", Reply{Reply::Notes{R"({"summary":"We met."})", "stub-model"}}},
        {"/fail", Reply{Reply::Unavailable{}}},
        {"/token", Reply{Reply::BadToken{}}},
        {"/big", Reply{Reply::TooLarge{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(send(transport, base + c.path), c.reply);
    }
    const auto asked = requests();
    // Four sends gave exactly four requests, so a failed, refused or oversized answer is not
    // followed by a second try.
    ASSERT_EQ(asked.size(), cases.size());
    const auto& first = asked.front();
    EXPECT_EQ(first["type"], "application/json");
    // Null here means the request carried no cookie header.
    EXPECT_TRUE(first["cookie"].is_null());
    const std::string body = first["body"];
    // The body as the shared writer makes it, compact with its keys sorted; the credential is in
    // the body only.
    EXPECT_EQ(body, OnlineNotes::requestBody("tok-123", CallNotesPrompts::cloudTopicsInstructions(), prompt,
                                             std::string(OnlineNotes::topicsShape)));
    // A raw line break followed by spaces would be the mark of indented JSON. The prompt's own
    // line break cannot cause a match, since JSON writes it escaped.
    EXPECT_EQ(body.find("\n  "), std::string::npos);
    const auto parsed = nlohmann::json::parse(body);
    // nlohmann's default object sorts its keys while parsing, so this list proves which keys are
    // present but not their order in the text. The check on the raw start of the body, further
    // down, covers the order.
    std::vector<std::string> keysSeen;
    for (const auto& [key, value] : parsed.items()) keysSeen.push_back(key);
    EXPECT_EQ(keysSeen, (std::vector<std::string>{"instructions", "prompt", "shape", "token"}));
    EXPECT_EQ(parsed["token"], "tok-123");
    EXPECT_EQ(parsed["shape"], "topics");
    EXPECT_EQ(body.rfind(R"({"instructions":)", 0), 0u);
}

TEST_F(OnlineNotesTransportTest, ARedirectIsNotFollowed) {
    QNetworkAccessManager access;
    const OnlineNotesTransport transport(access, authority());
    EXPECT_EQ(send(transport, base + "/moved"), (Reply{Reply::Unavailable{}}));
    const auto asked = requests();
    // Following the redirect would have shown up as a second request, and the body with the token
    // would have gone to an address the caller did not name.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["path"], "/moved");
}

TEST_F(OnlineNotesTransportTest, AnUntrustedServerIsNeverTold) {
    QNetworkAccessManager access;
    const OnlineNotesTransport transport(access);  // the system's authorities only
    EXPECT_EQ(send(transport, base + "/notes"), (Reply{Reply::Unavailable{}}));
    // The handshake fails before any of the request is written. An empty record shows that neither
    // the prompt nor the token got as far as the server.
    EXPECT_TRUE(requests().empty());
}

TEST_F(OnlineNotesTransportTest, OnlyHttpsIsAsked) {
    QNetworkAccessManager access;
    const OnlineNotesTransport transport(access, authority());
    for (const auto& endpoint : {"http://127.0.0.1:" + base.substr(base.rfind(':') + 1) + "/notes",
                                 std::string("ftp://127.0.0.1/notes"), std::string("notes"), std::string("")}) {
        SCOPED_TRACE(endpoint);
        EXPECT_EQ(send(transport, endpoint), (Reply{Reply::Unavailable{}}));
    }
    EXPECT_TRUE(requests().empty());
}

// The transport first translates Qt's error and OnlineNotes::neverLeft then judges the result, so
// the two are tested together. The distinction matters to the caller: a reply of Offline ends as a
// local attempt with the reason offline, one of Unavailable as a failed attempt. Timeouts,
// refusals, cancellations and failed handshakes do not count as offline.
TEST(OnlineNotesTransportErrors, OnlyTheNeverLeftOnesAreOffline) {
    const std::vector<std::pair<QNetworkReply::NetworkError, bool>> cases = {
        {QNetworkReply::HostNotFoundError, true},
        {QNetworkReply::NetworkSessionFailedError, true},
        {QNetworkReply::BackgroundRequestNotAllowedError, true},
        {QNetworkReply::TimeoutError, false},
        {QNetworkReply::ConnectionRefusedError, false},
        {QNetworkReply::OperationCanceledError, false},
        {QNetworkReply::SslHandshakeFailedError, false},
    };
    for (const auto& [error, offline] : cases) {
        SCOPED_TRACE(int(error));
        EXPECT_EQ(OnlineNotes::neverLeft(OnlineNotesTransport::neverLeft(error)), offline);
    }
}

TEST(OnlineNotesTransportErrors, AHostNotFoundNeverLeft) {
    ensureApplication();
    QNetworkAccessManager access;
    const OnlineNotesTransport transport(access);
    std::optional<Reply> got;
    // Names under .invalid are reserved and do not resolve, so the lookup itself fails and no
    // connection is opened. That is the HostNotFoundError case from the table above, taken through
    // a real request.
    transport.send("prompt", "https://no-such-host.invalid/notes", "tok", [&](Reply reply) { got = reply; });
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(got, (Reply{Reply::Offline{}}));
}

}  // namespace
}  // namespace corvane::test
