#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "MeetingStore/MeetingPage.hpp"

// The topics block of a notes page: what each topic's row shows and how the open set changes.
namespace corvane::CallNotesTopicRules {

struct Row {
    long long number = 0;  // the topic's own number, else its place
    std::string title;     // the title, else the heading as written
    std::optional<double> at;
    std::vector<MeetingPage::Block::Item> points;
    std::vector<std::string> paragraphs;
    size_t decided = 0;
    bool operator==(const Row&) const = default;
};
// `place` counts from 1.
Row row(const MeetingPage::Section& section, long long place);

// A point as shown: a lead in bold before its rest; the decided mark never shows as text.
struct Point {
    std::string text;
    bool decided = false;
    bool operator==(const Point&) const = default;
};
Point point(std::string_view text);

// Every position from 0 to count - 1 is open.
bool allOpen(const std::set<size_t>& open, size_t count);
// "Open all" or "Fold all" for 2 topics or more; none for fewer.
std::optional<std::string> openAllTitle(const std::set<size_t>& open, size_t count);
// What pressing it leaves: nothing open when all were, else every topic open.
std::set<size_t> afterOpenAll(const std::set<size_t>& open, size_t count);
// The toggle's hint: "Hides its points" open, "Shows its points" closed, empty without points.
std::string toggleHint(bool open, bool hasPoints);
// "1 decision", "%lld decisions".
std::string decidedLabel(size_t count);
// The time a topic began: the time of day with the call's start, else the clock from the start.
std::string time(double at, std::optional<Date> start);

}  // namespace corvane::CallNotesTopicRules
