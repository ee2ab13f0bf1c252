#include "Platform/LocalModel/LocalModelServer.hpp"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThreadPool>
#include <memory>
#include <nlohmann/json.hpp>

#include "OnDeviceModel/LocalModelAddress.hpp"
#include "OnDeviceModel/LocalModelStream.hpp"

namespace corvane {

namespace {

constexpr const char* kNotHere = "the local model's address is not on this computer";

QNetworkRequest requestTo(const QUrl& url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

int statusOf(QNetworkReply* reply) { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

}  // namespace

LocalModelServer::LocalModelServer(QNetworkAccessManager& network, std::optional<std::string> address, QObject* parent)
    : LocalModel(parent), network_(network) {
    reprobe_.setInterval(reprobeSeconds * 1000);
    connect(&reprobe_, &QTimer::timeout, this, &LocalModelServer::probe);
    setAddress(std::move(address));
}

bool LocalModelServer::isLoopback(const QUrl& address) {
    if (!address.isValid() ||
        (address.scheme() != QStringLiteral("http") && address.scheme() != QStringLiteral("https")))
        return false;
    const QString host = address.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress ip;
    return ip.setAddress(host) && ip.isLoopback();
}

void LocalModelServer::setAddress(std::optional<std::string> address) {
    address_.reset();
    model_.clear();
    ++probeSerial_;
    if (address && !address->empty()) address_ = QUrl(QString::fromStdString(*address));
    // A stored text that is no server's address on this computer is never asked.
    usable_ = address_ && LocalModelAddress::usable(*address) && isLoopback(*address_);
    if (address_) {
        reprobe_.start();
        // Until the server answers, neither ready nor switched off.
        if (usable_) setAvailability(ModelAvailability::unknown("the local model has not answered yet"));
    } else {
        reprobe_.stop();
    }
    probe();
}

QUrl LocalModelServer::endpoint(const char* path) const {
    QUrl url = *address_;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    url.setPath(base + QLatin1String(path));
    return url;
}

void LocalModelServer::setAvailability(ModelAvailability availability) {
    if (availability == availability_) return;
    availability_ = std::move(availability);
    emit availabilityChanged();
}

void LocalModelServer::probe() {
    if (!address_) return setAvailability(ModelAvailability::needsOnDeviceModel());
    if (!usable_) return setAvailability(ModelAvailability::unknown(kNotHere));
    const int serial = ++probeSerial_;
    QNetworkRequest request = requestTo(endpoint("/v1/models"));
    request.setTransferTimeout(probeSeconds * 1000);
    QNetworkReply* reply = network_.get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, serial] {
        reply->deleteLater();
        // An answer for an address since changed, or overtaken by a later probe, is dropped.
        if (serial != probeSerial_) return;
        const int status = statusOf(reply);
        if (status == 503) return setAvailability(ModelAvailability::modelNotReady());
        if (status != 200) {
            const std::string reason =
                status ? "the local model answered " + std::to_string(status) : reply->errorString().toStdString();
            return setAvailability(ModelAvailability::unknown(reason));
        }
        const auto body = nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
        if (body.is_object() && body.contains("data") && body["data"].is_array() && !body["data"].empty() &&
            body["data"][0].is_object() && body["data"][0].contains("id") && body["data"][0]["id"].is_string()) {
            model_ = body["data"][0]["id"].get<std::string>();
            return setAvailability(ModelAvailability::ready());
        }
        setAvailability(ModelAvailability::unknown("the local model server lists no model"));
    });
}

void LocalModelServer::respond(const std::string& instructions, const std::string& prompt, const Options& options,
                               Done done) {
    using Kind = Failure::Kind;
    if (!address_ || !usable_) {
        QMetaObject::invokeMethod(
            this,
            [done] {
                done(Failure{Kind::unreachable, kNotHere});
            },
            Qt::QueuedConnection);
        return;
    }
    std::string userPrompt = prompt;
    if (options.schema) userPrompt += "\n\nAnswer as JSON of this schema: " + options.schema->dump();
    // Ordered as written: a guided answer fills the schema's properties in its order, so the
    // order the prompt gives (the words before their sources) must reach the server unchanged.
    nlohmann::ordered_json body = {
        {"model", model_},
        {"messages", nlohmann::ordered_json::array({{{"role", "system"}, {"content", instructions}},
                                                    {{"role", "user"}, {"content", userPrompt}}})},
        {"temperature", options.temperature},
        {"top_k", options.topK},
        {"max_tokens", options.maxTokens},
        // Streamed where the server can: each piece of the answer shows it still works on it. One
        // that cannot stream answers whole, and that is read as before.
        {"stream", true},
    };
    if (options.seed) body["seed"] = *options.seed;
    if (options.schema)
        body["response_format"] = {
            {"type", "json_schema"},
            {"json_schema",
             {{"name", options.schemaName.value_or("answer")}, {"strict", true}, {"schema", *options.schema}}}};
    QNetworkReply* reply =
        network_.post(requestTo(endpoint("/v1/chat/completions")), QByteArray::fromStdString(body.dump()));
    // Qt's network thread keeps no more than this of the answer unread, so a huge answer waits at
    // the socket instead of piling up in memory before it is cut off.
    reply->setReadBufferSize(readBuffer);
    std::erase_if(open_, [](const QPointer<QNetworkReply>& open) { return open.isNull(); });
    open_.emplace_back(reply);
    enum class Cut { none, timedOut, silent, stalled, tooLarge };
    auto cut = std::make_shared<Cut>(Cut::none);
    auto read = std::make_shared<QByteArray>();
    auto streamed = std::make_shared<bool>(false);
    const auto cutOff = [reply, cut](Cut why) {
        if (*cut != Cut::none) return;
        *cut = why;
        reply->abort();
    };
    // An answer past the limit is cut off as it comes: what is past it is never kept.
    connect(reply, &QNetworkReply::downloadProgress, reply, [cutOff](qint64, qint64 total) {
        if (total > answerLimit) cutOff(Cut::tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, read, cut, cutOff] {
        if (*cut != Cut::none) return;
        const QByteArray chunk = reply->read(answerLimit + 1 - read->size());
        read->append(chunk);
        if (read->size() > answerLimit) {
            read->clear();
            read->squeeze();
            cutOff(Cut::tooLarge);
        }
    });
    const auto limitTimer = [reply](double seconds, auto fired) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        // A coarse timer may fire 5 % early, and the limit is a promise to the person.
        timer->setTimerType(Qt::PreciseTimer);
        connect(timer, &QTimer::timeout, reply, fired);
        timer->start(static_cast<int>(seconds * 1000));
        return timer;
    };
    if (options.timeLimit) limitTimer(*options.timeLimit, [cutOff] { cutOff(Cut::timedOut); });
    if (options.silenceLimit) {
        QTimer* silence = limitTimer(*options.silenceLimit, [cutOff] { cutOff(Cut::silent); });
        // Any sign of the answer (its headers, its first bytes) ends the silence.
        connect(reply, &QNetworkReply::metaDataChanged, silence, &QTimer::stop);
        connect(reply, &QNetworkReply::readyRead, silence, &QTimer::stop);
    }
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, streamed] {
        *streamed = isEventStream(reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString());
    });
    if (options.stallLimit) {
        QTimer* stall = limitTimer(*options.stallLimit, [cutOff] { cutOff(Cut::stalled); });
        stall->stop();
        const int interval = stall->interval();
        // From the stream's headers on, every new piece starts the wait for the next one again.
        const auto restart = [stall, streamed, interval] {
            if (*streamed) stall->start(interval);
        };
        connect(reply, &QNetworkReply::metaDataChanged, stall, restart);
        connect(reply, &QNetworkReply::readyRead, stall, restart);
    }
    const double stallSeconds = options.stallLimit.value_or(0);
    connect(reply, &QNetworkReply::finished, this, [this, reply, cut, read, streamed, stallSeconds, done] {
        reply->deleteLater();
        switch (*cut) {
            case Cut::timedOut:
                return done(Failure{Kind::timedOut, "the local model did not answer in time"});
            case Cut::silent:
                return done(Failure{Kind::silent, "the local model took the request and sent nothing back"});
            case Cut::stalled:
                return done(Failure{Kind::silent, "the local model's answer stopped coming for " +
                                                      std::to_string(static_cast<int>(stallSeconds)) + " s"});
            case Cut::tooLarge:
                return done(Failure{Kind::tooLarge, "the local model's answer is larger than " +
                                                        std::to_string(answerLimit / (1024 * 1024)) +
                                                        " MB, so it was not read"});
            case Cut::none:
                break;
        }
        if (reply->property("corvaneStopped").toBool())
            return done(Failure{Kind::stopped, "the request was called off"});
        const int status = statusOf(reply);
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            // Nothing listening is a server still starting or gone: its model is not there now.
            if (reply->error() == QNetworkReply::ConnectionRefusedError)
                return done(Failure{Kind::notListening, reply->errorString().toStdString()});
            return done(Failure{Kind::unreachable, reply->errorString().toStdString()});
        }
        read->append(reply->readAll());
        // The answer is read on the pool, and what it means comes back to this thread.
        QPointer<LocalModelServer> self(this);
        const bool isStream = *streamed;
        QThreadPool::globalInstance()->start([self, status, read, isStream, done]() mutable {
            const std::string_view body(read->constData(), size_t(read->size()));
            auto answer = std::make_shared<Answer>(isStream ? localModelStreamAnswer(status, body, answerLimit)
                                                            : localModelAnswer(status, body));
            read->clear();
            read->squeeze();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, answer, done] {
                    if (self) done(std::move(*answer));
                },
                Qt::QueuedConnection);
        });
    });
}

void LocalModelServer::stopAll() {
    auto open = std::move(open_);
    open_.clear();
    for (const auto& reply : open)
        if (reply && reply->isRunning()) {
            reply->setProperty("corvaneStopped", true);
            reply->abort();
        }
}

LocalModel::Answer LocalModelServer::answerOf(int status, const std::string& body) {
    return localModelAnswer(status, body);
}

}  // namespace corvane

#include "moc_LocalModelServer.cpp"
