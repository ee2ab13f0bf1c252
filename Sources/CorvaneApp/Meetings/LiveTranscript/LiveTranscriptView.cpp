/*
 * Keeps the live transcript panel's content in step with the call notes model. The constructor
 * builds the parts once, all but the naming strip, and ends in refresh(), which the model's
 * signals call again later. refresh() swaps the waiting placeholder for the body, settles the
 * stage and the voice being named, and hands both to the parts. Callbacks from the rows and the
 * strip come back through setNaming(), which stores the request and refreshes. Two clock tasks run
 * beside the signals: one ends the short first fill, the other moves the header's length text
 * while the call is live.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptView.hpp"

#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveCall/CallNotesLive.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptFoot.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHeader.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLines.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptOutcome.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr int kSpinner = 16;
constexpr int kSpinnerTicks = 8;
}  // namespace

LiveTranscriptGetting::LiveTranscriptGetting(QWidget* parent) : QWidget(parent), spin_(new QTimer(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(text());
    // Eight steps of 100 ms make one full turn in 0.8 s.
    spin_->setInterval(100);
    connect(spin_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpinnerTicks;
        update();
    });
}

QString LiveTranscriptGetting::text() const { return qs(l10n::tr("Getting the transcript…")); }

// The timer runs only between show and hide, so the hidden placeholder causes no repaints once
// refresh() has put the body in its place.
void LiveTranscriptGetting::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    spin_->start();
}

void LiveTranscriptGetting::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    spin_->stop();
}

void LiveTranscriptGetting::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::scaledFont(12.5, QFont::Normal);
    const QFontMetricsF metrics(font);
    // Spinner, a gap of 10 and one line of text are centred as one block: with a height of 200 and
    // a text height of 14, total is 40 and top is 80, so the text starts at 106.
    const double total = kSpinner + 10 + metrics.height();
    const double top = (height() - total) / 2.0;
    const QPointF centre(width() / 2.0, top + kSpinner / 2.0);
    for (int i = 0; i < kSpinnerTicks; ++i) {
        const double angle = 2 * M_PI * i / kSpinnerTicks;
        // Steps since tick i was the leading one. Adding kSpinnerTicks keeps the remainder from
        // going negative when i is past step_: with step_ 2, tick 1 has age 1 and opacity 0.9,
        // tick 3 has age 7 and opacity 0.3.
        const int age = (step_ - i + kSpinnerTicks) % kSpinnerTicks;
        QColor tick = LiveLook::faint();
        tick.setAlphaF(float(1.0 - 0.8 * age / double(kSpinnerTicks)));
        painter.setPen(QPen(tick, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Angle 0 points straight up and, as y grows downwards, rising angles go clockwise: tick 2
        // of 8 points right.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * (kSpinner * 0.25), centre + direction * (kSpinner * 0.5));
    }
    painter.setFont(font);
    painter.setPen(LiveLook::faint());
    painter.drawText(QRectF(0, top + kSpinner + 10, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     text());
}

LiveTranscriptView::LiveTranscriptView(CallNotesLive& live, LiveTranscriptActions actions,
                                       std::optional<int64_t> scrolledAwayFor, std::optional<int64_t> naming,
                                       bool waiting, IslandClock& clock, QWidget* parent)
    : QWidget(parent),
      live_(live),
      actions_(std::move(actions)),
      scrolledAwayFor_(scrolledAwayFor),
      naming_(naming),
      waiting_(waiting),
      clock_(clock) {
    setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The placeholder and body_ share the stack, and refresh() shows one and hides the other.
    getting_ = new LiveTranscriptGetting(this);
    stack->addWidget(getting_);
    body_ = new QWidget(this);
    stack->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The stage here, like the one given to the outcome card below, only fills the constructor.
    // The refresh() at the end replaces it or leaves that part hidden.
    header_ = new LiveTranscriptHeader({}, CallLive::Stage{CallLive::Stage::Listening{}}, true, actions_, body_);
    column->addWidget(header_);
    lines_ = new LiveTranscriptLines(body_);
    lines_->setMotion(&clock_, {});
    column->addWidget(lines_, 1);
    namingHolder_ = new QWidget(body_);
    auto* namingColumn = new QVBoxLayout(namingHolder_);
    namingColumn->setContentsMargins(12, 0, 12, 2);
    column->addWidget(namingHolder_);
    foot_ = new LiveTranscriptFoot(false, actions_, body_);
    column->addWidget(foot_);
    outcomeHolder_ = new QWidget(body_);
    auto* outcomeColumn = new QVBoxLayout(outcomeHolder_);
    outcomeColumn->setContentsMargins(12, 0, 12, 12);
    outcome_ = new LiveTranscriptOutcome(CallLive::Stage{CallLive::Stage::Writing{}}, false, actions_, outcomeHolder_);
    outcomeColumn->addWidget(outcome_);
    column->addWidget(outcomeHolder_);

    // One Escape for the window: it presses the header's close while no naming strip is open.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (header_->closeButton()->escapes()) header_->closeButton()->click();
    });

    connect(&live_, &CallNotesLive::recordChanged, this, &LiveTranscriptView::refresh);
    connect(&live_, &CallNotesLive::outcomeChanged, this, &LiveTranscriptView::refresh);
    connect(&live_, &CallNotesLive::hearingChanged, this, &LiveTranscriptView::refresh);
    connect(&live_, &CallNotesLive::folderChanged, this, [this] {
        // Voice numbers are only checked against the current record's voices, so a number kept
        // across a folder change could match a different voice. Cleared directly because
        // setNaming() returns without a refresh when nothing was being named.
        naming_.reset();
        refresh();
    });
    refresh();
}

LiveTranscriptView::~LiveTranscriptView() = default;

std::optional<int64_t> LiveTranscriptView::tail() const {
    return waiting_ ? std::optional<int64_t>(firstTail) : std::nullopt;
}

void LiveTranscriptView::setReduceMotion(std::function<bool()> reduceMotion) {
    lines_->setMotion(&clock_, std::move(reduceMotion));
}

void LiveTranscriptView::setNaming(std::optional<int64_t> voice) {
    // naming_ is only the request; refresh() decides whether it can be shown, and shownVoice()
    // tells the result.
    if (naming_ == voice) return;
    naming_ = voice;
    refresh();
}

void LiveTranscriptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    // The first fill is timed from the first showing, not from construction, and a later hide and
    // show does not start it again.
    shownOnce_ = true;
    if (!waiting_) return;
    waitingTask_ = clock_.after(firstFill, [self = QPointer<LiveTranscriptView>(this)] {
        if (!self) return;
        // From here tail() gives no limit, so this refresh lists the whole call instead of the
        // newest 12 entries.
        self->waiting_ = false;
        self->refresh();
    });
}

void LiveTranscriptView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CallsLook::sidebar());
}

void LiveTranscriptView::refresh() {
    const auto& record = live_.record();
    if (!record) {
        // Cleared so that stage() and shownVoice() don't report a record that is gone. naming_ is
        // kept.
        stage_.reset();
        shownVoice_.reset();
        getting_->show();
        body_->hide();
        tick_.reset();
        return;
    }
    getting_->hide();
    body_->show();

    const bool paused = actions_.askPaused();
    const CallLive::Stage stage = CallLive::stage(*record, paused, live_.outcome());
    stage_ = stage;
    const bool isLive = stage.isLive();
    const bool isPaused = std::holds_alternative<CallLive::Stage::Paused>(stage.value);

    // Worked out anew each time: a requested voice counts only while the record has it and the
    // actions allow naming it. A request that fails now stays in naming_ and can open the strip on
    // a later refresh.
    shownVoice_.reset();
    if (naming_) {
        const auto voices = record->voices();
        if (std::find(voices.begin(), voices.end(), *naming_) != voices.end() && actions_.askCanName(*naming_))
            shownVoice_ = naming_;
    }

    header_->setHeader(*record, stage, !shownVoice_, actions_, clock_.now(), live_.notesStopped());
    // While the strip is open, Escape must not close the whole panel.
    escape_->setEnabled(!shownVoice_);

    LiveTranscriptLines::Input lines;
    lines.record = record;
    lines.stage = stage;
    lines.ground = CallsLook::sidebar();
    if (isLive) lines.hearing = CallLive::speaking(live_.hearing(), isPaused, &*record, clock_.now());
    lines.scrolledAwayFor = scrolledAwayFor_;
    lines.tail = tail();
    lines.notesStopped = live_.notesStopped();
    // This holds its own copy of the actions and doesn't need the view; the naming callback below
    // changes the view, so it checks that the view still exists.
    lines.canName = [actions = actions_](int64_t voice) { return actions.askCanName(voice); };
    lines.name = [self = QPointer<LiveTranscriptView>(this)](int64_t voice) {
        if (self) self->setNaming(voice);
    };
    lines_->setLines(std::move(lines));

    // A fresh strip for another voice; none when no voice qualifies.
    if (namingStrip_ && (!shownVoice_ || namingStrip_->voice() != *shownVoice_)) {
        // Later: the strip's own buttons lead here.
        namingStrip_->hide();
        namingStrip_->deleteLater();
        // Cleared at once, so the next block can build the replacement in the same pass: going
        // from voice 2 to voice 5 hides the old strip and creates the new one here.
        namingStrip_ = nullptr;
    }
    // A strip already open for this voice is left alone, so record changes during the call don't
    // replace it while someone is using it.
    if (shownVoice_ && !namingStrip_) {
        auto self = QPointer<LiveTranscriptView>(this);
        namingStrip_ = new LiveTranscriptNaming(
            *record, *shownVoice_,
            [self] {
                if (self) self->setNaming(std::nullopt);
            },
            [self](const std::vector<MeetingVoiceName>& names) {
                if (!self) return;
                self->actions_.callName(names);
                self->setNaming(std::nullopt);
            },
            namingHolder_);
        namingHolder_->layout()->addWidget(namingStrip_);
        namingStrip_->show();
    }
    // Hidden when empty, or its margins would still take up space in the column.
    namingHolder_->setVisible(namingStrip_ != nullptr);
    namingHolder_->layout()->setContentsMargins(12, 0, 12, isLive ? 2 : 10);

    foot_->setVisible(isLive);
    outcomeHolder_->setVisible(!isLive);
    if (isLive) {
        foot_->setFoot(isPaused, actions_);
        // Refreshes can come faster than once a second. Starting only when no tick is pending
        // keeps them from pushing the next one back or running two chains.
        if (!tick_) tickWhileLive();
    } else {
        outcome_->setOutcome(stage, !record->segments.empty(), actions_);
        tick_.reset();
    }
}

void LiveTranscriptView::tickWhileLive() {
    // Only the length text moves, once a second, and only while notes are taken.
    tick_ = clock_.after(1, [self = QPointer<LiveTranscriptView>(this)] {
        if (!self) return;
        // Cleared before the checks, so if the chain ends here, a later refresh() finds no pending
        // tick and can start a new one.
        self->tick_.reset();
        if (!self->stage_ || !self->stage_->isLive() || !self->live_.record()) return;
        // Reuses the stage from the last refresh; only the time and the model's current values are
        // read afresh.
        self->header_->setHeader(*self->live_.record(), *self->stage_, !self->shownVoice_, self->actions_,
                                 self->clock_.now(), self->live_.notesStopped());
        // Each task fires once, so the chain goes on only by arming the next one here.
        self->tickWhileLive();
    });
}

}  // namespace corvane

#include "moc_LiveTranscriptView.cpp"
