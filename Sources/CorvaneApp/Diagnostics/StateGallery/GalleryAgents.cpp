/*
 * Draws the Agents states of the gallery from scripted sessions and canned models. A script plays
 * hooks and events into a Story, which numbers them and applies them to its session state; the
 * resulting sessions then go to the real list and card views. states() lists the pictures, and
 * tab() and waiting() find their script under the same id, so an id has to match in states() and
 * scripts(). The canned models are shared by the pictures and live as long as the process, whereas
 * stories and widgets are made anew for each drawing.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryAgents.hpp"

#include <QBoxLayout>
#include <cerrno>
#include <map>
#include <memory>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/SessionCards/QuickPromptView.hpp"
#include "CorvaneApp/SessionCards/RuleSuggestionCard.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "CorvaneApp/Widgets/Agents/AgentsWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "Foundation/AtomicFile.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "SessionTexts/AgentsPresence.hpp"
#include "Socket/SocketPath.hpp"

namespace corvane::GalleryAgents {

namespace {

constexpr const char* kArea = "Agents";
constexpr AgentKind claude = AgentKind::claudeCode;
constexpr AgentKind codex = AgentKind::codex;

using Json = nlohmann::ordered_json;

// --- Scripts

void a10(Story& s) {
    // No SessionStarted is sent, so the terminal's name is all that is ever told about this
    // session.
    s.event(
        "s", claude,
        AgentEvent::JumpTargetUpdated{JumpTarget{"Konsole", std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        0);
}

void a11(Story& s) {
    // The last argument is an age in seconds: the session began four minutes ago, while the events
    // below, with 0, happen now.
    s.start("s", codex, "api-gateway", "tmux", 240);
    s.event("s", codex, AgentEvent::PromptSubmitted{"add rate limiting to the **login** route"}, 0);
    s.event("s", codex, AgentEvent::Activity{"Editing 3 files"}, 0);
}

void a12(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 120);
    // A bare status, with no prompt or activity, leaves the row nothing to show as detail.
    s.event("s", claude, AgentEvent::StatusChanged{SessionStatus::running}, 0);
}

void a13(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 720);
    s.prompt("s", claude, "tidy up the checkout tests");
    // Unlike the other hooks here, this one carries no prompt, tool or message, only its trigger.
    s.hook("s", claude, "PreCompact", {{"trigger", "auto"}});
}

void a14(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 360);
    s.prompt("s", claude, "plan how we'd add PayPal to checkout");
    // Plan mode is told by the permission_mode field, which travels with an ordinary tool call.
    s.hook("s", claude, "PreToolUse",
           {{"tool_name", "Grep"},
            {"permission_mode", "plan"},
            {"tool_input", {{"pattern", "paymentMethods"}, {"path", "src"}}}});
}

void a15(Story& s) {
    // 11520 seconds make the session 3 hours and 12 minutes old.
    s.start("s", claude, "corvane", "ghostty", 11520);
    s.prompt("s", claude, "make the sound card prettier");
    s.stop("s", claude,
           "Done \u2014 the device is named once, at the top right, and opens the list of outputs in place. Tests "
           "pass.");
}

void a16(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 1620);
    s.prompt("s", claude, "push the checkout branch");
    s.bash("s", "git push origin feature/checkout", "call-1");
    // The second session waits for nothing, so the panel that keeps only waiting sessions has one
    // to leave out.
    s.start("b", codex, "api-gateway", "tmux", 240);
    s.event("b", codex, AgentEvent::Activity{"Editing 3 files"}, 0);
}

void a17(Story& s) {
    s.start("s", codex, "api-gateway", "tmux", 540);
    s.prompt("s", codex, "add rate limiting to the login route");
    // Written out as a hook because bash() always speaks for Claude Code.
    s.hook("s", codex, "PreToolUse",
           {{"tool_name", "Bash"},
            {"tool_use_id", "call-1"},
            {"tool_input", {{"command", "npm install express-rate-limit"}}}});
}

void a18(Story& s) {
    s.start("s", claude, "corvane", "ghostty", 11520);
    s.prompt("s", claude, "make the sound card prettier");
    s.stop("s", claude, "First pass done.");
    // The second round gives the expanded row an earlier exchange as well as the latest one.
    s.prompt("s", claude, "name the device once, top right");
    s.stop("s", claude, "Done \u2014 tests pass.");
}

void a19(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 720);
    s.prompt("s", claude, "tidy up the checkout tests");
    s.stop("s", claude, "Done \u2014 14 tests, all passing.");
}

// Used directly as A20 and as the first half of A24, so a change to the command alters both
// pictures.
void riskyGate(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 1620);
    s.prompt("s", claude, "ship the new checkout to production");
    s.bash("s", "rm -rf ./dist && npm run deploy:prod", "call-1");
}

void a21(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 660);
    s.prompt("s", claude, "run the tests and fix what fails");
    s.bash("s", "npm test -- --watch=false", "call-1");
}

void a22(Story& s) {
    // The new text starts with this same line, so the edit shows one line kept and two added.
    const std::string total = "let total = items.reduce((sum, item) => sum + item.price, 0);";
    s.start("s", claude, "storefront", "Konsole", 660);
    s.prompt("s", claude, "round the cart total to cents");
    s.hook("s", claude, "PreToolUse",
           {{"tool_name", "Edit"},
            {"tool_use_id", "call-edit"},
            {"tool_input",
             {{"file_path", "/home/you/storefront/src/checkout/cart.ts"},
              {"old_string", total},
              {"new_string", total + "\n    total = Math.round(total * 100) / 100;\n"
                                     "const tax = total * region.taxRate;"}}}});
}

void a23(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 840);
    s.prompt("s", claude, "update the lockfile and rerun the build");
    // The two calls carry different tool-use ids, which keeps them apart as two gates in one
    // session.
    s.bash("s", "npm install", "call-1");
    s.bash("s", "npm run build", "call-2");
}

void a24(Story& s) {
    riskyGate(s);
    // Has to follow the gate: resolve() does nothing unless a permission is pending.
    s.resolve("s", PermissionDecision::deferred);
}

Json paymentsQuestion(bool described) {
    // The described form mixes options with and without a description, so that one card shows both
    // kinds of row.
    if (described)
        return question("Which payment provider should checkout use?", "Payments",
                        {{"Stripe", "Cards, PayPal and Google Pay"},
                         {"Adyen", "Cards and local methods"},
                         {"PayPal", std::nullopt}},
                        false);
    return question("Which payment provider should checkout use?", "Payments",
                    {{"Stripe", std::nullopt}, {"Adyen", std::nullopt}}, false);
}

void a26(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 480);
    // Json::array keeps a single question wrapped in a list, the shape the tool input has.
    s.ask("s", Json::array({paymentsQuestion(true)}));
    s.start("b", claude, "website", "ghostty", 180);
    // The other session's question allows several choices, so the picture holds both kinds of
    // card.
    s.ask("b",
          Json::array({question("Which pages should get the new footer?", "Footer",
                                {{"Home", std::nullopt}, {"Pricing", std::nullopt}, {"Blog", "All 40 posts"}}, true)}));
}

void a27(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 480);
    // Built by hand, since question() would add the header and multiSelect keys; this one has just
    // its text and an empty list of options.
    s.ask("s", Json::array({Json{{"question", "What should the new plan be called?"}, {"options", Json::array()}}}));
}

// The open question that A28 defers to the terminal and A29 leaves unanswered by ending the
// session.
void paymentsAsked(Story& s) {
    s.start("s", claude, "storefront", "Konsole", 480);
    s.ask("s", Json::array({paymentsQuestion(false)}));
}

void a28(Story& s) {
    paymentsAsked(s);
    s.resolve("s", PermissionDecision::deferred);
}

void a29(Story& s) {
    paymentsAsked(s);
    // Sent while the question is still open, which is what this picture is about.
    s.hook("s", claude, "SessionEnd");
}

void a30(Story& s) {
    // Supplies only the finished session; the offer drawn with it comes from ruleOffer().
    s.start("s", claude, "storefront", "Konsole", 2400);
    s.prompt("s", claude, "run the tests and fix what fails");
    s.stop("s", claude, "All 212 tests pass.");
}

void a31(Story& s) {
    s.start("s", claude, "corvane", "ghostty", 1800);
    s.prompt("s", claude, "make the sound card prettier");
    s.stop("s", claude, "Done \u2014 tests pass.");
    struct Finished {
        const char* id;
        AgentKind agent;
        const char* project;
        const char* title;
    };
    for (const Finished& f :
         {Finished{"d", claude, "website", "Fix the pricing table"}, Finished{"e", codex, "worker", nullptr},
          Finished{"f", claude, "storefront", "Round the cart total"}}) {
        s.start(f.id, f.agent, f.project, "Konsole", 3000);
        // The session without a title gets no TitleChanged event, so its row has to do without
        // one.
        if (f.title) s.event(f.id, f.agent, AgentEvent::TitleChanged{f.title}, 3000);
        // Each of the three started 50 minutes ago and ended 5 minutes ago, so each ran for 45
        // minutes.
        s.event(f.id, f.agent, AgentEvent::SessionEnded{}, 300);
    }
}

void a32(Story& s) {
    const char* live[] = {"storefront", "api-gateway", "website", "worker", "corvane"};
    for (int i = 0; i < 5; ++i) {
        const std::string id = "live-" + std::to_string(i);
        // The ages step by seven minutes: 10, 17, 24, 31 and 38, so no two live sessions started
        // together.
        s.start(id, claude, live[i], "Konsole", (10 + 7 * i) * 60);
        s.prompt(id, claude, std::string("tidy up ") + live[i]);
    }
    const char* done[] = {"docs", "infra", "mobile", "design"};
    for (int m = 0; m < 4; ++m) {
        const std::string id = "done-" + std::to_string(m);
        s.start(id, claude, done[m], "Konsole", 5400);
        // The sessions all started 90 minutes ago and ended 20, 21, 22 and 23 minutes ago, which
        // gives them distinct finishing times.
        s.event(id, claude, AgentEvent::SessionEnded{}, (20 + m) * 60);
    }
}

const std::map<std::string, void (*)(Story&), std::less<>>& scripts() {
    // Built at the first call and then shared. The transparent comparison lets script() search
    // with a string_view without making a string.
    static const std::map<std::string, void (*)(Story&), std::less<>> table = {
        {"A10", a10}, {"A11", a11}, {"A12", a12}, {"A13", a13}, {"A14", a14},       {"A15", a15},
        {"A16", a16}, {"A17", a17}, {"A18", a18}, {"A19", a19}, {"A20", riskyGate}, {"A21", a21},
        {"A22", a22}, {"A23", a23}, {"A24", a24}, {"A26", a26}, {"A27", a27},       {"A28", a28},
        {"A29", a29}, {"A30", a30}, {"A31", a31}, {"A32", a32},
    };
    return table;
}

// --- Models

// A never-started agent model: its bridge server is made but never started, its terminals are
// never reached, and its settings are the gallery's empty ones.
AppModel* cannedModel(std::optional<TerminalTrouble> trouble) {
    // The bridge is made only because the model needs one; the model takes it over below.
    auto bridge =
        std::make_shared<BridgeServer>(AgentRegistry::builtIn(), SocketPath::defaultPath(),
                                       PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())), 86340.0);
    AppModelEnvironment environment;
    environment.defaults = &GalleryIsland::cannedDefaults();
    environment.captureProcesses = [] { return std::optional<ProcessSnapshot>(); };
    // These replacements never call their completion, so nothing may wait for a jump or a new
    // terminal to finish.
    environment.terminals.jump = [](const AgentSession&, AppModelEnvironment::Completion) {};
    environment.terminals.openTerminalRunningClaude = [](const std::optional<std::string>&,
                                                         AppModelEnvironment::Completion) {};
    auto* model = new AppModel(std::move(bridge), std::move(environment));
    // Set once the model exists, because the trouble is part of its state and not of its
    // environment.
    if (trouble) model->setTerminalTrouble(std::move(trouble));
    return model;
}

AgentsConnection claudeConnected() { return AgentsConnection({"Claude Code"}, {}); }

// The defaults describe a connected Claude Code with no sessions, so an empty setup is already a
// whole picture, as A7 uses it. An absent connection is filled in from the basis by
// previewAgents().
struct AgentsSetup {
    AgentsPresence::Basis basis{AgentsPresence::Basis::HooksInstalled{}};
    std::vector<std::string> unwired;
    std::optional<std::string> error;
    std::optional<AgentsConnection> connection;
    bool usageStopped = false;
};

// A preview agents model: with no connection given, Claude Code is connected when hooks are
// installed and nothing otherwise.
// A previewing model writes nothing of an agent's when its connect button is pressed.
AgentsWidgetModel* previewAgents(const AgentsSetup& setup, QObject* owner) {
    AgentsConnection connection = setup.connection.value_or(
        std::holds_alternative<AgentsPresence::Basis::HooksInstalled>(setup.basis.value) ? claudeConnected()
                                                                                         : AgentsConnection());
    auto model = AgentsWidgetModel::previewing(setup.unwired, setup.error, std::move(connection), setup.usageStopped,
                                               GalleryIsland::cannedDefaults());
    // The owner takes the model before the unique_ptr lets go of it, so the pointer returned is
    // only borrowed and must not be deleted by the caller.
    model->setParent(owner);
    return model.release();
}

// The environment the island's panel gives its agents section: a column as wide as the panel
// whose waiting clocks read two seconds; `onlyWaiting` keeps the session lists to the sessions
// that wait for the person.
QWidget* panelRoot(bool onlyWaiting = false) {
    // Has no parent, so it belongs to whoever asked for the picture. The column layout set below
    // is what the helpers that add children rely on.
    auto* root = new QWidget;
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    root->setProperty("waitElapsedOverride", 2.0);
    if (onlyWaiting) {
        IslandWidgetProps::setShowsOnlyWaitingSessions(root, true);
        root->setProperty("showsOnlyWaitingSessions", true);
    }
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    return root;
}

// The root must already have a layout, as the one from panelRoot() does.
void add(QWidget* root, QWidget* child) {
    child->setParent(root);
    root->layout()->addWidget(child);
}

// Plays the script into a fresh story at each call, so ages count from the moment of drawing. An
// id without a script gives an empty list.
std::vector<AgentSession> storySessions(std::string_view id) {
    Story story;
    if (auto run = script(id)) run(story);
    return story.state().ordered();
}

// Shared by tab(), waiting() and setup(), so their pictures agree in area, ground and size.
GalleryState state(const char* id, const char* name, GalleryState::Draw draw) {
    return GalleryState(id, kArea, name, GalleryState::Ground::panel, 640, std::move(draw));
}

// A gate card waits a moment after it arrives before it takes an answer, its buttons dimmed
// meanwhile; the pictures of the states that show one are taken once that has passed.
GalleryState settled(GalleryState state) {
    state.settles = true;
    return state;
}

GalleryState tab(const char* id, const char* name) {
    // The drawing function runs later, so it keeps its own copy of the id.
    return state(id, name, [id = std::string(id)] {
        QWidget* root = panelRoot();
        sessionList(model(), storySessions(id), root);
        return root;
    });
}

GalleryState waiting(const char* id, const char* name) {
    return state(id, name, [id = std::string(id)] { return waitingPanel(model(), storySessions(id)); });
}

GalleryState setup(const char* id, const char* name, AgentsSetup agents) {
    // The setup is captured by value, and each drawing builds its own agents model from it, owned
    // by that drawing's root.
    return state(id, name, [agents] {
        QWidget* root = panelRoot();
        AgentsSectionSources sources;
        sources.sessions = [] { return std::vector<AgentSession>{}; };
        sources.startClaudeSession = [] {};
        sources.agents = previewAgents(agents, root);
        root->layout()->addWidget(new AgentSessionsSectionView(std::move(sources), root));
        return root;
    });
}

// The terminal's trouble as the island shows it over the agents list.
void addTrouble(QWidget* root, AppModel& model) {
    // Adds nothing when the model has no trouble. The order of calls is the order on screen, so
    // this comes before the list is added.
    if (const auto trouble = model.terminalTrouble())
        root->layout()->addWidget(new TerminalTroubleCard(model, *trouble, root));
}

QWidget* expandedSession() {
    QWidget* root = panelRoot();
    const std::vector<AgentSession> sessions = storySessions("A18");
    // Makes the row directly instead of through the list, and takes just the first session. The
    // check keeps front() from being called on an empty vector.
    if (!sessions.empty()) root->layout()->addWidget(new SessionRowView(model(), sessions.front(), {}, root));
    return root;
}

QWidget* refusedJumpPanel() {
    QWidget* root = panelRoot();
    addTrouble(root, refusedJump());
    // Uses the same model as the card above it, so the rows and the trouble belong to one state.
    sessionList(refusedJump(), storySessions("A19"), root);
    return root;
}

QWidget* ruleOfferPanel() {
    QWidget* root = panelRoot();
    sessionList(model(), storySessions("A30"), root);
    // Without a suggestion the panel shows the list alone.
    if (const auto suggestion = ruleOffer())
        root->layout()->addWidget(
            new RuleSuggestionCard(model(), *suggestion, PolicyStore(PolicyStore::defaultGlobalFilePath()), root));
    return root;
}

// The quick prompt that could not open its terminal: the words stay in the bar, and the card over
// the list says why. The bar reaches 14 points into the panel's padding on both sides.
QWidget* quickPromptFailure() {
    AppModel& model = unopenedTerminal();
    QWidget* root = panelRoot();
    // Goes with the two 14-point margins below: the root is widened for the bar, and the cards are
    // inset by the same amount to stay in the panel's normal column. Change them together.
    root->setProperty(kGalleryOverflowProperty, 14);
    auto* cards = new QWidget(root);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(14, 0, 14, 0);
    cardColumn->setSpacing(8);
    add(root, cards);
    addTrouble(cards, model);
    // The empty state gets the agents model by reference; the root owns that model, so it lasts
    // beyond this statement.
    cardColumn->addWidget(new AgentsEmptyState(
        claudeConnected(), *previewAgents({}, root), [] {}, cards));
    auto* bar = new QuickPromptBar(model, false, root);
    bar->setText(QStringLiteral("add rate limiting to the login route"));
    root->layout()->addWidget(bar);
    return root;
}

}  // namespace

// --- Story

Story::Story() : Story(Date::now()) {}

// Numbers start 1,000,000 below the time in milliseconds: for 1,700,000,000,000 the first event
// gets 1,699,999,000,001. The subtraction is unsigned, so the time must be at least 1,000,000.
Story::Story(Date now) : now_(now), sequence_(static_cast<uint64_t>(now.milliseconds()) - 1'000'000) {}

// Every event of a story passes through here, decoded ones too, and any number it had is replaced.
// Numbers follow the order of the script even where timestamps go back, as in A31, whose finished
// sessions are told after newer events.
void Story::apply(AgentEvent event) {
    event.sequence = ++sequence_;
    state_.apply(event);
}

// The age is in seconds before the story's fixed time, so 240 means four minutes earlier and 0
// means now.
void Story::event(const std::string& session, AgentKind agent, AgentEvent::Kind kind, double ago) {
    AgentEvent event;
    event.sessionID = session;
    event.agent = agent;
    event.timestamp = now_.addingSeconds(-ago);
    event.kind = std::move(kind);
    apply(std::move(event));
}

// Sends two events of the same age: the start itself and then the jump target, both naming the
// same terminal and device.
void Story::start(const std::string& session, AgentKind agent, const std::string& project,
                  const std::string& terminalApp, double ago) {
    event(session, agent,
          AgentEvent::SessionStarted{project, "/home/you/" + project,
                                     TerminalInfo{terminalApp, "/dev/pts/2", std::nullopt, std::nullopt}},
          ago);
    event(
        session, agent,
        AgentEvent::JumpTargetUpdated{JumpTarget{terminalApp, "/dev/pts/2", std::nullopt, std::nullopt, std::nullopt}},
        ago);
}

// Plays a hook the way a real one arrives: the fields are written out as JSON text and decoded by
// the agent's own integration. Hooks take the story's time, with no age of their own. If any step
// fails, the story is left as it was.
void Story::hook(const std::string& session, AgentKind agent, const std::string& eventName,
                 nlohmann::ordered_json fields) {
    // Only an object can take the two keys added below.
    if (!fields.is_object()) return;
    // These two overwrite fields of the same name, so the arguments always win over what a script
    // put in.
    fields["session_id"] = session;
    fields["hook_event_name"] = eventName;
    const AgentRegistry registry = AgentRegistry::builtIn();
    const AgentIntegration* integration = registry.integration(agent);
    if (!integration) return;
    std::string payload;
    try {
        // Writing out the JSON throws on text that is not valid UTF-8.
        payload = fields.dump();
    } catch (const std::exception&) {
        return;
    }
    HookContext context{std::string(integration->source()), std::nullopt, std::nullopt, std::nullopt, now_};
    std::vector<AgentEvent> events;
    try {
        events = integration->decodeEvents(payload, context);
    } catch (const std::exception&) {
        return;
    }
    // One payload can decode to several events or none; each gets its own number, in the decoder's
    // order.
    for (AgentEvent& event : events) apply(std::move(event));
}

void Story::bash(const std::string& session, const std::string& command, const std::string& toolUseID) {
    hook(session, AgentKind::claudeCode, "PreToolUse",
         {{"tool_name", "Bash"}, {"tool_use_id", toolUseID}, {"tool_input", {{"command", command}}}});
}

// The tool-use id is the same for each question, which suits scripts that ask at most once in a
// session.
void Story::ask(const std::string& session, nlohmann::ordered_json questions) {
    hook(session, AgentKind::claudeCode, "PreToolUse",
         {{"tool_name", "AskUserQuestion"},
          {"tool_use_id", "call-ask"},
          {"tool_input", {{"questions", std::move(questions)}}}});
}

void Story::resolve(const std::string& session, PermissionDecision decision) {
    const auto found = state_.sessions.find(session);
    // An unknown session, or one with nothing pending, leaves the story unchanged.
    if (found == state_.sessions.end() || !found->second.pendingPermission) return;
    AgentEvent event;
    event.sessionID = session;
    event.agent = found->second.agent;
    event.timestamp = now_;
    // The id is read from the pending request, so the decision answers the gate that is open now.
    event.kind = AgentEvent::PermissionResolved{found->second.pendingPermission->id, decision};
    apply(std::move(event));
}

void Story::prompt(const std::string& session, AgentKind agent, const std::string& text) {
    hook(session, agent, "UserPromptSubmit", {{"prompt", text}});
}

void Story::stop(const std::string& session, AgentKind agent, const std::string& message) {
    hook(session, agent, "Stop", {{"last_assistant_message", message}});
}

nlohmann::ordered_json question(const std::string& text, const std::string& header,
                                const std::vector<std::pair<std::string, std::optional<std::string>>>& options,
                                bool multiSelect) {
    // Started as an explicit array, so that no options gives [] and not null.
    Json list = Json::array();
    for (const auto& [label, description] : options) {
        Json option = {{"label", label}};
        // The key is left out when there is no description, instead of being written as null.
        if (description) option["description"] = *description;
        list.push_back(std::move(option));
    }
    // Four pairs that each begin with a string become one JSON object, not a list of lists.
    return {{"question", text}, {"header", header}, {"multiSelect", multiSelect}, {"options", std::move(list)}};
}

std::function<void(Story&)> script(std::string_view id) {
    const auto found = scripts().find(id);
    // An unknown id gives an empty function, which tests false; storySessions() checks for that
    // before calling.
    if (found == scripts().end()) return {};
    return found->second;
}

// --- Canned models and views

AppModel& model() {
    // Made at the first call and never deleted, so views may keep a reference for as long as they
    // like.
    static AppModel* shared = cannedModel(std::nullopt);
    return *shared;
}

AppModel& refusedJump() {
    // A model of its own, because the trouble would otherwise show up in the state of the pictures
    // that share model().
    static AppModel* shared = cannedModel(TerminalTrouble::notAllowed("Konsole"));
    return *shared;
}

AppModel& unopenedTerminal() {
    static AppModel* shared = cannedModel(TerminalTrouble::didNotOpen("Terminal"));
    return *shared;
}

// Derives the offer from a made-up gate log through the same function that looks for suggestions,
// instead of composing one by hand. The answer is empty when that function finds nothing.
std::optional<PolicySuggestion> ruleOffer() {
    const Date now = Date::now();
    PermissionRequest request;
    request.id = "r";
    request.toolName = "Bash";
    request.summary = "Run shell command";
    request.command = "npm test -- --watch=false";
    request.target = "npm test -- --watch=false";
    request.createdAt = now;
    GateLog log;
    // Both records come from one request, so their commands match; 2520 and 540 seconds place them
    // 42 and 9 minutes back, the older one first.
    log.append(
        GateRecord::from(request, GateOutcome::allowedOnce, std::nullopt, std::nullopt, now.addingSeconds(-2520)), 500);
    log.append(GateRecord::from(request, GateOutcome::allowedOnce, std::nullopt, std::nullopt, now.addingSeconds(-540)),
               500);
    // The empty policy holds no rule that already covers the command.
    std::vector<PolicySuggestion> suggestions = PolicySuggestions::from(log, Policy{}, 2);
    if (suggestions.empty()) return std::nullopt;
    return std::move(suggestions.front());
}

QWidget* sessionList(AppModel& model, std::vector<AgentSession> sessions, QWidget* parent) {
    // The row and card makers below are kept by the list and run after this call, so they hold a
    // pointer to the model, which has to outlive the list.
    AppModel* owner = &model;
    auto* list = new AgentSessionsList(
        std::move(sessions),
        [owner](const AgentSession& session, QWidget* rowParent) -> QWidget* {
            return new SessionRowView(*owner, session, {}, rowParent);
        },
        parent);
    list->setFinishedCard([owner](const std::vector<AgentSession>& finished, QWidget* cardParent) -> QWidget* {
        return new FinishedSessionsCard(*owner, finished, {}, cardParent);
    });
    // Lets the list hand changed sessions to a row it already has.
    list->setRowUpdate(&SessionRowView::follow);
    // With no parent, or one without a layout, the caller has to place the list itself.
    if (parent && parent->layout()) parent->layout()->addWidget(list);
    return list;
}

QWidget* waitingPanel(AppModel& model, std::vector<AgentSession> sessions) {
    QWidget* root = panelRoot(true);
    sessionList(model, std::move(sessions), root);
    // The cast holds because panelRoot() always installs a QVBoxLayout; the general QLayout has no
    // addWidget that takes a stretch and an alignment.
    static_cast<QBoxLayout*>(root->layout())->addWidget(makeShowAllAgentsLink([] {}, root), 0, Qt::AlignLeft);
    return root;
}

// Lists the area's pictures in order. Entries made by tab() and waiting() need a script under
// their id, while the others bring their own drawing. The settled() wrapper goes on states whose
// card is still open for an answer, and not on A24 or A28, where it has gone.
std::vector<GalleryState> states() {
    // The text for A5 comes from a made-up permission error, so the picture uses the program's own
    // wording without touching a file.
    const auto failure = AgentsWidgetModel::connectFailure(FileError("settings file", EACCES));
    return {
        GalleryState::notYet("A1", kArea, "Agents tab with a count",
                             "The count is on the tab strip (IslandTopBar), which needs the dictation and battery "
                             "models. Waits for a top-bar seam."),
        GalleryState::notYet("A2", kArea, "\"Clear all sessions\"",
                             "The button is on the tab strip (IslandTopBar) \u2014 same models as A1."),
        setup("A3", "Not set up",
              {AgentsPresence::Basis{AgentsPresence::Basis::NoHooksInstalled{}}, {}, {}, {}, false}),
        setup("A4", "Not set up, Claude detected",
              {AgentsPresence::Basis{AgentsPresence::Basis::NoHooksInstalled{}}, {"Claude Code"}, {}, {}, false}),
        setup("A5", "Setting up failed",
              {AgentsPresence::Basis{AgentsPresence::Basis::NoHooksInstalled{}}, {"Claude Code"}, failure, {}, false}),
        setup("A6", "Developer mode on, nothing connected",
              {AgentsPresence::Basis{AgentsPresence::Basis::Chosen{true}}, {}, {}, {}, false}),
        setup("A7", "No agents running", {}),
        setup(
            "A8", "Settings file conflict \u2014 the island",
            {AgentsPresence::Basis{AgentsPresence::Basis::HooksInstalled{}},
             {},
             {},
             AgentsConnection(std::vector<AgentsConnection::Link>{
                 {"Claude Code", HookInstallStatus::installed(), "/home/you/.claude/settings.json"},
                 {"Codex", HookInstallStatus::conflict("lines Corvane didn't write"), "/home/you/.codex/hooks.json"}}),
             false}),
        tab("A10", "Session: starting"),
        tab("A11", "Session: working"),
        tab("A12", "Session: working, no detail"),
        tab("A13", "Session: unknown event"),
        tab("A14", "Session: plan mode"),
        tab("A15", "Session: your turn"),
        settled(waiting("A16", "Session: needs you (the panel a gate opened)")),
        waiting("A17", "Codex \"Approve in terminal\" (the panel it opened)"),
        state("A18", "Session expanded details", expandedSession),
        state("A19", "Jump to terminal refused", refusedJumpPanel),
        settled(tab("A20", "Permission card: risky command")),
        settled(tab("A21", "Permission card: plain")),
        settled(tab("A22", "Permission card: file edit")),
        settled(tab("A23", "Permission queue (\"2 waiting\")")),
        tab("A24", "Question timed out (the card has gone)"),
        settled(tab("A26", "Question card (single / multiple choice)")),
        settled(tab("A27", "Question with nothing to choose")),
        tab("A28", "Receipt: asked in the terminal instead"),
        tab("A29", "Receipt: agent exited before you answered"),
        state("A30", "Rule offer (\"You've allowed this two times\")", ruleOfferPanel),
        tab("A31", "Finished sessions"),
        tab("A32", "More sessions than fit"),
        setup("A33", "Usage taken over by another tool",
              {AgentsPresence::Basis{AgentsPresence::Basis::HooksInstalled{}}, {}, {}, claudeConnected(), true}),
        state("A34", "Quick prompt fails \u2014 the words stay, and why", quickPromptFailure),
    };
}

}  // namespace corvane::GalleryAgents
