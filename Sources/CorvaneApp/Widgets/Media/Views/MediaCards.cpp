/*
 * Builds the three cards of the media section: the playing or paused track, the remembered track
 * and the refusal. The now-playing card is the one that changes in place: `setValues` compares the
 * new values with the old and passes them to the texts, the middle button and the artwork's
 * opacity, each of which runs its own fade on the shared curve. User input goes the other way,
 * through the callbacks given at construction, and nothing on a card changes until the owner sends
 * new values. The other two cards are filled once, in their constructors.
 */
#include "CorvaneApp/Widgets/Media/Views/MediaCards.hpp"

#include <QAccessibleActionInterface>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkView.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaAccessible.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

MotionCurve mediaCardCurve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

namespace {

QString localized(std::string_view english, const std::vector<l10n::Arg>& args = {}) {
    return qs(l10n::tr(english, args));
}

// A plain area that calls `press` on a click, with the pointing hand over it.
class PressArea : public QWidget {
public:
    PressArea(std::function<void()> press, QWidget* parent) : QWidget(parent), press_(std::move(press)) {
        Clickable::attach(this);
    }

protected:
    // Accepting the press makes this widget the mouse grabber, so the release arrives here and not
    // at a parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        // The press counts only if the left button is let go inside the area, so dragging off
        // before the release cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && press_) press_();
    }

private:
    std::function<void()> press_;
};

// The title over the artist, each on one line; a new pair cross-fades over the old one.
class TrackTexts final : public PressArea {
public:
    static constexpr int gap = 2;

    TrackTexts(QString title, QString artist, bool reduceMotion, std::function<void()> press, QWidget* parent)
        : PressArea(std::move(press), parent),
          title_(std::move(title)),
          artist_(std::move(artist)),
          reduceMotion_(reduceMotion) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height is worked out once from the two fonts, and paintPair divides it with the same
        // rounding, so the lines fill it exactly.
        setFixedHeight(heightNeeded());
        connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }

    void setTexts(const QString& title, const QString& artist) {
        // The card calls this on every change of its values, also when only the play state
        // differs; without this return such a change would restart the fade.
        if (title == title_ && artist == artist_) return;
        // Only one earlier pair is kept. A change during a fade makes the incoming pair the
        // outgoing one, and the pair before it is dropped.
        oldTitle_ = title_;
        oldArtist_ = artist_;
        title_ = title;
        artist_ = artist;
        // Back to 0 first, so the fade starts with the old pair fully shown; animating from a
        // value already at 1 would show no change.
        fade_.jumpTo(0);
        fade_.animateTo(1, mediaCardCurve(reduceMotion_));
        update();
    }

    static QFont titleFont() { return Theme::scaledFont(14, QFont::DemiBold); }
    static QFont artistFont() { return Theme::scaledFont(12, QFont::Normal); }
    static int heightNeeded() {
        return int(std::ceil(QFontMetricsF(titleFont()).height())) + gap +
               int(std::ceil(QFontMetricsF(artistFont()).height()));
    }
    QSize sizeHint() const override { return {120, heightNeeded()}; }
    // The small minimum lets the row squeeze the texts; they are then shortened to the actual
    // width when painted.
    QSize minimumSizeHint() const override { return {20, heightNeeded()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Clamped because the value is used as an opacity. At 0.25 the old pair is drawn at 0.75
        // and the new one at 0.25; at 1 the old pair is skipped.
        const double t = std::clamp(fade_.value(), 0.0, 1.0);
        if (t < 1) paintPair(painter, oldTitle_, oldArtist_, 1 - t);
        paintPair(painter, title_, artist_, t);
    }

private:
    // Draws one pair at the given opacity. The texts are elided against the current width on each
    // paint, so a resize needs no stored result to be renewed.
    void paintPair(QPainter& painter, const QString& title, const QString& artist, double opacity) {
        painter.setOpacity(opacity);
        const QFont top = titleFont();
        const QFont bottom = artistFont();
        const int titleHeight = int(std::ceil(QFontMetricsF(top).height()));
        painter.setFont(top);
        painter.setPen(Theme::textPrimary(this));
        painter.drawText(QRectF(0, 0, width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         elided(top, title, width()));
        painter.setFont(bottom);
        painter.setPen(Theme::textSecondary(this));
        painter.drawText(QRectF(0, titleHeight + gap, width(), height() - titleHeight - gap),
                         Qt::AlignLeft | Qt::AlignVCenter, elided(bottom, artist, width()));
    }

    QString title_;
    QString artist_;
    QString oldTitle_;
    QString oldArtist_;
    bool reduceMotion_;
    MotionAnimation fade_{1};
};

PlainButton* transportButton(const char* symbol, const QString& label, std::function<void()> action, QWidget* parent) {
    PlainButton::Look look;
    look.symbol = symbol;
    look.symbolSize = 13;
    look.tone = TextTone::secondary;
    look.width = 28;
    look.height = 28;
    auto* button = new PlainButton(QString(), look, parent);
    // The button is made with an empty text, so its name for screen readers has to be given
    // separately.
    button->setAccessibleName(label);
    // The button is the connection's context, so the stored action goes away together with it.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

}  // namespace

// --- The middle button ----------------------------------------------------------------------------

PlayPauseButton::PlayPauseButton(bool isPlaying, bool reduceMotion, QWidget* parent)
    : QAbstractButton(parent), isPlaying_(isPlaying), reduceMotion_(reduceMotion) {
    // Must come before describeForAccessibility, which sets Qt::TabFocus because the element has
    // an action. Set afterwards, this would take the keyboard away again. The result is a button
    // reached by Tab that takes no focus from a click.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    Clickable::attach(this);
    connect(&swap_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    MediaAccessibleElement element;
    element.role = QAccessible::Button;
    // Name and value are functions and not fixed texts, so a reader that asks after `setPlaying`
    // hears the new state.
    element.name = [this] { return label(); };
    element.value = [this] { return value(); };
    // `click()` emits `clicked` as the mouse does, so keyboard and screen reader use the handler
    // the card connects, and a disabled button ignores it.
    element.actions[QAccessibleActionInterface::pressAction()] = [this] { click(); };
    describeForAccessibility(this, std::move(element));
}

// The only place where the shown state changes; a click doesn't flip it. The button therefore
// follows what its owner reports, even if the player ignores the command.
void PlayPauseButton::setPlaying(bool isPlaying) {
    if (isPlaying == isPlaying_) return;
    isPlaying_ = isPlaying;
    swap_.jumpTo(0);
    swap_.animateTo(1, mediaCardCurve(reduceMotion_));
    // The label is derived from the state, so a screen reader has to be told that the name is no
    // longer the one it read.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    update();
}

QString PlayPauseButton::label() const { return isPlaying_ ? localized("Pause") : localized("Play"); }
QString PlayPauseButton::value() const { return isPlaying_ ? localized("Playing") : localized("Paused"); }

// Limits clicks to the painted circle, measured from the pixel's middle. With a side of 34 the
// centre is 17 and the radius 17: pixel (17, 0) gives 0.25 + 272.25 = 272.5, within 289, and hits;
// the corner (0, 0) gives 544.5 and misses.
bool PlayPauseButton::hitButton(const QPoint& pos) const {
    const QPointF centre = QRectF(rect()).center();
    const double dx = pos.x() + 0.5 - centre.x();
    const double dy = pos.y() + 0.5 - centre.y();
    return dx * dx + dy * dy <= (side / 2.0) * (side / 2.0);
}

void PlayPauseButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Theme::textPrimary(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(ink, 0.12));
    painter.drawEllipse(QRectF(rect()));
    // Keeps the symbol on whole pixels: QRect's integer centre for 34 px is 16, so the left edge
    // is 16 + 0.5 - 7.5 = 9 and the symbol covers 9 to 24.
    const QRectF square(rect().center().x() + 0.5 - symbolSize / 2, rect().center().y() + 0.5 - symbolSize / 2,
                        symbolSize, symbolSize);
    const double t = std::clamp(swap_.value(), 0.0, 1.0);
    if (t < 1) {
        painter.setOpacity(1 - t);
        // There are just two symbols, so the outgoing one is the opposite of the current one and
        // needs no field. This relies on `setPlaying` changing the state before it starts the
        // fade.
        drawSymbol(painter, isPlaying_ ? "play.fill" : "pause.fill", square, ink);
    }
    painter.setOpacity(t);
    drawSymbol(painter, symbol(), square, ink);
}

// --- The now-playing card -------------------------------------------------------------------------

NowPlayingCard::NowPlayingCard(Values values, QWidget* artwork, QWidget* timeline, Actions actions, bool reduceMotion,
                               QWidget* parent)
    : QWidget(parent),
      values_(std::move(values)),
      actions_(std::move(actions)),
      reduceMotion_(reduceMotion),
      artwork_(artwork),
      timeline_(timeline) {
    // Shared by the artwork, the texts and their accessible presses. It reads `actions_` when it
    // runs, so an empty callback simply does nothing.
    auto open = [this] {
        if (actions_.onOpen) actions_.onOpen();
    };
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    artworkSlot_ = new PressArea(open, content);
    // The slot takes its size from the artwork once, here; the artwork is not in a layout and
    // stays at the slot's origin.
    artworkSlot_->setFixedSize(artwork_->sizeHint());
    artwork_->setParent(artworkSlot_);
    // Lets clicks fall through to the slot beneath, which is what calls `open`.
    artwork_->setAttribute(Qt::WA_TransparentForMouseEvents);
    artwork_->move(0, 0);
    row->addWidget(artworkSlot_, 0, Qt::AlignVCenter);

    auto* details = new QVBoxLayout;
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    // Stored as a plain QWidget because the class is local to this source file; `setValues` casts
    // it back, so nothing else may be put in this field.
    textBlock_ = new TrackTexts(values_.title, values_.artist, reduceMotion_, open, content);
    top->addWidget(textBlock_, 1, Qt::AlignVCenter);
    auto* transport = new QHBoxLayout;
    transport->setContentsMargins(0, 0, 0, 0);
    transport->setSpacing(6);
    previous_ = transportButton(
        "backward.fill", QString::fromStdString(l10n::tr("Previous")),
        [this] {
            if (actions_.onPrevious) actions_.onPrevious();
        },
        content);
    play_ = new PlayPauseButton(values_.isPlaying, reduceMotion_, content);
    // Only asks the owner to toggle. The symbol changes later, when `setValues` brings the new
    // state.
    connect(play_, &QAbstractButton::clicked, this, [this] {
        if (actions_.onTogglePlay) actions_.onTogglePlay();
    });
    next_ = transportButton(
        "forward.fill", QString::fromStdString(l10n::tr("Next")),
        [this] {
            if (actions_.onNext) actions_.onNext();
        },
        content);
    for (QWidget* button :
         {static_cast<QWidget*>(previous_), static_cast<QWidget*>(play_), static_cast<QWidget*>(next_)})
        transport->addWidget(button, 0, Qt::AlignVCenter);
    top->addLayout(transport);
    details->addLayout(top);
    timeline_->setParent(content);
    details->addWidget(timeline_);
    // The column is centred beside the taller artwork, not spread over its height.
    auto* centred = new QVBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    centred->addStretch(1);
    centred->addLayout(details);
    centred->addStretch(1);
    row->addLayout(centred, 1);

    background_ = new HomeCardBackground(content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background_);

    MediaAccessibleElement picture;
    picture.role = QAccessible::Button;
    picture.name = [this] { return values_.artworkLabel; };
    picture.actions[QAccessibleActionInterface::pressAction()] = open;
    // The slot is described and not the artwork, since the slot takes the press; whatever widget
    // the caller supplied stays hidden inside it.
    describeForAccessibility(artworkSlot_, std::move(picture));
    MediaAccessibleElement texts;
    texts.role = QAccessible::Button;
    texts.name = [this] { return localized("%@, %@", {toStd(values_.title), toStd(values_.artist)}); };
    texts.hint = [this] { return localized("Opens %@", {toStd(values_.playerName)}); };
    texts.actions[QAccessibleActionInterface::pressAction()] = open;
    describeForAccessibility(textBlock_, std::move(texts));

    connect(&artworkOpacity_, &QVariantAnimation::valueChanged, this, [this] { applyArtworkOpacity(); });
    // Puts the opacity at its first value without a fade, so a card built for a paused track
    // starts at 0.45 instead of dimming from full.
    artworkOpacity_.jumpTo(values_.isPlaying ? 1 : pausedOpacity);
    Values first = values_;
    // Clearing the stored values makes `setValues` see a difference, so it sets the tooltips that
    // the code above leaves out. The texts and the button already hold the same values and start
    // no fade.
    values_ = {};
    setValues(first);
    // Applied directly, so the artwork has its first opacity without depending on a signal from
    // the animation.
    applyArtworkOpacity();
}

void NowPlayingCard::setValues(const Values& values) {
    if (values == values_) return;
    // Has to be worked out before `values_` is overwritten on the next line.
    const bool playChanged = values.isPlaying != values_.isPlaying;
    values_ = values;
    static_cast<TrackTexts*>(textBlock_)->setTexts(values_.title, values_.artist);
    play_->setPlaying(values_.isPlaying);
    // There is no jump first, unlike in the text fade: pausing and resuming quickly turns the
    // opacity round from where it stands.
    if (playChanged) artworkOpacity_.animateTo(values_.isPlaying ? 1 : pausedOpacity, mediaCardCurve(reduceMotion_));
    artworkSlot_->setToolTip(localized("Open %@", {toStd(values_.playerName)}));
    textBlock_->setToolTip(
        localized("%@ — %@\nOpen %@", {toStd(values_.title), toStd(values_.artist), toStd(values_.playerName)}));
    QAccessibleEvent named(textBlock_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void NowPlayingCard::applyArtworkOpacity() {
    const double opacity = std::clamp(artworkOpacity_.value(), 0.0, 1.0);
    // An ArtworkView takes the opacity itself. Any other widget gets a graphics effect, which is
    // made on the first call and reused on later animation steps.
    if (auto* view = qobject_cast<ArtworkView*>(artwork_)) return view->setOpacityLevel(opacity);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(artwork_->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(artwork_);
        artwork_->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

// --- The remembered track's card ------------------------------------------------------------------

DormantTrackCard::DormantTrackCard(Values values, QWidget* artwork, std::function<void()> onReopen, QWidget* parent)
    : QWidget(parent), values_(std::move(values)), artwork_(artwork) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    artwork_->setParent(content);
    // The same two ways as on the now-playing card, but set once because this card has no fade.
    // Only an ArtworkView is also turned grey.
    if (auto* view = qobject_cast<ArtworkView*>(artwork_)) {
        view->setGreyscale(true);
        view->setOpacityLevel(artworkOpacity);
    } else {
        auto* effect = new QGraphicsOpacityEffect(artwork_);
        effect->setOpacity(artworkOpacity);
        artwork_->setGraphicsEffect(effect);
    }
    // The picture is decoration here: it has no press, and the labels beside it already name the
    // track.
    hideFromAccessibility(artwork_);
    row->addWidget(artwork_, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto* title =
        new TextLabel(values_.title, Theme::scaledFont(14, QFont::DemiBold), TextTone::secondary, false, content);
    // Gives the whole title on hover, however narrow the label gets.
    title->setToolTip(values_.title);
    auto* artist =
        new TextLabel(values_.artist, Theme::scaledFont(12, QFont::Normal), TextTone::tertiary, false, content);
    auto* caption =
        new TextLabel(values_.caption, Theme::scaledFont(10.5, QFont::Normal), TextTone::tertiary, false, content);
    title_ = title;
    artist_ = artist;
    caption_ = caption;
    texts->addWidget(title);
    texts->addWidget(artist);
    texts->addSpacing(3);
    texts->addWidget(caption);
    row->addLayout(texts, 1);

    PlainButton::Look look;
    look.font = Theme::scaledFont(12, QFont::DemiBold);
    look.tone = TextTone::primary;
    look.fill = withOpacity(Theme::textPrimary(), 0.1);
    look.radius = -1;
    look.horizontalPadding = buttonPadding;
    look.height = buttonHeight;
    button_ = new PlainButton(values_.button, look, content);
    button_->setAccessibleName(values_.button);
    // The callback is moved into the connection and not kept in a field, so it lives as long as
    // the connection does.
    connect(button_, &QAbstractButton::clicked, this, [onReopen = std::move(onReopen)] {
        if (onReopen) onReopen();
    });
    row->addWidget(button_, 0, Qt::AlignVCenter);

    background_ = new HomeCardBackground(content, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background_);
}

// --- The refusal card -----------------------------------------------------------------------------

MediaRefusedCard::MediaRefusedCard(const QString& player, QWidget* parent) : QWidget(parent) {
    // The whole card is a single ProblemCard with an icon, a sentence and a tone; no action is
    // given.
    ProblemCard::Fields fields;
    fields.icon = "music.note";
    fields.sentence = toStd(sentence(player));
    fields.tone = ProblemCard::Tone::needs;
    card_ = new ProblemCard(std::move(fields), this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card_);
}

// Static, so the wording can be had without building a card. The player's name replaces the `%@`
// after translation.
QString MediaRefusedCard::sentence(const QString& player) {
    return localized("Corvane isn't allowed to control %@, so it can't show what's playing.", {toStd(player)});
}

}  // namespace corvane

#include "moc_MediaCards.cpp"
