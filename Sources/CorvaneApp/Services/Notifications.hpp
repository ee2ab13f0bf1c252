#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class QObject;

namespace corvane {

class NotificationCenter;

// Where a click on one of the application's notifications leads, from the notification's user
// info ("corvane.call", "corvane.pane", "corvane.anchor"). Pure. A notification whose user info
// names a "corvane.file" opens that file instead.
struct NotificationRoute {
    struct OpenCall {
        std::string folder;
        bool operator==(const OpenCall&) const = default;
    };
    struct OpenSettings {
        std::string pane;                   // a known settings page; "permissions" when none is named
        std::optional<std::string> anchor;  // a known setting, when one is named
        bool operator==(const OpenSettings&) const = default;
    };
    std::variant<OpenCall, OpenSettings> value;
    bool operator==(const NotificationRoute&) const = default;

    using NameCheck = std::function<bool(std::string_view)>;
    static NotificationRoute decide(const std::map<std::string, std::string>& userInfo, const NameCheck& isPane,
                                    const NameCheck& isAnchor);
};

// The application's one door to the desktop's notifications: posts a notification with a title,
// a body, an identifier (a repeated identifier replaces the earlier notification) and a little
// user info, and routes the person's click to the call or the settings page it is about. Without
// a notification service nothing is shown and nothing is reported. The shell makes one and hands it
// to whatever posts; it goes before the application object, or stops when that goes first.
class Notifications final {
public:
    using UserInfo = std::map<std::string, std::string>;
    using OpenSettings = std::function<void(const std::string& pane, const std::optional<std::string>& anchor)>;
    using OpenCall = std::function<void(const std::string& folder)>;

    Notifications();
    ~Notifications();
    Notifications(const Notifications&) = delete;
    Notifications& operator=(const Notifications&) = delete;

    // Connects to the session's notification service when there is one and starts routing clicks.
    // Call once, on the main thread, at launch. False when no service answers.
    bool start();
    // The same with a given center (tests, or a second bus).
    bool start(std::unique_ptr<NotificationCenter> center);
    // Forgets the center, the posted user info and the hooks.
    void stop();

    // The center in use, or null when there is none.
    NotificationCenter* center() const { return center_.get(); }

    // Returns at once, from any thread; the notification is posted on the main thread.
    void post(const std::string& title, const std::string& body, const std::string& identifier,
              const UserInfo& userInfo);

    // The hooks the application sets at launch (main thread); a click calls them only when set.
    void setOpenSettings(OpenSettings hook);
    void setOpenCall(OpenCall hook);
    // Which page and setting names exist; until set, the permissions page and its two rows.
    void setSettingsNames(NotificationRoute::NameCheck isPane, NotificationRoute::NameCheck isAnchor);

    // Opens the settings at a page, revealing a setting when one is named, through the hook the
    // application set; nothing happens while it is unset (main thread).
    void openSettings(const std::string& pane, const std::optional<std::string>& anchor);

    // Runs the route of a clicked notification (main thread).
    void routeClick(const UserInfo& userInfo);

private:
    std::mutex mutex_;  // guards `posted_`, which post() fills from any thread
    std::unique_ptr<NotificationCenter> center_;
    std::unique_ptr<QObject> context_;  // lives on the main thread; posts are queued to it
    // Lives as long as this object, so that the application's end stops only a live one.
    std::unique_ptr<QObject> lifetime_;
    std::map<std::string, UserInfo> posted_;
    OpenSettings openSettings_;
    OpenCall openCall_;
    NotificationRoute::NameCheck isPane_;
    NotificationRoute::NameCheck isAnchor_;
};

}  // namespace corvane
