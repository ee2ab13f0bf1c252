#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::SystemFacts {

// The System line of the support report: os-release's NAME, the distribution's version (Debian's
// point release from /etc/debian_version when there is one, else VERSION_ID) and the kernel
// release in brackets: "Debian GNU/Linux 12.9 (6.1.0-28-amd64)". Parts that are missing are left
// out; "Linux" stands in for a missing name.
std::string systemLine(std::string_view osRelease, std::optional<std::string> distributionVersion,
                       std::string_view kernelRelease);

// The Computer line: the firmware's product name (or the device tree's model) cut at its first NUL
// or line end, invalid UTF-8 replaced; "unknown" when there is nothing to read.
std::string computerLine(const std::optional<std::string>& productName);

// The same from the running system's files and uname(2).
std::string currentSystem();
std::string currentComputer();

// One value of an os-release text, unquoted; none when absent.
std::optional<std::string> osReleaseValue(std::string_view osRelease, std::string_view key);

}  // namespace corvane::SystemFacts
