#pragma once

#include <QDBusConnection>

#include "Platform/KeepAwakeHolds/KeepAwakeHolds.hpp"

namespace corvane {

// Holds through logind's Inhibit("sleep:idle", "Corvane", <name>, "block") on `system`, let go by
// closing the descriptor it hands out. A display hold also asks the desktop's screen saver on
// `session` (where one runs) and suspends the X screen saver. Answers after one second count as
// none.
KeepAwakeHolds logindHolds(const QDBusConnection& system, const QDBusConnection& session);

}  // namespace corvane
