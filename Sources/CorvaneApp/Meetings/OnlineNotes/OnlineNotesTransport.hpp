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

// The one HTTPS request of an online notes try: a POST of the request body on a fresh network
// access (no cache, no cookies), TLS verified, redirects not followed, 120 s for the transfer and
// 120 s for the whole exchange. The address and the credential are never logged. Main thread; the
// reply comes back there.
class OnlineNotesTransport {
public:
    // Makes the fresh access of one request (the shell's private one, covered by the outage drill).
    using AccessFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;
    static constexpr int timeoutMilliseconds = 120'000;
    using Done = std::function<void(OnlineNotes::Reply)>;

    // `extraAuthorities` are trusted beside the system's (a test's throw-away authority).
    // Without a factory each request gets an access of its own with no cache and no cookies.
    explicit OnlineNotesTransport(AccessFactory factory = {}, QList<QSslCertificate> extraAuthorities = {});

    // Never fails: every outcome is a reply kind. Only an https address is ever asked; any other
    // is unavailable without a connection.
    void send(const std::string& prompt, const std::string& endpoint, const std::string& token, Done done) const;

    // The failures after which the request never left this computer; none for every other.
    static std::optional<OnlineNotes::NeverLeft> neverLeft(QNetworkReply::NetworkError error);

private:
    AccessFactory factory_;
    QList<QSslCertificate> extraAuthorities_;
};

}  // namespace corvane
