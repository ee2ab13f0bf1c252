#pragma once

#include <string>

namespace corvane {

// The fixed addresses of the help menu: the product's web site, its section listing every feature,
// and the makers' support address (as text and as a mail link). The site is the product's own; the
// support address is given to the build (CORVANE_SUPPORT_EMAIL).
struct HelpLinks {
    static const std::string& website();      // https, ending in "/"
    static const std::string& allFeatures();  // website() + "#features"
    static const std::string& email();
    static const std::string& emailURL();  // "mailto:" + email()

    HelpLinks() = delete;
};

}  // namespace corvane
