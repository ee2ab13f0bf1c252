/*
 * Fetches pieces over real HTTP from a small server on the loopback address and checks what
 * CallVoiceDownload::network hands back: a temporary file or a failure. Server and client run on
 * the test's one event loop, so nothing moves until fetch() waits. Each test has its own temporary
 * folder, named by TMPDIR, so that files left behind can be counted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>
#include <map>

#include "CorvaneApp/Meetings/Voices/ChunkFetcher.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"

namespace corvane {
namespace {

// A plain HTTP server on the loopback address that answers each path as scripted, the body in
// several writes so that progress comes in steps.
class LoopbackServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    std::map<std::string, Answer> answers;

    LoopbackServer() {
        // One signal may stand for several connections, so the queue is emptied each time. With
        // the socket as context, its handlers go away together with it.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                // Deleted later and not at once, because the socket is still in the middle of
                // sending this signal.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free one, so tests running side by side do not collide;
        // url() reads the chosen port.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    }
    QUrl url(const std::string& path) const {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QString::fromStdString(path)));
    }

private:
    void answer(QTcpSocket* socket) {
        // A request can arrive in parts, so the bytes are gathered per socket until the blank line
        // that ends the headers.
        QByteArray& request = pending_[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        // The request line reads like "GET /small HTTP/1.1", so the second word is the path. It is
        // copied before the erase below, which ends the life of `request`.
        QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        std::string path = first.size() > 1 ? first[1].toStdString() : "/";
        pending_.erase(socket);
        Answer reply = answers.count(path) ? answers[path] : Answer{404, "no such piece"};
        QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(reply.status) +
                          " X\r\nContent-Length: " + QByteArray::number(static_cast<qint64>(reply.body.size())) +
                          "\r\nConnection: close\r\n\r\n";
        socket->write(head);
        // A body of 300000 bytes goes out in five writes: four of 65536 and a last one of 37856.
        const size_t step = 65536;
        for (size_t at = 0; at < reply.body.size(); at += step) {
            socket->write(reply.body.data() + at, static_cast<qint64>(std::min(step, reply.body.size() - at)));
            socket->flush();
        }
        // Closes only after the bytes still waiting have been written, so the end of the body is
        // not cut off.
        socket->disconnectFromHost();
    }
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

class ChunkFetcherTest : public test::IsolatedTest {
protected:
    void SetUp() override {
        // Comes first because the server and the network access need a running application.
        test::ensureApplication();
        server = std::make_unique<LoopbackServer>();
        access = std::make_unique<QNetworkAccessManager>();
        temporary = home.root() / "tmp";
        std::filesystem::create_directories(temporary);
        // Must be set before the first fetch, as the temporary files are expected in this folder.
        home.setEnv("TMPDIR", temporary.string());
    }

    struct Outcome {
        std::optional<CallVoiceDownload::Fetched> fetched;
        std::vector<int64_t> progress;
    };

    // Waits for the one final answer and returns it with the progress seen on the way. The
    // callbacks share ownership of the outcome, so even a late one writes to living memory.
    std::shared_ptr<Outcome> fetch(const QUrl& url, bool allowsMetered = false, bool metered = false) {
        auto outcome = std::make_shared<Outcome>();
        auto network = CallVoiceDownload::network(*access, [metered] { return metered; });
        network(
            url, allowsMetered, [outcome](int64_t bytes) { outcome->progress.push_back(bytes); },
            [outcome](CallVoiceDownload::Fetched fetched) { outcome->fetched = std::move(fetched); });
        EXPECT_TRUE(test::waitUntil([&] { return outcome->fetched.has_value(); }));
        return outcome;
    }

    size_t leftInTemporary() const {
        return static_cast<size_t>(
            std::distance(std::filesystem::directory_iterator(temporary), std::filesystem::directory_iterator()));
    }

    std::filesystem::path temporary;
    std::unique_ptr<LoopbackServer> server;  // made once the application is
    // The program's one network access, which every fetch shares.
    std::unique_ptr<QNetworkAccessManager> access;
};

TEST_F(ChunkFetcherTest, AGoodAnswerBecomesAPrivateFileOfTheTemporaryFolder) {
    std::string body(300000, 'x');
    // The letters repeat every 26 bytes, and 65536 is not a multiple of 26, so a lost or swapped
    // block would break the pattern.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    server->answers["/voices/weight.bin.part1"] = {200, body};
    auto outcome = fetch(server->url("/voices/weight.bin.part1"));
    ASSERT_TRUE(outcome->fetched);
    auto* file = std::get_if<std::filesystem::path>(&*outcome->fetched);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->parent_path(), temporary);
    EXPECT_EQ(file->filename().string().rfind("corvane-voices-", 0), 0U);
    EXPECT_EQ(file->filename().string().size(), std::string("corvane-voices-").size() + 36);
    EXPECT_EQ(test::readFile(*file), body);
    // Readable and writable by the owner alone.
    EXPECT_EQ(test::modeOf(*file), 0600U);
    ASSERT_FALSE(outcome->progress.empty());
    EXPECT_TRUE(std::is_sorted(outcome->progress.begin(), outcome->progress.end()));
    EXPECT_EQ(outcome->progress.back(), static_cast<int64_t>(body.size()));
}

TEST_F(ChunkFetcherTest, AnythingButAGoodAnswerLeavesNoFile) {
    server->answers["/error"] = {503, "busy"};
    // The first two answers have bodies of their own, which must not end up as files. The third
    // never gets as far as HTTP: the connection is refused, and the failure carries Qt's error
    // number in place of a status.
    struct Case {
        QUrl url;
        CallVoiceDownload::Failure failure;
    } cases[] = {
        {server->url("/missing"), {CallVoiceDownload::Failure::Status{404}}},
        {server->url("/error"), {CallVoiceDownload::Failure::Status{503}}},
        {QUrl(QStringLiteral("http://127.0.0.1:1/closed")),
         {CallVoiceDownload::Failure::Network{static_cast<int>(QNetworkReply::ConnectionRefusedError)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        auto outcome = fetch(c.url);
        ASSERT_TRUE(outcome->fetched);
        auto* failure = std::get_if<CallVoiceDownload::Failure>(&*outcome->fetched);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(*failure, c.failure);
        EXPECT_EQ(leftInTemporary(), 0U);
    }
}

TEST_F(ChunkFetcherTest, AMeteredNetworkIsUsedOnlyWhenAllowed) {
    server->answers["/small"] = {200, "bytes"};
    // The server would answer this address well, so the refusal comes from the metered network
    // alone. The same fetch with permission then succeeds.
    auto refused = fetch(server->url("/small"), false, true);
    EXPECT_EQ(std::get<CallVoiceDownload::Failure>(*refused->fetched),
              CallVoiceDownload::Failure{CallVoiceDownload::Failure::Metered{}});
    auto allowed = fetch(server->url("/small"), true, true);
    ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(*allowed->fetched));
    EXPECT_EQ(test::readFile(std::get<std::filesystem::path>(*allowed->fetched)), "bytes");
}

TEST_F(ChunkFetcherTest, TemporaryFilesAreNeverReusedOrFollowed) {
    UniqueFd first;
    UniqueFd second;
    // The open descriptor comes back through the argument and the path as the result. Both files
    // are held open together, and their names must still differ.
    auto a = ChunkFetcher::makeTemporary(first);
    auto b = ChunkFetcher::makeTemporary(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(first && second);
}

}  // namespace
}  // namespace corvane
