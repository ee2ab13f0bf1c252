/*
 * Builds the calls sidebar: a search field, a list of calls under day headings, and two buttons at
 * the foot. The library holds the state. Typing, clicks and keys are written to it, and its
 * signals run rebuild, which makes the rows anew, gives them to the model, moves the highlight and
 * refreshes the buttons. The delegate paints straight from the model's rows and asks the view how
 * far a row's hover has faded in, while the view paints the selection beneath the rows. Headings
 * are rows of the same list, so picking, hovering and key moves have to step round them.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesSidebar.hpp"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallViews.hpp"
#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageAccessible.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallsPageParts.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr int kHeadingRole = Qt::UserRole + 1;

QColor sidebarAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// One call row or day heading, drawn; nothing is a widget, so a long list costs only what shows.
class CallRowDelegate final : public QStyledItemDelegate {
public:
    explicit CallRowDelegate(CallListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& row = view_->rows().rows().at(size_t(index.row()));
        if (row.heading) {
            const QFontMetricsF metrics(Theme::scaledFont(10.5, QFont::DemiBold));
            // The 12 above and 5 below are the same insets paint uses for the heading's text, so
            // the two have to change together.
            return QSize(option.rect.width(), int(std::ceil(metrics.height() + 12 + 5)));
        }
        const QFontMetricsF title(Theme::scaledFont(12.5, QFont::DemiBold));
        const QFontMetricsF sub(Theme::scaledFont(11));
        const double text = title.height() + 1 + sub.height();
        // The taller of the 26-high tile and the two text lines decides, plus 7 above and below.
        // Lines of 16 and 14 give 16 + 1 + 14 = 31, so the row is 45 high.
        return QSize(option.rect.width(), int(std::ceil(std::max(26.0, text) + 14)));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto& row = view_->rows().rows().at(size_t(index.row()));
        // The view uses one painter for its rows, so what is set here must be undone on both ways
        // out, the heading's early return included.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF area = option.rect;
        if (row.heading) {
            painter->setFont(Theme::scaledFont(10.5, QFont::DemiBold));
            painter->setPen(Theme::textTertiary());
            painter->drawText(area.adjusted(8, 12, -8, -5), Qt::AlignLeft | Qt::AlignVCenter, qs(row.text));
            painter->restore();
            return;
        }
        const double hovered = view_->hoverAmount(index.row());
        // A selected row gets no hover wash, because the view's highlight already lies under it.
        if (hovered > 0 && !row.selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor::fromRgbF(1, 1, 1, float(0.04 * hovered)));
            painter->drawRoundedRect(area, 9, 9);
        }
        const QRectF inner = area.adjusted(8, 7, -8, -7);
        const QRectF tile(inner.left(), inner.center().y() - 13, 26, 26);
        CallAppTile::paint(*painter, tile, row.kind, view_);
        // The right limit for the title. It moves left past whatever is drawn at the trailing
        // edge, so a long title is shortened before it reaches the ring or the badge.
        double trailing = inner.right();
        if (row.reading) {
            const QRectF ring(trailing - 17, inner.center().y() - 8.5, 17, 17);
            painter->setPen(QPen(sidebarAlpha(CallsLook::recording(), 0.25), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(ring.adjusted(1, 1, -1, -1));
            painter->setPen(QPen(CallsLook::recording(), 2, Qt::SolidLine, Qt::RoundCap));
            // The arc starts at twelve o'clock, and the negative span runs clockwise. A share of
            // 0.25 gives -1440 sixteenths, a quarter turn.
            painter->drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16,
                             -int(RecordingProgressView::ringShare(*row.reading) * 360 * 16));
            trailing -= 17 + 9;
        } else if (row.todos > 0) {
            const QFont font = Theme::scaledFont(10.5, QFont::Bold);
            const QString count = qs(l10n::tr("%lld", {row.todos}));
            // The badge is never narrower than its height of 18, so a single digit sits in a
            // circle. A count 24 wide gives a badge of 34.
            const double width = std::max(18.0, equalDigitsWidth(font, count) + 10);
            const QRectF badge(trailing - width, inner.center().y() - 9, width, 18);
            painter->setPen(Qt::NoPen);
            painter->setBrush(sidebarAlpha(Theme::needs(), 0.16));
            painter->drawRoundedRect(badge, 9, 9);
            painter->setPen(CallsLook::todoText(ColorScheme::dark));
            const QFontMetricsF metrics(font);
            drawEqualDigits(*painter, font,
                            QPointF(badge.center().x() - equalDigitsWidth(font, count) / 2,
                                    badge.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                            count);
            trailing -= width + 9;
        }
        const double left = tile.right() + 9;
        const QFont titleFont = Theme::scaledFont(12.5, QFont::DemiBold);
        const QFont subFont = Theme::scaledFont(11);
        const QFontMetricsF titleMetrics(titleFont), subMetrics(subFont);
        // Both lines are centred as one block, so they stay level with the tile's middle whichever
        // of the two is taller.
        const double top = inner.center().y() - (titleMetrics.height() + 1 + subMetrics.height()) / 2;
        painter->setFont(titleFont);
        painter->setPen(Theme::textPrimary());
        const QRectF titleRect(left, top, trailing - left, titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(qs(row.text), Qt::ElideRight, titleRect.width()));
        painter->setPen(Theme::textSecondary());
        const QString subline = qs(row.subline);
        const double subTop = titleRect.bottom() + 1;
        drawEqualDigits(*painter, subFont, QPointF(left, subTop + subMetrics.ascent()), subline);
        if (row.live) {
            // The dot starts 7 after the end of the subline. It is 7 wide, and the word begins 12
            // from its left edge, which leaves a gap of 5.
            const double chip = left + equalDigitsWidth(subFont, subline) + 7;
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::assistant());
            painter->drawEllipse(QRectF(chip, subTop + subMetrics.height() / 2 - 3.5, 7, 7));
            painter->setFont(Theme::scaledFont(11, QFont::DemiBold));
            painter->setPen(CallsLook::saidText());
            painter->drawText(QRectF(chip + 12, subTop, 60, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                              qs(l10n::tr("Live")));
        }
        if (option.state & QStyle::State_HasFocus) paintFocusRing(*painter, area, 9);
        painter->restore();
    }

private:
    CallListView* view_;
};

// A full-width button at the sidebar's foot.
class FootButton final : public QAbstractButton {
public:
    enum class Kind { takeNotes, addRecording };
    FootButton(Kind kind, QWidget* parent) : QAbstractButton(parent), kind_(kind) {
        setFocusPolicy(Qt::TabFocus);
        setFixedHeight(30);
        Clickable::attach(this);
        hover_ = new HoverFade(this);
    }
    // A state without a label leaves the text empty; refreshButtons hides the button in that case.
    void setState(MeetingNotesFlow::HandButton state) {
        state_ = state;
        const auto label = CallsCard::handLabel(state);
        setText(label ? qs(*label) : QString());
        setAccessibleName(text());
        setToolTip(qs(CallsCard::handHelp(state)).toHtmlEscaped());
        update();
    }
    // The label is set here and not in the constructor, so the add button has no text until
    // refreshButtons has run once. The sidebar's constructor sees to that through rebuild.
    void setBusy(bool busy) {
        busy_ = busy;
        setEnabled(!busy);
        setText(qs(l10n::tr("Add a recording\u2026")));
        setAccessibleName(text());
        setToolTip(qs(busy ? l10n::tr("Corvane reads one recording at a time")
                           : l10n::tr("Get notes from a recording you already have, or drop one on this window"))
                       .toHtmlEscaped());
        update();
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        hovered_ = true;
        hover_->setHovered(true);
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hovered_ = false;
        hover_->setHovered(false);
        update();
        QAbstractButton::leaveEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The stop look belongs to the take-notes button alone; it changes the tint and puts a
        // plain dot in place of the microphone.
        const bool stop = kind_ == Kind::takeNotes && state_ == MeetingNotesFlow::HandButton::stop;
        QColor fill, border, text;
        std::string symbol;
        if (kind_ == Kind::takeNotes) {
            const QColor tint = stop ? Theme::assistant() : Theme::running();
            fill = hoverMix(sidebarAlpha(tint, 0.18), sidebarAlpha(tint, 0.26), hover_->amount());
            border = sidebarAlpha(tint, 0.30);
            text = stop ? CallsLook::saidText() : CallsLook::takeText(ColorScheme::dark);
            symbol = "mic.fill";
        } else {
            // The opacity holds for everything painted after it, so fill, border, symbol and label
            // dim together. The busy fill also leaves out the hover mix.
            if (busy_) painter.setOpacity(0.45);
            fill = busy_
                       ? QColor::fromRgbF(1, 1, 1, 0.05f)
                       : hoverMix(QColor::fromRgbF(1, 1, 1, 0.05f), QColor::fromRgbF(1, 1, 1, 0.09f), hover_->amount());
            border = QColor::fromRgbF(1, 1, 1, 0.10f);
            text = CallsLook::quietText();
            symbol = "waveform.badge.plus";
        }
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(shape, 9, 9);
        const QFont font = Theme::scaledFont(11.5, QFont::DemiBold);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(this->text());
        // Symbol, gap and label are centred as one group. In a button 200 wide, a label of 90
        // makes a total of 107 and starts the symbol at 46.5.
        const double total = 11 + 6 + textWidth;
        const double left = (width() - total) / 2;
        const QRectF icon(left, (height() - 11) / 2.0, 11, 11);
        if (stop) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::assistant());
            painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
        } else {
            drawSymbol(painter, symbol, icon, text);
        }
        painter.setFont(font);
        painter.setPen(text);
        painter.drawText(QRectF(icon.right() + 6, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         this->text());
        if (hasFocus()) paintFocusRing(painter, rect(), 9);
    }

private:
    Kind kind_;
    MeetingNotesFlow::HandButton state_ = MeetingNotesFlow::HandButton::takeNotes;
    bool busy_ = false;
    bool hovered_ = false;
    HoverFade* hover_;
};

// The search field's frame: the magnifier and the rounded ground behind the line edit.
class SearchFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.06f));
        painter.drawRoundedRect(rect(), 8, 8);
        drawSymbol(painter, "magnifyingglass", QRectF(9, (height() - 11) / 2.0, 11, 11), Theme::textTertiary());
    }
};

}  // namespace

// MARK: model

void CallListModel::setRows(std::vector<CallListRow> rows) {
    // A list of the same length is swapped in place and reported as changed data, so the view
    // keeps its scroll position and current index, which a reset would drop. For two empty lists
    // nothing is sent, as there is no last row to name.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The list is flat: a valid parent has no children, as Qt's model rules require.
int CallListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant CallListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const auto& row = rows_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        // Ring, badge and dot are only painted, so their meaning is put into words here for a
        // screen reader, joined by commas after title and subline. A share read of 0.426 is
        // rounded to 43 percent.
        case Qt::AccessibleTextRole: {
            if (row.heading) return qs(row.text);
            QString text = qs(row.text) + QStringLiteral(", ") + qs(row.subline);
            if (row.live) text += QStringLiteral(", ") + qs(l10n::tr("Live"));
            // The ring of the recording being read says how far it has come.
            if (row.reading)
                text += QStringLiteral(", ") + qs(l10n::tr("Reading the recording")) + QStringLiteral(", ") +
                        qs(l10n::tr("%lld percent", {static_cast<long long>(std::lround(*row.reading * 100))}));
            // The painted row shows the ring in place of the badge, but the words give both the
            // progress and the open to-dos.
            if (row.todos > 0)
                if (auto todos = CallsCard::todos(row.todos)) text += QStringLiteral(", ") + qs(*todos);
            return text;
        }
        case Qt::ToolTipRole:
            // The title comes from the record: escaped, so it never reads as markup.
            return row.heading ? QVariant() : QVariant(literalToolTip(qs(row.text)));
        case kHeadingRole:
            return row.heading;
        default:
            return {};
    }
}

Qt::ItemFlags CallListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // A heading cannot be selected, but it is enabled and could still become the current row. That
    // is why moveCursor passes over headings and the sidebar's handlers test for them.
    if (rows_[size_t(index.row())].heading) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Rows are found by folder because row numbers shift whenever the list is rebuilt. A call that is
// not listed, for instance one the search leaves out, gives nullopt.
std::optional<int> CallListModel::rowOf(const std::string& folder) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].heading && rows_[i].folder == folder) return int(i);
    return std::nullopt;
}

// MARK: list view

CallListView::CallListView(std::function<bool()> reduceMotion, QWidget* parent)
    : QListView(parent), reduceMotion_(std::move(reduceMotion)), glide_(1, this) {
    readCallsPageAloud();
    setModel(&model_);
    setItemDelegate(new CallRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, Qt sends move events only while a button is held, and the hover would
    // never follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(0, 0, 0, 0);
    setSpacing(0);
    QPalette clear = palette();
    // The list has no ground of its own, so the sidebar's colour shows through, and the highlight
    // can be painted on the viewport beneath the rows.
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    // The whole viewport is repainted on each tick, since the gliding shape can lie across several
    // rows.
    connect(&glide_, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
    for (MotionAnimation* fade : {&hoverIn_, &hoverOut_})
        connect(fade, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
    // New rows: the pointer's row is found again on its next move.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        // Hover is remembered by row number, which may stand for another call after a reset, so
        // both the entered and the left row are forgotten.
        hoverRow_.reset();
        leftRow_.reset();
        hoverIn_.jumpTo(0);
        hoverOut_.jumpTo(0);
    });
}

// These are viewport coordinates, so the rectangle of one row changes as the list scrolls.
QRectF CallListView::rowRect(int row) const { return QRectF(visualRect(model_.index(row))); }

std::optional<QRectF> CallListView::highlight() const {
    if (!highlighted_) return std::nullopt;
    const QRectF to = rowRect(*highlighted_);
    // A null from_ means there is no glide and the shape sits on its row. After a glide from_
    // stays set, which does no harm: at t = 1 the mix below equals the target.
    if (from_.isNull()) return to;
    const double t = glide_.value();
    // Halfway through a glide from y 40 to y 130 the shape is at 40 + 90 * 0.5 = 85. The target is
    // looked up on each call, so it stays right when rows move.
    return QRectF(from_.x() + (to.x() - from_.x()) * t, from_.y() + (to.y() - from_.y()) * t,
                  from_.width() + (to.width() - from_.width()) * t,
                  from_.height() + (to.height() - from_.height()) * t);
}

void CallListView::moveHighlight(std::optional<int> row, bool animated) {
    // The shape's place has to be read before highlighted_ changes, because highlight() works from
    // that field. Read in mid-glide, it lets the next glide start from where the shape is and not
    // from a row.
    const auto was = highlight();
    highlighted_ = row;
    if (animated && was && row) {
        from_ = *was;
        // With reduced motion the shape still travels, but on a short eased curve in place of the
        // spring. An empty function counts as no reduction.
        const bool reduce = reduceMotion_ && reduceMotion_();
        glide_.jumpTo(0);
        glide_.animateTo(1, reduce ? MotionCurve(CubicInOut{0.2}) : MotionCurve(Spring{0.3, 1.0}));
    } else {
        // With no shape before, no row to go to, or no animation wanted, the highlight appears in
        // place or vanishes at once.
        from_ = QRectF();
        glide_.jumpTo(1);
    }
    viewport()->update();
}

// Only the stored start needs shifting. The glide's end comes from visualRect, which already
// follows the scrolling.
void CallListView::scrollContentsBy(int dx, int dy) {
    // The gliding shape moves with the rows it glides between.
    if (!from_.isNull()) from_.translate(dx, dy);
    QListView::scrollContentsBy(dx, dy);
}

double CallListView::hoverAmount(int row) const {
    // The entered row is tested first because one row can be both. When the pointer leaves row 3
    // for empty space and comes back, 3 is in both fields, and the fade in has to win.
    if (hoverRow_ == row) return hoverIn_.value();
    if (leftRow_ == row) return hoverOut_.value();
    return 0;
}

void CallListView::hoverOver(std::optional<int> row) {
    // A heading counts as no row, so moving onto one fades out the call left behind and lights
    // nothing.
    if (row && size_t(*row) < model_.rows().size() && model_.rows()[size_t(*row)].heading) row.reset();
    if (row == hoverRow_) return;
    const MotionCurve pointer(Timed{TimingCurve::easeOut(), 0.15});
    if (hoverRow_) {
        leftRow_ = hoverRow_;
        // The fade out starts from what the fade in had reached: a row left at 0.4 goes from 0.4
        // to 0 without a flash. This has to come before hoverIn_ is set back to 0 below. Only one
        // left row is kept, so a quick pass over three rows drops the first one's fade.
        hoverOut_.jumpTo(hoverIn_.value());
        hoverOut_.animateTo(0, pointer);
    }
    hoverRow_ = row;
    hoverIn_.jumpTo(0);
    if (row) hoverIn_.animateTo(1, pointer);
    viewport()->update();
}

void CallListView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Below the last row indexAt gives an invalid index, which ends the hover just as leaving the
    // list does.
    hoverOver(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    QListView::mouseMoveEvent(event);
}

void CallListView::leaveEvent(QEvent* event) {
    hoverOver(std::nullopt);
    QListView::leaveEvent(event);
}

QModelIndex CallListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QListView::moveCursor(action, modifiers);
    const auto& rows = model_.rows();
    if (!next.isValid() || size_t(next.row()) >= rows.size() || !rows[size_t(next.row())].heading) return next;
    // The keys go from call to call: a heading is passed over in the direction of the move, and
    // at the top of the list (whose first row is a heading) the first call is taken.
    const bool back = action == MoveUp || action == MovePrevious || action == MovePageUp;
    // The first pass goes on in the direction of the move, the second turns back. With a heading
    // at 0 and calls at 1 and 2, up from 1 lands on 0, finds nothing above and returns 1. Down
    // onto a heading at 3 goes on to 4.
    for (const int step : {back ? -1 : 1, back ? 1 : -1})
        for (int row = next.row() + step; row >= 0 && row < int(rows.size()); row += step)
            if (!rows[size_t(row)].heading) return model_.index(row);
    // Reached only when the list holds no call at all, so the current row stays as it is.
    return currentIndex();
}

void CallListView::paintEvent(QPaintEvent* event) {
    // The highlight is painted first so that the rows' text lies over it. Its painter lives only
    // in this block and has ended before the base class opens its own on the same viewport; Qt
    // allows one active painter per widget.
    if (const auto shape = highlight()) {
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(sidebarAlpha(Theme::running(), 0.22), 1));
        painter.setBrush(sidebarAlpha(Theme::running(), 0.16));
        painter.drawRoundedRect(shape->adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
    QListView::paintEvent(event);
}

// MARK: sidebar

CallNotesSidebar::CallNotesSidebar(CallNotesLibrary& library, std::function<bool()> reduceMotion, QWidget* parent)
    : QWidget(parent), library_(library), reduceMotion_(std::move(reduceMotion)) {
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* frame = new SearchFrame(this);
    frame->setFixedHeight(28);
    auto* row = new QHBoxLayout(frame);
    // The left margin clears the magnifier that SearchFrame paints: it starts at 9, is 11 wide and
    // gets a gap of 7, so the text begins at 27.
    row->setContentsMargins(9 + 11 + 7, 0, 9, 0);
    row->setSpacing(7);
    search_ = new QLineEdit(frame);
    search_->setFrame(false);
    search_->setPlaceholderText(qs(l10n::tr("Search calls")));
    search_->setAccessibleName(qs(l10n::tr("Search calls")));
    search_->setFont(Theme::scaledFont(12));
    QPalette field = search_->palette();
    field.setColor(QPalette::Base, Qt::transparent);
    field.setColor(QPalette::Text, Theme::textPrimary());
    field.setColor(QPalette::PlaceholderText, Theme::textTertiary());
    search_->setPalette(field);
    // The filter sees key presses before the line edit does, which lets Escape clear the search.
    search_->installEventFilter(this);
    search_->setText(qs(library_.search()));
    row->addWidget(search_, 1);
    clear_ = new QToolButton(frame);
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(qs(l10n::tr("Clear the search")));
    clear_->setFixedSize(14, 14);
    clear_->setFocusPolicy(Qt::TabFocus);
    clear_->setText(QStringLiteral("\u00d7"));
    Clickable::attach(clear_);
    clear_->setVisible(!library_.search().empty());
    row->addWidget(clear_);
    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 9, 10, 4);
    searchLayout->addWidget(frame);
    column->addWidget(searchBox);

    list_ = new CallListView(reduceMotion_, this);
    list_->setAccessibleName(qs(l10n::tr("Calls")));
    auto* listBox = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(10, 0, 10, 12);
    listLayout->addWidget(list_);
    column->addWidget(listBox, 1);

    auto* foot = new QWidget(this);
    auto* buttons = new QVBoxLayout(foot);
    buttons->setContentsMargins(12, 10, 12, 12);
    buttons->setSpacing(8);
    takeNotes_ = new FootButton(FootButton::Kind::takeNotes, foot);
    addRecording_ = new FootButton(FootButton::Kind::addRecording, foot);
    buttons->addWidget(takeNotes_);
    buttons->addWidget(addRecording_);
    column->addWidget(foot);

    // textEdited fires for the person's typing but not for setText, so writing the library's text
    // back into the field below does not start a loop.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { library_.setSearch(toStd(text)); });
    connect(clear_, &QToolButton::clicked, this, [this] { library_.setSearch(""); });
    connect(&library_, &CallNotesLibrary::searchChanged, this, [this] {
        const QString text = qs(library_.search());
        // Setting equal text would still throw the cursor to the end, which would disturb someone
        // typing in the middle of a word.
        if (search_->text() != text) search_->setText(text);
        clear_->setVisible(!text.isEmpty());
        rebuild();
    });
    connect(&library_, &CallNotesLibrary::searchRequestChanged, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        // With the old search selected, the next key typed replaces it.
        search_->selectAll();
    });
    // Any of these changes can alter several rows at once, so they share one full rebuild and no
    // row is patched singly.
    for (auto signal :
         {&CallNotesLibrary::callsChanged, &CallNotesLibrary::selectionChanged, &CallNotesLibrary::shownChanged,
          &CallNotesLibrary::liveChanged, &CallNotesLibrary::readingChanged})
        connect(&library_, signal, this, &CallNotesSidebar::rebuild);
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const auto& rows = list_->rows().rows();
        if (!index.isValid() || rows[size_t(index.row())].heading) return;
        // An unreadable call is never made the selection; a click shows its folder and leaves the
        // selected call as it was.
        if (rows[size_t(index.row())].unreadable) return library_.revealFolder(rows[size_t(index.row())].folder);
        library_.setSelection(rows[size_t(index.row())].folder);
    });
    // Return on an unreadable call opens its folder, as a click does.
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const auto& rows = list_->rows().rows();
        if (index.isValid() && size_t(index.row()) < rows.size() && rows[size_t(index.row())].unreadable)
            library_.revealFolder(rows[size_t(index.row())].folder);
    });
    // The selection model exists only once a model is set, which CallListView does in its
    // constructor. A later setModel would bring a new selection model and leave this connection
    // behind.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        const auto& rows = list_->rows().rows();
        if (!index.isValid() || size_t(index.row()) >= rows.size() || rows[size_t(index.row())].heading) return;
        // Moving onto an unreadable row with the arrow keys does nothing yet; its folder opens
        // only on a click or Return.
        if (rows[size_t(index.row())].unreadable) return;
        library_.setSelection(rows[size_t(index.row())].folder);
    });
    connect(takeNotes_, &QAbstractButton::clicked, this, [this] {
        if (library_.takeNotes() && library_.takeNotes()->press) library_.takeNotes()->press();
        // The button's state is pulled from the hook, so it is asked for again right after the
        // press and does not wait for a library signal.
        refreshButtons();
    });
    connect(addRecording_, &QAbstractButton::clicked, this, [this] {
        if (library_.recordings() && library_.recordings()->add) library_.recordings()->add();
    });
    rebuild();
}

void CallNotesSidebar::refreshButtons() {
    auto* take = static_cast<FootButton*>(takeNotes_);
    const auto& hook = library_.takeNotes();
    // A missing hook, or one without a state function, is taken as busy.
    const auto state = hook && hook->state ? hook->state() : MeetingNotesFlow::HandButton::busy;
    // The button shows only when there is a hook and its state has a label.
    take->setVisible(hook.has_value() && CallsCard::handLabel(state).has_value());
    if (take->isVisible() || hook) take->setState(state);
    auto* add = static_cast<FootButton*>(addRecording_);
    add->setVisible(library_.recordings().has_value());
    // A reading in progress, whichever call it belongs to, disables adding another recording.
    add->setBusy(library_.reading().has_value());
}

void CallNotesSidebar::rebuild() {
    // Selection and reading are fetched once, so all rows of this pass are built from the same
    // values.
    const auto shown = library_.shown();
    const auto selected = library_.selected();
    const auto reading = library_.reading();
    std::vector<CallListRow> rows;
    for (const auto& day : CallNotesLibrary::days(shown, Date::now(), {})) {
        CallListRow heading;
        heading.heading = true;
        heading.text = day.heading;
        rows.push_back(std::move(heading));
        for (const auto& call : day.calls) {
            CallListRow row;
            row.text = CallsPageRules::shownName(MeetingFiles::title(call.record, false));
            row.subline = CallsPageRules::subline(call.record, {});
            row.folder = call.name();
            row.kind = CallGlyph::kind(call.record);
            row.selected = selected && selected->name() == row.folder;
            row.live = library_.isLive(call);
            // Only the call being read gets a share. For the others the field stays empty, and the
            // delegate then draws the to-do badge if there is one.
            if (library_.isRead(call) && reading) row.reading = reading->progress.fraction();
            row.todos = CallsCard::openTodos(call.page);
            rows.push_back(std::move(row));
        }
    }
    // A call whose record cannot be read is not left out without a word: it is listed last, and
    // choosing it opens its folder, where the person can see what is left of it.
    if (!library_.unreadable().empty() && library_.search().find_first_not_of(" \t") == std::string::npos) {
        // This part shows only while the search is blank. Spaces and tabs count as blank, so a
        // search of two spaces still lists these folders.
        CallListRow heading;
        heading.heading = true;
        heading.text = l10n::tr("Can't be read");
        rows.push_back(std::move(heading));
        for (const auto& name : library_.unreadable()) {
            CallListRow row;
            row.text = MeetingFiles::shownLine(name);
            row.subline = l10n::tr("Can't be read · Open folder");
            row.folder = name;
            row.unreadable = true;
            rows.push_back(std::move(row));
        }
    }
    // The rows have to be in the model before the next line looks up a row number, or the
    // highlight would be placed by the old list.
    list_->rows().setRows(std::move(rows));
    const auto selectedRow = selected ? list_->rows().rowOf(selected->name()) : std::nullopt;
    // The highlight glides only when one selected call replaces another while the sidebar is
    // visible. A first selection, or a rebuild with the same call selected, sets it in place, so
    // rows shifted by a new call do not start a glide.
    const bool moved = selected && shownSelection_ && *shownSelection_ != selected->name();
    list_->moveHighlight(selectedRow, moved && isVisible());
    // The name is kept even when the search hides that call's row, so a later rebuild can still
    // tell whether the selection itself changed.
    shownSelection_ = selected ? std::optional(selected->name()) : std::nullopt;
    refreshButtons();
}

bool CallNotesSidebar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The library is cleared first and then the field itself, so the text goes even if the
        // library's search was already empty. Returning true stops the key here, and it does not
        // travel on to the line edit or the window.
        library_.setSearch("");
        search_->clear();
        search_->clearFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CallNotesSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), CallsLook::sidebar());
    // The hairline takes the last pixel column, inside the fixed width, so it parts the sidebar
    // from what stands beside it without needing a widget of its own.
    painter.fillRect(QRect(width - 1, 0, 1, height()), CallsPageLook::hairline());
}

}  // namespace corvane

#include "moc_CallNotesSidebar.cpp"
