#include "CorvaneApp/Services/Notifications.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <mutex>

#include "CardMarkup/AgentText.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"

namespace corvane {

NotificationRoute NotificationRoute::decide(const std::map<std::string, std::string>& userInfo, const NameCheck& isPane,
                                            const NameCheck& isAnchor) {
    auto entry = [&](const char* key) -> std::optional<std::string> {
        auto it = userInfo.find(key);
        if (it == userInfo.end()) return std::nullopt;
        return it->second;
    };
    if (auto call = entry("corvane.call")) return {OpenCall{*call}};
    OpenSettings settings{"permissions", std::nullopt};
    if (auto pane = entry("corvane.pane"); pane && isPane && isPane(*pane)) settings.pane = *pane;
    if (auto anchor = entry("corvane.anchor"); anchor && isAnchor && isAnchor(*anchor)) settings.anchor = *anchor;
    return {settings};
}

namespace {

struct State {
    std::mutex mutex;  // guards `posted`, which post() fills from any thread
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<QObject> context;  // lives on the main thread; posts are queued to it
    std::map<std::string, Notifications::UserInfo> posted;
    Notifications::OpenSettings openSettings;
    Notifications::OpenCall openCall;
    NotificationRoute::NameCheck isPane;
    NotificationRoute::NameCheck isAnchor;
};

State& state() {
    static State shared;
    return shared;
}

bool knownPane(std::string_view pane) { return pane == "permissions"; }
bool knownAnchor(std::string_view anchor) {
    return anchor == "permissionInputMonitoring" || anchor == "permissionAccessibility";
}

}  // namespace

bool Notifications::start() { return start(NotificationCenter::makeDefault()); }

bool Notifications::start(std::unique_ptr<NotificationCenter> center) {
    auto& s = state();
    if (!center || !center->isAvailable()) return false;
    s.context = std::make_unique<QObject>();
    center->setOnActivated([](const std::string& identifier) {
        UserInfo info;
        {
            auto& shared = state();
            std::lock_guard lock(shared.mutex);
            auto it = shared.posted.find(identifier);
            if (it == shared.posted.end()) return;
            info = it->second;
        }
        routeClick(info);
    });
    s.center = std::move(center);
    // The bus connection must go before the application object does.
    if (auto* app = QCoreApplication::instance()) QObject::connect(app, &QObject::destroyed, [] { stop(); });
    return true;
}

void Notifications::stop() {
    auto& s = state();
    s.center.reset();
    s.context.reset();
    {
        std::lock_guard lock(s.mutex);
        s.posted.clear();
    }
    s.openSettings = nullptr;
    s.openCall = nullptr;
    s.isPane = nullptr;
    s.isAnchor = nullptr;
}

NotificationCenter* Notifications::center() { return state().center.get(); }

void Notifications::post(const std::string& title, const std::string& body, const std::string& identifier,
                         const UserInfo& userInfo) {
    auto& s = state();
    QObject* context = s.context.get();
    if (!context) return;
    {
        std::lock_guard lock(s.mutex);
        s.posted[identifier] = userInfo;
    }
    // A notification may carry an agent's words: cut, with invisible controls made visible.
    NotificationCenter::Request request{shownAgentText(title), shownAgentText(body), identifier};
    QMetaObject::invokeMethod(context, [request] {
        if (auto* center = state().center.get()) center->post(request);
    });
}

void Notifications::setOpenSettings(OpenSettings hook) { state().openSettings = std::move(hook); }
void Notifications::setOpenCall(OpenCall hook) { state().openCall = std::move(hook); }

void Notifications::openSettings(const std::string& pane, const std::optional<std::string>& anchor) {
    // A copy, so a hook that replaces itself while it runs does not pull the ground from under it.
    const OpenSettings hook = state().openSettings;
    if (hook) hook(pane, anchor);
}

void Notifications::setSettingsNames(NotificationRoute::NameCheck isPane, NotificationRoute::NameCheck isAnchor) {
    state().isPane = std::move(isPane);
    state().isAnchor = std::move(isAnchor);
}

void Notifications::routeClick(const UserInfo& userInfo) {
    auto& s = state();
    auto route = NotificationRoute::decide(userInfo, s.isPane ? s.isPane : NotificationRoute::NameCheck(knownPane),
                                           s.isAnchor ? s.isAnchor : NotificationRoute::NameCheck(knownAnchor));
    if (const auto* call = std::get_if<NotificationRoute::OpenCall>(&route.value)) {
        if (s.openCall) s.openCall(call->folder);
        return;
    }
    const auto& settings = std::get<NotificationRoute::OpenSettings>(route.value);
    if (s.openSettings) s.openSettings(settings.pane, settings.anchor);
}

}  // namespace corvane
