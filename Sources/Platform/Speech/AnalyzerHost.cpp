/*
 * Carries speech results from the analyzer that decodes them to its own handlers and to quick
 * modules of other analyzers. A full module's hub is opened under its group and locale, a quick
 * module finds it there and joins, and each result told is then relayed under the follower's own
 * name. The registry holds hubs weakly and hubs hold hosts weakly, so neither keeps the other's
 * objects alive.
 */
#include "Platform/Speech/AnalyzerHost.hpp"

namespace corvane {

void SpeechHub::add(std::weak_ptr<AnalyzerHost> host, std::string module) {
    std::lock_guard lock(mutex_);
    followers_.push_back({std::move(host), std::move(module)});
}

bool SpeechHub::followed() const {
    std::lock_guard lock(mutex_);
    return !followers_.empty();
}

void SpeechHub::relay(SpeechResult result) const {
    std::vector<Follower> followers;
    {
        std::lock_guard lock(mutex_);
        // Copied so that handlers run without the hub's mutex; one that joins or queries this hub
        // would otherwise deadlock.
        followers = followers_;
    }
    for (const auto& follower : followers) {
        const auto host = follower.host.lock();
        // A follower that is gone or has dropped the module is skipped, though its entry stays in
        // the list.
        if (!host || !host->follows(follower.module)) continue;
        result.module = follower.module;
        host->sendResult(result);
    }
}

std::shared_ptr<SpeechHub> SpeechHubs::find(const std::string& group, const std::string& locale) {
    std::lock_guard lock(mutex_);
    const auto found = hubs_.find({group, locale});
    return found == hubs_.end() ? nullptr : found->second.lock();
}

std::shared_ptr<SpeechHub> SpeechHubs::open(const std::string& group, const std::string& locale) {
    auto hub = std::make_shared<SpeechHub>();
    std::lock_guard lock(mutex_);
    // Hubs whose full modules are gone are dropped on the way, so that a long-running program's
    // calls leave none behind.
    std::erase_if(hubs_, [](const auto& entry) { return entry.second.expired(); });
    // A second hub for the same key takes over later joiners; followers of the earlier one stay
    // with it.
    hubs_[{group, locale}] = hub;
    return hub;
}

AnalyzerHost::AnalyzerHost(SpeechAnalyzer::Handlers handlers) : handlers_(std::move(handlers)) {}

void AnalyzerHost::sendResult(const SpeechResult& result) {
    // Held through the handler, which makes `cancel()` wait for it; being recursive, it lets the
    // handler itself call `cancel()`.
    std::lock_guard lock(handlerMutex_);
    if (!cancelled_ && handlers_.result) handlers_.result(result);
}

void AnalyzerHost::sendFailure(const std::string& module, const std::string& error) {
    std::lock_guard lock(handlerMutex_);
    if (!cancelled_ && handlers_.failed) handlers_.failed(module, error);
}

void AnalyzerHost::sendFinished() {
    std::lock_guard lock(handlerMutex_);
    if (!cancelled_ && handlers_.finished) handlers_.finished();
}

void AnalyzerHost::tell(const SpeechResult& result, const std::shared_ptr<SpeechHub>& hub, bool own) {
    // With `own` false, a guess made for the followers' sake stays hidden from this analyzer's
    // handler.
    if (own) sendResult(result);
    if (hub) hub->relay(result);
}

void AnalyzerHost::cancel() {
    std::lock_guard lock(handlerMutex_);
    cancelled_ = true;
}

bool AnalyzerHost::followIfDecoded(SpeechHubs& hubs, const std::string& group, const SpeechModule& module) {
    if (!module.fastResults || group.empty()) return false;
    const auto hub = hubs.find(group, module.locale);
    if (!hub) return false;
    // A result relayed between joining and the entry below is skipped, as `follows()` is still
    // false.
    hub->add(weak_from_this(), module.name);
    std::lock_guard lock(mutex_);
    followed_[module.name] = hub;
    return true;
}

std::shared_ptr<SpeechHub> AnalyzerHost::hubFor(SpeechHubs& hubs, const std::string& group,
                                                const SpeechModule& module) {
    if (module.fastResults || group.empty()) return nullptr;
    return hubs.open(group, module.locale);
}

bool AnalyzerHost::follows(const std::string& module) const {
    std::lock_guard lock(mutex_);
    return followed_.count(module) > 0;
}

void AnalyzerHost::keepFollowing(const std::set<std::string>& modules) {
    std::lock_guard lock(mutex_);
    // Erasing the entry is enough to stop results, since `relay` asks `follows()` before each one.
    std::erase_if(followed_, [&](const auto& entry) { return !modules.count(entry.first); });
}

bool guessesWanted(const SpeechModule& module, const std::shared_ptr<SpeechHub>& hub) {
    return module.volatileResults || (hub && hub->followed());
}

}  // namespace corvane
