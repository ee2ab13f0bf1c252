/*
 * Follows one call at a time through successive samples of microphone users: an application first
 * becomes the candidate, then the call, and is reported ended once it has been missing long
 * enough. The state lives in the detector between samples, so `observe` has to be given them in
 * time order. A saved snapshot changes the path: its application may become the candidate without
 * playing sound, and it brings back the saved call instead of starting a new one.
 */
#include "CallDetection/CallDetector.hpp"

#include <algorithm>
#include <array>

#include "CallDetection/NeverACall.hpp"

namespace corvane {

const OngoingCall& CallDetector::Change::call() const {
    // The explicit reference return type matters: without it the lambda would return a copy and
    // this function a dangling reference. The result is valid only as long as this Change.
    return std::visit([](const auto& each) -> const OngoingCall& { return each.call; }, value);
}

CallDetector CallDetector::resuming(const std::optional<CallSnapshot>& snapshot, Date now) {
    CallDetector detector;
    if (!snapshot) return detector;
    const double age = now.secondsSince(snapshot->seenAt);
    if (age <= resumeWindow && age >= -resumeWindow) detector.resumable = snapshot;
    return detector;
}

std::optional<CallSnapshot> CallDetector::snapshot(Date at) const {
    if (!call) return std::nullopt;
    return CallSnapshot{*call, at};
}

std::optional<CallDetector::Change> CallDetector::observe(const std::vector<MicUser>& users, Date now) {
    std::vector<const MicUser*> eligible;
    eligible.reserve(users.size());
    for (const auto& user : users)
        if (!NeverACall::matches(user.appId)) eligible.push_back(&user);
    // Ordering by id makes the pick among several playing applications independent of the order in
    // which the sample lists them.
    std::stable_sort(eligible.begin(), eligible.end(),
                     [](const MicUser* a, const MicUser* b) { return a->appId < b->appId; });
    const auto has = [](const std::vector<const MicUser*>& list, const std::string& id) {
        return std::any_of(list.begin(), list.end(), [&](const MicUser* u) { return u->appId == id; });
    };
    std::vector<const MicUser*> players;
    for (const auto* user : eligible)
        if (user->playing) players.push_back(user);

    if (call) {
        if (has(eligible, call->appId)) {
            lostAt.reset();
            return std::nullopt;
        }
        // Only the first missing sample sets the time. Missing at 10, 11, 12 and 13, the call ends
        // at 13 with `at` 10; seen again at 12, it goes on and the time is cleared.
        if (!lostAt) lostAt = now;
        if (now.secondsSince(*lostAt) >= grace) {
            Change change{Change::Ended{*call, *lostAt}};
            call.reset();
            lostAt.reset();
            candidate.reset();
            return change;
        }
        return std::nullopt;
    }

    // The snapshot keeps ageing while it waits, so it is checked again on each sample without a
    // call.
    if (resumable && now.secondsSince(resumable->seenAt) > resumeWindow) resumable.reset();
    std::vector<const MicUser*> contenders;
    for (const auto* user : eligible)
        if (user->playing || (resumable && user->appId == resumable->call.appId)) contenders.push_back(user);

    // A candidate absent from one sample loses its settling time, because control then falls
    // through to a fresh choice below.
    if (candidate && has(contenders, candidate->appId)) {
        if (now.secondsSince(candidate->startedAt) < settle) return std::nullopt;
        const OngoingCall chosen = *candidate;
        candidate.reset();
        if (resumable && resumable->call.appId == chosen.appId) {
            call = resumable->call;
            resumable.reset();
            return Change{Change::Resumed{*call}};
        }
        if (has(players, chosen.appId)) {
            resumable.reset();
            // The start is the moment of choosing, so settling counts as call time: chosen at 100
            // and reported at 102, the call starts at 100.
            call = chosen;
            return Change{Change::Started{chosen}};
        }
        return std::nullopt;
    }

    const MicUser* next = nullptr;
    // The saved call's application goes before any other player, even when it is silent.
    if (resumable)
        for (const auto* user : contenders)
            if (user->appId == resumable->call.appId) {
                next = user;
                break;
            }
    if (!next && !players.empty()) next = players.front();
    if (next)
        candidate = OngoingCall{next->appId, next->name, now, std::nullopt, false};
    else
        candidate.reset();
    return std::nullopt;
}

std::optional<std::string> CallDetector::callAppForDaemon(std::string_view appId) {
    // The telephony prefix in both letter cases the system uses; the test is case-sensitive.
    static constexpr std::array<std::string_view, 4> prefixes = {
        "com.apple.avconferenced", "com.apple.TelephonyUtilities", "com.apple.telephonyutilities",
        "com.apple.callservicesd"};
    for (const auto prefix : prefixes)
        if (appId.substr(0, prefix.size()) == prefix) return std::string(faceTime);
    return std::nullopt;
}

}  // namespace corvane
