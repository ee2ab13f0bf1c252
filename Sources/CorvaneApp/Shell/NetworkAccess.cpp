#include "CorvaneApp/Shell/NetworkAccess.hpp"

#include <QNetworkAccessManager>

#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"

namespace corvane {

NetworkAccess::NetworkAccess(const PretendOutage& outage)
    : plain_(std::make_unique<QNetworkAccessManager>()), drill_(outage.makeNetworkAccess()) {
    // Nothing is cached: every client asks the network each time.
    plain_->setCache(nullptr);
}

NetworkAccess::~NetworkAccess() = default;

}  // namespace corvane
