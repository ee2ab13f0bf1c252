#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

namespace corvane::MeetingEcho {

// The microphone sometimes hears the other side through the speakers. These rules recognise a line
// of the person that repeats, at about the same moment, words of the other side.
inline constexpr double window = 2.5;       // seconds, the tolerance of the short-line rules
inline constexpr double sameMoment = 1.0;   // seconds, the tolerance of the long-line rule
inline constexpr double pairsNeeded = 0.4;  // share of a long line's word pairs found on the other side
inline constexpr size_t shortLine = 3;      // lines with fewer words use the short-line rules

// Two consecutive words of a line.
struct Pair {
    std::string first;
    std::string second;
    bool operator==(const Pair&) const = default;
};

// The words of a text as text::foldedWords gives them: without case and diacritics, split at
// everything that is not a letter or a digit.
std::vector<std::string> words(std::string_view text);

// A line marked as an echo is one, whatever the other lines.
bool isEcho(const MeetingSegment& line, const std::vector<MeetingSegment>& others);

// The lines in order without the person's lines that echo the other side's: those marked, and, for
// records written before lines were marked, those the rules find.
std::vector<MeetingSegment> removingEchoes(const std::vector<MeetingSegment>& segments);

// The person's lines not marked yet that reach into [from, through] marked when they echo the other
// side's; a mark once set stays. Whether any line was marked. Only the lines near that stretch are
// looked at, so marking as each line arrives stays cheap in a long call.
bool markEchoes(std::vector<MeetingSegment>& segments, double from, double through);

}  // namespace corvane::MeetingEcho

template <>
struct std::hash<corvane::MeetingEcho::Pair> {
    std::size_t operator()(const corvane::MeetingEcho::Pair& pair) const noexcept {
        const std::size_t a = std::hash<std::string>{}(pair.first);
        return a ^ (std::hash<std::string>{}(pair.second) + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};
