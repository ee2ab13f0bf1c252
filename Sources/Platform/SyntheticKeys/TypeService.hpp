#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane {

class XTestConnection;

// What the typist needs of an X display: the keyboard map, which keys are down, and synthetic key
// events. Behind an interface so the typing rules run over a fake display too.
class KeyDisplay {
public:
    virtual ~KeyDisplay() = default;
    virtual bool canSend() = 0;
    // The key that gives `keysym` and whether it takes Shift; none when the map has none.
    struct Key {
        unsigned code = 0;
        bool shifted = false;
    };
    virtual std::optional<Key> keyFor(unsigned long keysym) = 0;
    virtual unsigned shiftCode() = 0;
    // Key codes with nothing on them, free to lend to a character the map lacks.
    virtual std::vector<unsigned> spareCodes() = 0;
    virtual void setKeysym(unsigned code, unsigned long keysym) = 0;  // 0: nothing on it again
    virtual bool anyModifierDown() = 0;
    virtual void sendKey(unsigned code, bool down) = 0;
    virtual void flush() = 0;
    // The process of the window that has the keyboard; none when unknown.
    virtual std::optional<int32_t> activeWindowProcess() = 0;

    // XTest on `displayName` (empty: $DISPLAY) over a connection of its own; one that can never send
    // when there is no display.
    static std::unique_ptr<KeyDisplay> open(const std::string& displayName = {});
    // XTest over a connection the caller shares with its other synthetic keys.
    static std::unique_ptr<KeyDisplay> over(std::shared_ptr<XTestConnection> connection);
};

// Types text into whatever has the keyboard, with synthetic key events: pieces of at most 20
// UTF-16 units, each sent as back-to-back key pairs followed by 8 ms. X11 joins the modifiers held
// on the real keyboard to synthetic keys, so before each piece it waits until none is down; a
// modifier still down after `modifierPatience` seconds leaves the rest untyped. A character the
// keyboard map lacks is lent a spare key code. Receivers (Xlib's, GTK's, xkbcommon's, Chromium's)
// read the new map only when they come to the key press, which on a busy machine can be seconds
// after it was sent, and a code that changed or emptied meanwhile types the wrong character or
// none. So a lent code keeps its meaning until the typing has been quiet for `giveBackAfterMs`,
// and with every spare code lent, the one pressed longest ago is lent anew once it has not been
// pressed for `reuseSettleMs`. Main thread only.
class TypeService {
public:
    using After = std::function<void(int milliseconds, std::function<void()>)>;
    using Log = std::function<void(const std::string&)>;
    // Milliseconds on a steady clock.
    using Clock = std::function<long()>;

    static constexpr int pieceGapMs = 8;
    static constexpr int modifierPollMs = 20;
    static constexpr double modifierPatience = 125;
    // Quiet typing after which the lent codes get nothing on them again.
    static constexpr int giveBackAfterMs = 10000;
    // With every spare code lent, how long a code's last press is given to be read before the
    // code stands for another character.
    static constexpr int reuseSettleMs = 2000;

    // `now` defaults to the steady clock.
    TypeService(KeyDisplay& display, After after, Log log = {}, Clock now = {});
    ~TypeService();

    bool canType() { return display_.canSend(); }
    // `done` runs once with whether the whole text went out. Empty text counts as typed.
    void type(const std::string& text, std::function<void(bool)> done);

    // The keysym X11 gives a code point.
    static unsigned long keysymFor(char32_t codePoint);

private:
    struct Run;
    struct Sent {
        size_t at = 0;   // where it stopped
        int waitMs = 0;  // before the rest: every spare code is lent and was pressed too lately
    };
    struct Lent {
        unsigned code = 0;
        long pressedAt = 0;
    };
    void next(const std::shared_ptr<Run>& run);
    void finish(const std::shared_ptr<Run>& run, bool whole);
    // Sends what it can of the piece from `offset`.
    Sent sendPiece(const std::u32string& piece, size_t offset);
    void giveBack();
    void giveBackWhenQuiet();

    KeyDisplay& display_;
    After after_;
    Log log_;
    Clock now_;
    std::shared_ptr<bool> alive_;
    // The codes lent now, by the character each stands for.
    std::map<char32_t, Lent> lent_;
    // Every code ever lent, whatever it stands for now.
    std::set<unsigned> borrowed_;
    int runs_ = 0;        // typing runs under way
    long quietTurn_ = 0;  // the latest end of typing; an earlier give-back waits for a later one
};

}  // namespace corvane
