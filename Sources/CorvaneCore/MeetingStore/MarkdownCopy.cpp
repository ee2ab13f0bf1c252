/*
 * Converts Markdown to HTML in two layers: html sorts trimmed lines into headings, rules, lists
 * and paragraphs, and inlineHtml handles the markers inside each line. escaped works the other
 * way, putting backslashes before characters that these layers would read as markup; inlineHtml
 * drops them again. A change to the markers recognised in one direction therefore needs a matching
 * change in the other.
 */
#include "MeetingStore/MarkdownCopy.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Text/Text.hpp"

namespace corvane::MarkdownCopy {

namespace {

std::string_view trimmedSpacesAndTabs(std::string_view line) {
    auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    auto last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

void appendEscaped(std::string& out, std::string_view character) {
    if (character == "&")
        out += "&amp;";
    else if (character == "<")
        out += "&lt;";
    else if (character == ">")
        out += "&gt;";
    else if (character == "\"")
        out += "&quot;";
    else
        out += character;
}

bool isLetterOrDigit(std::string_view character) {
    if (character.empty()) return false;
    UChar32 c = 0;
    int32_t i = 0;
    // Decodes only the first code point, so a letter followed by combining marks still counts as a
    // letter. Ill-formed UTF-8 gives a negative value, which the next line answers with false.
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
    return c >= 0 && (u_isalpha(c) || u_isdigit(c));
}

// One line of inline Markdown to HTML. Markers still open at the end of the line stay open.
std::string inlineHtml(std::string_view line) {
    auto chars = text::characters(line);
    std::string out;
    std::set<std::string> open;
    size_t i = 0;
    while (i < chars.size()) {
        const std::string& c = chars[i];
        // The escaped character skips the marker tests below but still goes through appendEscaped,
        // so "\<" becomes "&lt;". A backslash at the end of the line has nothing to escape and is
        // shown as it is.
        if (c == "\\" && i + 1 < chars.size()) {
            appendEscaped(out, chars[i + 1]);
            i += 2;
            continue;
        }
        if (c == "`" && i + 1 < chars.size()) {
            // Code is taken up to the next backtick, and markers and backslashes inside it stay
            // literal. Without a closing backtick, this one falls through and is shown as text.
            size_t close = i + 1;
            while (close < chars.size() && chars[close] != "`") ++close;
            if (close < chars.size()) {
                out += "<code>";
                for (size_t k = i + 1; k < close; ++k) appendEscaped(out, chars[k]);
                out += "</code>";
                i = close + 1;
                continue;
            }
        }
        if (c == "*" || c == "_") {
            bool doubled = i + 1 < chars.size() && chars[i + 1] == c;
            std::string marker = doubled ? c + c : c;
            std::string tag = doubled ? "strong" : "em";
            // Closing is tested before opening, so a marker that is already open ends its tag even
            // right after a letter, as the second one in "_word_" must.
            if (open.count(marker)) {
                out += "</" + tag + ">";
                open.erase(marker);
                i += marker == c ? 1 : 2;
                continue;
            }
            // An underscore after a letter or digit can't open italics, which keeps names like
            // snake_case_name whole. Asterisks have no such limit.
            bool insideWord = c == "_" && i > 0 && isLetterOrDigit(chars[i - 1]);
            if (!insideWord) {
                size_t width = doubled ? 2 : 1;
                bool found = false;
                for (size_t k = i + width; k < chars.size(); ++k) {
                    // An escaped character can't close anything, so the search steps over it. In
                    // "*a\*" no closer is found and the first asterisk stays text.
                    if (chars[k] == "\\") {
                        ++k;
                        continue;
                    }
                    if (chars[k] != c) continue;
                    bool nextSame = k + 1 < chars.size() && chars[k + 1] == c;
                    // A single marker also matches the first of a later double one.
                    if (!doubled || nextSame) {
                        found = true;
                        break;
                    }
                }
                if (found) {
                    out += "<" + tag + ">";
                    open.insert(marker);
                    i += width;
                    continue;
                }
            }
            // Only one character is written even when the marker was doubled, so the second gets
            // its own test as a single marker: "**a*" becomes "*<em>a</em>".
            appendEscaped(out, c);
            ++i;
            continue;
        }
        appendEscaped(out, c);
        ++i;
    }
    return out;
}

std::optional<std::pair<int, std::string_view>> headingOf(std::string_view line) {
    size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#') ++hashes;
    if (hashes < 1 || hashes > 6) return std::nullopt;
    // The length test comes first, so line[hashes] is not read past the end, and it also turns
    // down a heading without text. "## Plan" gives level 2 and "Plan"; the result is a view into
    // the given line.
    if (hashes + 1 >= line.size() || line[hashes] != ' ') return std::nullopt;
    return std::make_pair(static_cast<int>(hashes), line.substr(hashes + 1));
}

std::optional<std::string> itemOf(std::string_view line) {
    if (line.substr(0, 2) != "- " && line.substr(0, 2) != "* ") return std::nullopt;
    std::string_view body = line.substr(2);
    // The box marker is cut off before the inline pass, so "- [ ] call" becomes an empty box
    // character followed by "call".
    if (body.substr(0, 4) == "[ ] ") return "\u2610 " + inlineHtml(body.substr(4));
    if (body.substr(0, 4) == "[x] " || body.substr(0, 4) == "[X] ") return "\u2611 " + inlineHtml(body.substr(4));
    return inlineHtml(body);
}

}  // namespace

std::string htmlPage(std::string_view markdown) {
    std::string page =
        "<html><head><meta charset=\"utf-8\"><style>body{font-family:-apple-system,Helvetica,Arial,sans-serif;"
        "font-size:14px}</style></head><body>\n";
    // Inserted as it is, since html has already escaped the text; escaping again would show the
    // tags as characters.
    page += html(markdown);
    page += "\n</body></html>";
    return page;
}

std::string html(std::string_view markdown) {
    // Finished blocks in source order. At most one of paragraph and items is filled at a time,
    // because starting either one flushes the other; that keeps text and lists in sequence. The
    // paragraph's lines are views, so the text behind them must last until the flush.
    std::vector<std::string> blocks;
    std::vector<std::string_view> paragraph;
    std::vector<std::string> items;
    auto flushParagraph = [&] {
        if (paragraph.empty()) return;
        std::string block = "<p>";
        for (size_t i = 0; i < paragraph.size(); ++i) {
            // Line breaks within a paragraph are kept: two adjacent lines become one paragraph
            // with a break between them.
            if (i > 0) block += "<br>";
            block += inlineHtml(paragraph[i]);
        }
        block += "</p>";
        blocks.push_back(std::move(block));
        paragraph.clear();
    };
    auto flushList = [&] {
        if (items.empty()) return;
        std::string block = "<ul>";
        for (const auto& item : items) block += item;
        block += "</ul>";
        blocks.push_back(std::move(block));
        items.clear();
    };
    for (auto raw : text::lines(markdown)) {
        auto line = trimmedSpacesAndTabs(raw);
        if (line.empty()) {
            flushParagraph();
            flushList();
        } else if (auto heading = headingOf(line)) {
            flushParagraph();
            flushList();
            auto level = std::to_string(heading->first);
            blocks.push_back("<h" + level + ">" + inlineHtml(heading->second) + "</h" + level + ">");
        } else if (line == "---" || line == "***") {
            flushParagraph();
            flushList();
            blocks.push_back("<hr>");
        } else if (auto item = itemOf(line)) {
            // Only the paragraph is flushed, so items that follow each other share one list: "a",
            // "- b", "- c", "d" give a paragraph, a list of two and another paragraph.
            flushParagraph();
            items.push_back("<li>" + *item + "</li>");
        } else {
            flushList();
            paragraph.push_back(line);
        }
    }
    // A text that doesn't end in an empty line still has its last paragraph or list waiting here.
    flushParagraph();
    flushList();
    std::string out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) out += '\n';
        out += blocks[i];
    }
    return out;
}

std::string escaped(std::string_view text) {
    // The first pass guards inline markers wherever they stand; the second adds a backslash to
    // lines that would start a block. "- a_b" becomes "\- a\_b", which html shows as "- a_b" in a
    // paragraph, not as a bullet.
    std::string marked;
    for (char c : text) {
        // "<" too, so raw HTML in a spoken line or a name stays text in renderers that pass HTML.
        if (c == '\\' || c == '*' || c == '_' || c == '`' || c == '<') marked += '\\';
        marked += c;
    }
    std::string out;
    auto lines = text::lines(marked);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        auto line = lines[i];
        // Spaces around the line are left out only for the comparison with "---", since html trims
        // a line before it looks for a rule. The line itself is written with its spaces.
        auto bare = line;
        while (!bare.empty() && bare.front() == ' ') bare.remove_prefix(1);
        while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
        if (line.substr(0, 1) == "#" || line.substr(0, 2) == "- " || line.substr(0, 2) == "+ " || bare == "---")
            out += '\\';
        out += line;
    }
    return out;
}

}  // namespace corvane::MarkdownCopy
