/*
 * Shows one track's picture as a rounded square and fades from a placeholder to the cover once it
 * is loaded. setUrl() requests the address from the shared store; when the store emits finished
 * for it, follow() takes the image and animates cover_ from 0 to 1. Each step of that animation
 * repaints the widget, and paintEvent() has rendered() draw the whole picture into an image of its
 * own before putting it on screen. image_ and cover_ together decide what is drawn: without an
 * image it is the placeholder, whatever the progress.
 */
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

MotionCurve phaseCurve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

// The radius grows with the side, 11 for a side of 50. The placeholder and the cover's clip share
// this path, so their edges coincide during the fade.
QPainterPath roundedSquare(const QRectF& square) {
    QPainterPath path;
    const double radius = ArtworkView::cornerFactor * square.width();
    path.addRoundedRect(square, radius, radius);
    return path;
}

// Needs an image with 32-bit premultiplied pixels, as rendered() makes. The grey is a weighted
// mean of the three channels and so cannot exceed the alpha: a red of 128 at alpha 128 becomes 44,
// still a valid premultiplied value.
void toGrey(QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            // Premultiplied: the grey of premultiplied channels is the premultiplied grey.
            const int grey = qGray(pixel);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
}

}  // namespace

// The store is held by reference and has to outlive the view.
ArtworkView::ArtworkView(ArtworkPictures& pictures, std::optional<QString> url, double size, QIcon playerIcon,
                         bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      pictures_(pictures),
      size_(size),
      playerIcon_(std::move(playerIcon)),
      reduceMotion_(reduceMotion) {
    setFixedSize(sizeHint());
    connect(&cover_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The store is shared and reports every address, so only the one shown here is followed. The
    // connection is made before setUrl(), whose request may emit finished at once.
    connect(&pictures_, &ArtworkPictures::finished, this, [this](const QString& url) {
        if (url_ && *url_ == url) follow();
    });
    setUrl(url);
}

QSize ArtworkView::sizeHint() const {
    // Rounded up so that a fractional size fits: 40.5 gives a widget of 41, and paintEvent()
    // centres the picture with 0.25 on each side.
    const int side = int(std::ceil(size_));
    return {side, side};
}

void ArtworkView::setUrl(const std::optional<QString>& url) {
    // An empty address is treated as none, so both lead to the plain placeholder.
    const std::optional<QString> next = url && !url->isEmpty() ? url : std::nullopt;
    if (next == url_) {
        // The same address: only a picture that arrived meanwhile is taken up.
        if (url_ && image_.isNull()) follow();
        return;
    }
    // Set before the request, because finished may be emitted during it and is compared with url_.
    url_ = next;
    image_ = QImage();
    // A new address starts from the placeholder; a picture already loaded shows at once.
    cover_.jumpTo(0);
    if (url_) {
        pictures_.request(*url_);
        // A picture loaded earlier brings no new signal, so it is taken here and shown without a
        // fade. The view keeps its own image, which stays when the store forgets the address.
        if (pictures_.phase(*url_) == ArtworkPictures::Phase::loaded) {
            image_ = pictures_.picture(*url_);
            cover_.jumpTo(1);
        }
    }
    // Needed even without a signal: an address that was already held back, perhaps for another
    // view, emits nothing when it is requested again.
    describeWithheld();
    update();
}

// Worked out from the store's phase at each call, so there is no copy here to keep in step.
QString ArtworkView::withheldHost() const {
    if (!url_ || pictures_.phase(*url_) != ArtworkPictures::Phase::withheld) return {};
    return QUrl(*url_).host();
}

// The picture does not appear at once. Its load starts now, and follow() shows it when the store
// reports the end.
void ArtworkView::allowWithheldHost() {
    const QString host = withheldHost();
    if (!host.isEmpty()) pictures_.allowHost(host);
}

void ArtworkView::describeWithheld() {
    const QString host = withheldHost();
    setToolTip(host.isEmpty() ? QString()
                              : QString::fromStdString(l10n::tr("The picture from %@ was not loaded. Right-click to "
                                                                "show pictures from it.",
                                                                {host.toStdString()})));
}

void ArtworkView::contextMenuEvent(QContextMenuEvent* event) {
    const QString host = withheldHost();
    // Ignoring the event passes it on to the parent widget, so its own menu still works over a
    // picture that is not held back.
    if (host.isEmpty()) return event->ignore();
    QMenu menu(this);
    menu.addAction(QString::fromStdString(l10n::tr("Show Pictures from %@", {host.toStdString()})), this,
                   [this] { allowWithheldHost(); });
    menu.exec(event->globalPos());
}

void ArtworkView::follow() {
    // Updated before the early return, since a failed or held-back address changes the tooltip
    // too. In those cases the placeholder simply stays.
    describeWithheld();
    if (!url_ || pictures_.phase(*url_) != ArtworkPictures::Phase::loaded) return;
    image_ = pictures_.picture(*url_);
    cover_.animateTo(1, phaseCurve(reduceMotion_));
    update();
}

void ArtworkView::setPlayerIcon(const QIcon& icon) {
    // Copies of one icon share their cache key, so setting the same icon again costs no repaint.
    if (icon.cacheKey() == playerIcon_.cacheKey()) return;
    playerIcon_ = icon;
    update();
}

// Applied in paintEvent() only; what rendered() returns does not carry this opacity.
void ArtworkView::setOpacityLevel(double opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

void ArtworkView::setGreyscale(bool greyscale) {
    if (greyscale == greyscale_) return;
    greyscale_ = greyscale;
    update();
}

// True from the moment the image is taken, while the fade may still be at its start.
bool ArtworkView::showsCover() const { return !image_.isNull(); }

void ArtworkView::paintPlaceholder(QPainter& painter, const QRectF& square) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.14f));
    painter.drawPath(roundedSquare(square));
    const double s = square.width();
    if (!playerIcon_.isNull()) {
        // With a side of 50 the icon is 26 wide, and the note drawn without an icon is 25.
        const double side = placeholderIconFactor * s;
        const QRectF box(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
        playerIcon_.paint(&painter, box.toAlignedRect());
        return;
    }
    const double side = noteFactor * s;
    QColor note = Theme::textSecondary(this);
    note.setAlphaF(note.alphaF() * 0.95f);
    drawSymbol(painter, "music.note",
               QRectF(square.center().x() - side / 2, square.center().y() - side / 2, side, side), note);
}

void ArtworkView::paintCover(QPainter& painter, const QRectF& square, const QImage& image) const {
    painter.save();
    painter.setClipPath(roundedSquare(square));
    // Fill the square and crop the longer side, never letterbox.
    const QSizeF scaled = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
    // A 1280 by 720 picture in a square of 50 is drawn about 88.9 by 50, starting at about -19.4.
    // The clip hides what sticks out on both sides.
    const QRectF target(square.center().x() - scaled.width() / 2, square.center().y() - scaled.height() / 2,
                        scaled.width(), scaled.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    // Ends the clip before the badge is drawn, so the badge is not cut by the cover's rounded
    // corner.
    painter.restore();
    if (playerIcon_.isNull()) return;
    const double s = square.width();
    // With a side of 100 the badge is 26, the inset 5 and the disc 33.28, which puts the disc's
    // centre at 78.36 both ways.
    const double b = badgeFactor * s;
    const double inset = badgeInsetFactor * s;
    const double disc = badgeDiscFactor * b;
    // The disc's outer edge sits `inset` from the cover's bottom and trailing edges.
    const QPointF centre(square.right() - inset - disc / 2, square.bottom() - inset - disc / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.55f));
    painter.drawEllipse(centre, disc / 2, disc / 2);
    playerIcon_.paint(&painter, QRectF(centre.x() - b / 2, centre.y() - b / 2, b, b).toAlignedRect());
}

QImage ArtworkView::rendered(double scale) const {
    const QSize pixels = (QSizeF(size_, size_) * scale).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in points: a size of 40 at scale 2 is 80 pixels wide,
    // yet is drawn as 0 to 40.
    image.setDevicePixelRatio(scale);
    // A new image holds undefined pixels, and the corners outside the rounded square are not
    // painted later.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, size_, size_);
    // Kept within 0 and 1 because it is used as an opacity, whatever value the curve passes
    // through.
    const double progress = std::clamp(cover_.value(), 0.0, 1.0);
    if (progress < 1 || image_.isNull()) {
        // The two layers cross: at a progress of 0.25 the placeholder is drawn at 0.75 and the
        // cover at 0.25.
        painter.setOpacity(image_.isNull() ? 1 : 1 - progress);
        paintPlaceholder(painter, square);
    }
    if (!image_.isNull() && progress > 0) {
        painter.setOpacity(progress);
        paintCover(painter, square, image_);
    }
    // The painter has to finish with the image before toGrey() changes its pixels directly.
    // Greying comes last, so the icon or badge loses its colour too.
    painter.end();
    if (greyscale_) toGrey(image);
    return image;
}

void ArtworkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The opacity applies once to the finished picture. Drawn piece by piece at this opacity, the
    // cover would show through the badge.
    painter.setOpacity(opacity_);
    const double scale = painter.device()->devicePixelRatioF();
    const QImage picture = rendered(scale);
    const QPointF origin((width() - size_) / 2, (height() - size_) / 2);
    painter.drawImage(QRectF(origin, QSizeF(size_, size_)), picture);
}

}  // namespace corvane

#include "moc_ArtworkView.cpp"
