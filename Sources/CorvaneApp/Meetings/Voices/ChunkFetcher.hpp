#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>

#include "CorvaneApp/Meetings/Voices/CallVoiceDownload.hpp"
#include "Foundation/UniqueFd.hpp"

namespace corvane {

// One address of the voices model into a file of its own: the reply's body goes into a fresh
// owner-only file in the temporary folder as it arrives, the bytes so far are reported, and every
// ending becomes that file or one failure, handed on once. It deletes itself when done.
class ChunkFetcher final : public QObject {
public:
    static constexpr int kSilenceMilliseconds = 60'000;
    static constexpr int kWholeMilliseconds = 900'000;

    using Done = std::function<void(CallVoiceDownload::Fetched)>;

    // `access` outlives the fetcher.
    ChunkFetcher(QNetworkAccessManager& access, std::function<void(int64_t)> onBytes, Done done);
    ~ChunkFetcher() override;

    void fetch(const QUrl& address);

    // A new private file "corvane-voices-<UUID>" in the temporary folder, created exclusively and
    // never through a link; none when it cannot be made.
    static std::optional<std::filesystem::path> makeTemporary(UniqueFd& fd);

private:
    void received();
    void ended();
    void finish(CallVoiceDownload::Fetched fetched);
    std::optional<int> status() const;

    QNetworkAccessManager& access_;
    std::function<void(int64_t)> onBytes_;
    Done done_;
    // Guarded: the shared access deletes its replies when it goes first.
    QPointer<QNetworkReply> reply_;
    QTimer whole_;
    UniqueFd fd_;
    std::optional<std::filesystem::path> file_;
    bool writeFailed_ = false;
    bool timedOut_ = false;
    bool finished_ = false;
};

}  // namespace corvane
