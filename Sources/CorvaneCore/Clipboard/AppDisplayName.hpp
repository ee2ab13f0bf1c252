#pragma once

#include <map>
#include <string>
#include <string_view>

namespace corvane {

// Names for applications that are not installed here. The caller's order: the installed
// application's own name, else `known()`, else `readable()`.
struct AppDisplayName {
    // Well-known password managers and keychains, by exact id.
    static const std::map<std::string, std::string, std::less<>>& known();
    // A name made from the id itself: the reversed-domain prefix and generic trailing words
    // dropped, the last piece split into words and capitalised ("org.example.foo_bar" → "Foo Bar");
    // the id unchanged when nothing better can be made.
    static std::string readable(std::string_view id);

    AppDisplayName() = delete;
};

}  // namespace corvane
