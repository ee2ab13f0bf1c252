/*
 * Defines the one shared log gate, which starts out closed.
 */
#include "CorvaneApp/Diagnostics/DiagnosticLogRules/OwnerLogs.hpp"

namespace corvane {

std::atomic<bool> OwnerLogs::gate{false};

}  // namespace corvane
