/*
 * Turns the process arguments into an outage drill, then supplies its network access and its log
 * lines. fromArguments() fills the two fields, and the other methods only read them.
 */
#include "CorvaneApp/Diagnostics/Outage/PretendOutage.hpp"

#include "CorvaneApp/Diagnostics/Outage/OutageNetworkAccess.hpp"
#include "Foundation/Log.hpp"

namespace corvane {

PretendOutage PretendOutage::fromArguments(const std::vector<std::string>& arguments) {
    return {OutageDrill::failure(arguments), OutageDrill::hidesLocalModel(arguments)};
}

std::unique_ptr<QNetworkAccessManager> PretendOutage::makeNetworkAccess() const {
    if (!failure) return nullptr;
    return makeOutageNetworkAccess(*failure);
}

void PretendOutage::announce(const std::function<void(const std::string&)>& meetingsLog) const {
    // Both drills can be in force together, giving two lines; each goes to both logs, and an empty
    // meetingsLog is skipped.
    std::vector<std::string> lines;
    if (failure) lines.push_back(OutageDrill::logLine(*failure));
    if (hidesLocalModel) lines.emplace_back("pretending the local model is switched off");
    for (const auto& line : lines) {
        Log::app().notice(line);
        if (meetingsLog) meetingsLog(line);
    }
}

}  // namespace corvane
