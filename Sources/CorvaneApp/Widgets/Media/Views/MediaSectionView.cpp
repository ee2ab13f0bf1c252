/*
 * Shows at most one media card and keeps it in step with the model. Model signals lead to `sync`,
 * which picks the card; a now-playing card is updated in place, while the other two are rebuilt
 * when what they show has changed. `captured_` holds the state last shown, from which `tick` works
 * out the timeline and the drag callbacks turn fractions into seconds. The one-second timer runs
 * only while a now-playing card is on screen. `clear` resets all of this together, so each card is
 * recorded after it has run.
 */
#include "CorvaneApp/Widgets/Media/Views/MediaSectionView.hpp"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaCards.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaTimelineRow.hpp"
#include "CorvaneApp/Widgets/Media/Views/PlayerIcon.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString localized(std::string_view english, const std::vector<l10n::Arg>& args = {}) {
    return qs(l10n::tr(english, args));
}

// An empty address counts as no artwork, so the views get one form of "none".
std::optional<QString> addressOf(const std::optional<std::string>& url) {
    if (!url || url->empty()) return std::nullopt;
    return qs(*url);
}

}  // namespace

MediaSectionView::MediaSectionView(MediaWidgetModel& media, ArtworkPictures& pictures, Services services,
                                   QWidget* parent)
    : QWidget(parent), media_(&media), pictures_(pictures), services_(std::move(services)) {
    // `now` is called without a check later on, so an empty one is replaced here by the system
    // clock.
    if (!services_.now) services_.now = [] { return Date::now(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &MediaSectionView::tick);
    // The four signals share one handler that reads the whole model again, so the order in which
    // they arrive doesn't matter.
    for (auto signal : {&MediaWidgetModel::stateChanged, &MediaWidgetModel::refusedPlayerChanged,
                        &MediaWidgetModel::dormantChanged, &MediaWidgetModel::runningPlayersChanged})
        connect(&media, signal, this, &MediaSectionView::sync);
    // A drag moves the shown position at once, not at the next second.
    connect(&media, &MediaWidgetModel::scrubChanged, this, &MediaSectionView::tick);
    // Shows what the model already holds; otherwise the section would stay empty until the first
    // signal.
    sync();
}

MediaSectionView::~MediaSectionView() {
    // The seekable timeline leaves the screen: a drag under way is abandoned.
    if (media_ && timeline_) media_->cancelScrub();
}

QString MediaSectionView::clock(double seconds) { return mediaClock(seconds); }

QString MediaSectionView::elapsed(Date since, Date now) {
    // One formatter for the whole run, made on first use; main thread only.
    static std::unique_ptr<icu::RelativeDateTimeFormatter> formatter = [] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            icu::Locale::getDefault(), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
        // A failure is kept too: the formatter then stays null for the whole run, and the function
        // falls back to the bare number.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    double seconds = now.secondsSince1970 - since.secondsSince1970;
    // A start in the future, as after the clock was set back, or a value that isn't finite counts
    // as no time at all.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
    };
    // Ordered from largest to smallest, because the first unit that fits wins. 5700 seconds reach
    // the hour and give floor(1.58) = 1 hour; 10 days give 1 week. Months count as 30 days and
    // years as 365, so 364 days read as 12 months.
    static constexpr Unit units[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                                     {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                                     {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE}};
    double amount = std::floor(seconds);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Unit& candidate : units)
        if (seconds >= candidate.seconds) {
            amount = std::floor(seconds / candidate.seconds);
            unit = candidate.unit;
            break;
        }
    if (!formatter) return QString::number(amount);
    // A negative amount means the past to ICU, which is why the amount is negated for the numeric
    // form.
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    // Under a whole second the numeric form would read "0 sec. ago"; the player stopped just now.
    if (unit == UDAT_REL_UNIT_SECOND && amount < 1)
        formatter->format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, text, status);
    else
        formatter->formatNumeric(-amount, unit, text, status);
    if (U_FAILURE(status)) return QString::number(amount);
    std::string utf8;
    text.toUTF8String(utf8);
    return qs(utf8);
}

QString MediaSectionView::playerName(MediaPlayerKind player) const {
    return media_ ? qs(media_->playerName(player)) : QString();
}

// The order is the priority: a current state hides a refusal, and a refusal hides the remembered
// track. `showNowPlaying` and `showDormant` read their optional without a check, so they may be
// called only after a test like the ones here.
void MediaSectionView::sync() {
    if (!media_) return clear();
    if (media_->state())
        showNowPlaying();
    else if (auto refused = media_->refusedPlayer())
        showRefused(*refused);
    else if (media_->dormant())
        showDormant();
    else
        clear();
    // Comes last, since whether the timer is needed depends on the card just chosen.
    updateTicking();
}

void MediaSectionView::clear() {
    // Has to run while `timeline_` is still set, because the pointer tells that a drag could be
    // under way.
    if (media_ && timeline_) media_->cancelScrub();
    for (QWidget* card :
         {static_cast<QWidget*>(nowPlaying_), static_cast<QWidget*>(dormant_), static_cast<QWidget*>(refused_)})
        if (card) {
            layout()->removeWidget(card);
            card->hide();
            // Deleted later and not at once: a click on the card can change the model and lead
            // back here while the card's own handler is still running.
            card->deleteLater();
        }
    nowPlaying_ = nullptr;
    dormant_ = nullptr;
    refused_ = nullptr;
    // The timeline and the artwork are children of the removed card and go with it, so only the
    // pointers are dropped.
    timeline_ = nullptr;
    artwork_ = nullptr;
    captured_.reset();
    shownRefusal_.clear();
    shownDormant_.clear();
    card_ = Card::none;
}

void MediaSectionView::showNowPlaying() {
    const MediaPlayerState state = *media_->state();
    const QString name = playerName(state.player);
    NowPlayingCard::Values values;
    values.title = qs(state.title);
    values.artist = qs(state.artist);
    values.playerName = name;
    values.isPlaying = state.isPlaying;
    values.artworkLabel =
        state.artworkURL ? localized("Album artwork, %@", {toStd(name)}) : localized("%@ icon", {toStd(name)});
    const QIcon icon = PlayerIcon::image(*media_, state.player);
    // Read before `captured_` is replaced, as it describes the state shown until now.
    const bool wasSeekable = captured_ && captured_->duration > 0;
    captured_ = state;
    if (card_ == Card::nowPlaying && nowPlaying_) {
        artwork_->setUrl(addressOf(state.artworkURL));
        artwork_->setPlayerIcon(icon);
        nowPlaying_->setValues(values);
        // Seeking is set up again only when the length appears or disappears, for instance from a
        // stream with duration 0 to a track of 200 seconds. A change from one track to another
        // keeps it.
        if (wasSeekable != (state.duration > 0)) {
            SeekAdjustment::apply(timeline_, state.duration > 0, *media_,
                                  [this] { return media_ ? media_->displayPosition(services_.now()) : 0.0; });
        }
        tick();
        return;
    }
    clear();
    // `clear` has just reset the captured state, so it is stored a second time; without it the
    // callbacks and `tick` would do nothing.
    captured_ = state;
    card_ = Card::nowPlaying;
    artwork_ = new ArtworkView(pictures_, addressOf(state.artworkURL), artworkSize, icon, reduceMotion());
    QPointer<MediaWidgetModel> media = media_;
    SeekCallbacks callbacks;
    // The bar reports fractions; the captured length turns them into seconds.
    callbacks.onBegin = [this, media](double f) {
        // With a length of 240 seconds a fraction of 0.25 begins the drag at 60. The length is
        // read at the time of the drag, so the callbacks stay right when the card is updated to
        // another track.
        if (media && captured_) media->beginScrub(f * captured_->duration);
    };
    callbacks.onMove = [this, media](double f) {
        if (media && captured_) media->moveScrub(f * captured_->duration);
    };
    callbacks.onEnd = [this, media](double f) {
        // A drag whose scrub was abandoned elsewhere sends nothing.
        if (!media || !captured_ || !media->scrub()) return;
        // The drag is ended before the seek is sent. The target comes from `f`, so it isn't lost
        // with the scrub.
        media->cancelScrub();
        media->seek(f * captured_->duration);
    };
    timeline_ = new MediaTimelineRow(state.position, state.duration > 0 ? std::optional(state.duration) : std::nullopt,
                                     state.duration > 0, callbacks, reduceMotion());
    if (state.duration > 0)
        SeekAdjustment::apply(timeline_, true, *media_,
                              [this] { return media_ ? media_->displayPosition(services_.now()) : 0.0; });
    NowPlayingCard::Actions actions;
    actions.onOpen = [media] {
        if (media) media->activatePlayer();
    };
    actions.onPrevious = [media] {
        if (media) media->send(MediaCommand::previous());
    };
    actions.onTogglePlay = [media] {
        if (media) media->send(MediaCommand::togglePlay());
    };
    actions.onNext = [media] {
        if (media) media->send(MediaCommand::next());
    };
    nowPlaying_ = new NowPlayingCard(values, artwork_, timeline_, std::move(actions), reduceMotion(), this);
    layout()->addWidget(nowPlaying_);
    // Fills the timeline at once, not a second later at the timer's first tick.
    tick();
}

void MediaSectionView::showRefused(MediaPlayerKind player) {
    const QString name = playerName(player);
    // The name is all this card shows, so the same name means there is nothing to rebuild.
    if (card_ == Card::refused && name == shownRefusal_) return;
    clear();
    card_ = Card::refused;
    shownRefusal_ = name;
    refused_ = new MediaRefusedCard(name, this);
    layout()->addWidget(refused_);
}

void MediaSectionView::showDormant() {
    const DormantTrack& track = *media_->dormant();
    const QString name = playerName(track.player);
    const bool running = media_->runningPlayers().count(track.player) > 0;
    DormantTrackCard::Values values;
    values.title = qs(track.title);
    values.artist = qs(track.artist);
    values.caption =
        qs(MediaWidgetModel::dormantCaption(toStd(name), toStd(elapsed(track.since, services_.now())), running));
    values.button = qs(MediaWidgetModel::dormantButton(toStd(name), running));
    const auto url = addressOf(track.artworkURL);
    // Everything visible, apart from the icon, is compared as one list. The caption contains the
    // age, so a signal after it has moved on from one minute to two rebuilds the card, while one
    // within the same minute changes nothing.
    std::vector<QString> shown{values.title, values.artist, values.caption, values.button, url.value_or(QString())};
    if (card_ == Card::dormant && shown == shownDormant_) return;
    clear();
    card_ = Card::dormant;
    // Stored after `clear`, which empties it; stored earlier, the next comparison would always
    // fail.
    shownDormant_ = std::move(shown);
    artwork_ = new ArtworkView(pictures_, url, artworkSize, PlayerIcon::image(*media_, track.player), reduceMotion());
    QPointer<MediaWidgetModel> media = media_;
    dormant_ = new DormantTrackCard(
        values, artwork_,
        [media] {
            if (media) media->reopenDormantPlayer();
        },
        this);
    layout()->addWidget(dormant_);
}

void MediaSectionView::tick() {
    // Can be called at any time, as from a drag signal or a show event, so it checks that there is
    // a timeline to update.
    if (card_ != Card::nowPlaying || !timeline_ || !captured_ || !media_) return;
    const Date now = services_.now();
    if (captured_->duration > 0) {
        const bool seekable = media_->state() && media_->state()->duration > 0;
        timeline_->setValues(media_->displayPosition(now), captured_->duration, seekable);
        return;
    }
    // A stream: the fetched position, running on while it plays.
    double position = captured_->position;
    // With a position of 30 fetched at second 100 and the clock at 105, the row shows 35. A paused
    // stream stays at 30.
    if (captured_->isPlaying) position += now.secondsSince1970 - captured_->fetchedAt.secondsSince1970;
    timeline_->setValues(position, std::nullopt, false);
}

// May be called repeatedly: a running timer is left alone, since starting it again would restart
// its interval.
void MediaSectionView::updateTicking() {
    const bool wanted = card_ == Card::nowPlaying && isVisible();
    if (wanted && !timer_.isActive()) timer_.start();
    if (!wanted && timer_.isActive()) timer_.stop();
}

void MediaSectionView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The remembered track's age is read each time the section comes on screen, so the island
    // opened minutes after the player quit says how long ago, not what it said at the quit.
    if (card_ == Card::dormant && media_ && media_->dormant()) showDormant();
    // The timer stands still while the section is hidden, so the position is brought up to date
    // before it starts again.
    tick();
    updateTicking();
}

void MediaSectionView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicking();
    // The seekable timeline left the screen (island closed, tab changed): a drag is abandoned. The
    // open island also hides its sections for a moment while it lays them out again; a section
    // shown again in the same turn of the event loop keeps its drag.
    QPointer<MediaSectionView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self && !self->isVisible() && self->media_ && self->timeline_) self->media_->cancelScrub();
        },
        Qt::QueuedConnection);
}

}  // namespace corvane

#include "moc_MediaSectionView.cpp"
