/*
 * Reads the desktop entries into a map once, in the constructor of DesktopEntries, and answers the
 * lookups from it. The constructor walks the data folders in order of precedence, makes an id from
 * each file's path and lets the first file with that id claim it before the entry is parsed.
 * Lookups return copies; those by window class and by program scan the map in id order, so the
 * smallest id wins a tie.
 */
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <system_error>

#include "Foundation/Log.hpp"
#include "Platform/Applications/InstalledApplications.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string lowered(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string withoutDesktopSuffix(std::string_view id) {
    constexpr std::string_view suffix = ".desktop";
    // The strict comparison leaves an id that is nothing but ".desktop" whole instead of making it
    // empty.
    if (id.size() > suffix.size() && id.substr(id.size() - suffix.size()) == suffix) id.remove_suffix(suffix.size());
    return std::string(id);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The XDG data folders in the order of precedence: the person's own first.
std::vector<fs::path> dataFolders() {
    std::vector<fs::path> folders;
    std::string home = environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one, and the folder below HOME is used
    // instead.
    if (!home.empty() && home.front() == '/')
        folders.emplace_back(home);
    else if (std::string user = environment("HOME"); !user.empty())
        folders.emplace_back(fs::path(user) / ".local/share");
    std::string dirs = environment("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    size_t start = 0;
    // Empty and relative parts are skipped: "/a::/b" gives "/a", then an empty part, then "/b".
    // The last part sets start to 7, past the size of 6, which ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string folder = dirs.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') folders.emplace_back(folder);
        start = end + 1;
    }
    return folders;
}

// Programs that start another program, so an entry naming one says nothing about the process.
bool isLauncher(const std::string& name) {
    static const std::set<std::string> launchers = {"env",     "sh",   "bash",       "dash",
                                                    "flatpak", "snap", "gtk-launch", "xdg-open"};
    return launchers.count(name) > 0;
}

std::optional<InstalledApplication> readEntry(const fs::path& file, std::string id) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
    if (!info) return std::nullopt;  // not an application, or its TryExec program is missing
    std::optional<InstalledApplication> app;
    // A hidden entry returns none, but the caller has already claimed its id, so later folders
    // cannot bring it back.
    if (!g_desktop_app_info_get_is_hidden(info)) {
        app.emplace();
        app->id = std::move(id);
        if (const char* name = g_app_info_get_name(G_APP_INFO(info))) app->name = name;
        // This string is a new copy that must be freed. The name, program and window class belong
        // to info instead, and are copied into app before info is released.
        if (gchar* icon = g_desktop_app_info_get_string(info, "Icon")) {
            app->icon = icon;
            g_free(icon);
        }
        if (const char* program = g_app_info_get_executable(G_APP_INFO(info))) app->executable = program;
        if (const char* windowClass = g_desktop_app_info_get_startup_wm_class(info)) app->windowClass = windowClass;
        app->desktopFile = file;
        app->shownInMenus = g_app_info_should_show(G_APP_INFO(info));
    }
    g_object_unref(info);
    return app;
}

class DesktopEntries final : public InstalledApplications {
public:
    DesktopEntries() {
        // Kept apart from byId_ because an entry that is hidden or cannot be loaded takes its id
        // without being stored.
        std::set<std::string> claimed;
        for (const fs::path& folder : dataFolders()) {
            const fs::path applications = folder / "applications";
            std::error_code error;
            if (!fs::is_directory(applications, error)) continue;
            std::vector<fs::path> files;
            // The error_code forms make a folder that cannot be read end the walk with what was
            // found so far, where the others would throw.
            for (fs::recursive_directory_iterator
                     it(applications, fs::directory_options::skip_permission_denied, error),
                 end;
                 !error && it != end; it.increment(error)) {
                if (it->path().extension() == ".desktop" && it->is_regular_file(error)) files.push_back(it->path());
            }
            // Two files in one folder can give the same id: kde/foo.desktop and kde-foo.desktop
            // both become kde-foo. Sorting makes the winner independent of the order the file
            // system lists them in; here it is kde/foo.desktop.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                std::string relative = fs::relative(file, applications, error).string();
                if (error) continue;
                std::replace(relative.begin(), relative.end(), '/', '-');
                std::string id = withoutDesktopSuffix(relative);
                // The first folder that has an id decides it, even when its entry is Hidden.
                if (!claimed.insert(id).second) continue;
                if (auto app = readEntry(file, id)) byId_.emplace(id, std::move(*app));
            }
        }
        Log::category("applications").debug("read " + std::to_string(byId_.size()) + " desktop entries");
    }

    std::vector<InstalledApplication> all() const override {
        std::vector<InstalledApplication> out;
        out.reserve(byId_.size());
        for (const auto& [id, app] : byId_) out.push_back(app);
        return out;
    }

    std::optional<InstalledApplication> withId(std::string_view id) const override {
        auto it = byId_.find(withoutDesktopSuffix(id));
        if (it == byId_.end()) return std::nullopt;
        return it->second;
    }

    std::optional<InstalledApplication> withWindowClass(std::string_view windowClass) const override {
        if (windowClass.empty()) return std::nullopt;
        const std::string wanted = lowered(windowClass);
        for (const auto& [id, app] : byId_)
            if (!app.windowClass.empty() && lowered(app.windowClass) == wanted) return app;
        // A second pass, so that a StartupWMClass match on any entry beats an id match on an
        // earlier one.
        for (const auto& [id, app] : byId_)
            if (lowered(id) == wanted) return app;
        return std::nullopt;
    }

    std::optional<InstalledApplication> withExecutable(const fs::path& program) const override {
        const std::string name = program.filename().string();
        // An entry that starts its application through flatpak has "flatpak" as its program, so
        // without this test a flatpak process would be given the first such entry. A path that
        // ends in a slash has no file name and matches nothing.
        if (name.empty() || isLauncher(name)) return std::nullopt;
        if (program.is_absolute()) {
            for (const auto& [id, app] : byId_)
                if (app.executable == program.string()) return app;
        }
        // Exec often holds a bare name: /usr/bin/gedit fails the comparison above against "gedit"
        // and is found here by its file name.
        for (const auto& [id, app] : byId_) {
            if (app.executable.empty()) continue;
            if (fs::path(app.executable).filename() == name) return app;
        }
        return std::nullopt;
    }

private:
    // Filled in the constructor and not changed afterwards, which is what lets several threads
    // read it without a lock. The sorted keys give all() its order.
    std::map<std::string, InstalledApplication> byId_;
};

}  // namespace

std::optional<std::string> InstalledApplications::installedName(std::string_view id) const {
    auto app = withId(id);
    // An entry with an empty name counts as having none, so callers do not get an empty text to
    // show.
    if (!app || app->name.empty()) return std::nullopt;
    return app->name;
}

std::unique_ptr<InstalledApplications> InstalledApplications::fromDesktopEntries() {
    return std::make_unique<DesktopEntries>();
}

}  // namespace corvane
