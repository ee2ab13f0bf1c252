/*
 * Builds a scrolling settings page from a header, rows and an optional part that a button shows or
 * hides. The order of the items in the column's layout is what the page works from: addRow and
 * addMore count positions back from the closing stretch, and focusOrder walks the same items to
 * chain Tab. Anchors map settings to rows so that a reveal can find them. For a setting in the
 * hidden part, openForReveal has to come before scrollToAnchor, because a hidden row takes no
 * place in the column to scroll to.
 */
#include "CorvaneApp/Settings/Look/LookPage.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "CorvaneApp/Settings/Look/LookMotion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/FocusInView.hpp"
#include "IslandKit/Theme/QuietScrollBar.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

void openPage(FeaturePage page) { QDesktopServices::openUrl(QUrl(qs(url(page)))); }

// The ground under a page's rows.
class PageGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::ground());
    }
};

}  // namespace

// With no pages the button hides itself and returns early, so no tooltip, menu or click handler
// exists. One page connects the click directly; several hang a menu on the button instead. Each
// handler holds its page by value and has the button as context, so it ends with the button.
LookLearnMore::LookLearnMore(std::vector<FeaturePage> pages, QWidget* parent)
    : QToolButton(parent), pages_(std::move(pages)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LookFocus::attach(this, 4);
    setVisible(!pages_.empty());
    if (pages_.empty()) return;
    Clickable::attach(this);
    QString host = qs(websiteHost());
    if (pages_.size() == 1) {
        FeaturePage page = pages_.front();
        setToolTip(qs(l10n::tr("Opens “%1$@” on %2$@, in your browser.", {title(page), toStd(host)})));
        setAccessibleName(qs(l10n::tr("Learn more about %@, on the website", {title(page)})));
        connect(this, &QToolButton::clicked, this, [page] { openPage(page); });
    } else {
        setToolTip(qs(l10n::tr("Pages on %@ about what this page sets up. They open in your browser.", {toStd(host)})));
        setAccessibleName(qs(l10n::tr("Learn more on the website")));
        auto* menu = new QMenu(this);
        for (FeaturePage page : pages_)
            connect(menu->addAction(qs(title(page))), &QAction::triggered, this, [page] { openPage(page); });
        setMenu(menu);
        // The press itself opens the menu in this mode, so this branch needs no handler for
        // clicked.
        setPopupMode(QToolButton::InstantPopup);
    }
}

QFont LookLearnMore::labelFont() const { return Theme::scaledFont(11.5); }

// Text, a gap of 3 and a symbol of 9, the same numbers paintEvent draws with: a text 60 wide gives
// 72. Change both together, or the symbol is cut off or stands away from the edge.
QSize LookLearnMore::sizeHint() const {
    if (pages_.empty()) return {0, 0};
    QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(qs(l10n::tr("Learn more"))) + 3 + 9, metrics.height()};
}

void LookLearnMore::paintEvent(QPaintEvent*) {
    if (pages_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(labelFont());
    painter.setPen(Theme::textSecondary());
    QString text = qs(l10n::tr("Learn more"));
    int textWidth = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QRect(0, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Centred on the height: a button 15 high puts the 9-high symbol 3 from the top.
    QRectF symbol(textWidth + 3, (height() - 9) / 2.0, 9, 9);
    drawSymbol(painter, pages_.size() == 1 ? "arrow.up.right" : "chevron.down", symbol, Theme::textSecondary());
}

// The stretch between the title and the link pushes the link to the trailing end, and the subtitle
// gets a line of its own below, so a long one wraps over the full width.
LookPageHeader::LookPageHeader(const QString& title, const QString& subtitle, std::vector<FeaturePage> learnMore,
                               QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    title_ = new LookText(title, 15, QFont::DemiBold, Theme::textPrimary(), this);
    markAsHeading(title_, title);
    line->addWidget(title_, 0, Qt::AlignBaseline);
    line->addStretch(1);
    learnMore_ = new LookLearnMore(std::move(learnMore), this);
    line->addWidget(learnMore_, 0, Qt::AlignBottom);
    column->addLayout(line);
    subtitle_ = new LookText(subtitle, 12, QFont::Normal, Theme::textSecondary(), this);
    subtitle_->setWordWrap(true);
    column->addWidget(subtitle_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString LookPageHeader::title() const { return title_->text(); }
QString LookPageHeader::subtitle() const { return subtitle_->text(); }

// The checked state is set before the handler is connected, so the first accessible name is set by
// hand, and only after setChecked, since label() reads that state. Later toggles change the words,
// and with them the width, which is why the handler also calls updateGeometry.
LookMoreButton::LookMoreButton(bool isOpen, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(isOpen);
    LookFocus::attach(this, 6);
    setAccessibleName(label());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Clickable::attach(this);
    connect(this, &QAbstractButton::toggled, this, [this] {
        setAccessibleName(label());
        updateGeometry();
        update();
    });
}

QString LookMoreButton::label() const { return qs(l10n::tr(isOpen() ? "Fewer options" : "More options")); }

QFont LookMoreButton::labelFont() const { return Theme::scaledFont(11.5); }

// The width is the label, a gap of 4, the chevron's 9 and 10 of padding on each side; the height
// adds 5 above and below. A label 70 wide and 14 high gives 103 by 24. paintEvent takes the same
// padding off again.
QSize LookMoreButton::sizeHint() const {
    QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(label()) + 4 + 9 + 20, metrics.height() + 10};
}

// The button spans the whole column, but only this centred part counts as the button: at a width
// of 500 and a hint of 103 it starts at 198. It is measured anew on each call, so it follows the
// current label.
QRect LookMoreButton::labelRect() const {
    QSize size = sizeHint();
    return QRect((width() - size.width()) / 2, 0, size.width(), height());
}

// Keeps clicks on the empty stretches beside the label from toggling the button.
bool LookMoreButton::hitButton(const QPoint& pos) const { return labelRect().contains(pos); }

void LookMoreButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect box = labelRect().adjusted(10, 5, -10, -5);
    painter.setFont(labelFont());
    painter.setPen(Theme::textSecondary());
    QString text = label();
    int textWidth = painter.fontMetrics().horizontalAdvance(text);
    painter.drawText(QRect(box.left(), box.top(), textWidth + 1, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    QRectF chevron(box.left() + textWidth + 4, box.center().y() - 4.5, 9, 9);
    painter.save();
    // The origin moves to the chevron's centre first, so the quarter turn spins it in place
    // instead of swinging it round the widget's corner.
    painter.translate(chevron.center());
    if (isOpen()) painter.rotate(-90);
    drawSymbol(painter, "chevron.right", QRectF(-4.5, -4.5, 9, 9), Theme::textSecondary());
    painter.restore();
}

LookPage::LookPage(Header header, bool hasMoreOptions, bool moreOptionsOpen,
                   std::set<SettingsAnchor> anchorsInMoreOptions, QWidget* parent)
    : QScrollArea(parent),
      anchorsInMoreOptions_(std::move(anchorsInMoreOptions)),
      scroll_(new MotionAnimation(0, this)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Tab goes to the rows' controls, and the page scrolls to the one that has the focus; the
    // page itself would be one more stop that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    quietScrollBar(*this);
    auto* ground = new PageGround();
    auto* centre = new QHBoxLayout(ground);
    centre->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(ground);
    column_->setMaximumWidth(kMaxWidth);
    column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column has the only stretch factor, so it takes all the width up to kMaxWidth; beyond
    // that the two side stretches share the rest. A ground 800 wide leaves 120 on each side.
    centre->addStretch(0);
    centre->addWidget(column_, 1);
    centre->addStretch(0);
    rows_ = new QVBoxLayout(column_);
    rows_->setContentsMargins(24, 8, 24, 24);
    rows_->setSpacing(6);
    header_ = new LookPageHeader(header.title, header.subtitle, std::move(header.learnMore), column_);
    header_->setContentsMargins(4, 0, 4, 8);
    rows_->addWidget(header_);
    if (hasMoreOptions) {
        moreButton_ = new LookMoreButton(moreOptionsOpen, column_);
        // The more-options part: a marker in the rows, its own rows following it in the column.
        more_ = new QWidget(column_);
        more_->setFixedHeight(0);
        // Acts only on rows already listed; addMore gives a row added later its visibility itself.
        connect(moreButton_, &QAbstractButton::toggled, this, [this](bool open) {
            for (QWidget* row : moreRowList_) row->setVisible(open);
        });
    }
    rows_->addStretch(1);
    if (moreButton_) {
        // Each insert goes just before the closing stretch, giving header, spacing, button,
        // marker, stretch. The 3 in addRow counts the spacing, button and marker, so an item added
        // here must be counted there too.
        rows_->insertSpacing(rows_->count() - 1, 6);
        rows_->insertWidget(rows_->count() - 1, moreButton_);
        rows_->insertWidget(rows_->count() - 1, more_);
    }
    setWidget(ground);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, Theme::ground());
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // Every step of the animation is rounded to a whole scroll bar position.
    connect(scroll_, &QVariantAnimation::valueChanged, this,
            [this] { verticalScrollBar()->setValue(int(std::lround(scroll_->value()))); });
    FocusInView::keep(this);
}

// The handlers from registerAnchor erase from anchors_ when a row dies. Left to the base class,
// the rows would be deleted after that map is gone, so the content is taken out and deleted here.
// The animation stops first, so no step moves the bar meanwhile.
LookPage::~LookPage() {
    scroll_->stop();
    delete takeWidget();
}

void LookPage::addRow(QWidget* row) {
    // Rows go before the more-options button (or the closing stretch).
    int before = rows_->count() - 1;
    // Steps back over the spacing, button, marker and the more-options rows. With one plain row
    // and two of those the layout holds 8 items: 7 - (3 + 2) = 2, right after the plain row. This
    // holds only while each listed row is still in the layout.
    if (moreButton_) before -= 3 + int(moreRowList_.size());
    rows_->insertWidget(before, row);
    chainFocus();
}

void LookPage::addMore(QWidget* row) {
    // On a page built without the part the row is neither placed nor taken over: it stays the
    // caller's.
    if (!more_) return;
    rows_->insertWidget(rows_->count() - 1, row);
    // Comes after the insert, which gives the row its parent; shown without one, it would open as
    // a window of its own.
    row->setVisible(moreOptionsOpen());
    moreRowList_.push_back(row);
    chainFocus();
}

// Goes through the layout's items from the top and sorts the controls inside each one by position.
// Hidden rows are listed as well, since Qt passes over hidden widgets when Tab moves.
std::vector<QWidget*> LookPage::focusOrder() const {
    std::vector<QWidget*> order;
    // Inside one part, by where the controls stand once laid out: one wholly above another comes
    // first, and side by side the leading one (a part's controls are not always made in that order).
    auto collect = [&order](QWidget* part) {
        std::vector<std::pair<QRect, QWidget*>> found;
        auto add = [&](QWidget* widget) {
            const QRect box(widget->mapTo(part, QPoint(0, 0)), widget->size());
            // Finds the first placed control the new one must precede. With one placed at x 200, y
            // 0 to 20, a control at x 20, y 5 to 15 overlaps it in height and starts further left,
            // so it goes before; one at y 30 goes to the end.
            auto at = std::find_if(found.begin(), found.end(), [&](const auto& placed) {
                const QRect& other = placed.first;
                if (box.bottom() < other.top()) return true;
                return box.top() <= other.bottom() && other.top() <= box.bottom() && box.left() < other.left();
            });
            found.insert(at, {box, widget});
        };
        // A row can be a control itself, as the more-options button is, and findChildren leaves
        // out the widget it is called on.
        if (part->focusPolicy() & Qt::TabFocus) add(part);
        for (QWidget* inner : part->findChildren<QWidget*>())
            if ((inner->focusPolicy() & Qt::TabFocus) && !inner->isWindow()) add(inner);
        for (const auto& [box, widget] : found) order.push_back(widget);
    };
    // Spacings and stretches have no widget and are skipped.
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* part = rows_->itemAt(i)->widget()) collect(part);
    return order;
}

// Links neighbours in pairs: a, b, c becomes (a, b), then (b, c). Starting at 1 makes an empty or
// single-entry order do nothing. Repeating it is harmless, so it runs after each added row, on
// show and before each Tab step.
void LookPage::chainFocus() {
    const std::vector<QWidget*> order = focusOrder();
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

bool LookPage::focusNextPrevChild(bool next) {
    // Parts of a page are made anew while it shows (the health card on every report): their
    // controls join the window's chain at its end until they are put back in their place.
    chainFocus();
    return QScrollArea::focusNextPrevChild(next);
}

void LookPage::showEvent(QShowEvent* event) {
    // Rows may have gained controls since they were added.
    chainFocus();
    QScrollArea::showEvent(event);
}

bool LookPage::moreOptionsOpen() const { return moreButton_ && moreButton_->isOpen(); }

void LookPage::setMoreOptionsOpen(bool open) {
    // A real change emits toggled, which shows or hides the rows; setting the state it already has
    // does nothing.
    if (moreButton_) moreButton_->setChecked(open);
}

// Only ever opens the part: an anchor outside it leaves the state as it is.
void LookPage::openForReveal(SettingsAnchor anchor) {
    if (anchorsInMoreOptions_.count(anchor)) setMoreOptionsOpen(true);
}

// One row per anchor, the latest one winning. When a row is rebuilt, the new one may register
// before the old one dies; the old one's handler then finds another pointer in the map and leaves
// the entry alone. The captured row is only compared, never used, as it is already being
// destroyed. The signal comes last, so a listener can already look the row up.
void LookPage::registerAnchor(SettingsAnchor anchor, QWidget* row) {
    anchors_[anchor] = row;
    connect(row, &QObject::destroyed, this, [this, anchor, row] {
        auto it = anchors_.find(anchor);
        if (it != anchors_.end() && it->second == row) anchors_.erase(it);
    });
    emit anchorRegistered(anchor, row);
}

QWidget* LookPage::anchorRow(SettingsAnchor anchor) const {
    auto it = anchors_.find(anchor);
    return it == anchors_.end() ? nullptr : it->second;
}

bool LookPage::scrollToAnchor(SettingsAnchor anchor, bool animated) {
    QWidget* row = anchorRow(anchor);
    if (!row) return false;
    // The rows may just have been laid out (a more-options part opened for this reveal).
    widget()->adjustSize();
    if (widget()->layout()) widget()->layout()->activate();
    QPoint top = row->mapTo(widget(), QPoint(0, 0));
    // Puts the row's middle on the viewport's middle: top 900, height 40 and a viewport of 500
    // give 900 + 20 - 250 = 670. A row near the top, say at 100, gives -130, which the clamp turns
    // into the bar's minimum.
    int target = top.y() + row->height() / 2 - viewport()->height() / 2;
    QScrollBar* bar = verticalScrollBar();
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (!animated) {
        scroll_->jumpTo(target);
        bar->setValue(target);
        return true;
    }
    // The user may have scrolled since the last reveal, so the motion starts from where the bar
    // stands now, not from the animation's old value.
    scroll_->jumpTo(bar->value());
    scroll_->animateTo(target, lookMotion(lookReduceMotion(this)));
    return true;
}

// Tells of an animated reveal only; moving the bar by hand does not run this animation.
bool LookPage::isScrolling() const { return scroll_->state() == QAbstractAnimation::Running; }

LookColumn::LookColumn(QWidget* parent) : QWidget(parent) {
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(16, 16, 16, 16);
    rows_->setSpacing(6);
    // The closing stretch takes up spare height so the rows stay together at the top; addRow
    // inserts before it.
    rows_->addStretch(1);
}

void LookColumn::addRow(QWidget* row) { rows_->insertWidget(rows_->count() - 1, row); }

void LookColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::ground());
}

}  // namespace corvane

#include "moc_LookPage.cpp"
