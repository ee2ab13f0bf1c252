#include "CorvaneApp/Meetings/NotesController/CallAppQuitWatch.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace corvane {

CallAppQuitWatch::CallAppQuitWatch(QObject* parent) : QObject(parent) {}

CallAppQuitWatch::~CallAppQuitWatch() { stop(); }

bool CallAppQuitWatch::watch(const std::string& appId, const std::vector<pid_t>& pids) {
    stop();
    appId_ = appId;
    for (pid_t pid : pids) {
        if (pid <= 0) continue;
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0 || notifiers_.contains(fd)) {
            if (fd >= 0) ::close(fd);
            continue;
        }
        // A process descriptor reads as ready once its process has ended.
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, fd] { ended(fd); });
        notifiers_.emplace(fd, std::move(notifier));
    }
    return !notifiers_.empty();
}

void CallAppQuitWatch::stop() {
    for (auto& [fd, notifier] : notifiers_) {
        notifier->setEnabled(false);
        notifier.reset();
        ::close(fd);
    }
    notifiers_.clear();
}

void CallAppQuitWatch::ended(int fd) {
    const auto found = notifiers_.find(fd);
    if (found == notifiers_.end()) return;
    found->second->setEnabled(false);
    found->second.release()->deleteLater();
    notifiers_.erase(found);
    ::close(fd);
    if (!notifiers_.empty()) return;
    const std::string appId = appId_;
    if (onQuit) onQuit(appId);
}

}  // namespace corvane

#include "moc_CallAppQuitWatch.cpp"
