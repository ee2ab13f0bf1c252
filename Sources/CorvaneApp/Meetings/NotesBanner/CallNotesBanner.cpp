/*
 * Shows one row or card for the current phase of note taking, and nothing while idle. A change in
 * the source runs rebuild(), which compares the phase and the ready card's readings with those
 * last shown and swaps the content if they differ. Presses go back to the source as events or
 * calls; the buttons do not swap the row themselves. Between rebuilds a ticker rewrites the
 * countdown. The source is held by reference and must outlive the banner.
 */
#include "CorvaneApp/Meetings/NotesBanner/CallNotesBanner.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/NotesBanner/CallNotesTyping.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBeingTaken.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesBoxes.hpp"
#include "CorvaneApp/Meetings/NotesBanner/NotesButtons.hpp"
#include "CorvaneApp/Meetings/NotesBannerRules/NotesHealthRows.hpp"
#include "CorvaneApp/Meetings/NotesBannerRules/NotesReadyRows.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

using Colour = QColor (*)(const QWidget*);

// A plain text of the banner in one of the island's text colours, resolved for the window it is
// drawn in at paint time (a label made before it is placed would take the desktop's scheme). One
// line is cut at its end; a wrapping text shows whole.
class BannerText final : public QLabel {
public:
    BannerText(const QString& words, Colour colour, QWidget* parent) : QLabel(words, parent), colour_(colour) {
        // Call titles, to-dos and failure messages come from outside the banner; without this
        // QLabel would guess from their content whether they are rich text, and measure them as
        // such.
        setTextFormat(Qt::PlainText);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(colour_(this));
        const QRect area = contentsRect();
        if (wordWrap()) {
            painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextWordWrap, text());
        } else {
            // The cut is measured at each paint, so it follows the width the layout gives, while
            // text() keeps the full words.
            painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter),
                             fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
        }
    }

private:
    Colour colour_;
};

// The writing row's small indeterminate progress indicator: three quarters of a ring turning
// once a second, in the secondary text colour; it turns only while it is shown.
class WritingSpinner final : public QWidget {
public:
    static constexpr int side = 12;

    explicit WritingSpinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(side, side);
        // Integer division gives 41 ms. At 15 degrees a tick a turn takes 24 ticks, about 984 ms.
        turn_.setInterval(1000 / 24);
        QObject::connect(&turn_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 15) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { turn_.start(); }
    void hideEvent(QHideEvent*) override { turn_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(Theme::textSecondary(this), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // The inset leaves a ring 9 pixels across and keeps the outer half of the 1.6 wide pen
        // inside the widget, where it would otherwise be clipped.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the negative start
        // makes the ring turn clockwise. At angle 15 the arc starts at -240 and spans 4320, which
        // is 270 degrees.
        painter.drawArc(ring, -angle_ * 16, 270 * 16);
    }

private:
    QTimer turn_;
    int angle_ = 0;
};

QLabel* text(const std::string& words, double size, QFont::Weight weight, Colour colour, bool wraps, QWidget* parent,
             bool italic = false) {
    auto* label = new BannerText(qs(words), colour, parent);
    QFont font = Theme::scaledFont(size, weight);
    font.setItalic(italic);
    label->setFont(font);
    label->setWordWrap(wraps);
    // A single line gives up its wish for width, so a long title is cut at paint time instead of
    // stretching the banner. Such a label needs a stretch factor or a minimum width to get room in
    // a row.
    if (!wraps) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// A symbol of the table at a point size, in one colour.
class BannerSymbol final : public QWidget {
public:
    BannerSymbol(std::string name, double size, QColor colour, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), colour_(colour) {
        // A symbol of n points fills a square 1.3 n wide, as the kit's other symbols are drawn.
        const int side = int(std::ceil(size * 1.3));
        // Rounded up to whole pixels: size 10 gives 13, 11 gives 15 and 8.5 gives 12.
        setFixedSize(side, side);
        // A press on the symbol goes through to the widget beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, name_, QRectF(rect()), colour_);
    }

private:
    std::string name_;
    QColor colour_;
};

// The layout comes back without an owner: the caller must add it to another layout or set it on a
// widget. column() installs its layout on the owner itself.
QHBoxLayout* row(int spacing = 7) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QVBoxLayout* column(QWidget* owner, int spacing = 6) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// --- NotesReady

NotesReady::NotesReady(NotesBannerSource& source, const std::string& title, QWidget* parent)
    : QWidget(parent), source_(source) {
    // The source is read once, here. The card does not follow later changes; the banner replaces
    // it when its readings differ.
    const NotesReadyRows rows =
        NotesReadyRows::make({source.readyOutcome(), source.readyNotes(), title, source.readyWaiting(),
                              source.endedBySleep(), source.recordStartedAt(), source.readyRewriting()},
                             {});
    auto* stack = column(this, 6);
    auto* header = row(7);
    header->addWidget(
        new BannerSymbol(rows.header.symbol, 10,
                         rows.header.tone == NotesReadyRows::Tone::done ? Theme::done() : Theme::textTertiary(), this),
        0, Qt::AlignVCenter);
    auto* heading = text(rows.header.text, 11, QFont::Medium, Theme::textPrimary, false, this);
    // The heading asks for no width of its own, so this minimum keeps its start visible when the
    // buttons crowd the row.
    heading->setMinimumWidth(40);
    header->addWidget(heading, 1);
    header->addSpacing(6);
    if (rows.header.offersTryAgain) {
        tryAgain_ = new NotesPill(
            qs(l10n::tr("Try again")), true, false, [this] { source_.retryNotes(); }, this);
        header->addWidget(tryAgain_);
    }
    if (rows.header.offersStop) {
        stop_ = new NotesPill(
            qs(l10n::tr("Stop")), false, false, [this] { source_.stopWriting(); }, this);
        stop_->setToolTip(qs(l10n::tr("Stops writing the notes; the transcript is kept")));
        header->addWidget(stop_);
    }
    header->addWidget(new NotesPill(
        qs(l10n::tr("Open notes")), rows.header.openNotesProminent, false, [this] { source_.showNotes(); }, this));
    if (rows.header.offersCopy) {
        copy_ = new NotesPill(
            qs(l10n::tr("Copy")), false, false, [this] { copy(); }, this);
        copy_->setToolTip(qs(l10n::tr("Copies the notes, to paste anywhere")));
        header->addWidget(copy_);
    }
    header->addWidget(new NotesClose([this] { source_.send({MeetingNotesFlow::Event::Dismiss{}}); }, this), 0,
                      Qt::AlignVCenter);
    stack->addLayout(header);
    if (rows.sleepLine) stack->addWidget(text(*rows.sleepLine, 10.5, QFont::Normal, Theme::textSecondary, true, this));
    if (rows.waitingLine)
        stack->addWidget(text(*rows.waitingLine, 10.5, QFont::Normal, Theme::textSecondary, true, this));
    if (rows.summaryLead)
        stack->addWidget(text(*rows.summaryLead, 10.5, QFont::Normal, Theme::textSecondary, true, this));
    if (!rows.todos.empty()) {
        auto* list = new QVBoxLayout;
        list->setSpacing(2);
        for (const auto& line : rows.todos) {
            auto* item = row(6);
            item->addWidget(new BannerSymbol("square", 8.5, Theme::textTertiary(), this), 0, Qt::AlignVCenter);
            // To-dos stay on one line each and are cut, whereas the unwritten stretches below wrap
            // and show whole.
            item->addWidget(text(line, 10.5, QFont::Normal, Theme::textPrimary, false, this), 1);
            list->addLayout(item);
        }
        if (rows.moreTodos) {
            auto* more = row(0);
            more->addSpacing(15);
            more->addWidget(text(*rows.moreTodos, 10.5, QFont::Normal, Theme::textTertiary, false, this), 1);
            list->addLayout(more);
        }
        stack->addLayout(list);
    }
    for (const auto& stretch : rows.unwritten) {
        auto* item = row(6);
        item->addWidget(new BannerSymbol("text.badge.xmark", 8.5, Theme::textTertiary(), this), 0, Qt::AlignTop);
        item->addWidget(text(stretch, 10.5, QFont::Normal, Theme::textSecondary, true, this, true), 1);
        stack->addLayout(item);
    }
    copiedEnds_.setSingleShot(true);
    // flashFor is in seconds and the timer takes milliseconds.
    copiedEnds_.setInterval(int(NotesHealthRows::flashFor * 1000));
    connect(&copiedEnds_, &QTimer::timeout, this, [this] {
        copied_ = false;
        // The button exists only when the rows offered a copy, hence the check here and in copy().
        if (copy_) copy_->setText(qs(l10n::tr("Copy")));
    });
}

void NotesReady::copy() {
    source_.copyNotes();
    // A second press within the confirmation starts its time again.
    copied_ = true;
    if (copy_) copy_->setText(qs(l10n::tr("Copied")));
    copiedEnds_.start();
}

// --- CallNotesBanner

CallNotesBanner::CallNotesBanner(NotesBannerSource& source, QWidget* parent) : QWidget(parent), source_(source) {
    layout_ = column(this, 0);
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &CallNotesBanner::tick);
    source_.observe(this, [this] { rebuild(); });
    // The source may already be past idle when the banner is made, so the first content does not
    // wait for a change.
    rebuild();
}

QSize CallNotesBanner::sizeHint() const {
    // With no content the banner asks for no room, so a layout that goes by the hint closes up
    // while idle.
    if (!content_) return {0, 0};
    return QWidget::sizeHint();
}

void CallNotesBanner::hideEvent(QHideEvent* event) {
    // A focused field that is no longer shown would keep the clipboard's keys dead: its focus goes,
    // which lets the island's keyboard go too.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    CallNotesTyping::setActive(false);
    QWidget::hideEvent(event);
}

// What the ready card draws from and what can change while the phase stays the same. A new reading
// shown on that card belongs here too, or its change will not rebuild the card.
CallNotesBanner::ReadyReadings CallNotesBanner::readyReadings() const {
    return {source_.readyOutcome(), source_.readyNotes(), source_.readyWaiting(), source_.readyRewriting()};
}

void CallNotesBanner::rebuild() {
    const MeetingNotesFlow::Phase phase = source_.phase();
    // The same phase keeps its row, so a press is never rebuilt under the pointer; the ready card
    // is made again when what it shows changed, since the notes are set after the phase turned.
    const bool ready = phase.is<MeetingNotesFlow::Phase::Ready>();
    const ReadyReadings readings = ready ? readyReadings() : ReadyReadings{};
    // Idle has no content, so it never returns here; running through again is harmless, as there
    // is nothing to remove and nothing is built.
    if (phase == shown_ && content_ && (!ready || readings == shownReady_)) return;
    shown_ = phase;
    shownReady_ = readings;
    // The old content goes once the event loop is back: the press that changed the phase is
    // usually still running in one of its buttons.
    if (content_) {
        // Deletion comes later, so the old content is hidden and taken out of the layout now;
        // otherwise it would still show beside its successor. Hiding the content does not run the
        // banner's own hideEvent, so the typing flag is cleared here as well.
        content_->hide();
        layout_->removeWidget(content_);
        content_->deleteLater();
        // A card leaving with its jot field focused gives the clipboard's keys back at once.
        CallNotesTyping::setActive(false);
    }
    // These pointers lead into the content that is about to be deleted, so they are cleared before
    // a new row is built. With the countdown state reset and the ticker stopped, no tick can write
    // to an old label; only startingSoon() sets them going again.
    content_ = nullptr;
    countdown_ = nullptr;
    stop_ = nullptr;
    startsAt_.reset();
    ticker_.stop();
    using Phase = MeetingNotesFlow::Phase;
    QWidget* inner = nullptr;
    if (const auto* offering = phase.as<Phase::Offering>()) {
        inner = offer(offering->call);
    } else if (const auto* soon = phase.as<Phase::StartingSoon>()) {
        inner = startingSoon(soon->call, soon->startsAt);
    } else if (const auto* recording = phase.as<Phase::Recording>()) {
        // The first start, when the source knows one, may differ from the start in this phase, so
        // the card gets both.
        const Date first = source_.firstStarted().value_or(recording->since);
        auto* card = new NotesBeingTaken(source_, recording->call, recording->since, first);
        // Handed over as the card is built: assigning the banner's own later reaches only cards
        // made after that.
        card->holdKeyboard = holdKeyboard;
        auto* box = new NotesCardBox(card, !source_.isPaused(), this);
        // Tinted while notes are taken, quiet while they are paused.
        source_.observe(box, [box, source = &source_] { box->setLive(!source->isPaused()); });
        // The recording card already has its own box and leaves inner null, which keeps it from
        // being wrapped again below.
        content_ = box;
    } else if (const auto* writingNow = phase.as<Phase::Writing>()) {
        inner = writing(writingNow->call);
    } else if (const auto* ready = phase.as<Phase::Ready>()) {
        inner = new NotesReady(source_, source_.callTitle(ready->call));
    } else if (const auto* failure = phase.as<Phase::Failed>()) {
        inner = failed(failure->message);
    }
    // Idle shows nothing.
    if (inner) content_ = new BannerBox(inner, this);
    if (content_) layout_->addWidget(content_);
    // Going idle hides the banner, and its hideEvent then releases any focus left inside.
    setVisible(content_ != nullptr);
    // The size hint switches between zero and the content's, so the surrounding layout has to ask
    // again.
    updateGeometry();
}

void CallNotesBanner::tick() {
    // The words are worked out from the clock and the start time rather than by counting ticks, so
    // a late tick causes no drift. Only the text changes here; the end of the countdown shows up
    // as a new phase from the source.
    if (countdown_ && startsAt_) countdown_->setText(qs(NotesCountdown::text(title_, *startsAt_, source_.now())));
}

QWidget* CallNotesBanner::offer(const OngoingCall& call) {
    auto* box = new QWidget;
    auto* stack = column(box, 6);
    auto* line = row(7);
    line->addWidget(new BannerSymbol("pencil.line", 11, Theme::textPrimary(), box), 0, Qt::AlignVCenter);
    line->addWidget(text(l10n::tr("Take notes of %@?", {source_.callTitle(call)}), 11, QFont::Medium,
                         Theme::textPrimary, false, box),
                    1);
    line->addSpacing(6);
    // The handlers hold the source alone and not the banner, since a press may change the phase
    // and have this row replaced while the handler is still running.
    NotesBannerSource* source = &source_;
    // The time is read at the press, so the event carries that moment and not the one when the
    // offer appeared.
    line->addWidget(new NotesPill(
        qs(l10n::tr("Take notes")), true, false,
        [source] { source->send({MeetingNotesFlow::Event::Accept{source->now()}}); }, box));
    auto* always = new NotesPill(
        qs(l10n::tr("Always")), false, false,
        [source] { source->send({MeetingNotesFlow::Event::AcceptAlways{source->now()}}); }, box);
    always->setToolTip(qs(l10n::tr("Takes notes of every call from now on, after a short countdown")));
    line->addWidget(always);
    line->addWidget(new NotesPill(
        qs(l10n::tr("Not now")), false, true, [source] { source->send({MeetingNotesFlow::Event::Decline{}}); }, box));
    stack->addLayout(line);
    stack->addWidget(text(source_.offerLine(), 10.5, QFont::Normal, Theme::textTertiary, true, box));
    return box;
}

QWidget* CallNotesBanner::startingSoon(const OngoingCall& call, Date startsAt) {
    auto* box = new QWidget;
    auto* line = row(7);
    box->setLayout(line);
    line->addWidget(new BannerSymbol("pencil.line", 11, Theme::textPrimary(), box), 0, Qt::AlignVCenter);
    // Title and start time are kept for tick(), which rewrites the label from them. They are set
    // after rebuild() has cleared the previous countdown.
    title_ = source_.callTitle(call);
    startsAt_ = startsAt;
    // The first words are written at once, because the ticker fires only after a full second.
    countdown_ =
        text(NotesCountdown::text(title_, startsAt, source_.now()), 11, QFont::Medium, Theme::textPrimary, false, box);
    line->addWidget(countdown_, 1);
    line->addSpacing(6);
    NotesBannerSource* source = &source_;
    line->addWidget(new NotesPill(
        qs(l10n::tr("Start now")), true, false,
        [source] {
            // Only while the countdown still runs: once it ended the press has nothing to start.
            if (source->phase().is<MeetingNotesFlow::Phase::StartingSoon>())
                source->send({MeetingNotesFlow::Event::Accept{source->now()}});
        },
        box));
    line->addWidget(new NotesPill(
        qs(l10n::tr("Skip")), false, true, [source] { source->skipCountdown(); }, box));
    // Runs until the next rebuild that swaps the content, which stops it.
    ticker_.start();
    return box;
}

QWidget* CallNotesBanner::writing(const OngoingCall& call) {
    auto* box = new QWidget;
    auto* stack = column(box, 6);
    auto* line = row(7);
    line->addWidget(new WritingSpinner(box), 0, Qt::AlignVCenter);
    auto* words = text(l10n::tr("Writing your notes…"), 11, QFont::Medium, Theme::textPrimary, false, box);
    // This undoes the ignored width that text() gives a single line: the fixed words keep their
    // full width, and the call title after them, which has the stretch, is the one that gets cut.
    words->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    line->addWidget(words);
    line->addWidget(text("\u00b7 " + source_.callTitle(call), 11, QFont::Normal, Theme::textSecondary, false, box), 1);
    line->addSpacing(6);
    // A model that is slow or hung would hold this row for minutes: Stop keeps the transcript and
    // leaves the notes not written, to be tried again.
    NotesBannerSource* source = &source_;
    auto* stop = new NotesPill(
        qs(l10n::tr("Stop")), false, false, [source] { source->stopWriting(); }, box);
    stop->setToolTip(qs(l10n::tr("Stops writing the notes; the transcript is kept")));
    stop_ = stop;
    line->addWidget(stop);
    stack->addLayout(line);
    // Read once as the row is built; while the phase stays the same, a later change does not add
    // this line.
    if (source_.endedBySleep())
        stack->addWidget(text(CallNotesPanel::stoppedBySleep(), 10.5, QFont::Normal, Theme::textSecondary, true, box));
    return box;
}

QWidget* CallNotesBanner::failed(const std::string& message) {
    auto* box = new QWidget;
    auto* line = row(7);
    box->setLayout(line);
    // Symbol and close button sit at the top, level with the first line, when a long message wraps
    // over several.
    line->addWidget(new BannerSymbol("exclamationmark.circle", 11, Theme::textSecondary(), box), 0, Qt::AlignTop);
    // The message as it came, whole: it wraps rather than being cut.
    line->addWidget(text(message, 11, QFont::Medium, Theme::textSecondary, true, box), 1);
    line->addSpacing(6);
    NotesBannerSource* source = &source_;
    line->addWidget(new NotesClose([source] { source->send({MeetingNotesFlow::Event::Dismiss{}}); }, box), 0,
                    Qt::AlignTop);
    return box;
}

}  // namespace corvane

#include "moc_CallNotesBanner.cpp"
