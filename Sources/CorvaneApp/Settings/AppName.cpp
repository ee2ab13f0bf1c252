/*
 * Looks an id up from the most exact match to the loosest, ending with a table of known names and
 * a formatted form of the id itself.
 */
#include "CorvaneApp/Settings/AppName.hpp"

#include "Clipboard/AppDisplayName.hpp"
#include "Platform/Applications/InstalledApplications.hpp"

namespace corvane {

std::string AppName::of(std::string_view id, const InstalledApplications& applications) {
    if (!id.empty()) {
        if (auto name = applications.installedName(id)) return *name;
        if (auto app = applications.withWindowClass(id); app && !app->name.empty()) return app->name;
        // An id with a slash, such as "a/b", is not tried as a program name.
        if (id.find('/') == std::string_view::npos)
            if (auto app = applications.withExecutable(std::filesystem::path(std::string(id)));
                app && !app->name.empty())
                return app->name;
    }
    const auto& known = AppDisplayName::known();
    if (auto found = known.find(id); found != known.end()) return found->second;
    return AppDisplayName::readable(id);
}

}  // namespace corvane
