#pragma once

#include <string>
#include <string_view>

namespace corvane {

class InstalledApplications;

// The name to show for an application known only by its id (a desktop-entry id, a window class or
// a program name): the localized Name of the installed application with that id, else of the one
// whose StartupWMClass or Exec program is the id ("xterm" → "XTerm"), else the name of a
// well-known application, else a readable form of the id. Never empty for a non-empty id.
struct AppName {
    static std::string of(std::string_view id, const InstalledApplications& applications);

    AppName() = delete;
};

}  // namespace corvane
