#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "Foundation/AgentKind.hpp"
#include "Foundation/HookInstallStatus.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Policy/GateLog.hpp"
#include "Policy/GateLogStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyRule.hpp"
#include "Policy/PolicyScope.hpp"
#include "Policy/PolicyStore.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Policy/RuleProvenance.hpp"

namespace corvane {

class DefaultsStore;
class IslandDisplayPolicy;

// The one model behind the settings window: the selected page, whether the main window shows the
// Calls page instead, a pending request to reveal one setting and the setting being flashed, the
// island's three display switches and the version label. The place is remembered in "window.pane"
// and "window.showsCalls" once restorePlace() has named the store; before that nothing is written.
// A property signals only when its value really changes; assigning a page always runs the page
// change steps. Main thread only.
class SettingsModel final : public QObject {
    Q_OBJECT
public:
    using ProjectRoots = std::function<std::vector<std::string>()>;

    struct RevealRequest {
        SettingsAnchor anchor;
        std::string serial;  // fresh for every request, so that two requests are never equal
        bool operator==(const RevealRequest&) const = default;
    };

    // One integrated coding agent and the state of its managed hooks.
    struct AgentRow {
        AgentKind kind = AgentKind::unknown;
        std::string name;
        std::string configPath;
        HookInstallStatus status;
        std::optional<std::string> actionError;  // why the last connect or disconnect failed
        bool operator==(const AgentRow&) const = default;
    };

    // Where connecting finds and puts the hook tool: beside the running executable, staged into
    // one fixed place in the home folder.
    struct HookTool {
        std::optional<std::filesystem::path> executable;
        std::filesystem::path stagedPath;
        static HookTool running();
    };

    // The summary of one rules file.
    struct PolicyInfo {
        std::string path;
        bool exists = false;
        std::vector<PolicyRule> allow;
        std::vector<PolicyRule> deny;
        double askTimeout = Policy::defaultAskTimeout;
        std::vector<std::string> problems;
        bool operator==(const PolicyInfo&) const = default;
    };

    // A project folder whose own rules file exists, read alone.
    struct ProjectRules {
        std::string root;
        PolicyInfo info;
        bool operator==(const ProjectRules&) const = default;
    };

    // What the rule tester found: the verdict, and the file holding the deciding rule (none for
    // an ask).
    struct PolicyTest {
        PolicyVerdict verdict;
        std::optional<std::string> sourceFile;
        bool operator==(const PolicyTest&) const = default;
    };

    // The one running gate log the settings read and edit. The agent model keeps it and is its
    // only writer: a file edited behind its back would be rewritten from memory at its next save.
    struct GateLogAccess {
        std::function<GateLog()> read;
        // Drops the records the test picks and saves the log.
        std::function<void(const std::function<bool(const GateRecord&)>&)> removeWhere;
        // Empties the log and saves it.
        std::function<void()> clear;
        // Calls `changed` (in `context`'s thread, while it lives) whenever the log gains or loses
        // records; absent where nothing else writes the log.
        std::function<void(QObject* context, std::function<void()> changed)> watch;
        // An access straight over one file, for a model without an agent model (tests).
        static GateLogAccess overFile(const std::filesystem::path& file);
    };

    static constexpr std::string_view kPaneKey = "window.pane";
    static constexpr std::string_view kScopeRootKey = "policy.scopeRoot";
    static constexpr std::string_view kShowsCallsKey = "window.showsCalls";
    // A busy agent adds requests many times a second; the rules view follows at most this often.
    static constexpr int kGatesReadIntervalMs = 250;

    // `projectRoots` lists the project folders the rules editor may offer; none when not given.
    explicit SettingsModel(ProjectRoots projectRoots = {}, QObject* parent = nullptr);

    SettingsPane pane() const { return pane_; }
    // Folds the page into the page that shows it, leaves the Calls page and remembers the place.
    // Runs on every assignment, also of the page already shown.
    void setPane(SettingsPane pane);

    bool showsCalls() const { return showsCalls_; }
    void setShowsCalls(bool showsCalls);

    const std::optional<RevealRequest>& revealRequest() const { return revealRequest_; }
    // Opens the page of the setting and asks for the setting to be shown.
    void reveal(SettingsAnchor anchor);

    // The setting whose row flashes; set and cleared only by the page column.
    const std::optional<SettingsAnchor>& highlighted() const { return highlighted_; }
    void setHighlighted(std::optional<SettingsAnchor> anchor);

    // The island's display switches, read from `policy` when it is attached (the shell attaches
    // the one policy at launch). A changed value is written through the policy, which announces
    // it so that the island re-places itself; an equal value writes and announces nothing.
    void attachDisplayPolicy(IslandDisplayPolicy* policy);
    bool followsMainDisplay() const { return followsMainDisplay_; }
    bool hidesIdleStandIn() const { return hidesIdleStandIn_; }
    bool showsOnExternalWhenClosed() const { return showsOnExternalWhenClosed_; }
    void setFollowsMainDisplay(bool on);
    void setHidesIdleStandIn(bool on);
    void setShowsOnExternalWhenClosed(bool on);

    // "v" and the version when installed (with " (build)" when the install names a build), else
    // the development label.
    static std::string versionLabel();
    static std::string versionLabel(bool installed, std::string_view version, std::optional<std::string> build);

    // Where settings_opened goes: called with the page's text for every counted page change.
    std::function<void(std::string_view page)> onPageCounted;
    // "Open past calls" on the Voice page: the shell opens the Calls page with no call chosen.
    std::function<void()> onOpenPastCalls;

    // Reads the remembered place from `defaults` and keeps the store for later writes.
    void restorePlace(DefaultsStore& defaults);

    // Reads the agents' hooks and the login item afresh (the window asks for it each time it
    // comes forward). A preview model reads nothing.
    void refresh();

    // A model that shows the given rows (and rules file, when given) and changes nothing: canned
    // states must not touch the person's agents, login item or rules.
    void setPreview(std::vector<AgentRow> agents, std::optional<PolicyInfo> policy = std::nullopt);
    bool isPreview() const { return isPreview_; }
    // The login and screen switches as a preview shows them, with a login problem when given;
    // only on a preview model, and nothing is written.
    void setPreviewSwitches(bool launchAtLogin, std::optional<std::string> loginNote, bool followsMainDisplay,
                            bool showsOnExternalWhenClosed);

    // The agents, sorted by name; each refresh tells its observers, changed or not.
    const std::vector<AgentRow>& agents() const { return agents_; }
    // Connects the agent's hooks when they are not installed and disconnects them when they are;
    // a configuration in conflict is left alone. `inSetup` only marks the usage event.
    void toggle(const AgentRow& row, bool inSetup);
    void setRegistry(AgentRegistry registry) { registry_ = std::move(registry); }
    void setHookTool(HookTool tool) { hookTool_ = std::move(tool); }

    // Opening at login, through the desktop's autostart entry.
    bool launchAtLogin() const { return launchAtLogin_; }
    const std::optional<std::string>& launchAtLoginNote() const { return launchAtLoginNote_; }
    void setLaunchAtLogin(bool on);

    // Called within refresh, after the agents are read (the shell reloads the agents widget and
    // re-syncs the usage connection).
    std::function<void()> onHookStatusChange;
    // Where agent_connection goes: the kind, connected or not, and whether setup asked.
    std::function<void(AgentKind kind, bool connected, bool inSetup)> onAgentConnection;

    std::vector<std::string> projectRoots() const {
        return projectRoots_ ? projectRoots_() : std::vector<std::string>{};
    }

    // --- Rules.
    void setPolicyStore(PolicyStore store) { store_ = std::move(store); }
    const PolicyStore& policyStore() const { return store_; }
    void setGateLog(GateLogAccess access);
    // Whether the settings window is on screen. The request history changes with every request an
    // agent makes; while nobody looks its changes are only noted, and read once the window shows.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return onScreen_; }

    // Which file the rules editor works on. Choosing another scope remembers it, clears the note
    // and reads everything again; choosing the same one does nothing.
    const PolicyScope& policyScope() const { return policyScope_; }
    void setPolicyScope(const PolicyScope& scope);
    // The project scopes to offer, worked out afresh on every read.
    std::vector<PolicyScope> policyScopeCandidates() const;

    // The Everywhere file and the chosen scope's file; both tell their observers on every re-read.
    const PolicyInfo& policy() const { return policy_; }
    const PolicyInfo& scopedPolicy() const { return scopedPolicy_; }
    // The last rule edit's sentence, or why the starter file couldn't be made.
    const std::optional<std::string>& policyNote() const { return policyNote_; }
    void setPolicyNote(std::optional<std::string> note);
    const std::vector<PolicySuggestion>& suggestions() const { return suggestions_; }
    // Keyed by exact rule text; look a rule up by its canonical text.
    const std::map<std::string, RuleProvenance>& provenance() const { return provenance_; }
    RuleProvenance provenanceOf(const PolicyRule& rule) const;
    // True when the starter rules file holds the rule, in the list of that kind, as a rule in force.
    static bool isTemplateRule(const PolicyRule& rule, PolicyRuleKind kind);
    // Newest first.
    const std::vector<GateRecord>& recentGates() const { return recentGates_; }
    // The known projects whose own rules file exists: the scope candidates and the logged
    // requests' projects.
    const std::vector<ProjectRules>& projectRules() const { return projectRules_; }

    void createStarterPolicy();
    void addPolicyRule(const std::string& ruleText, PolicyRuleKind kind);
    void removePolicyRule(const PolicyRule& rule, PolicyRuleKind kind);
    // The chosen scope's rules (the person's and, for a project, the project's) on a made-up
    // request; nothing is written.
    PolicyVerdict testPolicy(const std::string& tool, const std::string& subject) const;
    PolicyTest testPolicyWithSource(const std::string& tool, const std::string& subject) const;
    // Forgets the suggestion's records in the gate log.
    void dismiss(const PolicySuggestion& suggestion);
    // Empties the gate log and says so in the note.
    void clearGateHistory();

signals:
    void paneChanged();
    void showsCallsChanged();
    void revealRequestChanged();
    void highlightedChanged();
    void displaySwitchesChanged();
    void refreshed();
    void agentsChanged();
    void launchAtLoginChanged();
    void policyScopeChanged();
    void policyChanged();
    void policyNoteChanged();
    void suggestionsChanged();
    void gatesChanged();

private:
    void writePlace();
    void readRules();
    // The request history's part of the rules view (recent requests, suggestions, match counts and
    // the logged projects' own files), over the rules files as last read.
    // True when it found another project with rules of its own.
    bool readGates(const GateLog& log);
    // The history changed: read on screen at most every kGatesReadIntervalMs, else only noted.
    void noteGatesChanged();
    // Adds the folder's own rules file when it is a project with one not yet listed; true when added.
    bool addProjectRules(const std::string& candidate);
    // Follows the rules files shown (and the folders holding them, since editors replace a file
    // by renaming a new one over it): any change reads the rules again.
    void watchRules();
    // One read of the rules after the current event, however many changes came in it.
    void readRulesSoon();
    PolicyInfo summary(const std::filesystem::path& file, const PolicyStore::LoadResult& loaded) const;

    ProjectRoots projectRoots_;
    SettingsPane pane_ = SettingsPane::general;
    bool showsCalls_ = false;
    DefaultsStore* remembers_ = nullptr;
    std::optional<RevealRequest> revealRequest_;
    std::optional<SettingsAnchor> highlighted_;
    IslandDisplayPolicy* displayPolicy_ = nullptr;
    bool followsMainDisplay_ = true;
    bool hidesIdleStandIn_ = false;
    bool showsOnExternalWhenClosed_ = false;
    bool isPreview_ = false;
    std::vector<AgentRow> agents_;
    AgentRegistry registry_ = AgentRegistry::builtIn();
    HookTool hookTool_ = HookTool::running();
    bool launchAtLogin_ = false;
    std::optional<std::string> launchAtLoginNote_;
    PolicyStore store_{PolicyStore::defaultGlobalFilePath()};
    GateLogAccess gateLog_ = GateLogAccess::overFile(GateLogStore::defaultFilePath());
    PolicyScope policyScope_ = PolicyScope::everywhere();
    PolicyInfo policy_;
    PolicyInfo scopedPolicy_;
    std::optional<std::string> policyNote_;
    std::vector<PolicySuggestion> suggestions_;
    std::map<std::string, RuleProvenance> provenance_;
    QFileSystemWatcher* rulesWatch_ = nullptr;
    bool rulesReadPending_ = false;
    bool onScreen_ = false;
    // The history changed while the window was away.
    bool gatesStale_ = false;
    QTimer* gatesTimer_ = nullptr;
    qint64 gatesReadAt_ = 0;
    // The Everywhere file as last read: the suggestions leave out what it already decides.
    Policy everywhere_;
    // The project folders already looked at for a rules file of their own since the last full read.
    std::vector<std::string> checkedRoots_;
    std::vector<GateRecord> recentGates_;
    std::vector<ProjectRules> projectRules_;
};

}  // namespace corvane
