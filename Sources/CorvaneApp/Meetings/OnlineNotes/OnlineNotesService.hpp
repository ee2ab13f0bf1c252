#pragma once

#include <QObject>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesWriter.hpp"
#include "MeetingStore/MeetingRecord.hpp"
#include "MeetingStore/MeetingStore.hpp"
#include "MeetingStore/OnlineNotes.hpp"
#include "MeetingStore/OnlineNotesRoute.hpp"
#include "MeetingStore/TextLanguageReader.hpp"

namespace corvane {

class DefaultsStore;

// The application's client of the online notes service, made once by the shell and passed to its
// users. For one call it decides through the route whether notes are written online, sends the one
// request and turns the reply into notes through the ledger, one meetings-log line per step. It also
// follows the network path and takes calls off the waiting line of those whose online notes are
// still to come: when the network comes back, after notes came back online, and at a planned look
// at most six hours ahead. Main thread.
class OnlineNotesService final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const std::string&)>;
    using Access = std::pair<std::string, std::string>;  // the service's address, the credential
    using Transport = std::function<void(const std::string& prompt, const std::string& endpoint,
                                         const std::string& token, std::function<void(OnlineNotes::Reply)> done)>;

    // The result of one try to write a call's notes online.
    struct Attempt {
        struct Written {
            MeetingNotes notes;
            std::optional<std::string> model;
            bool operator==(const Written&) const = default;
        };
        // Nothing was sent, or the request never left: the notes are written here, for this reason.
        struct Local {
            OnlineNotesRoute::Reason reason = OnlineNotesRoute::Reason::offline;
            bool operator==(const Local&) const = default;
        };
        // Sent, but no usable notes came back.
        struct Failed {
            bool operator==(const Failed&) const = default;
        };
        std::variant<Written, Local, Failed> value;
        bool operator==(const Attempt&) const = default;
    };

    // The result of writing one call's notes again online.
    struct Redo {
        struct NotSent {
            OnlineNotesRoute::Reason reason = OnlineNotesRoute::Reason::hiddenSwitchOff;
            bool operator==(const NotSent&) const = default;
        };
        struct Written {
            bool operator==(const Written&) const = default;
        };
        struct Offline {
            bool operator==(const Offline&) const = default;
        };
        struct Failed {
            bool operator==(const Failed&) const = default;
        };
        std::variant<NotSent, Written, Offline, Failed> value;
        bool operator==(const Redo&) const = default;
    };

    // The route's offer state at this moment, for where the notes of a call will be written.
    struct Offering {
        bool exists = false;     // the hidden switch is on and the build names a server
        bool settingOn = false;  // the person's setting is on, or was never set
        bool blocked = true;     // no address with a credential is at hand
        bool operator==(const Offering&) const = default;
    };

    struct Services {
        // The two switches, read at each use; outlives the service.
        DefaultsStore* defaults = nullptr;
        // The time of the route, the passes and the looks, and the look's wake-up; outlives the service.
        IslandClock* clock = nullptr;
        // The folder holding one folder per call; empty is the workspace's Meetings folder.
        std::filesystem::path storeRoot;
        // How a request reaches the service; none sends it over HTTPS.
        Transport transport;
        // The call-language reader the prompt's language comes from.
        TextLanguageReader reader;
        // The names given to voices, put into saved pages; none keeps pages as written.
        std::shared_ptr<const MeetingNotesRules> rules;
        // The zone of the pages' times and the call's topic.
        std::string timeZone = "UTC";
        // The meetings log of the passes.
        Log log;
    };

    static constexpr double shortestWait = 1;
    static constexpr double longestWait = 21600;

    explicit OnlineNotesService(Services services, QObject* parent = nullptr);
    ~OnlineNotesService() override;

    // The address and credential; none until both are at hand.
    std::function<std::optional<Access>()> access = [] { return std::optional<Access>{}; };
    // Whether the build names an https notes service.
    std::function<bool()> hasServer = [] { return false; };
    // Looks the credential up again, then calls its argument on the main thread; before every
    // write, redo and pass. None goes on at once.
    std::function<void(std::function<void()>)> refreshAccess;
    // Told after a call's notes were written again online and saved: the folder, the notes, and
    // whether the call had no notes of its own before.
    std::function<void(const std::filesystem::path&, const MeetingNotes&, bool)> onRedone;
    // Puts the question whether a call's notes may be written online, the first time one would
    // go while the person has never chosen; its argument takes the answer, true for online. None
    // leaves a choice never made as it counts: off.
    std::function<void(std::function<void(bool)>)> askChoice;
    // Follows the network path: its argument is called with each reading (satisfied or not).
    std::function<void(std::function<void(bool)>)> watchPath;

    // The hidden switch "meetings.cloudNotes.enabled": on when missing or not a flag.
    bool isOn() const;
    // The person's choice "meetings.cloudNotes.online"; none when never made.
    static std::optional<bool> setting(const DefaultsStore* defaults);
    Offering offering() const;
    // The last network state seen; none before the first reading.
    std::optional<bool> isOnline() const { return isOnline_; }

    // Starts the path watch and plans the first look; once, and only while the switch is on.
    void start();
    // The computer woke: the look is planned again, since its timer stood still during the sleep.
    void wokeUp();

    void write(const MeetingRecord& record, Log log, std::function<void(Attempt)> done);
    void redo(const std::filesystem::path& folder, Log log, std::function<void(Redo)> done);
    // Asks for a pass over the waiting line; returns at once.
    void redoWaiting();
    void planNextLook();

    // For tests: the wait of the planned look, none without one; whether a pass task runs; how many
    // passes over the waiting line have begun.
    std::optional<double> plannedWait() const { return plannedWait_; }
    bool isRedoing() const { return redoing_; }
    int64_t passesBegun() const { return passesBegun_; }
    // For tests: how many online prompts were built. A call whose notes cannot go online (no server
    // in this build, the setting off, no credential) never has one built.
    int64_t promptsBuilt() const { return promptsBuilt_->load(); }

private:
    struct Pass;
    // What only the call's whole text tells: the prompt and the words of its numbered transcript.
    struct Measured {
        std::string prompt;
        int64_t words = 0;
    };

    OnlineNotesRoute route(const Measured& measured) const;
    OnlineNotesConditions conditions(const Measured& measured) const;
    bool waitsForChoice(const Measured& measured) const;
    // The route when it is settled before the call's text is read (a switch, the setting, the
    // credential or the server rules the service out), the question counted in when `mayAsk`:
    // none when the text must be measured first.
    std::optional<OnlineNotesRoute> routeBeforeText(bool mayAsk) const;
    // The call measured on a pool thread, `then` on the main thread; nothing once the service is gone.
    void measure(const MeetingRecord& record, std::function<void(Measured)> then);
    void redoMeasured(const std::filesystem::path& folder, const MeetingRecord& record, const OnlineNotesRoute& chosen,
                      const std::string& text, Log log, std::function<void(Redo)> done);
    void choose(std::function<void()> then);
    void refreshed(std::function<void()> then);
    void ask(const MeetingRecord& record, const std::string& prompt, const Access& access, Log log,
             std::function<void(Attempt)> done);
    void redoNow(std::function<void()> done);
    void runPasses();
    void nextFolder(std::shared_ptr<Pass> pass);
    // One due folder's try; true when the pass goes on at once (or ends), false while its request is
    // under way.
    bool tryFolder(std::shared_ptr<Pass> pass, const std::filesystem::path& folder, const MeetingRecord& record,
                   const OnlineNotesRoute& chosen, const std::string& text);
    void endFolder(std::shared_ptr<Pass> pass, bool goOn);
    // Saves notes that came back online; false after the FAILED line.
    bool saveWritten(const std::filesystem::path& folder, const MeetingRecord& record, const Attempt::Written& written,
                     bool hadNotes, const Log& log);
    void wait(const std::filesystem::path& folder, const MeetingNotesWriter& writer, const Log& log);
    void stopWaiting(const std::filesystem::path& folder, const MeetingNotesWriter& writer, const Log& log);
    void save(const std::filesystem::path& folder, const MeetingNotesWriter& writer, const Log& log);
    void release(const std::filesystem::path& folder);
    void logPass(const std::string& line) const;
    Date now() const;

    Services services_;
    std::vector<std::function<void()>> choiceWaiting_;
    std::unique_ptr<IslandClock> ownClock_;
    MeetingStore store_;
    std::optional<bool> isOnline_;
    bool started_ = false;
    bool redoing_ = false;
    int64_t passesBegun_ = 0;
    std::shared_ptr<std::atomic<int64_t>> promptsBuilt_ = std::make_shared<std::atomic<int64_t>>(0);
    bool redoAgain_ = false;
    std::unique_ptr<IslandClock::Task> wake_;
    std::optional<double> plannedWait_;
    // Folders with a request under way: a pass's try, or a single redo.
    std::set<std::filesystem::path> passBusy_;
    std::set<std::filesystem::path> redoBusy_;
    // Single redos waiting for a pass's try of their folder.
    std::map<std::filesystem::path, std::vector<std::function<void()>>> afterPass_;
};

}  // namespace corvane
