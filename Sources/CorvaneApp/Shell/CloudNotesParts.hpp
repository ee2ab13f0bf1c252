#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace corvane {

class CloudNotesService;
class DefaultsStore;
class IslandClock;
class NetworkControls;
class SleepWatch;
class TextLanguage;
struct PretendOutage;

// The one online notes client as the application runs it: the address this build names, the
// credential from the desktop's keyring (held in memory only), the request over a fresh private
// network access that the outage drill covers, the network path from NetworkManager, and a new
// look after every wake from sleep.
class CloudNotesParts {
public:
    struct Hooks {
        DefaultsStore* defaults = nullptr;
        IslandClock* clock = nullptr;
        const PretendOutage* outage = nullptr;
        std::function<void(const std::string&)> log;
        // The watch whose wake-ups plan the look again; outlives this object.
        SleepWatch* sleep = nullptr;
    };

    explicit CloudNotesParts(Hooks hooks);
    ~CloudNotesParts();

    CloudNotesService& service() { return *service_; }
    // Looks the credential up once, then starts the path watch and plans the first look.
    void start();

private:
    void lookUpCredential(std::function<void()> then);

    std::shared_ptr<TextLanguage> languages_;
    std::unique_ptr<CloudNotesService> service_;
    std::unique_ptr<NetworkControls> network_;
    std::optional<std::string> address_;
    std::optional<std::string> token_;
};

}  // namespace corvane
