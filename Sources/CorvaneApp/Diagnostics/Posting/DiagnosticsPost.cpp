/*
 * Sends one JSON body through the shared network access and reduces the outcome to an HTTP status
 * or nothing.
 */
#include "CorvaneApp/Diagnostics/Posting/DiagnosticsPost.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace corvane {

NetworkDiagnosticsTransport::NetworkDiagnosticsTransport(QNetworkAccessManager& access) : access_(access) {}

void NetworkDiagnosticsTransport::post(const DiagnosticsPost& request, Done done) {
    const QUrl url(request.address);
    if (!url.isValid()) {
        // Deferred to the event loop, because callers rely on done never running inside post().
        QTimer::singleShot(0, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QNetworkRequest message(url);
    message.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    message.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    message.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    message.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    message.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    message.setTransferTimeout(timeoutMilliseconds);
    // Applied last, so a caller's header replaces one of the same name set above.
    for (const auto& [name, value] : request.headers) message.setRawHeader(name, value);
    QNetworkReply* reply = access_.post(message, request.body);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // The attribute exists only if an HTTP answer came: a 503 yields 503, while a time-out
        // before any answer yields nothing.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<int> answer;
        if (status.isValid()) answer = status.toInt();
        // The reply is still emitting finished(), so its deletion has to wait for the event loop.
        reply->deleteLater();
        done(answer);
    });
}

}  // namespace corvane
