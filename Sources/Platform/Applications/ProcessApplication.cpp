#include "Platform/Applications/ProcessApplication.hpp"

#include <glib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace corvane {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    // A process that ends between the open and the read makes the read fail (ESRCH): the stream
    // copy takes that as the end, where reading the buffer directly would throw.
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// The NUL-separated fields of /proc/<pid>/environ or cmdline.
std::vector<std::string> fields(const std::string& contents) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\0', start);
        if (end == std::string::npos) end = contents.size();
        out.push_back(contents.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// `[Application] name` of the sandbox's .flatpak-info; empty outside a Flatpak sandbox.
std::string flatpakId(const fs::path& processFolder) {
    const fs::path info = processFolder / "root" / ".flatpak-info";
    GKeyFile* file = g_key_file_new();
    std::string id;
    if (g_key_file_load_from_file(file, info.c_str(), G_KEY_FILE_NONE, nullptr)) {
        if (gchar* name = g_key_file_get_string(file, "Application", "name", nullptr)) {
            id = name;
            g_free(name);
        }
    }
    g_key_file_free(file);
    return id;
}

// The program the process runs: its exe link (without the " (deleted)" of a replaced file), else
// the first word of its command line.
fs::path executableOf(const fs::path& processFolder) {
    std::error_code error;
    fs::path exe = fs::read_symlink(processFolder / "exe", error);
    if (!error && !exe.empty()) {
        std::string text = exe.string();
        constexpr std::string_view deleted = " (deleted)";
        if (text.size() > deleted.size() && text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0)
            text.resize(text.size() - deleted.size());
        return text;
    }
    auto command = fields(readAll(processFolder / "cmdline"));
    if (!command.empty() && !command.front().empty()) return command.front();
    return {};
}

// `<name>` of an executable under /snap/<name>/; empty otherwise.
std::string snapName(const fs::path& executable) {
    auto it = executable.begin();
    if (executable.empty() || *it != "/") return {};
    if (++it == executable.end() || *it != "snap") return {};
    if (++it == executable.end()) return {};
    std::string name = it->string();
    // The name is a folder: something must follow it.
    if (std::next(it) == executable.end()) return {};
    return name;
}

// The AppImage's file name without ".AppImage", from APPIMAGE in the environment; empty otherwise.
std::string appImageName(const fs::path& processFolder) {
    constexpr std::string_view key = "APPIMAGE=";
    for (const std::string& entry : fields(readAll(processFolder / "environ"))) {
        if (entry.compare(0, key.size(), key) != 0) continue;
        std::string name = fs::path(entry.substr(key.size())).filename().string();
        constexpr std::string_view suffix = ".AppImage";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            name.resize(name.size() - suffix.size());
        return name;
    }
    return {};
}

}  // namespace

std::optional<ProcessApplication> applicationOfProcess(pid_t pid, const InstalledApplications& installed,
                                                       const fs::path& procRoot) {
    if (pid <= 0) return std::nullopt;
    const fs::path processFolder = procRoot / std::to_string(pid);
    std::error_code error;
    if (!fs::is_directory(processFolder, error)) return std::nullopt;

    ProcessApplication app;
    app.executable = executableOf(processFolder);

    if (std::string id = flatpakId(processFolder); !id.empty()) {
        app.id = id;
        app.kind = ProcessApplicationKind::flatpak;
        app.installed = installed.withId(id);
        return app;
    }
    if (std::string name = snapName(app.executable); !name.empty()) {
        app.id = name;
        app.kind = ProcessApplicationKind::snap;
        // Snap exports its entries as <snap>_<app>.desktop; the main app carries the snap's name.
        app.installed = installed.withId(name + "_" + name);
        if (!app.installed) app.installed = installed.withId(name);
        return app;
    }
    if (std::string name = appImageName(processFolder); !name.empty()) {
        app.id = name;
        app.kind = ProcessApplicationKind::appImage;
        app.installed = installed.withId(name);
        return app;
    }
    if (app.executable.empty()) return std::nullopt;
    if (auto entry = installed.withExecutable(app.executable)) {
        app.id = entry->id;
        app.kind = ProcessApplicationKind::desktopEntry;
        app.installed = std::move(entry);
        return app;
    }
    app.id = app.executable.filename().string();
    app.kind = ProcessApplicationKind::executable;
    if (app.id.empty()) return std::nullopt;
    return app;
}

}  // namespace corvane
