#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <nlohmann/json.hpp>

#include "CorvaneApp/Diagnostics/CrashReports/CrashClientEngine.hpp"
#include "CorvaneApp/Diagnostics/CrashReports/CrashReporterController.hpp"
#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "CrashReports/CrashReportScrubber.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Platform/CrashHandler/CrashHandler.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

class FakeClient final : public CrashClient {
public:
    void start(const std::string& address) override { calls.push_back("start " + address); }
    void stop() override { calls.push_back("stop"); }
    std::vector<std::string> calls;
};

class CrashReporterTest : public ::testing::Test {
protected:
    void SetUp() override { test::ensureApplication(); }
    std::unique_ptr<CrashReporterController> make(std::optional<std::string> address = "https://k@reports.test/1") {
        return std::make_unique<CrashReporterController>(std::move(address), defaults, client,
                                                         CleanExitMarker(home.root() / "support/running"));
    }
    test::TemporaryHome home;
    DefaultsStore defaults{home.root() / "defaults.json"};
    FakeClient client;
};

TEST_F(CrashReporterTest, AnUncleanEndRaisesTheQuestionOnce) {
    make()->launch();  // no marker yet: a first run is clean
    EXPECT_FALSE(defaults.contains(CrashReporter::questionWaitingKey));
    auto next = make();
    next->launch();
    EXPECT_TRUE(next->hasQuestionWaiting()) << "the last run never ended its marker";
    next->setEnabled(true);
    EXPECT_FALSE(defaults.contains(CrashReporter::questionWaitingKey));
    EXPECT_EQ(client.calls, std::vector<std::string>{"start https://k@reports.test/1"});
    next->setEnabled(true);
    EXPECT_EQ(client.calls.size(), 1u) << "the same value changes nothing";
    next->setEnabled(false);
    EXPECT_EQ(client.calls.back(), "stop");
    next->endRun();
    auto clean = make();
    clean->launch();
    EXPECT_FALSE(clean->hasQuestionWaiting());
}

TEST_F(CrashReporterTest, ConsentBeforeLaunchStartsOnlyAtLaunch) {
    defaults.set(CrashReporter::enabledKey, true);
    auto reporter = make();
    EXPECT_TRUE(client.calls.empty());
    reporter->launch();
    reporter->launch();
    EXPECT_EQ(client.calls.size(), 1u);
}

TEST_F(CrashReporterTest, WithoutAnAddressTheAnswerIsKeptAndNothingRuns) {
    auto reporter = make(std::nullopt);
    reporter->launch();
    reporter->setEnabled(true);
    EXPECT_FALSE(reporter->isAvailable());
    EXPECT_TRUE(client.calls.empty());
    EXPECT_FALSE(std::filesystem::exists(home.root() / "support/running"));
    EXPECT_EQ(defaults.value(CrashReporter::enabledKey), nlohmann::json(true));
    EXPECT_TRUE(make(std::nullopt)->isEnabled());
    reporter->setEnabled(false);
    EXPECT_EQ(defaults.value(CrashReporter::enabledKey), nlohmann::json(false));
    EXPECT_TRUE(client.calls.empty());
}

// A loopback collector: answers each POST with the next status of its list and keeps what came.
class Collector {
public:
    struct Request {
        std::string head;
        std::string body;
    };
    explicit Collector(std::vector<int> statuses) : statuses_(std::move(statuses)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<std::string>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll().toStdString();
                    const auto end = buffer->find("\r\n\r\n");
                    if (end == std::string::npos) return;
                    std::string head = buffer->substr(0, end);
                    std::size_t length = 0;
                    std::string lower = head;
                    for (auto& c : lower) c = char(std::tolower(c));
                    if (auto at = lower.find("content-length:"); at != std::string::npos)
                        length = std::stoul(head.substr(at + 15));
                    if (buffer->size() < end + 4 + length) return;
                    requests.push_back({head, buffer->substr(end + 4, length)});
                    const int status = statuses_.empty() ? 200 : statuses_.front();
                    if (!statuses_.empty()) statuses_.erase(statuses_.begin());
                    socket->write(QByteArray::fromStdString("HTTP/1.1 " + std::to_string(status) +
                                                            " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"));
                    socket->disconnectFromHost();
                });
            }
        });
    }
    int port() const { return server_.serverPort(); }
    std::vector<Request> requests;

private:
    QTcpServer server_;
    std::vector<int> statuses_;
};

class MemoryAllowanceStore final : public AllowanceStore {
public:
    std::optional<std::string> text(std::string_view) const override { return day; }
    std::optional<std::int64_t> integer(std::string_view) const override { return count; }
    void setText(std::string_view, const std::string& value) override { day = value; }
    void setInteger(std::string_view, std::int64_t value) override { count = value; }
    std::optional<std::string> day;
    std::optional<std::int64_t> count;
};

std::string rawReport(int signal, const std::string& module) {
    return "corvane-crash-report 1\nversion 1.0\nos Debian 12\narch x86_64\nkind crash\nsignal " +
           std::to_string(signal) + "\ncode 0\naddress 0x0\nthread quartz-7\ntime 1800000000\nmodule 0 - " + module +
           "\nframe 0 0x10\nend\n";
}

TEST_F(CrashReporterTest, WaitingReportsArePostedScrubbedAndKeptWhenTheCollectorFails) {
    Collector collector({503, 200, 404});
    const auto folder = home.root() / "cache/CrashReports";
    createFolders(folder);
    for (int i = 0; i < 3; ++i)
        writeFileAtomically(folder / ("crash-" + std::to_string(i) + ".raw"),
                            rawReport(11, "/home/alice-crash/.local/bin/Corvane"));
    MemoryAllowanceStore store;
    CrashReportAllowance allowance(store, 5);
    QNetworkAccessManager access;
    NetworkDiagnosticsTransport transport(access);
    CrashClientEngine::Setup setup;
    setup.folder = folder;
    setup.installsHandler = false;
    setup.scrubber = [] { return CrashReportScrubber({"quartz-7"}, {"alice-crash"}); };
    CrashClientEngine engine(setup, allowance, transport);
    bool settled = false;
    QObject::connect(&engine, &CrashClientEngine::sendingSettled, [&] { settled = true; });
    engine.start("http://secret-key@127.0.0.1:" + std::to_string(collector.port()) + "/42");
    ASSERT_TRUE(test::waitUntil([&] { return settled; }, std::chrono::seconds(30)));
    ASSERT_EQ(collector.requests.size(), 3u);
    for (const auto& request : collector.requests) {
        EXPECT_TRUE(request.head.starts_with("POST /42 HTTP/1.1")) << request.head;
        EXPECT_NE(request.head.find("X-Corvane-Key: secret-key"), std::string::npos);
        EXPECT_NE(request.head.find("Content-Type: application/json"), std::string::npos);
        EXPECT_EQ(request.head.find("secret-key@"), std::string::npos);
        const auto body = nlohmann::json::parse(request.body);
        EXPECT_EQ(body["signal"], "SIGSEGV");
        EXPECT_EQ(body["modules"][0]["path"], "/home/<user>/.local/bin/Corvane");
        EXPECT_EQ(request.body.find("alice-crash"), std::string::npos);
        EXPECT_EQ(request.body.find("quartz-7"), std::string::npos);
    }
    EXPECT_EQ(CrashHandler::reportsIn(folder).size(), 1u) << "the one answered with 503 waits";
    EXPECT_EQ(store.count, 3);
    engine.stop();
    EXPECT_FALSE(std::filesystem::exists(folder)) << "switched off, the reports are gone";
}

TEST_F(CrashReporterTest, TheDailyAllowanceAndTheLimitOfKeptReports) {
    Collector collector({});
    const auto folder = home.root() / "cache/CrashReports";
    createFolders(folder);
    for (int i = 0; i < 25; ++i)
        writeFileAtomically(folder / ("crash-" + std::to_string(100 + i) + ".raw"), rawReport(6, "/usr/bin/x"));
    MemoryAllowanceStore store;
    CrashReportAllowance allowance(store, 5, [](Date) { return std::string("2026-03-01"); });
    QNetworkAccessManager access;
    NetworkDiagnosticsTransport transport(access);
    CrashClientEngine::Setup setup;
    setup.folder = folder;
    setup.installsHandler = false;
    setup.scrubber = [] { return CrashReportScrubber({}, {}); };
    CrashClientEngine engine(setup, allowance, transport);
    bool settled = false;
    QObject::connect(&engine, &CrashClientEngine::sendingSettled, [&] { settled = true; });
    engine.start("http://k@127.0.0.1:" + std::to_string(collector.port()) + "/1");
    ASSERT_TRUE(test::waitUntil([&] { return settled; }, std::chrono::seconds(30)));
    EXPECT_EQ(collector.requests.size(), 5u);
    EXPECT_TRUE(CrashHandler::reportsIn(folder).empty());
}

}  // namespace
}  // namespace corvane
