#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace corvane {

// One connection to an X display for synthetic keys: pasting and typing both send through it, so
// the program holds one XTest client however many features send keys. Main thread only.
class XTestConnection {
public:
    // `displayName` (empty: $DISPLAY); one that can never send when there is no display.
    explicit XTestConnection(const std::string& displayName = {});
    ~XTestConnection();
    XTestConnection(const XTestConnection&) = delete;
    XTestConnection& operator=(const XTestConnection&) = delete;

    // Whether the display is open and offers the XTEST extension.
    bool canSend() const { return display_ && hasXTest_; }
    // The open display; null when none could be opened.
    _XDisplay* display() const { return display_; }

    // A window's first 32-bit property of `type`; 0 when it has none.
    unsigned long property(unsigned long window, const char* name, unsigned long type);
    // The process of the window that has the keyboard; none when unknown.
    std::optional<int32_t> activeWindowProcess();
    // The modifier keys down now, by the modifier map: Shift, Lock excepted, Control, Mod1 to Mod5.
    std::vector<unsigned> heldModifiers();

private:
    _XDisplay* display_ = nullptr;
    bool hasXTest_ = false;
};

}  // namespace corvane
