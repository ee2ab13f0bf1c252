#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

// The desktop's notification service. Posting is fire and forget: a repeated identifier replaces
// the earlier notification; nothing is reported back but the person's click on a notification.
// Lives on the thread that made it (the main thread in the application), which must run an event
// loop for clicks to arrive.
class NotificationCenter {
public:
    struct Request {
        std::string title;
        std::string body;
        std::string identifier;
        // The notification's urgency hint (0 low, 1 normal, 2 critical); none leaves it to the service.
        std::optional<unsigned char> urgency = std::nullopt;
    };

    NotificationCenter() = default;
    virtual ~NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // True when a notification service answers on the bus (running or startable).
    virtual bool isAvailable() = 0;
    virtual void post(const Request& request) = 0;
    // Called with the identifier of a notification the person clicked (its default action).
    virtual void setOnActivated(std::function<void(const std::string& identifier)> handler) = 0;

    // The service on the session bus (org.freedesktop.Notifications).
    static std::unique_ptr<NotificationCenter> makeDefault();
    // The service on the bus at `address` (tests with a private bus).
    static std::unique_ptr<NotificationCenter> forBusAddress(const std::string& address);
};

}  // namespace corvane
