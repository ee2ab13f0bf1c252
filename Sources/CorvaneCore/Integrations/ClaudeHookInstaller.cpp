#include "Integrations/ClaudeHookInstaller.hpp"

#include "Integrations/ClaudeSettingsFile.hpp"

namespace corvane {

namespace {

using json = nlohmann::json;

bool isListOfObjects(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& element : value)
        if (!element.is_object()) return false;
    return true;
}

// The list without its managed groups; `removed` tells whether any went.
json withoutManaged(const json& list, bool& removed) {
    json kept = json::array();
    for (const auto& group : list) {
        if (ClaudeHookInstaller::isManaged(group))
            removed = true;
        else
            kept.push_back(group);
    }
    return kept;
}

bool holdsManaged(const json& list) {
    for (const auto& group : list)
        if (ClaudeHookInstaller::isManaged(group)) return true;
    return false;
}

}  // namespace

ClaudeHookInstaller::ClaudeHookInstaller(std::optional<std::filesystem::path> configURL)
    : configURL(configURL ? std::move(*configURL) : ClaudeSettingsFile::defaultURL()) {}

std::string ClaudeHookInstaller::invocation(std::string_view hookBinaryPath) {
    return shellQuoted(hookBinaryPath) + " --source claude-code";
}

json ClaudeHookInstaller::entry(const ManagedEvent& event, std::string_view invocation) {
    json hook = {{"command", std::string(invocation) + " --event " + std::string(event.name)},
                 {"timeout", event.timeout},
                 {"type", "command"}};
    return json{{"hooks", json::array({std::move(hook)})}, {"matcher", ""}};
}

std::optional<std::string> ClaudeHookInstaller::ourBinaryName(std::string_view command) {
    for (const auto& word : ClaudeSettingsFile::whiteSpaceWords(command))
        if (auto name = ClaudeSettingsFile::hookToolName(word)) return name;
    return std::nullopt;
}

bool ClaudeHookInstaller::isManaged(const json& group) {
    if (!group.is_object()) return false;
    auto hooks = group.find("hooks");
    if (hooks == group.end() || !isListOfObjects(*hooks)) return false;
    for (const auto& hook : *hooks) {
        auto command = hook.find("command");
        if (command == hook.end() || !command->is_string()) continue;
        const auto& text = command->get_ref<const std::string&>();
        if (text.find(" --source ") != std::string::npos && ourBinaryName(text)) return true;
    }
    return false;
}

std::optional<std::string> ClaudeHookInstaller::installedInvocation(const json& hooks) {
    if (!hooks.is_object()) return std::nullopt;
    for (const auto& event : managedEvents) {
        auto groups = hooks.find(std::string(event.name));
        if (groups == hooks.end() || !groups->is_array()) continue;
        for (const auto& group : *groups) {
            if (!group.is_object()) continue;
            auto list = group.find("hooks");
            if (list == group.end() || !list->is_array()) continue;
            for (const auto& hook : *list) {
                if (!hook.is_object()) continue;
                auto command = hook.find("command");
                if (command == hook.end() || !command->is_string()) continue;
                const auto& text = command->get_ref<const std::string&>();
                if (text.find(" --source ") == std::string::npos) continue;
                if (ourBinaryName(text) != "corvane-hook") continue;
                auto at = text.rfind(" --event ");
                if (at == std::string::npos) continue;
                return text.substr(0, at);
            }
        }
    }
    return std::nullopt;
}

void ClaudeHookInstaller::install(std::string_view hookBinaryPath) const {
    requireTextPath(hookBinaryPath);
    auto settings = ClaudeSettingsFile::read(configURL);
    json hooks = json::object();
    if (auto found = settings.find("hooks"); found != settings.end() && found->is_object()) hooks = *found;

    const auto command = invocation(hookBinaryPath);
    for (const auto& event : managedEvents) {
        std::string name(event.name);
        json list = json::array();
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

HookInstallStatus ClaudeHookInstaller::status() const {
    try {
        auto settings = ClaudeSettingsFile::read(configURL);
        auto hooks = settings.find("hooks");
        if (hooks == settings.end() || !hooks->is_object()) return HookInstallStatus::notInstalled();
        for (const auto& value : *hooks)
            if (isListOfObjects(value) && holdsManaged(value)) return HookInstallStatus::installed();
    } catch (...) {
    }
    return HookInstallStatus::notInstalled();
}

void ClaudeHookInstaller::uninstall() const {
    auto settings = ClaudeSettingsFile::read(configURL);
    auto found = settings.find("hooks");
    if (found == settings.end() || !found->is_object()) return;
    json hooks = *found;

    bool removedAny = false;
    std::vector<std::string> emptied;
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (!isListOfObjects(it.value())) continue;
        bool removed = false;
        json kept = withoutManaged(it.value(), removed);
        if (!removed) continue;
        removedAny = true;
        if (kept.empty())
            emptied.push_back(it.key());
        else
            it.value() = std::move(kept);
    }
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
    auto found = settings.find("hooks");
    if (found == settings.end() || !found->is_object()) return {};
    json hooks = *found;
    auto installed = installedInvocation(hooks);
    if (!installed) return {};

    std::vector<std::string> added;
    for (const auto& event : managedEvents) {
        std::string name(event.name);
        json list = json::array();
        if (auto current = hooks.find(name); current != hooks.end()) {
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
