#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "MeetingStore/MeetingNotesStretch.hpp"

// Reads a call's notes page (the program's own small Markdown) back into blocks, sections and
// cards for every screen that shows notes, and parses the lines of its special sections.
namespace corvane::MeetingPage {

inline constexpr std::string_view heardAs = "heard as";
inline constexpr std::string_view decidedMark = "\u2713 ";

struct Block {
    struct Heading {
        std::string text;
        int level = 1;
        bool operator==(const Heading&) const = default;
    };
    struct Paragraph {
        std::string text;
        bool operator==(const Paragraph&) const = default;
    };
    struct Item {
        std::string text;
        std::optional<bool> checked;
        std::optional<std::string> owner;
        std::optional<double> at;
        bool operator==(const Item&) const = default;
    };
    struct Unwritten {
        double from = 0;
        double to = 0;
        bool operator==(const Unwritten&) const = default;
    };
    struct Rule {
        bool operator==(const Rule&) const = default;
    };

    std::variant<Heading, Paragraph, Item, Unwritten, Rule> value;

    template <typename T>
    const T* as() const {
        return std::get_if<T>(&value);
    }
    bool operator==(const Block&) const = default;
};

struct Placed {
    Block block;
    std::optional<std::string> section;
    bool closing = false;

    // A line the person typed: not a heading, not in the closing part, under "Your notes".
    bool isYours() const;
    bool operator==(const Placed&) const = default;
};

struct Section {
    std::optional<std::string> heading;
    std::vector<Placed> lines;
    int level = 0;

    // Without a level: 2 for a headed section, 0 for the untitled lines before the first heading.
    static Section make(std::optional<std::string> heading, std::vector<Placed> lines,
                        std::optional<int> level = std::nullopt);
    bool operator==(const Section&) const = default;
};

struct Card {
    struct Topics {
        Section heading;
        std::vector<Section> topics;
        bool operator==(const Topics&) const = default;
    };
    std::variant<Section, Topics> value;
    bool operator==(const Card&) const = default;
};

struct Sections {
    std::vector<Section> sections;
    std::vector<Placed> closing;
    bool operator==(const Sections&) const = default;
};

struct Point {
    bool decided = false;
    std::optional<std::string> lead;
    std::string rest;
    bool operator==(const Point&) const = default;
};

struct Topic {
    long long number = 0;
    std::string title;
    std::optional<double> at;
    bool operator==(const Topic&) const = default;
};

struct Question {
    std::string text;
    std::optional<std::string> context;
    bool operator==(const Question&) const = default;
};

struct Word {
    std::string best;
    std::vector<std::string> heard;
    bool operator==(const Word&) const = default;
};

std::vector<Block> blocks(std::string_view page);
// The blocks without the page's own title and its date line.
std::vector<Block> body(std::string_view page, std::string_view header);
std::vector<Placed> placed(const std::vector<Block>& blocks);
Sections sections(const std::vector<Placed>& placed);
std::vector<Card> cards(const std::vector<Section>& sections);

Point point(std::string_view text);
std::optional<Topic> topic(std::string_view text);
Question question(std::string_view text);
std::optional<Word> word(std::string_view text);

// A clock text ("m:ss", "h:mm:ss") as seconds; nothing for any other text.
std::optional<double> seconds(std::string_view text);
std::optional<MeetingNotes::Stretch> unwritten(std::string_view line);

}  // namespace corvane::MeetingPage
