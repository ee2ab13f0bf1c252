#include "Platform/LocalModel/LocalModelServer.hpp"

#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <nlohmann/json.hpp>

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
    if (address_) {
        reprobe_.start();
        // Until the server answers, neither ready nor switched off.
        if (isLoopback(*address_)) setAvailability(ModelAvailability::unknown("the local model has not answered yet"));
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
    if (!isLoopback(*address_)) return setAvailability(ModelAvailability::unknown(kNotHere));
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
    if (!address_ || !isLoopback(*address_)) {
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
    nlohmann::json body = {
        {"model", model_},
        {"messages", nlohmann::json::array({{{"role", "system"}, {"content", instructions}},
                                            {{"role", "user"}, {"content", userPrompt}}})},
        {"temperature", options.temperature},
        {"top_k", options.topK},
        {"max_tokens", options.maxTokens},
        {"stream", false},
    };
    if (options.seed) body["seed"] = *options.seed;
    if (options.schema)
        body["response_format"] = {{"type", "json_schema"},
                                   {"json_schema",
                                    {{"name", options.schemaName.value_or("answer")},
                                     {"strict", true},
                                     {"schema", nlohmann::json::parse(options.schema->dump())}}}};
    QNetworkReply* reply =
        network_.post(requestTo(endpoint("/v1/chat/completions")), QByteArray::fromStdString(body.dump()));
    std::erase_if(open_, [](const QPointer<QNetworkReply>& open) { return open.isNull(); });
    open_.emplace_back(reply);
    auto timedOut = std::make_shared<bool>(false);
    if (options.timeLimit) {
        auto* limit = new QTimer(reply);
        limit->setSingleShot(true);
        // A coarse timer may fire 5 % early, and the limit is a promise to the person.
        limit->setTimerType(Qt::PreciseTimer);
        connect(limit, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        limit->start(static_cast<int>(*options.timeLimit * 1000));
    }
    connect(reply, &QNetworkReply::finished, this, [reply, timedOut, done] {
        reply->deleteLater();
        if (*timedOut) return done(Failure{Kind::timedOut, "the local model did not answer in time"});
        if (reply->property("corvaneStopped").toBool())
            return done(Failure{Kind::stopped, "the request was called off"});
        const int status = statusOf(reply);
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            // Nothing listening is a server still starting or gone: its model is not there now.
            if (reply->error() == QNetworkReply::ConnectionRefusedError)
                return done(Failure{Kind::notListening, reply->errorString().toStdString()});
            return done(Failure{Kind::unreachable, reply->errorString().toStdString()});
        }
        done(answerOf(status, reply->readAll().toStdString()));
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
    using Kind = Failure::Kind;
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (status == 400) {
        const auto text = answer.dump();
        // llama.cpp and Ollama both name the context when a prompt does not fit it.
        if (text.find("context") != std::string::npos || text.find("n_ctx") != std::string::npos)
            return Failure{Kind::contextExceeded, "the prompt does not fit the local model's context"};
    }
    if (status == 429) return Failure{Kind::rateLimited, "the local model is busy"};
    if (status == 503) return Failure{Kind::loading, "the local model is still loading"};
    if (status != 200) return Failure{Kind::refused, "the local model answered " + std::to_string(status)};
    const nlohmann::json* message = nullptr;
    std::string finish;
    if (answer.is_object() && answer.contains("choices") && answer["choices"].is_array() &&
        !answer["choices"].empty()) {
        const auto& first = answer["choices"][0];
        if (first.is_object() && first.contains("message") && first["message"].is_object()) message = &first["message"];
        if (first.is_object() && first.contains("finish_reason") && first["finish_reason"].is_string())
            finish = first["finish_reason"].get<std::string>();
    }
    if (finish == "content_filter") return Failure{Kind::contentFilter, "the local model's filter stopped the answer"};
    if (message && message->contains("refusal") && (*message)["refusal"].is_string() &&
        !(*message)["refusal"].get<std::string>().empty())
        return Failure{Kind::declined, "the local model declined"};
    if (!message || !message->contains("content") || !(*message)["content"].is_string())
        return Failure{Kind::refused, "the local model's answer holds no text"};
    return (*message)["content"].get<std::string>();
}

}  // namespace corvane
