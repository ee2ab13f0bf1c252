#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"

namespace corvane {

class HomeCardBackground;
class PlainButton;
class ProblemCard;

// The media cards' one animation: a critically damped spring, or a short ease with less motion.
MotionCurve mediaCardCurve(bool reduceMotion);

// The middle transport button: a 34 pt circle with the play or pause symbol, which cross-fades when
// the track starts or stops.
class PlayPauseButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 34;
    static constexpr double symbolSize = 15;

    PlayPauseButton(bool isPlaying, bool reduceMotion, QWidget* parent);
    void setPlaying(bool isPlaying);
    bool isPlaying() const { return isPlaying_; }
    std::string symbol() const { return isPlaying_ ? "pause.fill" : "play.fill"; }
    QString label() const;
    QString value() const;
    // How far the change to the current symbol has gone, 0…1.
    double swapProgress() const { return swap_.value(); }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    bool isPlaying_;
    bool reduceMotion_;
    MotionAnimation swap_{1};
};

// The card of the track a player plays or has paused: the artwork, the title and artist, the three
// transport buttons and the timeline. Both the artwork and the timeline are slots filled by the
// caller. Updated in place: a change of play state fades the artwork and swaps the middle symbol, a
// new title cross-fades the texts.
class NowPlayingCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr double pausedOpacity = 0.45;

    struct Values {
        QString title;
        QString artist;
        QString playerName;
        bool isPlaying = false;
        QString artworkLabel;
        bool operator==(const Values&) const = default;
    };
    struct Actions {
        std::function<void()> onOpen;
        std::function<void()> onPrevious;
        std::function<void()> onTogglePlay;
        std::function<void()> onNext;
    };

    // `artwork` and `timeline` become the card's children.
    NowPlayingCard(Values values, QWidget* artwork, QWidget* timeline, Actions actions, bool reduceMotion = false,
                   QWidget* parent = nullptr);

    void setValues(const Values& values);
    const Values& values() const { return values_; }

    QWidget* artworkSlot() const { return artworkSlot_; }
    QWidget* artwork() const { return artwork_; }
    QWidget* timeline() const { return timeline_; }
    QWidget* textBlock() const { return textBlock_; }
    PlainButton* previousButton() const { return previous_; }
    PlayPauseButton* playButton() const { return play_; }
    PlainButton* nextButton() const { return next_; }
    HomeCardBackground* background() const { return background_; }
    // The artwork's opacity now (moving while it fades).
    double artworkOpacity() const { return artworkOpacity_.value(); }

private:
    void applyArtworkOpacity();

    Values values_;
    Actions actions_;
    bool reduceMotion_;
    QWidget* artworkSlot_ = nullptr;
    QWidget* artwork_ = nullptr;
    QWidget* timeline_ = nullptr;
    QWidget* textBlock_ = nullptr;
    PlainButton* previous_ = nullptr;
    PlayPauseButton* play_ = nullptr;
    PlainButton* next_ = nullptr;
    HomeCardBackground* background_ = nullptr;
    MotionAnimation artworkOpacity_{1};
};

// The card of the remembered track while its player gives nothing: the artwork grey at 40 %, the
// title and artist one step dimmer than when playing, a caption with the player and the track's age,
// and a capsule button that brings the player back.
class DormantTrackCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr double artworkOpacity = 0.4;
    static constexpr int buttonHeight = 28;
    static constexpr int buttonPadding = 12;

    struct Values {
        QString title;
        QString artist;
        QString caption;
        QString button;
        bool operator==(const Values&) const = default;
    };

    DormantTrackCard(Values values, QWidget* artwork, std::function<void()> onReopen, QWidget* parent = nullptr);

    const Values& values() const { return values_; }
    QWidget* artwork() const { return artwork_; }
    QWidget* titleLabel() const { return title_; }
    QWidget* artistLabel() const { return artist_; }
    QWidget* captionLabel() const { return caption_; }
    PlainButton* button() const { return button_; }
    HomeCardBackground* background() const { return background_; }

private:
    Values values_;
    QWidget* artwork_ = nullptr;
    QWidget* title_ = nullptr;
    QWidget* artist_ = nullptr;
    QWidget* caption_ = nullptr;
    PlainButton* button_ = nullptr;
    HomeCardBackground* background_ = nullptr;
};

// The card shown when a music player refuses to be steered: the sentence alone. Linux keeps no list
// of programs allowed to steer others, so there is nothing to open and the card has no button.
class MediaRefusedCard final : public QWidget {
    Q_OBJECT
public:
    explicit MediaRefusedCard(const QString& player, QWidget* parent = nullptr);
    static QString sentence(const QString& player);
    ProblemCard* card() const { return card_; }

private:
    ProblemCard* card_;
};

}  // namespace corvane
