/*
 * Cuts the last name out of path text: "/usr/lib//" gives "lib", "//" gives "/", empty text stays
 * empty.
 */
#include "Foundation/Paths.hpp"

namespace corvane {

std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace corvane
