#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Speech/SpeechEngine.hpp"

namespace corvane {

class AnalyzerHost;

// Where a full module's results go besides its own analyzer: the quick modules that follow it,
// each under its own name in its own analyzer. Any thread.
class SpeechHub {
public:
    void add(std::weak_ptr<AnalyzerHost> host, std::string module);
    // Whether a quick module ever joined: the full module then guesses even when its own analyzer
    // asked for no guesses.
    bool followed() const;
    // Passes `result` on to every follower whose analyzer is alive and still has its module.
    void relay(SpeechResult result) const;

private:
    struct Follower {
        std::weak_ptr<AnalyzerHost> host;
        std::string module;
    };

    mutable std::mutex mutex_;
    std::vector<Follower> followers_;
};

// The hubs of one engine's full modules, by the group of their analyzer and their locale: a quick
// module joins the one of its locale in its group. Any thread.
class SpeechHubs {
public:
    // The hub of the full module of `locale` in `group` while that module decodes.
    std::shared_ptr<SpeechHub> find(const std::string& group, const std::string& locale);
    // A new hub for a full module of `locale` in `group`, which quick modules joining later follow.
    std::shared_ptr<SpeechHub> open(const std::string& group, const std::string& locale);

private:
    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::weak_ptr<SpeechHub>> hubs_;
};

// What an engine's analyzer does around its decoding, whatever decodes: it calls the analyzer's
// handlers one at a time and none once `cancel()` has returned, and it keeps the quick modules
// that follow another analyzer's full module instead of decoding. Made with std::make_shared and
// shared by the analyzer, its threads and the hubs its quick modules follow.
class AnalyzerHost : public std::enable_shared_from_this<AnalyzerHost> {
public:
    explicit AnalyzerHost(SpeechAnalyzer::Handlers handlers);

    void sendResult(const SpeechResult& result);
    void sendFailure(const std::string& module, const std::string& error);
    void sendFinished();
    // A result of a module of this analyzer: to its own handler when `own`, and to the quick
    // modules that follow it through `hub` (none when null).
    void tell(const SpeechResult& result, const std::shared_ptr<SpeechHub>& hub, bool own = true);

    // Waits for a handler running on another thread and lets none run afterwards. A handler may
    // call it.
    void cancel();

    // A quick module of an analyzer in `group` follows the full module of its locale in that
    // group while one decodes: true when it follows one now, and so needs no decoder of its own.
    bool followIfDecoded(SpeechHubs& hubs, const std::string& group, const SpeechModule& module);
    // The hub a full module of an analyzer in `group` tells its results through, for the quick
    // modules that join it later; null for a quick module or an analyzer in no group.
    static std::shared_ptr<SpeechHub> hubFor(SpeechHubs& hubs, const std::string& group, const SpeechModule& module);

    bool follows(const std::string& module) const;
    // The quick modules not named stop following; with no names, all of them.
    void keepFollowing(const std::set<std::string>& modules);

private:
    SpeechAnalyzer::Handlers handlers_;
    std::recursive_mutex handlerMutex_;  // held while a handler runs
    bool cancelled_ = false;

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<SpeechHub>> followed_;  // quick module → the hub it follows
};

// Whether a module's decoder should guess at the utterance it hears: for itself, or for the quick
// modules that follow it.
bool guessesWanted(const SpeechModule& module, const std::shared_ptr<SpeechHub>& hub);

}  // namespace corvane
