/*
 * Fetches one address into a private temporary file and reports the outcome once. Arriving bytes
 * go through received() to the file; ended() then sorts the result into a path or a Failure, and
 * finish() cleans up and calls back. The fetcher owns the file until it hands over the path, and
 * deletes it in every other case. It also deletes itself after finishing, so network() creates it
 * and keeps no pointer.
 */
#include "CorvaneApp/Meetings/Voices/ChunkFetcher.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>
#include <cerrno>
#include <system_error>

namespace corvane {

ChunkFetcher::ChunkFetcher(QNetworkAccessManager& access, std::function<void(int64_t)> onBytes, Done done)
    : access_(access), onBytes_(std::move(onBytes)), done_(std::move(done)) {
    whole_.setSingleShot(true);
    whole_.setInterval(kWholeMilliseconds);
    connect(&whole_, &QTimer::timeout, this, [this] {
        // Set before abort(), which makes the reply finish: ended() must already see that the time
        // limit was the cause.
        timedOut_ = true;
        if (reply_) reply_->abort();
    });
}

ChunkFetcher::~ChunkFetcher() {
    if (reply_) {
        // Disconnected first, because abort() emits finished and would otherwise call into an
        // object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    if (file_) {
        std::error_code ignored;
        std::filesystem::remove(*file_, ignored);
    }
}

// O_EXCL makes the open fail when the name exists, so an existing file is never written over. Only
// that failure leads to a new name, for four attempts in all; any other gives up at once.
std::optional<std::filesystem::path> ChunkFetcher::makeTemporary(UniqueFd& fd) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) folder = "/tmp";
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string name =
            "corvane-voices-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        std::filesystem::path path = folder / name;
        fd.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd) return path;
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void ChunkFetcher::fetch(const QUrl& address) {
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    // This limit concerns silence on the line; the whole_ timer also ends a transfer that keeps
    // trickling.
    request.setTransferTimeout(kSilenceMilliseconds);
    reply_ = access_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ChunkFetcher::received);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // The body of an error page doesn't count as progress.
        if (onBytes_ && status() == 200) onBytes_(received);
    });
    connect(reply_, &QNetworkReply::finished, this, &ChunkFetcher::ended);
    whole_.start();
}

std::optional<int> ChunkFetcher::status() const {
    if (!reply_) return std::nullopt;
    QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid()) return std::nullopt;
    return code.toInt();
}

void ChunkFetcher::received() {
    if (!reply_) return;
    // Only the body of a good answer is kept; any other is read and dropped.
    QByteArray bytes = reply_->readAll();
    // After a failed write the rest of the body is still read but dropped, and ended() reports the
    // failure.
    if (status() != 200 || writeFailed_) return;
    if (!file_) {
        file_ = makeTemporary(fd_);
        if (!file_) {
            writeFailed_ = true;
            return;
        }
    }
    qsizetype at = 0;
    while (at < bytes.size()) {
        // A write may take only part of the bytes: if 10000 of 16384 are taken, the next round
        // starts at 10000 with 6384 left.
        ssize_t put = ::write(fd_.get(), bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            writeFailed_ = true;
            return;
        }
        at += put;
    }
}

void ChunkFetcher::ended() {
    whole_.stop();
    using Failure = CallVoiceDownload::Failure;
    // Picks up bytes that are still unread when the reply finishes.
    received();
    auto code = status();
    QNetworkReply::NetworkError error = reply_->error();
    // The order of these checks decides the reason given. An abort by the timer would otherwise
    // show as a cancelled transfer, and a 404, which Qt also reports as an error, is named by its
    // status.
    if (timedOut_) {
        finish(Failure{Failure::Network{static_cast<int>(QNetworkReply::TimeoutError)}});
    } else if (code && *code != 200) {
        finish(Failure{Failure::Status{*code}});
    } else if (error != QNetworkReply::NoError) {
        finish(Failure{Failure::Network{static_cast<int>(error)}});
    } else if (!code) {
        finish(Failure{Failure::Status{0}});
    } else if (writeFailed_) {
        finish(Failure{Failure::CannotWrite{}});
    } else {
        if (!file_) {
            // A good answer with an empty body is still a file, of no bytes.
            file_ = makeTemporary(fd_);
            if (!file_) {
                finish(Failure{Failure::CannotWrite{}});
                return;
            }
        }
        // Some write errors show only on closing, so the path is handed over only after a close
        // that succeeded.
        if (fd_.close() != 0) {
            finish(Failure{Failure::CannotWrite{}});
            return;
        }
        auto kept = *file_;
        // Emptied so that finish() doesn't delete the file that now belongs to the caller.
        file_.reset();
        finish(kept);
    }
}

void ChunkFetcher::finish(CallVoiceDownload::Fetched fetched) {
    if (finished_) return;
    finished_ = true;
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
        reply_ = nullptr;
    }
    fd_.reset();
    if (file_) {
        std::error_code ignored;
        std::filesystem::remove(*file_, ignored);
        file_.reset();
    }
    // Moved out and called last, when the reply and the file are settled; deleteLater() leaves
    // this object alive until control is back in the event loop.
    auto done = std::move(done_);
    done_ = {};
    deleteLater();
    if (done) done(std::move(fetched));
}

CallVoiceDownload::Fetch CallVoiceDownload::network(QNetworkAccessManager& access, std::function<bool()> isMetered) {
    return [access = &access, isMetered](const QUrl& address, bool allowsMetered, std::function<void(int64_t)> onBytes,
                                         std::function<void(Fetched)> done) {
        if (!allowsMetered && isMetered && isMetered()) {
            // Queued rather than called here, so the caller never gets its answer before its own
            // call has returned.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done] { done(Failure{Failure::Metered{}}); }, Qt::QueuedConnection);
            return;
        }
        auto* fetcher = new ChunkFetcher(*access, std::move(onBytes), std::move(done));
        fetcher->fetch(address);
    };
}

}  // namespace corvane
