#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace corvane {

class OnlineNotesService;
class DefaultsStore;
class IslandClock;
class NetworkControls;
class SleepWatch;
class TextLanguage;

// The one online notes client as the application runs it: the address this build names, the
// credential from the desktop's keyring (held in memory only), the request over the program's
// network access that the outage drill covers, the network path from NetworkManager, and a new
// look after every wake from sleep.
class OnlineNotesParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        IslandClock* clock = nullptr;
        // The network access the requests go out on (the outage drill's during one).
        QNetworkAccessManager* network = nullptr;
        std::function<void(const std::string&)> log;
        // The watch whose wake-ups plan the look again; outlives this object.
        SleepWatch* sleep = nullptr;
    };

    explicit OnlineNotesParts(Hooks hooks);
    ~OnlineNotesParts();

    OnlineNotesService& service() { return *service_; }
    // Looks the credential up once, then starts the path watch and plans the first look.
    void start();
    // The question put once whether call notes may be written online; `answer` gets true for online.
    static void askWhereNotesGo(std::function<void(bool)> answer);

private:
    // The keyring may sit on a prompt nobody answers: after this long the work goes on with the
    // credential last seen, and the late answer is kept for the next time.
    static constexpr int lookUpLimitMilliseconds = 10'000;

    void lookUpCredential(std::function<void()> then);
    void lookedUp();

    std::shared_ptr<TextLanguage> languages_;
    std::unique_ptr<OnlineNotesService> service_;
    std::unique_ptr<NetworkControls> network_;
    std::optional<std::string> address_;
    std::optional<std::string> token_;
    // Work waiting for the lookup under way, if one is.
    std::vector<std::function<void()>> waiting_;
    bool lookingUp_ = false;
    // Counts the lookups, so that a lookup's time limit never cuts a later one short.
    int lookups_ = 0;
};

}  // namespace corvane
