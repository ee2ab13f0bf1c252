#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"

class QParallelAnimationGroup;

namespace corvane {

class CallNotesLive;
class IslandClock;
class IslandDisplayPolicy;
class PanelWindowLayer;
class LiveTranscriptView;

// The floating panel of the live transcript: a frameless window above the others, on every
// desktop, that takes the keyboard only when it is opened from the keyboard; it stays in task bars
// and the task switcher so the keyboard can come back to it. Without a window-manager frame it
// resizes from its edges itself: a thin band of its own ground around the view takes the presses
// that start a resize.
class LiveTranscriptPanel final : public QWidget {
    Q_OBJECT

public:
    // How close to an edge, in points, a press resizes instead of acting.
    static constexpr int grip = 5;

    explicit LiveTranscriptPanel(QWidget* parent = nullptr);

    // Asks the window manager for the keyboard; once the panel has it, the first control of its
    // Tab ring holds the focus with its ring showing.
    void takeKeyboard();
    // The first control Tab reaches inside the panel; none while nothing takes Tab.
    QWidget* firstStop() const;
    // What a close from the window manager (Alt+F4) does instead of closing the window.
    std::function<void()> onCloseRequest;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    Qt::Edges edgesAt(QPoint point) const;

private:
    void focusFirstStop();
    bool keysComing_ = false;
    // Whether the application is closing its windows to quit: that close is taken.
    bool quitting_ = false;
};

// Opacity and frame of a panel moved together to their targets.
class LiveTranscriptFade {
public:
    virtual ~LiveTranscriptFade() = default;
    // Starts from where the panel is; a fade already running is dropped without its `done`.
    // `done` runs on the main thread when both reach their targets.
    virtual void run(QWidget& panel, double opacity, const QRect& frame, bool easeOut, std::function<void()> done) = 0;

    static constexpr double seconds = 0.2;
    // Both as one QParallelAnimationGroup of the window's opacity and geometry.
    static std::unique_ptr<LiveTranscriptFade> animated();
};

// Owns the live transcript panel: builds it on the first show(), places it at the right edge of
// the island's screen, and fades it in and out with a short slide. Every show() and close() that
// acts counts a turn; only the fade-out of the latest turn may take the panel off screen.
// Main thread only.
class LiveTranscriptWindowController final : public QObject {
    Q_OBJECT

public:
    struct Services {
        // The available area of the screen that hosts the island; none while there is no screen.
        std::function<std::optional<QRect>()> islandScreen;
        std::function<bool()> reduceMotion;
        // Gives the panel's native window its states (above, sticky, listed in task bars).
        std::function<void(QWidget& panel)> prepare;
        // The fade; the animated one when unset.
        std::unique_ptr<LiveTranscriptFade> fade;
        // The clock of the view's first fill; the event loop's when unset.
        IslandClock* clock = nullptr;
    };

    static constexpr int firstWidth = 360;
    static constexpr int firstHeight = 640;
    static constexpr int minimumWidth = 300;
    static constexpr int minimumHeight = 320;
    static constexpr int slide = 28;

    LiveTranscriptWindowController(CallNotesLive& live, LiveTranscriptActions actions, Services services,
                                   QObject* parent = nullptr);
    ~LiveTranscriptWindowController() override;

    // With `takeKeyboard` (opened from the keyboard) the panel takes the keyboard once it is on
    // screen, after whatever gave the keyboard away in the same turn of the event loop.
    void show(bool takeKeyboard = false);
    void close();

    // The available area of the screen the island stands on (or would), by the display settings.
    static std::function<std::optional<QRect>()> islandScreenOf(IslandDisplayPolicy* policy);
    // The window states given through the panel kit's layer.
    static std::function<void(QWidget& panel)> preparedBy(PanelWindowLayer* layer);

    // The configured panel around `view`.
    static LiveTranscriptPanel* makePanel(LiveTranscriptView* view);

    LiveTranscriptPanel* panel() const { return panel_; }
    LiveTranscriptView* view() const { return view_; }
    int turn() const { return turn_; }
    bool closing() const { return closing_; }
    bool reducesMotion() const { return services_.reduceMotion && services_.reduceMotion(); }

private:
    std::optional<QRect> areaFor(bool visible) const;

    CallNotesLive& live_;
    LiveTranscriptActions actions_;
    Services services_;
    std::unique_ptr<IslandClock> ownClock_;
    QPointer<LiveTranscriptPanel> panel_;
    LiveTranscriptView* view_ = nullptr;
    int turn_ = 0;
    bool closing_ = false;
};

}  // namespace corvane
