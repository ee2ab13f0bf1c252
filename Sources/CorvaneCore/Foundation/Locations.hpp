#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::locations {

// The value of an environment variable when it is present (an empty value counts as present).
std::optional<std::string> environment(const char* name);

// $HOME, else the password database's home folder.
std::filesystem::path home();

// `text` with each mention of `folder` (the whole name, not the start of a longer one: followed by
// the end, "/", a blank, or the punctuation a sentence goes on with) written as
// `shownAs`: a line pasted into a report names folders without the person's account and layout.
std::string shownFolder(std::string text, const std::filesystem::path& folder, std::string_view shownAs);
// `text` with the home folder written as "~".
std::string homeAsTilde(std::string text);

// The per-user Application Support base: $XDG_DATA_HOME when it is absolute, else ~/.local/share.
std::filesystem::path applicationSupportBase();
// The application's own folder in it: <base>/Corvane (holds bridge.sock, logs, models).
std::filesystem::path applicationSupport();

// Where the state files (sessions.json, gates.json, usage.json, session-names.json, clipboard.json)
// lie: the folder named by CORVANE_STATE_HOME whenever that variable is present, whatever its
// value; otherwise applicationSupport().
std::filesystem::path stateFolder();

// $XDG_CONFIG_HOME (absolute) else ~/.config, then Corvane/.
std::filesystem::path configFolder();
// $XDG_CACHE_HOME (absolute) else ~/.cache, then Corvane/.
std::filesystem::path cacheFolder();

// The folder named by CORVANE_POLICY_HOME when present.
std::optional<std::filesystem::path> policyHomeOverride();

// The workspace: the folder named by CORVANE_WORKSPACE when set and not empty, else ~/Corvane.
std::filesystem::path workspace();

}  // namespace corvane::locations
