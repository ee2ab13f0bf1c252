#pragma once

#include <QIcon>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "IslandKit/Motion/MotionAnimation.hpp"

namespace corvane {

class ArtworkPictures;

// The square picture of a track: the loaded artwork cropped to a rounded square with the player's
// icon as a small badge in its lower trailing corner; while it loads, after a failure or without an
// address, a translucent rounded square with the player's icon, or a music note without one. The
// change from the placeholder to the artwork is animated.
class ArtworkView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerFactor = 0.22;
    static constexpr double badgeFactor = 0.26;
    static constexpr double badgeDiscFactor = 1.28;
    static constexpr double badgeInsetFactor = 0.05;
    static constexpr double placeholderIconFactor = 0.52;
    static constexpr double noteFactor = 0.5;

    // `pictures` loads and keeps the artwork; `playerIcon` may be null (no badge, the note).
    ArtworkView(ArtworkPictures& pictures, std::optional<QString> url, double size, QIcon playerIcon,
                bool reduceMotion = false, QWidget* parent = nullptr);

    void setUrl(const std::optional<QString>& url);
    void setPlayerIcon(const QIcon& icon);
    // The whole picture's opacity (the now-playing card dims it while paused).
    void setOpacityLevel(double opacity);
    // Drawn without colour (the remembered track's card).
    void setGreyscale(bool greyscale);

    double side() const { return size_; }
    std::optional<QString> url() const { return url_; }
    bool showsCover() const;
    bool hasBadge() const { return showsCover() && !playerIcon_.isNull(); }
    // How far the change from the placeholder to the cover has gone, 0…1.
    double coverProgress() const { return cover_.value(); }
    // The picture as drawn, at `scale` device pixels per point.
    QImage rendered(double scale) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The host whose picture was held back for this view's address, or empty.
    QString withheldHost() const;
    // The person's answer to a held-back picture: pictures from its host load from now on.
    void allowWithheldHost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void follow();
    void describeWithheld();
    void paintPlaceholder(QPainter& painter, const QRectF& square) const;
    void paintCover(QPainter& painter, const QRectF& square, const QImage& image) const;

    ArtworkPictures& pictures_;
    std::optional<QString> url_;
    double size_;
    QIcon playerIcon_;
    bool reduceMotion_;
    double opacity_ = 1;
    bool greyscale_ = false;
    MotionAnimation cover_{0};
    QImage image_;
};

}  // namespace corvane
