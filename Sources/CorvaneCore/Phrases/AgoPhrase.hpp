#pragma once

#include <string>

#include "Foundation/Date.hpp"

namespace corvane {

// How long ago something happened, in words the person reads at a glance: "just now",
// "5 min ago", "3 h ago", "1 day ago", "4 days ago". Localized at the time of the call.
struct AgoPhrase {
    // A `date` after `now` reads as "just now".
    static std::string since(Date date, Date now);

    AgoPhrase() = delete;
};

}  // namespace corvane
