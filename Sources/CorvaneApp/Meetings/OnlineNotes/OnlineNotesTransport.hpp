#pragma once

#include <QList>
#include <QNetworkReply>
#include <QSslCertificate>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "MeetingStore/OnlineNotes.hpp"

class QNetworkAccessManager;

namespace corvane {

// The one HTTPS request of an online notes try: a POST of the request body on the program's
// network access (the outage drill's during one), with no cache and no cookies sent or kept, TLS
// verified, redirects not followed, 120 s for the transfer and 120 s for the whole exchange, all set
// on the request. The address and the credential are never logged. Main thread; the reply comes
// back there.
class OnlineNotesTransport {
public:
    static constexpr int timeoutMilliseconds = 120'000;
    using Done = std::function<void(OnlineNotes::Reply)>;

    // `extraAuthorities` are trusted beside the system's (a test's throw-away authority). `access`
    // outlives the transport.
    explicit OnlineNotesTransport(QNetworkAccessManager& access, QList<QSslCertificate> extraAuthorities = {});

    // Never fails: every outcome is a reply kind. Only an https address is ever asked; any other
    // is unavailable without a connection.
    void send(const std::string& prompt, const std::string& endpoint, const std::string& token, Done done) const;

    // The failures after which the request never left this computer; none for every other.
    static std::optional<OnlineNotes::NeverLeft> neverLeft(QNetworkReply::NetworkError error);

private:
    QNetworkAccessManager& access_;
    QList<QSslCertificate> extraAuthorities_;
};

}  // namespace corvane
