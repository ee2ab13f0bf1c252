#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace corvane {

// One sound stream of the call application: a sink-input index and the app id of its process.
struct CallAudioProcess {
    uint32_t objectID = 0;
    std::optional<std::string> appId;  // an empty and a missing id differ

    bool operator==(const CallAudioProcess&) const = default;
};

// How the call's sound tap names its sources: by app ids (then new streams of those ids are
// followed), or by the streams it was given, with the reason for the log.
struct CallTapScope {
    struct AppIds {
        std::vector<std::string> ids;  // sorted, no duplicates, always holds the call app's id
        bool operator==(const AppIds&) const = default;
    };
    struct Processes {
        std::string why;
        bool operator==(const Processes&) const = default;
    };
    std::variant<AppIds, Processes> value;

    bool operator==(const CallTapScope&) const = default;

    static CallTapScope choose(const std::string& callApp, const std::vector<CallAudioProcess>& processes,
                               const std::optional<std::string>& ownAppId);
};

// What a running tap covers, so that it is rebuilt when the call application grows new streams.
struct CallTapCoverage {
    std::set<std::string> appIds;  // empty when the tap names streams
    std::set<uint32_t> processes;  // the streams the call app had when the tap was built

    bool operator==(const CallTapCoverage&) const = default;

    bool isOutgrown(const std::vector<CallAudioProcess>& processes) const;
};

}  // namespace corvane
