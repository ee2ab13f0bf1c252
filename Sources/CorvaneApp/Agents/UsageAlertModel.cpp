#include "CorvaneApp/Agents/UsageAlertModel.hpp"

#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "Foundation/JsonWriter.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

UsageAlertModel::UsageAlertModel(DefaultsStore& defaults, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      level_(Defaults::intValue(defaults_, kLevelKey, UsageAlert::defaultLevel)),
      announcesReset_(Defaults::boolValue(defaults_, kAnnounceResetKey, false)) {
    if (auto data = defaults_.data(kMemoryKey)) {
        if (auto parsed = parseJson(*data)) {
            if (auto memory = UsageAlert::Memory::fromJSON(*parsed)) memory_ = std::move(*memory);
        }
    }
}

void UsageAlertModel::setLevel(int64_t level) {
    if (level == level_) return;
    level_ = level;
    defaults_.set(kLevelKey, level);
    emit levelChanged();
}

void UsageAlertModel::setAnnouncesReset(bool announces) {
    if (announces == announcesReset_) return;
    announcesReset_ = announces;
    defaults_.set(kAnnounceResetKey, announces);
    emit announcesResetChanged();
}

bool UsageAlertModel::check(const std::optional<UsageSnapshot>& snapshot, bool agentsOn, Date now) {
    if (!agentsOn) return false;
    if (noticeAt_) {
        double since = now.secondsSince(*noticeAt_);
        if (since >= 0 && since < kQuietSeconds) return false;
    }
    auto [notice, memory] = UsageAlert::evaluate(snapshot, memory_, level_, announcesReset_, now);
    if (memory != memory_) {
        memory_ = std::move(memory);
        try {
            defaults_.setData(kMemoryKey, writeJson(memory_.toJSON(), kCompactSorted));
        } catch (const std::exception&) {
            // An unencodable memory leaves the stored one as it was.
        }
    }
    if (!notice) return false;
    // Both values are in place before either is announced: the island reads the notice together
    // with its time, and a notice without a fresh time is not shown.
    const bool changed = notice_ != notice;
    const bool moved = noticeAt_ != now;
    notice_ = notice;
    noticeAt_ = now;
    // The same notice raised again (the next window nearing its limit at the same percent) is news
    // too: the island shows a notice only for a while after its time.
    if (changed || moved) emit noticeChanged();
    if (moved) emit noticeAtChanged();
    if (const auto* near = std::get_if<UsageAlert::Notice::NearLimit>(&notice->value)) {
        emit momentHappened("usageLimitClose",
                            std::string(toString(near->window)) + " " + std::to_string(near->percent) + "%",
                            Date::now());
    }
    return true;
}

}  // namespace corvane

#include "moc_UsageAlertModel.cpp"
