#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Foundation/Date.hpp"
#include "StatusLine/UsageSnapshot.hpp"
#include "Usage/UsageAlert.hpp"
#endif

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

class DefaultsStore;

// Watches each usage snapshot and raises a notice when one of Claude's usage windows nears its
// limit (and, when the person asks for it, when a warned window has reset). The memory of the
// windows already warned about survives restarts in the settings. Main thread only.
class UsageAlertModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::string_view kLevelKey = "agents.usageAlert.level";
    static constexpr std::string_view kAnnounceResetKey = "agents.usageAlert.announceReset";
    static constexpr std::string_view kMemoryKey = "agents.usageAlert.memory";
    // After a notice, checks stay quiet this long.
    static constexpr double kQuietSeconds = 30;

    // Reads the level, the reset switch and the memory from `defaults` (the standard store when
    // none is given); no notice at first.
    explicit UsageAlertModel(DefaultsStore& defaults, QObject* parent = nullptr);

    int64_t level() const { return level_; }
    void setLevel(int64_t level);
    bool announcesReset() const { return announcesReset_; }
    void setAnnouncesReset(bool announces);

    const std::optional<UsageAlert::Notice>& notice() const { return notice_; }
    const std::optional<Date>& noticeAt() const { return noticeAt_; }
    const UsageAlert::Memory& memory() const { return memory_; }

    // Runs the alert rule on the snapshot while agents are on and no notice is under 30 s old;
    // true when it raised a notice.
    bool check(const std::optional<UsageSnapshot>& snapshot, bool agentsOn, Date now);

signals:
    void levelChanged();
    void announcesResetChanged();
    // A notice was raised: the notice or its time changed. Both are current when either fires.
    void noticeChanged();
    void noticeAtChanged();
    // The app moment "usageLimitClose", with a detail such as "fiveHour 92%", for the island's
    // feedback.
    void momentHappened(const std::string& moment, const std::optional<std::string>& detail, corvane::Date at);

private:
    DefaultsStore& defaults_;
    int64_t level_;
    bool announcesReset_;
    std::optional<UsageAlert::Notice> notice_;
    std::optional<Date> noticeAt_;
    UsageAlert::Memory memory_;
};

}  // namespace corvane
