/*
 * Takes a moment by value or by name and, unless the dedupe refuses it, logs it and calls its
 * listeners one after another before returning.
 */
#include "CorvaneApp/IslandModel/Moments.hpp"

#include <cstdio>

#include "Foundation/Log.hpp"

namespace corvane {

namespace {

const Logger& momentLog() { return Log::category("moment"); }

}  // namespace

void Moments::announce(Moment moment, const std::optional<std::string>& detail, Date now) {
    const std::string code(row(moment));
    const std::string name(toString(moment));
    // The dedupe is asked first, so a refused repeat leaves only a debug line without its detail,
    // and no listener runs.
    if (!dedupe_.admit(moment, now)) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %s again within %fs — once", code.c_str(), name.c_str(),
                      MomentDedupe::window);
        momentLog().debug(line);
        return;
    }
    momentLog().notice(code + " " + name + (detail ? " · " + *detail : std::string()));
    // A copy, so that a listener registering another listener cannot disturb this walk.
    const auto found = listeners_.find(moment);
    // Looking up with find, not operator[], keeps a moment nobody listens to from gaining an empty
    // entry; it has been logged by now.
    if (found == listeners_.end()) return;
    const std::vector<Listener> listeners = found->second;
    for (const Listener& listener : listeners) listener();
}

void Moments::listen(Moment moment, Listener listener) { listeners_[moment].push_back(std::move(listener)); }

void Moments::announce(const std::string& name, const std::optional<std::string>& detail, Date now) {
    if (auto moment = parseMoment(name)) {
        announce(*moment, detail, now);
        return;
    }
    momentLog().error("unknown moment " + name + " dropped");
}

}  // namespace corvane
