#include "CardMarkup/InlineMarkdown.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>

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
    bool strike = false;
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

constexpr uint32_t kNowhere = UINT32_MAX;

// Where each part of a link can end, read once for the whole text, so that trying a link at every
// bracket never reads the rest of the text again: a text of brackets alone stays linear. Every
// scan reads escapes alike (a backslash takes the byte after it, whatever it is), and each one
// starts right after a byte that is not a backslash, where that reading is in step with a reading
// from the start of the text; so one reading from the start answers for all of them.
class LinkIndex {
public:
    explicit LinkIndex(std::string_view text) : text_(text), size_(static_cast<uint32_t>(text.size())) {
        const uint32_t n = size_;
        escaped_.assign(n, 0);
        for (uint32_t p = 0; p < n;) {
            if (text[p] == '\\' && p + 1 < n) {
                escaped_[p + 1] = 1;
                p += 2;
            } else {
                ++p;
            }
        }
        // Brackets pair as a stack does; an opening bracket left over never closes.
        closingBracket_.assign(n, kNowhere);
        std::vector<uint32_t> open;
        for (uint32_t p = 0; p < n; ++p) {
            if (escaped_[p]) continue;
            if (text[p] == '[') open.push_back(p);
            if (text[p] == ']' && !open.empty()) {
                closingBracket_[open.back()] = p;
                open.pop_back();
            }
        }
    }

    // The bracket that closes the one at `open`, counting nested pairs.
    std::optional<size_t> closingBracket(size_t open) const {
        if (escaped_[open]) return slowClosingBracket(open);
        if (closingBracket_[open] == kNowhere) return std::nullopt;
        return closingBracket_[open];
    }

    // A target written without angle brackets, from `start`: it ends at white space or at a ')'
    // without a partner; nullopt when its own parentheses do not pair.
    std::optional<size_t> targetEnd(size_t start) {
        if (start >= size_) return start;
        readTargets();
        const uint32_t space = spaceAfter_[start];
        const uint32_t close = unbalancedClose_[start];
        if (close != kNowhere && close < space) return close;
        if (space == start) return start;
        if (depthAfter_[space - 1] != depthBefore(start)) return std::nullopt;
        return space;
    }

    // The first `quote` at or after `start` that no backslash takes.
    std::optional<size_t> next(char quote, size_t start) {
        if (start >= size_) return std::nullopt;
        readTargets();
        const uint32_t found = nextActive_[slotOf(quote)][start];
        if (found == kNowhere) return std::nullopt;
        return found;
    }

private:
    static size_t slotOf(char quote) { return quote == '"' ? 0 : quote == '\'' ? 1 : 2; }

    int32_t depthBefore(size_t at) const { return at > 0 ? depthAfter_[at - 1] : 0; }

    // What the targets and titles need, read when the first one is tried: the parenthesis depth
    // after each byte, for each start the first ')' that takes the depth below the one it started
    // at, the next white space, and the next unescaped quote of each kind.
    void readTargets() {
        if (targetsRead_) return;
        targetsRead_ = true;
        const uint32_t n = size_;
        depthAfter_.assign(n, 0);
        int32_t level = 0;
        for (uint32_t p = 0; p < n; ++p) {
            if (!escaped_[p] && text_[p] == '(') ++level;
            if (!escaped_[p] && text_[p] == ')') --level;
            depthAfter_[p] = level;
        }
        std::vector<uint32_t> nextCloseAtDepth(2 * static_cast<size_t>(n) + 3, kNowhere);
        auto slot = [n](int32_t value) { return static_cast<size_t>(value + static_cast<int32_t>(n) + 1); };
        unbalancedClose_.assign(n, kNowhere);
        spaceAfter_.assign(n + 1, n);
        for (auto& next : nextActive_) next.assign(n + 1, kNowhere);
        for (uint32_t p = n; p-- > 0;) {
            const bool active = !escaped_[p];
            if (active && text_[p] == ')') nextCloseAtDepth[slot(depthAfter_[p])] = p;
            unbalancedClose_[p] = nextCloseAtDepth[slot(depthBefore(p) - 1)];
            spaceAfter_[p] = active && static_cast<unsigned char>(text_[p]) <= ' ' ? p : spaceAfter_[p + 1];
            for (const char quote : {'"', '\'', ')'}) {
                auto& next = nextActive_[slotOf(quote)];
                next[p] = active && text_[p] == quote ? p : next[p + 1];
            }
        }
    }

    // The scan itself, for a bracket a backslash took (the reader never asks for one).
    std::optional<size_t> slowClosingBracket(size_t open) const {
        size_t i = open + 1;
        int depth = 1;
        while (i < text_.size()) {
            if (text_[i] == '\\') {
                i += 2;
                continue;
            }
            if (text_[i] == '[') ++depth;
            if (text_[i] == ']' && --depth == 0) return i;
            ++i;
        }
        return std::nullopt;
    }

    std::string_view text_;
    uint32_t size_;
    std::vector<uint8_t> escaped_;
    std::vector<uint32_t> closingBracket_;
    bool targetsRead_ = false;
    std::vector<int32_t> depthAfter_;
    std::vector<uint32_t> unbalancedClose_;
    std::vector<uint32_t> spaceAfter_;
    std::array<std::vector<uint32_t>, 3> nextActive_;
};

// `[label](target "title")` at `index`; the title, when given, is read and dropped.
std::optional<LinkMatch> matchLink(std::string_view text, size_t index, LinkIndex& links) {
    const auto closing = links.closingBracket(index);
    if (!closing) return std::nullopt;
    size_t i = *closing;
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
        const auto end = links.targetEnd(start);
        if (!end) return std::nullopt;
        i = *end;
        match.target = unescaped(text.substr(start, i - start));
    }
    const size_t afterTarget = i;
    skipSpaces(text, i);
    if (i < text.size() && i > afterTarget && (text[i] == '"' || text[i] == '\'' || text[i] == '(')) {
        const char close = text[i] == '(' ? ')' : text[i];
        const auto end = links.next(close, i + 1);
        if (!end) return std::nullopt;
        i = *end + 1;
        skipSpaces(text, i);
    }
    if (i >= text.size() || text[i] != ')') return std::nullopt;
    match.end = i + 1;
    return match;
}

// The backtick runs of a text, so that each opening run finds its closing run of the same length
// without reading the text again.
class BacktickRuns {
public:
    explicit BacktickRuns(std::string_view text) {
        for (size_t i = text.find('`'); i != std::string_view::npos; i = text.find('`', i)) {
            const size_t length = runLength(text, i, '`');
            starts_[length].push_back(i);
            i += length;
        }
    }

    // The first run of exactly `length` backticks that starts at or after `from`. Callers ask
    // with `from` never decreasing, so each list is walked once.
    std::optional<size_t> next(size_t length, size_t from) {
        auto found = starts_.find(length);
        if (found == starts_.end()) return std::nullopt;
        size_t& at = walked_[length];
        const auto& starts = found->second;
        while (at < starts.size() && starts[at] < from) ++at;
        if (at == starts.size()) return std::nullopt;
        return starts[at];
    }

private:
    std::unordered_map<size_t, std::vector<size_t>> starts_;
    std::unordered_map<size_t, size_t> walked_;
};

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

std::vector<Piece> readPieces(std::string_view text, bool links, bool tildes = false) {
    std::vector<Piece> pieces;
    // Each piece but plain text starts at one of these bytes, and plain text lies between them.
    size_t marks = 0;
    for (const char c : text) marks += c == '*' || c == '_' || c == '`' || c == '[' || c == '<' || c == '~';
    pieces.reserve(2 * marks + 1);
    BacktickRuns backticks(text);
    std::optional<LinkIndex> linkIndex;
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
            const std::optional<size_t> closing = backticks.next(opening, i + opening);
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
        if (c == '*' || c == '_' || (tildes && c == '~')) {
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
            if (c == '*' || c == '~') {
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
            if (!linkIndex) linkIndex.emplace(text);
            if (auto link = matchLink(text, i, *linkIndex)) {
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
// same marker before it; two markers on both sides make strong emphasis, one makes emphasis. The
// runs that may still open wait on a stack; a pair drops the runs between its two ends from it,
// and a search that found nothing remembers how far down it looked for closers like this one, so
// no run is looked at twice for the same kind of closer.
// Pairs runs of exactly two tildes, each closing run with the nearest open one before it, and
// strikes what lies between through; then every tilde run is plain text again (a paired one
// empty), so emphasis never sees them.
void processStrikes(std::vector<Piece>& pieces) {
    std::vector<size_t> open;
    for (size_t at = 0; at < pieces.size(); ++at) {
        Piece& piece = pieces[at];
        if (piece.marker != '~' || piece.original != 2) continue;
        if (piece.canClose && !open.empty()) {
            const size_t opener = open.back();
            open.pop_back();
            for (size_t inside = opener + 1; inside < at; ++inside) pieces[inside].strike = true;
            pieces[opener].count = 0;
            piece.count = 0;
            continue;
        }
        if (piece.canOpen) open.push_back(at);
    }
    for (Piece& piece : pieces) {
        if (piece.marker != '~') continue;
        piece.text.assign(static_cast<size_t>(piece.count), '~');
        piece.marker = 0;
    }
}

void processEmphasis(std::vector<Piece>& pieces) {
    struct Pair {
        size_t opener;
        size_t closer;
        bool strong;
    };
    std::vector<Pair> pairs;
    std::vector<size_t> openers;
    // Per closer kind (marker, whether it can open, its length modulo three): how much of the
    // stack holds no partner for it.
    std::array<size_t, 12> bottom{};
    auto kindOf = [](const Piece& closer) {
        return (closer.marker == '*' ? 0 : 6) + (closer.canOpen ? 3 : 0) + static_cast<size_t>(closer.original % 3);
    };
    for (size_t closer = 0; closer < pieces.size(); ++closer) {
        Piece& current = pieces[closer];
        if (!current.marker) continue;
        if (current.canClose) {
            const size_t kind = kindOf(current);
            while (current.count > 0) {
                std::optional<size_t> found;
                for (size_t at = openers.size(); at-- > bottom[kind];) {
                    const Piece& candidate = pieces[openers[at]];
                    if (candidate.marker != current.marker) continue;
                    // A run that can both open and close pairs only when the lengths are not a
                    // multiple of three together (so that "*a**b*" stays one emphasis).
                    const int sum = candidate.original + current.original;
                    if ((candidate.canClose || current.canOpen) && sum % 3 == 0 &&
                        !(candidate.original % 3 == 0 && current.original % 3 == 0))
                        continue;
                    found = at;
                    break;
                }
                if (!found) {
                    bottom[kind] = openers.size();
                    break;
                }
                const size_t opener = openers[*found];
                // The runs between the two ends can no longer open or close anything.
                for (size_t at = *found + 1; at < openers.size(); ++at)
                    pieces[openers[at]].canOpen = pieces[openers[at]].canClose = false;
                openers.resize(*found + 1);
                const int use = pieces[opener].count >= 2 && current.count >= 2 ? 2 : 1;
                pieces[opener].count -= use;
                current.count -= use;
                pairs.push_back({opener, closer, use == 2});
                if (pieces[opener].count == 0) openers.pop_back();
                for (size_t& level : bottom) level = std::min(level, openers.size());
            }
        }
        if (current.canOpen && current.count > 0) openers.push_back(closer);
    }
    // Every piece strictly inside a pair takes its look.
    std::vector<int> emphasis(pieces.size() + 1, 0);
    std::vector<int> strong(pieces.size() + 1, 0);
    for (const Pair& pair : pairs) {
        auto& depth = pair.strong ? strong : emphasis;
        ++depth[pair.opener + 1];
        --depth[pair.closer];
    }
    int inEmphasis = 0;
    int inStrong = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        inEmphasis += emphasis[k];
        inStrong += strong[k];
        if (inEmphasis > 0) pieces[k].emphasis = true;
        if (inStrong > 0) pieces[k].strong = true;
    }
}

}  // namespace

std::optional<std::vector<InlineRun>> InlineMarkdown::parse(std::string_view raw) { return parse(raw, false); }

std::optional<std::vector<InlineRun>> InlineMarkdown::parse(std::string_view raw, bool strikethrough) {
    if (!validUtf8(raw)) return std::nullopt;
    std::vector<Piece> pieces = readPieces(raw, true, strikethrough);
    if (strikethrough) processStrikes(pieces);
    processEmphasis(pieces);
    std::vector<InlineRun> runs;
    for (Piece& piece : pieces) {
        InlineRun run{
            .text = piece.marker ? std::string(static_cast<size_t>(piece.count), piece.marker) : std::move(piece.text),
            .code = piece.code,
            .emphasis = piece.emphasis,
            .strong = piece.strong,
            .link = std::move(piece.link),
            .strike = piece.strike};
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
