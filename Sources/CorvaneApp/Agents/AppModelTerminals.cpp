/*
 * Opens terminals for sessions and prompts, keeps the latest trouble in doing so, and stages a
 * demo. The terminal actions share one path: clear the old trouble, check that the environment
 * supplies the function, call it, and bring its answer back through a MainThreadHop poster before
 * the model changes. Success emits navigatedAway. The demo feeds sample events through `apply` and
 * starts a timer for its permission gate, which expireDemoGate resolves as deferred if it is still
 * pending.
 */
#include <algorithm>

#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Services/ConsentRules/ConsentServices.hpp"
#include "CorvaneApp/Services/MainThreadHop.hpp"
#include "Foundation/Log.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

void AppModel::setTerminalTrouble(std::optional<TerminalTrouble> trouble) {
    // Repeating the same value is silent, so the clearing at the start of each action emits
    // nothing when no trouble was set.
    if (trouble == terminalTrouble_) return;
    terminalTrouble_ = std::move(trouble);
    emit terminalTroubleChanged();
}

// The work is queued for a later turn of the event loop, so the lambda takes its own copy of the
// session: the caller's reference may be gone by then.
void AppModel::jump(const AgentSession& session) {
    auto post = MainThreadHop::poster(hop_);
    QMetaObject::invokeMethod(
        this,
        [this, post, session] {
            // Clearing first also makes a repeated failure visible: the same trouble twice in a
            // row passes through nothing in between, so the signal fires again.
            setTerminalTrouble(std::nullopt);
            if (!environment_.terminals.jump) {
                // The message names the session's own terminal, such as "Konsole", and falls back
                // to "Terminal" when none is known.
                setTerminalTrouble(TerminalTrouble::didNotOpen(session.terminal ? session.terminal->app : "Terminal"));
                return;
            }
            environment_.terminals.jump(session, [post, this](std::optional<TerminalTrouble> trouble) {
                post([this, trouble] {
                    if (trouble) {
                        setTerminalTrouble(trouble);
                        return;
                    }
                    // Only a jump that reported no trouble is counted, and only when there is a
                    // counter.
                    if (usageCounts_) usageCounts_->record(UsageEvent::used(UsageEvent::Feature::terminalJump));
                    emit navigatedAway();
                });
            });
        },
        Qt::QueuedConnection);
}

// Runs directly, not queued as jump() is, so a refusal reaches `done` before this function
// returns. `done` may be empty; it gets true only when the terminal reported no trouble.
void AppModel::submitQuickPrompt(const std::string& text, std::function<void(bool)> done) {
    std::string prompt = text::trimmed(text);  // White_Space covers line breaks
    // Input of only spaces and line breaks ends here, before the clearing below, so an earlier
    // trouble stays in place.
    if (prompt.empty()) {
        if (done) done(false);
        return;
    }
    setTerminalTrouble(std::nullopt);
    if (!environment_.terminals.openTerminalRunningClaude) {
        setTerminalTrouble(TerminalTrouble::didNotOpen("Terminal"));
        if (done) done(false);
        return;
    }
    auto post = MainThreadHop::poster(hop_);
    environment_.terminals.openTerminalRunningClaude(
        prompt, [post, this, done = std::move(done)](std::optional<TerminalTrouble> trouble) {
            post([this, trouble, done] {
                if (trouble) {
                    setTerminalTrouble(trouble);
                } else {
                    if (usageCounts_) usageCounts_->record(UsageEvent::used(UsageEvent::Feature::quickPrompt));
                    emit navigatedAway();
                }
                // Called last, so the caller finds the trouble already set or navigatedAway
                // already emitted.
                if (done) done(!trouble);
            });
        });
}

// Queued like jump(), but without a prompt; success is not recorded in the usage counts.
void AppModel::startClaudeSession() {
    auto post = MainThreadHop::poster(hop_);
    QMetaObject::invokeMethod(
        this,
        [this, post] {
            setTerminalTrouble(std::nullopt);
            if (!environment_.terminals.openTerminalRunningClaude) {
                setTerminalTrouble(TerminalTrouble::didNotOpen("Terminal"));
                return;
            }
            environment_.terminals.openTerminalRunningClaude(std::nullopt,
                                                             [post, this](std::optional<TerminalTrouble> trouble) {
                                                                 post([this, trouble] {
                                                                     if (trouble)
                                                                         setTerminalTrouble(trouble);
                                                                     else
                                                                         emit navigatedAway();
                                                                 });
                                                             });
        },
        Qt::QueuedConnection);
}

// --- Demo mode.

void AppModel::seedDemo(double gateTimeoutSeconds) {
    // Cut to whole seconds for the log line, while the timer below uses the full value: 2.5 is
    // kept as 2 here and runs for 2500 ms there.
    demoGateSeconds_ = int64_t(gateTimeoutSeconds);
    demoIDs_.insert(std::string(kDemoClaude));
    demoIDs_.insert(std::string(kDemoCodex));
    Date now = Date::now();
    // Sequence numbers start from the clock in milliseconds, so the four events rise from t + 1 to
    // t + 4, and a seeding 10 ms later starts at t + 11, above them all.
    auto t = static_cast<uint64_t>(now.milliseconds());

    auto event = [&](std::string_view id, AgentKind agent, uint64_t sequence, AgentEvent::Kind kind) {
        AgentEvent made;
        made.sessionID = std::string(id);
        made.agent = agent;
        made.sequence = sequence;
        made.timestamp = now;
        made.kind = std::move(kind);
        return made;
    };
    PermissionRequest request;
    request.id = std::string(kDemoRequest);
    request.toolName = "Bash";
    request.summary = l10n::tr("Run shell command");
    // Sample text for the permission request; nothing here runs it.
    request.command = "rm -rf ./dist && npm run deploy:prod";
    request.createdAt = now;

    apply(event(
        kDemoClaude, AgentKind::claudeCode, t + 1,
        AgentEvent::SessionStarted{"storefront", std::string("/home/you/storefront"),
                                   TerminalInfo{"Konsole", std::string("/dev/pts/2"), std::nullopt, std::nullopt}}));
    apply(event(kDemoClaude, AgentKind::claudeCode, t + 2, AgentEvent::PermissionRequested{request}));
    apply(event(kDemoCodex, AgentKind::codex, t + 3,
                AgentEvent::SessionStarted{"api-gateway", std::string("/home/you/api"),
                                           TerminalInfo{"tmux", std::nullopt, std::nullopt, std::nullopt}}));
    apply(event(kDemoCodex, AgentKind::codex, t + 4,
                AgentEvent::Activity{l10n::trPlural("Editing %lld file", "Editing %lld files", 3)}));
    changed();

    // Stopped and started again, so that a second seeding gives its gate the full time.
    demoGateExpiry_.stop();
    double milliseconds = std::max(0.0, gateTimeoutSeconds * 1000.0);
    // The interval is an int, so the value is held between 0 and 2147483647 ms, about 24.8 days:
    // -5 s becomes 0 and 600 s becomes 600000.
    demoGateExpiry_.setInterval(static_cast<int>(std::min(milliseconds, 2147483647.0)));
    demoGateExpiry_.start();
}

void AppModel::expireDemoGate(const std::string& sessionID, const std::string& requestID) {
    auto session = state_.sessions.find(sessionID);
    // The gate may have been answered or replaced before the timer fires; unless this very request
    // is still pending, nothing changes.
    if (session == state_.sessions.end() || !session->second.pendingPermission ||
        session->second.pendingPermission->id != requestID)
        return;
    Log::bridge().debug("demo gate " + requestID + " expired after " + std::to_string(demoGateSeconds_) + " s");
    Date now = Date::now();
    changeSession(sessionID, [&](SessionState& state) {
        return state.resolveGate(sessionID, requestID, PermissionDecision::deferred, now, std::nullopt);
    });
    changed();
}

}  // namespace corvane
