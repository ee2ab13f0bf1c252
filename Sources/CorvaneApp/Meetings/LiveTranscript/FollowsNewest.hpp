#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"

class QScrollArea;

namespace corvane {

class MotionAnimation;

// The capsule that counts the lines said since the person scrolled away and brings the list back
// down when clicked.
class NewLinesPill final : public LivePanelButton {
    Q_OBJECT

public:
    NewLinesPill(int64_t count, std::function<void()> action, QWidget* parent = nullptr);
    void setCount(int64_t count);
    int64_t count() const { return count_; }
    QString countText() const;
    // The fill behind the label: the pill colour, a lighter grey while hovered.
    QColor fill() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int64_t count_ = 0;
};

// Keeps a live list's newest line in sight: while the person has not scrolled away it glides the
// list down whenever it grows; once a gesture of the person comes to rest away from the end it
// stops following, lays a fade over the list's foot and, when more lines have been said, floats
// the new-lines pill there. Scrolling back to the end by hand follows again.
//
// X11 wheel events carry no phases: a burst of wheel events is one gesture that rests 150 ms
// after its last event; a press on the scroll bar rests at its release; a key that scrolls rests
// at once. Scrolls of the program's own run in the animating phase and never change following.
class FollowsNewest final : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, tracking, interacting, decelerating, animating };

    struct Options {
        bool enabled = true;
        QColor ground;
        bool pinsShortToFoot = true;
        bool startsAway = false;
        // Lines counted as not yet seen at the start.
        int64_t unseenAtStart = 0;
        std::function<bool()> reduceMotion;
        IslandClock* clock = nullptr;
    };

    static constexpr double endSlack = 24;
    static constexpr double wheelRest = 0.15;
    static constexpr int fadeHeight = 90;
    static constexpr int pillGap = 18;

    FollowsNewest(QScrollArea& scroll, int64_t said, Options options);
    ~FollowsNewest() override;

    void setSaid(int64_t said);
    void setEnabled(bool enabled);

    bool following() const { return following_; }
    bool atEnd() const { return atEnd_; }
    int64_t said() const { return said_; }
    int64_t seen() const { return seen_; }
    Phase phase() const { return phase_; }
    // The foot overlay (fade and pill) is there; the pill only while lines are unseen.
    bool overlayShown() const;
    NewLinesPill* pill() const { return pill_; }
    QWidget* fade() const { return fade_; }

    // Follows again and glides to the newest line.
    void backDown();
    // A change of scroll phase, old to new; what every gesture comes down to.
    void setPhase(Phase phase);

    // Whether the bottom of what shows is within the slack of the content's end.
    static bool isAtEnd(double offset, double visible, double content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recheckEnd();
    void scrollToEnd(bool animated);
    void rangeChanged();
    void updateOverlay();
    void placeOverlay();
    bool reduces() const { return options_.reduceMotion && options_.reduceMotion(); }

    QScrollArea& scroll_;
    Options options_;
    std::unique_ptr<IslandClock> ownClock_;
    int64_t said_;
    int64_t seen_;
    bool following_;
    bool atEnd_ = true;
    Phase phase_ = Phase::idle;
    bool shownOnce_ = false;
    int lastViewportHeight_ = -1;
    std::unique_ptr<IslandClock::Task> wheelRest_;
    std::unique_ptr<MotionAnimation> glide_;
    std::unique_ptr<MotionAnimation> overlayMotion_;
    QWidget* fade_;
    NewLinesPill* pill_;
};

}  // namespace corvane
