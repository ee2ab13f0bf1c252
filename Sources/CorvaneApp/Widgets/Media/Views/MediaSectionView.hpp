#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "Foundation/Date.hpp"
#include "Media/MediaPlayer.hpp"

namespace corvane {

class ArtworkPictures;
class ArtworkView;
class DormantTrackCard;
class MediaRefusedCard;
class MediaTimelineRow;
class MediaWidgetModel;
class NowPlayingCard;

// The media widget's section on the island's home tab: one card chosen from the model (the track
// playing or paused, else a player's refusal, else the remembered track, else nothing), with every
// button and drag wired to the model. It follows the model's changes and updates the card that
// shows in place; only the timeline row redraws once a second.
class MediaSectionView final : public QWidget {
    Q_OBJECT
public:
    enum class Card { none, nowPlaying, refused, dormant };
    static constexpr double artworkSize = 64;

    struct Services {
        // The wall clock the timeline reads (the model's clock in the app).
        std::function<Date()> now;
        // Whether the desktop asks for less motion.
        std::function<bool()> reduceMotion;
    };

    MediaSectionView(MediaWidgetModel& media, ArtworkPictures& pictures, Services services, QWidget* parent = nullptr);
    ~MediaSectionView() override;

    // The clock text of a number of seconds ("1:05", "1:00:00"; "0:00" for negative or non-finite).
    static QString clock(double seconds);
    // How long ago `since` was, in the largest whole unit, short and numeric ("5 min. ago"), by one
    // shared formatter; "now" under a second.
    static QString elapsed(Date since, Date now);

    // Chooses the card again and brings it up to date with the model.
    void sync();
    // The timeline's once-a-second redraw (also run when a drag moves the position).
    void tick();

    Card card() const { return card_; }
    NowPlayingCard* nowPlayingCard() const { return nowPlaying_; }
    DormantTrackCard* dormantCard() const { return dormant_; }
    MediaRefusedCard* refusedCard() const { return refused_; }
    MediaTimelineRow* timelineRow() const { return timeline_; }
    ArtworkView* artworkView() const { return artwork_; }
    bool ticks() const { return timer_.isActive(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clear();
    void showNowPlaying();
    void showRefused(MediaPlayerKind player);
    void showDormant();
    void updateTicking();
    bool reduceMotion() const { return services_.reduceMotion && services_.reduceMotion(); }
    QString playerName(MediaPlayerKind player) const;

    QPointer<MediaWidgetModel> media_;
    ArtworkPictures& pictures_;
    Services services_;
    Card card_ = Card::none;
    NowPlayingCard* nowPlaying_ = nullptr;
    DormantTrackCard* dormant_ = nullptr;
    MediaRefusedCard* refused_ = nullptr;
    MediaTimelineRow* timeline_ = nullptr;
    ArtworkView* artwork_ = nullptr;
    // The state the now-playing card was last built or updated from.
    std::optional<MediaPlayerState> captured_;
    // What the refusal and the remembered track's cards show, to rebuild them only on a change.
    QString shownRefusal_;
    std::vector<QString> shownDormant_;
    QTimer timer_;
};

}  // namespace corvane
