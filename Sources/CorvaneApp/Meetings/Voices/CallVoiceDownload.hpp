#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvaneApp/Meetings/Voices/CallVoiceModel.hpp"

namespace corvane {

// Brings the six files of the speaker-voices model from the download server into the model folder,
// once and unasked: each file in pieces of 20 MiB into a staging folder beside the model folder,
// every file's size and digest checked, then the staging folder put in place in one step. One
// observable state for the Voice page; it tries again by itself, waits while notes are taken and
// stays off metered networks unless the person asks. Main thread.
class CallVoiceDownload final : public QObject {
    Q_OBJECT

public:
    struct Downloading {
        double fraction = 0;  // of all bytes, 0 to 1
        bool operator==(const Downloading&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Failed {
        bool operator==(const Failed&) const = default;
    };
    struct Ready {
        bool operator==(const Ready&) const = default;
    };
    struct State {
        std::variant<Downloading, Idle, Failed, Ready> value = Idle{};
        bool operator==(const State&) const = default;
        bool isDownloading() const { return std::holds_alternative<Downloading>(value); }
        bool isReady() const { return std::holds_alternative<Ready>(value); }
        bool isFailed() const { return std::holds_alternative<Failed>(value); }
        bool isIdle() const { return std::holds_alternative<Idle>(value); }
        std::optional<double> fraction() const;
    };

    using File = CallVoiceModel::File;

    // Why a pass failed.
    struct Failure {
        struct Status {
            int code = 0;  // the HTTP status, 0 for an answer that is not HTTP
            bool operator==(const Status&) const = default;
        };
        struct NotTheModel {
            std::string path;
            bool operator==(const NotTheModel&) const = default;
        };
        struct CannotWrite {
            bool operator==(const CannotWrite&) const = default;
        };
        struct Empty {
            bool operator==(const Empty&) const = default;
        };
        // The network layer's own error, by its number.
        struct Network {
            int code = 0;
            bool operator==(const Network&) const = default;
        };
        // The network is metered and the pass may not use it.
        struct Metered {
            bool operator==(const Metered&) const = default;
        };
        // Anything else (a failed install, a disk error), named for the log.
        struct Other {
            std::string name;
            bool operator==(const Other&) const = default;
        };
        std::variant<Status, NotTheModel, CannotWrite, Empty, Network, Metered, Other> reason;
        bool operator==(const Failure&) const = default;
    };

    // A fetched address: the local file the caller now owns, or why there is none.
    using Fetched = std::variant<std::filesystem::path, Failure>;
    // One address into a local file: the address, whether metered networks may be used, the bytes
    // received so far of that address (any thread), and the outcome, once, on the main thread.
    using Fetch = std::function<void(const QUrl& address, bool allowsMetered, std::function<void(int64_t)> onBytes,
                                     std::function<void(Fetched)> done)>;
    // Runs `fire` on the main thread once `seconds` have passed, counted through sleep; letting go
    // of the handle it gives cancels it.
    using Wait = std::function<std::shared_ptr<void>(double seconds, std::function<void()> fire)>;

    struct Hooks {
        Fetch fetch;
        Wait wait;
        std::function<bool()> isWanted;
        std::function<void(const std::string&)> log;
        std::function<void()> verified;   // after a checked install
        std::function<double()> seconds;  // a steady reading, for the time a pass took
    };

    static constexpr int64_t kPieceSize = 20971520;
    static constexpr double kSoon = 30;
    static constexpr double kAfterFailure = 3600;
    static constexpr const char* kPath = "/downloads/voices/c128-split-w8a8/";

    CallVoiceDownload(std::filesystem::path folder, std::vector<File> files, QUrl source, int64_t pieceSize,
                      Hooks hooks, QObject* parent = nullptr);

    // The base address below `server` (an https origin): none for any other scheme or no host.
    static std::optional<QUrl> source(const std::string& server);
    // The one wait of the application: a timer that keeps counting while the computer sleeps.
    static Wait sleepProofWait();

    // The transfer the application fetches with, over the program's network access (the outage
    // drill's during one; `access` outlives every fetch): no cache or cookies, a 60 s silence
    // and 900 s whole-transfer limit, the body written as it arrives into a private file of the
    // temporary folder; no redirect to a less safe scheme. A metered network (`isMetered`, read at
    // the start) is refused unless allowed.
    static Fetch network(QNetworkAccessManager& access, std::function<bool()> isMetered);

    const State& state() const { return state_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::vector<File>& files() const { return files_; }
    const QUrl& source() const { return source_; }
    int64_t pieceSize() const { return pieceSize_; }
    bool isRunning() const { return running_; }
    bool isWaiting() const { return waiting_ != nullptr; }
    // All the files' bytes in whole megabytes, as the Voice page names the size.
    int64_t megabytes() const;

    // While it answers true unasked starts wait (notes of a call are being taken).
    void setIsBusy(std::function<bool()> isBusy) { isBusy_ = std::move(isBusy); }

    // A start now when one is needed and allowed; `asked` when the person pressed try again (it
    // skips the busy check and allows metered networks for the pass).
    void startIfWanted(bool asked);
    // A start in 30 s when files are missing and nothing runs or waits.
    void startSoon();

    // The addresses of one file: the file's own when it fits one piece, else its pieces
    // "<name>.part1", "<name>.part2" … each of at most `pieceSize` bytes.
    static std::vector<QUrl> pieces(const File& file, const QUrl& source, int64_t pieceSize);
    // Size and digest of the file at `path` against `file` (a missing digest never matches).
    static bool matches(const std::filesystem::path& path, const File& file);
    // The staged folder becomes `destination` in one step; the older tree is then deleted.
    // Throws std::filesystem::filesystem_error.
    static void install(const std::filesystem::path& staged, const std::filesystem::path& destination);
    // A short lower-case reason for the log.
    static std::string describe(const Failure& failure);
    // The staging folder beside `folder`.
    static std::filesystem::path staging(const std::filesystem::path& folder);

signals:
    void stateChanged();

private:
    struct Pass;
    void setState(State state);
    bool complete() const;
    void wait(double seconds);
    void nextFile(const std::shared_ptr<Pass>& pass);
    void fetchFile(const std::shared_ptr<Pass>& pass);
    void fetchPiece(const std::shared_ptr<Pass>& pass, size_t piece);
    void checkFetched(const std::shared_ptr<Pass>& pass);
    void installPass(const std::shared_ptr<Pass>& pass);
    void fail(const Failure& failure);
    void showProgress(double fraction);

    std::filesystem::path folder_;
    std::vector<File> files_;
    QUrl source_;
    int64_t pieceSize_;
    Hooks hooks_;
    std::function<bool()> isBusy_ = [] { return false; };
    State state_;
    bool running_ = false;
    std::shared_ptr<void> waiting_;
};

}  // namespace corvane
