#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// The written notes of one call: a summary, four lists of items, topics, words to check and the
// stretches no notes cover. A plain value; what is kept of it is the Notes.md page.
struct MeetingNotes {
    // One to-do, decision, open question or key point.
    struct Item {
        std::string text;
        std::optional<std::string> owner = std::nullopt;
        std::vector<int64_t> sources;
        std::optional<double> at = std::nullopt;
        std::optional<std::string> context = std::nullopt;
        bool operator==(const Item&) const = default;
    };
    struct Point {
        std::string text;
        bool decided = false;
        std::vector<int64_t> sources;
        std::optional<double> at = std::nullopt;
        bool operator==(const Point&) const = default;
    };
    struct Topic {
        std::string title;
        std::string gist;
        std::vector<Point> points;
        std::optional<double> at = std::nullopt;

        // A topic without its own time takes the earliest time of its points.
        static Topic made(std::string title, std::string gist, std::vector<Point> points,
                          std::optional<double> at = std::nullopt);

        bool operator==(const Topic&) const = default;
    };
    struct Word {
        std::string best;
        std::vector<std::string> heard;
        std::vector<int64_t> sources;
        std::optional<double> at = std::nullopt;
        bool operator==(const Word&) const = default;
    };
    // A stretch of the call, in seconds from its start, for which notes could not be written.
    struct Stretch {
        double start = 0;
        double end = 0;

        // Orders the two times: the smaller becomes the start.
        static Stretch between(double a, double b) { return {std::min(a, b), std::max(a, b)}; }

        // The line the notes page shows for it; the page reader recognises exactly this form.
        std::string sentence() const;
        // The same sentence with both times written by `clock`, called first with the start.
        std::string sentence(const std::function<std::string(double)>& clock) const;

        // Sorted by start; stretches that overlap, touch or lie within one second become one.
        static std::vector<Stretch> merged(std::vector<Stretch> stretches);

        bool operator==(const Stretch&) const = default;
    };

    // The least number of transcript words for which notes are written.
    static constexpr int64_t minimumWords = 20;
    // Most characters of a title.
    static constexpr size_t titleLimit = 60;
    // The summary of notes for a call with too little said; readers compare against exactly this.
    static constexpr std::string_view tooLittle = "Too little was said on this call for notes.";

    // Empty notes.
    MeetingNotes() = default;
    // Tidies everything given: texts cleaned, empty and repeated entries dropped (a to-do wins over
    // a repeated decision or key point, a decision over a key point, a question over a key point),
    // the title tidied and the stretches merged.
    MeetingNotes(std::string_view summary, std::vector<Item> todos, std::vector<Item> decisions,
                 std::vector<Item> questions, std::vector<Item> keyPoints, std::vector<Stretch> unwritten,
                 const std::optional<std::string>& title, std::vector<Topic> topics, std::vector<Word> words);

    // The title tidy shared by notes and by a call's topic: the first non-empty line, cleaned,
    // without a "Title:" label, quote marks, stars, underscores or a closing full stop, cut to 60
    // characters at a blank; nothing when that leaves nothing or a title that says nothing.
    static std::optional<std::string> title(const std::optional<std::string>& text);

    // The call's title, always tidy or absent: assigning stores the tidy of what is given.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(const std::optional<std::string>& text) { title_ = title(text); }

    std::string summary;
    std::vector<Item> todos;
    std::vector<Item> decisions;
    std::vector<Item> questions;
    std::vector<Item> keyPoints;
    std::vector<Topic> topics;
    std::vector<Word> words;
    std::vector<Stretch> unwritten;

    // No summary and no items or topics; the title, words and stretches do not count.
    bool isEmpty() const {
        return summary.empty() && todos.empty() && decisions.empty() && questions.empty() && keyPoints.empty() &&
               topics.empty();
    }

    bool operator==(const MeetingNotes&) const = default;

private:
    std::optional<std::string> title_;
};

}  // namespace corvane
