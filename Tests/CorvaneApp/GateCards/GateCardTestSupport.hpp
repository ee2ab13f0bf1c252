#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QTest>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "Bridge/BridgeServer.hpp"
#include "CorvaneApp/Agents/AppModel.hpp"
#include "CorvaneApp/GateCards/PermissionCardView.hpp"
#include "Integrations/AgentRegistry.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Policy/PolicyEngine.hpp"
#include "Policy/PolicyStore.hpp"
#include "Socket/SocketPath.hpp"
#include "Socket/UnixSocketClient.hpp"
#include "Support/Island/HandClock.hpp"
#include "Support/PinnedFonts.hpp"
#include "Support/Services/Application.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/Wait.hpp"
#include "Wire/BridgeEnvelope.hpp"
#include "Wire/HookPayload.hpp"

namespace corvane::test {

// Fontconfig reads its configuration once, so the fonts are pinned before any test runs.
class PinnedFontsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { usePinnedFonts(); }
};

// A temporary home with its own state and policy folders, a real bridge server on the socket
// below it, the agent model over that server, and the cards made for its gates.
class GateCardTest : public IsolatedTest {
protected:
    void SetUp() override {
        ensureApplication();
        Theme::setTextScale(1.0);
        home.setEnv("CORVANE_STATE_HOME", (home.root() / "state").string());
        home.setEnv("CORVANE_POLICY_HOME", (home.root() / "policy").string());
        defaults = std::make_unique<DefaultsStore>(home.root() / "defaults.json");
        AppModelEnvironment made;
        made.defaults = defaults.get();
        made.saveDelay = 0.2;
        made.livenessPause = 3600;
        made.captureProcesses = [] { return std::optional<ProcessSnapshot>(ProcessSnapshot{}); };
        bridge = std::make_shared<BridgeServer>(AgentRegistry::builtIn(), SocketPath::defaultPath(),
                                                PolicyEngine(PolicyStore(PolicyStore::defaultGlobalFilePath())),
                                                BridgeServer::longestHold, BridgeServer::Options{});
        model = std::make_unique<AppModel>(bridge, std::move(made));
        model->start();
    }

    void TearDown() override {
        cards.clear();
        model.reset();
        if (bridge) bridge->stop();
        bridge.reset();
        // What the model and the bridge posted to the main thread is handled before the next test.
        EXPECT_TRUE(handlePostedEvents());
    }

    static HookPayload payload(const std::string& event, nlohmann::json body, const std::string& cwd = "/work/site") {
        body["hook_event_name"] = event;
        body["cwd"] = cwd;
        HookPayload made;
        made.source = "claude-code";
        made.eventName = event;
        made.wantsDirective = true;
        made.cwd = cwd;
        made.payload = body.dump();
        made.receivedAt = Date::now();
        return made;
    }
    static nlohmann::json bash(const std::string& id, const std::string& command) {
        return {{"session_id", id}, {"tool_name", "Bash"}, {"tool_input", {{"command", command}}}};
    }
    static nlohmann::json questions(const std::string& id, nlohmann::json list) {
        return {{"session_id", id}, {"tool_name", "AskUserQuestion"}, {"tool_input", {{"questions", list}}}};
    }

    // Holds a gate through the socket as the hook tool would; the future gives its directive.
    std::future<std::optional<HookDirective>> hold(const std::string& id, const nlohmann::json& body,
                                                   const std::string& event = "PreToolUse") {
        const size_t before = waiting(id);
        const std::string path = SocketPath::defaultPath();
        HookPayload call = payload(event, body);
        // A promise on a thread of its own, so that a test may drop the future while the call waits.
        auto promise = std::make_shared<std::promise<std::optional<HookDirective>>>();
        auto reply = promise->get_future();
        std::thread([path, call, promise] {
            promise->set_value(
                UnixSocketClient::send(path, {BridgeEnvelope::hello(), BridgeEnvelope::hookPayload(call)}, true, 20));
        }).detach();
        EXPECT_TRUE(waitUntil([&] { return waiting(id) > before; })) << "no gate for " << id;
        return reply;
    }

    size_t waiting(const std::string& id) const {
        auto it = model->state().sessions.find(id);
        return it == model->state().sessions.end() ? 0 : it->second.waitingPermissions().size();
    }
    const AgentSession& session(const std::string& id) const { return model->state().sessions.at(id); }

    // A card for the session's pending request, kept as the embedding view keeps it: handed the
    // session's next request when the model moves on.
    PermissionCardView& card(const std::string& id, int width = 360, QWidget* window = nullptr) {
        const AgentSession& s = session(id);
        auto made = std::make_unique<PermissionCardView>(*model, s, *s.pendingPermission, window);
        made->setClock(clock);
        if (window && window->layout()) window->layout()->addWidget(made.get());
        PermissionCardView* view = made.get();
        // The island draws in the dark scheme whatever the desktop's is.
        if (!window) Theme::pinColorScheme(view, ColorScheme::dark);
        QObject::connect(model.get(), &AppModel::stateChanged, view, [this, view, id] {
            auto it = model->state().sessions.find(id);
            if (it != model->state().sessions.end() && it->second.pendingPermission)
                view->setRequest(it->second, *it->second.pendingPermission);
        });
        view->resize(width, view->heightForWidth(width));
        // A card in a window belongs to it; one on its own belongs to the test.
        if (window)
            made.release();
        else
            cards.push_back(std::move(made));
        return *view;
    }

    // Shows the card as the active window, so that its window shortcuts act.
    static void activate(PermissionCardView& view) {
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    static void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier,
                    bool repeat = false) {
        QTest::simulateEvent(target, true, key, modifiers, QString(), repeat);
        QTest::simulateEvent(target, false, key, modifiers, QString(), repeat);
    }

    template <typename T>
    static bool ready(std::future<T>& future) {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    // Whether the hook behind `future`, whose request `card` shows (the last of its session, so that
    // no answer can have moved the card on), still waits once whatever could have answered it has
    // run. The model takes an answer at once and hands it to the bridge server from the main thread;
    // the server takes the gate out on its own queue before it replies to the hook. So once the
    // main thread's events have run and then a question has gone through the server's queue, a gate
    // that the model shows waiting and the server still holds was never answered.
    template <typename T>
    bool stillWaiting(std::future<T>& future, const PermissionCardView& card) {
        const std::string sessionID = card.session().id;
        const std::string requestID = card.request().id;
        auto waitsIn = [&](const std::vector<std::string>& ids) {
            return std::find(ids.begin(), ids.end(), requestID) != ids.end();
        };
        std::vector<std::string> shown;
        for (const PermissionRequest& request : session(sessionID).waitingPermissions()) shown.push_back(request.id);
        if (!waitsIn(shown) || !handlePostedEvents()) return false;
        auto held = bridge->heldRequestIDs(sessionID);
        if (!waitUntil([&] { return ready(held); })) return false;
        return waitsIn(held.get()) && !ready(future);
    }

    // The cards' time: their settle pause ends when a test moves it on.
    HandClock clock;
    std::unique_ptr<DefaultsStore> defaults;
    std::shared_ptr<BridgeServer> bridge;
    std::unique_ptr<AppModel> model;
    std::vector<std::unique_ptr<PermissionCardView>> cards;
};

// One window holding cards, as the island's panel does.
struct CardWindow {
    CardWindow() {
        auto* layout = new QVBoxLayout(&widget);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        Theme::pinColorScheme(&widget, ColorScheme::dark);
        widget.resize(380, 600);
    }
    void activate() {
        widget.show();
        widget.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    }
    QWidget widget;
};

// The card drawn offscreen at scale 2 on the island's black, written to the screens folder.
inline QImage picture(QWidget& view, const std::string& name) {
    // Widgets that were never shown get no resize events, so their layouts would keep the
    // geometry of an earlier width: a card on its own is shown, though not on any screen.
    if (view.isWindow() && !view.isVisible()) {
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
    }
    for (int pass = 0; pass < 3; ++pass) {
        const int height = view.hasHeightForWidth() ? view.heightForWidth(view.width()) : view.sizeHint().height();
        view.resize(view.width(), height);
        QCoreApplication::sendPostedEvents();
    }
    QImage image(view.size() * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    image.fill(QColor(0, 0, 0));
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    if (getenv("GATE_DEBUG"))
        fprintf(stderr, "card hfw %d items %d\n", view.heightForWidth(view.width()), view.layout()->count());
    if (getenv("GATE_DEBUG"))
        for (QWidget* child : view.findChildren<QWidget*>())
            if (child->isVisibleTo(&view))
                fprintf(stderr, "%s %s %d,%d %dx%d hfw=%d\n", child->metaObject()->className(),
                        child->objectName().toUtf8().constData(), child->mapTo(&view, QPoint()).x(),
                        child->mapTo(&view, QPoint()).y(), child->width(), child->height(),
                        child->hasHeightForWidth() ? child->heightForWidth(child->width()) : -1);
    image.save(QString::fromStdString((screensFolder() / ("gate-" + name + ".png")).string()));
    return image;
}

// The colour at a point in device-independent pixels of a scale-2 picture.
inline QColor at(const QImage& image, QPointF point) {
    return QColor(image.pixel(static_cast<int>(point.x() * 2), static_cast<int>(point.y() * 2)));
}

// What a tooltip shows.
inline QString shownTip(const QString& tooltip) { return QTextDocumentFragment::fromHtml(tooltip).toPlainText(); }

inline bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// `top` at `alpha` over `ground`.
inline QColor over(const QColor& top, double alpha, const QColor& ground) {
    return QColor::fromRgbF(static_cast<float>(top.redF() * alpha + ground.redF() * (1 - alpha)),
                            static_cast<float>(top.greenF() * alpha + ground.greenF() * (1 - alpha)),
                            static_cast<float>(top.blueF() * alpha + ground.blueF() * (1 - alpha)));
}

}  // namespace corvane::test
