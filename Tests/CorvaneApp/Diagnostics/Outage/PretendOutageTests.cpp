#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>

#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"
#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A real HTTP server on the loopback address that answers every request with 200 and counts the
// connections it was given.
class LoopbackServer {
public:
    LoopbackServer() {
        listening_ = server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                auto head = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head] {
                    *head += socket->readAll();
                    if (!head->contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                });
            }
        });
    }
    bool isListening() const { return listening_; }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/usage").arg(server_.serverPort()); }
    int connections = 0;

private:
    QTcpServer server_;
    bool listening_ = false;
};

struct Answer {
    std::optional<int> status;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentType;
    QByteArray body;
};

// Posts through `access` and waits for the reply to finish.
Answer postThrough(QNetworkAccessManager& access, const QString& address) {
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply* reply = access.post(request, QByteArrayLiteral("{\"events\":[]}"));
    bool finished = reply->isFinished();
    EXPECT_FALSE(finished) << "a reply ends from the event loop, after the caller could connect";
    QObject::connect(reply, &QNetworkReply::finished, [&] { finished = true; });
    EXPECT_TRUE(test::waitUntil([&] { return finished; }, std::chrono::seconds(20)));
    Answer answer;
    if (const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute); status.isValid())
        answer.status = status.toInt();
    answer.error = reply->error();
    answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.body = reply->readAll();
    return answer;
}

TEST(PretendOutageTests, DuringAnOutageNoCoveredRequestReachesTheServer) {
    test::ensureApplication();
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    const struct {
        std::vector<std::string> arguments;
        std::optional<int> status;
        QNetworkReply::NetworkError error;
    } cases[] = {
        {{"--outage", "503"}, 503, QNetworkReply::ServiceUnavailableError},
        {{"--outage", "+521"}, 521, QNetworkReply::UnknownServerError},
        {{"--outage", "500"}, 500, QNetworkReply::InternalServerError},
        {{"--outage"}, std::nullopt, QNetworkReply::ConnectionRefusedError},
        {{"--outage", "404"}, std::nullopt, QNetworkReply::ConnectionRefusedError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        test::LogCapture log;
        const auto drill = PretendOutage::fromArguments(c.arguments);
        const auto access = drill.makeNetworkAccess();
        ASSERT_TRUE(access);
        const Answer answer = postThrough(*access, server.address());
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.error, c.error);
        if (c.status) {
            const std::string code = std::to_string(*c.status);
            EXPECT_EQ(answer.contentType, "text/plain");
            EXPECT_EQ(answer.body.toStdString(), "error code: " + code);
            EXPECT_TRUE(log.contains("app", "pretend outage: 127.0.0.1/usage answered " + code));
        } else {
            EXPECT_TRUE(answer.body.isEmpty());
            EXPECT_TRUE(log.contains("app", "pretend outage: 127.0.0.1/usage refused the connection"));
        }
    }
    // The same server answers a request that is not covered, so the silence above was the drill's.
    QNetworkAccessManager plainAccess;
    const Answer plain = postThrough(plainAccess, server.address());
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, "ok");
    EXPECT_EQ(server.connections, 1);
}

TEST(PretendOutageTests, TheTransportOfACoveredClientSeesTheDrillsAnswer) {
    test::ensureApplication();
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    const struct {
        std::vector<std::string> arguments;
        std::optional<int> status;
        int connections;
    } cases[] = {
        {{"--outage", "521"}, 521, 0},
        {{"--outage", "--settings"}, std::nullopt, 0},
        // Hiding the on-device model fails no request.
        {{"--no-apple-intelligence"}, 200, 1},
        {{}, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
        server.connections = 0;
        const auto drill = PretendOutage::fromArguments(c.arguments);
        // The program's access as the shell makes it, once per launch.
        QNetworkAccessManager plain;
        const auto covered = drill.makeNetworkAccess();
        NetworkDiagnosticsTransport transport(covered ? *covered : plain);
        std::optional<std::optional<int>> answer;
        transport.post({server.address(), "{}", {}}, [&](std::optional<int> status) { answer = status; });
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }, std::chrono::seconds(20)));
        EXPECT_EQ(*answer, c.status);
        EXPECT_EQ(server.connections, c.connections);
    }
}

TEST(PretendOutageTests, TheDrillInForceIsAnnouncedOnAppAndInTheMeetingsLog) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {{"Corvane"}, {}},
        {{"Corvane", "--outage", "521"}, {"pretend outage on: online services answer 521"}},
        {{"Corvane", "--outage"}, {"pretend outage on: online services refuse every connection"}},
        {{"Corvane", "--no-apple-intelligence"}, {"pretending the local model is switched off"}},
        {{"Corvane", "--no-local-model"}, {"pretending the local model is switched off"}},
        {{"Corvane", "--outage", "503", "--no-apple-intelligence"},
         {"pretend outage on: online services answer 503", "pretending the local model is switched off"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        test::LogCapture log;
        std::vector<std::string> meetings;
        const auto drill = PretendOutage::fromArguments(c.arguments);
        EXPECT_EQ(drill.isActive(), !c.lines.empty());
        drill.announce([&](const std::string& line) { meetings.push_back(line); });
        EXPECT_EQ(meetings, c.lines);
        for (const auto& line : c.lines) EXPECT_TRUE(log.contains("app", line)) << line;
        EXPECT_EQ(log.lines().size(), c.lines.size());
    }
}

}  // namespace
}  // namespace corvane
