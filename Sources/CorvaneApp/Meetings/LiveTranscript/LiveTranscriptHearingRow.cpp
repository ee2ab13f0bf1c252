/*
 * Draws what is being heard right now: the row of words not yet final, the listening sign of the
 * foot and the "Live" badge. The row is made of labels; its constructor and later updates both go
 * through setRow, which rebuilds the body when the heading comes or goes and otherwise changes the
 * texts in place. The sign and the badge paint their own text, so for each the offsets in sizeHint
 * and paintEvent must stay the same, or the text is cut or misplaced.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptHearingRow.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveLook.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptLabels.hpp"
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptRow.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/NotesBreathingDot.hpp"
#include "Text/Localization.hpp"

namespace corvane {

LiveTranscriptHearingRow::LiveTranscriptHearingRow(CallLive::Hearing hearing, const MeetingRecord& record,
                                                   std::vector<CallPeople::Person> people, bool headed, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    setRow(std::move(hearing), record, people, headed);
}

// Heading and no heading need different layouts, so the whole body is thrown away and made again.
// The outer layout holds just body_, and deleting it takes its child labels and layouts along.
void LiveTranscriptHearingRow::build(bool headed) {
    if (body_) {
        layout()->removeWidget(body_);
        delete body_;
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    // A child made after its parent is already on screen stays hidden until it is shown.
    body_->show();
    // The form without a heading sets none of these again, so they must not keep pointing at what
    // the last body had. labelText tests name_ for null.
    headingRow_ = nullptr;
    avatar_ = nullptr;
    name_ = nullptr;
    words_ = LiveLabels::make(body_, 13.5, QFont::Normal, LiveLook::hearing(), true);
    // LiveLabels::make sets plain text; the line height from LiveLabels::spaced needs rich text.
    // From here on, words must be escaped before they go into this label.
    words_->setTextFormat(Qt::RichText);
    words_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (headed) {
        auto* row = new QHBoxLayout(body_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        headingRow_ = row;
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        name_ = LiveLabels::make(body_, 12, QFont::DemiBold, Theme::textSecondary(ColorScheme::dark));
        column->addWidget(name_);
        column->addWidget(words_);
        row->addLayout(column, 1);
    } else {
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(32, 0, 0, 0);
        column->addWidget(words_);
    }
    headed_ = headed;
    built_ = true;
}

void LiveTranscriptHearingRow::setRow(CallLive::Hearing hearing, const MeetingRecord& record,
                                      const std::vector<CallPeople::Person>& people, bool headed) {
    hearing_ = std::move(hearing);
    // built_ is needed for the first fill: headed_ starts as true, so a first row with a heading
    // would look unchanged and never get its labels.
    if (!built_ || headed != headed_) build(headed);
    const std::string label = record.label(hearing_.speaker);
    const CallPeople::Seat seat = CallPeople::seat(label, people);
    const QString html = LiveLabels::spaced(LiveLabels::escaped(hearing_.text), 13.5, 3.5);
    // The label gives back the same markup it was given, so equal words are noticed and the
    // wrapped text is not laid out again.
    if (words_->text() != html) words_->setText(html);
    if (headed_) {
        LiveTranscriptRow::showPerson(headingRow_, avatar_, label, seat);
        LiveLabels::set(name_, MeetingRecord::shownLabel(label));
        LiveLabels::setColour(name_, CallsLook::colour(seat));
        LiveLabels::setAccessibleName(this, qs(MeetingRecord::shownLabel(label) + " " + hearing_.text));
    } else {
        // No name is visible in this form, so the accessible name still says who speaks, ahead of
        // the words.
        LiveLabels::setAccessibleName(this, qs(label + ": " + hearing_.text));
    }
}

QString LiveTranscriptHearingRow::labelText() const { return name_ ? name_->text() : QString(); }
QString LiveTranscriptHearingRow::wordsText() const { return words_ ? LiveLabels::plain(words_) : QString(); }

CallLiveListening::CallLiveListening(bool paused, double size, QWidget* parent)
    : QWidget(parent), paused_(paused), size_(size) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // paused_ is already set above; this call is for the accessible name.
    setPaused(paused);
}

void CallLiveListening::setPaused(bool paused) {
    paused_ = paused;
    LiveLabels::setAccessibleName(this, qs(l10n::tr(paused_ ? "Notes paused" : "Listening")));
    // The two state texts differ in width, and the Fixed policy takes sizeHint as the exact size,
    // so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString CallLiveListening::stateText() const { return qs(l10n::tr(paused_ ? "Paused" : "Listening…")); }

// 13 points of glyph, a gap of 8, then the text, rounded up so that the last letter is not cut: a
// text 50.2 wide gives 71.2, so 72. The height is at least 12, the tallest bar.
QSize CallLiveListening::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(size_, QFont::Normal));
    return {int(std::ceil(13 + 8 + metrics.horizontalAdvance(stateText()))),
            int(std::ceil(std::max(12.0, metrics.height())))};
}

void CallLiveListening::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double middle = height() / 2.0;
    if (paused_) {
        // The pause glyph is 3 points smaller than the text size and centred in the same 13-point
        // space: at size 12 it is 9 square and starts at x = 2.
        drawSymbol(painter, "pause.fill",
                   QRectF((13 - (size_ - 3)) / 2, middle - (size_ - 3) / 2, size_ - 3, size_ - 3), LiveLook::faint());
    } else {
        // Three still bars, 3 points wide, 2 apart, centred in the 13-point glyph.
        const double heights[] = {6, 12, 8};
        // The bars fill the space exactly, 9 + 4 = 13, so x starts at 0 and they stand at 0, 5 and
        // 10.
        double x = (13 - (3 * 3 + 2 * 2)) / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::assistant());
        for (double bar : heights) {
            painter.drawRoundedRect(QRectF(x, middle - bar / 2, 3, bar), 1.5, 1.5);
            x += 3 + 2;
        }
    }
    painter.setFont(Theme::scaledFont(size_, QFont::Normal));
    painter.setPen(LiveLook::faint());
    painter.drawText(QRectF(13 + 8, 0, width() - 21, height()), Qt::AlignLeft | Qt::AlignVCenter, stateText());
}

// dot_ has to exist before the body runs, because sizeHint reads its width and height. The dot is
// placed once, here, for the height that sizeHint gives; the Fixed policy keeps layouts to that
// size.
CallLiveChip::CallLiveChip(bool capsule, QWidget* parent)
    : QWidget(parent), capsule_(capsule), dot_(new NotesBreathingDot(capsule ? 6 : 7, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The word is painted and not held by a label, so a screen reader needs it as the accessible
    // name.
    setAccessibleName(qs(l10n::tr("Live")));
    const QSize size = sizeHint();
    resize(size);
    dot_->move(capsule_ ? 8 : 0, (size.height() - dot_->height()) / 2);
}

void CallLiveChip::setReduceMotion(bool reduceMotion) { dot_->setReduceMotion(reduceMotion); }

QSize CallLiveChip::sizeHint() const {
    const QFontMetricsF metrics(Theme::scaledFont(11, QFont::DemiBold));
    // Padding of 8 on both sides for the capsule, the dot, a gap of 5, then the word. With a dot
    // widget 6 wide and a word of 20.3 that is 47.3, rounded up to 48.
    const double width = (capsule_ ? 8 * 2 : 0) + dot_->width() + 5 + metrics.horizontalAdvance(qs(l10n::tr("Live")));
    const double height = capsule_ ? 20 : std::max<double>(dot_->height(), metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void CallLiveChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (capsule_) {
        QColor fill = Theme::assistant();
        fill.setAlphaF(0.14f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // A radius of half the height makes the ends full half circles.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
    painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
    painter.setPen(LiveLook::liveText());
    // Left padding, dot and gap as in sizeHint, so the word gets the width measured for it.
    const double x = (capsule_ ? 8 : 0) + dot_->width() + 5;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, qs(l10n::tr("Live")));
}

}  // namespace corvane

#include "moc_LiveTranscriptHearingRow.cpp"
