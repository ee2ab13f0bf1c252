#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QString>
#include <functional>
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

// The transport over the program's network access (the outage drill's for a covered client): a
// 20 s time-out, no cache, no cookies sent or kept, no redirect to a less safe scheme, all set on
// each request. The address is never logged. `access` outlives the transport.
class NetworkDiagnosticsTransport final : public DiagnosticsTransport {
public:
    static constexpr int timeoutMilliseconds = 20'000;
    explicit NetworkDiagnosticsTransport(QNetworkAccessManager& access);
    void post(const DiagnosticsPost& request, Done done) override;

private:
    QNetworkAccessManager& access_;
};

}  // namespace corvane
