/*
 * Puts a process listing in parents-first order, marks ended processes whose time a parent's
 * counter already holds, and turns two finished sweeps into CPU seconds per group. Attribution
 * matches records by pid and start, then subtracts earlier counters from later ones. It relies on
 * markFolded having run on the earlier sweep, since foldedIntoParent decides whether an ended
 * process's time is deducted from its ancestor's growth. No state is kept between calls.
 */
#include "SystemStats/ProcessSweep.hpp"

#include <algorithm>
#include <map>

namespace corvane {
namespace {
// Bounds the climb through parents in markFolded and attribute; a cycle longer than one process
// passes the self-parent check and would otherwise never end.
constexpr int kAncestorSteps = 64;
}

std::vector<size_t> ProcessSweep::readingOrder(const std::vector<int32_t>& pids, const std::vector<int32_t>& parents) {
    const size_t n = std::min(pids.size(), parents.size());
    std::unordered_map<int32_t, size_t> firstAt;
    for (size_t i = 0; i < n; ++i) firstAt.emplace(pids[i], i);
    std::vector<std::vector<size_t>> children(n);
    std::vector<size_t> order;
    order.reserve(n);
    std::vector<bool> placed(n, false);
    for (size_t i = 0; i < n; ++i) {
        auto parent = firstAt.find(parents[i]);
        if (parent != firstAt.end() && parent->second != i)
            children[parent->second].push_back(i);
        else {
            order.push_back(i);
            placed[i] = true;
        }
    }
    // The list grows while it is walked, which makes it the queue. Pids {5, 1, 7} with parents {1,
    // 0, 5} start with position 1, then add 0, then 2.
    for (size_t walked = 0; walked < order.size(); ++walked)
        for (size_t child : children[order[walked]])
            if (!placed[child]) {
                placed[child] = true;
                order.push_back(child);
            }
    for (size_t i = 0; i < n; ++i)
        if (!placed[i]) order.push_back(i);
    return order;
}

void ProcessSweep::markFolded(std::vector<ProcessRecord>& records,
                              const std::unordered_set<ProcessRecord::Identity>& alive,
                              const std::unordered_set<int32_t>& reRead) {
    std::unordered_map<int32_t, size_t> byPid;
    for (size_t i = 0; i < records.size(); ++i) byPid.emplace(records[i].identity.pid, i);
    const auto folded = [&](size_t at) {
        for (int step = 0; step < kAncestorSteps; ++step) {
            const ProcessRecord& record = records[at];
            // Tested before the alive check below: a re-read parent is alive too, and would
            // otherwise end the climb with false.
            if (reRead.count(record.parent)) return true;
            if (record.parent == record.identity.pid) return false;
            auto parent = byPid.find(record.parent);
            if (parent == byPid.end()) return false;
            // An ancestor that is alive but was not re-read still has its older counter, so the
            // ended process's time is not in it.
            if (alive.count(records[parent->second].identity)) return false;
            at = parent->second;
        }
        return false;
    };
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].cpu() && !alive.count(records[i].identity)) records[i].foldedIntoParent = folded(i);
}

namespace CPUAttribution {

Result attribute(const ProcessSweep& from, const ProcessSweep& to) {
    Result result;
    const double window = to.takenAt - from.takenAt;
    if (!(window > 0)) return result;
    result.window = window;

    using Identity = ProcessRecord::Identity;
    std::unordered_map<Identity, const ProcessRecord*> earlier;
    std::unordered_map<int32_t, const ProcessRecord*> earlierByPid;
    std::unordered_map<Identity, const ProcessRecord*> later;
    for (const ProcessRecord& record : from.records) {
        earlier.emplace(record.identity, &record);
        earlierByPid.emplace(record.identity.pid, &record);
    }
    for (const ProcessRecord& record : to.records) later.emplace(record.identity, &record);
    const auto living = [&](const Identity& identity) {
        auto found = later.find(identity);
        return found != later.end() && !std::holds_alternative<ProcessRecord::Vanished>(found->second->reading);
    };

    // Processes that ended within the window: what their living ancestor's collected-children
    // counter gained from them that earlier windows already charged, or that was never measured.
    std::unordered_map<Identity, double> credits;
    std::unordered_set<Identity> doubtful;
    std::unordered_set<Identity> seen;
    for (const ProcessRecord& ended : from.records) {
        if (!seen.insert(ended.identity).second) continue;
        if (earlier.at(ended.identity) != &ended || living(ended.identity)) continue;
        const ProcessRecord* current = &ended;
        for (int step = 0; step < kAncestorSteps; ++step) {
            if (current->parent == current->identity.pid) break;
            auto parent = earlierByPid.find(current->parent);
            if (parent == earlierByPid.end()) break;
            const ProcessRecord* p = parent->second;
            if (living(p->identity)) {
                // How much of an unreadable process's time is old cannot be told, so its
                // ancestor's collected-children growth is left out altogether.
                if (std::holds_alternative<ProcessRecord::Unreadable>(ended.reading))
                    doubtful.insert(p->identity);
                else if (const ProcessCPU* cpu = ended.cpu(); cpu && !ended.foldedIntoParent)
                    credits[p->identity] += cpu->own + cpu->reapedAtEnd;
                break;
            }
            current = p;
        }
    }

    std::unordered_set<Identity> charged;
    for (const ProcessRecord& record : to.records) {
        if (!charged.insert(record.identity).second) continue;
        const ProcessCPU* now = record.cpu();
        if (!now || !record.group) continue;
        double charge = 0;
        if (auto before = earlier.find(record.identity); before != earlier.end()) {
            const ProcessCPU* then = before->second->cpu();
            // Without an earlier reading there is no base to subtract, so not even its own time is
            // charged.
            if (!then) continue;
            charge = std::max(now->own - then->own, 0.0);
            if (!doubtful.count(record.identity)) {
                auto credit = credits.find(record.identity);
                const double owed = credit == credits.end() ? 0 : credit->second;
                // A child read at 3 s ends at 4 s, and its parent's collected time goes from 10 to
                // 14: 14 - 10 - 3 charges the 1 s that is new.
                charge += std::max(now->reaped - then->reapedAtEnd - owed, 0.0);
            }
        } else {
            // A process absent from the earlier sweep is charged in full only if it started at or
            // after that sweep; an older one may hold time from before the window.
            if (!(from.takenAt <= now->startedAt)) continue;
            charge = std::max(now->own, 0.0) + std::max(now->reaped, 0.0);
        }
        if (charge > 0) result.seconds[*record.group] += charge;
    }
    return result;
}

}  // namespace CPUAttribution
}  // namespace corvane
