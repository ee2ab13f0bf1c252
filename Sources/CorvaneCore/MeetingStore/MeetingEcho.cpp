#include "MeetingStore/MeetingEcho.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "Text/Text.hpp"

namespace corvane::MeetingEcho {
namespace {

// One line of the other side with its words split once.
struct Heard {
    const MeetingSegment* line;
    std::vector<std::string> words;
};

// The other side's lines sorted by start, over a tree of the latest end in each run of them, so
// that the lines near a moment are found without walking the rest of the call: one line that lasts
// the whole call does not make every lookup walk back to the call's start.
class HeardIndex {
public:
    explicit HeardIndex(std::vector<Heard> heard) : heard_(std::move(heard)) {
        std::stable_sort(heard_.begin(), heard_.end(),
                         [](const Heard& a, const Heard& b) { return a.line->start < b.line->start; });
        while (leaves_ < heard_.size()) leaves_ *= 2;
        latestEnd_.assign(2 * leaves_, -std::numeric_limits<double>::infinity());
        for (size_t i = 0; i < heard_.size(); ++i) latestEnd_[leaves_ + i] = heard_[i].line->end;
        for (size_t node = leaves_ - 1; node > 0; --node)
            latestEnd_[node] = std::max(latestEnd_[2 * node], latestEnd_[2 * node + 1]);
    }

    // Every line with end + within >= line.start and start - within <= line.end, latest start
    // first, until `visit` says it is done.
    template <typename Visit>
    bool anyNear(const MeetingSegment& line, double within, Visit&& visit) const {
        auto past = std::upper_bound(heard_.begin(), heard_.end(), line.end + within,
                                     [](double at, const Heard& entry) { return at < entry.line->start; });
        const auto count = static_cast<size_t>(past - heard_.begin());
        if (count == 0) return false;
        return visitFrom(1, 0, leaves_, count, line.start, within, visit);
    }

private:
    // The lines of `node` (covering [from, to)) below `count` with end + within >= start. The sum
    // grows with the end, so a run whose latest end falls short holds no such line.
    template <typename Visit>
    bool visitFrom(size_t node, size_t from, size_t to, size_t count, double start, double within, Visit& visit) const {
        if (from >= count || latestEnd_[node] + within < start) return false;
        if (to - from == 1) return visit(heard_[from]);
        const size_t middle = from + (to - from) / 2;
        return visitFrom(2 * node + 1, middle, to, count, start, within, visit) ||
               visitFrom(2 * node, from, middle, count, start, within, visit);
    }

    std::vector<Heard> heard_;
    size_t leaves_ = 1;
    std::vector<double> latestEnd_;
};

bool isEchoOf(const MeetingSegment& line, const HeardIndex& others) {
    auto own = words(line.text);
    if (own.empty()) return false;
    if (own.size() < shortLine) {
        return others.anyNear(line, window, [&](const Heard& other) {
            const auto& theirs = other.words;
            if (own.size() == 1) return theirs == own;
            auto m = theirs.size();
            if (m < 2) return false;
            for (size_t j = 0; j + 1 < m; ++j) {
                if (theirs[j] != own[0] || theirs[j + 1] != own[1]) continue;
                double at = other.line->start +
                            (other.line->end - other.line->start) * static_cast<double>(j) / static_cast<double>(m);
                if (at >= line.start - window && at <= line.start + window) return true;
            }
            return false;
        });
    }
    std::unordered_set<Pair> pairs;
    bool close = false;
    others.anyNear(line, sameMoment, [&](const Heard& other) {
        close = true;
        const auto& theirs = other.words;
        for (size_t i = 0; i + 1 < theirs.size(); ++i) pairs.insert(Pair{theirs[i], theirs[i + 1]});
        return false;
    });
    if (!close) return false;
    size_t found = 0;
    for (size_t i = 0; i + 1 < own.size(); ++i)
        if (pairs.count(Pair{own[i], own[i + 1]})) ++found;
    return static_cast<double>(found) / static_cast<double>(own.size() - 1) >= pairsNeeded;
}

}  // namespace

std::vector<std::string> words(std::string_view text) { return text::foldedWords(text); }

bool isEcho(const MeetingSegment& line, const std::vector<MeetingSegment>& others) {
    if (line.echo) return true;
    std::vector<Heard> heard;
    heard.reserve(others.size());
    for (const auto& other : others) heard.push_back({&other, words(other.text)});
    return isEchoOf(line, HeardIndex(std::move(heard)));
}

std::vector<MeetingSegment> removingEchoes(const std::vector<MeetingSegment>& segments) {
    std::vector<Heard> heard;
    for (const auto& segment : segments)
        if (segment.speaker == MeetingSpeaker::them) heard.push_back({&segment, words(segment.text)});
    const HeardIndex them(std::move(heard));
    std::vector<MeetingSegment> result;
    result.reserve(segments.size());
    for (const auto& segment : segments) {
        if (segment.speaker == MeetingSpeaker::them) {
            result.push_back(segment);
        } else if (!segment.echo && !isEchoOf(segment, them)) {
            result.push_back(segment);
        }
    }
    return result;
}

bool markEchoes(std::vector<MeetingSegment>& segments, double from, double through) {
    const auto reaches = [](const MeetingSegment& line, double a, double b) {
        return line.end >= a && line.start <= b;
    };
    const auto open = [&](const MeetingSegment& line) {
        return line.speaker == MeetingSpeaker::me && !line.echo && reaches(line, from, through);
    };
    // The other side's lines are gathered only within the rules' widest tolerance of the lines
    // judged.
    double earliest = std::numeric_limits<double>::infinity();
    double latest = -std::numeric_limits<double>::infinity();
    bool any = false;
    for (const auto& segment : segments)
        if (open(segment)) {
            any = true;
            earliest = std::min(earliest, segment.start);
            latest = std::max(latest, segment.end);
        }
    if (!any) return false;
    const double reach = std::max(window, sameMoment);
    std::vector<Heard> heard;
    for (const auto& segment : segments)
        if (segment.speaker == MeetingSpeaker::them && reaches(segment, earliest - reach, latest + reach))
            heard.push_back({&segment, words(segment.text)});
    if (heard.empty()) return false;
    const HeardIndex them(std::move(heard));
    bool marked = false;
    for (auto& segment : segments)
        if (open(segment) && isEchoOf(segment, them)) segment.echo = marked = true;
    return marked;
}

}  // namespace corvane::MeetingEcho
