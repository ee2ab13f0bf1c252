#include "CardMarkup/InlineMarkdown.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Text/Text.hpp"

namespace corvane {

namespace {

// A stretch of the text while it is read: plain text, a code span, or a run of emphasis markers
// that may still pair up with another.
struct Piece {
    std::string text;
    char marker = 0;   // '*' or '_' for a marker run
    int count = 0;     // markers of the run not yet used
    int original = 0;  // markers of the run as written
    bool canOpen = false;
    bool canClose = false;
    bool code = false;
    bool emphasis = false;
    bool strong = false;
    std::optional<std::string> link;
};

bool isAsciiPunctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}

bool validUtf8(std::string_view text) {
    int32_t index = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (index < length) {
        UChar32 c = 0;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, length, c);
        if (c < 0) return false;
    }
    return true;
}

// The code point before `index`, or nullopt at the start.
std::optional<char32_t> before(std::string_view text, size_t index) {
    if (index == 0) return std::nullopt;
    auto i = static_cast<int32_t>(index);
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, i, c);
    return static_cast<char32_t>(c);
}

std::optional<char32_t> at(std::string_view text, size_t index) {
    if (index >= text.size()) return std::nullopt;
    auto i = static_cast<int32_t>(index);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return static_cast<char32_t>(c);
}

// The start and end of the text count as white space.
bool whiteSpace(std::optional<char32_t> c) { return !c || text::isWhiteSpace(*c); }

bool punctuation(std::optional<char32_t> c) {
    if (!c) return false;
    if (*c < 0x80) return isAsciiPunctuation(static_cast<char>(*c));
    return u_ispunct(static_cast<UChar32>(*c));
}

std::string unescaped(std::string_view text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) ++i;
        result += text[i];
    }
    return result;
}

size_t runLength(std::string_view text, size_t index, char c) {
    size_t end = index;
    while (end < text.size() && text[end] == c) ++end;
    return end - index;
}

struct LinkMatch {
    std::string_view label;
    std::string target;
    size_t end = 0;
};

void skipSpaces(std::string_view text, size_t& index) {
    while (index < text.size() && (text[index] == ' ' || text[index] == '\t' || text[index] == '\n')) ++index;
}

// `[label](target "title")` at `index`; the title, when given, is read and dropped.
std::optional<LinkMatch> matchLink(std::string_view text, size_t index) {
    size_t i = index + 1;
    int depth = 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
            continue;
        }
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) break;
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    LinkMatch match;
    match.label = text.substr(index + 1, i - index - 1);
    i += 1;
    if (i >= text.size() || text[i] != '(') return std::nullopt;
    ++i;
    skipSpaces(text, i);
    size_t start = i;
    if (i < text.size() && text[i] == '<') {
        size_t close = text.find_first_of("<>\n", i + 1);
        if (close == std::string_view::npos || text[close] != '>') return std::nullopt;
        match.target = unescaped(text.substr(i + 1, close - i - 1));
        i = close + 1;
    } else {
        int parens = 0;
        while (i < text.size()) {
            char c = text[i];
            if (c == '\\' && i + 1 < text.size()) {
                i += 2;
                continue;
            }
            if (static_cast<unsigned char>(c) <= ' ') break;
            if (c == '(') ++parens;
            if (c == ')') {
                if (parens == 0) break;
                --parens;
            }
            ++i;
        }
        if (parens != 0) return std::nullopt;
        match.target = unescaped(text.substr(start, i - start));
    }
    const size_t afterTarget = i;
    skipSpaces(text, i);
    if (i < text.size() && i > afterTarget && (text[i] == '"' || text[i] == '\'' || text[i] == '(')) {
        const char close = text[i] == '(' ? ')' : text[i];
        ++i;
        while (i < text.size() && text[i] != close) i += text[i] == '\\' ? 2 : 1;
        if (i >= text.size()) return std::nullopt;
        ++i;
        skipSpaces(text, i);
    }
    if (i >= text.size() || text[i] != ')') return std::nullopt;
    match.end = i + 1;
    return match;
}

// `<scheme:rest>` at `index`: the address without its brackets.
std::optional<std::string_view> matchAutolink(std::string_view text, size_t index) {
    size_t i = index + 1;
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (i >= text.size() || !letter(text[i])) return std::nullopt;
    size_t schemeStart = i;
    while (i < text.size() && (letter(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' ||
                               text[i] == '.' || text[i] == '-'))
        ++i;
    const size_t schemeLength = i - schemeStart;
    if (schemeLength < 2 || schemeLength > 32 || i >= text.size() || text[i] != ':') return std::nullopt;
    while (i < text.size() && text[i] != '>') {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == '<') return std::nullopt;
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    return text.substr(index + 1, i - index - 1);
}

void processEmphasis(std::vector<Piece>& pieces);

std::vector<Piece> readPieces(std::string_view text, bool links) {
    std::vector<Piece> pieces;
    std::string plain;
    auto flush = [&] {
        if (plain.empty()) return;
        Piece piece;
        piece.text = std::move(plain);
        pieces.push_back(std::move(piece));
        plain.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && isAsciiPunctuation(text[i + 1])) {
            plain += text[i + 1];
            i += 2;
            continue;
        }
        if (c == '`') {
            const size_t opening = runLength(text, i, '`');
            size_t search = i + opening;
            std::optional<size_t> closing;
            while (search < text.size()) {
                size_t next = text.find('`', search);
                if (next == std::string_view::npos) break;
                size_t length = runLength(text, next, '`');
                if (length == opening) {
                    closing = next;
                    break;
                }
                search = next + length;
            }
            if (!closing) {
                plain.append(opening, '`');
                i += opening;
                continue;
            }
            std::string content(text.substr(i + opening, *closing - i - opening));
            if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
                content.find_first_not_of(' ') != std::string::npos)
                content = content.substr(1, content.size() - 2);
            flush();
            Piece span;
            span.text = std::move(content);
            span.code = true;
            pieces.push_back(std::move(span));
            i = *closing + opening;
            continue;
        }
        if (c == '*' || c == '_') {
            const size_t length = runLength(text, i, c);
            const auto previous = before(text, i);
            const auto next = at(text, i + length);
            const bool leftFlanking =
                !whiteSpace(next) && (!punctuation(next) || whiteSpace(previous) || punctuation(previous));
            const bool rightFlanking =
                !whiteSpace(previous) && (!punctuation(previous) || whiteSpace(next) || punctuation(next));
            Piece run;
            run.marker = c;
            run.count = run.original = static_cast<int>(length);
            if (c == '*') {
                run.canOpen = leftFlanking;
                run.canClose = rightFlanking;
            } else {
                run.canOpen = leftFlanking && (!rightFlanking || punctuation(previous));
                run.canClose = rightFlanking && (!leftFlanking || punctuation(next));
            }
            flush();
            pieces.push_back(std::move(run));
            i += length;
            continue;
        }
        if (links && c == '[') {
            if (auto link = matchLink(text, i)) {
                flush();
                std::vector<Piece> inner = readPieces(link->label, false);
                processEmphasis(inner);
                for (Piece& piece : inner) {
                    if (piece.marker) {
                        piece.text.assign(static_cast<size_t>(piece.count), piece.marker);
                        piece.marker = 0;
                    }
                    piece.link = link->target;
                    pieces.push_back(std::move(piece));
                }
                i = link->end;
                continue;
            }
        }
        if (links && c == '<') {
            if (auto address = matchAutolink(text, i)) {
                flush();
                Piece piece;
                piece.text = std::string(*address);
                piece.link = piece.text;
                pieces.push_back(std::move(piece));
                i += address->size() + 2;
                continue;
            }
        }
        plain += c;
        ++i;
    }
    flush();
    return pieces;
}

// Pairs marker runs from the inside out: each closing run takes the nearest opening run of the
// same marker before it; two markers on both sides make strong emphasis, one makes emphasis.
void processEmphasis(std::vector<Piece>& pieces) {
    for (size_t closer = 0; closer < pieces.size(); ++closer) {
        while (pieces[closer].marker && pieces[closer].canClose && pieces[closer].count > 0) {
            std::optional<size_t> opener;
            for (size_t o = closer; o-- > 0;) {
                const Piece& candidate = pieces[o];
                if (candidate.marker != pieces[closer].marker || !candidate.canOpen || candidate.count == 0) continue;
                // A run that can both open and close pairs only when the lengths are not a
                // multiple of three together (so that "*a**b*" stays one emphasis).
                const int sum = candidate.original + pieces[closer].original;
                if ((candidate.canClose || pieces[closer].canOpen) && sum % 3 == 0 &&
                    !(candidate.original % 3 == 0 && pieces[closer].original % 3 == 0))
                    continue;
                opener = o;
                break;
            }
            if (!opener) break;
            const int use = pieces[*opener].count >= 2 && pieces[closer].count >= 2 ? 2 : 1;
            pieces[*opener].count -= use;
            pieces[closer].count -= use;
            for (size_t k = *opener + 1; k < closer; ++k) {
                (use == 2 ? pieces[k].strong : pieces[k].emphasis) = true;
                pieces[k].canOpen = pieces[k].canClose = false;
            }
        }
    }
}

}  // namespace

std::optional<std::vector<InlineRun>> InlineMarkdown::parse(std::string_view raw) {
    if (!validUtf8(raw)) return std::nullopt;
    std::vector<Piece> pieces = readPieces(raw, true);
    processEmphasis(pieces);
    std::vector<InlineRun> runs;
    for (Piece& piece : pieces) {
        InlineRun run{
            .text = piece.marker ? std::string(static_cast<size_t>(piece.count), piece.marker) : std::move(piece.text),
            .code = piece.code,
            .emphasis = piece.emphasis,
            .strong = piece.strong,
            .link = std::move(piece.link)};
        if (run.text.empty()) continue;
        if (!runs.empty() && runs.back().sameLook(run))
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    }
    return runs;
}

size_t InlineMarkdown::KeyHash::operator()(const Key& key) const noexcept {
    size_t hash = std::hash<std::string>()(key.raw);
    hash = hash * 31 + std::hash<double>()(key.size);
    return hash * 31 + std::hash<double>()(key.scale);
}

}  // namespace corvane
