/*
 * Decides whether a call's sound is tapped by app ids or by the streams given, and whether a
 * running tap still covers the call. One stream that cannot be tied to the call app is enough for
 * choose to fall back to streams, with the reason.
 */
#include "CallWatch/CallTapScope.hpp"

#include <algorithm>

#include "CallDetection/CallDetector.hpp"
#include "CallDetection/NeverACall.hpp"

namespace corvane {

namespace {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

}  // namespace

CallTapScope CallTapScope::choose(const std::string& callApp, const std::vector<CallAudioProcess>& processes,
                                  const std::optional<std::string>& ownAppId) {
    std::set<std::string> ids{callApp};
    const std::string app = lowered(callApp);
    for (const auto& process : processes) {
        if (!process.appId || process.appId->empty()) return {Processes{"a process has no bundle ID"}};
        const std::string& id = *process.appId;
        const std::string low = lowered(id);
        // The dot keeps "org.call" from claiming "org.caller" while "org.call.helper" passes; the
        // size test makes the index valid.
        const bool below = low.size() > app.size() && low.compare(0, app.size(), app) == 0 && low[app.size()] == '.';
        if (low == app || below || CallDetector::callAppForDaemon(id) == callApp) {
            ids.insert(id);
            continue;
        }
        return {Processes{id + " is not named after " + callApp}};
    }
    const std::optional<std::string> own =
        ownAppId && !ownAppId->empty() ? std::optional<std::string>(lowered(*ownAppId)) : std::nullopt;
    // The call app's own id is in the set, so it is tested even without processes.
    for (const auto& id : ids)
        if (NeverACall::matches(id) || (own && lowered(id) == *own)) return {Processes{id + " is never a call"}};
    return {AppIds{std::vector<std::string>(ids.begin(), ids.end())}};
}

bool CallTapCoverage::isOutgrown(const std::vector<CallAudioProcess>& given) const {
    for (const auto& process : given) {
        // A stream known from the start is covered whatever its id; a new one only through an id
        // the tap follows.
        if (processes.count(process.objectID)) continue;
        if (!process.appId || appIds.empty() || !appIds.count(*process.appId)) return true;
    }
    return false;
}

}  // namespace corvane
