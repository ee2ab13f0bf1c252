/*
 * Judges from a snapshot of the focused element whether dictated words can be typed there, then
 * shapes those words for delivery. decide() turns a Probe into a route by asking
 * containsEditableTarget(), which follows focused children down and asks isEditable() at each
 * level. prepared() flattens text to one line, and chunked() cuts text into short pieces. All of
 * it works on its arguments alone, with no shared state.
 */
#include "Dictation/FocusTarget.hpp"

#include <algorithm>
#include <array>

namespace corvane {

// The role is tested before the depth, so an element reached at depth 0 is still judged, though
// its children are not. A child without focus is skipped together with everything below it.
bool FocusTarget::isPasswordField(const Snapshot& snapshot, int depth) {
    if (snapshot.role == secureRole) return true;
    if (depth <= 0) return false;
    for (const auto& child : snapshot.children)
        if (child.isFocused && isPasswordField(child, depth - 1)) return true;
    return false;
}

bool FocusTarget::isEditableRole(std::string_view role) {
    static constexpr std::array<std::string_view, 5> roles{"entry", "text", "password text", "combo box", "terminal"};
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

// The order of the tests decides. A disabled element refuses even when it is a password field, and
// a password field accepts whatever it declares. After that an explicit declaration settles it
// either way: declaresEditable=false wins over a settable value. Only an undeclared, unsettable
// element falls back to its role, and then needs a selected text range too.
bool FocusTarget::isEditable(const Snapshot& snapshot) {
    if (!snapshot.isEnabled) return false;
    if (snapshot.role == secureRole) return true;
    if (snapshot.declaresEditable) return *snapshot.declaresEditable;
    if (snapshot.valueIsSettable) return true;
    return snapshot.hasSelectedTextRange && isEditableRole(snapshot.role);
}

bool FocusTarget::containsEditableTarget(const Snapshot& snapshot, int depth) {
    if (isEditable(snapshot)) return true;
    if (depth < 1) return false;
    return std::any_of(snapshot.children.begin(), snapshot.children.end(), [depth](const Snapshot& child) {
        return child.isFocused && containsEditableTarget(child, depth - 1);
    });
}

namespace dictationRoute {

namespace {
const char* word(bool value) { return value ? "true" : "false"; }
}  // namespace

std::string Probe::shortDescription() const {
    if (std::holds_alternative<NothingFocused>(value)) return "nothingFocused";
    if (std::holds_alternative<Unknown>(value)) return "unknown";
    const auto& s = std::get<Focused>(value).snapshot;
    std::string editable = s.declaresEditable ? word(*s.declaresEditable) : "–";
    return "focused(" + (s.role.empty() ? std::string("?") : s.role) + " editable=" + editable +
           " settable=" + word(s.valueIsSettable) + " range=" + word(s.hasSelectedTextRange) +
           " enabled=" + word(s.isEnabled) + ")";
}

// An element known to be uneditable and an absence of focus both lead to copy. A failed probe
// (Unknown) leads to type, so not knowing is treated differently from knowing there is no target.
DictationRoute decide(const Probe& probe) {
    if (const auto* focused = std::get_if<Focused>(&probe.value))
        return FocusTarget::containsEditableTarget(focused->snapshot) ? DictationRoute::type : DictationRoute::copy;
    if (std::holds_alternative<NothingFocused>(probe.value)) return DictationRoute::copy;
    return DictationRoute::type;
}

std::string_view rawValue(DictationRoute route) { return route == DictationRoute::type ? "type" : "copy"; }

}  // namespace dictationRoute

namespace dictationText {

namespace {

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The byte length of the UTF-8 sequence that starts with `lead`; a stray byte counts alone.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

}  // namespace

std::optional<std::string> prepared(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Non-breaking and other Unicode spaces count as blanks too: U+00A0, U+2000–U+200A,
        // U+2028, U+2029, U+202F, U+205F, U+3000.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t blank = 0;
        if (isBlank(c)) {
            // Next come the multi-byte blanks, each checked against the remaining length first, so
            // a sequence cut off at the end is copied as ordinary bytes. 0xC2 0x85 is U+0085, the
            // next-line control.
            blank = 1;
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) == 0xA0 ||
                    static_cast<unsigned char>(text[i + 1]) == 0x85)) {
            blank = 2;
        } else if (c == 0xE2 && i + 2 < text.size()) {
            const unsigned char b = static_cast<unsigned char>(text[i + 1]);
            const unsigned char d = static_cast<unsigned char>(text[i + 2]);
            if ((b == 0x80 && (d <= 0x8A || d == 0xA8 || d == 0xA9 || d == 0xAF)) || (b == 0x81 && d == 0x9F))
                blank = 3;
        } else if (c == 0xE3 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(text[i + 2]) == 0x80) {
            blank = 3;
        }
        if (blank) {
            // A run gives one blank and a leading run gives none: "  a\n\n b " becomes "a b ", and
            // the last blank is dropped after the loop. As runs are already collapsed, removing
            // one is enough.
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
            i += blank;
            continue;
        }
        out.push_back(text[i]);
        ++i;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty()) return std::nullopt;
    return out;
}

std::vector<std::string> chunked(std::string_view text, int limit) {
    std::vector<std::string> pieces;
    // A code point outside the basic plane costs two UTF-16 units, so a smaller limit could never
    // hold one.
    const int effective = std::max(limit, 2);
    std::string piece;
    int units = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Clipping to what is left keeps a truncated final sequence inside the text.
        const size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const int cost = length == 4 ? 2 : 1;
        // The piece closes before the code point that would overflow it. At limit 20, a piece of
        // 19 units followed by an emoji of cost 2 would reach 21, so it ends at 19 and the emoji
        // starts the next. Joined in order, the pieces give back the input exactly.
        if (!piece.empty() && units + cost > effective) {
            pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it must be cleared before reuse.
            piece.clear();
            units = 0;
        }
        piece.append(text.substr(i, length));
        units += cost;
        i += length;
    }
    if (!piece.empty()) pieces.push_back(std::move(piece));
    return pieces;
}

}  // namespace dictationText

}  // namespace corvane
