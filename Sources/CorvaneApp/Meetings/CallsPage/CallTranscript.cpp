/*
 * Turns a call's record, plus the words being heard while it is live, into a flat list of rows and
 * shows them in a scrolling view whose spoken text can be chosen and copied. A refresh rebuilds
 * the row vector, the model holds it, and the delegate measures and paints from it. Measuring,
 * painting and hit-testing share the same spacing and text layout, so they have to change
 * together. A choice is two text places, turned into a range per row on demand. Landing on a lit
 * entry runs in timed steps that wait for the batched layout.
 */
#include "CorvaneApp/Meetings/CallsPage/CallTranscript.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <map>
#include <utility>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallTranscriptChips.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/QuietScrollBar.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/CallLanguageFollow.hpp"
#include "MeetingStore/CallPeople.hpp"
#include "MeetingStore/MeetingTimeline.hpp"
#include "Text/Localization.hpp"
#include "Text/Text.hpp"

namespace corvane {

namespace {

using Kind = TranscriptRow::Kind;

// A seat that is neither You nor Other falls through to the secondary text colour, so a speaker
// without a place still gets a readable name and disc.
QColor seatColour(const CallPeople::Seat& seat) {
    if (std::holds_alternative<CallPeople::Seat::You>(seat.value)) return CallsLook::you();
    if (const auto* other = std::get_if<CallPeople::Seat::Other>(&seat.value)) return CallsLook::other(other->position);
    return Theme::textSecondary();
}

// An empty name gives "?", so the avatar disc is not left blank.
std::string initialOf(const std::string& name) {
    const auto first = text::prefix(name, 1);
    return first.empty() ? std::string("?") : text::uppercased(first);
}

// These fonts are used both to measure and to paint. A different font in one of the two would wrap
// the text differently from the height reserved for it.
QFont spokenFont() { return Theme::scaledFont(14); }
QFont nameFont() { return Theme::scaledFont(12.5, QFont::DemiBold); }
QFont timeFont() { return Theme::scaledFont(11, QFont::Medium); }

// Where a row's text stands and how wide it may be.
struct RowGeometry {
    double left;   // from the row's left edge
    double right;  // inset from the row's right edge
};

// The 35 is the 24 wide avatar plus a gap of 11, so the text of a continued row lines up under the
// text of the turn above it. A note's box starts at the same 35 and pads its content by 12 on both
// sides. Pauses and language changes run over the full width.
RowGeometry textGeometry(Kind kind) {
    switch (kind) {
        case Kind::turn:
        case Kind::hearingTurn:
            return {24 + 11, 0};
        case Kind::continued:
        case Kind::hearing:
        case Kind::listening:
            return {35, 0};
        case Kind::jot:
            return {35 + 12, 12};
        case Kind::pause:
        case Kind::language:
            return {0, 0};
    }
    return {0, 0};
}

// This joined string is what gets measured, painted, hit-tested and copied. Text positions in a
// choice count into it and not into row.text, so the callers must not mix the two.
QString shownText(const TranscriptRow& row) {
    QString text = qs(row.text);
    if (!row.carried.empty()) text += QStringLiteral(" ") + qs(row.carried);
    return text;
}

// Lays the text out in lines of `width` with `lineGap` between them; the height it takes.
double laidOut(QTextLayout& layout, double width, double lineGap) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Keeps a usable line width when the view is so narrow that the insets leave zero or less.
        line.setLineWidth(std::max(10.0, width));
        line.setPosition(QPointF(0, y));
        y += line.height() + lineGap;
    }
    layout.endLayout();
    // The gap after the last line is taken off again: three lines of 18 with a gap of 4 give 66 in
    // the loop and 62 here. With no lines the result would be -4, so it is held at 0.
    return std::max(0.0, y - lineGap);
}

double textHeight(const QFont& font, const QString& text, double width, double lineGap) {
    QTextLayout layout(text, font);
    return laidOut(layout, width, lineGap);
}

// The rows whose text can be chosen. Notes, pauses, language changes and the listening line are
// left out of hit-testing and copying through this test.
bool spokenRow(Kind kind) {
    return kind == Kind::turn || kind == Kind::continued || kind == Kind::hearingTurn || kind == Kind::hearing;
}

// Where the spoken text of a row starts, the row's rectangle given, and how wide it runs.
QRectF spokenRect(const TranscriptRow& row, const QRectF& rowRect) {
    QRectF area = rowRect;
    area.setWidth(std::min<double>(area.width(), CallTranscript::columnWidth));
    const RowGeometry at = textGeometry(row.kind);
    const double left = area.left() + at.left;
    const double width = area.width() - at.left - at.right;
    if (row.kind == Kind::turn || row.kind == Kind::hearingTurn)
        return QRectF(left, area.top() + 9 + QFontMetricsF(nameFont()).height() + 2, width, 1e5);
    return QRectF(left, area.top() + (row.marked ? 18 + 4 : 0), width, 1e5);
}

// Measures and paints rows by reading them from the view's model by row number, not through
// data(). The `.at` lookups throw if an index outlives the rows it was made for.
class TranscriptDelegate final : public QStyledItemDelegate {
public:
    TranscriptDelegate(CallTranscript* view, CallNotesLibrary& library)
        : QStyledItemDelegate(view), view_(view), library_(library) {}

    // The width that wrapping is based on. Beyond columnWidth a wider window no longer changes a
    // row's height.
    double rowWidth() const { return std::min<double>(view_->viewport()->width(), CallTranscript::columnWidth); }

    // The height of a row is the sum of the paddings that paint() uses, so a padding changed here
    // has to be changed there too.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const auto& row = view_->rows().rows().at(size_t(index.row()));
        const RowGeometry at = textGeometry(row.kind);
        const double width = rowWidth() - at.left - at.right;
        const double name = QFontMetricsF(nameFont()).height();
        double height = 0;
        switch (row.kind) {
            case Kind::turn:
                // A turn is at least as high as its 24 pixel avatar, with 9 above and 9 below.
                // With a name of 16 and one line of 18 the inner part is 16 + 2 + 18 = 36, so the
                // row is 54 high.
                height = 9 + std::max(24.0, name + 2 + textHeight(spokenFont(), shownText(row), width, 4)) + 9;
                break;
            case Kind::hearingTurn:
                height = 9 + std::max(24.0, name + 2 + textHeight(spokenFont(), shownText(row), width, 4)) + 9;
                break;
            case Kind::continued:
                // A marked continued row has no name line to hold the mark, so 18 for the capsule
                // and 4 of gap go above the text.
                height = (row.marked ? 18 + 4 : 0) + textHeight(spokenFont(), shownText(row), width, 4) + 9;
                break;
            case Kind::hearing:
                height = textHeight(spokenFont(), shownText(row), width, 4) + 9;
                break;
            case Kind::jot: {
                // The width passed in has already lost 47 on the left and 12 on the right. The
                // further 146 is a fixed allowance for what stands before the note's text on its
                // first line.
                const double noteWidth = width - 6 - 140;
                // 4 outside and 8 inside the box, above and below, around the taller of the label
                // and the wrapped note.
                height = 4 + 8 +
                         std::max(QFontMetricsF(Theme::scaledFont(12, QFont::DemiBold)).height(),
                                  textHeight(Theme::scaledFont(13), qs(row.text), noteWidth, 3)) +
                         8 + 4;
                break;
            }
            case Kind::pause:
            case Kind::language:
                height = 10 + QFontMetricsF(Theme::scaledFont(11.5, QFont::Medium)).height() + 10;
                break;
            case Kind::listening:
                height = 10 + QFontMetricsF(Theme::scaledFont(12.5)).height() + 4;
                break;
        }
        // Rounded up, so a fraction of a pixel does not cut off the last line.
        return QSize(int(rowWidth()), int(std::ceil(height)));
    }

    // The painter is shared between rows, so its state is saved first and restored at the end.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& row = view_->rows().rows().at(size_t(index.row()));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QRectF area = option.rect;
        // The same cap as in rowWidth(), so the painted area has the width that the height was
        // measured for.
        area.setWidth(std::min<double>(area.width(), CallTranscript::columnWidth));
        const auto& spot = library_.spotlight();
        // The light needs a row that came from an entry, a spotlight that is still lit, and the
        // same call and entry number. Notes and pauses are not tinted even when their entry is the
        // one in the spotlight.
        if (row.entry && spot && spot->lit && spot->call == view_->call().name() && spot->entry == *row.entry &&
            (row.kind == Kind::turn || row.kind == Kind::continued)) {
            QColor light = Theme::running();
            light.setAlphaF(0.10f);
            painter->setPen(Qt::NoPen);
            painter->setBrush(light);
            painter->drawRoundedRect(area, 12, 12);
        }
        const RowGeometry at = textGeometry(row.kind);
        const double textLeft = area.left() + at.left;
        const double textWidth = area.width() - at.left - at.right;
        switch (row.kind) {
            case Kind::turn:
            case Kind::hearingTurn: {
                const QRectF avatar(area.left(), area.top() + 9, 24, 24);
                QColor disc = row.seat;
                disc.setAlphaF(0.22f);
                painter->setPen(Qt::NoPen);
                painter->setBrush(disc);
                painter->drawEllipse(avatar);
                painter->setPen(row.seat);
                painter->setFont(Theme::font(11, QFont::Bold));
                painter->drawText(avatar, Qt::AlignCenter, qs(row.initial));
                const QFontMetricsF names(nameFont());
                const QRectF nameRect(textLeft, area.top() + 9, textWidth, names.height());
                painter->setFont(nameFont());
                painter->setPen(row.seat);
                const QString name = qs(row.name);
                // A numbered voice's name is its chip, a button laid over this place.
                if (!row.voice) painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
                // The time is placed after the name's width even when the chip stands in for the
                // painted name, so the space for the chip stays free.
                double x = textLeft + names.horizontalAdvance(name) + 8;
                if (!row.time.empty()) {
                    painter->setFont(timeFont());
                    painter->setPen(Theme::textTertiary());
                    const QString time = qs(row.time);
                    painter->drawText(QRectF(x, nameRect.top(), textWidth, nameRect.height()),
                                      Qt::AlignLeft | Qt::AlignVCenter, time);
                    x += QFontMetricsF(timeFont()).horizontalAdvance(time) + 8;
                }
                // The capsule is 18 high, so starting 9 above the middle centres it on the name
                // line. Here x already stands past the time, if there is one.
                if (row.marked) paintMarked(*painter, QPointF(x, nameRect.center().y() - 9));
                // Takes option.rect and not the capped area because spokenRect applies the cap
                // itself.
                paintSpoken(*painter, row, spokenRect(row, option.rect), view_->chosenIn(index.row()));
                break;
            }
            case Kind::continued:
            case Kind::hearing: {
                if (row.marked) paintMarked(*painter, QPointF(textLeft, area.top()));
                paintSpoken(*painter, row, spokenRect(row, option.rect), view_->chosenIn(index.row()));
                break;
            }
            case Kind::jot: {
                // Leaves out the 4 above and below that sizeHint added around the box. The content
                // then starts at 35 + 12 = 47, the left edge given by textGeometry.
                const QRectF box(area.left() + 35, area.top() + 4, area.width() - 35, area.height() - 8);
                QColor fill = CallsLook::yours(), stroke = CallsLook::yours();
                fill.setAlphaF(0.07f);
                stroke.setAlphaF(0.16f);
                painter->setPen(QPen(stroke, 1));
                painter->setBrush(fill);
                // Half a pixel inwards on each side puts the 1 pixel outline on whole pixels
                // instead of smearing it over two.
                painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                const QFont label = Theme::scaledFont(12, QFont::DemiBold);
                const QFontMetricsF labels(label);
                double x = box.left() + 12;
                const double y = box.top() + 8;
                drawSymbol(*painter, "pencil", QRectF(x, y + (labels.height() - 11) / 2, 11, 11), CallsLook::yours());
                x += 11 + 7;
                painter->setFont(label);
                painter->setPen(CallsLook::yours());
                const QString yourNote = qs(l10n::tr("Your note"));
                painter->drawText(QPointF(x, y + labels.ascent()), yourNote);
                x += labels.horizontalAdvance(yourNote) + 7;
                painter->setFont(timeFont());
                painter->setPen(Theme::textTertiary());
                const QString time = qs(row.time);
                painter->drawText(QPointF(x, y + labels.ascent()), time);
                x += QFontMetricsF(timeFont()).horizontalAdvance(time) + 7 + 6;
                painter->setFont(Theme::scaledFont(13));
                painter->setPen(Theme::textPrimary());
                // The note's text starts to the right of the label and time and wraps within what
                // is left of the box, with 12 kept free at its right edge.
                painter->drawText(QRectF(x, y, box.right() - 12 - x, box.height()), Qt::TextWordWrap, qs(row.text));
                break;
            }
            case Kind::pause:
            case Kind::language: {
                const QFont font = Theme::scaledFont(11.5, QFont::Medium);
                const QFontMetricsF metrics(font);
                const QString text = qs(row.text);
                // The label is a 9 wide symbol, a gap of 6 and the text, centred as one block with
                // a hairline on both sides ending 10 short of it. In an area 600 wide with text of
                // 85, the block is 100 wide and starts at 250, so the lines run from 0 to 240 and
                // from 360 to 600.
                const double labelWidth = 9 + 6 + metrics.horizontalAdvance(text);
                const double mid = area.center().y();
                const double labelLeft = area.center().x() - labelWidth / 2;
                painter->fillRect(QRectF(area.left(), mid, labelLeft - 10 - area.left(), 1),
                                  QColor::fromRgbF(1, 1, 1, 0.07f));
                painter->fillRect(
                    QRectF(labelLeft + labelWidth + 10, mid, area.right() - labelLeft - labelWidth - 10, 1),
                    QColor::fromRgbF(1, 1, 1, 0.07f));
                drawSymbol(*painter, row.kind == Kind::pause ? "pause.fill" : "globe",
                           QRectF(labelLeft, mid - 4.5, 9, 9), Theme::textTertiary());
                painter->setFont(font);
                painter->setPen(Theme::textTertiary());
                painter->drawText(QRectF(labelLeft + 15, area.top(), labelWidth, area.height()),
                                  Qt::AlignLeft | Qt::AlignVCenter, text);
                break;
            }
            case Kind::listening: {
                const QFont font = Theme::scaledFont(12.5);
                painter->setFont(font);
                QColor faint = CallsLook::saidText();
                faint.setAlphaF(0.8f);
                painter->setPen(Qt::NoPen);
                painter->setBrush(faint);
                const QFontMetricsF metrics(font);
                const double y = area.top() + 10;
                painter->drawEllipse(QRectF(area.left() + 35, y + metrics.height() / 2 - 3, 6, 6));
                painter->setPen(faint);
                painter->drawText(QPointF(area.left() + 35 + 14, y + metrics.ascent()),
                                  qs(row.paused ? l10n::tr("Paused") : l10n::tr("Listening")));
                break;
            }
        }
        painter->restore();
    }

private:
    // Draws the capsule with its top left corner at the given point. The text starts at 20, which
    // is the 6 of padding, the 11 wide symbol and the gap of 3 counted in the width. The height of
    // 18 is also counted on by sizeHint, spokenRect and the caller that centres it.
    void paintMarked(QPainter& painter, QPointF at) const {
        const QFont font = Theme::scaledFont(11, QFont::DemiBold);
        const QString word = qs(l10n::tr("Marked"));
        const double width = 6 + 11 + 3 + QFontMetricsF(font).horizontalAdvance(word) + 6;
        const QRectF capsule(at, QSizeF(width, 18));
        QColor fill = Theme::assistant();
        fill.setAlphaF(0.13f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, 9, 9);
        drawSymbol(painter, "bookmark.fill", QRectF(capsule.left() + 6, capsule.top() + 3.5, 11, 11),
                   CallsLook::saidText());
        painter.setFont(font);
        painter.setPen(CallsLook::saidText());
        painter.drawText(QRectF(capsule.left() + 20, capsule.top(), width, 18), Qt::AlignLeft | Qt::AlignVCenter, word);
    }

    // The layout is built from the same text, font, width and gap as in sizeHint and textPlaceAt,
    // so the lines break at the same places in all three.
    void paintSpoken(QPainter& painter, const TranscriptRow& row, const QRectF& rect,
                     const std::optional<std::pair<int, int>>& chosen) const {
        const bool hearing = row.kind == Kind::hearing || row.kind == Kind::hearingTurn;
        const QColor hearingColour = QColor::fromRgb(0x9A, 0xA3, 0xB2);
        const QString spoken = qs(row.text);
        const QString text = shownText(row);
        QTextLayout layout(text, spokenFont());
        if (!row.carried.empty() && !hearing) {
            // The run-on words keep the colour of words still being heard.
            QTextLayout::FormatRange carried;
            // The + 1 skips the joining space. For "Hello" carrying "there" the range starts at 6
            // and has length 11 - 6 = 5.
            carried.start = int(spoken.size()) + 1;
            carried.length = int(text.size()) - carried.start;
            carried.format.setForeground(hearingColour);
            layout.setFormats({carried});
        }
        laidOut(layout, rect.width(), 4);
        painter.setPen(hearing ? hearingColour : CallsLook::spokenText());
        QList<QTextLayout::FormatRange> selections;
        // The chosen range is given at draw time, so it colours the text without changing how it
        // wraps.
        if (chosen && chosen->second > 0) {
            QTextLayout::FormatRange range;
            range.start = chosen->first;
            range.length = chosen->second;
            QColor fill = Theme::running();
            fill.setAlphaF(0.35f);
            range.format.setBackground(fill);
            range.format.setForeground(Theme::textPrimary());
            selections.push_back(range);
        }
        layout.draw(&painter, rect.topLeft(), selections);
    }

    CallTranscript* view_;
    CallNotesLibrary& library_;
};

}  // namespace

// The sentence a row gives as its display and accessible text. Here a note puts its time in words,
// while pauses and language changes already have a full label as their text.
std::string TranscriptRow::spoken() const {
    switch (kind) {
        case Kind::turn:
        case Kind::continued:
        case Kind::hearingTurn:
        case Kind::hearing:
            return name + ": " + text;
        case Kind::jot:
            return l10n::tr("Your note") + " " + time + ": " + text;
        case Kind::pause:
        case Kind::language:
            return text;
        case Kind::listening:
            return paused ? l10n::tr("Notes paused") : l10n::tr("Listening");
    }
    return text;
}

// The assignment has to stand between the two reset calls, since attached views drop their indexes
// there. A text choice survives because it is kept as plain numbers and not as model indexes.
void CallTranscriptModel::setRows(std::vector<TranscriptRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// A valid parent is a row of the list, and rows have no children.
int CallTranscriptModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CallTranscriptModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const auto& row = rows_[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return qs(row.spoken());
    if (role == Qt::AccessibleDescriptionRole) return row.marked ? qs(l10n::tr("Marked")) : QString();
    return {};
}

// Rows for words still being heard and the listening row carry no entry, so they do not match.
// Nothing is returned for an entry that has no row.
std::optional<int> CallTranscriptModel::rowOf(size_t entry) const {
    // Rows follow the entries one to one, so the entry's index is its row.
    if (entry < rows_.size() && rows_[entry].entry == entry) return int(entry);
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].entry == entry) return int(i);
    return std::nullopt;
}

// Builds the rows in a fixed order: the entries, then the words being heard that stand on their
// own, then the listening line. Keeping the entries first is what makes an entry's index equal to
// its row.
std::vector<TranscriptRow> CallTranscript::rowsOf(const CallNotesLibrary::Call& call, bool live,
                                                  const std::map<MeetingSpeaker, CallLive::Hearing>& hearingTable,
                                                  bool paused, Date now, const CallsCard::Calendar& calendar) {
    const auto& record = call.record;
    const auto entries = MeetingTimeline::entries(record, MeetingTimeline::longestShown);
    const auto people = CallNotesLibrary::people(call);
    const auto clock = [&](double seconds) { return CallsCard::time(seconds, record.startedAt, calendar); };
    std::vector<CallLive::Hearing> hearing;
    // For a call that is not live this list stays empty, so no hearing rows and no carried words
    // can appear below.
    if (live) hearing = CallLive::speaking(hearingTable, paused, &record, now);
    std::vector<TranscriptRow> rows;
    // A call with nothing said or noted gives no rows at all, not even the listening line of a
    // live call.
    if (entries.empty() && hearing.empty()) return rows;
    // Walks back to the last entry that is speech, passing over notes and pauses: for speech,
    // note, pause it is entry 0. It stays empty for a call that is not live, and then no turn
    // counts as just now.
    std::optional<size_t> newest;
    if (live)
        for (size_t i = entries.size(); i-- > 0;)
            if (entries[i].isSpeech()) {
                newest = i;
                break;
            }
    // The first heard line that carries on from the entries is run on to the last row instead of
    // getting a row of its own. It is then left out of shownHearing, or the same words would be
    // shown twice.
    std::optional<CallLive::Hearing> carried;
    for (const auto& line : hearing)
        if (CallLive::continues(line, entries, record.startedAt)) {
            carried = line;
            break;
        }
    std::vector<CallLive::Hearing> shownHearing;
    for (const auto& line : hearing)
        if (!carried || !(line == *carried)) shownHearing.push_back(line);
    // Decides which rows open with a name. It is given the list without the carried line, because
    // its results are read below by the same indexes as entries and shownHearing.
    const auto heads = CallLive::headed(entries, shownHearing, record);
    const bool nameable = CallNotesLibrary::canName(call);
    // The seat is looked up by the label as recorded, while the name and initial come from its
    // shown form.
    const auto nameOf = [&](const std::string& label, TranscriptRow& row) {
        const std::string name = CallsPageRules::shownName(label);
        row.name = MeetingRecord::shownLabel(name);
        row.place = CallPeople::seat(label, people);
        row.seat = seatColour(row.place);
        row.initial = initialOf(name);
    };
    // A turn's name follows from its side and voice alone: each is worked out once, not again at
    // every turn of a long call.
    std::map<std::pair<MeetingSpeaker, std::optional<int64_t>>, TranscriptRow> named;
    const auto nameOfTurn = [&](const MeetingSegment& turn, TranscriptRow& row) {
        // The side alone is not enough for the key, since several voices can share one side. The
        // person may be empty, and that is a key of its own.
        const auto key = std::make_pair(turn.speaker, turn.person);
        auto found = named.find(key);
        if (found == named.end()) {
            TranscriptRow names;
            nameOf(record.label(turn), names);
            found = named.emplace(key, std::move(names)).first;
        }
        row.name = found->second.name;
        row.place = found->second.place;
        row.seat = found->second.seat;
        row.initial = found->second.initial;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        TranscriptRow row;
        row.entry = i;
        const auto& entry = entries[i];
        if (const auto* speech = std::get_if<MeetingTimeline::Entry::Speech>(&entry.value)) {
            row.kind = heads.entries.at(i) ? Kind::turn : Kind::continued;
            nameOfTurn(speech->turn, row);
            const bool justNow = newest == i && CallsPageRules::justNow(record, speech->turn, now);
            row.time = CallsPageRules::turnTime(record, speech->turn, justNow, calendar);
            row.text = speech->turn.text;
            row.marked = speech->marked;
            // Set just for rows that show a name. A row with a voice leaves its name unpainted, as
            // a chip takes that place.
            if (nameable && row.kind == Kind::turn) row.voice = record.voice(speech->turn);
            // Carried words go on the last entry alone, and only when that entry is speech.
            if (i + 1 == entries.size() && carried) row.carried = carried->text;
        } else if (const auto* jot = std::get_if<MeetingJot>(&entry.value)) {
            row.kind = Kind::jot;
            row.time = clock(jot->at);
            row.text = jot->text;
        } else if (const auto* pause = std::get_if<MeetingPause>(&entry.value)) {
            row.kind = Kind::pause;
            row.text = MeetingTimeline::pauseLabel(*pause, clock);
        } else if (const auto* change = std::get_if<MeetingListening>(&entry.value)) {
            row.kind = Kind::language;
            row.text = MeetingTimeline::languageLabel(*change, clock, l10n::currentLanguage());
        }
        rows.push_back(std::move(row));
    }
    for (size_t i = 0; i < shownHearing.size(); ++i) {
        TranscriptRow row;
        row.kind = heads.hearing.at(i) ? Kind::hearingTurn : Kind::hearing;
        nameOf(record.label(shownHearing[i].speaker), row);
        row.text = shownHearing[i].text;
        rows.push_back(std::move(row));
    }
    if (live) {
        TranscriptRow listening;
        listening.kind = Kind::listening;
        listening.paused = paused;
        rows.push_back(std::move(listening));
    }
    return rows;
}

// The delegate is given the view as its parent, which matters because setItemDelegate does not
// take ownership. The timer is set up here but first started by show() for a live call.
CallTranscript::CallTranscript(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent)
    : QListView(parent), library_(library), reduceMotion_(std::move(reduceMotion)) {
    setModel(&model_);
    chips_ = new CallTranscriptChips(*this, library_);
    setAccessibleName(qs(l10n::tr("Transcript")));
    setItemDelegate(new TranscriptDelegate(this, library_));
    setFrameShape(QFrame::NoFrame);
    // With scrolling per pixel the scroll bar's value is in pixels, which glideTo relies on when
    // it adds a distance within the viewport to it.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quietScrollBar(*this);
    setResizeMode(QListView::Adjust);
    // Rows are laid out 200 at a time with the event loop running in between, so a long call stays
    // responsive. It also means a row can exist in the model and still have no rectangle, which
    // the landing steps have to allow for.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setUniformItemSizes(false);
    // Qt's own row selection is off because this view keeps its own choice of text within and
    // across rows.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    connect(&library_, &CallNotesLibrary::spotlightChanged, this, &CallTranscript::lit);
    // The newest line's "just now" is looked at again every 5 seconds.
    newest_.setInterval(5000);
    connect(&newest_, &QTimer::timeout, this, &CallTranscript::refresh);
}

// The comparison has to come before the members are overwritten. A finished call shown again
// unchanged is not rebuilt, so its chosen text stays.
void CallTranscript::show(const CallNotesLibrary::Call& call, bool live) {
    const bool same = call_.name() == call.name() && live_ == live && call_ == call;
    call_ = call;
    live_ = live;
    if (live) {
        newest_.start();
    } else {
        newest_.stop();
    }
    // A live call's words heard now change without a new record.
    if (!same || live) refresh();
}

// Rebuilds all rows from the stored call and the current live hooks. Without hooks nothing counts
// as heard and the call as not paused.
void CallTranscript::refresh() {
    const auto& hooks = library_.live();
    std::map<MeetingSpeaker, CallLive::Hearing> hearing;
    bool paused = false;
    if (hooks && hooks->call) hearing = hooks->call->hearing();
    if (hooks && hooks->isPaused) paused = hooks->isPaused();
    // A live call's rows change under the mouse; the choice stays while the row count holds.
    const size_t before = model_.rows().size();
    model_.setRows(rowsOf(call_, live_, hearing, paused, Date::now(), {}));
    // New rows at the end of a live call leave earlier row numbers valid, so growing from 12 to 13
    // keeps the choice. Shrinking to 11 drops it, as does a refresh of a call that is not live.
    if (!live_ || model_.rows().size() < before) unchoose();
}

// The repaint comes before the checks, so the tint also goes away when the light is put out or
// moves to another call.
void CallTranscript::lit() {
    viewport()->update();
    const auto& spot = library_.spotlight();
    if (!spot || !spot->lit || spot->call != call_.name() || library_.tab() != CallNotesLibrary::Tab::transcript)
        return;
    land(spot->entry, spot->serial);
}

// The rectangle is null both when the entry has no row and when the layout has not reached its
// row. Callers that care ask rowOf() to tell the two apart.
QRect CallTranscript::entryRect(size_t entry) const {
    const auto row = model_.rowOf(entry);
    if (!row) return {};
    return visualRect(model_.index(*row));
}

// Storing the serial makes this the current landing: timers still pending for an earlier one find
// another serial and stop. A step parked for after the layout is dropped here as well. The steps
// are 80 ms of waiting, a jump by centreOn, 30 ms more, then glideTo.
void CallTranscript::land(size_t entry, int64_t serial) {
    landing_ = serial;
    afterLayout_ = nullptr;
    QTimer::singleShot(80, this, [this, entry, serial] { centreOn(entry, serial); });
}

void CallTranscript::centreOn(size_t entry, int64_t serial) {
    if (landing_ != serial) return;
    const auto row = model_.rowOf(entry);
    if (!row) return;
    // On a busy machine the batches of a long call may not have reached the row yet: it has no
    // place to scroll to, and the landing goes on once the layout is done.
    if (entryRect(entry).isNull()) {
        afterLayout_ = [this, entry, serial] { centreOn(entry, serial); };
        return;
    }
    // This jump brings the row near the middle at once. The glide then starts from there and works
    // with the row's place as it is after the jump.
    scrollTo(model_.index(*row), QAbstractItemView::PositionAtCenter);
    QTimer::singleShot(30, this, [this, entry, serial] { glideTo(entry, serial); });
}

// Repeats the checks of centreOn, because rows and layout can change during the 30 ms between
// them. An entry that no longer has a row ends the landing.
void CallTranscript::glideTo(size_t entry, int64_t serial) {
    if (landing_ != serial) return;
    const QRect rect = entryRect(entry);
    if (rect.isNull()) {
        if (model_.rowOf(entry)) afterLayout_ = [this, entry, serial] { glideTo(entry, serial); };
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // Moves the row's middle to the viewport's middle. With the bar at 1000, the row's middle at
    // 500 and a viewport 600 high, the target is 1000 + 500 - 300 = 1200. The clamp matters near
    // both ends of the call, where a row cannot be centred.
    const int target =
        std::clamp(bar->value() + rect.center().y() - viewport()->height() / 2, bar->minimum(), bar->maximum());
    // No start value is set, so the animation begins at the bar's current value. It deletes itself
    // when it stops.
    auto* glide = new QPropertyAnimation(bar, "value", this);
    const bool reduce = reduceMotion_ && reduceMotion_();
    glide->setDuration(reduce ? 200 : 300);
    glide->setEasingCurve(reduce ? QEasingCurve::InOutCubic : QEasingCurve::OutCubic);
    glide->setEndValue(target);
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

// Finds the character under a point in viewport coordinates by laying the row's text out again
// just as it was painted. The result is empty outside the rows and over rows without spoken text,
// which is also how the mouse handlers tell where choosing is possible.
std::optional<CallTranscript::TextPlace> CallTranscript::textPlaceAt(QPoint point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return std::nullopt;
    const auto& row = model_.rows().at(size_t(index.row()));
    if (!spokenRow(row.kind)) return std::nullopt;
    const QRectF at = spokenRect(row, visualRect(index));
    QTextLayout layout(shownText(row), spokenFont());
    laidOut(layout, at.width(), 4);
    const QPointF inside = QPointF(point) - at.topLeft();
    if (layout.lineCount() == 0) return TextPlace{index.row(), 0};
    // Above the text is its start, below it its end, beside a line that line's near end.
    if (inside.y() < 0) return TextPlace{index.row(), 0};
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (inside.y() < line.y() + line.height() + 4 || i + 1 == layout.lineCount())
            return TextPlace{index.row(), line.xToCursor(inside.x())};
    }
    return TextPlace{index.row(), int(shownText(row).size())};
}

// Gives the chosen part of one row as start and length. Sorting the two ends makes a drag upwards
// work like one downwards, and it needs places to compare by row before position. For a choice
// from row 2, position 5, to row 4, position 3, a row 2 of 12 characters gives 5 and 7, row 3 is
// chosen whole, and row 4 gives 0 and 3.
std::optional<std::pair<int, int>> CallTranscript::chosenIn(int row) const {
    if (!anchor_ || !reach_ || *anchor_ == *reach_) return std::nullopt;
    const TextPlace from = std::min(*anchor_, *reach_);
    const TextPlace to = std::max(*anchor_, *reach_);
    if (row < from.row || row > to.row || size_t(row) >= model_.rows().size()) return std::nullopt;
    const auto& line = model_.rows()[size_t(row)];
    if (!spokenRow(line.kind)) return std::nullopt;
    const int length = int(shownText(line).size());
    // Clamped because a refresh may have changed the row's text since the positions were stored.
    const int start = row == from.row ? std::clamp(from.position, 0, length) : 0;
    const int end = row == to.row ? std::clamp(to.position, 0, length) : length;
    if (end <= start) return std::nullopt;
    return std::pair{start, end - start};
}

void CallTranscript::choose(TextPlace from, TextPlace to) {
    anchor_ = from;
    reach_ = to;
    viewport()->update();
}

// Returns early when nothing is chosen, so a plain click does not cause a repaint.
void CallTranscript::unchoose() {
    if (!anchor_ && !reach_) return;
    anchor_.reset();
    reach_.reset();
    viewport()->update();
}

// Rows that have no chosen part, such as a pause between two turns, add nothing, not even an empty
// line.
QString CallTranscript::chosenText() const {
    if (!anchor_ || !reach_) return {};
    QStringList lines;
    const int first = std::min(anchor_->row, reach_->row), last = std::max(anchor_->row, reach_->row);
    for (int row = first; row <= last; ++row)
        if (const auto part = chosenIn(row))
            lines << shownText(model_.rows()[size_t(row)]).mid(part->first, part->second);
    return lines.join(QLatin1Char('\n'));
}

void CallTranscript::copyChosen() const {
    const QString text = chosenText();
    // With nothing chosen the clipboard keeps what it had.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void CallTranscript::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const auto place = textPlaceAt(event->position().toPoint());
    unchoose();
    if (place) {
        // Both ends start at the same place, which counts as nothing chosen until the mouse moves.
        // A simple click therefore just clears the old choice.
        anchor_ = reach_ = place;
        choosing_ = true;
    }
    event->accept();
}

void CallTranscript::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    viewport()->setCursor(textPlaceAt(at) ? Qt::IBeamCursor : Qt::ArrowCursor);
    // The cursor shape is set before this test because it follows the mouse without a button too.
    // Choosing goes on only for a drag that began on spoken text.
    if (!choosing_ || !(event->buttons() & Qt::LeftButton)) return;
    // Between rows, or over a pause or a note, the choice keeps its last reach.
    if (const auto place = textPlaceAt(at)) {
        reach_ = place;
        viewport()->update();
    }
    // Dragging past an edge scrolls the transcript on.
    QScrollBar* bar = verticalScrollBar();
    // The step is 12 pixels per move event, so scrolling goes on while the mouse keeps moving. The
    // bar holds its value within its own range.
    if (at.y() < 0) bar->setValue(bar->value() - 12);
    if (at.y() > viewport()->height()) bar->setValue(bar->value() + 12);
    event->accept();
}

void CallTranscript::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    choosing_ = false;
    // On X11 what is chosen is also the primary selection, pasted with the middle button.
    const QString text = chosenText();
    if (!text.isEmpty() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    event->accept();
}

// Qt sends this in place of the second press, so the choice is made here. The release that follows
// then puts the word in the primary selection where there is one.
void CallTranscript::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto place = textPlaceAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !place) return;
    // A double click chooses the word under it.
    const QString text = shownText(model_.rows()[size_t(place->row)]);
    const int at = std::clamp(place->position, 0, int(text.size()));
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(at);
    // In "good day" a click at 6 gives 5 as the previous boundary and 8 as the next, which chooses
    // "day". The position is set again before the second search because the first one moves the
    // finder.
    const int start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    const int end = words.toNextBoundary();
    // A search that finds no boundary returns -1, and this test then leaves the choice as it is.
    if (start >= 0 && end > start) choose(TextPlace{place->row, start}, TextPlace{place->row, end});
    choosing_ = false;
    event->accept();
}

bool CallTranscript::event(QEvent* event) {
    // The window's Edit menu has Copy on the same keys: with text chosen here, the keys are ours.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the keys as an ordinary key press instead of
        // firing the shortcut. The conditions must match those in keyPressEvent, or keys would be
        // taken from the window and then not used here.
        if ((key->matches(QKeySequence::Copy) && !chosenText().isEmpty()) ||
            (key->key() == Qt::Key_Escape && anchor_)) {
            event->accept();
            return true;
        }
    }
    return QListView::event(event);
}

void CallTranscript::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) && !chosenText().isEmpty()) {
        copyChosen();
        event->accept();
        return;
    }
    // Escape is taken while there is an anchor, even if no text is chosen yet. Otherwise it goes
    // on to the base class.
    if (event->key() == Qt::Key_Escape && anchor_) {
        unchoose();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Gives the place where paint() puts a turn's name: 35 from the left and 9 from the top, so a row
// at 10, 100 gives 45, 109. The width is 0 and has to be filled in by the caller.
QRect CallTranscript::nameRect(const QRect& row) {
    const QFontMetricsF names(nameFont());
    return QRect(row.left() + int(textGeometry(Kind::turn).left), row.top() + 9, 0, int(std::ceil(names.height())));
}

void CallTranscript::updateGeometries() {
    QListView::updateGeometries();
    // The chips are placed after the base class has run, so they follow the updated scroll
    // geometry.
    chips_->place();
    // After the layout's pass, not inside it.
    if (afterLayout_) QTimer::singleShot(0, this, std::exchange(afterLayout_, nullptr));
}

void CallTranscript::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // Chips lie over the names of their rows, so they are placed again once the content has moved.
    chips_->place();
}

void CallTranscript::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // Wrapped rows take another height at another width.
    scheduleDelayedItemsLayout();
}

}  // namespace corvane

#include "moc_CallTranscript.cpp"
