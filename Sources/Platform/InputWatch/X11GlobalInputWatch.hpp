#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "Platform/InputWatch/GlobalInputWatch.hpp"

class QSocketNotifier;

namespace corvane {

// The watch on X11: raw key and button events of XInput 2 on the root window, read on a
// connection of its own. The modifiers are kept per key code from the keyboard's state when the
// watch starts, and the modifier map is read again when the keyboard's mapping changes: Mod1 and
// ISO_Level3_Shift are Alt (option), Mod4 is Super (command), Lock is Caps Lock, Num Lock nothing.
// Raw events of the XTest keyboard are dropped as long as the program's own count of synthetic
// keys has some left, so that its own pastes and typing never look like the person's keys.
class X11GlobalInputWatch final : public GlobalInputWatch {
    Q_OBJECT
public:
    // Without a display name, $DISPLAY.
    explicit X11GlobalInputWatch(std::optional<std::string> display = std::nullopt, QObject* parent = nullptr);
    ~X11GlobalInputWatch() override;

    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    bool isGranted() const override;
    std::vector<HoldKeyWatchFacts> ownTaps() const override;

    struct Connection;

private:
    void drain();
    void readModifierMap();
    void handle(int type, int detail, int source);
    uint64_t currentFlags() const;

    std::optional<std::string> displayName_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<uint64_t, 256> flagOfKey_{};
    std::array<bool, 256> down_{};
    uint64_t flags_ = 0;
    bool running_ = false;
};

}  // namespace corvane
