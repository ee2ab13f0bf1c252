#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane {

// The hook tool's staged copy at one fixed place in the home folder, which the agents'
// configuration files name, so that their hooks keep working when the application moves or is
// updated. Staging is atomic: hooks never point at a missing or half-written file.
class HookBinaryStager final {
public:
    static constexpr std::string_view binaryName = "corvane-hook";
    static constexpr mode_t stagedFileMode = 0755;
    static constexpr mode_t folderMode = 0700;

    // ~/.corvane/bin/corvane-hook
    static std::filesystem::path defaultStagedURL();

    // The hook tool beside an executable (links in the executable's path resolved first), or
    // nullopt when there is no executable or no regular file of that name beside it.
    static std::optional<std::filesystem::path> locateSourceHook(
        const std::optional<std::filesystem::path>& executable);

    // Copies `source` to `destination` with mode 0755 through a temporary file beside it and one
    // rename; missing folders are created 0700 (existing ones keep their mode); a folder or a
    // symbolic link at the destination is removed first. Returns the destination. Throws FileError.
    static std::filesystem::path stage(const std::filesystem::path& source, const std::filesystem::path& destination);

    // Whether the destination must be staged again: it is missing, either size is unknown, the
    // sizes differ, either file cannot be read, or the bytes differ. Never throws.
    static bool isOutdated(const std::filesystem::path& source, const std::filesystem::path& destination) noexcept;

    // Stages again only when a staged copy already exists, a hook tool lies beside the executable
    // and the copy is outdated; returns whether it staged. Throws the errors of stage().
    static bool refreshIfInstalled(const std::optional<std::filesystem::path>& executable,
                                   const std::filesystem::path& destination = defaultStagedURL());

    HookBinaryStager() = delete;
};

}  // namespace corvane
