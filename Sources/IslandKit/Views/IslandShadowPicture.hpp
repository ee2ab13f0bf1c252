#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>

namespace corvane {

// The island's shadow as a picture: its silhouette in black, drawn at `scale` and blurred by
// `radius` (in window pixels), placed at `at` in window coordinates.
struct IslandShadowPicture {
    QImage image;
    QRectF at;

    // Drawn and blurred now, with the kit's Gaussian blur.
    static IslandShadowPicture of(const QPainterPath& outline, double radius, double scale);
    // The same picture, blurred from a copy of the outline with the straight middle of its edges
    // cut short, then widened and lengthened again by repeating the middle lines, which the blur
    // leaves all equal there. What it costs then depends on the corners and the radius, not on
    // how large the island is.
    static IslandShadowPicture sliced(const QPainterPath& outline, double radius, double scale);
};

// The last shadow drawn, kept for as long as the outline's shape, the radius and the scale stay:
// a paint that only moves or fades the island, or repaints what lies on it, blurs nothing. The
// picture is the one `IslandShadowPicture::of` gives, moved with the outline.
class IslandShadowCache {
public:
    const IslandShadowPicture& picture(const QPainterPath& outline, double radius, double scale);
    // How many pictures were blurred, for tests and the frame trace.
    int blurs() const { return blurs_; }

private:
    QPainterPath shape_;  // the outline moved to its bounds' origin
    double radius_ = -1;
    double scale_ = 0;
    QPointF drawnAt_;  // the outline's origin when the picture was made
    IslandShadowPicture made_;
    IslandShadowPicture shown_;
    int blurs_ = 0;
};

}  // namespace corvane
