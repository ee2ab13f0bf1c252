/*
 * Keeps windows and one screen in memory and answers the mover interface from them, so layout code
 * can be tested without a real desktop. add() enters a window in both maps under one id and makes
 * it the front one; frame() and move() first check the caller's window against the stored
 * identity.
 */
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "CorvaneApp/WindowLayouts/WindowMover.hpp"
#include "WindowLayouts/WindowLayout.hpp"

namespace corvane::test {

// Windows and one screen as a test sets them; moves land where asked unless a window keeps a
// minimum width.
class FakeWindowMover final : public WindowMover {
public:
    struct Window {
        LayoutRect frame;
        bool fullScreen = false;
        double minimumWidth = 0;
    };
    std::map<unsigned long, Window> windows;
    std::map<unsigned long, LayoutWindow> identities;
    std::optional<unsigned long> front;
    bool trusted = true;
    LayoutScreen only{{0, 0, 1000, 724}, {0, 0, 1000, 700}};
    // Holds the targets asked for, not the frames that resulted.
    std::vector<LayoutRect> moves;

    LayoutWindow add(unsigned long id, LayoutRect frame) {
        // Adding an id again starts it afresh, clearing its full-screen flag and minimum width.
        windows[id] = {frame};
        identities[id] = LayoutWindow{id, pid_t(1000 + id), "xlogo.XLogo"};
        front = id;
        return identities[id];
    }

    bool isTrusted() override { return trusted; }
    std::optional<LayoutWindow> frontWindow() override {
        if (!trusted || !front) return std::nullopt;
        return identities.at(*front);
    }
    bool isSameWindow(const LayoutWindow& w) override {
        auto found = identities.find(w.id);
        // The whole identity is compared, so a matching id with another process does not pass.
        return found != identities.end() && found->second == w;
    }
    std::optional<LayoutRect> frame(const LayoutWindow& w) override {
        if (!isSameWindow(w)) return std::nullopt;
        return windows.at(w.id).frame;
    }
    std::optional<LayoutRect> move(const LayoutWindow& w, const LayoutRect& target, const LayoutRect& bound) override {
        if (!isSameWindow(w)) return std::nullopt;
        Window& window = windows.at(w.id);
        moves.push_back(target);
        window.frame = target;
        // A window with minimum width 600 asked to take 500 keeps 600 and the target's height, and
        // placement() decides where that lands within the bound.
        if (target.width < window.minimumWidth)
            window.frame = WindowLayouts::placement({window.minimumWidth, target.height}, target, bound);
        return window.frame;
    }
    // Unlike frame() and move(), this makes no identity check: at() throws for an id that was
    // never added.
    bool isFullScreen(const LayoutWindow& w) override { return windows.at(w.id).fullScreen; }
    std::optional<LayoutScreen> screen(const LayoutRect&) override { return only; }
    std::optional<LayoutScreen> mainScreen() override { return only; }
};

}  // namespace corvane::test
