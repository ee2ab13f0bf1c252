#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

// What changed in each version, and the rules for the card the island shows once after an update.
// Pure: the texts are looked up in the current language every time the catalogue is built.
namespace WhatsNew {

struct Item {
    std::string symbol;  // the symbol name drawn beside the line
    std::string text;    // one localized sentence
    bool operator==(const Item&) const = default;
};

struct Notes {
    std::string version;
    std::string title;
    std::vector<Item> items;
    bool operator==(const Notes&) const = default;
};

struct Card {
    std::string version;  // the version the card is for
    std::string label;    // the small line above the title
    std::string title;
    std::vector<Item> items;  // at most maxItems
    long long moreCount = 0;  // items left off the card
    bool operator==(const Card&) const = default;
};

struct Decision {
    struct Show {
        Card card;
        bool operator==(const Show&) const = default;
    };
    struct Remember {
        bool operator==(const Remember&) const = default;
    };
    struct Nothing {
        bool operator==(const Nothing&) const = default;
    };
    std::variant<Show, Remember, Nothing> value;

    static Decision show(Card card) { return {Show{std::move(card)}}; }
    static Decision remember() { return {Remember{}}; }
    static Decision nothing() { return {Nothing{}}; }
    // The card to show, or null for remember and nothing.
    const Card* shownCard() const;
    bool isRemember() const { return std::holds_alternative<Remember>(value); }
    bool isNothing() const { return std::holds_alternative<Nothing>(value); }
    bool operator==(const Decision&) const = default;
};

inline constexpr size_t maxItems = 4;

// "New since your last update", localized.
std::string foldedTitle();

// Every version's notes, newest first, localized for the current language.
std::vector<Notes> catalog();

// Versions compare as texts with digit runs compared as numbers ("1.0.9" < "1.0.18" < "1.1.0"):
// negative, zero or positive.
int compareVersions(std::string_view a, std::string_view b);

Decision decide(std::string_view version, const std::optional<std::string>& lastSeen, bool isFirstRun,
                const std::vector<Notes>& catalog);

// The card of unseen notes (newest first); none when there is nothing to say.
std::optional<Card> card(std::string_view version, const std::optional<std::string>& lastSeen,
                         const std::vector<Notes>& unseen);

// The card of one version's notes.
Card card(const Notes& notes);

// The first notes whose version equals `version` exactly.
std::optional<Notes> notes(std::string_view version, const std::vector<Notes>& list);

// The web page of a version's changes.
std::string changelogURL(std::string_view version, std::string_view site = {});

// One version's notes as an HTML fragment (title, then a list of its items), ending in a line feed.
std::string html(const Notes& notes);

}  // namespace WhatsNew

}  // namespace corvane
