#pragma once

#include <QNetworkAccessManager>
#include <memory>

#include "Diagnostics/OutageDrill.hpp"

namespace corvane {

// A network access that never reaches the network: every request it is given ends inside the
// process, after the caller has returned to the event loop, as `failure` says: an HTTP answer with
// the drill's status, "Content-Type: text/plain" and the body "error code: N", or a refused
// connection. Each answer is logged on "app" with the request's host and path.
std::unique_ptr<QNetworkAccessManager> makeOutageNetworkAccess(const OutageDrill::Failure& failure);

}  // namespace corvane
