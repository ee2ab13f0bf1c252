/*
 * Keeps what the app knows about the coding agents: which are connected, whether the agents side
 * is shown and why, and the shortcut and sound for requests. reload() reads the installers and the
 * stored choice into the fields, and installHooks() writes the hooks and then reloads, so the
 * fields follow what is on disk. Setters update the field first, then the defaults. A preview
 * model takes its state from previewing() and setPreviewBasis() instead and skips reading the
 * agents, connecting them and registering the shortcut.
 */
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"

#include <QPointer>
#include <system_error>

#include "CorvaneApp/Feel/Sounds.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Widgets/Agents/UsageConnectionModel.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

namespace {

const Logger& log() { return Log::category("agents"); }

// Whether an agent is on this computer: its settings file is there, or at least its own folder
// (an agent makes the folder when it first runs, the settings file often only later).
bool isHere(const HookInstaller& installer) {
    // The error_code overloads report a failed lookup as false instead of throwing, so an
    // unreadable path counts as not here.
    std::error_code error;
    const std::filesystem::path file(installer.configPath());
    return std::filesystem::exists(file, error) || std::filesystem::is_directory(file.parent_path(), error);
}

}  // namespace

AgentsWidgetModel::AgentsWidgetModel(DefaultsStore& defaults, AgentRegistry registry, Places places,
                                     HotkeyCenter* hotkeys, QObject* parent)
    : AgentsWidgetModel(defaults, std::move(registry), std::move(places), hotkeys, false, parent) {}

AgentsWidgetModel::AgentsWidgetModel(DefaultsStore& defaults, AgentRegistry registry, Places places,
                                     HotkeyCenter* hotkeys, bool preview, QObject* parent)
    : QObject(parent),
      defaults_(defaults),
      registry_(std::move(registry)),
      places_(std::move(places)),
      preview_(preview),
      hotkeyRegistration_(hotkeys) {
    // Missing settings fall back to an enabled shortcut, the default binding and the default
    // sound. The shortcut is only read here; it is not registered until applyHotkey() runs.
    hotkeyEnabled_ = Defaults::boolValue(defaults_, kHotkeyEnabledKey, true);
    hotkey_ = Defaults::binding(defaults_, kHotkeyKey, kDefaultHotkey);
    gateSound_ = defaults_.string(kGateSoundKey).value_or(std::string(kDefaultGateSound));
    if (!preview_) reload();
}

std::unique_ptr<AgentsWidgetModel> AgentsWidgetModel::previewing(std::vector<std::string> unwiredAgentNames,
                                                                 std::optional<std::string> installError,
                                                                 AgentsConnection connection, bool usageStopped,
                                                                 DefaultsStore& defaults, HotkeyCenter* hotkeys) {
    // The preview flag keeps the constructor from calling reload(), which would overwrite the
    // values set below with those of this computer's agents.
    std::unique_ptr<AgentsWidgetModel> model(
        new AgentsWidgetModel(defaults, AgentRegistry::builtIn(), Places{}, hotkeys, true, nullptr));
    model->unwired_ = std::move(unwiredAgentNames);
    model->installError_ = std::move(installError);
    model->connection_ = std::move(connection);
    model->usageStopped_ = usageStopped;
    return model;
}

// Sets the enabled state from the basis as reload() does, so the two cannot disagree in a preview.
void AgentsWidgetModel::setPreviewBasis(const AgentsPresence::Basis& basis) {
    if (!preview_) return;
    store(basis_, basis);
    store(enabled_, basis.showsAgents());
}

AgentsConnection AgentsWidgetModel::readConnection() const {
    std::vector<AgentsConnection::Link> links;
    for (const auto& integration : registry_.all()) {
        auto installer = integration->installer();
        links.push_back({std::string(displayName(integration->kind())), installer->status(), installer->configPath()});
    }
    return AgentsConnection(links);
}

// Collects everything in one pass over the agents, so the presence, the names to connect and the
// links come from the same status reading.
void AgentsWidgetModel::reload() {
    bool was = enabled_;
    std::optional<bool> choice;
    // A missing or non-boolean value leaves the choice unset, which AgentsPresence::basis()
    // receives as no choice rather than as off.
    if (auto stored = defaults_.value(kEnabledKey); stored && stored->is_boolean()) choice = stored->get<bool>();
    std::vector<HookInstallStatus> statuses;
    std::vector<std::string> unwired;
    std::vector<AgentsConnection::Link> links;
    for (const auto& integration : registry_.all()) {
        auto installer = integration->installer();
        auto status = installer->status();
        statuses.push_back(status);
        std::string name(displayName(integration->kind()));
        // An agent is offered for connecting when its hooks are not installed and it is found on
        // this computer; one that is merely supported is not listed.
        if (status.isNotInstalled() && isHere(*installer)) unwired.push_back(name);
        links.push_back({name, status, installer->configPath()});
    }
    auto basis = AgentsPresence::basis(choice, statuses);
    store(basis_, basis);
    store(enabled_, basis.showsAgents());
    store(unwired_, std::move(unwired));
    store(connection_, AgentsConnection(links));
    // Runs last, so a listener that reads the model sees all the new values, and not at all when
    // the enabled state stayed the same.
    if (enabled_ != was && onChange) onChange();
}

// A lighter pass than reload(): it renews the links and the usage state but leaves the enabled
// state and the names to connect as they were.
void AgentsWidgetModel::refreshConnection() {
    if (preview_) return;
    store(connection_, readConnection());
    // Without a usage model, usageStopped_ keeps its earlier value.
    if (!usage) return;
    usage->setState(usage->connection().state());
    // A replaced connection counts as stopped only while usage is wanted. The state is renewed on
    // the line above first, so this reads the current one.
    store(usageStopped_, wantsUsage() && usage->state() == UsageConnection::State::replaced);
}

std::string AgentsWidgetModel::connectFailure(const std::exception& error) {
    // A FileError carries a plain errno number, which becomes an error_code in the generic
    // category so the same permission test and wording apply to it. Other exceptions go to the
    // overloads that take the exception itself.
    if (auto* file = dynamic_cast<const FileError*>(&error)) {
        std::error_code code(file->errorNumber, std::generic_category());
        if (PlainProblem::isPermission(code))
            return l10n::tr(
                "Your coding agent couldn't be connected: the system didn't let Corvane change its settings file. "
                "Make sure that file isn't locked, then try again.");
        return l10n::tr("Your coding agent couldn't be connected. ") + PlainProblem::file(code);
    }
    if (PlainProblem::isPermission(error))
        return l10n::tr(
            "Your coding agent couldn't be connected: the system didn't let Corvane change its settings file. Make "
            "sure that file isn't locked, then try again.");
    return l10n::tr("Your coding agent couldn't be connected. ") + PlainProblem::file(error);
}

void AgentsWidgetModel::installHooks() {
    // The gallery's model stands for someone else's agents: it never writes the person's files.
    if (preview_) return;
    // Clears the message of an earlier try, since the end of this method takes an empty
    // installError_ as success.
    store(installError_, std::optional<std::string>());
    auto source = HookBinaryStager::locateSourceHook(places_.executable);
    if (!source) {
        log().error("connect: the hook binary is missing from the bundle");
        store(installError_,
              std::optional<std::string>(l10n::tr("Part of Corvane is missing. Reinstall it, then try again.")));
        reload();
        return;
    }
    try {
        // Staging comes before any agent is touched, because the staged path is what gets written
        // into their settings; if it throws, no agent has been changed.
        auto staged = HookBinaryStager::stage(
            *source, places_.stagedHook.empty() ? HookBinaryStager::defaultStagedURL() : places_.stagedHook);
        // The card names the agents found on this computer and connects those; when none was
        // found it connects Claude Code alone. Connecting an agent that is not here would make its
        // settings folder and then report its hooks as waiting, for an agent the person never had.
        const bool anyFound = !unwired_.empty();
        for (const auto& integration : registry_.all()) {
            auto installer = integration->installer();
            // Agents with hooks in any other state are left alone, so pressing connect again does
            // not install them twice.
            if (!installer->status().isNotInstalled()) continue;
            if (anyFound ? !isHere(*installer) : integration->kind() != AgentKind::claudeCode) continue;
            installer->install(staged.string());
            if (onAgentConnected) onAgentConnected(integration->kind());
        }
    } catch (const std::exception& error) {
        // The log line leaves out the error's own text; the person reads the reason from
        // installError_. Agents connected before the failure stay connected.
        log().error("connect failed: " + std::string(kPrivate));
        store(installError_, std::optional<std::string>(connectFailure(error)));
    }
    // Needed after a failure too, because some agents may have been connected before it.
    reload();
    // Also fires when no agent needed installing, as long as nothing failed.
    if (!installError_ && onHooksInstalled) onHooksInstalled();
}

// The text follows the reason held in basis_, not just on or off: an explicit choice, a connected
// agent, or nothing connected yet. A new kind of basis will not compile until it gets an
// operator() here.
std::string AgentsWidgetModel::explanation() const {
    struct Visitor {
        std::string operator()(const AgentsPresence::Basis::Chosen& chosen) const {
            return chosen.shows ? l10n::tr(
                                      "On because you turned it on. Connecting or disconnecting an agent won't "
                                      "change that.")
                                : l10n::tr(
                                      "Off because you turned it off, so the Agents tab, the agent icons beside "
                                      "the island and Claude usage are hidden. Connecting an agent won't change "
                                      "that.");
        }
        std::string operator()(const AgentsPresence::Basis::HooksInstalled&) const {
            return l10n::tr(
                "On because a coding agent is connected. A request waiting for your answer always shows, "
                "whatever this says, so an agent is never left waiting on nobody.");
        }
        std::string operator()(const AgentsPresence::Basis::NoHooksInstalled&) const {
            return l10n::tr(
                "On, but nothing is connected yet: the Agents tab is showing so you can connect from it. "
                "Once you do, the agent icons and Claude usage turn on too. Don't use coding agents? "
                "Switch this off and it stays off.");
        }
    };
    return std::visit(Visitor{}, basis_.value);
}

void AgentsWidgetModel::applyHotkey() {
    if (preview_) return;
    // The old shortcut is released before anything else, so a changed binding does not leave the
    // former one active and switching off needs no further step.
    hotkeyRegistration_.unregister();
    store(hotkeyError_, std::optional<std::string>());
    if (!hotkeyEnabled_) return;
    // The callback may outlive the model; QPointer turns null when the model is destroyed, and the
    // press is then ignored.
    QPointer<AgentsWidgetModel> self(this);
    hotkeyRegistration_.registerHotkey(hotkey_, [self] {
        if (self && self->onGateHotkey) self->onGateHotkey();
    });
    // Read after the attempt, so a refused shortcut shows its error; a disabled one returns
    // earlier with the error cleared.
    store(hotkeyError_, hotkeyRegistration_.lastError());
}

// The field has to change before applyHotkey(), which reads it to decide whether to register.
void AgentsWidgetModel::setHotkeyEnabled(bool enabled) {
    if (enabled == hotkeyEnabled_) return;
    store(hotkeyEnabled_, enabled);
    defaults_.set(kHotkeyEnabledKey, enabled);
    applyHotkey();
}

// While the shortcut is disabled the new binding is still saved, and it is registered once the
// shortcut is enabled.
void AgentsWidgetModel::setHotkey(const GlobalHotkey::Binding& binding) {
    if (binding == hotkey_) return;
    store(hotkey_, binding);
    Defaults::setBinding(defaults_, binding, kHotkeyKey);
    applyHotkey();
}

void AgentsWidgetModel::playGateSound() const {
    // The own name stands for the application's needs-you sound; any other is played by its name.
    const std::string file = Sounds::name(CorvaneSound::needsYou, gateSound_);
    // A playSound callback takes the place of the real player and gets the resolved name.
    if (playSound)
        playSound(file);
    else
        Sounds::play(file);
}

void AgentsWidgetModel::setGateSoundName(const std::string& name) {
    if (name == gateSound_) return;
    store(gateSound_, name);
    defaults_.set(kGateSoundKey, name);
}

}  // namespace corvane

#include "moc_AgentsWidgetModel.cpp"
