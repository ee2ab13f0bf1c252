#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "MeetingStore/CallPeople.hpp"

namespace corvane {

class MascotView;

// The round avatar of one person of a call: the island's mascot for the unnamed other side ("Them",
// "Someone"), else the blob face of the name on the seat's colour. With a ring colour it sits on a
// disc of that colour and is circled by a 2-point ring just outside its frame, so the widget is
// then 4 points wider and taller than `size`. Decorative: hidden from screen readers.
class CallPersonAvatar final : public QWidget {
    Q_OBJECT

public:
    CallPersonAvatar(std::string name, CallPeople::Seat seat, double size, std::optional<QColor> ring = std::nullopt,
                     QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    const CallPeople::Seat& seat() const { return seat_; }
    double avatarSize() const { return size_; }
    // Whether the mascot stands in for a face.
    bool showsMascot() const;
    // The head colour of the face: the person's blue, a grey for no seat, else the voice colour.
    static uint32_t headColour(const CallPeople::Seat& seat);
    // The frame of the avatar inside the widget.
    QRectF frame() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string name_;
    CallPeople::Seat seat_;
    double size_;
    std::optional<QColor> ring_;
    MascotView* mascot_ = nullptr;
};

}  // namespace corvane
