#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "WindowLayouts/WindowLayoutPicker.hpp"

namespace corvane {

class TileLights;

class MotionAnimation;
class PanelWindowLayer;

// What the strip shows: whether it is open and which tile the pointer is over. A setter given the
// value already held signals nothing.
class WindowLayoutStripState final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isOpen() const { return open_; }
    std::optional<WindowLayout> hovered() const { return hovered_; }
    void setOpen(bool open);
    void setHovered(std::optional<WindowLayout> hovered);

signals:
    void changed();

private:
    bool open_ = false;
    std::optional<WindowLayout> hovered_;
};

// The strip: a black rounded panel with the fourteen tiles, the hovered one lit.
class WindowLayoutStrip final : public QWidget {
    Q_OBJECT
public:
    WindowLayoutStrip(const WindowLayoutPicker& picker, WindowLayoutStripState& state, QWidget* parent = nullptr);
    void setPicker(const WindowLayoutPicker& picker);
    const WindowLayoutPicker& picker() const { return picker_; }
    // Without a compositor nothing outside the rounded panel may show.
    void setOpaque(bool opaque);
    // How far the strip has come in, 0 to 1: it grows from 92 % about its top centre as it comes,
    // unless `scaled` is off (reduce motion), when only its opacity follows.
    void setAppearance(double appearance, bool scaled);
    // The hover's easing at its end (pictures).
    void settle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WindowLayoutPicker picker_;
    WindowLayoutStripState& state_;
    bool opaque_ = false;
    TileLights* lights_;
    double appearance_ = 1;
    bool scaled_ = true;
};

// The strip's window under the island: made at the first show, no focus, no input, above other
// windows, on every desktop. It fades in on show and out on hide, then leaves the screen.
class WindowLayoutStripWindow final : public QObject {
    Q_OBJECT
public:
    // Springs of these responses (no bounce), or eases of 0.3 s and 0.25 s with reduce motion.
    static constexpr int kOpenMilliseconds = 400;
    static constexpr int kCloseMilliseconds = 320;

    // The wait before a closed strip leaves the screen is timed on `clock` (which must outlive the
    // window), or on the event loop when none is given.
    explicit WindowLayoutStripWindow(PanelWindowLayer* layer = nullptr, std::function<bool()> reduceMotion = {},
                                     IslandClock* clock = nullptr, QObject* parent = nullptr);
    ~WindowLayoutStripWindow() override;

    void show(const WindowLayoutPicker& picker);
    void hover(std::optional<WindowLayout> layout);
    void hide();

    WindowLayoutStripState& state() { return state_; }
    WindowLayoutStrip* view() const { return view_.data(); }

private:
    void animate(bool open);

    PanelWindowLayer* layer_;
    std::function<bool()> reduceMotion_;
    WindowLayoutStripState state_;
    QPointer<WindowLayoutStrip> view_;
    MotionAnimation* appear_ = nullptr;
    std::unique_ptr<IslandClock> ownClock_;
    IslandClock* clock_;
    // The wait until the faded-out strip leaves the screen, while it runs.
    std::unique_ptr<IslandClock::Task> closing_;
};

}  // namespace corvane
