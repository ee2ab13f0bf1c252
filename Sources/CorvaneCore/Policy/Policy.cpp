/*
 * Layers a project's policy over the person's: a setting the project has wins, even a time-out of
 * 0, while its rules are appended and replace none.
 */
#include "Policy/Policy.hpp"

namespace corvane {

Policy Policy::merging(const Policy& project) const {
    Policy combined;
    combined.version = project.version ? project.version : version;
    combined.askTimeout = project.askTimeout ? project.askTimeout : askTimeout;
    combined.allow = allow;
    combined.allow.insert(combined.allow.end(), project.allow.begin(), project.allow.end());
    combined.deny = deny;
    combined.deny.insert(combined.deny.end(), project.deny.begin(), project.deny.end());
    return combined;
}

}  // namespace corvane
