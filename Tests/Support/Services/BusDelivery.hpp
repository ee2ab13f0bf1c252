#pragma once

#include <QDBusConnection>

namespace corvane::test {

// Waits until every other connection on the bus of `sender` has read all that `sender` sent before
// now, then runs what that posted to the main thread (handlePostedEvents): after it every receiver
// in this program has handled a signal `sender` sent earlier, so that a test can check what the
// signal did NOT do. Each connection is sent a Peer.Ping from `sender`, which the bus hands over
// after the earlier messages and which libdbus answers as it reads, in order. False when a
// connection did not answer within the test's patience.
[[nodiscard]] bool deliveredOnBus(const QDBusConnection& sender);

}  // namespace corvane::test
