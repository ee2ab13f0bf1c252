/*
 * Runs the tidy-up of dictated text end to end: CleanupService asks a LocalModelServer, which
 * sends HTTP requests to a stub on the loopback interface. A test scripts the stub's answer, calls
 * clean and checks the text that comes back, the chat requests recorded, the last rejection and
 * the log lines. When an answer is missing or turned down, the words as said come back instead.
 * Other tests cover which addresses the server accepts and how its availability follows them,
 * since text is sent only while it is ready.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Dictation/CleanupService.hpp"
#include "Dictation/TranscriptCleanup.hpp"
#include "Platform/LocalModel/LocalModelServer.hpp"
#include "Support/Peers/ModelApiMock.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
const std::string kServerTidyFailed = "Tidying up didn't work, so your words were typed as you said them.";

// The tidy-up over the real network layer against the loopback stand-in of a model server.
class CleanupServiceServerTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        test::ensureApplication();
        l10n::setUp("en");
        ASSERT_TRUE(stub.start(home.root(), {.command = "true", .calls = 1, .models = {"tiny-model"}})) << stub.why();
        server.emplace(network, stub.baseUrl());
        // The server becomes ready only after the stub has answered its probe. Without this wait
        // clean could find no ready model, hand back the text untouched and send nothing.
        ASSERT_TRUE(test::waitUntil([&] { return server->availability().isReady(); })) << server->availability().name();
        service.emplace(*server, false, [this](const std::string& line) { lines.push_back(line); });
    }

    // Turns the callback into a return value by waiting until the text arrives. patience must be
    // longer than the service's own limit when the stub isn't going to answer; if it runs out, the
    // check fails and the result is empty.
    std::string clean(const std::string& text, std::chrono::milliseconds patience = 5s) {
        std::optional<std::string> typed;
        service->clean(text, std::string(TranscriptCleanup::defaultInstructions()),
                       [&](std::string t) { typed = std::move(t); });
        EXPECT_TRUE(test::waitUntil([&] { return typed.has_value(); }, patience));
        return typed.value_or("");
    }

    // The stub records the availability probes as well, so chat requests are picked out by path
    // before a test counts them.
    std::vector<nlohmann::json> chats() const {
        std::vector<nlohmann::json> found;
        for (const auto& r : stub.requests())
            if (r.value("path", "").ends_with("/v1/chat/completions")) found.push_back(r["body"]);
        return found;
    }

    test::ModelApiMock stub;
    QNetworkAccessManager network;
    // Members are destroyed from last to first, so service goes before the server it was given,
    // and the server before its network manager. Keep them in this order.
    std::optional<LocalModelServer> server;
    std::optional<CleanupService> service;
    std::vector<std::string> lines;
};

TEST_F(CleanupServiceServerTest, SixWordsMakeOneRequest) {
    const std::string said = "um so we meet on friday";
    stub.setChatAnswer("So we meet on Friday.");
    EXPECT_EQ(clean(said), "So we meet on Friday.");
    const auto sent = chats();
    ASSERT_EQ(sent.size(), 1u);
    const auto& body = sent[0];
    EXPECT_EQ(body["model"], "tiny-model");
    ASSERT_EQ(body["messages"].size(), 2u);
    EXPECT_EQ(body["messages"][0]["role"], "system");
    EXPECT_EQ(body["messages"][0]["content"], std::string(TranscriptCleanup::defaultInstructions()));
    EXPECT_EQ(body["messages"][1]["role"], "user");
    EXPECT_EQ(body["messages"][1]["content"], "<transcript>\n" + said + "\n</transcript>");
    EXPECT_EQ(body["temperature"], 0);
    EXPECT_EQ(body["top_k"], 1);
    // The text is 23 characters long. Half of that is 11, below the smallest budget, so 64 is
    // asked for.
    EXPECT_EQ(body["max_tokens"], 64);
    EXPECT_EQ(service->lastRejection(), std::nullopt);
}

TEST_F(CleanupServiceServerTest, ALongDictationGetsHalfItsLengthInTokens) {
    std::string said;
    while (said.size() < 240) said += "word ";
    // The filler has five characters, so 48 repeats give exactly 240; the resize keeps that length
    // if the filler changes.
    said.resize(240);
    stub.setChatAnswer(said);
    clean(said);
    const auto sent = chats();
    ASSERT_EQ(sent.size(), 1u);
    // Half of 240 is above the floor of 64, so it is used as it stands.
    EXPECT_EQ(sent[0]["max_tokens"], 120);
}

TEST_F(CleanupServiceServerTest, TheServerNamesTheModelItListed) { EXPECT_EQ(server->modelName(), "tiny-model"); }

TEST_F(CleanupServiceServerTest, FourWordsSendNothing) {
    EXPECT_EQ(clean("meet me on friday"), "meet me on friday");
    EXPECT_TRUE(chats().empty());
}

TEST_F(CleanupServiceServerTest, StubAnswers) {
    // The first two rows differ in who brought the quotes: those the answer added are removed, but
    // they stay when the dictation itself opened with one. In the last two the answer is turned
    // down and the words are typed as said.
    struct Case {
        const char* name;
        std::string said;
        std::string answer;
        std::string typed;
        std::optional<std::string> rejection;
    } cases[] = {
        {"tags and quotes dropped", "we went to the shops today",
         "<transcript>\n\u201CWe went to the shops today.\u201D\n</transcript>", "We went to the shops today.",
         std::nullopt},
        {"quotes kept after a quoted start", "\u201Cwe went to the shops today",
         "\u201CWe went to the shops today.\u201D", "\u201CWe went to the shops today.\u201D", std::nullopt},
        // Eight answer words allow one unsaid word: two is one too many.
        {"one unsaid word too many", "we went to the big shops today", "We went to the big new shops today again",
         "we went to the big shops today", kServerTidyFailed},
        {"empty answer", "we went to the shops today", "", "we went to the shops today", kServerTidyFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub.setChatAnswer(c.answer);
        // clean has to come first, because lastRejection speaks of the latest tidy-up.
        EXPECT_EQ(clean(c.said), c.typed);
        EXPECT_EQ(service->lastRejection(), c.rejection);
    }
}

TEST_F(CleanupServiceServerTest, AHeldRequestFailsAtTheLimit) {
    stub.holdChats();
    const auto started = std::chrono::steady_clock::now();
    const std::string said = "so we should meet on friday";
    // A budget of 64 tokens gives a limit of 16.4 seconds, past the default patience of 5, so this
    // call waits up to 60 and lets the service give up first.
    EXPECT_EQ(clean(said, 60s), said);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The 0.05 seconds of slack allow for a timer that fires slightly early.
    EXPECT_GE(waited, CleanupService::answerLimit(64) - 0.05);
    EXPECT_EQ(lines, (std::vector<std::string>{"  cleanup failed: the local model did not answer in time"}));
    EXPECT_EQ(service->lastRejection(), kServerTidyFailed);
}

TEST_F(CleanupServiceServerTest, AStoppedStubIsNotReadyAndGetsNothing) {
    stub.stop();
    // The spy is attached before the probe so that it can't miss the change; a count of one means
    // the step from ready to not ready is signalled once.
    QSignalSpy changed(&*server, &LocalModel::availabilityChanged);
    server->probe();
    ASSERT_TRUE(test::waitUntil([&] { return !server->availability().isReady(); }));
    EXPECT_EQ(changed.count(), 1);
    const std::string said = "so we should meet on friday";
    EXPECT_EQ(clean(said), said);
    // Not asking isn't a failure: while the model is not ready the words pass through with no
    // rejection and no log line.
    EXPECT_EQ(service->lastRejection(), std::nullopt);
    EXPECT_TRUE(lines.empty());
}

TEST(LocalModelAddress, OnlyThisComputer) {
    // Any 127.x.x.x address, localhost in either case and ::1 count as this computer, over http or
    // https but not ftp. The host is judged whole: 127.0.0.1.example.com begins like a loopback
    // address but is a name that can point anywhere.
    struct Case {
        const char* address;
        bool loopback;
    } cases[] = {
        {"http://127.0.0.1:8080", true}, {"http://127.3.4.5", true},  {"https://localhost:11434", true},
        {"http://LOCALHOST", true},      {"http://[::1]:8080", true}, {"http://192.168.1.10:8080", false},
        {"http://example.com", false},   {"ftp://127.0.0.1", false},  {"http://127.0.0.1.example.com", false},
        {"not an address", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(LocalModelServer::isLoopback(QUrl(QString::fromUtf8(c.address))), c.loopback);
    }
}

TEST_F(CleanupServiceServerTest, AnAddressChangeAsksAgain) {
    server->setAddress(std::nullopt);
    // Clearing the address takes effect at once, without waiting for a reply.
    EXPECT_EQ(server->availability(), ModelAvailability::needsOnDeviceModel());
    // The trailing slash must not end up doubled in the request path: the count below matches
    // /v1/models exactly.
    server->setAddress(stub.baseUrl() + "/");
    EXPECT_FALSE(server->availability().isReady());
    EXPECT_TRUE(test::waitUntil([&] { return server->availability().isReady(); }));
    size_t probes = 0;
    for (const auto& r : stub.requests())
        if (r.value("path", "") == "/v1/models") ++probes;
    // One probe comes from SetUp and one from the new address; clearing the address sent none.
    EXPECT_EQ(probes, 2u);
}

TEST_F(CleanupServiceServerTest, AStoredAddressOfStrayTextIsNeverAsked) {
    ASSERT_TRUE(test::waitUntil([&] { return server->availability().isReady(); }));
    // Taken once the first probe is answered, so any later request would show as a higher count.
    const size_t before = stub.requests().size();
    // The host is still loopback, but with 10 KiB of path the address is turned down, with the
    // same reason as one on another computer.
    server->setAddress(stub.baseUrl() + "/" + std::string(10 * 1024, 'a'));
    EXPECT_EQ(server->availability(), ModelAvailability::unknown("the local model's address is not on this computer"));
    std::optional<LocalModel::Answer> answer;
    // respond calls back even when it can't ask, so the caller gets a Failure instead of waiting
    // for ever.
    server->respond("i", "p", {}, [&](LocalModel::Answer a) { answer = std::move(a); });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<LocalModel::Failure>(*answer));
    EXPECT_EQ(stub.requests().size(), before);
}

TEST(LocalModelAvailability, WithoutAnAddressOrElsewhereNothingIsAsked) {
    test::ensureApplication();
    QNetworkAccessManager network;
    LocalModelServer none(network, std::nullopt);
    EXPECT_EQ(none.availability(), ModelAvailability::needsOnDeviceModel());
    LocalModelServer elsewhere(network, std::string("http://192.0.2.1:8080"));
    EXPECT_EQ(elsewhere.availability(),
              ModelAvailability::unknown("the local model's address is not on this computer"));
    std::optional<LocalModel::Answer> answer;
    elsewhere.respond("i", "p", {}, [&](LocalModel::Answer a) { answer = std::move(a); });
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<LocalModel::Failure>(*answer));
}

}  // namespace
}  // namespace corvane
