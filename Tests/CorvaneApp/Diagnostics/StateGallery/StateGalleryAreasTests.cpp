// The island and agents areas of the gallery: the session story, its scripts, the canned values and
// what the pictures show.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryAgents.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "CorvaneApp/Diagnostics/StateGallery/StateGallery.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"

using namespace corvane;
using namespace corvane::test;
using GalleryAgents::Story;

namespace {

constexpr Date kMoment{1'790'000'000};

class GalleryAreasTest : public IsolatedTest {
protected:
    void SetUp() override {
        usePinnedFonts();
        ensureApplication();
    }
};

const AgentSession* find(const Story& story, const std::string& id) {
    const auto found = story.state().sessions.find(id);
    return found == story.state().sessions.end() ? nullptr : &found->second;
}

std::vector<AgentEvent> decoded(AgentKind agent, const nlohmann::ordered_json& payload) {
    const AgentRegistry registry = AgentRegistry::builtIn();
    const AgentIntegration* integration = registry.integration(agent);
    return integration->decodeEvents(payload.dump(), {std::string(integration->source()), {}, {}, {}, kMoment});
}

GalleryState stateOf(const std::string& id) {
    for (GalleryState& state : StateGallery::all())
        if (state.id == id) return state;
    ADD_FAILURE() << "no state " << id;
    return GalleryState::notYet(id, "", "", "");
}

QImage pictureOf(const std::string& id) {
    const std::optional<QByteArray> data = StateGallery::png(stateOf(id));
    QImage image;
    if (data) image.loadFromData(*data, "PNG");
    return image;
}

// Pixels within `area` no farther than `tolerance` on each channel from `colour`.
int pixelsNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - colour.red()) <= tolerance && std::abs(p.green() - colour.green()) <= tolerance &&
                std::abs(p.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

}  // namespace

TEST(GalleryStory, NumbersEveryEventFromItsMomentAndStampsDirectOnesAgo) {
    Story story(kMoment);
    EXPECT_TRUE(story.state().sessions.empty());
    const uint64_t first = 1'790'000'000'000ull - 1'000'000ull;
    EXPECT_EQ(story.sequence(), first);

    story.start("s", AgentKind::claudeCode, "storefront", "Konsole", 240);
    EXPECT_EQ(story.sequence(), first + 2);
    const AgentSession* session = find(story, "s");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->projectName, "storefront");
    EXPECT_EQ(session->cwd, "/home/you/storefront");
    EXPECT_EQ(session->terminal->app, "Konsole");
    EXPECT_EQ(session->terminal->tty, "/dev/pts/2");
    EXPECT_EQ(session->jumpTarget->terminalApp, "Konsole");
    EXPECT_EQ(session->startedAt, kMoment.addingSeconds(-240));
    EXPECT_EQ(session->lastSequence, first + 2);

    // A hook call raises the number by exactly the events its payload decodes to.
    const nlohmann::ordered_json bash = {{"tool_name", "Bash"},
                                         {"tool_use_id", "call-1"},
                                         {"tool_input", {{"command", "npm test"}}},
                                         {"session_id", "s"},
                                         {"hook_event_name", "PreToolUse"}};
    const size_t events = decoded(AgentKind::claudeCode, bash).size();
    ASSERT_GE(events, 1u);
    story.bash("s", "npm test", "call-1");
    EXPECT_EQ(story.sequence(), first + 2 + events);
    ASSERT_TRUE(find(story, "s")->pendingPermission);
    EXPECT_EQ(find(story, "s")->pendingPermission->command, "npm test");
    EXPECT_EQ(find(story, "s")->pendingPermission->createdAt, kMoment);

    // Settled as the person would: one more event, and the request is gone; a second settle
    // finds nothing to settle and changes nothing.
    story.resolve("s", PermissionDecision::deferred);
    EXPECT_EQ(story.sequence(), first + 3 + events);
    EXPECT_FALSE(find(story, "s")->pendingPermission);
    story.resolve("s", PermissionDecision::deferred);
    story.resolve("nobody", PermissionDecision::deferred);
    EXPECT_EQ(story.sequence(), first + 3 + events);
}

TEST(GalleryStory, AHookCallNamesItsOwnSessionAndEventAndAFailedOneChangesNothing) {
    Story story(kMoment);
    story.start("s", AgentKind::claudeCode, "storefront", "Konsole", 60);
    story.hook("s", AgentKind::claudeCode, "UserPromptSubmit",
               {{"session_id", "other"}, {"hook_event_name", "Stop"}, {"prompt", "tidy up"}});
    EXPECT_EQ(find(story, "other"), nullptr);
    EXPECT_EQ(find(story, "s")->lastPrompt, "tidy up");

    const SessionState before = story.state();
    const uint64_t sequence = story.sequence();
    // Agents without an integration; fields that are not an object.
    story.hook("s", AgentKind::unknown, "UserPromptSubmit", {{"prompt", "lost"}});
    story.hook("s", AgentKind::cursor, "UserPromptSubmit", {{"prompt", "lost"}});
    story.hook("s", AgentKind::claudeCode, "UserPromptSubmit", nlohmann::ordered_json::array({"lost"}));
    EXPECT_EQ(story.sequence(), sequence);
    EXPECT_EQ(story.state(), before);
}

TEST(GalleryStory, TheScriptsLeaveTheSessionsTheirStatesShow) {
    struct Case {
        const char* id;
        size_t sessions;
        size_t waitingOnAGate;  // sessions with a pending request
        size_t finished;
    };
    const std::vector<Case> cases = {
        {"A10", 1, 0, 0}, {"A11", 1, 0, 0}, {"A16", 2, 1, 0}, {"A17", 1, 0, 0}, {"A20", 1, 1, 0}, {"A23", 1, 1, 0},
        {"A24", 1, 0, 0}, {"A26", 2, 2, 0}, {"A28", 1, 0, 0}, {"A31", 4, 0, 3}, {"A32", 9, 0, 4},
    };
    for (const Case& c : cases) {
        Story story;
        const auto script = GalleryAgents::script(c.id);
        ASSERT_TRUE(script) << c.id;
        script(story);
        const std::vector<AgentSession> sessions = story.state().ordered();
        EXPECT_EQ(sessions.size(), c.sessions) << c.id;
        size_t waiting = 0, finished = 0;
        for (const AgentSession& session : sessions) {
            waiting += session.pendingPermission.has_value();
            finished += session.status == SessionStatus::done;
        }
        EXPECT_EQ(waiting, c.waitingOnAGate) << c.id;
        EXPECT_EQ(finished, c.finished) << c.id;
    }
    EXPECT_FALSE(GalleryAgents::script("A3"));

    Story queue;
    GalleryAgents::script("A23")(queue);
    EXPECT_EQ(find(queue, "s")->queueCounter(), "2 waiting");
    EXPECT_EQ(find(queue, "s")->pendingPermission->command, "npm install");

    // Codex never gates: its shell command is asked in the terminal.
    Story codex;
    GalleryAgents::script("A17")(codex);
    EXPECT_EQ(find(codex, "s")->agent, AgentKind::codex);

    Story exited;
    GalleryAgents::script("A29")(exited);
    EXPECT_TRUE(find(exited, "s")->questionReceipt.has_value());

    // Two stories of one script told at two moments differ only in their times.
    Story early(kMoment), late(kMoment.addingSeconds(3600));
    GalleryAgents::script("A11")(early);
    GalleryAgents::script("A11")(late);
    EXPECT_EQ(find(early, "s")->startedAt, kMoment.addingSeconds(-240));
    EXPECT_EQ(find(late, "s")->startedAt, kMoment.addingSeconds(3600 - 240));
    EXPECT_EQ(find(early, "s")->lastPrompt, find(late, "s")->lastPrompt);
    EXPECT_EQ(late.sequence() - early.sequence(), 3'600'000u);
}

TEST(GalleryAgentsModels, TwoApprovalsOfOneCommandOfferItsRule) {
    const std::optional<PolicySuggestion> offer = GalleryAgents::ruleOffer();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->toolName, "Bash");
    EXPECT_EQ(offer->count, 2);
}

TEST_F(GalleryAreasTest, TheIslandsCannedValuesHoldStillAndItsWidgetsStandInAsTold) {
    const Date now = GalleryIsland::now();
    const std::vector<GalleryState> first = GalleryIsland::states();
    const std::vector<GalleryState> second = GalleryIsland::states();
    ASSERT_EQ(first.size(), 41u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].id, second[i].id);
        EXPECT_EQ(first[i].ground == GalleryState::Ground::compact, i < 26) << first[i].id;
        EXPECT_EQ(first[i].leading != nullptr, i < 26) << first[i].id;
    }
    EXPECT_EQ(GalleryIsland::now(), now);
    EXPECT_EQ(GalleryIsland::gateSession().startedAt, now.addingSeconds(-1620));
    EXPECT_EQ(GalleryIsland::gateSession().pendingPermission->command, "rm -rf ./dist && npm run deploy:prod");
    EXPECT_EQ(GalleryIsland::runningSession().startedAt, now.addingSeconds(-240));

    const auto off = GalleryIsland::homeWidgets(false);
    ASSERT_EQ(off.size(), 4u);
    for (const auto& widget : off) EXPECT_FALSE(widget->isEnabled()) << widget->id();
    for (const auto& widget : GalleryIsland::homeWidgets(true)) EXPECT_TRUE(widget->isEnabled()) << widget->id();
    const auto agents = GalleryIsland::agentsWidgets();
    ASSERT_EQ(agents.size(), 2u);
    EXPECT_TRUE(agents[0]->demandsAttention());
    EXPECT_FALSE(agents[1]->demandsAttention());
    EXPECT_FALSE(agents[0]->panelSection());
}

// Pictures checked at known places: the ground's own colours, and the colour a state is about
// where its glyph or card stands.
TEST_F(GalleryAreasTest, ThePicturesShowWhatTheirStatesAreAbout) {
    // A compact bar: 18 points in, 32 high, black; the label takes the first lines.
    const QImage waiting = pictureOf("I3");
    ASSERT_FALSE(waiting.isNull());
    const int barTop = waiting.height() - 18 * 2 - 64;
    EXPECT_EQ(waiting.pixelColor(waiting.width() / 2, barTop + 32), QColor(Qt::black));
    EXPECT_NE(waiting.pixelColor(waiting.width() / 2, barTop - 2), QColor(Qt::black));
    // The amber dot right of the housing, and the mascot left of it in the same colour.
    const QColor needs = Theme::needs();
    const int half = waiting.width() / 2;
    EXPECT_GT(pixelsNear(waiting, QRect(half, barTop, half, 64), needs), 20);
    EXPECT_GT(pixelsNear(waiting, QRect(0, barTop, half - 190, 64), needs), 40);

    // The battery's red on both sides when it is critical.
    const QImage critical = pictureOf("I9");
    const int criticalTop = critical.height() - 18 * 2 - 64;
    EXPECT_GT(pixelsNear(critical, QRect(critical.width() / 2, criticalTop, critical.width() / 2, 64), Theme::danger()),
              10);
    EXPECT_EQ(pixelsNear(critical, QRect(0, 0, critical.width(), criticalTop), Theme::danger()), 0);

    // With notes on and little room the call pill drops its logo and timer; with room it keeps them.
    auto litInBar = [](const QImage& image) {
        const QRect bar(0, image.height() - 18 * 2 - 64, image.width(), 64);
        return bar.width() * bar.height() - pixelsNear(image, bar, Qt::black, 8) -
               pixelsNear(image, bar, QColor(41, 43, 48), 2);
    };
    const int crowded = litInBar(pictureOf("I13d"));
    EXPECT_GT(crowded, 100);
    EXPECT_LT(crowded, litInBar(pictureOf("I13e")));

    // A panel: black 640 points wide; the top bar's battery in green at its right end.
    const QImage bar = pictureOf("I14");
    EXPECT_EQ(bar.width(), (640 + 36) * 2);
    EXPECT_EQ(bar.pixelColor(bar.width() / 2, bar.height() / 2 + 20), QColor(Qt::black));
    EXPECT_GT(pixelsNear(bar, QRect(bar.width() - 18 * 2 - 60, 0, 60, bar.height()), Theme::done()), 30);
    EXPECT_EQ(pixelsNear(bar, QRect(0, 0, bar.width() / 2, bar.height()), Theme::done()), 0);

    // Not set up: the orange plate and its Connect button.
    const QImage unwired = pictureOf("A3");
    EXPECT_GT(pixelsNear(unwired, unwired.rect(), needs, 8), 2000);
    // A risky command's card answers in red, a plain one's Approve in green.
    const QImage plain = pictureOf("A21");
    EXPECT_GT(pixelsNear(plain, plain.rect(), Theme::done(), 8), 3000);
    const QImage risky = pictureOf("A20");
    EXPECT_EQ(pixelsNear(risky, risky.rect(), Theme::done(), 8), 0);
}

// The top bar keeps its parts whole (8 + 225 + 190 + 225 + 10 points): wider than the 612 points
// the panel leaves, it reaches 23 points into the padding on each side rather than being squeezed.
TEST_F(GalleryAreasTest, TheTopBarKeepsItsPartsWholeAndOverflowsThePanelCentred) {
    for (const char* id : {"I14", "I16", "I17"}) {
        GalleryFrame frame(stateOf(id), false);
        frame.adjustSize();
        (void)frame.grab();
        QWidget* ground = frame.grounded();
        EXPECT_EQ(ground->width(), 640) << id;
        const auto children = ground->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(children.size(), 1) << id;
        EXPECT_EQ(children.front()->geometry().x(), 14 - 23) << id;
        EXPECT_EQ(children.front()->width(), 658) << id;
        EXPECT_EQ(ground->height(), children.front()->height() + 24) << id;
    }
}
