#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "Platform/Audio/AudioDevices.hpp"

namespace corvane {

namespace {

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program a process runs: its executable's file name, else (another user's, or gone) nothing.
// The kernel's short name is only a fallback for a process whose executable cannot be read, and
// then only its first 15 characters can be compared.
bool runsProgram(const std::filesystem::path& process, const std::string& binary) {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink(process / "exe", error);
    if (!error) {
        std::string name = baseName(exe.string());
        if (const auto deleted = name.rfind(" (deleted)"); deleted != std::string::npos) name.erase(deleted);
        return name == binary;
    }
    std::ifstream comm(process / "comm");
    std::string shortName;
    if (!std::getline(comm, shortName) || shortName.empty()) return false;
    return shortName == binary.substr(0, 15);
}

}  // namespace

std::optional<pid_t> checkedStreamProcess(std::optional<pid_t> verifiedPid, std::optional<pid_t> claimedPid,
                                          const std::string& claimedBinary, uid_t uid, const std::string& procRoot) {
    if (verifiedPid && *verifiedPid > 0) return verifiedPid;
    if (!claimedPid || *claimedPid <= 1 || claimedBinary.empty()) return std::nullopt;
    const std::filesystem::path process = std::filesystem::path(procRoot) / std::to_string(*claimedPid);
    struct stat info {};
    if (::stat(process.c_str(), &info) != 0 || info.st_uid != uid) return std::nullopt;
    if (!runsProgram(process, baseName(claimedBinary))) return std::nullopt;
    return claimedPid;
}

}  // namespace corvane
