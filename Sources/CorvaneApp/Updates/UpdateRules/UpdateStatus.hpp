#pragma once

#include <optional>
#include <string>
#include <variant>

namespace corvane {

// What the updates rows say about the last update cycle. Pure.
struct UpdateStatus {
    struct ReadyOnQuit {
        std::string version;  // may be empty
        bool operator==(const ReadyOnQuit&) const = default;
    };
    struct Quiet {
        bool operator==(const Quiet&) const = default;
    };
    struct LastCheckFailed {
        bool operator==(const LastCheckFailed&) const = default;
    };
    struct NeedsMoving {
        bool operator==(const NeedsMoving&) const = default;
    };
    struct DidNotStart {
        bool operator==(const DidNotStart&) const = default;
    };
    std::variant<ReadyOnQuit, Quiet, LastCheckFailed, NeedsMoving, DidNotStart> value = Quiet{};

    static UpdateStatus readyOnQuit(std::string version) { return {ReadyOnQuit{std::move(version)}}; }
    static UpdateStatus quiet() { return {Quiet{}}; }
    static UpdateStatus lastCheckFailed() { return {LastCheckFailed{}}; }
    static UpdateStatus needsMoving() { return {NeedsMoving{}}; }
    static UpdateStatus didNotStart() { return {DidNotStart{}}; }

    bool operator==(const UpdateStatus&) const = default;

    // The update framework's codes for the end of a cycle, by meaning.
    static constexpr long long noUpdateFound = 1001;
    static constexpr long long runningFromDiskImage = 1003;
    static constexpr long long runningTranslocated = 1005;
    static constexpr long long installationCancelled = 4007;
    static constexpr long long installationPutOff = 4008;

    // The status after a finished cycle with an optional error code; a waiting update stays.
    static UpdateStatus after(std::optional<long long> errorCode, const UpdateStatus& previous);

    // The status line in the current language, or none.
    static std::optional<std::string> line(const UpdateStatus& status, bool canCheck);
};

}  // namespace corvane
