#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryState.hpp"
#include "Foundation/AgentKind.hpp"
#include "Foundation/Date.hpp"
#include "Policy/RuleGeneralizer.hpp"
#include "Sessions/AgentEvent.hpp"
#include "Sessions/SessionState.hpp"
#include "Wire/PermissionDecision.hpp"

namespace corvane {

class AppModel;

// The island's agents views with canned models: sessions made by feeding synthetic hook traffic
// through the real agent integrations and the session reducer, never-started agent models, and
// preview agents models that read no agent file. Main thread only.
namespace GalleryAgents {

// A short script of agent events applied to a session table in memory: the same decoders and
// reducer the application runs, and nothing else (no socket, no policy, no file).
class Story {
public:
    // Counts every script time back from the moment it is made.
    Story();
    explicit Story(Date now);

    const SessionState& state() const { return state_; }
    Date now() const { return now_; }
    // The number the last applied event carried.
    uint64_t sequence() const { return sequence_; }

    // One event applied directly, `ago` seconds before now.
    void event(const std::string& session, AgentKind agent, AgentEvent::Kind kind, double ago);
    // A session that started in a terminal (tty "/dev/pts/2") in "/home/you/<project>", and its
    // jump target.
    void start(const std::string& session, AgentKind agent, const std::string& project, const std::string& terminalApp,
               double ago);
    // One hook call of `agent`: the payload fields, with the session id and event name set, as
    // the agent would write them, decoded by its integration at now. A payload that cannot be
    // decoded changes nothing.
    void hook(const std::string& session, AgentKind agent, const std::string& eventName,
              nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    // Claude Code about to run a shell command.
    void bash(const std::string& session, const std::string& command, const std::string& toolUseID);
    // Claude Code asking the person questions.
    void ask(const std::string& session, nlohmann::ordered_json questions);
    // The person settles the session's pending request; nothing without one.
    void resolve(const std::string& session, PermissionDecision decision);

    // Shorthands of one step: a prompt, and a turn that ended with a message.
    void prompt(const std::string& session, AgentKind agent, const std::string& text);
    void stop(const std::string& session, AgentKind agent, const std::string& message);

private:
    void apply(AgentEvent event);

    SessionState state_;
    Date now_;
    uint64_t sequence_;
};

// One question object as Claude Code asks it: options are a label and an optional description.
nlohmann::ordered_json question(const std::string& text, const std::string& header,
                                const std::vector<std::pair<std::string, std::optional<std::string>>>& options,
                                bool multiSelect);

// The script of a state of the area by its id; empty for a state that runs none.
std::function<void(Story&)> script(std::string_view id);

// The never-started agent models all states share: plain, one whose jump to Konsole was refused,
// and one whose Terminal did not open.
AppModel& model();
AppModel& refusedJump();
AppModel& unopenedTerminal();

// The rule that two approvals of one test command offer; none when the rules offer nothing.
std::optional<PolicySuggestion> ruleOffer();

// The session list of these sessions over `model`, their cards as the island draws them.
QWidget* sessionList(AppModel& model, std::vector<AgentSession> sessions, QWidget* parent = nullptr);
// The panel as a gate opens it: only the waiting sessions, then the link to every one.
QWidget* waitingPanel(AppModel& model, std::vector<AgentSession> sessions);

std::vector<GalleryState> states();

}  // namespace GalleryAgents

}  // namespace corvane
