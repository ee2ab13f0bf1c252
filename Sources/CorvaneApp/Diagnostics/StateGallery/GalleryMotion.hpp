#pragma once

#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <string>
#include <vector>

#include "IslandKit/Motion/Motion.hpp"

class QPainter;

namespace corvane {

// Whether the gallery plays motion inside `view`: the browser turns it on for the frame it shows,
// the picture export never does. Read from the nearest ancestor that says.
bool galleryPlays(const QWidget* view);
void setGalleryPlays(QWidget* view, bool plays);

// What one frame of a motion looks like, worked out from its progress alone.
struct MotionCellLook {
    // The island hanging from the tile's top edge (none for confirm and nudge).
    bool island = false;
    QSizeF islandSize;
    // The three lines of the open and close island.
    double linesOpacity = 0;
    // The swap's old lines and new block.
    double oldOpacity = 0;
    double newOpacity = 0;
    double newDrop = 0;
    // The confirm check or the nudge mascot.
    double scale = 1;
    double opacity = 1;
};

// The island at a growth between 0 (the bare notch) and 1 (the open island): its size never goes
// below nothing, and its lines fade in over the second half.
QSizeF motionIslandSize(double grown);
double motionLinesOpacity(double grown);
MotionCellLook motionCellLook(Motion motion, double value, bool calm);

// A sample time as the strip labels it: whole milliseconds below a second, else seconds to two
// places.
std::string motionTimeLabel(double seconds);
// The times a strip samples: the springs' eight moments, or the nudge's beats.
std::vector<double> motionSampleTimes(Motion motion);
// How long one round of a live cell lasts: the full motion and a rest, for both variants.
double liveMotionPeriod(Motion motion);

// One frame of a motion, 62 × 56: a desktop-coloured tile with a small island hanging from its top
// edge, drawn from one progress value.
class MotionCell final : public QWidget {
public:
    static constexpr double tileWidth = 62;
    static constexpr double tileHeight = 56;

    MotionCell(Motion motion, double value, bool calm, QWidget* parent = nullptr);

    // Draws a cell into the tile at `tile` (its own size); `theme` gives the colours.
    static void paint(QPainter& painter, const QRectF& tile, Motion motion, double value, bool calm,
                      const QWidget* theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Motion motion_;
    double value_;
    bool calm_;
};

// One motion playing endlessly at twice the size, off the wall clock, with its caption below. Both
// variants of a motion share their period, so they restart together.
class LiveMotion final : public QWidget {
public:
    LiveMotion(Motion motion, bool calm, QWidget* parent = nullptr);

    // The progress shown at a wall-clock time (seconds since 1 January 2001 UTC).
    double valueAt(double secondsSince2001) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Motion motion_;
    bool calm_;
    QWidget* stage_ = nullptr;
    QTimer frames_;
};

// A motion sampled frame by frame: a caption, the full and the calm row, the time of each column,
// and, only where the gallery plays, the two live cells.
class MotionStrip final : public QWidget {
public:
    MotionStrip(Motion motion, std::vector<double> times, std::string about, QWidget* parent = nullptr);

    // Whether the live cells show: decided when the strip is placed in its frame (before the frame
    // measures it) and again when it is shown.
    bool plays() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* live_ = nullptr;
};

}  // namespace corvane
