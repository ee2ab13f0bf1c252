/*
 * Turns the seconds since a wait began into a stage and shows that stage with dots, a sentence and
 * buttons. refresh is the one path for it: it reads the clock, asks the pace for the stage, lets
 * apply set the widgets, starts a fade if the stage changed on screen, and has schedule set a
 * single-shot timer for the next boundary. That timer leads back to refresh. The timer runs only
 * while the widget is visible, but start_ is kept, so hidden time counts towards the wait.
 */
#include "CorvaneApp/SessionCards/WaitingIndicator.hpp"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

#include "CorvaneApp/GateCards/GateCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCardParts.hpp"
#include "CorvaneApp/SessionCards/SessionCards.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }

// A steady clock doesn't jump when the system time is set. Its zero point is arbitrary, so only
// differences between two readings mean anything.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pill of a stuck wait's way out.
class WaitButton final : public QAbstractButton {
public:
    WaitButton(const QString& text, bool primary, QWidget* parent) : QAbstractButton(parent), primary_(primary) {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override {
        // Has to be the font paintEvent draws with, or the text wouldn't fit the measured size. An
        // advance of 52.3 plus 18 for padding gives 70.3, rounded up to 71.
        const QFontMetricsF metrics(Theme::scaledFont(11, QFont::DemiBold));
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 18)),
                static_cast<int>(std::ceil(metrics.height() + 6))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        // Half the height as radius makes the short ends full half circles.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, withAlpha(primary_ ? Theme::running() : Theme::textPrimary(this), 0.12));
        painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
        painter.setPen(primary_ ? Theme::running() : Theme::textSecondary(this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }

private:
    bool primary_;
};
}  // namespace

// --- WaitingIndicator

WaitingIndicator::WaitingIndicator(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), now_(steadySeconds) {
    words_ = WaitWords::standard(options_.words, options_.wordsFromStart, options_.laterWords);
    // Replaces only the sentence of the stuck stage; the others stay as the standard set made
    // them.
    if (options_.stuckWords) words_.stuckWords = *options_.stuckWords;
    start_ = now_();
    boundary_.setSingleShot(true);
    connect(&boundary_, &QTimer::timeout, this, &WaitingIndicator::refresh);
    connect(&stageMotion_, &QVariantAnimation::valueChanged, this, [this] { applyStageMotion(stageMotion_.value()); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* first = new QHBoxLayout;
    first->setSpacing(7);
    dots_ = new WaitingDots(tint(), this);
    first->addWidget(dots_, 0, Qt::AlignVCenter);
    if (!options_.dotsOnly) {
        // The colour is passed as a function, so it is worked out from the parents when it is
        // asked for and not fixed at construction.
        sentence_ = new InkLabel(
            QString(), Theme::scaledFont(11.5, QFont::Medium), [this](const QWidget*) { return tint(); }, this);
        sentence_->setObjectName(QStringLiteral("sentence"));
        first->addWidget(sentence_, 1, Qt::AlignVCenter);
    } else {
        first->addStretch(1);
        // Without a sentence there is no text to read out, so the dots carry the words for
        // accessibility.
        dots_->setAccessibleName(qs(WaitWords::spoken(options_.words)));
    }
    column->addLayout(first);
    // A button exists only for a callback that was given, and dotsOnly leaves both out even then.
    if (!options_.dotsOnly && (options_.retry || options_.cancel)) {
        buttons_ = new QWidget(this);
        auto* row = new QHBoxLayout(buttons_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (options_.retry) {
            retry_ = new WaitButton(qs(options_.retryLabel.value_or(l10n::tr("Try again"))), true, buttons_);
            connect(retry_, &QAbstractButton::clicked, this, [this] {
                // A new attempt: the clock starts over from quiet, then the retry runs.
                ++attempt_;
                // The clock and the display are reset before the callback runs, so the retry finds
                // the indicator already in its new attempt. A frozen elapsed time still decides
                // the stage, whatever start_ says.
                start_ = now_();
                refresh();
                if (options_.retry) options_.retry();
            });
            row->addWidget(retry_);
        }
        if (options_.cancel) {
            cancel_ = new WaitButton(qs(options_.cancelLabel.value_or(l10n::tr("Cancel"))), false, buttons_);
            // Cancelling only calls out; the clock and the stage go on until the owner removes or
            // hides the indicator.
            connect(cancel_, &QAbstractButton::clicked, this, [this] {
                if (options_.cancel) options_.cancel();
            });
            row->addWidget(cancel_);
        }
        row->addStretch(1);
        column->addWidget(buttons_);
    }
    // Puts the widgets into the initial quiet stage. No timer is set yet; the first showEvent does
    // that through refresh.
    apply();
}

void WaitingIndicator::setClock(std::function<double()> now) {
    // start_ has to be read again from the new clock, since two clocks share no zero point: a
    // start of 5000 against a new clock at 0 would give an elapsed time of -5000.
    now_ = std::move(now);
    start_ = now_();
    refresh();
}

// The nearest widget with the property decides, from this one upwards. Only the value "settings"
// gives the secondary text colour; another value, or none, gives the running colour.
QColor WaitingIndicator::tint() const {
    const QVariant look = [this] {
        for (const QWidget* w = this; w; w = w->parentWidget())
            if (w->property("problemCardLook").isValid()) return w->property("problemCardLook");
        return QVariant();
    }();
    return look.toString() == QStringLiteral("settings") ? Theme::textSecondary() : Theme::running();
}

double WaitingIndicator::elapsed() const {
    // The override is looked up on each call, so setting it on a parent takes effect at the next
    // refresh.
    if (auto frozen = inheritedSeconds(this, "waitElapsedOverride")) return *frozen;
    return now_() - start_;
}

// Empty both for dotsOnly and for a stage that words_ has no sentence for; apply hides the label
// in the second case.
std::optional<QString> WaitingIndicator::sentence() const {
    if (options_.dotsOnly) return std::nullopt;
    if (auto text = words_.sentence(stage_)) return qs(*text);
    return std::nullopt;
}

std::optional<int> WaitingIndicator::nextRedrawIn() const {
    if (!boundary_.isActive()) return std::nullopt;
    // This is the delay the timer was started with, not what is left of it.
    return boundary_.interval();
}

void WaitingIndicator::refresh() {
    // What is on screen has to be noted before apply overwrites it, because the comparison further
    // down decides what fades in.
    const WaitPace::Stage before = stage_;
    const QString sentenceBefore = sentence_ ? sentence_->text() : QString();
    const bool buttonsBefore = buttons_ && buttons_->isVisibleTo(this);
    // Taken from the dots' present opacity, so a stage change in the middle of a fade goes on from
    // there without a jump.
    dotsFrom_ = dots_->groupOpacity();
    stage_ = options_.pace.stage(elapsed());
    apply();
    // A change of stage on screen moves: what arrives fades in, the dots follow.
    if (stage_ != before && isVisible()) {
        // Only a sentence whose text changed and buttons that weren't there before fade in; parts
        // that stayed hold their full opacity.
        sentenceArrives_ = sentence_ && sentence_->isVisibleTo(this) && sentence_->text() != sentenceBefore;
        buttonsArrive_ = buttons_ && buttons_->isVisibleTo(this) && !buttonsBefore;
        stageMotion_.jumpTo(0);
        stageMotion_.animateTo(1, cardChangeCurve(reducesMotion(this)));
    }
    // Needed even when the stage stayed the same, as the single-shot timer has already run out.
    schedule();
}

void WaitingIndicator::apply() {
    dots_->setTint(tint());
    // In the quiet stage the dots are transparent but not hidden, so they keep their place and the
    // layout doesn't shift when they appear.
    dots_->setGroupOpacity(stage_ == WaitPace::Stage::quiet ? 0 : 1);
    if (sentence_) {
        const auto text = sentence();
        sentence_->setText(text.value_or(QString()));
        sentence_->setVisible(text.has_value());
    }
    if (buttons_) buttons_->setVisible(stage_ == WaitPace::Stage::stuck);
    // A refresh during a fade has just set the dots to their end value; replaying the current
    // amount puts them back to where the fade stands. Without a fade everything is shown in full.
    if (stageMotion_.state() == QAbstractAnimation::Running) {
        applyStageMotion(stageMotion_.value());
    } else {
        fadeView(sentence_, 1, false);
        fadeView(buttons_, 1, false);
    }
}

void WaitingIndicator::applyStageMotion(double amount) {
    const double target = stage_ == WaitPace::Stage::quiet ? 0 : 1;
    const double progress = std::clamp(amount, 0.0, 1.0);
    // Moves from the noted opacity to the target: from 0.2 towards 1, an amount of 0.5 gives 0.6.
    // Clamping keeps an overshooting curve within the two ends.
    dots_->setGroupOpacity(dotsFrom_ + (target - dotsFrom_) * progress);
    fadeView(sentence_, sentenceArrives_ ? progress : 1, false);
    fadeView(buttons_, buttonsArrive_ ? progress : 1, false);
}

void WaitingIndicator::schedule() {
    // Drops the earlier boundary first, so at most one redraw is pending and a hidden or finished
    // wait leaves none.
    boundary_.stop();
    if (!isVisible()) return;
    const WaitClockRule clock{options_.pace, inheritedSeconds(this, "waitElapsedOverride")};
    // Seconds become milliseconds rounded up, so 1.2344 gives 1235 and the timer isn't set short
    // of the boundary. Should it still fire early, the stage stays and refresh schedules the rest;
    // the minimum of 1 keeps that from becoming a loop without delay.
    if (auto next = clock.nextRedraw(now_() - start_))
        boundary_.start(std::max(1, static_cast<int>(std::ceil(*next * 1000))));
}

// Catches up on the stage reached while hidden and starts the timer again.
void WaitingIndicator::showEvent(QShowEvent*) { refresh(); }
void WaitingIndicator::hideEvent(QHideEvent*) { boundary_.stop(); }

}  // namespace corvane

#include "moc_WaitingIndicator.cpp"
