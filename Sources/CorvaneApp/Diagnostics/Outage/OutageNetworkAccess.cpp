/*
 * Answers network requests inside the process with a pretended failure. makeOutageNetworkAccess()
 * returns a manager whose createRequest() gives each request a DeadReply; the reply settles its
 * status, headers, body and error in the constructor and queues deliver(), which emits the
 * signals. The delivered_ flag ties deliver(), abort() and readData() together, so a reply
 * finishes once, whichever of the first two comes first.
 */
#include "CorvaneApp/Diagnostics/Outage/OutageNetworkAccess.hpp"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

// The error a real HTTP answer with this status leaves on its reply.
QNetworkReply::NetworkError errorForStatus(int status) {
    // Server errors without a case of their own, such as 502, share the default.
    switch (status) {
        case 500:
            return QNetworkReply::InternalServerError;
        case 501:
            return QNetworkReply::OperationNotImplementedError;
        case 503:
            return QNetworkReply::ServiceUnavailableError;
        default:
            return QNetworkReply::UnknownServerError;
    }
}

// One request's answer, made whole when it is created and handed out from the event loop, so
// the caller has connected to its signals by then, as with a real reply.
class DeadReply final : public QNetworkReply {
public:
    DeadReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
              const OutageDrill::Failure& failure, QObject* parent)
        : QNetworkReply(parent) {
        setOperation(operation);
        setRequest(request);
        const QUrl url = request.url();
        setUrl(url);
        const std::string place = (url.host() + url.path()).toStdString();
        const auto* answer = std::get_if<OutageDrill::Failure::ServerError>(&failure.value);
        // A request with an empty address is refused even when the drill asks for a server error.
        if (answer && !url.isEmpty()) {
            body_ = "error code: " + QByteArray::number(answer->status);
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, answer->status);
            setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("Pretend Outage"));
            setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
            setHeader(QNetworkRequest::ContentLengthHeader, body_.size());
            error_ = errorForStatus(answer->status);
            Log::app().notice("pretend outage: " + place + " answered " + std::to_string(answer->status));
        } else {
            error_ = QNetworkReply::ConnectionRefusedError;
            Log::app().notice("pretend outage: " + place + " refused the connection");
        }
        // Unbuffered, so that reads come straight from body_ and read_ alone tells how far the
        // caller has got.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // The reply is the context object, so the queued call is dropped if the reply is deleted
        // first.
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    }

    // Before delivery this replaces the prepared failure with a cancellation and finishes at once;
    // the deliver() still queued then finds delivered_ set and does nothing. After delivery it has
    // no effect.
    void abort() override {
        if (delivered_) return;
        error_ = QNetworkReply::OperationCanceledError;
        body_.clear();
        deliver();
    }

    // "error code: 503" is 15 bytes, so after a read of 10 this reports 5, plus whatever the base
    // class holds.
    qint64 bytesAvailable() const override { return (body_.size() - read_) + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min<qint64>(maxSize, body_.size() - read_);
        // With nothing left, 0 means that more may come and -1 marks the end, which is reached
        // only once delivered.
        if (count <= 0) return delivered_ ? -1 : 0;
        std::memcpy(data, body_.constData() + read_, static_cast<size_t>(count));
        read_ += count;
        return count;
    }

private:
    void deliver() {
        if (delivered_) return;
        delivered_ = true;
        // Set before any signal, so a slot that asks isFinished() already gets true.
        setFinished(true);
        // Neither a refused nor a cancelled request had an answer, so no headers or data are
        // announced.
        if (error_ == QNetworkReply::ConnectionRefusedError || error_ == QNetworkReply::OperationCanceledError) {
            setError(error_, error_ == QNetworkReply::ConnectionRefusedError ? QStringLiteral("Connection refused")
                                                                             : QStringLiteral("Operation canceled"));
            emit errorOccurred(error_);
            emit finished();
            return;
        }
        // Headers come first, then data, then the error, with finished() last, since callers
        // commonly read the reply and dispose of it there.
        emit metaDataChanged();
        if (!body_.isEmpty()) {
            emit downloadProgress(body_.size(), body_.size());
            emit readyRead();
        }
        setError(error_, QStringLiteral("Server replied: Pretend Outage"));
        emit errorOccurred(error_);
        emit readChannelFinished();
        emit finished();
    }

    QByteArray body_;
    qint64 read_ = 0;
    QNetworkReply::NetworkError error_ = QNetworkReply::NoError;
    bool delivered_ = false;
};

class OutageNetworkAccess final : public QNetworkAccessManager {
public:
    explicit OutageNetworkAccess(OutageDrill::Failure failure) : failure_(std::move(failure)) {}

protected:
    // The outgoing body is ignored. The manager is the reply's parent, so replies the caller does
    // not delete go with it.
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice*) override {
        return new DeadReply(operation, request, failure_, this);
    }

private:
    OutageDrill::Failure failure_;
};

}  // namespace

std::unique_ptr<QNetworkAccessManager> makeOutageNetworkAccess(const OutageDrill::Failure& failure) {
    return std::make_unique<OutageNetworkAccess>(failure);
}

}  // namespace corvane
