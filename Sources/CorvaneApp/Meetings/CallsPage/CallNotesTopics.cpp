/*
 * Builds the topics block of a call's notes: a head line, introductory paragraphs and one foldable
 * row per topic. The block holds the set of open topics by index from 0, while each row holds its
 * own open flag and reports changes through toggled. A click on a row travels up to the block,
 * which updates its set and emits openChanged; the button for all topics travels down from the
 * block to the rows. Both ways stop where the new state equals the old one, which keeps them from
 * calling each other in a circle. CallNotesTopicsOpen can keep the set beyond the life of the
 * widgets.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesTopics.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallViews/CallsLook.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesCard.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesItem.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesJump.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesTimeChip.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallNotesItemRules.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "MeetingStore/MeetingFiles.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double topicBadgeSide = 20;
// Sets how far the title's baseline lies below the badge's centre; titleTop, heightForWidth and
// paintEvent all place the badge by it.
constexpr double topicBadgeBaselineBelowCentre = 4.5;
constexpr double topicPieceGap = 10;
// Equals badge side plus gap, 20 + 10, so paragraphs and points start under the title and not
// under the badge. Change it together with those two.
constexpr double topicIndent = 30;
constexpr double topicChevronSide = 10;

QColor topicWithAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

// Measuring and painting both get their digits from here, so the width reserved matches the text
// drawn.
QString topicNumber(long long value) { return QString::fromStdString(l10n::tr("%lld", {value})); }

// The topic's toggle: badge, title wrapping under itself, decided badge and chevron, all on the
// title's first baseline.
class TopicToggle final : public QAbstractButton {
public:
    TopicToggle(const CallNotesTopicRules::Row& row, CallNotesTopicRow* owner)
        : QAbstractButton(owner), row_(row), owner_(owner) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFocusPolicy(Qt::TabFocus);
        Clickable::attach(this);
        const QFont font = Theme::scaledFont(13.5, QFont::DemiBold);
        title_ = new CallNotesText(CallNotesStyledText{QString::fromStdString(row.title), {}}, font,
                                   Theme::textPrimary(), 0, this);
        // Lets clicks on the title through to the button beneath it; otherwise the label would
        // receive them itself.
        title_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setText(title_->text());
        setAccessibleName(title_->text());
    }
    CallNotesText* title() const { return title_; }

    // Moves the title down when its first baseline is above the one the badge needs, 10 + 4.5 =
    // 14.5. With a first baseline of 13 the title starts at 1.5; with 18 it starts at 0 and the
    // badge moves down to 3.5 instead.
    double titleTop() const {
        return std::max(0.0, topicBadgeSide / 2 + topicBadgeBaselineBelowCentre - title_->firstBaseline());
    }
    double baseline() const { return titleTop() + title_->firstBaseline(); }
    QFont countFont() const { return Theme::scaledFont(11, QFont::DemiBold); }
    double decidedWidth() const {
        if (!row_.decided) return 0;
        // Symbol 10, gap 3, then the digits; paintEvent draws the number at x + 13 to match.
        return 10 + 3 + equalDigitsWidth(countFont(), topicNumber(static_cast<long long>(row_.decided)));
    }
    // Room kept free at the right of the title. With a decided badge 20 wide and a chevron it is
    // 10 + 20 + 10 + 10 = 50, which leaves a title 220 wide in a toggle of 300. paintEvent steps
    // back from the right edge by the same amounts, so the two must change together.
    double trailing() const {
        double width = 0;
        if (row_.decided) width += topicPieceGap + decidedWidth();
        if (!row_.points.empty()) width += topicPieceGap + topicChevronSide;
        return width;
    }
    int titleWidth(int width) const {
        return std::max(1, static_cast<int>(width - topicBadgeSide - topicPieceGap - trailing()));
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const double bottom = titleTop() + title_->heightForWidth(titleWidth(width));
        // The badge can reach lower than a one-line title, so the lower of the two edges counts.
        // At baseline 14.5 the badge ends at 20.
        return static_cast<int>(
            std::ceil(std::max(bottom, baseline() - topicBadgeBaselineBelowCentre + topicBadgeSide / 2)));
    }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Uses the same titleWidth as heightForWidth, so the title wraps here as it was measured.
        const int width = titleWidth(this->width());
        title_->setGeometry(static_cast<int>(topicBadgeSide + topicPieceGap), static_cast<int>(std::lround(titleTop())),
                            width, title_->heightForWidth(width));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double base = baseline();
        const QRectF badge(0, base - topicBadgeBaselineBelowCentre - topicBadgeSide / 2, topicBadgeSide,
                           topicBadgeSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(topicWithAlpha(CallsLook::topics(), 0.14));
        painter.drawEllipse(badge);
        const QFont badgeFont = Theme::scaledFont(11, QFont::Bold);
        const QString shownNumber = topicNumber(row_.number);
        painter.setPen(CallsLook::topics());
        const double numberWidth = equalDigitsWidth(badgeFont, shownNumber);
        const QFontMetricsF badgeMetrics(badgeFont);
        drawEqualDigits(painter, badgeFont,
                        QPointF(badge.center().x() - numberWidth / 2,
                                badge.center().y() + (badgeMetrics.ascent() - badgeMetrics.descent()) / 2),
                        shownNumber);
        // Pieces are laid from the right edge inwards, chevron first, so the decided badge moves
        // to the edge when a topic has no points.
        double x = width();
        if (!row_.points.empty()) {
            x -= topicChevronSide;
            const QRectF square(x, base - 4 - topicChevronSide / 2, topicChevronSide, topicChevronSide);
            painter.save();
            // Moves the origin to the chevron's centre and back, so it turns in place; a quarter
            // turn makes it point down. The save and restore keep the turn off what is drawn next.
            painter.translate(square.center());
            painter.rotate(owner_->chevronTurn());
            painter.translate(-square.center());
            drawSymbol(painter, "chevron.right", square, Theme::textTertiary());
            painter.restore();
            x -= topicPieceGap;
        }
        if (row_.decided) {
            x -= decidedWidth();
            drawSymbol(painter, "checkmark.seal.fill", QRectF(x, base - 4 - 5, 10, 10), CallsLook::decisions());
            painter.setPen(CallsLook::decisions());
            drawEqualDigits(painter, countFont(), QPointF(x + 13, base),
                            topicNumber(static_cast<long long>(row_.decided)));
        }
        if (hasFocus()) {
            painter.setPen(QPen(Theme::running(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }

private:
    // Held by reference, so it must be the owner's own row and not a temporary.
    const CallNotesTopicRules::Row& row_;
    CallNotesTopicRow* owner_;
    CallNotesText* title_;
};

// The head line of the block: the card head, room, and "Open all" or "Fold all".
class TopicsHeadLine final : public QWidget {
public:
    TopicsHeadLine(CallNotesCardHead* head, QAbstractButton* openAll, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(head, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // The button is null for a block with fewer than two topics; the stretch before it pushes
        // it to the right edge.
        if (openAll) row->addWidget(openAll, 0, Qt::AlignVCenter);
    }
};

// A text button without border or fill.
class PlainTextButton final : public QAbstractButton {
public:
    explicit PlainTextButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::TabFocus);
        Clickable::attach(this);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(Theme::scaledFont(11.5, QFont::Medium));
        // The 4 extra pixels leave about 2 on either side of the centred text.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 4)),
                static_cast<int>(std::ceil(metrics.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(Theme::scaledFont(11.5, QFont::Medium));
        painter.setPen(Theme::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(Theme::running(), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
};

// The header line: the toggle takes the room the time leaves; the chip's text stands on the
// title's first baseline, at the trailing edge.
class TopicHeader final : public QWidget {
public:
    // The time widget is either the chip itself or a jump wrapped around it. Both time and chip
    // are null when the topic has no time; with a time, both must be given, as place reads the
    // chip's baseline.
    TopicHeader(TopicToggle* toggle, QWidget* time, CallNotesTimeChip* chip, QWidget* parent)
        : QWidget(parent), toggle_(toggle), time_(time), chip_(chip) {
        toggle_->setParent(this);
        if (time_) time_->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, heightForWidth(300)}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int timeWidth() const { return time_ ? time_->sizeHint().width() : 0; }
    // Measures and, when apply is set, also places the children. One method does both, so the
    // height reported and the layout made cannot drift apart.
    int place(int width, bool apply) const {
        // With a row of 300 and a time 58 wide, the toggle gets 300 - 58 - 10 = 232. The lower
        // limit of 1 keeps the width positive in a very narrow row.
        const int toggleWidth = std::max(1, width - (time_ ? timeWidth() + static_cast<int>(topicPieceGap) : 0));
        const int toggleHeight = toggle_->heightForWidth(toggleWidth);
        int height = toggleHeight;
        int timeTop = 0;
        if (time_) {
            // Lowers the time until its text meets the title's baseline: 18 against 14 puts it at
            // 4. It is never moved above the row's top, even if the chip's baseline is the lower
            // one.
            timeTop = std::max(0, static_cast<int>(std::lround(toggle_->baseline() - chip_->baseline())));
            height = std::max(height, timeTop + time_->sizeHint().height());
        }
        if (apply) {
            toggle_->setGeometry(0, 0, toggleWidth, toggleHeight);
            // A jump reaches past its chip: its right end goes that far past the row.
            const int reach = time_ && time_ != chip_ ? CallNotesJump::reach : 0;
            if (time_)
                time_->setGeometry(width - timeWidth() + reach, timeTop, timeWidth(), time_->sizeHint().height());
        }
        return height;
    }

    TopicToggle* toggle_;
    QWidget* time_;
    CallNotesTimeChip* chip_;
};

}  // namespace

// MARK: open topics

CallNotesTopicsOpen& CallNotesTopicsOpen::of(QObject* library) {
    static const char* name = "corvane-topics-open";
    if (auto* kept = library->findChild<CallNotesTopicsOpen*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return *kept;
    auto* kept = new CallNotesTopicsOpen(library);
    // The next lookup searches by this name; without it, each call would add another keeper and
    // the stored set would be lost.
    kept->setObjectName(QLatin1String(name));
    return *kept;
}

// Remembers a single call. After storing {0, 2} for one call and {1} for another, asking for the
// first gives an empty set, so its topics start folded.
std::set<size_t> CallNotesTopicsOpen::open(const std::string& call) {
    return call == call_ ? open_ : std::set<size_t>{};
}

void CallNotesTopicsOpen::set(const std::string& call, std::set<size_t> open) {
    call_ = call;
    open_ = std::move(open);
}

// MARK: topic row

CallNotesTopicRow::CallNotesTopicRow(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call,
                                     MeetingPage::Section section, long long place, bool open, QWidget* parent)
    : CallNotesColumn(parent),
      library_(library),
      call_(std::move(call)),
      row_(CallNotesTopicRules::row(section, place)),
      open_(open) {
    setPadding(9, 0, 9);
    // Starts the chevron at its final angle, so a row built open does not animate.
    turn_.jumpTo(open ? 90 : 0);
    connect(&turn_, &QVariantAnimation::valueChanged, this, [this] {
        if (toggle_) toggle_->update();
    });
    auto* toggle = new TopicToggle(row_, this);
    toggle_ = toggle;
    connect(toggle_, &QAbstractButton::clicked, this, &CallNotesTopicRow::toggle);
    QWidget* time = nullptr;
    if (row_.at) {
        // The start time comes from the call's record. Without a call the chip is built with no
        // start and stays a plain label, as there is nothing to jump to.
        const auto start = call_ ? std::optional<Date>(call_->record.startedAt) : std::nullopt;
        chip_ = new CallNotesTimeChip(CallNotesTopicRules::time(*row_.at, start), this);
        time = call_ ? static_cast<QWidget*>(new CallNotesJump(library_, *call_, *row_.at, chip_, false, this))
                     : static_cast<QWidget*>(chip_);
    }
    auto* header = new TopicHeader(toggle, time, chip_, this);
    addRow({header, 0, 4});
    toggle_->setAccessibleDescription(
        QString::fromStdString(CallNotesTopicRules::toggleHint(open_, !row_.points.empty())));
    for (const auto& paragraph : row_.paragraphs) {
        const QFont font = Theme::scaledFont(13);
        auto* text =
            new CallNotesText(CallNotesItem::inlineText(paragraph, font), font, Theme::textSecondary(), 3, this);
        text->setAccessibleName(text->text());
        addRow({text, 0, 4, topicIndent});
    }
    // The points are built even for a folded topic and merely hidden, so opening it just shows the
    // box.
    auto* box = new CallNotesColumn(this);
    box->setPadding(2, 0, 0);
    for (const auto& item : row_.points) {
        QWidget* view = point(item);
        const bool jumps = call_ && item.at;
        box->addRow({view, 0, 0, 0, jumps ? static_cast<double>(CallNotesJump::reach) : 0.0});
        points_.push_back(view);
    }
    pointsBox_ = box;
    addRow({box, 0, 0, topicIndent});
    pointsBox_->setVisible(open_ && !row_.points.empty());
}

QWidget* CallNotesTopicRow::point(const MeetingPage::Block::Item& item) {
    const auto shown = CallNotesTopicRules::point(item.text);
    std::optional<std::string> said;
    // A point needs both a call and its own time to show when it was said; the same test decides
    // below whether it is wrapped in a jump.
    if (call_ && item.at) said = CallNotesItemRules::said(*item.at, call_->record.startedAt);
    auto* view = new CallNotesItem(shown.text, std::nullopt, std::nullopt, said, CallsLook::topics(), false, {},
                                   std::nullopt, shown.decided, this);
    if (call_ && item.at) return new CallNotesJump(library_, *call_, *item.at, view, false, this);
    return view;
}

void CallNotesTopicRow::setOpen(bool open) {
    // Stops a repeated state from restarting the animation and from emitting toggled again.
    if (open == open_) return;
    open_ = open;
    turn_.animateTo(open ? 90 : 0, MotionEffect::pointer());
    toggle_->setAccessibleDescription(
        QString::fromStdString(CallNotesTopicRules::toggleHint(open_, !row_.points.empty())));
    pointsBox_->setVisible(open_ && !row_.points.empty());
    updateGeometry();
    // Lays the column out at once, since showing or hiding the points need not change this
    // widget's size by itself. The event is null, so the column's handler must not read it.
    resizeEvent(nullptr);
    // Sent last, so that listeners find the row already in its new state.
    emit toggled(open_);
}

void CallNotesTopicRow::toggle() { setOpen(!open_); }

// MARK: topics block

CallNotesTopics::CallNotesTopics(CallNotesLibrary* library, std::optional<CallNotesLibrary::Call> call,
                                 MeetingPage::Section head, std::vector<MeetingPage::Section> topics,
                                 std::set<size_t> open, QWidget* parent)
    : CallNotesColumn(parent), open_(std::move(open)), count_(topics.size()) {
    setPadding(12, 14, 8);
    setHairlineAlpha(0.05);
    const CallNotesCardLook look{std::optional<std::string>(std::string(MeetingFiles::topicsHeading))};
    head_ = new CallNotesCardHead(head.heading.value_or(std::string(MeetingFiles::topicsHeading)), count_, look, this);
    // With a single topic the row's own toggle is enough, so openAll_ is used only from two topics
    // up.
    if (count_ >= 2) {
        openAll_ = new PlainTextButton(this);
        connect(openAll_, &QAbstractButton::clicked, this,
                [this] { setOpen(CallNotesTopicRules::afterOpenAll(open_, count_)); });
    }
    addRow({new TopicsHeadLine(head_, openAll_, this), 0, 4});
    for (const auto& line : head.lines) {
        const auto* paragraph = line.block.as<MeetingPage::Block::Paragraph>();
        // Only paragraphs of the head section are shown here; its other kinds of block are
        // skipped.
        if (!paragraph) continue;
        const QFont font = Theme::scaledFont(13.5);
        auto* text =
            new CallNotesText(CallNotesItem::inlineText(paragraph->text, font), font, CallsLook::noteText(), 0, this);
        text->setAccessibleName(text->text());
        addRow({text, 4, 4});
    }
    for (size_t i = 0; i < topics.size(); ++i) {
        // The number shown counts from 1 while the set counts from 0: the topic in badge 3 is
        // index 2.
        auto* row =
            new CallNotesTopicRow(library, call, topics[i], static_cast<long long>(i + 1), open_.contains(i), this);
        connect(row, &CallNotesTopicRow::toggled, this, [this, i](bool isOpen) {
            // Works on a copy to find out whether anything changes. With {0} open, opening index 2
            // gives {0, 2}, which is stored and announced. During setOpen the set already holds
            // the new state, so the copy comes out equal and the row's signal ends here.
            auto open = open_;
            if (isOpen) {
                open.insert(i);
            } else {
                open.erase(i);
            }
            if (open == open_) return;
            open_ = std::move(open);
            refresh();
            emit openChanged(open_);
        });
        rows_.push_back(row);
        CallNotesColumn::Row placed{row};
        placed.hairline = i > 0;
        addRow(placed);
    }
    refresh();
}

void CallNotesTopics::setOpen(std::set<size_t> open) {
    if (open == open_) return;
    // Must be stored before the rows are changed. Their toggled signals then find nothing new, and
    // listeners get one openChanged for the whole change instead of one per row.
    open_ = std::move(open);
    for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->setOpen(open_.contains(i));
    refresh();
    emit openChanged(open_);
}

void CallNotesTopics::refresh() {
    if (openAll_)
        if (const auto title = CallNotesTopicRules::openAllTitle(open_, count_)) {
            openAll_->setText(QString::fromStdString(*title));
            openAll_->setAccessibleName(openAll_->text());
            // The new title may be wider or narrower, so the head line has to ask for the button's
            // size again.
            openAll_->updateGeometry();
        }
    updateGeometry();
    resizeEvent(nullptr);
}

void CallNotesTopics::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the column paints, because a widget can have
        // only one active painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Moved in by half a pixel so that the 1-pixel outline falls on whole pixels and is not
        // cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 14, 14);
        painter.fillPath(shape, topicWithAlpha(QColor(255, 255, 255), 0.03));
        painter.setPen(QPen(topicWithAlpha(QColor(255, 255, 255), 0.05), 1));
        painter.drawPath(shape);
    }
    CallNotesColumn::paintEvent(event);
}

}  // namespace corvane

#include "moc_CallNotesTopics.cpp"
