/*
 * Keeps the state the settings pages show and turns their actions into changes to the login item,
 * the agents' hooks, the rules files and the gate log. Agent and rules actions share one path:
 * make the change, then call refresh(), which reads the result back and emits signals, so the
 * pages show what was stored and not what was asked for. A rules read fills the global and scoped
 * policies first and the gate log last, because suggestions and rule provenance are worked out
 * against those policies. Page and scope are remembered only once restorePlace() has supplied a
 * store. After setPreview(), refresh() and the actions that write files do nothing, so the
 * supplied rows stay.
 */
#include "CorvaneApp/Settings/SettingsModel.hpp"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QUuid>

#include "CorvaneApp/IslandModel/IslandDisplayPolicy.hpp"
#include "CorvaneApp/Services/DefaultsRules/Defaults.hpp"
#include "CorvaneApp/Settings/Pages/General/InstallRules/InstallLayout.hpp"
#include "CorvaneApp/Settings/Pages/General/LoginItemRules/LaunchAtLogin.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Foundation/Log.hpp"
#include "Foundation/Version.hpp"
#include "Integrations/AgentDisconnection.hpp"
#include "Integrations/AgentIntegration.hpp"
#include "Integrations/AgentProgram.hpp"
#include "Integrations/HookInstaller.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/PolicyParser.hpp"
#include "Sessions/PermissionRequest.hpp"
#include "Text/Localization.hpp"
#include "Text/PlainProblem.hpp"
#include "Wire/HookBinaryStager.hpp"

namespace corvane {

SettingsModel::SettingsModel(ProjectRoots projectRoots, QObject* parent)
    : QObject(parent), projectRoots_(std::move(projectRoots)) {}

void SettingsModel::setPane(SettingsPane pane) {
    // The comparison, the stored place and the page count all use the page folded() returns, not
    // the one asked for.
    SettingsPane kept = folded(pane);
    bool changed = kept != pane_;
    pane_ = kept;
    if (changed) emit paneChanged();
    // Choosing a page always leaves the Calls page; the place is written even when it did not
    // change, so that the stored place follows the last choice.
    setShowsCalls(false);
    writePlace();
    // The first restorePlace() calls setPane() before it sets remembers_, so putting the last page
    // back is not counted. Later choices count even when the page stays the same.
    if (remembers_ && onPageCounted) onPageCounted(toString(pane_));
}

// The store is written before the signal, so a listener that reads the stored place finds the new
// value.
void SettingsModel::setShowsCalls(bool showsCalls) {
    if (showsCalls == showsCalls_) return;
    showsCalls_ = showsCalls;
    writePlace();
    emit showsCallsChanged();
}

// The page is switched first, so that it is already current when a listener hears the request. The
// fresh UUID makes two reveals of the same anchor different requests; with the anchor alone, a
// second reveal could not be told from one that has already landed.
void SettingsModel::reveal(SettingsAnchor anchor) {
    setPane(corvane::pane(anchor));
    revealRequest_ = RevealRequest{anchor, toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))};
    emit revealRequestChanged();
}

void SettingsModel::restorePlace(DefaultsStore& defaults) {
    // A missing or unreadable page name leaves the general page.
    SettingsPane restored = SettingsPane::general;
    if (auto text = defaults.string(kPaneKey))
        if (auto page = parseSettingsPane(*text)) restored = *page;
    bool calls = Defaults::boolValue(defaults, kShowsCallsKey, false);
    // The store is named only afterwards: restoring writes nothing back.
    setPane(restored);
    // This has to follow setPane(), which always switches the Calls page off; in the other order a
    // remembered Calls page would be lost.
    setShowsCalls(calls);
    remembers_ = &defaults;
    // A remembered project becomes the rules scope only while it is still a project folder.
    if (auto root = defaults.string(kScopeRootKey))
        if (auto scope = PolicyScope::project(*root, store_.globalFilePath())) {
            // Assigned directly, because setPolicyScope() would write the key back and refresh.
            // The rules of this scope are read by the next refresh().
            policyScope_ = *scope;
            emit policyScopeChanged();
        }
}

namespace {

const Logger& settingsLog() { return Log::category("settings"); }

// The hook tool is not beside the executable.
struct HookBinaryMissing : std::runtime_error {
    // A type of its own lets toggle() catch this ahead of std::exception and ask for a reinstall.
    // This text is neither shown nor logged there.
    HookBinaryMissing() : std::runtime_error("the hook binary is missing") {}
};

}  // namespace

// Finds the running executable through the Linux /proc link. If the link can't be read,
// `executable` stays empty: setLaunchAtLogin() then falls back to the plain name "Corvane", and
// toggle() passes the empty value on to the search for the hook.
SettingsModel::HookTool SettingsModel::HookTool::running() {
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    HookTool tool;
    if (!error) tool.executable = self;
    tool.stagedPath = HookBinaryStager::defaultStagedURL();
    return tool;
}

void SettingsModel::refresh() {
    if (isPreview_) return;
    bool login = LaunchAtLogin::isEnabled();
    if (login != launchAtLogin_) {
        launchAtLogin_ = login;
        emit launchAtLoginChanged();
    }
    auto integrations = registry_.all();
    // Rows are ordered by display name; the stable sort keeps the registry's order for equal
    // names.
    std::stable_sort(integrations.begin(), integrations.end(),
                     [](const auto& a, const auto& b) { return displayName(a->kind()) < displayName(b->kind()); });
    std::vector<AgentRow> rows;
    for (const auto& integration : integrations) {
        auto installer = integration->installer();
        // An integration without an installer still gets a row, with an empty path and the status
        // "not installed"; toggle() returns early for it. New rows carry no action error.
        rows.push_back(AgentRow{integration->kind(), std::string(displayName(integration->kind())),
                                installer ? installer->configPath() : std::string(),
                                installer ? installer->status() : HookInstallStatus::notInstalled(), std::nullopt});
    }
    // This replaces the whole list: pointers and references into agents_ are dead afterwards, and
    // action errors on the old rows are gone. Code that wants to show an error must set it after
    // refresh().
    agents_ = std::move(rows);
    emit agentsChanged();
    if (onHookStatusChange) onHookStatusChange();
    readRules();
    emit refreshed();
}

// Nothing in these methods clears the preview flag again. A given policy stands in for both the
// global and the scoped one; without it both keep their earlier values.
void SettingsModel::setPreview(std::vector<AgentRow> agents, std::optional<PolicyInfo> policy) {
    isPreview_ = true;
    agents_ = std::move(agents);
    emit agentsChanged();
    if (policy) {
        policy_ = *policy;
        scopedPolicy_ = *policy;
        emit policyChanged();
    }
}

void SettingsModel::setPreviewSwitches(bool launchAtLogin, std::optional<std::string> loginNote,
                                       bool followsMainDisplay, bool showsOnExternalWhenClosed) {
    // Works only after setPreview(). The fields are set directly rather than through the setters,
    // so an attached display policy is not changed by a preview.
    if (!isPreview_) return;
    launchAtLogin_ = launchAtLogin;
    launchAtLoginNote_ = std::move(loginNote);
    followsMainDisplay_ = followsMainDisplay;
    showsOnExternalWhenClosed_ = showsOnExternalWhenClosed;
    emit launchAtLoginChanged();
    emit displaySwitchesChanged();
}

// The row's status chooses the direction: "not installed" connects, and whatever else passes the
// conflict check disconnects. On failure the order is log, refresh(), find the row again, set its
// error, emit; the callback for a changed connection is then skipped.
void SettingsModel::toggle(const AgentRow& chosen, bool inSetup) {
    if (isPreview_) return;
    // A copy: the rows are read afresh below, and the caller's row may be one of them.
    const AgentRow row = chosen;
    auto rowOf = [this](AgentKind kind) -> AgentRow* {
        for (auto& agent : agents_)
            if (agent.kind == kind) return &agent;
        return nullptr;
    };
    // An error left from an earlier try is cleared before the checks, so it goes away even when
    // the method returns without doing anything.
    if (AgentRow* own = rowOf(row.kind); own && own->actionError) {
        own->actionError.reset();
        emit agentsChanged();
    }
    const AgentIntegration* integration = registry_.integration(row.kind);
    auto installer = integration ? integration->installer() : nullptr;
    // Hooks written but not yet trusted are Corvane's too: they can be disconnected.
    if (!installer || (row.status.isConflict() && !row.status.awaitsTrust())) return;
    bool connect = row.status.isNotInstalled();
    // Hooks for an agent that is not on this computer would run nothing, and the row would read
    // "Connected" for a program that is not there: the person's files stay as they are.
    if (connect && !AgentProgram::onThisComputer(row.kind, installer->configPath())) {
        settingsLog().notice(std::string("connect: no ") + std::string(AgentProgram::name(row.kind)) +
                             " program on this computer");
        // The refresh comes before the error is set, because it rebuilds the rows without errors.
        // The row is looked up again afterwards and may be absent.
        refresh();
        if (AgentRow* own = rowOf(row.kind))
            own->actionError = l10n::tr(
                "%@ isn't on this computer: there is no %@ program to connect. Install it, "
                "then try again.",
                {std::string(displayName(row.kind)), std::string(AgentProgram::name(row.kind))});
        emit agentsChanged();
        return;
    }
    try {
        if (connect) {
            auto source = HookBinaryStager::locateSourceHook(hookTool_.executable);
            if (!source) throw HookBinaryMissing();
            // Staging comes before install(): if it throws, install() is never reached and the
            // agent's configuration is not written. The installer gets the path that stage()
            // returned, not the source's.
            auto staged = HookBinaryStager::stage(*source, hookTool_.stagedPath);
            installer->install(staged.string());
        } else {
            AgentDisconnection::disconnect(*integration, registry_, hookTool_.stagedPath);
        }
    } catch (const HookBinaryMissing&) {
        settingsLog().error("connect: the hook binary is missing from the bundle");
        refresh();
        if (AgentRow* own = rowOf(row.kind))
            own->actionError = l10n::tr("Part of Corvane is missing. Reinstall it, then try again.");
        emit agentsChanged();
        return;
    } catch (const std::exception& error) {
        settingsLog().error(std::string("connect/disconnect failed: ") + error.what());
        refresh();
        // The text of a HookInstallError is shown as it stands; other exceptions are reworded by
        // PlainProblem, and their raw text goes only to the log. The two prefixes carry their own
        // spaces, since the parts are simply joined.
        std::string sentence =
            dynamic_cast<const HookInstallError*>(&error) ? std::string(error.what()) : PlainProblem::file(error);
        if (AgentRow* own = rowOf(row.kind))
            own->actionError = std::string(displayName(row.kind)) +
                               l10n::tr(connect ? " couldn't be connected. " : " couldn't be disconnected. ") +
                               sentence;
        emit agentsChanged();
        return;
    }
    // Runs only after success and before the refresh, so a callback that reads the agent rows here
    // still sees the status from before the change.
    if (onAgentConnection) onAgentConnection(row.kind, connect, inSetup);
    refresh();
}

void SettingsModel::setLaunchAtLogin(bool on) {
    if (isPreview_) return;
    launchAtLoginNote_.reset();
    std::optional<std::filesystem::path> executable = hookTool_.executable;
    if (auto problem = LaunchAtLogin::setEnabled(on, executable.value_or(std::filesystem::path("Corvane")))) {
        settingsLog().error("login item change failed: " + *problem);
        launchAtLoginNote_ = LaunchAtLogin::problemNote();
    }
    // The state is read back instead of taken from `on`. The signal is sent even if nothing
    // changed, so a switch the person has flipped can return to the real state after a failure.
    launchAtLogin_ = LaunchAtLogin::isEnabled();
    emit launchAtLoginChanged();
}

// Each function holds its own copy of the path and opens a new store per call, so the result does
// not depend on the argument's lifetime. `watch` is left unset here, so setGateLog() subscribes to
// nothing for such an access.
SettingsModel::GateLogAccess SettingsModel::GateLogAccess::overFile(const std::filesystem::path& file) {
    GateLogAccess access;
    access.read = [file] { return GateLogStore(file).load(); };
    access.removeWhere = [file](const std::function<bool(const GateRecord&)>& drop) {
        GateLogStore store(file);
        GateLog log = store.load();
        std::erase_if(log.records, drop);
        try {
            store.save(log);
        } catch (const std::exception&) {
        }
    };
    access.clear = [file] {
        try {
            GateLogStore(file).save(GateLog{});
        } catch (const std::exception&) {
        }
    };
    return access;
}

namespace {

// The sentence for a rules file that could not be written.
std::string writeProblem(const std::exception& error) {
    // A FileError is worded from its error number. A refused edit or a credential in a rule
    // already explains itself, so its own text is used.
    if (auto* file = dynamic_cast<const FileError*>(&error))
        return PlainProblem::file(PlainProblem::posixDomain, file->errorNumber);
    if (dynamic_cast<const PolicyEditRefused*>(&error) || dynamic_cast<const CredentialInRule*>(&error))
        return error.what();
    return PlainProblem::file(error);
}

// The list's word inside a sentence (the kind's own lower-case name).
std::string kindWord(PolicyRuleKind kind) { return std::string(toString(kind)); }

}  // namespace

SettingsModel::PolicyInfo SettingsModel::summary(const std::filesystem::path& file,
                                                 const PolicyStore::LoadResult& loaded) const {
    PolicyInfo info;
    info.path = file.string();
    std::error_code error;
    // symlink_status looks at the link itself, so a rules file that is a link with a missing
    // target still counts as existing.
    info.exists = std::filesystem::exists(std::filesystem::symlink_status(file, error));
    info.allow = loaded.policy.allow;
    info.deny = loaded.policy.deny;
    // A file that sets no timeout shows the default.
    info.askTimeout = loaded.policy.askTimeout.value_or(Policy::defaultAskTimeout);
    info.problems = loaded.problems;
    return info;
}

// Reads the log once, then the global rules, the scoped rules and the project rules. policyChanged
// comes last, when all of these agree with each other.
void SettingsModel::readRules() {
    GateLog log = gateLog_.read ? gateLog_.read() : GateLog{};
    PolicyStore::LoadResult everywhere = store_.load(std::nullopt);
    everywhere_ = everywhere.policy;

    policy_ = summary(store_.globalFilePath(), everywhere);
    std::filesystem::path chosen = store_.globalFilePath();
    if (auto root = policyScope_.projectRoot()) chosen = PolicyStore::projectFilePath(*root);
    scopedPolicy_ = summary(chosen, store_.loadFile(chosen));

    // The projects that bring their own rules: those the editor offers and those the logged
    // requests came from (these are looked at by readGates()).
    projectRules_.clear();
    // checkedRoots_ lasts until the next full read, so the gate reads in between do not look at
    // the same folders again.
    checkedRoots_.clear();
    for (const auto& scope : policyScopeCandidates())
        if (auto root = scope.projectRoot()) addProjectRules(*root);
    watchRules();
    // Cleared here because the log is being read now; a timer that is still running finds nothing
    // stale and does nothing.
    gatesStale_ = false;
    readGates(log);
    emit policyChanged();
}

// Returns true only if projectRules_ grew. Duplicates are stopped twice: by the candidate's text,
// and by the resolved root, since two different texts may lead to one project. A candidate is
// noted before it is tested, so a failed one is not tried again until readRules() clears the list.
bool SettingsModel::addProjectRules(const std::string& candidate) {
    if (std::find(checkedRoots_.begin(), checkedRoots_.end(), candidate) != checkedRoots_.end()) return false;
    checkedRoots_.push_back(candidate);
    auto scope = PolicyScope::project(candidate, store_.globalFilePath());
    if (!scope) return false;
    std::string root = *scope->projectRoot();
    for (const auto& known : projectRules_)
        if (known.root == root) return false;
    std::filesystem::path file = PolicyStore::projectFilePath(root);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return false;
    projectRules_.push_back(ProjectRules{root, summary(file, store_.loadFile(file))});
    return true;
}

bool SettingsModel::readGates(const GateLog& log) {
    gatesReadAt_ = QDateTime::currentMSecsSinceEpoch();
    std::vector<GateRecord> gates(log.records.begin(), log.records.end());
    bool moreProjects = false;
    // The call must stand to the left of ||. On the right it would be skipped once one project had
    // been found, and later projects would be missed.
    for (const auto& gate : gates)
        if (gate.projectRoot) moreProjects = addProjectRules(*gate.projectRoot) || moreProjects;
    auto suggestions = PolicySuggestions::from(log, everywhere_, 2);

    // Each rule shown counts the automatic decisions it covers, not only those of its exact text.
    std::vector<PolicyRule> allow = policy_.allow, deny = policy_.deny;
    allow.insert(allow.end(), scopedPolicy_.allow.begin(), scopedPolicy_.allow.end());
    deny.insert(deny.end(), scopedPolicy_.deny.begin(), scopedPolicy_.deny.end());
    auto provenance = RuleProvenance::index(log, allow, deny);

    // Signals go out only when the new values differ, so reading an unchanged log does not make
    // the views rebuild.
    if (suggestions != suggestions_) {
        suggestions_ = std::move(suggestions);
        emit suggestionsChanged();
    }
    if (gates != recentGates_ || provenance != provenance_) {
        recentGates_ = std::move(gates);
        provenance_ = std::move(provenance);
        emit gatesChanged();
    }
    return moreProjects;
}

void SettingsModel::setGateLog(GateLogAccess access) {
    gateLog_ = std::move(access);
    if (gateLog_.watch) gateLog_.watch(this, [this] { noteGatesChanged(); });
}

// Changes that came while the page was hidden were only marked stale; they are read once it shows
// again.
void SettingsModel::setOnScreen(bool onScreen) {
    onScreen_ = onScreen;
    if (onScreen_ && gatesStale_) noteGatesChanged();
}

// Limits how often a busy log is read: changes mark the data stale, and one timer does the reading
// for however many arrived meanwhile.
void SettingsModel::noteGatesChanged() {
    if (isPreview_) return;
    gatesStale_ = true;
    if (!onScreen_) return;
    if (!gatesTimer_) {
        gatesTimer_ = new QTimer(this);
        gatesTimer_->setSingleShot(true);
        connect(gatesTimer_, &QTimer::timeout, this, [this] {
            // Checked again when the timer fires, because the page may have been hidden or
            // readRules() may have read the log since it started.
            if (!onScreen_ || !gatesStale_) return;
            gatesStale_ = false;
            if (readGates(gateLog_.read ? gateLog_.read() : GateLog{})) emit policyChanged();
        });
    }
    // A running timer is not restarted; otherwise a steady stream of changes could put the read
    // off without end.
    if (gatesTimer_->isActive()) return;
    // If the interval were 1000 ms, a change 300 ms after the last read would wait 700 ms and one
    // after 5000 ms would wait 0. If the clock was set back, `since` is negative and the clamp
    // keeps the wait at 1000 ms.
    qint64 since = QDateTime::currentMSecsSinceEpoch() - gatesReadAt_;
    gatesTimer_->start(int(std::clamp<qint64>(kGatesReadIntervalMs - since, 0, kGatesReadIntervalMs)));
}

// One save can raise several file and folder notices; the flag folds those that arrive before the
// event loop runs again into one read. It is cleared before reading, so a later notice schedules a
// new read.
void SettingsModel::readRulesSoon() {
    if (rulesReadPending_) return;
    rulesReadPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rulesReadPending_ = false;
        if (!isPreview_) readRules();
    });
}

// Runs with every rules read, because the set of paths changes: QFileSystemWatcher stops following
// a file that is removed or replaced. The folder's watch then reports the change, and the next
// pass adds the file again.
void SettingsModel::watchRules() {
    if (!rulesWatch_) {
        rulesWatch_ = new QFileSystemWatcher(this);
        connect(rulesWatch_, &QFileSystemWatcher::fileChanged, this, &SettingsModel::readRulesSoon);
        connect(rulesWatch_, &QFileSystemWatcher::directoryChanged, this, &SettingsModel::readRulesSoon);
    }
    QStringList wanted;
    auto follow = [&wanted](const std::filesystem::path& file) {
        std::error_code error;
        if (std::filesystem::exists(file, error)) wanted << QString::fromStdString(file.string());
        // The nearest folder there is: a missing ~/.corvane shows up as a change of the home folder.
        for (std::filesystem::path folder = file.parent_path(); !folder.empty(); folder = folder.parent_path()) {
            if (std::filesystem::is_directory(folder, error)) {
                wanted << QString::fromStdString(folder.string());
                break;
            }
            // The parent of the root folder is the root itself, so without this stop the loop
            // would not end when no folder is found.
            if (folder == folder.root_path()) break;
        }
    };
    follow(store_.globalFilePath());
    if (scopedPolicy_.path != store_.globalFilePath().string()) follow(scopedPolicy_.path);
    wanted.removeDuplicates();
    // The watcher's own lists are compared with the wanted ones, so paths that stay are not taken
    // off and put back.
    QStringList watched = rulesWatch_->files() + rulesWatch_->directories();
    QStringList gone, added;
    for (const auto& path : watched)
        if (!wanted.contains(path)) gone << path;
    for (const auto& path : wanted)
        if (!watched.contains(path)) added << path;
    if (!gone.isEmpty()) rulesWatch_->removePaths(gone);
    if (!added.isEmpty()) rulesWatch_->addPaths(added);
}

// The starter rules are parsed once, on first use. Canonical texts are compared within the same
// list, so a starter deny rule does not match as an allow rule.
bool SettingsModel::isTemplateRule(const PolicyRule& rule, PolicyRuleKind kind) {
    static const Policy starter = PolicyParser::parse(PolicyStore::globalTemplate);
    const auto& list = kind == PolicyRuleKind::allow ? starter.allow : starter.deny;
    const std::string text = rule.canonicalText();
    return std::any_of(list.begin(), list.end(), [&](const PolicyRule& item) { return item.canonicalText() == text; });
}

// The lookup uses the canonical text; a rule without an entry is reported as unrecorded.
RuleProvenance SettingsModel::provenanceOf(const PolicyRule& rule) const {
    auto found = provenance_.find(rule.canonicalText());
    return found == provenance_.end() ? RuleProvenance::unrecorded() : found->second;
}

void SettingsModel::setPolicyNote(std::optional<std::string> note) {
    if (note == policyNote_) return;
    policyNote_ = std::move(note);
    emit policyNoteChanged();
}

void SettingsModel::setPolicyScope(const PolicyScope& scope) {
    if (isPreview_ || scope == policyScope_) return;
    policyScope_ = scope;
    // Stored before the signal, because policyScopeCandidates() reads the remembered root. A scope
    // without a project root is the global one and is remembered by the key's absence.
    if (remembers_) {
        if (auto root = scope.projectRoot())
            remembers_->set(kScopeRootKey, *root);
        else
            remembers_->remove(kScopeRootKey);
    }
    emit policyScopeChanged();
    // The old note speaks of the previous scope's file.
    setPolicyNote(std::nullopt);
    refresh();
}

std::vector<PolicyScope> SettingsModel::policyScopeCandidates() const {
    std::optional<std::string> remembered = remembers_ ? remembers_->string(kScopeRootKey) : std::nullopt;
    return PolicyScope::candidates(policyScope_, remembered, projectRoots(), store_.globalFilePath());
}

void SettingsModel::createStarterPolicy() {
    if (isPreview_) return;
    try {
        store_.writeTemplateIfMissing(policyScope_.projectRoot());
    } catch (const std::exception& error) {
        settingsLog().error(std::string("starter rules failed: ") + error.what());
        refresh();
        // A note rather than a problem line: a problem would call a missing file a broken one.
        setPolicyNote(l10n::tr("Your rules file couldn't be made. ") + writeProblem(error));
        return;
    }
    refresh();
}

void SettingsModel::addPolicyRule(const std::string& ruleText, PolicyRuleKind kind) {
    if (isPreview_) return;
    // Clearing first matters when the outcome repeats: adding the same listed rule twice gives the
    // same note, and setPolicyNote() sends no signal for an equal one.
    setPolicyNote(std::nullopt);
    std::string note;
    try {
        bool added = store_.add(ruleText, kind, policyScope_.projectRoot());
        note = added ? l10n::tr("Added %@ rule %@.", {kindWord(kind), ruleText})
                     : l10n::tr("%1$@ is already in the %2$@ list.", {ruleText, kindWord(kind)});
    } catch (const std::exception& error) {
        settingsLog().error(std::string("rule write failed: ") + error.what());
        note = l10n::tr("Your rules couldn't be saved. ") + writeProblem(error);
    }
    setPolicyNote(note);
    // Also runs after a failure, so the lists show what the file holds now.
    refresh();
}

void SettingsModel::removePolicyRule(const PolicyRule& rule, PolicyRuleKind kind) {
    if (isPreview_) return;
    setPolicyNote(std::nullopt);
    std::string note;
    try {
        // The rule is looked up by its canonical text, while the note quotes it as written. False
        // means the file no longer held it; the refresh then removes the outdated row.
        bool removed = store_.remove(rule.canonicalText(), kind, policyScope_.projectRoot());
        note = removed ? l10n::tr("Removed %@.", {rule.text})
                       : l10n::tr("%1$@ is no longer in %2$@ — it may have been edited outside Corvane.",
                                  {rule.text, std::filesystem::path(scopedPolicy_.path).filename().string()});
    } catch (const std::exception& error) {
        settingsLog().error(std::string("rule write failed: ") + error.what());
        note = l10n::tr("Your rules couldn't be saved. ") + writeProblem(error);
    }
    setPolicyNote(note);
    refresh();
}

PolicyVerdict SettingsModel::testPolicy(const std::string& tool, const std::string& subject) const {
    return testPolicyWithSource(tool, subject).verdict;
}

SettingsModel::PolicyTest SettingsModel::testPolicyWithSource(const std::string& tool,
                                                              const std::string& subject) const {
    // Trims spaces and tabs from the tool name only: for " Bash\t", first is 1 and last is 4, so
    // four characters from index 1 give "Bash". A blank name becomes empty. The subject is used
    // exactly as typed.
    size_t first = tool.find_first_not_of(" \t");
    size_t last = tool.find_last_not_of(" \t");
    PermissionRequest request;
    request.id = "settings-probe";
    request.toolName = first == std::string::npos ? std::string() : tool.substr(first, last - first + 1);
    request.summary = "policy test";
    // The subject fills both fields, so it is there whichever of the two a rule is matched
    // against.
    request.command = subject;
    request.target = subject;
    request.createdAt = Date::now();
    auto root = policyScope_.projectRoot();
    PolicyStore::SharedLoad loaded = store_.loadShared(root);
    Policy global = loaded.global ? *loaded.global : Policy{};
    Policy merged = loaded.project ? global.merging(*loaded.project) : global;
    PolicyTest test{PolicyEngine::evaluate(request, merged, store_.globalFilePath()), std::nullopt};
    // The deciding rule's file: the person's rules come first in the merged lists.
    if (auto rule = test.verdict.rule()) {
        // A verdict that names a rule but does not allow is looked up in the deny lists.
        PolicyRuleKind kind = test.verdict.isAllow() ? PolicyRuleKind::allow : PolicyRuleKind::deny;
        auto holds = [&](const std::shared_ptr<const Policy>& policy) {
            if (!policy) return false;
            const auto& rules = policy->rules(kind);
            return std::any_of(rules.begin(), rules.end(), [&](const PolicyRule& r) { return r.text == *rule; });
        };
        // The global file is asked first, so a rule present in both files is credited to it. If
        // neither holds the rule, sourceFile stays empty.
        if (holds(loaded.global))
            test.sourceFile = store_.globalFilePath().string();
        else if (holds(loaded.project) && root)
            test.sourceFile = PolicyStore::projectFilePath(*root).string();
    }
    return test;
}

void SettingsModel::dismiss(const PolicySuggestion& suggestion) {
    if (isPreview_) return;
    // Copied because the caller's suggestion may be an element of suggestions_, which a later read
    // replaces.
    const std::string text = suggestion.ruleText;
    // A suggestion is worked out from logged records, so dismissing it removes those records. They
    // leave the recent requests too, and new requests of the same kind can bring the suggestion
    // back.
    if (gateLog_.removeWhere)
        gateLog_.removeWhere([&text](const GateRecord& record) { return record.ruleText == text; });
    refresh();
}

void SettingsModel::clearGateHistory() {
    if (isPreview_) return;
    if (gateLog_.clear) gateLog_.clear();
    setPolicyNote(l10n::tr("Cleared the request history."));
    // The rules stay as they are; suggestions and provenance are worked out again from the emptied
    // log.
    refresh();
}

void SettingsModel::setHighlighted(std::optional<SettingsAnchor> anchor) {
    if (anchor == highlighted_) return;
    highlighted_ = anchor;
    emit highlightedChanged();
}

// The policy's values replace the model's and are not written back to it. With null the last
// values stay, and the setters below then change only the model.
void SettingsModel::attachDisplayPolicy(IslandDisplayPolicy* policy) {
    displayPolicy_ = policy;
    if (!policy) return;
    followsMainDisplay_ = policy->followsMainDisplay();
    hidesIdleStandIn_ = policy->hidesIdleStandIn();
    showsOnExternalWhenClosed_ = policy->showsOnExternalWhenClosed();
    emit displaySwitchesChanged();
}

void SettingsModel::setFollowsMainDisplay(bool on) {
    if (on == followsMainDisplay_) return;
    // The field is set before the policy is told, so if that change leads back here with the same
    // value, the check above ends it. The next two setters work the same way.
    followsMainDisplay_ = on;
    if (displayPolicy_) displayPolicy_->setFollowsMainDisplay(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setHidesIdleStandIn(bool on) {
    if (on == hidesIdleStandIn_) return;
    hidesIdleStandIn_ = on;
    if (displayPolicy_) displayPolicy_->setHidesIdleStandIn(on);
    emit displaySwitchesChanged();
}

void SettingsModel::setShowsOnExternalWhenClosed(bool on) {
    if (on == showsOnExternalWhenClosed_) return;
    showsOnExternalWhenClosed_ = on;
    if (displayPolicy_) displayPolicy_->setShowsOnExternalWhenClosed(on);
    emit displaySwitchesChanged();
}

std::string SettingsModel::versionLabel() {
    return versionLabel(InstallLayout::isInstalled(), kVersion, InstallLayout::infoValue("build"));
}

// With version "1.4.0" and build "212", an installed copy reads "v1.4.0 (212)", or "v1.4.0"
// without a build; one that is not installed reads "1.4.0 (built from source)".
std::string SettingsModel::versionLabel(bool installed, std::string_view version, std::optional<std::string> build) {
    // A copy run from a build folder still names the project's version, the one the tools print.
    if (version.empty()) return l10n::tr("dev (built from source)");
    if (!installed) return l10n::tr("%@ (built from source)", {std::string(version)});
    std::string label = "v" + std::string(version);
    if (build && !build->empty()) label += " (" + *build + ")";
    return label;
}

void SettingsModel::writePlace() {
    // Until restorePlace() names a store, nothing is written, which keeps the restoring itself
    // from overwriting the stored place.
    if (!remembers_) return;
    remembers_->set(kPaneKey, std::string(toString(pane_)));
    remembers_->set(kShowsCallsKey, showsCalls_);
}

}  // namespace corvane

#include "moc_SettingsModel.cpp"
