/*
 * Tracks which introductory steps have been done, decides whether the list still shows, and
 * converts that state to and from JSON. note() records progress only once startedAt is set and
 * while the list is not hidden; isShowing() applies the same two conditions and adds a time limit.
 * encoded() and decode() must stay in step on keys, step names and the epoch offset.
 */
#include "FirstSteps/FirstSteps.hpp"

#include <climits>
#include <nlohmann/json.hpp>

#include "Foundation/JsonWriter.hpp"

namespace corvane {

std::string_view toString(FirstStep step) {
    switch (step) {
        case FirstStep::copyTwice:
            return "copyTwice";
        case FirstStep::dropFile:
            return "dropFile";
        case FirstStep::dictate:
            return "dictate";
        case FirstStep::joinMeeting:
            return "joinMeeting";
    }
    return {};
}

std::optional<FirstStep> parseFirstStep(std::string_view text) {
    for (FirstStep step : kAllFirstSteps)
        if (toString(step) == text) return step;
    return std::nullopt;
}

// True means the state changed, which includes a copy that was counted but did not yet complete
// its step.
bool FirstSteps::note(FirstStep step) {
    if (!startedAt || hidden || done.count(step)) return false;
    if (step == FirstStep::copyTwice) {
        // The count comes from the stored file and may be anything up to the largest int: it
        // stops there rather than wrapping around.
        if (copies < INT_MAX) copies += 1;
        if (copies < kCopiesNeeded) return true;
    }
    done.insert(step);
    return true;
}

// The order comes from kAllFirstSteps, not from the set passed in.
std::vector<FirstStep> FirstSteps::steps(const std::set<FirstStep>& available) const {
    std::vector<FirstStep> result;
    for (FirstStep step : kAllFirstSteps)
        if (available.count(step)) result.push_back(step);
    return result;
}

bool FirstSteps::isShowing(const std::set<FirstStep>& available, Date now) const {
    if (!startedAt || hidden) return false;
    // The limit is exclusive: at exactly kLastsFor seconds the list is gone.
    if (now.secondsSince(*startedAt) >= kLastsFor) return false;
    for (FirstStep step : steps(available))
        if (!done.count(step)) return true;
    return false;
}

std::string FirstSteps::encoded() const {
    nlohmann::json object = nlohmann::json::object();
    // Stored times count from another epoch, so the offset subtracted here is added back in
    // decode(). An unset start leaves the key out.
    if (startedAt) object["startedAt"] = startedAt->secondsSince1970 - kStoredEpochOffset;
    nlohmann::json list = nlohmann::json::array();
    for (FirstStep step : kAllFirstSteps)
        if (done.count(step)) list.push_back(std::string(toString(step)));
    object["done"] = list;
    object["copies"] = copies;
    object["hidden"] = hidden;
    return writeJson(object, JsonWriteOptions{false, true, false});
}

// Strict by design of its checks: one unknown step name, a missing required key or a wrong type
// rejects the whole text. Only startedAt may be absent, and a step listed twice counts once.
std::optional<FirstSteps> FirstSteps::decode(std::string_view text) {
    auto parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    try {
        FirstSteps value;
        if (auto started = json::optionalNumber(*parsed, "startedAt"))
            value.startedAt = Date{*started + kStoredEpochOffset};
        for (const auto& entry : json::requireArray(*parsed, "done")) {
            if (!entry.is_string()) return std::nullopt;
            auto step = parseFirstStep(entry.get<std::string>());
            if (!step) return std::nullopt;
            value.done.insert(*step);
        }
        const int64_t copies = json::requireInt(*parsed, "copies");
        // The range is checked while the number is still 64 bits wide, because the cast to int
        // would change a larger value.
        if (copies < INT32_MIN || copies > INT32_MAX) return std::nullopt;
        value.copies = int(copies);
        value.hidden = json::requireBool(*parsed, "hidden");
        return value;
    } catch (const JsonTypeError&) {
        return std::nullopt;
    }
}

}  // namespace corvane
