#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// One POST of the diagnostics that leave the machine (usage counts, crash reports).
struct DiagnosticsPost {
    QString address;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // Content-Type is always application/json
};

// Posts one body and answers with the HTTP status, or nothing when no HTTP answer came.
class DiagnosticsTransport {
public:
    using Done = std::function<void(std::optional<int> status)>;
    virtual ~DiagnosticsTransport() = default;
    // `done` runs once, on the main thread, later (never inside post).
    virtual void post(const DiagnosticsPost& request, Done done) = 0;
};

// Makes the network access of one post. The outage drill replaces it to answer every post itself.
using NetworkAccessFactory = std::function<std::unique_ptr<QNetworkAccessManager>()>;

// A fresh network access per post, with no cache and an empty cookie jar.
std::unique_ptr<QNetworkAccessManager> makePrivateNetworkAccess();

// The transport over Qt's network access: one fresh access from `factory` per post, a 20 s
// time-out, no cache and no cookies. The address is never logged.
class NetworkDiagnosticsTransport final : public DiagnosticsTransport {
public:
    static constexpr int timeoutMilliseconds = 20'000;
    explicit NetworkDiagnosticsTransport(NetworkAccessFactory factory = makePrivateNetworkAccess);
    void post(const DiagnosticsPost& request, Done done) override;

private:
    NetworkAccessFactory factory_;
};

}  // namespace corvane
