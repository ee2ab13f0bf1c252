#pragma once

#include <QObject>
#include <QWidget>
#include <optional>

#include "WindowLayouts/WindowButtonPicker.hpp"

namespace corvane {

class TileLights;

// What the zoom-button grid shows: whether it is open and which cell the pointer is over. A setter
// given the value already held signals nothing.
class WindowButtonGridState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isOpen() const { return open_; }
    std::optional<WindowButtonPicker::Pick> hovered() const { return hovered_; }
    void setOpen(bool open);
    void setHovered(std::optional<WindowButtonPicker::Pick> hovered);

signals:
    void changed();

private:
    bool open_ = false;
    std::optional<WindowButtonPicker::Pick> hovered_;
};

// The grid of fifteen cells beside a window's zoom button: a black rounded panel with a tile per
// cell, the hovered one lit. Nothing on Linux exposes a zoom button to open it by, so only the view
// exists (the state gallery and the tests draw it).
class WindowButtonGrid final : public QWidget {
    Q_OBJECT
public:
    WindowButtonGrid(const WindowButtonPicker& picker, WindowButtonGridState& state, QWidget* parent = nullptr);
    // The hover's easing at its end (pictures).
    void settle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowButtonPicker picker_;
    WindowButtonGridState& state_;
    TileLights* lights_;
};

}  // namespace corvane
