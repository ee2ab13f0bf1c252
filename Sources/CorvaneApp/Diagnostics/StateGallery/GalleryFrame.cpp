/*
 * Puts a gallery drawing on a ground of the right shape and wraps it in a frame with a margin and
 * an optional label. The frame's constructor calls makeGround, which runs the state's draw
 * function, takes over the widget it returns and sizes the ground for a panel, a compact bar or a
 * window page. Once the ground exists, the frame closes it to the mouse and stores a fixed waiting
 * time on it as a dynamic property, which waitElapsedOverride finds later by climbing from a clock
 * through its ancestors. The placeholder is a separate widget that gives a reason in words instead
 * of a picture.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GalleryFrame.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryIsland.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The name the waiting clocks of the session cards look for among their ancestors.
constexpr const char* kWaitOverride = "waitElapsedOverride";

// A rectangle with square top corners and rounded bottom corners, the island's outline.
QPainterPath hangingShape(const QRectF& rect, double radius) {
    // The path runs clockwise from the top left, and each bottom curve uses the true corner as its
    // control point. With radius 22 on a 640 × 100 rectangle, the right edge stops at y = 78 and
    // the curve meets the bottom edge at x = 618.
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - radius);
    path.quadTo(rect.bottomRight(), QPointF(rect.right() - radius, rect.bottom()));
    path.lineTo(rect.left() + radius, rect.bottom());
    path.quadTo(rect.bottomLeft(), QPointF(rect.left(), rect.bottom() - radius));
    path.closeSubpath();
    return path;
}

// Every ground is a plain widget that paints its own shape under the drawing.
class Ground final : public QWidget {
public:
    Ground(GalleryState::Ground kind, QWidget* parent) : QWidget(parent), kind_(kind) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        switch (kind_) {
            case GalleryState::Ground::panel:
                painter.fillPath(hangingShape(area, 22), Qt::black);
                break;
            case GalleryState::Ground::compact:
                painter.fillPath(hangingShape(area, 10), Qt::black);
                break;
            case GalleryState::Ground::window: {
                QPainterPath path;
                path.addRoundedRect(area, 10, 10);
                painter.fillPath(path, Theme::ground());
                break;
            }
        }
    }

private:
    GalleryState::Ground kind_;
};

QWidget* drawingOf(const GalleryState::Draw& draw, QWidget* parent) {
    // Both an empty function and one that returns null end in a blank widget, so callers can lay
    // out the result without a check. Reparenting hands ownership to the ground.
    QWidget* view = draw ? draw() : nullptr;
    if (!view) view = new QWidget;
    view->setParent(parent);
    return view;
}

// A drawing that asks for all the width it gets fills the ground; any other keeps its own width
// at the leading edge.
Qt::Alignment horizontalPlacement(const QWidget* drawing, Qt::Alignment narrow) {
    // An empty alignment makes a Qt layout stretch the widget over its whole cell, while a
    // horizontal flag holds it at its own width. Expanding and MinimumExpanding carry the expand
    // flag; Preferred does not, so such a drawing stays narrow.
    return (drawing->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag) ? Qt::Alignment() : narrow;
}

// Grounds of a fixed width take the height their content needs at that width, wrapped text
// included.
void fitHeight(QWidget* ground, int width) {
    // This has to run after the drawing is in the layout, because the layout learns from its items
    // whether height depends on width. Without such an item the height stays with the layout's own
    // size hint.
    if (ground->layout() && ground->layout()->hasHeightForWidth())
        ground->setFixedHeight(ground->layout()->totalHeightForWidth(width));
}

QWidget* makeGround(const GalleryState& state, QWidget* parent) {
    auto* ground = new Ground(state.ground, parent);
    switch (state.ground) {
        case GalleryState::Ground::panel: {
            QWidget* drawing = drawingOf(state.draw, ground);
            ground->setFixedWidth(state.width);
            // A drawing wider than the padded panel reaches into the padding, centred: placed by
            // hand, since a layout would squeeze it into its room.
            if (const QVariant overflow = drawing->property(kGalleryOverflowProperty); overflow.isValid()) {
                // The 28 is the two side margins of 14. For a 640-point panel and an overflow of
                // 23, the drawing gets 640 - 28 + 46 = 658 points and starts at x = 14 - 23 = -9,
                // which centres it on the panel.
                const int width = state.width - 28 + 2 * overflow.toInt();
                const int height =
                    drawing->hasHeightForWidth() ? drawing->heightForWidth(width) : drawing->sizeHint().height();
                drawing->setGeometry(14 - overflow.toInt(), 12, width, height);
                // With no layout on this path, nothing else would give the ground a height; 24 is
                // the 12 points above and below the drawing. Leaving the case here also keeps the
                // layout below from overriding the geometry just set.
                ground->setFixedHeight(height + 24);
                break;
            }
            auto* layout = new QVBoxLayout(ground);
            layout->setContentsMargins(14, 12, 14, 12);
            layout->addWidget(drawing, 0, horizontalPlacement(drawing, Qt::AlignLeft) | Qt::AlignTop);
            fitHeight(ground, state.width);
            break;
        }
        case GalleryState::Ground::compact: {
            auto* layout = new QHBoxLayout(ground);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            QWidget* leading = nullptr;
            // A state without a leading drawing of its own gets a still, neutral mascot on that
            // side.
            if (state.leading) {
                leading = drawingOf(state.leading, ground);
            } else {
                auto* mascot = new MascotView(MascotExpression::neutral, MascotMotion::still, ground);
                mascot->setTint(Theme::textPrimary());
                mascot->setFixedSize(22, 19);
                leading = mascot;
            }
            layout->addSpacing(12);
            layout->addWidget(leading, 0, Qt::AlignVCenter);
            layout->addStretch(1);
            // At least 190 points stay free between the two sides whatever they hold, and the
            // stretches around the gap share any width left over.
            layout->addSpacing(190);
            layout->addStretch(1);
            layout->addWidget(drawingOf(state.draw, ground), 0, Qt::AlignVCenter);
            layout->addSpacing(12);
            ground->setFixedHeight(32);
            // The state's width is not read for a compact bar: the fixed policy keeps it at the
            // width its content asks for, but not below 320 points.
            ground->setMinimumWidth(320);
            ground->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            break;
        }
        case GalleryState::Ground::window: {
            auto* layout = new QVBoxLayout(ground);
            layout->setContentsMargins(0, 0, 0, 0);
            QWidget* drawing = drawingOf(state.draw, ground);
            layout->addWidget(drawing, 0, horizontalPlacement(drawing, Qt::AlignHCenter));
            ground->setFixedWidth(state.width);
            fitHeight(ground, state.width);
            break;
        }
    }
    return ground;
}

QString labelText(const GalleryState& state) {
    //: The id and the name of a canned state, as the state gallery labels it.
    return QString::fromStdString(l10n::tr("%1$@ · %2$@", {state.id, state.name}));
}

}  // namespace

QColor galleryFrameColour() { return QColor::fromRgbF(0.16f, 0.17f, 0.19f); }

std::optional<double> waitElapsedOverride(const QWidget* view) {
    // The search starts at the view itself, so the nearest value wins over one set further up.
    // Reaching a widget without a parent means there is no override.
    for (const QWidget* at = view; at; at = at->parentWidget()) {
        const QVariant value = at->property(kWaitOverride);
        if (value.isValid()) return value.toDouble();
    }
    return std::nullopt;
}

void setWaitElapsedOverride(QWidget* view, std::optional<double> seconds) {
    // Setting an invalid QVariant removes a dynamic property, so clearing the override lets the
    // lookup go on to the ancestors again.
    view->setProperty(kWaitOverride, seconds ? QVariant(*seconds) : QVariant());
}

GalleryFrame::GalleryFrame(const GalleryState& state, bool showsLabel, QWidget* parent) : QWidget(parent) {
    Theme::pinColorScheme(this, ColorScheme::dark);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(8);
    // The frame is held at its layout's size hint, so it follows the size of the ground and cannot
    // be stretched by whatever contains it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    if (showsLabel) {
        auto* label = new QLabel(labelText(state), this);
        label->setFont(Theme::scaledMonospacedFont(10, QFont::DemiBold));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 115));
        label->setPalette(palette);
        column->addWidget(label, 0, Qt::AlignLeft);
    }
    grounded_ = makeGround(state, this);
    // A drawing is a picture: nothing in it reacts to the pointer, and its clocks stand still.
    grounded_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The draw function has already returned by now, so code that runs while a drawing is being
    // built cannot see this value; a clock has to look it up afterwards, for example when it
    // paints.
    setWaitElapsedOverride(grounded_, 2.0);
    column->addWidget(grounded_, 0, Qt::AlignLeft);
}

void GalleryFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), galleryFrameColour()); }

GalleryPlaceholder::GalleryPlaceholder(const std::string& why, QWidget* parent) : QWidget(parent) {
    // The expanding policy makes horizontalPlacement let this widget fill its ground, which gives
    // the wrapped reason the full width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* hammer = new QLabel(this);
    const int side = 16;
    // The pixmap holds 32 × 32 pixels at a ratio of 2, so the painter below still works in a 16 ×
    // 16 square and the symbol stays sharp on dense screens.
    QPixmap glyph(side * 2, side * 2);
    glyph.setDevicePixelRatio(2);
    glyph.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&glyph);
        drawSymbol(painter, "hammer", QRectF(0, 0, side, side), QColor(255, 159, 10));
    }
    hammer->setPixmap(glyph);
    hammer->setFixedSize(side, side);
    row->addWidget(hammer, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* title = new QLabel(QString::fromStdString(l10n::tr("Not drawable yet")), this);
    title->setFont(Theme::scaledFont(12.5, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(titlePalette);
    lines->addWidget(title);
    auto* reason = new QLabel(QString::fromStdString(why), this);
    // Plain text keeps characters such as < and & in the reason from being read as markup.
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    reason->setFont(Theme::scaledFont(11.5));
    QPalette reasonPalette = reason->palette();
    reasonPalette.setColor(QPalette::WindowText, QColor(255, 255, 255, 153));
    reason->setPalette(reasonPalette);
    lines->addWidget(reason);
    row->addLayout(lines, 1);
}

}  // namespace corvane
