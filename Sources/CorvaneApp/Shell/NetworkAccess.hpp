#pragma once

#include <memory>

class QNetworkAccessManager;

namespace corvane {

struct PretendOutage;

// The program's network access, made once at launch and handed to every HTTP client. The clients
// the outage drill covers get the drill's own access when the launch asks for one, the others (crash
// reports, the local model, artwork) always the plain one. Each client sets its time-outs,
// redirects, cache and cookies on its own requests, so that sharing the access changes none of
// them. Outlives every client it is handed to.
class NetworkAccess {
public:
    explicit NetworkAccess(const PretendOutage& outage);
    ~NetworkAccess();
    NetworkAccess(const NetworkAccess&) = delete;
    NetworkAccess& operator=(const NetworkAccess&) = delete;

    QNetworkAccessManager& plain() { return *plain_; }
    // The drill's access during an outage drill, else the plain one.
    QNetworkAccessManager& covered() { return drill_ ? *drill_ : *plain_; }

private:
    std::unique_ptr<QNetworkAccessManager> plain_;
    std::unique_ptr<QNetworkAccessManager> drill_;
};

}  // namespace corvane
