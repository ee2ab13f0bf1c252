#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CallDetection/MeetingLink.hpp"

namespace corvane {

struct MeetingRecord;
namespace CallsCard {
struct Row;
}

// Which glyph stands for a call application, whether it is a web browser, and the meeting service
// a browser's window titles show. The drawing of the logos lives with the views.
struct CallGlyph {
    struct Kind {
        struct Logo {
            std::string name;
            bool operator==(const Logo&) const = default;
        };
        struct Symbol {
            std::string name;
            bool operator==(const Symbol&) const = default;
        };
        std::variant<Logo, Symbol> value;
        bool operator==(const Kind&) const = default;
    };

    // The logo name of a known app id (exact, case-sensitive), or none.
    static std::optional<std::string_view> logoName(std::string_view appId);
    static Kind kind(std::string_view appId);
    // A stored call: the waveform when it was read from a recording, the Meet mark when its stored
    // site is Google Meet (whatever browser held it), else its application's glyph.
    static Kind kind(const MeetingRecord& record);
    static Kind kind(const CallsCard::Row& row);
    static bool isBrowser(std::string_view appId);
    // Google Meet when a title is "Meet", begins with "Meet - " (or an en or em dash), or holds the
    // service's host; nothing else is recognised from titles.
    static std::optional<MeetingLink::Provider> siteInWindowTitles(const std::vector<std::string>& titles);
};

}  // namespace corvane
