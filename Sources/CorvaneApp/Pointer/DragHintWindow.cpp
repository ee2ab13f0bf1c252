/*
 * Paints a one-line capsule hint and manages the top-level window that carries it. The label
 * measures itself from the same font, text and margins it later paints with, so the two must
 * change together. Each show places the window and refreshes its mask, even when it is already up;
 * the steps after that prepare, map and fade it in. Hiding stops the fade and leaves the opacity
 * at zero for the next show.
 */
#include "CorvaneApp/Pointer/DragHintWindow.hpp"

#include <QBitmap>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Platform/PanelWindows/PanelWindowLayer.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double outer = 2, padX = 12, padY = 6, spacing = 6, symbolSize = 10;

QFont labelFont() { return Theme::font(12, QFont::Medium); }

QPainterPath capsule(const QRectF& r) {
    QPainterPath path;
    // A radius of half the height makes both ends semicircles: a 27 high pill gets 13.5.
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

}  // namespace

DragHintLabel::DragHintLabel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The sentence is painted, not held by a child label, so assistive tools get it from here.
    setAccessibleName(text());
    resize(sizeHint());
}

QString DragHintLabel::text() {
    return QString::fromStdString(l10n::tr("Drop it up here to keep it or change its format"));
}

QSize DragHintLabel::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    // Mirrors the row laid out in paintEvent. Rounding up below keeps a fractional text width from
    // being cut.
    const double width = outer + padX + symbolSize + spacing + metrics.horizontalAdvance(text()) + padX + outer;
    const double height = outer + padY + std::max(metrics.height(), symbolSize) + padY + outer;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void DragHintLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(outer, outer, -outer, -outer);
    p.fillPath(capsule(pill), Theme::pill());
    QColor edge(Qt::white);
    edge.setAlphaF(0.14f);
    p.setPen(QPen(edge, 1));
    // A 1 wide pen straddles its path, so the half-pixel inset keeps the edge inside the fill.
    p.drawPath(capsule(pill.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QRectF row = pill.adjusted(padX, padY, -padX, -padY);
    const QRectF square(row.left(), row.center().y() - symbolSize / 2, symbolSize, symbolSize);
    drawSymbol(p, "arrow.up", square, Qt::white);
    p.setFont(labelFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(square.right() + spacing, row.top(), row.right() - square.right() - spacing, row.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
}

DragHintWindow::DragHintWindow(PanelWindowLayer* layer, QObject* parent) : QObject(parent), layer_(layer) {}

// The label is made without a parent, so it is deleted here; the QPointer reads null if it has
// already gone.
DragHintWindow::~DragHintWindow() { delete panel_.data(); }

void DragHintWindow::show(const QRect& screenFrame, double notchHeight) {
    if (!panel_) {
        const bool overrideRedirect = layer_ && layer_->mode() == PanelWindowLayer::Mode::overrideRedirect;
        auto* window = new DragHintLabel();
        window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                               (overrideRedirect ? Qt::X11BypassWindowManagerHint : Qt::WindowFlags()));
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setWindowTitle(QStringLiteral("Corvane drag hint"));
        window->setObjectName(QStringLiteral("dragHint"));
        panel_ = window;
    }
    const QSize size = panel_->sizeHint();
    // Both halves are integer divisions: a screen at x 1920, 1920 wide, with a 301 wide hint gives
    // 1920 + 960 - 150 = 2730.
    const int x = screenFrame.x() + screenFrame.width() / 2 - size.width() / 2;
    const int y = screenFrame.y() + int(notchHeight) + 8;
    panel_->setGeometry(x, y, size.width(), size.height());
    // Without a compositor the corners outside the capsule would show black.
    if (!layer_ || !layer_->compositorRuns()) {
        QBitmap mask(size);
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        // A bitmap has one bit per pixel, so there are no partly covered edge pixels to keep.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(capsule(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(outer, outer, -outer, -outer)),
                         Qt::color1);
        painter.end();
        panel_->setMask(mask);
    } else {
        // Drops a mask left by an earlier show without a compositor.
        panel_->clearMask();
    }
    if (panel_->isVisible() && panel_->windowOpacity() >= 1) return;
    panel_->setWindowOpacity(0);
    // Asking for the id creates the native window, so the layer can prepare it before it is
    // mapped.
    panel_->winId();
    if (layer_) layer_->prepare(panel_->winId());
    panel_->show();
    if (layer_ && layer_->mode() == PanelWindowLayer::Mode::overrideRedirect) layer_->keepAbove(panel_->winId(), true);
    panel_->raise();
    if (fade_) fade_->stop();
    fade_ = new QPropertyAnimation(panel_.data(), "windowOpacity", this);
    fade_->setDuration(fadeMilliseconds);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->start(QAbstractAnimation::DeleteWhenStopped);
}

void DragHintWindow::hide() {
    if (!panel_ || !panel_->isVisible()) return;
    // Stopped first, since a running fade would raise the opacity again after it is zeroed below.
    if (fade_) fade_->stop();
    panel_->hide();
    panel_->setWindowOpacity(0);
}

}  // namespace corvane

#include "moc_DragHintWindow.cpp"
