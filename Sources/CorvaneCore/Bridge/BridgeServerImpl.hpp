#pragma once

// The state and steps of BridgeServer, shared by its two source files: BridgeServer.cpp (creation,
// start, ingest of hook calls, numbering and publishing) and BridgeServerGates.cpp (everything
// that ends a held gate). Not part of the public interface.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Bridge/BridgeServer.hpp"
#include "Foundation/SerialExecutor.hpp"
#include "Wire/HookDirective.hpp"

namespace corvane {

struct BridgeServer::Impl {
    // One held permission request.
    struct Gate {
        ClientConnectionRef connection;  // kept open while the gate is held
        PermissionRequest request;       // its id identifies the gate within its session
        AgentKind agent = AgentKind::unknown;
        std::optional<std::string> projectRoot;          // the hook call's working directory
        Date arrivedAt;                                  // when the server took the gate
        Clock::TimePoint arrivedOnClock;                 // the same moment on the server's clock
        double askTimeout = 0;                           // the policy's ask time-out at arrival, seconds
        std::optional<SerialExecutor::TimerId> timeout;  // the running clock
        uint64_t clockToken = 0;                         // identifies the running clock to its task
    };
    using Queue = std::deque<Gate>;

    // One item of work the socket's thread leaves for the executor, in the order the socket read it.
    struct Call {
        enum class Kind {
            publish,  // a hook call that is no gate; its hook has had its ack
            decided,  // a gate the policy settled on the socket's thread; its hook has its answer
            gate,     // a gate the policy left to the person: opened on the executor
            ended,    // a connection ended
        };
        Kind kind = Kind::publish;
        ClientConnectionRef connection;
        std::vector<AgentEvent> events;          // to publish first, in order
        std::optional<AgentEvent> permission;    // gate: the request
        std::optional<HookPayload> payload;      // gate: the hook call
        std::optional<GateRecord> autoDecision;  // decided: what the policy did
    };

    Impl(AgentRegistry registry, std::string path, PolicyEngine policy, double holdLimit, Options options,
         std::shared_ptr<Clock> clock);
    ~Impl();

    // Runs `work` on the executor and waits, or runs it at once when already there.
    template <class F>
    auto onExecutor(F work) {
        if (executor.isCurrent()) return work();
        return executor.submit(std::move(work)).get();
    }

    // Ingest (BridgeServer.cpp).
    void startServer();
    // On the socket's thread: each turn's transport events.
    void take(std::vector<TransportEvent>& batch);
    // The policy files as one turn sees them, by project root: looked at once per turn, after
    // the turn's calls were read, so every call still sees each edit made before it was sent.
    using TurnPolicies = std::vector<std::pair<std::optional<std::string>, PolicyStore::SharedLoad>>;
    // Decodes one hook call and, for a gate the policy settles, decides it; `reply` is what the
    // socket's thread writes to the hook (nothing for a gate left to the person).
    Call prepare(const HookPayload& payload, const ClientConnectionRef& connection,
                 std::optional<BridgeEnvelope>& reply, TurnPolicies& policies) const;
    // Whether the socket's thread can finish the call itself: it needs neither the gates nor the
    // executor's turn (an answered gate or a call that is no gate, not ending its session).
    static bool finishesOnSocketThread(const Call& call);
    // On the socket's thread: publishes a call that finishes there without telling the stream's
    // reader yet, and tells the handler; whether an event went out.
    bool finishOnSocketThread(Call& call);
    // On the socket's thread: writes the answer from the line this thread made last when it is
    // the same, and closes the connection.
    static void writeAnswer(const ClientConnectionRef& connection, const BridgeEnvelope& envelope);
    // On the executor.
    void drainInbox();
    void run(Call& call);
    std::vector<AgentEvent> decode(const HookPayload& payload) const;
    void publish(std::vector<AgentEvent>& events);
    void openGate(AgentEvent permission, const HookPayload& payload, const ClientConnectionRef& connection);
    void answerByPolicy(const AgentEvent& permission, const HookPayload& payload, const ClientConnectionRef& connection,
                        const HookDirective& directive, std::string activity, GateOutcome outcome,
                        const std::optional<std::string>& risk);
    void holdGate(AgentEvent permission, const HookPayload& payload, const ClientConnectionRef& connection,
                  double askTimeout);
    // Publishing, from the executor or a socket thread; each takes `publishing`. One call's events
    // go out together, and an event the server numbers itself is numbered and published at once.
    void emit(AgentEvent event);
    void emitAll(std::vector<AgentEvent>& published);
    void emitResolved(const std::string& sessionID, AgentKind agent, const std::string& requestID,
                      PermissionDecision decision);
    // With `publishing` held; the stream's reader is told by the caller, once the lock is let go.
    void emitLocked(AgentEvent event);
    uint64_t stampLocked(const std::string& sessionID) const;
    void reply(const ClientConnectionRef& connection, const BridgeEnvelope& envelope);
    void notifyAutoDecision(const GateRecord& record);

    // Ending gates (BridgeServerGates.cpp).
    void startClock(const std::string& sessionID, const std::string& requestID);
    void clockRanOut(const std::string& sessionID, uint64_t token);
    std::optional<Gate> release(const std::string& sessionID, const std::string& requestID);
    std::optional<Gate> takeOut(const std::string& sessionID, const std::function<bool(const Gate&)>& matches);
    void deferGate(Gate gate, const std::string& sessionID);
    ResolveResult resolve(const std::string& sessionID, const std::string& requestID, PermissionDecision decision,
                          const ResolveOptions& options);
    bool answer(const std::string& sessionID, const std::string& requestID, const std::string& choice,
                const std::map<std::string, std::string>& answers);
    void handBackSession(const std::string& sessionID);
    void settleByPolicy(const std::string& sessionID);
    void forget(const ClientConnectionRef& connection);
    void stop();

    AsyncStream<AgentEvent> events;
    const AgentRegistry registry;
    const PolicyEngine policy;
    const double holdLimit;
    const Options options;
    const std::shared_ptr<Clock> clock;
    UnixSocketServer server;

    // Set on the executor, called from the executor and the socket threads.
    std::mutex handlerMutex;
    std::shared_ptr<const AutoDecisionHandler> onAutoDecision;  // under handlerMutex

    // Taken for each publication, so that the stream and the numbering agree whichever thread
    // publishes.
    std::mutex publishing;
    std::map<std::string, uint64_t> emittedUpTo;  // under publishing
    bool callsEnded = false;                      // under publishing: stop() has begun, calls publish nothing

    // Everything below is used on the executor only.
    std::map<std::string, Queue> gates;  // a session has a key only while its queue has gates
    uint64_t nextClockToken = 1;
    bool started = false;
    bool stopped = false;
    // Hook calls handed to the executor and not yet handled, and agent events not yet taken
    // by the application: the socket's thread stops reading while either is at its bound.
    static constexpr size_t kIngestBacklog = 256;
    static constexpr size_t kEventBacklog = 4096;
    static constexpr std::chrono::milliseconds kIngestPoll{100};
    std::mutex ingestMutex;
    std::condition_variable ingestRoom;
    size_t ingestPending = 0;
    std::vector<Call> inbox;   // handed over by the socket's thread, for the executor's next turn
    bool inboxPosted = false;  // a task that takes the inbox is on its way
    // The connections that brought a gate to the executor: only their ends can hand a gate back,
    // so only their ends are handed over too.
    std::unordered_set<uint64_t> gateConnections;
    std::atomic<bool> closing{false};  // set before the socket server stops: nothing more is taken

    // Last, so that it is destroyed first: no task runs once the state above is gone.
    SerialExecutor executor;
};

}  // namespace corvane
