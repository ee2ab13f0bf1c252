/*
 * Builds the fixed addresses at their first use and keeps them as local statics, so the returned
 * references stay valid and a derived address finds its base already made.
 */
#include "CorvaneApp/Services/HelpRules/HelpLinks.hpp"

#include "CorvaneApp/Services/HelpRules/ProductSite.hpp"

#ifndef CORVANE_SUPPORT_EMAIL
// Used when the build gives no address.
#define CORVANE_SUPPORT_EMAIL "support@corvane.app"
#endif

namespace corvane {

const std::string& HelpLinks::website() {
    static const std::string site = std::string(kProductWebSite) + "/";
    return site;
}

const std::string& HelpLinks::allFeatures() {
    static const std::string features = website() + "#features";
    return features;
}

const std::string& HelpLinks::email() {
    static const std::string address = CORVANE_SUPPORT_EMAIL;
    return address;
}

const std::string& HelpLinks::emailURL() {
    static const std::string link = "mailto:" + email();
    return link;
}

}  // namespace corvane
