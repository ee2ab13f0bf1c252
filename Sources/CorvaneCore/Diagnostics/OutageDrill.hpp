#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// The launch switches that make the online services fail on demand, for trying how every feature
// copes, and the pure rules that read them. The process reads its arguments once.
namespace OutageDrill {

inline constexpr std::string_view flag = "--outage";
inline constexpr std::string_view noLocalModelFlag = "--no-local-model";
// The switch's first name, still understood so that scripts written for it keep working.
inline constexpr std::string_view noLocalModelOldFlag = "--no-apple-intelligence";
// The discard port of the loopback address: nothing answers there.
inline constexpr std::string_view deadFeedURL = "https://127.0.0.1:9/appcast.xml";

struct Failure {
    // Every request is answered with this HTTP status.
    struct ServerError {
        int status = 500;
        bool operator==(const ServerError&) const = default;
    };
    // Every connection is refused.
    struct NoReply {
        bool operator==(const NoReply&) const = default;
    };
    std::variant<ServerError, NoReply> value = NoReply{};
    bool operator==(const Failure&) const = default;

    static Failure serverError(int status) { return {ServerError{status}}; }
    static Failure noReply() { return {NoReply{}}; }
};

// The outage the arguments (program path included) ask for: after the first "--outage", a whole
// decimal status from 500 to 599 answers with it; anything else, or nothing, refuses connections.
// The argument after the flag keeps its own meaning.
std::optional<Failure> failure(const std::vector<std::string>& arguments);
bool hidesLocalModel(const std::vector<std::string>& arguments);
// "pretend outage on: online services answer 503" or "… refuse every connection".
std::string logLine(const Failure& failure);

}  // namespace OutageDrill

}  // namespace corvane
