#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>

class QPainter;

namespace corvane {

// The blob figure of a name in a head colour, its eyes in the matching eye colour, filling the
// centred square of whatever frame it is given. Nothing is cached: every draw builds the figure
// and both colours again.
class BlobatarFace final : public QWidget {
    Q_OBJECT

public:
    BlobatarFace(std::string name, uint32_t colour, QWidget* parent = nullptr);

    const std::string& name() const { return name_; }
    uint32_t colour() const { return colour_; }

    // Draws the face of `name` into the centred square of `frame`; a frame without area draws
    // nothing. The colour's top byte is ignored.
    static void paint(QPainter& painter, const QRectF& frame, std::string_view name, uint32_t colour);
    // "#rrggbb" as a 24-bit value; anything that does not read as hex after the "#" is black.
    static uint32_t value(std::string_view colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    uint32_t colour_;
};

}  // namespace corvane
