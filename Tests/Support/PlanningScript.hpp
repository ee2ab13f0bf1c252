#pragma once

// The planning call that the end-to-end tests speak (two flite voices taking turns: the launch
// plan, dates, a price still open and two spoken to-dos), and how its notes are read: the facts a
// note about it would name and the to-dos that were said.
#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace corvane::test::planning {

// Each turn as the flite voice that says it and its text.
inline const std::vector<std::pair<std::string, std::string>> kTurns = {
    {"rms", "Good morning everyone, thank you for joining. Today we look at the launch plan and the budget."},
    {"awb", "Thanks. The build is green since Monday, and the documents are now with the reviewers."},
    {"rms", "Good. The partners confirmed the dates, so the press release can go out next Thursday."},
    {"awb", "I still need the final numbers from the trial before we can decide on the price."},
    {"rms", "Then please send them to the team by Friday, and we can settle the price next week."},
    {"awb", "Will do. There is one risk: the server migration could take longer than we planned."},
    {"rms", "Let us keep an eye on that. If anything blocks you, say so early, the calendar is tight."},
    {"awb", "Agreed. I will write a short summary of the risks and share it before the next meeting."},
};

// The facts of the script, as words a note about them would use.
inline const std::vector<std::string> kFacts = {"launch", "budget",    "monday",  "reviewers", "partners",
                                                "press",  "thursday",  "numbers", "trial",     "price",
                                                "friday", "migration", "risk",    "calendar"};

// The two spoken to-dos, each as sets of words of which a to-do line about it holds all of one set.
inline const std::vector<std::vector<std::vector<std::string>>> kSpokenTodos = {
    {{"numbers", "friday"}, {"send", "team", "friday"}},
    {{"summary", "risk"}, {"risks", "meeting"}},
};

inline std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The facts of the script that a notes page names.
inline std::vector<std::string> factsNamed(const std::string& page) {
    const std::string words = lowered(page);
    std::vector<std::string> named;
    for (const auto& fact : kFacts)
        if (words.find(fact) != std::string::npos) named.push_back(fact);
    return named;
}

// The to-do lines of a notes page ("- [ ] …" under "## To-dos"), lowered, without the box.
inline std::vector<std::string> todoLines(const std::string& page) {
    const std::string words = lowered(page);
    const auto from = words.find("## to-dos");
    if (from == std::string::npos) return {};
    const auto to = words.find("\n## ", from + 1);
    std::vector<std::string> lines;
    std::istringstream section(words.substr(from, to == std::string::npos ? std::string::npos : to - from));
    for (std::string line; std::getline(section, line);)
        if (line.rfind("- [", 0) == 0 && line.size() > 6) lines.push_back(line.substr(6));
    return lines;
}

// How many of the spoken to-dos the to-do lines catch.
inline std::size_t spokenTodosCaught(const std::vector<std::string>& lines) {
    std::size_t caught = 0;
    for (const auto& todo : kSpokenTodos) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::any_of(todo.begin(), todo.end(), [&](const std::vector<std::string>& set) {
                return std::all_of(set.begin(), set.end(),
                                   [&](const std::string& word) { return line.find(word) != std::string::npos; });
            });
        });
        caught += found ? 1 : 0;
    }
    return caught;
}

}  // namespace corvane::test::planning
