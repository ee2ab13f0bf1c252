#pragma once

#include <QLocalServer>
#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// What a launch asks of the instance that already runs: the `corvane:` links it was started with
// (a desktop entry hands links over as arguments), or, with none, to come forward.
struct LaunchRequest {
    std::vector<std::string> links;

    static constexpr size_t kMaxLinks = 16;
    static constexpr size_t kMaxLinkBytes = 4096;

    bool isReopen() const { return links.empty(); }
    bool operator==(const LaunchRequest&) const = default;

    // A link is an argument whose scheme is "corvane" (any case), in the order given; each one is
    // kept only when it is a usable link (at most kMaxLinkBytes, no control characters).
    static bool isLink(std::string_view argument);
    static LaunchRequest fromArguments(const std::vector<std::string>& arguments);

    // One line of compact JSON, {"links":[…]}, ending in a newline.
    std::string encode() const;
    // The request of one line (without its newline); nullopt when it is not a request of this form,
    // holds more than kMaxLinks links, or a link that isLink() refuses.
    static std::optional<LaunchRequest> decode(std::string_view line);
};

// Carries a later launch's request to the running instance over an owner-only local socket beside
// the bridge socket, and confirms it once taken. Only processes of the same user are heard.
class LinkHandOver final : public QObject {
public:
    static constexpr qint64 kMaxLineBytes = 80 * 1024;
    static constexpr int kPeerTimeoutMs = 2000;

    using Handler = std::function<void(const LaunchRequest&)>;

    explicit LinkHandOver(QObject* parent = nullptr);
    ~LinkHandOver() override;

    // "<stem>-launch.sock" in the folder of the bridge socket (so one per mode, like the bridge).
    static std::filesystem::path pathFor(const std::filesystem::path& bridgeSocket);

    // The running instance: listens at `path`, replacing a socket left by an earlier run (the
    // caller holds the instance lock). False, with a log line, when it cannot.
    bool listen(const std::filesystem::path& path, Handler handler);
    void close();
    bool isListening() const { return server_.isListening(); }

    // A later launch: delivers the request and waits, at most `timeoutMs`, for the running
    // instance to confirm it. False when no instance of this user answered.
    static bool send(const std::filesystem::path& path, const LaunchRequest& request, int timeoutMs = 3000);

private:
    void accept();

    QLocalServer server_;
    Handler handler_;
    std::filesystem::path path_;
};

}  // namespace corvane
