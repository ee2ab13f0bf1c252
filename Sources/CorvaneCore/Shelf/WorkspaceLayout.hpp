#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace corvane {

// The person's workspace: one root folder holding the system's folders, among them "Meetings",
// the root of the meeting store.
struct WorkspaceLayout {
    static constexpr std::string_view environmentOverride = "CORVANE_WORKSPACE";

    std::filesystem::path root;

    std::filesystem::path workspace() const { return root / "workspace"; }
    std::filesystem::path tray() const { return root / "tray"; }
    std::filesystem::path meetings() const { return root / "Meetings"; }

    // The folder named by CORVANE_WORKSPACE when it is set and not empty (taken as it is), else
    // "Corvane" in the home folder.
    static WorkspaceLayout resolve(const std::map<std::string, std::string>& environment,
                                   const std::filesystem::path& homeDirectory);
    // resolve() over the process environment and the home folder.
    static WorkspaceLayout current();

    // `name` when free; else the name with " 2", " 3", … before its extension (the text after the
    // last dot, unless that dot is the first character). Names compare in Unicode NFC. The base is
    // shortened on a UTF-8 boundary first wherever the result would pass kLongestName bytes.
    static std::string uniqueName(std::string_view name, const std::set<std::string>& existing);

    // The most bytes a file name may have on the file systems the shelf lives on.
    static constexpr std::size_t kLongestName = 255;
    // `base` + `addition` + "." + `extension` (no dot without an extension), `base` cut on a UTF-8
    // boundary so that the whole stays within kLongestName bytes; when even an empty base would not
    // fit, the addition and extension are answered as they are (the file system then refuses it).
    static std::string fittedName(std::string_view base, std::string_view addition, std::string_view extension);

    // Creates `workspace`, then `tray`, with missing parents, each new folder 0700. "Meetings" is
    // left to the meeting store. Throws FileError on the first failure (`tray` is then not tried).
    void ensureExists() const;

    // The file name for picture data that came without a file: the hint's base (without its
    // extension) with `extension`, or "Dropped image.<extension>" when there is no usable hint.
    // Not yet unique.
    static std::string droppedImageName(const std::optional<std::string>& hint, std::string_view extension);

    bool operator==(const WorkspaceLayout&) const = default;
};

}  // namespace corvane
