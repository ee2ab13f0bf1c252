#include "CorvaneApp/IslandModel/HoverTrace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "CorvaneApp/ShellRules/OwnerLogs.hpp"
#include "Foundation/Date.hpp"
#include "Foundation/Locations.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

std::mutex traceMutex;
std::optional<Date> startTime;

}  // namespace

bool HoverTrace::isEnabled() {
    if (std::getenv("CORVANE_DEBUG") != nullptr) return true;
    const auto stored = DefaultsStore::standard().value("HoverTrace");
    return stored && stored->is_boolean() && stored->get<bool>();
}

std::filesystem::path HoverTrace::file() { return locations::applicationSupport() / "hover.log"; }

void HoverTrace::note(const std::function<std::string()>& message) {
    if (!OwnerLogs::gate.load()) return;
    if (!isEnabled()) return;
    const std::filesystem::path path = file();
    const std::string text = message();

    std::lock_guard lock(traceMutex);
    const Date now = Date::now();
    if (!startTime) startTime = now;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7.2f", now.secondsSince(*startTime));
    const std::string line = std::string(stamp) + "  " + text + "\n";

    // The folder is made owner-only and the file is created owner-only from the start, so the
    // trace is never open to others in between. Failures are ignored: the trace never matters more
    // than the island.
    const std::filesystem::path folder = path.parent_path();
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored)) {
        std::filesystem::create_directories(folder.parent_path(), ignored);
        ::mkdir(folder.c_str(), 0700);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const char* bytes = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, bytes, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

}  // namespace corvane
