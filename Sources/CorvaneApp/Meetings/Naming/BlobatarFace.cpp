/*
 * Paints the face that belongs to a name, in a given head colour. paint gets the figure, fits a
 * square of 100 by 100 units into the frame and fills the body marks and then the eyes, whose
 * colour is derived from the head's. Each mark becomes a Qt path on the way. paint is static and
 * takes its painter and frame from the caller, so it also works without a widget; paintEvent
 * passes it the widget's own values.
 */
#include "CorvaneApp/Meetings/Naming/BlobatarFace.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <charconv>

#include "Blobatar/Blobatar.hpp"

namespace corvane {

namespace {

// Takes red, green and blue from the low 24 bits and ignores the rest: 0xFF8000 gives 1.0, about
// 0.5 and 0. The colour is fully opaque.
QColor rgbOf(uint32_t value) {
    return QColor::fromRgbF(static_cast<float>(((value >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((value >> 8) & 0xFF) / 255.0),
                            static_cast<float>((value & 0xFF) / 255.0), 1.0f);
}

QPainterPath pathOf(const Blobatar::Mark& mark) {
    QPainterPath path;
    // With Qt's default odd-even rule, subpaths that overlap in the same direction would leave a
    // hole; winding keeps the overlap filled.
    path.setFillRule(Qt::WindingFill);
    if (const auto* circle = std::get_if<Blobatar::Mark::Circle>(&mark.value)) {
        path.addEllipse(QRectF(circle->cx - circle->r, circle->cy - circle->r, 2 * circle->r, 2 * circle->r));
        return path;
    }
    // The pen position is tracked because horizontal and vertical steps give one coordinate only:
    // from (10, 20), a horizontal step to 30 ends at (30, 20), and a vertical one to 5 then ends
    // at (30, 5).
    QPointF current(0, 0);
    for (const Blobatar::Segment& step : std::get<Blobatar::Mark::Path>(mark.value).segments) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, Blobatar::Segment::Move>) {
                    current = {s.x, s.y};
                    path.moveTo(current);
                } else if constexpr (std::is_same_v<S, Blobatar::Segment::Line>) {
                    current = {s.x, s.y};
                    path.lineTo(current);
                } else if constexpr (std::is_same_v<S, Blobatar::Segment::Horizontal>) {
                    current = {s.x, current.y()};
                    path.lineTo(current);
                } else if constexpr (std::is_same_v<S, Blobatar::Segment::Vertical>) {
                    current = {current.x(), s.y};
                    path.lineTo(current);
                } else if constexpr (std::is_same_v<S, Blobatar::Segment::Quad>) {
                    current = {s.x, s.y};
                    path.quadTo(QPointF(s.cx, s.cy), current);
                } else if constexpr (std::is_same_v<S, Blobatar::Segment::Cubic>) {
                    current = {s.x, s.y};
                    path.cubicTo(QPointF(s.c1x, s.c1y), QPointF(s.c2x, s.c2y), current);
                } else {
                    path.closeSubpath();
                    // Closing takes the pen back to the start of the subpath, and a horizontal or
                    // vertical step that follows must count from there.
                    current = path.currentPosition();
                }
            },
            step.value);
    }
    return path;
}

}  // namespace

BlobatarFace::BlobatarFace(std::string name, uint32_t colour, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), colour_(colour) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

// Skips the first character unread and takes the rest as hexadecimal, so "#FF8000" gives 0xFF8000.
// Text that is too short, has a character left over, as in "#12G", or exceeds 32 bits gives 0,
// which is black.
uint32_t BlobatarFace::value(std::string_view colour) {
    if (colour.size() < 2) return 0;
    const std::string_view digits = colour.substr(1);
    uint32_t out = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return out;
}

void BlobatarFace::paint(QPainter& painter, const QRectF& frame, std::string_view name, uint32_t colour) {
    const double m = std::min(frame.width(), frame.height());
    // Written as a negation so that a NaN size is turned away along with zero and negative ones.
    if (!(m > 0)) return;
    const Blobatar::Figure figure = Blobatar::face(name);
    const QColor head = rgbOf(colour);
    const QColor eye = rgbOf(value(Blobatar::eyeColour(colour)));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Centres the square before scaling, so the offsets are in the frame's units: a frame of 200
    // by 120 gives m = 120, a shift of 40 to the right and a scale of 1.2.
    painter.translate(frame.x() + (frame.width() - m) * 0.5, frame.y() + (frame.height() - m) * 0.5);
    painter.scale(m / 100.0, m / 100.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(head);
    for (const auto& mark : figure.body) painter.drawPath(pathOf(mark));
    painter.setBrush(eye);
    // Drawn after the body, which would otherwise cover them.
    for (const auto& mark : figure.eyes) painter.drawPath(pathOf(mark));
    painter.restore();
}

void BlobatarFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), name_, colour_);
}

}  // namespace corvane

#include "moc_BlobatarFace.cpp"
