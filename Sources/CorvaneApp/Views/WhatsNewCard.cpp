/*
 * Shows what a release brings as a card and plays its arrival once. The functions in
 * WhatsNewArrival turn elapsed seconds and a row count into a WhatsNewPose. The first show starts
 * a timer, each tick reads the clock, and applyPose() hands the pose to the rows and repaints the
 * sparkle layer, which reads it back from the card. Hiding the card or reaching the end goes
 * through cancelArrival(), which leaves everything in its final place.
 */
#include "CorvaneApp/Views/WhatsNewCard.hpp"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Views/CardElements.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionCurve.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace WhatsNewArrival {

WhatsNewPose complete(size_t rows) { return {std::vector<double>(rows, 1.0), 1.0, 0.0}; }

// The terms mirror the start times in at(): the twinkles begin after firstPause, one rowPause per
// row and twinklePause. If the two drift apart, the sequence is cut short or stands still at its
// end.
double duration(size_t rows) { return firstPause + rowPause * double(rows) + twinklePause + twinkleCycle * twinkles; }

// A time before 0 or from duration() on gives the finished pose, so a caller needs no range check
// of its own.
WhatsNewPose at(double seconds, size_t rows) {
    if (seconds < 0 || seconds >= duration(rows)) return complete(rows);
    WhatsNewPose pose{std::vector<double>(rows, 0.0), 0.0, 0.0};
    if (seconds < firstPause) return pose;
    pose.sparkles = springState(Spring{0.35, 0.55}, seconds - firstPause).position;
    for (size_t i = 0; i < rows; ++i) {
        // Row 0 starts together with the sparkles and row 2 two row pauses later. A row whose time
        // has not come keeps its 0.
        const double since = seconds - (firstPause + rowPause * double(i));
        if (since >= 0) pose.rows[i] = springState(Spring{0.3, 1.0}, since).position;
    }
    const double twinkling = seconds - (firstPause + rowPause * double(rows) + twinklePause);
    if (twinkling >= 0) {
        // fmod folds the time into one cycle, so the same rise and fall repeats. The fall counts
        // its time from the end of the rise and is subtracted from 1 to lead back down.
        const double inCycle = std::fmod(twinkling, twinkleCycle);
        pose.twinkle = inCycle < twinkleUp ? MotionEffect::twinkleUp().progress(inCycle)
                                           : 1.0 - MotionEffect::twinkleDown().progress(inCycle - twinkleUp);
    }
    return pose;
}

}  // namespace WhatsNewArrival

namespace {

QColor accent() { return Theme::running(); }

QFont linkFont() { return Theme::scaledFont(11, QFont::Normal); }
constexpr double kArrowSize = 8.5;
constexpr double kLinkSpacing = 3;

}  // namespace

// The tooltip takes its host from the same address_ that a click opens, so the two cannot
// disagree.
WhatsNewMoreLink::WhatsNewMoreLink(long long moreCount, std::string version, QWidget* parent)
    : QAbstractButton(parent), address_(WhatsNew::changelogURL(version)) {
    setText(qs(l10n::trPlural("and 1 more change", "and %lld more changes", moreCount)));
    setAccessibleName(
        qs(l10n::trPlural("See %lld more changes on the website", "See %lld more changes on the website", moreCount)));
    const QString host = QUrl(qs(address_)).host();
    setToolTip(qs(l10n::tr("Opens every change on %@ in your browser", {toStd(host)})));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Clickable::attach(this);
    connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(QUrl(qs(address_))); });
}

// Measures with linkFont(), as paintEvent() does; with different fonts the arrow could be cut off.
// Rounds up: 80.2 of text gives 80.2 + 3 + 8.5 = 91.7, so 92.
QSize WhatsNewMoreLink::sizeHint() const {
    const QFontMetricsF metrics(linkFont());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + kLinkSpacing + kArrowSize)),
            int(std::ceil(metrics.height()))};
}

void WhatsNewMoreLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = Theme::textSecondary(this);
    painter.setFont(linkFont());
    painter.setPen(colour);
    const QFontMetricsF metrics(linkFont());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    drawSymbol(painter, "arrow.up.right",
               QRectF(textWidth + kLinkSpacing, (height() - kArrowSize) / 2, kArrowSize, kArrowSize), colour);
}

// A row that arrives: its plate fades in and rises into place from 8 pt below.
class WhatsNewCard::ArrivingRow final : public QWidget {
public:
    // Takes over a plate made without a parent. The row has no layout, so it forwards size
    // questions to the plate and positions it by hand in place().
    ArrivingRow(QWidget* plate, QWidget* parent) : QWidget(parent), plate_(plate) {
        plate_->setParent(this);
        opacity_ = new QGraphicsOpacityEffect(plate_);
        opacity_->setOpacity(1);
        opacity_->setEnabled(false);
        plate_->setGraphicsEffect(opacity_);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only the opacity is clamped; place() uses the raw value, which has to be stored before the
    // call.
    void setArrival(double arrival) {
        arrival_ = arrival;
        opacity_->setOpacity(std::clamp(arrival, 0.0, 1.0));
        // The effect costs a layer; a row in place draws directly.
        opacity_->setEnabled(arrival < 1.0);
        place();
    }
    double arrival() const { return arrival_; }
    QSize sizeHint() const override { return plate_->sizeHint(); }
    QSize minimumSizeHint() const override { return plate_->minimumSizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return plate_->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // Moves the plate inside the row and leaves the row's own geometry alone, so the card's layout
    // stays still. Arrival 0 shifts it by 8, 0.5 by 4 and 1 by 0.
    void place() { plate_->setGeometry(0, int(std::lround((1.0 - arrival_) * 8)), width(), height()); }

    QWidget* plate_;
    QGraphicsOpacityEffect* opacity_;
    double arrival_ = 1;
};

// The three sparkles over the mascot, drawn above every other part of the card.
class WhatsNewCard::SparkleLayer final : public QWidget {
public:
    explicit SparkleLayer(WhatsNewCard* card) : QWidget(card), card_(card) {
        // The layer covers the whole card; without this it would take the clicks meant for the
        // buttons and the link.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const WhatsNewPose& pose = card_->pose_;
        if (pose.sparkles <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const CardMascot* mascot = card_->mascot_;
        // The mascot's own frame, without its padding.
        const double padding = (mascot->height() - 40 / 1.155) / 2;
        const QRectF body(mascot->mapTo(card_, QPoint(0, 0)) + QPointF(0, padding), QSizeF(40, 40 / 1.155));
        for (const Sparkle& sparkle : sparkles()) {
            const double x = (sparkle.alignment & Qt::AlignRight) ? body.right() - sparkle.size : body.left();
            const double y = (sparkle.alignment & Qt::AlignBottom) ? body.bottom() - sparkle.size : body.top();
            // The alignment picks a corner of the body, the offset moves the sparkle from there,
            // and half its size leads to the centre. The first sparkle, size 9 with offset (9,
            // -7), is centred 4.5 right of the body and 2.5 above its top.
            const QPointF centre = QPointF(x, y) + sparkle.offset + QPointF(sparkle.size / 2, sparkle.size / 2);
            painter.save();
            // This is 0.7 at rest and 1.0 at the peak of a twinkle. The clamp matters if the
            // spring carries `sparkles` past 1; the scale below keeps that overshoot.
            painter.setOpacity(std::clamp(pose.sparkles * (0.7 + 0.3 * pose.twinkle), 0.0, 1.0));
            // The origin moves to the centre first, so the sparkle turns and grows about its own
            // middle: 25 degrees and 1.35 times its size at a full twinkle.
            painter.translate(centre);
            painter.rotate(sparkle.angle + 25 * pose.twinkle);
            const double scale = pose.sparkles * (1.0 + 0.35 * pose.twinkle);
            painter.scale(scale, scale);
            drawSymbol(painter, "sparkle", QRectF(-sparkle.size / 2, -sparkle.size / 2, sparkle.size, sparkle.size),
                       Theme::textPrimary(this));
            painter.restore();
        }
    }

private:
    WhatsNewCard* card_;
};

const std::vector<WhatsNewCard::Sparkle>& WhatsNewCard::sparkles() {
    static const std::vector<Sparkle> all{{9, 0, {9, -7}, Qt::AlignTop | Qt::AlignRight},
                                          {6, 18, {-8, -2}, Qt::AlignTop | Qt::AlignLeft},
                                          {5, -12, {10, 3}, Qt::AlignBottom | Qt::AlignRight}};
    return all;
}

WhatsNewCard::WhatsNewCard(WhatsNew::Card card, Options options, QWidget* parent)
    : QWidget(parent), card_(std::move(card)), options_(std::move(options)) {
    // Starts out finished, so a card that never animates still shows its rows and sparkles.
    pose_ = WhatsNewArrival::complete(card_.items.size());
    const CardColour tint = [](const QWidget*) { return accent(); };
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 0, 10, 0);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 2, 0, 0);
    header->setSpacing(14);
    mascot_ = new CardMascot("excited", MascotMotion::breathing, tint, QSizeF(40, 40 / 1.155), 4, this);
    header->addWidget(mascot_, 0, Qt::AlignVCenter);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(3);
    headings->addWidget(new CardText(qs(card_.label), {10, QFont::DemiBold, true, true}, tint, this));
    title_ = new CardText(
        qs(card_.title), {14, QFont::DemiBold}, [](const QWidget* view) { return Theme::textPrimary(view); }, this);
    headings->addWidget(title_);
    header->addLayout(headings, 1);
    stack->addLayout(header);

    auto* rowStack = new QVBoxLayout;
    rowStack->setSpacing(4);
    for (const WhatsNew::Item& item : card_.items) {
        auto* plate = new RowPlate(9);
        auto* row = new QHBoxLayout(plate);
        row->setContentsMargins(7, 6, 7, 6);
        row->setSpacing(10);
        row->addWidget(new SymbolTile(item.symbol, 11, 24, 7, tint, 0.16, plate), 0, Qt::AlignVCenter);
        row->addWidget(new CardText(
                           qs(item.text), {11.5, QFont::Normal},
                           [](const QWidget* view) { return Theme::textPrimary(view); }, plate),
                       1, Qt::AlignVCenter);
        auto* arriving = new ArrivingRow(plate, this);
        // Keeps the order of card_.items, because applyPose() matches rows to pose.rows by index.
        arrivingRows_.push_back(arriving);
        rows_.push_back(plate);
        rowStack->addWidget(arriving);
    }
    stack->addLayout(rowStack);

    if (card_.moreCount >= 1) {
        moreLink_ = new WhatsNewMoreLink(card_.moreCount, card_.version, this);
        auto* more = new QHBoxLayout;
        more->setContentsMargins(7, 0, 0, 0);
        more->addWidget(moreLink_);
        more->addStretch(1);
        stack->addLayout(more);
    }

    auto* dismiss = new QHBoxLayout;
    dismiss->addStretch(1);
    gotIt_ = new PillButton(qs(l10n::tr("Got it")), PillLook::card(true), this);
    // The card only reports the press; it does not hide itself, and an empty callback is skipped.
    connect(gotIt_, &QAbstractButton::clicked, this, [this] {
        if (options_.onDismiss) options_.onDismiss();
    });
    dismiss->addWidget(gotIt_);
    stack->addLayout(dismiss);

    // Made last and raised to stay on top. It is in no layout, so resizeEvent() has to size it.
    sparkleLayer_ = new SparkleLayer(this);
    sparkleLayer_->raise();

    frames_ = new QTimer(this);
    // About 60 ticks a second. The pose follows the clock and not the number of ticks, so a late
    // tick jumps ahead and does not stretch the sequence.
    frames_->setInterval(16);
    connect(frames_, &QTimer::timeout, this, &WhatsNewCard::stepArrival);
}

WhatsNewCard::~WhatsNewCard() = default;

void WhatsNewCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    beginArrival();
}

// Settles the arrival on the way out. Since began_ stays true, a later show finds the card
// finished.
void WhatsNewCard::hideEvent(QHideEvent* event) {
    cancelArrival();
    QWidget::hideEvent(event);
}

void WhatsNewCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sparkleLayer_->setGeometry(rect());
}

void WhatsNewCard::keyPressEvent(QKeyEvent* event) {
    // "Got it" is the card's default button: Return acts while the panel holds the keyboard.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        gotIt_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WhatsNewCard::beginArrival() {
    // The sequence runs once, the first time the card comes on screen.
    if (began_) return;
    // Set before the check below, so a first show without motion also uses up the one run.
    began_ = true;
    if (!options_.arrives || options_.reduceMotion) return;
    mascot_->hop(6, options_.reduceMotion);
    arriving_ = true;
    // The clock is dereferenced here and on each step, so it has to be set whenever an arrival can
    // play.
    start_ = options_.clock->now();
    // Applied before the first tick; otherwise the finished pose from the constructor could be
    // painted first.
    applyPose(WhatsNewArrival::at(0, card_.items.size()));
    frames_->start();
}

void WhatsNewCard::stepArrival() {
    if (!arriving_) return;
    const double seconds = std::chrono::duration<double>(options_.clock->now() - start_).count();
    if (seconds >= WhatsNewArrival::duration(card_.items.size())) {
        cancelArrival();
        return;
    }
    applyPose(WhatsNewArrival::at(seconds, card_.items.size()));
}

// Also runs on a hide with no arrival under way: stopping an idle timer does nothing and the final
// pose is simply applied again.
void WhatsNewCard::cancelArrival() {
    frames_->stop();
    arriving_ = false;
    applyPose(WhatsNewArrival::complete(card_.items.size()));
}

void WhatsNewCard::applyPose(const WhatsNewPose& pose) {
    pose_ = pose;
    // Rows beyond the end of pose.rows count as fully arrived.
    for (size_t i = 0; i < arrivingRows_.size(); ++i)
        arrivingRows_[i]->setArrival(i < pose.rows.size() ? pose.rows[i] : 1);
    sparkleLayer_->update();
}

}  // namespace corvane

#include "moc_WhatsNewCard.cpp"
