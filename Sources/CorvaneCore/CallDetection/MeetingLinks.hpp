#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CallDetection/MeetingLink.hpp"

namespace corvane {

// An absolute address split into its parts, as far as the meeting rules read it. The path keeps
// its percent-encoding.
struct MeetingAddress {
    std::string scheme;
    std::string host;  // as written
    std::string port;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    // "scheme://", then everything before the path, the path, "?query" and "#fragment".
    std::string text() const;
    // The path's components without the "/" separators, percent-decoded.
    std::vector<std::string> pathComponents() const;
    // The first query item named exactly `name`, percent-decoded; none when absent.
    std::optional<std::string> queryItem(std::string_view name) const;

    // None when the text is not "scheme://authority…" or has no host.
    static std::optional<MeetingAddress> parse(std::string_view text);

    std::string authority;  // userinfo, host and port exactly as written
};

// Finding the video-meeting address of a calendar event and naming the service behind it. Pure.
namespace MeetingLinks {

// The meeting link of an event from its address, location and notes (any may be missing): the
// first address of a known service in any of the three, else the first that looks like a meeting
// room (provider `unknown`), else none. Only "https://" addresses count.
std::optional<MeetingLink> detect(const std::optional<std::string>& url, const std::optional<std::string>& location,
                                  const std::optional<std::string>& notes);

// The known service of a lower-case host (itself or a subdomain of one of the service's hosts).
std::optional<MeetingLink::Provider> knownProvider(std::string_view host);

// The address that opens the meeting in the service's desktop application: Zoom ("zoommtg:") and
// Teams ("msteams:") only.
std::optional<std::string> appURL(const MeetingLink& link);

// Localized: "Join Meet" / "Join"; "Join the Google Meet call" / "Join the call at host";
// "Microsoft Teams call" / "call at host".
std::string buttonTitle(const MeetingLink& link);
std::string joinDescription(const MeetingLink& link);
std::string callSummary(const MeetingLink& link);

}  // namespace MeetingLinks
}  // namespace corvane
