/*
 * Parses a notes page in steps, each fed by the one before: blocks turns lines into typed blocks,
 * body drops the title and date line, placed tags each block with the heading above it, sections
 * groups them, and cards gathers topic sections under one card. The remaining parsers split the
 * text of single lines into their parts. Nothing here keeps state between calls, and text that
 * fits no pattern stays as plain text or gives nullopt, so an odd line does not stop the page from
 * being read.
 */
#include "MeetingStore/MeetingPage.hpp"

#include <charconv>

#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Text.hpp"

namespace corvane::MeetingPage {

namespace {

// Separators are matched as UTF-8 bytes: this one is 4 bytes long and the dash 5, which is why
// cuts use size() and not a character count.
constexpr std::string_view kDot = " \u00b7 ";
constexpr std::string_view kOwnerDash = " \u2014 ";

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string_view trimmedSpaces(std::string_view text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A run of 1 to 6 hashes must be followed by a space, so "#tag" is not a heading. Lines come in
// trimmed, so a bare "##" is not one either and becomes paragraph text.
std::optional<Block::Heading> headingOf(std::string_view line) {
    size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || line[hashes] != ' ') return std::nullopt;
    return Block::Heading{std::string(trimmedSpacesAndTabs(line.substr(hashes + 1))), static_cast<int>(hashes)};
}

std::optional<Block::Item> itemOf(std::string_view line) {
    std::string_view body;
    if (startsWith(line, "- ") || startsWith(line, "* "))
        body = line.substr(2);
    else if (startsWith(line, "\u2022 "))
        body = line.substr(4);
    else
        return std::nullopt;

    Block::Item item;
    if (startsWith(body, "[ ] "))
        item.checked = false;
    else if (startsWith(body, "[x] ") || startsWith(body, "[X] "))
        item.checked = true;
    // Tests that a checkbox was found, not that it is ticked; both kinds of prefix are 4 bytes.
    if (item.checked) body.remove_prefix(4);

    // The clock stands last, so it comes off before the owner is looked for. "- [ ] Send plan —
    // Ana · 12:30" gives at 750, then owner Ana, then the text "Send plan". When the tail is no
    // clock the whole text is kept.
    auto dot = body.rfind(kDot);
    if (dot != std::string_view::npos) {
        if (auto at = seconds(body.substr(dot + kDot.size()))) {
            item.at = at;
            body = body.substr(0, dot);
        }
    }
    if (item.checked) {
        auto dash = body.rfind(kOwnerDash);
        if (dash != std::string_view::npos) {
            auto owner = trimmedSpaces(body.substr(dash + kOwnerDash.size()));
            if (!owner.empty()) {
                item.owner = std::string(owner);
                body = body.substr(0, dash);
            }
        }
    }
    item.text = std::string(body);
    return item;
}

}  // namespace

bool Placed::isYours() const {
    return !block.as<Block::Heading>() && !closing && section == MeetingFiles::yourNotesHeading;
}

Section Section::make(std::optional<std::string> heading, std::vector<Placed> lines, std::optional<int> level) {
    int resolved = level.value_or(heading ? 2 : 0);
    return Section{std::move(heading), std::move(lines), resolved};
}

// Each part is folded in as value * 60 + number: "1:02:03" goes 1, 62, 3723. The first part may
// have up to 3 digits and pass 59, so "75:10" is 4510; later parts need exactly two digits, so
// "5:7" is refused.
std::optional<double> seconds(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        auto colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    double value = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto part = parts[i];
        if (part.empty() || (i == 0 && part.size() > 3) || (i > 0 && part.size() != 2)) return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        int number = 0;
        std::from_chars(part.data(), part.data() + part.size(), number);
        if (i > 0 && number > 59) return std::nullopt;
        value = value * 60 + number;
    }
    return value;
}

std::optional<MeetingNotes::Stretch> unwritten(std::string_view line) {
    // Written in italics by the notes writer; read with either emphasis.
    if (line.size() > 2 && ((line.front() == '_' && line.back() == '_') || (line.front() == '*' && line.back() == '*')))
        line = line.substr(1, line.size() - 2);
    constexpr std::string_view opening = "Couldn't write notes for ";
    constexpr std::string_view closing = ". The transcript has it all.";
    if (!startsWith(line, opening) || !endsWith(line, closing) || line.size() < opening.size() + closing.size())
        return std::nullopt;
    auto middle = line.substr(opening.size(), line.size() - opening.size() - closing.size());
    std::vector<std::string_view> parts;
    size_t start = 0;
    constexpr std::string_view dash = "\u2013";
    while (true) {
        auto at = middle.find(dash, start);
        auto part = middle.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        if (!part.empty()) parts.push_back(part);
        if (at == std::string_view::npos) break;
        start = at + dash.size();
    }
    // With "12:00–18:30" in the middle the result is 720 to 1110. Empty parts were skipped above,
    // so a stray dash at an end does not count.
    if (parts.size() != 2) return std::nullopt;
    auto from = seconds(parts[0]);
    auto to = seconds(parts[1]);
    if (!from || !to || *from > *to) return std::nullopt;
    return MeetingNotes::Stretch{*from, *to};
}

std::vector<Block> blocks(std::string_view page) {
    std::vector<Block> result;
    std::string paragraph;
    bool pending = false;
    auto close = [&] {
        if (!pending) return;
        result.push_back(Block{Block::Paragraph{paragraph}});
        paragraph.clear();
        pending = false;
    };
    // Plain lines in a row gather into one paragraph, joined by spaces. Every other kind of line
    // calls close first, so the paragraph is stored ahead of the block that ended it.
    for (auto raw : text::lines(page)) {
        auto line = trimmedSpacesAndTabs(raw);
        if (line.empty()) {
            close();
        } else if (auto heading = headingOf(line)) {
            close();
            // Later steps compare headings with the MeetingFiles constants, so level 2 headings
            // are brought to that form here.
            if (heading->level == 2) heading->text = MeetingFiles::canonicalHeading(heading->text);
            result.push_back(Block{*heading});
        } else if (line == "---" || line == "***") {
            close();
            result.push_back(Block{Block::Rule{}});
        } else if (auto item = itemOf(line)) {
            close();
            result.push_back(Block{*item});
        } else if (auto stretch = unwritten(line)) {
            close();
            result.push_back(Block{Block::Unwritten{stretch->start, stretch->end}});
        } else {
            if (pending) paragraph += ' ';
            paragraph += line;
            pending = true;
        }
    }
    close();
    return result;
}

std::vector<Block> body(std::string_view page, std::string_view header) {
    auto all = blocks(page);
    size_t first = 0;
    if (first < all.size()) {
        auto heading = all[first].as<Block::Heading>();
        if (heading && heading->level == 1) ++first;
    }
    // The header must be a paragraph of its own: text on the next line would have been joined to
    // it, the comparison would fail and the date line would stay.
    if (first < all.size()) {
        auto paragraph = all[first].as<Block::Paragraph>();
        if (paragraph && paragraph->text == header) ++first;
    }
    return {all.begin() + static_cast<std::ptrdiff_t>(first), all.end()};
}

// A heading belongs to the section it opens, whatever its level, and a rule is already part of the
// closing. Once set, closing stays on to the end of the page.
std::vector<Placed> placed(const std::vector<Block>& blocks) {
    std::vector<Placed> result;
    std::optional<std::string> section;
    bool closing = false;
    for (const auto& block : blocks) {
        if (auto heading = block.as<Block::Heading>()) section = heading->text;
        if (block.as<Block::Rule>()) closing = true;
        result.push_back(Placed{block, section, closing});
    }
    return result;
}

Sections sections(const std::vector<Placed>& placed) {
    Sections result;
    Section current;
    auto flush = [&] {
        // Drops the empty untitled section that exists before the first heading, but keeps a
        // heading with no lines under it.
        if (current.heading || !current.lines.empty()) result.sections.push_back(current);
    };
    for (const auto& line : placed) {
        if (line.closing) {
            if (!line.block.as<Block::Rule>()) result.closing.push_back(line);
        } else if (auto heading = line.block.as<Block::Heading>()) {
            flush();
            current = Section{heading->text, {}, heading->level};
        } else {
            current.lines.push_back(line);
        }
    }
    flush();
    return result;
}

std::vector<Card> cards(const std::vector<Section>& sections) {
    std::vector<Card> result;
    std::optional<Card::Topics> group;
    auto closeGroup = [&] {
        if (group) result.push_back(Card{*group});
        group.reset();
    };
    for (const auto& section : sections) {
        // A group takes in deeper sections as long as their headings parse as topics. The first
        // section that does not closes the group and is then handled below like any other, so a
        // topic after it gets a card of its own unless a new group has opened.
        if (group) {
            if (section.level > 2 && section.heading && topic(*section.heading)) {
                group->topics.push_back(section);
                continue;
            }
            closeGroup();
        }
        if (section.level == 2 && section.heading == MeetingFiles::topicsHeading)
            group = Card::Topics{section, {}};
        else
            result.push_back(Card{section});
    }
    closeGroup();
    return result;
}

// "✓ **Budget:** approved" gives decided, lead "Budget" and rest "approved". A lead that is empty,
// holds an asterisk or has nothing after it leaves the text whole, though the decided mark is
// already taken off.
Point point(std::string_view text) {
    Point result;
    if (startsWith(text, decidedMark)) {
        result.decided = true;
        text.remove_prefix(decidedMark.size());
    }
    constexpr std::string_view leadEnd = ":** ";
    if (startsWith(text, "**")) {
        auto end = text.find(leadEnd, 2);
        if (end != std::string_view::npos) {
            auto lead = text.substr(2, end - 2);
            auto rest = text.substr(end + leadEnd.size());
            if (!lead.empty() && lead.find('*') == std::string_view::npos && !rest.empty()) {
                result.lead = std::string(lead);
                result.rest = std::string(rest);
                return result;
            }
        }
    }
    result.rest = std::string(text);
    return result;
}

std::optional<Topic> topic(std::string_view text) {
    auto stop = text.find(". ");
    if (stop == std::string_view::npos) return std::nullopt;
    auto digits = text.substr(0, stop);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    long long number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The number must fill everything before the first ". " and be at least 1; "3. Hiring · 12:05"
    // gives number 3, title "Hiring" and at 725.
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || number < 1)
        return std::nullopt;
    auto rest = text.substr(stop + 2);
    Topic result{number, {}, std::nullopt};
    auto dot = rest.rfind(kDot);
    if (dot != std::string_view::npos) {
        if (auto at = seconds(rest.substr(dot + kDot.size()))) {
            result.at = at;
            rest = rest.substr(0, dot);
        }
    }
    auto title = trimmedSpacesAndTabs(rest);
    if (title.empty()) return std::nullopt;
    result.title = std::string(title);
    return result;
}

Question question(std::string_view text) {
    constexpr std::string_view marker = " \u2014 _";
    if (endsWith(text, "_")) {
        auto at = text.rfind(marker);
        if (at != std::string_view::npos) {
            auto after = text.substr(at + marker.size());
            // When the text ends in the marker itself, its underscore is both opening and closing
            // and nothing follows; the test avoids taking 1 from a size of 0.
            auto context = trimmedSpaces(after.substr(0, after.empty() ? 0 : after.size() - 1));
            auto asked = text.substr(0, at);
            if (!context.empty() && !asked.empty()) return {std::string(asked), std::string(context)};
        }
    }
    return {std::string(text), std::nullopt};
}

std::optional<Word> word(std::string_view text) {
    constexpr std::string_view marker = "** \u2014 heard as ";
    if (!startsWith(text, "**")) return std::nullopt;
    auto at = text.find(marker, 2);
    if (at == std::string_view::npos) return std::nullopt;
    Word result{std::string(text.substr(2, at - 2)), {}};
    auto rest = text.substr(at + marker.size());
    constexpr std::string_view left = "\u201c", right = "\u201d";
    size_t from = 0;
    while (true) {
        // Collects what stands between curly quotes and ignores the rest: "**kiosk** — heard as
        // “keosk”, “key ask”" yields two forms. A quote left open ends the scan with the forms
        // found so far.
        auto open = rest.find(left, from);
        if (open == std::string_view::npos) break;
        auto close = rest.find(right, open + left.size());
        if (close == std::string_view::npos) break;
        auto form = trimmedSpaces(rest.substr(open + left.size(), close - open - left.size()));
        if (!form.empty()) result.heard.emplace_back(form);
        from = close + right.size();
    }
    if (result.best.empty() || result.heard.empty()) return std::nullopt;
    return result;
}

}  // namespace corvane::MeetingPage
