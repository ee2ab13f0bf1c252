/*
 * Passes a yes to either one-off question on to its service; a no calls nothing.
 */
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"

namespace corvane {

void answerUsageQuestion(bool share, UsageCounts& counts) {
    if (share) counts.choose(true, UsageOrigin::question);
}

void answerCrashQuestion(bool send, CrashReporter& reporter) {
    if (send) reporter.setEnabled(true);
}

}  // namespace corvane
