#include "Platform/SyntheticKeys/TypeService.hpp"

#include <map>

#include "Platform/SyntheticKeys/SyntheticKeyCount.hpp"

namespace corvane {

namespace {

constexpr int pieceLimit = 20;

std::u32string decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size()) length = 1;
        char32_t value = length == 1 ? (c < 0x80 ? c : 0xFFFD) : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

// Pieces of at most `pieceLimit` UTF-16 units, never inside a code point.
std::vector<std::u32string> pieces(const std::u32string& text) {
    std::vector<std::u32string> out;
    std::u32string piece;
    int units = 0;
    for (char32_t c : text) {
        const int cost = c >= 0x10000 ? 2 : 1;
        if (!piece.empty() && units + cost > pieceLimit) {
            out.push_back(std::move(piece));
            piece.clear();
            units = 0;
        }
        piece.push_back(c);
        units += cost;
    }
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

}  // namespace

struct TypeService::Run {
    std::vector<std::u32string> pieces;
    size_t index = 0;
    size_t offset = 0;
    long polls = 0;  // counted whole, so a long wait does not drift past the patience
    std::function<void(bool)> done;
};

TypeService::TypeService(KeyDisplay& display, After after, Log log)
    : display_(display), after_(std::move(after)), log_(std::move(log)), alive_(std::make_shared<bool>(true)) {
    if (!log_) log_ = [](const std::string&) {};
}

TypeService::~TypeService() { *alive_ = false; }

unsigned long TypeService::keysymFor(char32_t codePoint) {
    if (codePoint == U'\n') return 0xff0d;  // Return
    if (codePoint == U'\t') return 0xff09;  // Tab
    if ((codePoint >= 0x20 && codePoint <= 0x7e) || (codePoint >= 0xa0 && codePoint <= 0xff)) return codePoint;
    return 0x01000000UL | codePoint;
}

void TypeService::type(const std::string& text, std::function<void(bool)> done) {
    if (!display_.canSend()) {
        done(false);
        return;
    }
    auto run = std::make_shared<Run>();
    run->pieces = pieces(decode(text));
    run->done = std::move(done);
    next(run);
}

void TypeService::next(const std::shared_ptr<Run>& run) {
    if (run->index >= run->pieces.size()) {
        run->done(true);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    if (display_.anyModifierDown()) {
        // A held modifier would join every key sent now; a newer hold's key counts too.
        if (double(run->polls) * modifierPollMs >= modifierPatience * 1000) {
            log_("  a modifier stayed down for " + std::to_string(int(modifierPatience)) + "s — not typing");
            run->done(false);
            return;
        }
        ++run->polls;
        after_(modifierPollMs, [this, alive, run] {
            if (alive.lock()) next(run);
        });
        return;
    }
    std::vector<unsigned> lent;
    const auto& piece = run->pieces[run->index];
    run->offset = sendPiece(piece, run->offset, lent);
    if (run->offset >= piece.size()) {
        ++run->index;
        run->offset = 0;
    }
    after_(pieceGapMs, [this, alive, run, lent] {
        if (!alive.lock()) return;
        // The lent keys go back only now, once the receiver has had time to read them.
        for (unsigned code : lent) display_.setKeysym(code, 0);
        if (!lent.empty()) display_.flush();
        next(run);
    });
}

size_t TypeService::sendPiece(const std::u32string& piece, size_t offset, std::vector<unsigned>& lent) {
    std::vector<unsigned> spare;
    std::map<char32_t, unsigned> borrowed;
    struct Press {
        unsigned code;
        bool shifted;
    };
    std::vector<Press> presses;
    size_t at = offset;
    bool spareRead = false;
    for (; at < piece.size(); ++at) {
        const unsigned long keysym = keysymFor(piece[at]);
        if (auto key = display_.keyFor(keysym)) {
            presses.push_back({key->code, key->shifted});
            continue;
        }
        if (auto found = borrowed.find(piece[at]); found != borrowed.end()) {
            presses.push_back({found->second, false});
            continue;
        }
        if (!spareRead) {
            spare = display_.spareCodes();
            spareRead = true;
        }
        // No spare key left: the rest of the piece goes after the lent keys are back.
        if (spare.empty()) break;
        const unsigned code = spare.back();
        spare.pop_back();
        display_.setKeysym(code, keysym);
        borrowed[piece[at]] = code;
        lent.push_back(code);
        presses.push_back({code, false});
    }
    if (presses.empty() && at < piece.size()) {
        // Not even one spare key: skip the character rather than stall.
        return at + 1;
    }
    if (!lent.empty()) display_.flush();
    unsigned events = 0;
    for (const auto& press : presses) events += press.shifted ? 4 : 2;
    synthetickeys::noteSent(events);
    const unsigned shift = display_.shiftCode();
    for (const auto& press : presses) {
        if (press.shifted) display_.sendKey(shift, true);
        display_.sendKey(press.code, true);
        display_.sendKey(press.code, false);
        if (press.shifted) display_.sendKey(shift, false);
    }
    display_.flush();
    return at;
}

}  // namespace corvane
