// Writes one line to the dictation log as a launched program would: the launch arguments are kept
// first, the gate is opened, and the content switch is read once. The text to redact is the
// argument after "--said".
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneApp/Dictation/DictationDiagnostics.hpp"
#include "CorvaneApp/Services/DiagnosticLogRules/OwnerLogs.hpp"
#include "CorvaneApp/Services/LaunchRules/LaunchOptions.hpp"

int main(int argc, char** argv) {
    using namespace corvane;
    LaunchOptions::setArguments(std::vector<std::string>(argv + 1, argv + argc));
    OwnerLogs gate;
    gate.open();
    DictationDiagnostics log(gate, DictationDiagnostics::logsContent(
                                       LaunchOptions::arguments(), std::getenv("CORVANE_DICTATION_DEBUG") != nullptr));
    const auto said = LaunchOptions::valueAfter(LaunchOptions::arguments(), "--said");
    log.log("  typed " + log.redact(said.value_or("")));
    return 0;
}
