#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace corvane {

std::unique_ptr<QNetworkAccessManager> makePrivateNetworkAccess() {
    auto access = std::make_unique<QNetworkAccessManager>();
    access->setCache(nullptr);
    access->setCookieJar(new QNetworkCookieJar(access.get()));
    access->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return access;
}

NetworkDiagnosticsTransport::NetworkDiagnosticsTransport(NetworkAccessFactory factory) : factory_(std::move(factory)) {}

void NetworkDiagnosticsTransport::post(const DiagnosticsPost& request, Done done) {
    auto access = factory_ ? factory_() : makePrivateNetworkAccess();
    const QUrl url(request.address);
    if (!access || !url.isValid()) {
        QTimer::singleShot(0, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QNetworkRequest message(url);
    message.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    message.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    message.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    message.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    message.setTransferTimeout(timeoutMilliseconds);
    for (const auto& [name, value] : request.headers) message.setRawHeader(name, value);
    QNetworkReply* reply = access->post(message, request.body);
    // The access lives as long as its one reply.
    QNetworkAccessManager* owner = access.release();
    QObject::connect(reply, &QNetworkReply::finished, owner, [reply, owner, done = std::move(done)] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<int> answer;
        if (status.isValid()) answer = status.toInt();
        reply->deleteLater();
        owner->deleteLater();
        done(answer);
    });
}

}  // namespace corvane
