/*
 * Passes a later launch's links to the running instance as one JSON line over a local socket,
 * answered by "ok" or "no". On the running side, listen() claims the path and accept() serves the
 * peers from Qt's event loop, handing decoded requests to the handler. On the other side, send()
 * blocks through connecting, writing and reading within one time budget. Both ends check the
 * other's user before exchanging data, and both hold links to the same isLink() rule.
 */
#include "CorvaneApp/Shell/LinkHandOver.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cctype>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Foundation/Log.hpp"
#include "Socket/SocketPath.hpp"

namespace corvane {

namespace {

constexpr std::string_view kScheme = "corvane:";

// Qt gives -1 for a socket without a descriptor. A peer whose user cannot be found out is treated
// as a stranger.
bool belongsToUs(qintptr descriptor) {
    if (descriptor < 0) return false;
    auto peer = socketPeerUser(int(descriptor));
    return peer && *peer == ::getuid();
}

}  // namespace

bool LaunchRequest::isLink(std::string_view argument) {
    // The lower bound also keeps the loop below inside the argument. "corvane:" alone, 8 bytes,
    // passes.
    if (argument.size() < kScheme.size() || argument.size() > kMaxLinkBytes) return false;
    // Only the argument is lowered, as kScheme is already lower case. The cast is needed because
    // tolower is undefined for negative char values.
    for (size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(argument[i])) != kScheme[i]) return false;
    return std::none_of(argument.begin(), argument.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as a control
        // character; the cast keeps links with such bytes usable.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

LaunchRequest LaunchRequest::fromArguments(const std::vector<std::string>& arguments) {
    LaunchRequest request;
    // Arguments that are not links are skipped, and links after the sixteenth are dropped. A
    // request built here thus stays within the count that decode() accepts.
    for (const auto& argument : arguments)
        if (isLink(argument) && request.links.size() < kMaxLinks) request.links.push_back(argument);
    return request;
}

std::string LaunchRequest::encode() const {
    nlohmann::json value = nlohmann::json::object();
    value["links"] = links;
    return writeJson(value, kCompactSorted) + "\n";
}

std::optional<LaunchRequest> LaunchRequest::decode(std::string_view line) {
    auto value = parseJson(line);
    if (!value || !value->is_object()) return std::nullopt;
    auto found = value->find("links");
    if (found == value->end() || !found->is_array() || found->size() > kMaxLinks) return std::nullopt;
    LaunchRequest request;
    for (const auto& link : *found) {
        // One bad entry refuses the whole request, unlike fromArguments(), which skips it. The
        // string test must come first, since get_ref throws on another type. An empty array is
        // valid and means a reopen.
        if (!link.is_string() || !isLink(link.get_ref<const std::string&>())) return std::nullopt;
        request.links.push_back(link.get<std::string>());
    }
    return request;
}

// ---------------------------------------------------------------------------------------------

LinkHandOver::LinkHandOver(QObject* parent) : QObject(parent) {
    // Qt applies the option when the server starts listening, so it has to be set before listen().
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LinkHandOver::accept);
}

LinkHandOver::~LinkHandOver() { close(); }

std::filesystem::path LinkHandOver::pathFor(const std::filesystem::path& bridgeSocket) {
    // A bridge socket named "bridge.sock" gives "bridge-launch.sock" in the same folder.
    return bridgeSocket.parent_path() / (bridgeSocket.stem().string() + "-launch.sock");
}

bool LinkHandOver::listen(const std::filesystem::path& path, Handler handler) {
    // Ends an earlier listening while path_ still holds its path, so that socket file is removed
    // too.
    close();
    handler_ = std::move(handler);
    try {
        createFolders(path.parent_path(), 0700);
    } catch (const std::exception&) {
        Log::app().error("could not make the folder of the launch socket — " + std::string(kPrivate));
        return false;
    }
    // A socket left behind by an earlier run of this mode is ours to replace (the instance lock
    // says no other run of it is alive); anything else at the path is left alone.
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a
    // socket.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            Log::app().error("the launch socket's place holds something else; later launches cannot reach this one");
            return false;
        }
        ::unlink(path.c_str());
    }
    if (!server_.listen(QString::fromStdString(path.string()))) {
        Log::app().error("could not listen for later launches — " + std::string(kPrivate));
        return false;
    }
    path_ = path;
    return true;
}

void LinkHandOver::close() {
    if (!server_.isListening()) return;
    server_.close();
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

void LinkHandOver::accept() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        // Connected before the user check so that a refused socket is deleted as well. Deletion is
        // deferred because the disconnect can happen inside the socket's own readyRead handler.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!belongsToUs(socket->socketDescriptor())) {
            Log::app().error("refused a launch request from another user");
            socket->abort();
            continue;
        }
        // A peer that does not finish its line in time is dropped.
        QPointer<QLocalSocket> guarded(socket);
        // Counted from acceptance and not restarted by arriving data, so a peer sending slowly
        // gets no more time. The socket is the timer's context, which drops the timer when the
        // socket goes.
        QTimer::singleShot(kPeerTimeoutMs, socket, [guarded] {
            if (guarded) guarded->abort();
        });
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // An unfinished line stays buffered until more arrives. The cap of 81920 bytes leaves
            // 16384 for the JSON around 16 links of 4096 bytes each.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLineBytes) socket->abort();
                return;
            }
            QByteArray line = socket->readLine(kMaxLineBytes);
            if (line.endsWith('\n')) line.chop(1);
            auto request = LaunchRequest::decode(std::string_view(line.constData(), size_t(line.size())));
            if (!request) {
                Log::app().error("ignored a malformed launch request");
                socket->write("no\n");
                socket->disconnectFromServer();
                return;
            }
            // The answer goes out before the handler runs, so a slow handler does not use up the
            // sender's waiting time. "ok" therefore means the request was understood, not that it
            // has been carried out.
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (handler_) handler_(*request);
        });
    }
}

bool LinkHandOver::send(const std::filesystem::path& path, const LaunchRequest& request, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // All waits share the one budget. The floor of 1 matters because Qt takes -1 as no limit: with
    // 3000 allowed and 3200 elapsed, the wait is 1 ms and not -200.
    auto remaining = [&] { return std::max(1, timeoutMs - int(clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path.string()));
    if (!socket.waitForConnected(remaining())) return false;
    // Only a listener of this user gets to hear what this launch was given.
    if (!belongsToUs(socket.socketDescriptor())) return false;
    std::string line = request.encode();
    socket.write(line.data(), qint64(line.size()));
    if (!socket.waitForBytesWritten(remaining())) return false;
    QByteArray reply;
    while (!reply.contains('\n')) {
        // Bytes that have already arrived are read without waiting, since a wait would look for
        // new ones. The answer may come in pieces, so "o" and "k\n" are joined before the test.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remaining())) return false;
        reply += socket.readAll();
        // Stops a peer that keeps sending without ending its line.
        if (reply.size() > 16) break;
    }
    return reply.startsWith("ok\n");
}

}  // namespace corvane
