#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"

namespace corvane {

// When a call that missed its online notes is tried again: which calls are due, when to look
// again, what to do with one due call, and how its writer record changes after a try that failed.
// Pure: it keeps nothing, starts no timer and touches no file.
struct OnlineNotesRedo {
    static constexpr std::size_t perReturn = 3;
    // Tries of a call that has notes of its own; a call without notes has three.
    static constexpr int64_t maxTries = 1;
    static constexpr int64_t triesWithoutNotes = 3;
    // The wait after a failed try, by the tries made: an hour, six hours, a day.
    static constexpr std::array<double, 3> retryWaits{3600, 21600, 86400};
    static constexpr double lookAgainAfter = 3600;

    enum class Step { send, leave, stop };

    // Why a call got no online notes: the route kept it here, or the try failed.
    struct Missed {
        struct Local {
            OnlineNotesRoute::Reason reason = OnlineNotesRoute::Reason::offline;
            bool operator==(const Local&) const = default;
        };
        struct Failed {
            bool operator==(const Failed&) const = default;
        };
        std::variant<Local, Failed> value;
        bool operator==(const Missed&) const = default;
    };

    using Call = std::pair<std::filesystem::path, MeetingRecord>;

    static int64_t maxTriesFor(const MeetingNotesWriter& writer);
    static bool isDue(const MeetingNotesWriter& writer, Date now);
    // The due calls that have ended, newest first, at most three.
    static std::vector<Call> waiting(const std::vector<Call>& calls, Date now);
    // The next timed look: a due call's time to come, or an hour from now for one whose time has
    // come; none when only the network can start a try.
    static std::optional<Date> nextLook(const std::vector<Call>& calls, Date now);
    // A pass starts when the network comes back, not on every report that it is there.
    static bool shouldStart(std::optional<bool> wasOnline, bool isOnline);
    static Step step(const OnlineNotesRoute& route, const std::optional<MeetingNotesWriter>& writer);
    static std::optional<MeetingNotesWriter> withoutNotes(const Missed& missed, Date now);
    // `writer` as saved before the try, its tries already raised.
    static MeetingNotesWriter afterFailedTry(MeetingNotesWriter writer, bool neverLeft, Date now);
    static MeetingNotesWriter stopped(MeetingNotesWriter writer);
};

}  // namespace corvane
