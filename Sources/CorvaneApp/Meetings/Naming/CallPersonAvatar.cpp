/*
 * Paints one person's round avatar, either as a painted face or through a child mascot widget. The
 * name alone decides which: the constructor asks showsMascot() once and creates the child, and
 * painting and resizing then test only that pointer. frame() centres the avatar in the widget, so
 * the ring, the face and the mascot share the same box.
 */
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"

#include <QPainter>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/Naming/BlobatarFace.hpp"
#include "IslandKit/Mascot/MascotView.hpp"

namespace corvane {

namespace {

constexpr double ringWidth = 2;

}  // namespace

CallPersonAvatar::CallPersonAvatar(std::string name, CallPeople::Seat seat, double size, std::optional<QColor> ring,
                                   QWidget* parent)
    : QWidget(parent), name_(std::move(name)), seat_(seat), size_(std::max(size, 0.0)), ring_(ring) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    // Rounded up so that a fractional size is not clipped: 32 with a ring gives 36, and 20.5
    // without one gives 21.
    const int side = static_cast<int>(std::ceil(size_ + (ring_ ? 2 * ringWidth : 0)));
    setFixedSize(side, side);
    if (showsMascot()) {
        mascot_ = new MascotView(MascotExpression::neutral, MascotMotion::still, this);
        mascot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

bool CallPersonAvatar::showsMascot() const { return name_ == "Them" || name_ == MeetingRecord::someone; }

uint32_t CallPersonAvatar::headColour(const CallPeople::Seat& seat) {
    if (std::holds_alternative<CallPeople::Seat::You>(seat.value)) return 0x4A9BFF;
    if (const auto* other = std::get_if<CallPeople::Seat::Other>(&seat.value)) {
        // The remainder is taken twice because C++ keeps the sign of a negative position: with a
        // count of 6, -1 becomes 5 and 7 becomes 1, so the index stays inside the table.
        const int64_t index =
            ((other->position % CallsLook::otherCount) + CallsLook::otherCount) % CallsLook::otherCount;
        return CallsLook::otherValues()[index];
    }
    return 0x919CAD;
}

QRectF CallPersonAvatar::frame() const {
    return QRectF((width() - size_) / 2.0, (height() - size_) / 2.0, size_, size_);
}

QSize CallPersonAvatar::sizeHint() const { return size(); }

void CallPersonAvatar::resizeEvent(QResizeEvent*) {
    if (!mascot_) return;
    // The mascot sits 4% in from each side: at size 50 that is 2 points, leaving a 46-point
    // square.
    const double inset = size_ * 0.04;
    mascot_->setGeometry(frame().adjusted(inset, inset, -inset, -inset).toRect());
}

void CallPersonAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = frame();
    if (ring_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*ring_);
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        // The stroke's outer edge lies 2 points outside the frame.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(*ring_, ringWidth));
        // A pen straddles its path, so moving the path out by half its width puts the stroke's
        // inner edge on the frame.
        const double out = ringWidth / 2;
        painter.drawEllipse(box.adjusted(-out, -out, out, out));
    }
    if (!mascot_) BlobatarFace::paint(painter, box, name_, headColour(seat_));
}

}  // namespace corvane

#include "moc_CallPersonAvatar.cpp"
