#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Text/Regex.hpp"

namespace corvane {

// Takes out of a crash report what names the person or their machine before it leaves: user
// folders ("/Users/<name>", "/home/<name>" and the real home folder), the machine's names and the
// person's names. Immutable after construction, so it may be used from any thread.
class CrashReportScrubber {
public:
    static constexpr std::string_view userMark = "<user>";
    static constexpr std::string_view computerMark = "<computer>";

    // `home` is the person's real home folder; empty leaves out the rule for a home outside /home.
    CrashReportScrubber(const std::vector<std::string>& computerNames, const std::vector<std::string>& userNames,
                        const std::filesystem::path& home = {});

    std::string scrub(std::string_view text) const;
    // Texts scrubbed, objects cleaned as dictionaries, arrays element by element, the rest unchanged.
    nlohmann::json scrubValue(const nlohmann::json& value) const;
    // Without the keys that carry identity (compared lower-cased); other values scrubbed, keys kept.
    nlohmann::json scrubDictionary(const nlohmann::json& object) const;
    // Only the app, device and os contexts with their kept fields; nullopt when nothing is left.
    std::optional<nlohmann::json> scrubContexts(const std::optional<nlohmann::json>& contexts) const;

    // The keys dropped from any key/value block.
    static bool isDroppedKey(std::string_view key);

private:
    std::vector<std::pair<Regex, std::string>> folders_;
    std::vector<std::pair<Regex, std::string>> names_;
};

}  // namespace corvane
