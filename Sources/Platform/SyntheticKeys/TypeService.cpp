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

TypeService::~TypeService() {
    *alive_ = false;
    // The map is left as it was found.
    giveBack();
}

void TypeService::giveBack() {
    if (lent_.empty()) return;
    for (const auto& [character, code] : lent_) display_.setKeysym(code, 0);
    lent_.clear();
    display_.flush();
}

void TypeService::giveBackWhenQuiet() {
    const long turn = ++quietTurn_;
    std::weak_ptr<bool> alive = alive_;
    after_(giveBackAfterMs, [this, alive, turn] {
        // Typing that started or ended since keeps the codes for its own quiet time.
        if (alive.lock() && turn == quietTurn_ && runs_ == 0) giveBack();
    });
}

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
    ++runs_;
    next(run);
}

void TypeService::finish(const std::shared_ptr<Run>& run, bool whole) {
    --runs_;
    if (!lent_.empty()) giveBackWhenQuiet();
    run->done(whole);
}

void TypeService::next(const std::shared_ptr<Run>& run) {
    if (run->index >= run->pieces.size()) {
        finish(run, true);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    if (display_.anyModifierDown()) {
        // A held modifier would join every key sent now; a newer hold's key counts too.
        if (double(run->polls) * modifierPollMs >= modifierPatience * 1000) {
            log_("  a modifier stayed down for " + std::to_string(int(modifierPatience)) + "s — not typing");
            finish(run, false);
            return;
        }
        ++run->polls;
        after_(modifierPollMs, [this, alive, run] {
            if (alive.lock()) next(run);
        });
        return;
    }
    const auto& piece = run->pieces[run->index];
    const Sent sent = sendPiece(piece, run->offset);
    run->offset = sent.at;
    if (run->offset >= piece.size()) {
        ++run->index;
        run->offset = 0;
    }
    if (sent.outOfKeys) {
        // Every spare code is lent: once the receiver has had time to read the keys sent, they
        // are given back and lent anew to the characters still to come.
        after_(reuseSettleMs, [this, alive, run] {
            if (!alive.lock()) return;
            giveBack();
            next(run);
        });
        return;
    }
    after_(pieceGapMs, [this, alive, run] {
        if (alive.lock()) next(run);
    });
}

TypeService::Sent TypeService::sendPiece(const std::u32string& piece, size_t offset) {
    std::vector<unsigned> spare;
    struct Press {
        unsigned code;
        bool shifted;
    };
    std::vector<Press> presses;
    Sent sent{offset, false};
    bool spareRead = false;
    bool lentNow = false;
    for (; sent.at < piece.size(); ++sent.at) {
        const char32_t character = piece[sent.at];
        const unsigned long keysym = keysymFor(character);
        if (auto key = display_.keyFor(keysym)) {
            presses.push_back({key->code, key->shifted});
            continue;
        }
        if (auto found = lent_.find(character); found != lent_.end()) {
            presses.push_back({found->second, false});
            continue;
        }
        if (!spareRead) {
            spare = display_.spareCodes();
            spareRead = true;
        }
        if (spare.empty()) {
            // Codes lent earlier come back for the rest; with none lent at all there is no key
            // for this character, which is left out rather than stall the text.
            if (!lent_.empty()) {
                sent.outOfKeys = true;
                break;
            }
            continue;
        }
        const unsigned code = spare.back();
        spare.pop_back();
        display_.setKeysym(code, keysym);
        lent_[character] = code;
        lentNow = true;
        presses.push_back({code, false});
    }
    if (lentNow) display_.flush();
    if (presses.empty()) return sent;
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
    return sent;
}

}  // namespace corvane
