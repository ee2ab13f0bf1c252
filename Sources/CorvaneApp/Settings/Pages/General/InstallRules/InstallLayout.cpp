/*
 * Decides from where the executable lies whether the application is installed, and reads single
 * texts from the information file under that prefix. The overloads without a path take the running
 * program's own path from /proc/self/exe and hand it to the overloads that do the work. A step
 * that fails ends in nullopt, so callers test one result.
 */
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"

#include <system_error>

#include "Foundation/AtomicFile.hpp"
#include "Foundation/JsonWriter.hpp"

namespace corvane {

std::optional<std::filesystem::path> InstallLayout::installPrefix(const std::filesystem::path& executable) {
    std::filesystem::path folder = executable.parent_path();
    if (folder.filename() != "bin") return std::nullopt;
    // For /usr/bin/corvane the folder is /usr/bin and the prefix /usr.
    std::filesystem::path prefix = folder.parent_path();
    std::error_code error;
    // Passing an error code makes an unreadable path count as no entry instead of throwing.
    if (!std::filesystem::is_regular_file(prefix / "share" / "applications" / "corvane.desktop", error))
        return std::nullopt;
    return prefix;
}

std::optional<std::filesystem::path> InstallLayout::installPrefix() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return installPrefix(executable);
}

std::optional<std::string> InstallLayout::infoValue(const std::filesystem::path& prefix, std::string_view key) {
    auto text = readWholeFile(prefix / "share" / "corvane" / "info.json");
    if (!text) return std::nullopt;
    auto info = parseJson(*text);
    if (!info || !info->is_object()) return std::nullopt;
    auto found = info->find(std::string(key));
    if (found == info->end() || !found->is_string() || found->get_ref<const std::string&>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

std::optional<std::string> InstallLayout::infoValue(std::string_view key) {
    auto prefix = installPrefix();
    if (!prefix) return std::nullopt;
    return infoValue(*prefix, key);
}

}  // namespace corvane
