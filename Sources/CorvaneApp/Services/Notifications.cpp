/*
 * Posts notifications and turns a click on one into an action. `post` stores the user info under
 * the identifier and hands the request to the thread `context_` lives on. A click brings back only
 * the identifier, which leads to the stored info and through `routeClick` to a file, the call hook
 * or the settings hook. `start` has to succeed before `post` does anything, and `stop` also drops
 * the hooks, so they must be set again after it.
 */
#include "CorvaneApp/Services/Notifications.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <mutex>

#include "CardMarkup/AgentText.hpp"
#include "Platform/Notifications/NotificationCenter.hpp"

namespace corvane {

// A call entry wins over the others. Pane and anchor are checked separately, and an unknown name
// is dropped without rejecting the rest: pane "nope" with anchor "permissionAccessibility" gives
// the page "permissions" with that anchor. An empty check accepts no name.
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

bool knownPane(std::string_view pane) { return pane == "permissions"; }
bool knownAnchor(std::string_view anchor) {
    return anchor == "permissionInputMonitoring" || anchor == "permissionAccessibility";
}

}  // namespace

Notifications::Notifications() : lifetime_(std::make_unique<QObject>()) {}

Notifications::~Notifications() { stop(); }

bool Notifications::start() { return start(NotificationCenter::makeDefault()); }

bool Notifications::start(std::unique_ptr<NotificationCenter> center) {
    // Refused before any member changes, so a failed start leaves the earlier state as it was.
    if (!center || !center->isAvailable()) return false;
    context_ = std::make_unique<QObject>();
    center->setOnActivated([this](const std::string& identifier) {
        UserInfo info;
        {
            // The info is copied out and the lock released before routing, because a hook may call
            // `post`, which takes the same non-recursive mutex.
            std::lock_guard lock(mutex_);
            auto it = posted_.find(identifier);
            // An identifier that was not posted since the last `stop` has no route, so the click
            // is ignored.
            if (it == posted_.end()) return;
            info = it->second;
        }
        routeClick(info);
    });
    center_ = std::move(center);
    // The bus connection must go before the application object does.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QObject::destroyed, lifetime_.get(), [this] { stop(); });
    return true;
}

// May run twice, once when the application object goes and again from the destructor; the second
// pass finds everything empty.
void Notifications::stop() {
    // The center goes before the map and hooks its click handler uses. Destroying the context then
    // discards posts still queued to it.
    center_.reset();
    context_.reset();
    {
        std::lock_guard lock(mutex_);
        posted_.clear();
    }
    openSettings_ = nullptr;
    openCall_ = nullptr;
    isPane_ = nullptr;
    isAnchor_ = nullptr;
}

void Notifications::post(const std::string& title, const std::string& body, const std::string& identifier,
                         const UserInfo& userInfo) {
    QObject* context = context_.get();
    if (!context) return;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the request is handed over, so a click finds its info. A repeated
        // identifier overwrites the older info, and the click follows the latest post.
        posted_[identifier] = userInfo;
    }
    // A notification may carry an agent's words: cut, with invisible controls made visible.
    NotificationCenter::Request request{shownAgentText(title), shownAgentText(body), identifier};
    // Runs directly when called on the context's own thread and is queued otherwise, hence the
    // request captured by value.
    QMetaObject::invokeMethod(context, [this, request] {
        if (center_) center_->post(request);
    });
}

void Notifications::setOpenSettings(OpenSettings hook) { openSettings_ = std::move(hook); }
void Notifications::setOpenCall(OpenCall hook) { openCall_ = std::move(hook); }

void Notifications::openSettings(const std::string& pane, const std::optional<std::string>& anchor) {
    // A copy, so a hook that replaces itself while it runs does not pull the ground from under it.
    const OpenSettings hook = openSettings_;
    if (hook) hook(pane, anchor);
}

void Notifications::setSettingsNames(NotificationRoute::NameCheck isPane, NotificationRoute::NameCheck isAnchor) {
    isPane_ = std::move(isPane);
    isAnchor_ = std::move(isAnchor);
}

void Notifications::routeClick(const UserInfo& userInfo) {
    // A notification about a saved file opens the file, as the desktop's own tools' notices do.
    if (auto file = userInfo.find("corvane.file"); file != userInfo.end()) {
        // `fromLocalFile` keeps characters such as # in a file name from being read as URL syntax.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file->second)));
        return;
    }
    // Each name check falls back on its own, so setting one leaves the built-in list in force for
    // the other.
    auto route = NotificationRoute::decide(userInfo, isPane_ ? isPane_ : NotificationRoute::NameCheck(knownPane),
                                           isAnchor_ ? isAnchor_ : NotificationRoute::NameCheck(knownAnchor));
    if (const auto* call = std::get_if<NotificationRoute::OpenCall>(&route.value)) {
        // Without a call hook the click ends here; it does not fall through to the settings.
        if (openCall_) openCall_(call->folder);
        return;
    }
    const auto& settings = std::get<NotificationRoute::OpenSettings>(route.value);
    if (openSettings_) openSettings_(settings.pane, settings.anchor);
}

}  // namespace corvane
