/*
 * Shows one entry of the call's timeline as a row: speech with or without a speaker heading, the
 * person's note, a pause or a change of language. setRow() reduces its input to a Shape, which
 * says which widgets are needed; build() makes them anew only when the shape differs, and fill()
 * then writes the entry's text, name and time into them. One row can therefore take on growing
 * words, or another entry, in place. The name button and the divider used by the row likewise
 * ignore a change that changes nothing.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptRow.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/CallTranscriptMarked.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr int kAvatar = LiveTranscriptRow::avatarSize;
constexpr int kAvatarGap = 10;
// Continuations and notes have no avatar, so they are moved in by its width and the gap, which
// lines them up with the words under a heading.
constexpr int kIndent = kAvatar + kAvatarGap;

// The person's note during the call, on a warm card.
class RowNoteCard final : public QWidget {
public:
    explicit RowNoteCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = CallsLook::yours();
        fill.setAlphaF(0.07f);
        QColor edge = CallsLook::yours();
        edge.setAlphaF(0.16f);
        // The inset of half a point puts the 1 wide edge fully inside the widget: at a width of
        // 100 the box runs from 0.5 to 99.5 and the pen covers 0 to 100.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, 10, 10);
    }
};

// One paragraph: the final words, then the words still being heard in their own colour, with
// 3.5 points more between the lines.
QString spokenHtml(const std::string& text, const std::optional<std::string>& carryingOn) {
    // The result goes into a rich text label, so the final words and those still being heard both
    // pass through escaped() before any markup is put around them.
    QString html = LiveLabels::escaped(text);
    if (carryingOn) {
        const QColor hearing = LiveLook::hearing();
        html += QStringLiteral(" ") + LiveLabels::escaped(*carryingOn, &hearing);
    }
    return LiveLabels::spaced(html, 13.5, 3.5);
}

QLabel* spokenLabel(QWidget* parent) {
    auto* label = LiveLabels::make(parent, 13.5, QFont::Normal, CallsLook::spokenText(), true);
    // Set outright, so that Qt does not guess the format from the text; spokenHtml() always
    // delivers markup.
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

}  // namespace

// Keeps the avatar while name and seat stay the same, otherwise makes a new one in its place. The
// avatar pointer is a reference, so the caller's field follows the swap. The row must already be
// set on a widget, as that widget becomes the avatar's parent.
void LiveTranscriptRow::showPerson(QBoxLayout* row, CallPersonAvatar*& avatar, const std::string& name,
                                   const CallPeople::Seat& seat) {
    if (avatar && avatar->name() == name && avatar->seat() == seat) return;
    auto* fresh = new CallPersonAvatar(name, seat, avatarSize, std::nullopt, row->parentWidget());
    if (avatar) {
        row->replaceWidget(avatar, fresh);
        delete avatar;
    } else {
        // First in the row and held to the top, so the avatar stays beside the name when the words
        // wrap over many lines.
        row->insertWidget(0, fresh, 0, Qt::AlignTop);
    }
    fresh->show();
    avatar = fresh;
}

LiveTranscriptName::LiveTranscriptName(std::string name, CallPeople::Seat seat, std::function<void()> action,
                                       QWidget* parent)
    : QAbstractButton(parent) {
    setName(std::move(name), std::move(seat), std::move(action));
    setToolTip(qs(l10n::tr("Say who this is")));
    setAccessibleDescription(toolTip());
    // Neither a click nor the Tab key moves the keyboard focus to the name.
    setFocusPolicy(Qt::NoFocus);
    Clickable::attach(this);
    // Connected once: the slot reads action_ at the click, so setName() can change the action
    // without connecting again. An empty action makes the click do nothing.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void LiveTranscriptName::setName(std::string name, CallPeople::Seat seat, std::function<void()> action) {
    // Replaced before the early return, because the same name and seat can come with an action for
    // another voice.
    action_ = std::move(action);
    if (name_ == name && seat_ == seat) return;
    name_ = std::move(name);
    seat_ = std::move(seat);
    setText(qs(MeetingRecord::shownLabel(name_)));
    setAccessibleName(text());
    // The wanted width follows the text, so the layout has to ask for it again; the repaint also
    // picks up a new seat's colour.
    updateGeometry();
    update();
}

QSize LiveTranscriptName::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(12, QFont::DemiBold));
    // Rounded up so that a fraction is not cut off: an advance of 71.2 asks for 72.
    return {int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height()))};
}

void LiveTranscriptName::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = Theme::scaledFont(12, QFont::DemiBold);
    const QColor colour = CallsLook::colour(seat_);
    painter.setFont(font);
    painter.setPen(colour);
    const QFontMetricsF metrics(font);
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, width()));
    if (hovered_) {
        QColor line = colour;
        line.setAlphaF(0.55f);
        // Two of the ascent terms cancel out, which leaves (height + ascent) / 2 + underlinePos: a
        // height of 16, an ascent of 12 and an underlinePos of 1 put the line at 15.
        const double y =
            (height() + metrics.ascent()) / 2.0 - metrics.ascent() + metrics.ascent() + metrics.underlinePos();
        painter.setPen(QPen(line, 1));
        // The line ends with the text in a wide button and with the button when the name is
        // elided.
        painter.drawLine(QPointF(0, y), QPointF(std::min<double>(width(), metrics.horizontalAdvance(text())), y));
    }
}

// The underline exists only in paintEvent(), so entering and leaving each have to ask for a
// repaint.
void LiveTranscriptName::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void LiveTranscriptName::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

LiveTranscriptDivider::LiveTranscriptDivider(std::optional<std::string> symbol, std::string text, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The width may grow, to give the rules on both sides their length, while the height is fixed
    // to the size hint.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setDivider(std::move(symbol), std::move(text));
}

void LiveTranscriptDivider::setDivider(std::optional<std::string> symbol, std::string text) {
    // An unchanged divider asks for neither layout nor repaint, which matters as fill() calls this
    // each time the row is set.
    if (symbol_ == symbol && text_ == text) return;
    symbol_ = std::move(symbol);
    text_ = std::move(text);
    setAccessibleName(qs(text_));
    updateGeometry();
    update();
}

QSize LiveTranscriptDivider::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(11.5, QFont::Medium));
    // The symbol counts as 9 plus a gap of 6, and must match paintEvent(). A text 100 wide with a
    // symbol asks for 100 + 15 + 20 = 135; a text 14 high asks for 22.
    const double caption = metrics.horizontalAdvance(qs(text_)) + (symbol_ ? 9 + 6 : 0);
    return {int(std::ceil(caption + 2 * 10)), int(std::ceil(std::max(metrics.height(), 9.0) + 8))};
}

void LiveTranscriptDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::scaledFont(11.5, QFont::Medium);
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(qs(text_));
    const double caption = textWidth + (symbol_ ? 9 + 6 : 0);
    // The caption is centred and the rules stop 10 short of it. In a width of 400, a caption of
    // 100 starts at 150, and the rules run from 0 to 140 and from 260 to 400. A caption wider than
    // the divider starts at 0, and both rules shrink to nothing.
    const double left = std::max(0.0, (width() - caption) / 2.0);
    const double middle = height() / 2.0;
    QColor rule(255, 255, 255);
    rule.setAlphaF(0.07f);
    const double ruleWidth = std::max(0.0, left - 10);
    // Rounded down so the rule does not straddle two lines and blur: a height of 23 has its middle
    // at 11.5, and the rule is drawn at 11.
    painter.fillRect(QRectF(0, std::floor(middle), ruleWidth, 1), rule);
    painter.fillRect(QRectF(width() - ruleWidth, std::floor(middle), ruleWidth, 1), rule);
    double x = left;
    if (symbol_) {
        drawSymbol(painter, *symbol_, QRectF(x, middle - 4.5, 9, 9), LiveLook::faint());
        x += 9 + 6;
    }
    painter.setFont(font);
    painter.setPen(LiveLook::faint());
    // The extra point of width leaves room for rounding at the end of the text.
    painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, qs(text_));
}

LiveTranscriptRow::LiveTranscriptRow(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// Holds just what decides which widgets exist. Words, names and times stay out of it, so a change
// in them never causes a rebuild.
LiveTranscriptRow::Shape LiveTranscriptRow::shapeOf(const Input& input) const {
    Shape shape;
    if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&input.entry.value)) {
        shape.form = input.headed ? Form::heading : Form::continuation;
        shape.marked = speech->marked;
        if (input.headed) {
            // Without a record there is no voice, and the heading gets a plain label in place of a
            // button.
            const auto voice = input.record ? input.record->voice(speech->turn) : std::nullopt;
            // A missing canName means that every known voice may be named.
            shape.nameButton = voice && (!input.canName || input.canName(*voice));
        }
    } else if (std::holds_alternative<MeetingJot>(input.entry.value)) {
        shape.form = Form::note;
    } else if (std::holds_alternative<MeetingPause>(input.entry.value)) {
        shape.form = Form::pause;
    } else {
        // Whatever is left is taken to be a MeetingListening; fill() reads it with std::get, which
        // throws on any other kind.
        shape.form = Form::language;
    }
    return shape;
}

void LiveTranscriptRow::setRow(Input input) {
    // Stored first, as both steps below read it, and build() must come before fill(), which writes
    // through the pointers that build() sets. A turn that gains words keeps its widgets, while one
    // that becomes marked changes shape and is built again.
    input_ = std::move(input);
    const Shape shape = shapeOf(input_);
    if (shape_ != shape) build(shape);
    fill();
}

void LiveTranscriptRow::build(const Shape& shape) {
    shape_ = shape;
    form_ = shape.form;
    if (body_) {
        layout_->removeWidget(body_);
        // Takes every widget of the old form with it, since they are all descendants of body_.
        delete body_;
    }
    body_ = new QWidget(this);
    // All of these pointed into the deleted body. They must be null unless the new form sets them,
    // because fill(), showPerson() and the text getters test them to learn what the row has.
    headingRow_ = nullptr;
    avatar_ = nullptr;
    nameButton_ = nullptr;
    nameLabel_ = nullptr;
    clock_ = nullptr;
    markBadge_ = nullptr;
    text_ = nullptr;
    noteTitle_ = nullptr;
    divider_ = nullptr;
    layout_->addWidget(body_);
    // A child made after its parent is shown stays hidden unless told.
    body_->show();

    auto markBadge = [this](QWidget* parent) {
        markBadge_ = new CallTranscriptMarked(parent);
        return markBadge_;
    };

    switch (shape.form) {
        case Form::heading: {
            auto* row = new QHBoxLayout(body_);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(kAvatarGap);
            // Kept for fill(), which puts the avatar in at the front through showPerson(); until
            // then the row holds only the column of heading and words.
            headingRow_ = row;
            auto* column = new QVBoxLayout;
            column->setSpacing(2);
            auto* heading = new QHBoxLayout;
            heading->setSpacing(7);
            if (shape.nameButton) {
                // Empty until fill() gives it the name, seat and action; build() knows the shape
                // but reads no content.
                nameButton_ = new LiveTranscriptName({}, CallPeople::Seat::unknown(), {}, body_);
                heading->addWidget(nameButton_, 0, Qt::AlignBaseline);
            } else {
                nameLabel_ = LiveLabels::make(body_, 12, QFont::DemiBold, Theme::textSecondary(ColorScheme::dark));
                heading->addWidget(nameLabel_, 0, Qt::AlignBaseline);
            }
            // Name, time and badge are aligned on the baseline, so the sizes 12 and 11 stand on
            // one line.
            clock_ = LiveLabels::make(body_, 11, QFont::Normal, LiveLook::faint());
            heading->addWidget(clock_, 0, Qt::AlignBaseline);
            if (shape.marked) heading->addWidget(markBadge(body_), 0, Qt::AlignBaseline);
            heading->addStretch(1);
            column->addLayout(heading);
            text_ = spokenLabel(body_);
            column->addWidget(text_);
            row->addLayout(column, 1);
            break;
        }
        case Form::continuation: {
            auto* column = new QVBoxLayout(body_);
            column->setContentsMargins(kIndent, 0, 0, 0);
            column->setSpacing(3);
            if (shape.marked) column->addWidget(markBadge(body_), 0, Qt::AlignLeft);
            text_ = spokenLabel(body_);
            column->addWidget(text_);
            break;
        }
        case Form::note: {
            auto* outer = new QVBoxLayout(body_);
            outer->setContentsMargins(kIndent, 0, 0, 0);
            auto* card = new RowNoteCard(body_);
            outer->addWidget(card);
            auto* column = new QVBoxLayout(card);
            column->setContentsMargins(11, 8, 11, 8);
            column->setSpacing(3);
            auto* line = new QHBoxLayout;
            line->setSpacing(6);
            line->addWidget(LiveLabels::symbol(card, "pencil", 10, CallsLook::yours()), 0, Qt::AlignVCenter);
            noteTitle_ = LiveLabels::make(card, 11.5, QFont::DemiBold, CallsLook::yours());
            // The title is the same for each note, so it is set once here, and fill() writes only
            // the time and the text.
            LiveLabels::set(noteTitle_, l10n::tr("Your note"));
            line->addWidget(noteTitle_);
            clock_ = LiveLabels::make(card, 11, QFont::Normal, LiveLook::faint());
            line->addWidget(clock_);
            line->addStretch(1);
            column->addLayout(line);
            text_ = LiveLabels::make(card, 12.5, QFont::Normal, Theme::textPrimary(ColorScheme::dark), true);
            column->addWidget(text_);
            break;
        }
        // Both forms use the same divider and differ in the symbol and text that fill() gives it.
        case Form::pause:
        case Form::language: {
            auto* column = new QVBoxLayout(body_);
            column->setContentsMargins(0, 0, 0, 0);
            divider_ = new LiveTranscriptDivider(std::nullopt, {}, body_);
            column->addWidget(divider_);
            break;
        }
    }
}

void LiveTranscriptRow::fill() {
    // The start time and the speaker labels come from the record, so without one the widgets are
    // left as they are.
    if (!input_.record) return;
    const MeetingRecord& record = *input_.record;
    const double startedAt = record.startedAt.secondsSince1970;
    // Shared by headings, notes and the divider labels, so all times in the transcript are counted
    // from the same start.
    auto clockOf = [startedAt](double seconds) { return LiveLabels::clock(seconds, startedAt); };
    if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&input_.entry.value)) {
        const MeetingSegment& turn = speech->turn;
        const std::string label = record.label(turn);
        const CallPeople::Seat seat = CallPeople::seat(label, input_.people);
        const QString html = spokenHtml(turn.text, input_.carryingOn);
        // Setting the text would drop a selection made with the mouse, so equal words are left
        // alone.
        if (text_->text() != html) text_->setText(html);
        if (form_ == Form::heading) {
            showPerson(headingRow_, avatar_, label, seat);
            if (nameButton_) {
                // The button exists only when shapeOf() found a voice for this turn in this
                // record, so the optional holds a value here.
                const int64_t voice = *record.voice(turn);
                // The callback and the voice are copied into the action, so it does not reach into
                // input_, which the next setRow() replaces.
                nameButton_->setName(label, seat, [name = input_.name, voice] {
                    if (name) name(voice);
                });
            } else {
                LiveLabels::set(nameLabel_, MeetingRecord::shownLabel(label));
                LiveLabels::setColour(nameLabel_, CallsLook::colour(seat));
            }
            LiveLabels::set(clock_, clockOf(turn.start));
            // Holds the final words only; those still being heard are shown but left out of the
            // accessible name.
            LiveLabels::setAccessibleName(this, qs(MeetingRecord::shownLabel(label) + ": " + turn.text));
        } else {
            // A continuation draws no name, but a screen reader may come to this row alone, so the
            // speaker is still given.
            LiveLabels::setAccessibleName(this, qs(MeetingRecord::shownLabel(label) + ": " + turn.text));
        }
        // The description belongs to the row and outlives a rebuild, so it is emptied for an
        // unmarked turn; otherwise a reused row would go on saying it is marked.
        LiveLabels::setAccessibleDescription(this, speech->marked ? qs(l10n::tr("Marked")) : QString());
        return;
    }
    if (const auto* jot = std::get_if<MeetingJot>(&input_.entry.value)) {
        LiveLabels::set(clock_, clockOf(jot->at));
        LiveLabels::set(text_, jot->text);
        LiveLabels::setAccessibleName(this, qs(l10n::tr("Your note") + ": " + jot->text));
        return;
    }
    if (const auto* pause = std::get_if<MeetingPause>(&input_.entry.value)) {
        divider_->setDivider("pause.fill", MeetingTimeline::pauseLabel(*pause, clockOf));
        return;
    }
    const auto& listening = std::get<MeetingListening>(input_.entry.value);
    divider_->setDivider("globe", MeetingTimeline::languageLabel(listening, clockOf, l10n::currentLanguage()));
}

// At most one of the two exists, and only under a heading. Other forms give an empty string, a
// note included, whose title is not a speaker.
QString LiveTranscriptRow::labelText() const {
    if (nameButton_) return nameButton_->text();
    if (nameLabel_) return nameLabel_->text();
    return {};
}

// Also gives the text of a note, which uses the same field; dividers have none and give an empty
// string.
QString LiveTranscriptRow::spokenText() const { return text_ ? LiveLabels::plain(text_) : QString(); }

// Empty for continuations and dividers: a continuation has no time of its own, and a divider's
// times are part of its caption.
QString LiveTranscriptRow::clockText() const { return clock_ ? clock_->text() : QString(); }

}  // namespace corvane

#include "moc_LiveTranscriptRow.cpp"
