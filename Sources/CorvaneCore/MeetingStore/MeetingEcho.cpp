#include "MeetingStore/MeetingEcho.hpp"

#include <unordered_set>

#include "Text/Text.hpp"

namespace corvane::MeetingEcho {
namespace {

std::vector<const MeetingSegment*> near(const std::vector<const MeetingSegment*>& others, const MeetingSegment& line,
                                        double within) {
    std::vector<const MeetingSegment*> result;
    for (const auto* other : others)
        if (other->end + within >= line.start && other->start - within <= line.end) result.push_back(other);
    return result;
}

bool isEchoOf(const MeetingSegment& line, const std::vector<const MeetingSegment*>& others) {
    auto own = words(line.text);
    if (own.empty()) return false;
    if (own.size() < shortLine) {
        for (const auto* other : near(others, line, window)) {
            auto theirs = words(other->text);
            if (own.size() == 1) {
                if (theirs == own) return true;
                continue;
            }
            auto m = theirs.size();
            if (m < 2) continue;
            for (size_t j = 0; j + 1 < m; ++j) {
                if (theirs[j] != own[0] || theirs[j + 1] != own[1]) continue;
                double at =
                    other->start + (other->end - other->start) * static_cast<double>(j) / static_cast<double>(m);
                if (at >= line.start - window && at <= line.start + window) return true;
            }
        }
        return false;
    }
    auto close = near(others, line, sameMoment);
    if (close.empty()) return false;
    std::unordered_set<Pair> pairs;
    for (const auto* other : close) {
        auto theirs = words(other->text);
        for (size_t i = 0; i + 1 < theirs.size(); ++i) pairs.insert(Pair{theirs[i], theirs[i + 1]});
    }
    size_t found = 0;
    for (size_t i = 0; i + 1 < own.size(); ++i)
        if (pairs.count(Pair{own[i], own[i + 1]})) ++found;
    return static_cast<double>(found) / static_cast<double>(own.size() - 1) >= pairsNeeded;
}

}  // namespace

std::vector<std::string> words(std::string_view text) { return text::foldedWords(text); }

bool isEcho(const MeetingSegment& line, const std::vector<MeetingSegment>& others) {
    std::vector<const MeetingSegment*> pointers;
    for (const auto& other : others) pointers.push_back(&other);
    return isEchoOf(line, pointers);
}

std::vector<MeetingSegment> removingEchoes(const std::vector<MeetingSegment>& segments) {
    std::vector<const MeetingSegment*> them;
    for (const auto& segment : segments)
        if (segment.speaker == MeetingSpeaker::them) them.push_back(&segment);
    if (them.empty()) return segments;
    std::vector<MeetingSegment> result;
    for (const auto& segment : segments)
        if (segment.speaker == MeetingSpeaker::them || !isEchoOf(segment, them)) result.push_back(segment);
    return result;
}

}  // namespace corvane::MeetingEcho
