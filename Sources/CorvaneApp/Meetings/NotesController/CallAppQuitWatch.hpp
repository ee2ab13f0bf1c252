#pragma once

#include <sys/types.h>

#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace corvane {

// The desktop sends no notice when an application quits: the call application's processes are
// watched through process descriptors, and the last of them ending is its quit, told once. Main
// thread only.
class CallAppQuitWatch final : public QObject {
    Q_OBJECT
public:
    explicit CallAppQuitWatch(QObject* parent = nullptr);
    ~CallAppQuitWatch() override;

    // Watches `pids` of `appId` instead of what was watched before; pids already gone are left out.
    // False when none of them could be watched.
    bool watch(const std::string& appId, const std::vector<pid_t>& pids);
    void stop();
    size_t watching() const { return notifiers_.size(); }

    std::function<void(const std::string& appId)> onQuit;

private:
    void ended(int fd);

    std::string appId_;
    std::map<int, std::unique_ptr<QSocketNotifier>> notifiers_;
};

}  // namespace corvane
