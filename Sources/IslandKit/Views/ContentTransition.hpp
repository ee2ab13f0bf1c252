#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Panel/PanelValues.hpp"

class QPainter;

namespace corvane {

// A Gaussian blur whose intensity is its radius in pixels (the standard deviation is half of it).
// The picture grows by the blur's reach on every side, so edges fade into transparency instead of
// smearing the border colour; `margin` tells by how much.
QImage gaussianBlurred(const QImage& image, double radius, int* margin = nullptr);
// The same blur of a picture in black and transparency only (a shadow's silhouette), computed on
// its alpha alone and skipping empty rows: the same pixels, several times faster.
QImage gaussianBlurredShade(const QImage& image, double radius, int* margin = nullptr);

// A widget as it draws itself, on a clear ground: what lies behind it (the island's black, a card)
// shows through where it would on screen. `QWidget::grab()` would paint the palette's light window
// colour under every widget that does not fill its own background.
QPixmap widgetPicture(QWidget* widget);

// A content coming in or going out: while it runs, the host paints a snapshot of the content with
// the transition applied, and the live widget stays hidden: a host that lets a press on the
// picture count lands it first and hands the press on (aimedAt tells where it goes). Once settled
// the live widget returns (after an insert) or stays hidden (after a remove).
class SnapshotTransition final : public QObject {
    Q_OBJECT
public:
    // `repaintHost` asks the host to repaint where the snapshot is drawn; by default all of it.
    explicit SnapshotTransition(QWidget* host, std::function<void()> repaintHost = {});

    // Starts moving `content` in (inserting) or out along `curve`. A content already moving turns
    // around from where it is.
    void run(QWidget* content, bool inserting, const ContentTransition& ends, const MotionCurve& curve);
    // Ends at once, as if settled.
    void settle();
    bool running() const { return content_ && animation_.state() == QAbstractAnimation::Running; }
    QWidget* content() const { return content_; }
    bool inserting() const { return inserting_; }
    // Where the content stands in place, in the host's coordinates, and how far in it is (0…1).
    double fraction() const { return animation_.value(); }
    void paint(QPainter& painter, const QRectF& place) const;
    // The point of the content standing in `place` that the picture painted there shows at
    // `point` now (host coordinates both): where a person pointing at the picture aims.
    QPointF aimedAt(const QRectF& place, const QPointF& point) const;

signals:
    void changed();

private:
    void finish();
    ScaleModifier scaleNow() const;

    void repaint();

    QWidget* host_;
    std::function<void()> repaint_;
    QPointer<QWidget> content_;
    bool inserting_ = false;
    ContentTransition ends_;
    QPixmap snapshot_;
    MotionAnimation animation_;
};

}  // namespace corvane
