#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "MeetingStore/MeetingRecord.hpp"

// The ordered things a transcript shows: speaker turns, the person's jots, pauses of note-taking
// and language switches. Every transcript view and Transcript.md read this one list.
namespace corvane::MeetingTimeline {

inline constexpr int longestShown = 1500;

struct Entry {
    struct Speech {
        MeetingSegment turn;
        bool marked = false;
        bool operator==(const Speech&) const = default;
    };
    std::variant<Speech, MeetingJot, MeetingPause, MeetingListening> value;

    double at() const;
    bool isSpeech() const { return std::holds_alternative<Speech>(value); }
    bool operator==(const Entry&) const = default;
};

std::vector<MeetingListening> dividers(const MeetingRecord& record);
std::vector<Entry> entries(const MeetingRecord& record, std::optional<int> longest);
std::vector<Entry> shown(const MeetingRecord& record);
// The index of the speech entry spoken at `seconds`: the last one starting (to the whole second)
// at or before it, else the first; none without speech.
std::optional<size_t> spoken(double seconds, const std::vector<Entry>& entries);

using ClockText = std::function<std::string(double)>;
// `language` is the application's first language, in which the switch's language is named.
std::string languageLabel(const MeetingListening& listening, const ClockText& clock, std::string_view language);
std::string pauseLabel(const MeetingPause& pause, const ClockText& clock);

}  // namespace corvane::MeetingTimeline
