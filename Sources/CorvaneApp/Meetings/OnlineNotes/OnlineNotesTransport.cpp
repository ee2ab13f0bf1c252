/*
 * Turns one prompt into one HTTPS POST and hands its outcome to a callback as a reply kind. send()
 * turns away a bad address or an empty body before any connection, posts on the borrowed network
 * manager, and settles the result in a single finished handler. There an HTTP status decides
 * first; without one, neverLeft() helps tell a request that never went out from one whose fate is
 * unknown.
 */
#include "CorvaneApp/Meetings/OnlineNotes/OnlineNotesTransport.hpp"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "CallNotes/CallNotesPrompts.hpp"

namespace corvane {

OnlineNotesTransport::OnlineNotesTransport(QNetworkAccessManager& access, QList<QSslCertificate> extraAuthorities)
    : access_(access), extraAuthorities_(std::move(extraAuthorities)) {}

// Whatever is not listed gives none. A timeout, for example, can strike after the body has gone
// out, so it must not count as never sent.
std::optional<OnlineNotes::NeverLeft> OnlineNotesTransport::neverLeft(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::HostNotFoundError:
            return OnlineNotes::NeverLeft::cannotFindHost;
        case QNetworkReply::NetworkSessionFailedError:
            return OnlineNotes::NeverLeft::notConnectedToInternet;
        case QNetworkReply::BackgroundRequestNotAllowedError:
            return OnlineNotes::NeverLeft::dataNotAllowed;
        default:
            return std::nullopt;
    }
}

void OnlineNotesTransport::send(const std::string& prompt, const std::string& endpoint, const std::string& token,
                                Done done) const {
    // StrictMode leaves a malformed address invalid instead of repairing it. This exit and the
    // empty-body one call done before send() returns, so a caller must be ready for its callback
    // that early.
    const QUrl url(QString::fromStdString(endpoint), QUrl::StrictMode);
    // The credential goes to a verified https address only.
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return done(OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}});
    const auto body = OnlineNotes::requestBody(token, CallNotesPrompts::cloudTopicsInstructions(), prompt,
                                               std::string(OnlineNotes::topicsShape));
    if (body.empty()) return done(OnlineNotes::Reply{OnlineNotes::Reply::Unavailable{}});

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(timeoutMilliseconds);
    // A 3xx comes back as the answer itself, so the body, which is built with the token, is not
    // posted again to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraAuthorities_.isEmpty()) tls.addCaCertificates(extraAuthorities_);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = access_.post(request, QByteArray::fromStdString(body));
    // The whole exchange, not only each quiet stretch of it, ends after 120 s.
    auto* whole = new QTimer(reply);
    whole->setSingleShot(true);
    // Aborting makes the reply emit finished, so a timeout reaches done through the same handler.
    // The timer is the reply's child and is deleted with it.
    QObject::connect(whole, &QTimer::timeout, reply, &QNetworkReply::abort);
    whole->start(timeoutMilliseconds);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deletion waits for the event loop because the reply is still emitting its own signal
        // here.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto error = reply->error();
        OnlineNotes::Reply answer{OnlineNotes::Reply::Unavailable{}};
        // A valid status means a server answered: a 503, which Qt also reports as an error, is
        // still read with its code and body.
        if (status.isValid()) {
            const QByteArray bytes = reply->readAll();
            answer =
                OnlineNotes::Reply::read(status.toInt(), std::string_view(bytes.constData(), size_t(bytes.size())));
        } else if (OnlineNotes::neverLeft(neverLeft(error))) {
            answer = OnlineNotes::Reply{OnlineNotes::Reply::Offline{}};
        }
        done(std::move(answer));
    });
}

}  // namespace corvane
