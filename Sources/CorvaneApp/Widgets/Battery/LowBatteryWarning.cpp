/*
 * Turns readings of the first power source into low battery notifications and remembers which
 * levels have been told. After start(), a changed signal from the power sources leads to check(),
 * which hands the reading and told_ to next() and posts the request it returns. next() keeps no
 * state of its own: the caller's set is read and updated in the same call.
 */
#include "CorvaneApp/Widgets/Battery/LowBatteryWarning.hpp"

#include <string>

#include "Text/Localization.hpp"

namespace corvane {

namespace {

// Gives nothing both for a missing key and for a value held under another type, since std::get_if
// matches the stored type exactly and converts nothing.
template <typename T>
std::optional<T> field(const PowerSources::Description& description, const char* key) {
    const auto it = description.find(key);
    if (it == description.end()) return std::nullopt;
    if (const auto* value = std::get_if<T>(&it->second)) return *value;
    return std::nullopt;
}

// 45 gives "45 minutes", 120 gives "2 hours", 61 gives "1 hour 1 minute" and 135 gives "2 hours 15
// minutes".
std::string timeLeft(long long minutes) {
    const long long hours = minutes / 60, rest = minutes % 60;
    if (minutes < 60) return l10n::trPlural("%lld minute", "%lld minutes", minutes);
    if (rest == 0) return l10n::trPlural("%lld hour", "%lld hours", hours);
    if (hours == 1) return l10n::trPlural("1 hour %lld minute", "1 hour %lld minutes", rest);
    return l10n::trPlural("%lld hours %lld minute", "%lld hours %lld minutes", rest, {hours, rest});
}

}  // namespace

LowBatteryWarning::LowBatteryWarning(PowerSources& sources, Post post, QObject* parent)
    : QObject(parent), sources_(sources), post_(std::move(post)) {}

void LowBatteryWarning::start() {
    if (started_) return;
    started_ = true;
    connect(&sources_, &PowerSources::changed, this, &LowBatteryWarning::check);
    check();
}

void LowBatteryWarning::check() {
    const auto description = sources_.firstSource();
    if (!description) {
        told_.clear();
        return;
    }
    // next() runs before post_ is looked at, so a level counts as told even when there is no Post
    // to call.
    if (auto request = next(*description, told_); request && post_) post_(*request);
}

std::optional<NotificationCenter::Request> LowBatteryWarning::next(const PowerSources::Description& description,
                                                                   std::set<long long>& told) {
    // A missing state compares unequal to the text and so counts as not on battery, while a
    // missing charging flag counts as not charging.
    const bool onBattery = field<std::string>(description, "Power Source State") == "Battery Power" &&
                           !field<bool>(description, "Is Charging").value_or(false);
    const long long level = field<int64_t>(description, "Warning Level").value_or(0);
    if (!onBattery) {
        told.clear();
        return std::nullopt;
    }
    if (level < lowLevel) return std::nullopt;
    const bool critical = level >= criticalLevel;
    const long long told_as = critical ? criticalLevel : lowLevel;
    if (told.count(told_as)) return std::nullopt;
    // Once critical has been told, a reading back at low is not news.
    told.insert(told_as);
    // A first reading of 4 or more stores both 3 and 4, so a later 3 stays quiet.
    if (critical) told.insert(lowLevel);
    const long long percent = field<int64_t>(description, "Current Capacity").value_or(0);
    const long long minutes = field<int64_t>(description, "Time to Empty").value_or(-1);
    NotificationCenter::Request request;
    request.identifier = identifier;
    request.title = critical ? l10n::tr("Battery critically low") : l10n::tr("Battery low");
    request.body = minutes > 0 ? l10n::tr("%lld%% left, about %@ of use. Plug in soon.", {percent, timeLeft(minutes)})
                               : l10n::tr("%lld%% left. Plug in soon.", {percent});
    if (critical)
        request.body = minutes > 0 ? l10n::tr("%lld%% left, about %@ of use. Plug in now, or save your work.",
                                              {percent, timeLeft(minutes)})
                                   : l10n::tr("%lld%% left. Plug in now, or save your work.", {percent});
    request.urgency = critical ? 2 : 1;
    return request;
}

}  // namespace corvane

#include "moc_LowBatteryWarning.cpp"
