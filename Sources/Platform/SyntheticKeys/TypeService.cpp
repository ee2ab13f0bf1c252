#include "Platform/SyntheticKeys/TypeService.hpp"

#include <algorithm>
#include <chrono>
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

TypeService::TypeService(KeyDisplay& display, After after, Log log, Clock now)
    : display_(display),
      after_(std::move(after)),
      log_(std::move(log)),
      now_(std::move(now)),
      alive_(std::make_shared<bool>(true)) {
    if (!log_) log_ = [](const std::string&) {};
    if (!now_)
        now_ = [] {
            return long(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
        };
}

TypeService::~TypeService() {
    *alive_ = false;
    // The map is left as it was found.
    giveBack();
}

void TypeService::giveBack() {
    if (lent_.empty()) return;
    for (const auto& [character, lent] : lent_) display_.setKeysym(lent.code, 0);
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
    if (sent.waitMs > 0) {
        after_(sent.waitMs, [this, alive, run] {
            if (alive.lock()) next(run);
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
    Sent sent{offset, 0};
    bool spareRead = false;
    bool lentNow = false;
    const long now = now_();
    for (; sent.at < piece.size(); ++sent.at) {
        const char32_t character = piece[sent.at];
        const unsigned long keysym = keysymFor(character);
        if (auto found = lent_.find(character); found != lent_.end()) {
            found->second.pressedAt = now;
            presses.push_back({found->second.code, false});
            continue;
        }
        // The display's own idea of the map can lag behind the codes lent and lent anew, so a
        // code this typist ever lent is never taken for a character's home key.
        if (auto key = display_.keyFor(keysym); key && !borrowed_.contains(key->code)) {
            presses.push_back({key->code, key->shifted});
            continue;
        }
        if (!spareRead) {
            spare = display_.spareCodes();
            spareRead = true;
        }
        unsigned code = 0;
        if (!spare.empty()) {
            code = spare.back();
            spare.pop_back();
        } else if (!lent_.empty()) {
            // Every spare code is lent: the one pressed longest ago stands for this character,
            // once its last press has had time to be read.
            const auto oldest = std::min_element(lent_.begin(), lent_.end(), [](const auto& a, const auto& b) {
                return a.second.pressedAt < b.second.pressedAt;
            });
            const long idle = now - oldest->second.pressedAt;
            if (idle < reuseSettleMs) {
                sent.waitMs = int(reuseSettleMs - idle);
                break;
            }
            code = oldest->second.code;
            lent_.erase(oldest);
        } else {
            // No key for this character at all: it is left out rather than stall the text.
            continue;
        }
        display_.setKeysym(code, keysym);
        borrowed_.insert(code);
        lent_[character] = Lent{code, now};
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
