/*
 * Turns one notes section into column rows, all in the card's constructor: the heading gives a
 * look, the look gives frame, padding and tint, and the head and the lines follow as rows. To-dos
 * that split by person go through list() group by group under owner heads, while other sections go
 * through it in one run. list() makes the word rows itself and leaves the remaining lines to
 * draw(), whose row may come back without a view and is then dropped. Measuring and placing belong
 * to CallNotesColumn, which sees a row only once addRow() has taken it.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesCard.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CallNotes/MeetingNotesShown.hpp"
#include "CallNotes/MeetingOwners.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesWordRow.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesCardParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "CorvaneApp/Meetings/Naming/CallPersonAvatar.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr double cardHeadGap = 7;
constexpr double cardHeadSymbol = 13;
constexpr double cardCountPadX = 6;
constexpr double cardCountPadY = 1;
constexpr double cardCountLead = 2;

// Replaces the colour's alpha instead of multiplying it, so a colour that was already translucent
// loses its old value. The parameter is a copy, which leaves the caller's colour as it was.
QColor cardWithAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// The person's locale sets digits and grouping, so 1234 reads 1,234 in US English. The cast picks
// one toString overload, as size_t need not match any of them exactly.
QString cardCountText(size_t count) { return QLocale().toString(static_cast<qlonglong>(count)); }

// A symbol of a fixed size in a square of its own; decorative.
class SymbolMark final : public QWidget {
public:
    SymbolMark(std::string symbol, double size, QColor colour, QWidget* parent)
        : QWidget(parent), symbol_(std::move(symbol)), size_(size), colour_(colour) {
        setFixedSize(16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // One offset serves both axes because the widget is a fixed 16 by 16 square: a 12-point
        // symbol starts at (16 - 12) / 2 = 2 from the left and from the top.
        const double x = (width() - size_) / 2;
        drawSymbol(painter, symbol_, QRectF(x, x, size_, size_), colour_);
    }

private:
    std::string symbol_;
    double size_;
    QColor colour_;
};

// The text may hold names from a call, so plain text keeps anything that looks like a tag from
// being read as markup. The colour goes into a copy of the label's palette, which leaves its other
// roles alone.
QLabel* cardQuietLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

// MARK: card head

CallNotesCardHead::CallNotesCardHead(std::string heading, size_t count, CallNotesCardLook look, QWidget* parent)
    : QWidget(parent),
      shown_(QString::fromStdString(MeetingNotesShown::heading(heading))),
      count_(count),
      look_(std::move(look)) {
    AccessibleText::markAs(this, QAccessible::Heading);
    setAccessibleName(shown_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Both sizeHint() and paintEvent() ask here, so room is kept for the plate exactly when it is
// drawn.
bool CallNotesCardHead::showsCount() const { return CallNotesCardRules::showsCount(look_.kind, count_); }

// Adds up the same pieces in the same order as paintEvent(); a gap or font changed in one has to
// change in the other, or the count is cut off at the right edge.
QSize CallNotesCardHead::sizeHint() const {
    const QFontMetricsF text(Theme::scaledFont(12, QFont::Bold));
    double width = text.horizontalAdvance(shown_);
    double height = std::max(text.height(), look_.symbol ? cardHeadSymbol + 2 : 0.0);
    if (look_.symbol) width += cardHeadSymbol + cardHeadGap;
    if (showsCount()) {
        const QFont font = Theme::scaledFont(10.5, QFont::DemiBold);
        // Beyond the digits the count takes 7 + 2 points of lead and 6 points of padding at each
        // side, so digits 14 wide add 35.
        width += cardHeadGap + cardCountLead + equalDigitsWidth(font, cardCountText(count_)) + 2 * cardCountPadX;
        height = std::max(height, QFontMetricsF(font).height() + 2 * cardCountPadY);
    }
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void CallNotesCardHead::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor tint = CallsPageLook::resolve(look_.tint, this);
    const double middle = height() / 2.0;
    double x = 0;
    if (look_.symbol) {
        drawSymbol(painter, *look_.symbol, QRectF(0, middle - cardHeadSymbol / 2, cardHeadSymbol, cardHeadSymbol),
                   tint);
        x += cardHeadSymbol + cardHeadGap;
    }
    const QFont font = Theme::scaledFont(12, QFont::Bold);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(tint);
    // Centres the letters' box on the middle line: with the middle at 10, ascent 12 and descent 4
    // the baseline is 14, and the text runs from 2 to 18.
    const double baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(x, baseline), shown_);
    x += metrics.horizontalAdvance(shown_);
    if (!showsCount()) return;
    const QFont countFont = Theme::scaledFont(10.5, QFont::DemiBold);
    const QFontMetricsF countMetrics(countFont);
    const QString text = cardCountText(count_);
    const double textWidth = equalDigitsWidth(countFont, text);
    // The plate starts where the heading ends plus 9 points and is centred on the same middle line
    // as the symbol and the heading, whatever the height of its smaller font.
    const QRectF plate(x + cardHeadGap + cardCountLead, middle - countMetrics.height() / 2 - cardCountPadY,
                       textWidth + 2 * cardCountPadX, countMetrics.height() + 2 * cardCountPadY);
    QPainterPath shape;
    shape.addRoundedRect(plate, 8, 8);
    painter.fillPath(shape, cardWithAlpha(QColor(255, 255, 255), 0.07));
    painter.setPen(Theme::textSecondary());
    drawEqualDigits(
        painter, countFont,
        QPointF(plate.left() + cardCountPadX, middle + (countMetrics.ascent() - countMetrics.descent()) / 2), text);
}

// MARK: owner head

CallNotesOwnerHead::CallNotesOwnerHead(std::optional<std::string> owner, size_t count,
                                       const std::vector<CallPeople::Person>& people, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    // Three cases, tested in this order: no owner, everyone, one person. The first test also
    // guards the dereferences in the other two. Only the symbol cases fill markSymbol_; for a
    // person it stays empty and the avatar takes its colour seat from the call's people.
    if (!owner) {
        markSymbol_ = "questionmark.circle";
        mark_ = new SymbolMark(markSymbol_, 12, Theme::textSecondary(), this);
    } else if (MeetingOwners::isEveryone(*owner)) {
        markSymbol_ = "person.3.fill";
        mark_ = new SymbolMark(markSymbol_, 10, Theme::textSecondary(), this);
    } else {
        mark_ = new CallPersonAvatar(*owner, CallPeople::seat(*owner, people), 16, std::nullopt, this);
    }
    row->addWidget(mark_, 0, Qt::AlignVCenter);
    label_ = cardQuietLabel(QString::fromStdString(CallNotesCardRules::ownerLabel(owner)),
                            Theme::scaledFont(12, QFont::DemiBold), CallsLook::quietText(), this);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    auto* number =
        cardQuietLabel(cardCountText(count), Theme::scaledFont(10.5, QFont::DemiBold), Theme::textTertiary(), this);
    number->setAccessibleName(QString());
    row->addWidget(number, 0, Qt::AlignVCenter);
    row->addStretch(1);
    AccessibleText::markAs(this, QAccessible::Heading);
    // The head is announced by the label's text alone, so the count beside it is not part of the
    // heading's name.
    setAccessibleName(label_->text());
}

// MARK: card

CallNotesCard::CallNotesCard(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call,
                             MeetingPage::Section section, std::vector<CallPeople::Person> people, QWidget* parent)
    : CallNotesColumn(parent),
      library_(library),
      call_(std::move(call)),
      section_(std::move(section)),
      people_(std::move(people)),
      look_(section_.heading) {
    // look_ was made from section_.heading in the initialiser list, which works because section_
    // is declared before look_ in the class; swapping the two members would read a section not yet
    // built.
    const auto frame = CallNotesCardRules::frame(look_.kind);
    // The padding comes from the same frame rules that paintEvent() draws with, so the rows stay
    // inside the border.
    setPadding(frame.top, frame.side, frame.bottom);
    setAccessibleName(section_.heading ? QString::fromStdString(MeetingNotesShown::heading(*section_.heading))
                                       : QString());
    // A section without a heading gets no head row, and head_ stays null; callers of head() have
    // to allow for that.
    if (section_.heading) {
        head_ = new CallNotesCardHead(*section_.heading, CallNotesCardRules::count(section_), look_, this);
        addRow({head_, 0, CallNotesCardRules::headSpace(look_.kind)});
    }
    if (look_.kind == CallNotesCardLook::Kind::todos)
        if (const auto groups = CallNotesCardRules::byPerson(section_.lines)) {
            // Each group adds its owner head and then its own lines. ownerHeads_ only points at
            // the heads, which belong to the card as its child widgets.
            for (const auto& group : *groups) {
                auto* owner = new CallNotesOwnerHead(group.owner, group.lines.size(), people_, this);
                ownerHeads_.push_back(owner);
                addRow({owner, 8, 1});
                list(group.lines, true);
            }
            // The groups have already listed the section's lines; going on to the flat list below
            // would show them twice. When byPerson() gives no groups, that flat list is what shows
            // the to-dos.
            return;
        }
    list(section_.lines, false);
}

void CallNotesCard::list(const std::vector<MeetingPage::Placed>& lines, bool grouped) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        CallNotesColumn::Row row;
        // Null for a block that is not an item, which the word test below relies on before it
        // touches the text.
        const auto* item = line.block.as<MeetingPage::Block::Item>();
        const auto word =
            item && look_.kind == CallNotesCardLook::Kind::words ? MeetingPage::word(item->text) : std::nullopt;
        // An item on a words card whose text does not parse as a word falls through to draw() and
        // is shown as an ordinary item.
        if (word) {
            std::optional<std::string> said;
            // The time text needs both a known call and a timed item, because it is worked out
            // from the call's start. Without either, the word row is still made, with no time.
            if (call_ && item->at) said = CallNotesItemRules::said(*item->at, call_->record.startedAt);
            row.view = new CallNotesWordRow(library_, call_, word->best, word->heard, item->at, said, this);
        } else {
            row = draw(line, grouped);
        }
        // draw() hands back an empty row for a block kind it does not know. Adding it would put in
        // a blank spacer, as the column treats a row without a view as space.
        if (!row.view) continue;
        // The rule looks at the section's lines and not at the rows added, so i must stay the
        // line's index even when earlier lines were dropped.
        row.hairline = CallNotesCardRules::hairline(lines, i);
        addRow(row);
    }
}

// Picks the widget by the block's kind and sets the row's spacing and reach with it; the caller
// adds the hairline. The flag shared is true for lines under an owner head and is passed on to the
// item rules.
CallNotesColumn::Row CallNotesCard::draw(const MeetingPage::Placed& line, bool shared) {
    using Kind = CallNotesCardLook::Kind;
    const bool summary = look_.kind == Kind::summary;
    CallNotesColumn::Row row;
    if (const auto* heading = line.block.as<MeetingPage::Block::Heading>()) {
        const QFont font = Theme::scaledFont(12, QFont::Bold);
        auto* text = new CallNotesText(
            CallNotesStyledText{QString::fromStdString(MeetingNotesShown::heading(heading->text)), {}}, font,
            Theme::textPrimary(), 0, this);
        AccessibleText::markAs(text, QAccessible::Heading);
        text->setAccessibleName(text->text());
        row.view = text;
    } else if (const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>()) {
        const QFont font = Theme::scaledFont(summary ? 14 : 13.5);
        QColor colour = CallsLook::noteText();
        // The order decides: a line of the person's own takes the primary colour even on a summary
        // or loose card, and only then does the card's kind choose.
        if (line.isYours()) {
            colour = Theme::textPrimary();
        } else if (summary) {
            colour = CallsLook::summaryBody();
        } else if (look_.kind == Kind::loose) {
            colour = Theme::textSecondary();
        }
        auto* text = new CallNotesText(CallNotesItem::inlineText(MeetingNotesShown::line(paragraph->text), font), font,
                                       colour, summary ? 4 : 3, this);
        text->setAccessibleName(text->text());
        row.view = text;
        // A summary paragraph gets no space of its own; on other cards it keeps 4 points above and
        // below.
        row.above = row.below = summary ? 0 : 4;
    } else if (const auto* item = line.block.as<MeetingPage::Block::Item>()) {
        // Without a call there is no start time, so the item rules and the stretch view below are
        // given none.
        const auto start = call_ ? std::optional<Date>(call_->record.startedAt) : std::nullopt;
        auto shown = CallNotesCardRules::item(*item, section_.heading, shared, start);
        auto* view = new CallNotesItem(std::move(shown.text), item->checked, std::move(shown.owner),
                                       std::move(shown.said), CallsPageLook::resolve(look_.tint, this), line.isYours(),
                                       people_, std::move(shown.detail), false, this);
        // A jump needs a call to open and a moment to go to. With both, the item is wrapped in a
        // CallNotesJump and the row must carry the jump's reach, or its text would sit further in
        // than the rows around it.
        if (call_ && item->at) {
            row.view = new CallNotesJump(library_, *call_, *item->at, view, false, this);
            row.reach = CallNotesJump::reach;
        } else {
            row.view = view;
        }
    } else if (const auto* unwritten = line.block.as<MeetingPage::Block::Unwritten>()) {
        // A stretch without notes has a place to jump to from the rules, so here the call alone
        // decides whether it becomes a jump.
        const auto shown = CallNotesCardRules::stretch(*unwritten);
        auto* view = new CallNotesUnwritten(shown.stretch,
                                            call_ ? std::optional<Date>(call_->record.startedAt) : std::nullopt, this);
        if (call_) {
            row.view = new CallNotesJump(library_, *call_, shown.jumpsTo, view, false, this);
            row.reach = CallNotesJump::reach;
        } else {
            row.view = view;
        }
        row.above = summary ? 10 : 4;
    }
    // For an unknown block row.view is still null here, which list() takes as nothing to add.
    return row;
}

void CallNotesCard::paintEvent(QPaintEvent* event) {
    const auto frame = CallNotesCardRules::frame(look_.kind);
    if (frame.drawn) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Half a pixel in on each side, so the 1-wide pen fills whole pixels: at width 200 the box
        // runs from 0.5 to 199.5 and the stroke covers 0 to 1 and 199 to 200.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 14, 14);
        const QColor base = frame.colour ? CallsPageLook::resolve(*frame.colour, this) : QColor(255, 255, 255);
        // A gradient card takes its fill from two theme colours at fixed alphas and uses only the
        // border value of the frame; frame.fill and frame.colour count in the other branch alone.
        if (frame.gradient) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, cardWithAlpha(Theme::assistant(), 0.16));
            gradient.setColorAt(1, cardWithAlpha(Theme::running(), 0.08));
            painter.fillPath(shape, gradient);
            painter.setPen(QPen(cardWithAlpha(Theme::assistant(), frame.border), 1));
        } else {
            painter.fillPath(shape, cardWithAlpha(base, frame.fill));
            painter.setPen(QPen(cardWithAlpha(base, frame.border), 1));
        }
        painter.drawPath(shape);
    }
    // Runs last, and also for cards without a frame: the column draws the hairlines here, and a
    // fill painted after them would cover them.
    CallNotesColumn::paintEvent(event);
}

}  // namespace corvane

#include "moc_CallNotesCard.cpp"
