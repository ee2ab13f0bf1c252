#pragma once

// moc cannot parse some C++20 library headers; it needs none of these.
#ifndef Q_MOC_RUN
#include "Usage/UsageConnection.hpp"
#endif

#include <QObject>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace corvane {

// Keeps the status-line bridge in Claude Code's settings in line with whether the person wants
// usage read, and tells the state of that link. Main thread only.
class UsageConnectionModel final : public QObject {
    Q_OBJECT
public:
    using PathSource = std::function<std::optional<std::string>()>;

    // The bridge's path defaults to stagedHook().
    explicit UsageConnectionModel(UsageConnection connection = UsageConnection(), PathSource bridgeBinaryPath = {},
                                  QObject* parent = nullptr);

    UsageConnection::State state() const { return state_; }
    // Stores a state read elsewhere (the agents widget's refresh); tells observers on a change.
    void setState(UsageConnection::State state);
    const std::optional<std::string>& failure() const { return failure_; }
    const UsageConnection& connection() const { return connection_; }

    UsageConnection::Change sync(bool wantsUsage);

    // The staged hook tool, staged again first when it is missing, not executable, or differs
    // from the one beside our executable, so the status line never names a stale copy; nullopt
    // when there is none to stage or staging failed.
    static std::optional<std::string> stagedHook(
        const std::optional<std::filesystem::path>& executable = std::filesystem::path("/proc/self/exe"),
        const std::filesystem::path& staged = {});

signals:
    void stateChanged();
    void failureChanged();

private:
    UsageConnection connection_;
    PathSource bridgeBinaryPath_;
    UsageConnection::State state_;
    std::optional<std::string> failure_;
};

}  // namespace corvane
