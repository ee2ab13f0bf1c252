#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvane {

class XTestConnection;

// The keys that make an application paste the clipboard. Terminals keep Ctrl+V for the programs
// running in them (it inserts the next key literally), so most paste with Ctrl+Shift+V; xterm and
// rxvt paste only a selection, with Shift+Insert, which then must hold what the clipboard holds.
enum class PasteChord { controlV, controlShiftV, shiftInsert };

// The chord for a window of this X class (WM_CLASS, its instance or class part, in any case);
// Ctrl+V for anything not known to be a terminal.
PasteChord pasteChordFor(std::string_view windowClass);

// Makes the application that has the keyboard paste, with a synthetic Ctrl+V. On X11 nothing asks
// for permission: synthetic keys are possible exactly when the display offers the XTEST
// extension, and that is what "trusted" means here. Main thread only.
class PasteService {
public:
    virtual ~PasteService() = default;

    // Whether synthetic keys reach other applications on this display.
    virtual bool canPaste() = 0;
    // Whether the desktop's active window belongs to this process.
    virtual bool frontIsOwnWindow() = 0;
    // The chord the active window pastes with; Ctrl+V when it cannot be told.
    virtual PasteChord frontPasteChord() { return PasteChord::controlV; }
    // Sends the active window's paste chord (Ctrl+V for most): every modifier held now is released
    // first and pressed again afterwards, so only the chord's own modifiers travel with its key.
    // False when nothing was sent; never half a key pair.
    virtual bool paste() = 0;

    // Shows where the person reads whether synthetic keys work; the owner says where that is.
    void openAccessibilitySettings() const {
        if (onOpenAccessibilitySettings) onOpenAccessibilitySettings();
    }
    std::function<void()> onOpenAccessibilitySettings;

    // XTest on `displayName` (empty: $DISPLAY), over a connection of its own; one that can never
    // paste when there is no display.
    static std::unique_ptr<PasteService> forDisplay(const std::string& displayName = {});
    // XTest over a connection the caller shares with its other synthetic keys.
    static std::unique_ptr<PasteService> over(std::shared_ptr<XTestConnection> connection);
};

}  // namespace corvane
