/*
 * Defines the one process-wide atomic gate, which starts out false.
 */
#include "CorvaneApp/ShellRules/OwnerLogs.hpp"

namespace corvane {

std::atomic<bool> OwnerLogs::gate{false};

}  // namespace corvane
