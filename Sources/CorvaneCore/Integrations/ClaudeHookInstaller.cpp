/*
 * Adds, finds and removes the hook tool's matcher groups in the agent's settings. Each operation
 * reads the file afresh, edits a copy of "hooks" and puts it back into the full settings object
 * before writing, so nothing is cached between calls. Ownership is read from the command text
 * alone: isManaged decides which groups may be dropped, so the text built by invocation and entry
 * must keep matching it.
 */
#include "Integrations/ClaudeHookInstaller.hpp"

#include "Foundation/JsonWriter.hpp"
#include "Integrations/ClaudeSettingsFile.hpp"

namespace corvane {

namespace {

// An empty array passes. One element of another type fails the whole list, and callers then leave
// that list as it is.
bool isListOfObjects(const nlohmann::json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value)
        if (!element.is_object()) return false;
    return true;
}

// The list without its managed groups; `removed` tells whether any went.
nlohmann::json withoutManaged(const nlohmann::json& list, bool& removed) {
    // `removed` is set but never cleared here, so the caller must start it at false.
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& group : list) {
        if (ClaudeHookInstaller::isManaged(group))
            removed = true;
        else
            kept.push_back(group);
    }
    return kept;
}

bool holdsManaged(const nlohmann::json& list) {
    for (const auto& group : list)
        if (ClaudeHookInstaller::isManaged(group)) return true;
    return false;
}

}  // namespace

ClaudeHookInstaller::ClaudeHookInstaller(std::optional<std::filesystem::path> configURL)
    : configURL(configURL ? std::move(*configURL) : ClaudeSettingsFile::defaultURL()) {}

// isManaged searches for " --source " with a space on both sides, so a change to this text must
// keep that form or installed groups are no longer recognised.
std::string ClaudeHookInstaller::invocation(std::string_view hookBinaryPath) {
    return shellQuoted(hookBinaryPath) + " --source claude-code";
}

// The event goes last because installedInvocation cuts the command at " --event " to get the
// shared part back.
nlohmann::json ClaudeHookInstaller::entry(const ManagedEvent& event, std::string_view invocation) {
    nlohmann::json hook = {{"command", std::string(invocation) + " --event " + std::string(event.name)},
                           {"timeout", event.timeout},
                           {"type", "command"}};
    return nlohmann::json{{"hooks", nlohmann::json::array({std::move(hook)})}, {"matcher", ""}};
}

// A quoted path with a space still matches: '/My Apps/corvane-hook' splits into two words, and the
// second, Apps/corvane-hook', gives the name once its quote is trimmed.
std::optional<std::string> ClaudeHookInstaller::ourBinaryName(std::string_view command) {
    for (const auto& word : ClaudeSettingsFile::whiteSpaceWords(command))
        if (auto name = ClaudeSettingsFile::hookToolName(word)) return name;
    return std::nullopt;
}

// One matching hook makes the whole group managed, and withoutManaged drops groups whole, along
// with any other hook in them.
bool ClaudeHookInstaller::isManaged(const nlohmann::json& group) {
    const auto* hooks = json::lenientArray(group, "hooks");
    if (!hooks || !isListOfObjects(*hooks)) return false;
    for (const auto& hook : *hooks) {
        auto text = json::lenientString(hook, "command");
        if (text && text->find(" --source ") != std::string::npos && ourBinaryName(*text)) return true;
    }
    return false;
}

// Searches in the order of managedEvents, not in file order, and recovers the command prefix that
// upgrade reuses, so added events run the same binary as those already there.
std::optional<std::string> ClaudeHookInstaller::installedInvocation(const nlohmann::json& hooks) {
    for (const auto& event : managedEvents) {
        const auto* groups = json::lenientArray(hooks, std::string(event.name).c_str());
        if (!groups) continue;
        for (const auto& group : *groups) {
            const auto* list = json::lenientArray(group, "hooks");
            if (!list) continue;
            for (const auto& hook : *list) {
                auto text = json::lenientString(hook, "command");
                if (!text || text->find(" --source ") == std::string::npos) continue;
                // A command naming only the former tool is passed over here, although isManaged
                // accepts it; upgrade therefore adds nothing when no other command is found.
                if (ourBinaryName(*text) != "corvane-hook") continue;
                // Searching from the end keeps a path that itself contains " --event " whole. A
                // command ending in "--source claude-code --event Stop" is cut to end in "--source
                // claude-code".
                auto at = text->rfind(" --event ");
                if (at == std::string::npos) continue;
                return text->substr(0, at);
            }
        }
    }
    return std::nullopt;
}

// Old managed groups are dropped before the new one is appended, so repeated installs leave one
// group per event and a changed binary path replaces the old one. The person's groups keep their
// order and come first.
void ClaudeHookInstaller::install(std::string_view hookBinaryPath) const {
    requireTextPath(hookBinaryPath);
    auto settings = ClaudeSettingsFile::read(configURL);
    nlohmann::json hooks = nlohmann::json::object();
    if (const auto* found = json::lenientObject(settings, "hooks")) hooks = *found;

    const auto command = invocation(hookBinaryPath);
    for (const auto& event : managedEvents) {
        std::string name(event.name);
        nlohmann::json list = nlohmann::json::array();
        if (auto found = hooks.find(name); found != hooks.end()) {
            if (!isListOfObjects(*found)) continue;  // the person's own shape: left alone
            bool removed = false;
            list = withoutManaged(*found, removed);
        }
        list.push_back(entry(event, command));
        hooks[name] = std::move(list);
    }
    settings["hooks"] = std::move(hooks);
    ClaudeSettingsFile::write(configURL, settings);
}

// Looks at every key, not just the managed events, so a group under any other event counts too. A
// file that cannot be read or parsed reports as not installed.
HookInstallStatus ClaudeHookInstaller::status() const {
    try {
        auto settings = ClaudeSettingsFile::read(configURL);
        const auto* hooks = json::lenientObject(settings, "hooks");
        if (!hooks) return HookInstallStatus::notInstalled();
        for (const auto& value : *hooks)
            if (isListOfObjects(value) && holdsManaged(value)) return HookInstallStatus::installed();
    } catch (...) {
    }
    return HookInstallStatus::notInstalled();
}

// Walks all keys instead of managedEvents, so managed groups are also removed from events that
// install does not write.
void ClaudeHookInstaller::uninstall() const {
    auto settings = ClaudeSettingsFile::read(configURL);
    const auto* found = json::lenientObject(settings, "hooks");
    if (!found) return;
    nlohmann::json hooks = *found;

    bool removedAny = false;
    // Keys are collected and erased after the loop, since erasing the current element would
    // invalidate the iterator.
    std::vector<std::string> emptied;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (!isListOfObjects(it.value())) continue;
        bool removed = false;
        nlohmann::json kept = withoutManaged(it.value(), removed);
        // Lists without a managed group are skipped, so an event the person left as an empty list
        // stays; only lists emptied by this removal are erased.
        if (!removed) continue;
        removedAny = true;
        if (kept.empty())
            emptied.push_back(it.key());
        else
            it.value() = std::move(kept);
    }
    // Without a removal the file is not rewritten, which keeps its formatting.
    if (!removedAny) return;
    for (const auto& key : emptied) hooks.erase(key);
    if (hooks.empty())
        settings.erase("hooks");
    else
        settings["hooks"] = std::move(hooks);
    ClaudeSettingsFile::write(configURL, settings);
}

std::vector<std::string> ClaudeHookInstaller::upgrade() const {
    auto settings = ClaudeSettingsFile::read(configURL);
    const auto* found = json::lenientObject(settings, "hooks");
    if (!found) return {};
    nlohmann::json hooks = *found;
    auto installed = installedInvocation(hooks);
    if (!installed) return {};

    std::vector<std::string> added;
    for (const auto& event : managedEvents) {
        std::string name(event.name);
        nlohmann::json list = nlohmann::json::array();
        if (auto current = hooks.find(name); current != hooks.end()) {
            // An event that already has a managed group keeps it unchanged, even if its path or
            // timeout differs from what entry would build now.
            if (!isListOfObjects(*current) || holdsManaged(*current)) continue;
            list = *current;
        }
        list.push_back(entry(event, *installed));
        hooks[name] = std::move(list);
        added.push_back(name);
    }
    if (added.empty()) return {};
    settings["hooks"] = std::move(hooks);
    ClaudeSettingsFile::write(configURL, settings);
    return added;
}

}  // namespace corvane
