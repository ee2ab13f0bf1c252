/*
 * Draws the health card from a graded health value given once at construction: a headline, one
 * line per row, and a footer with the copy button. The view decides nothing about the grades; it
 * asks the health value for its faults and summary and paints each row by severity. Clicks leave
 * through the two callbacks, onOpen with the row's remedy and onCopy without arguments, and either
 * may be empty. After copying, the owner calls showCopied() to reveal the status that was built
 * hidden.
 */
#include "CorvaneApp/Settings/Pages/General/Support/DiagnosticsHealthView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "CorvaneApp/Settings/Look/LookControls.hpp"
#include "CorvaneApp/Settings/Look/LookFocus.hpp"
#include "CorvaneApp/Settings/Look/LookLabels.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double kTextSize = 11.5;
constexpr int kDot = 8;
constexpr int kGap = 9;
constexpr int kChevron = 9;  // fixed, whatever the text scale

// A symbol and a semibold 12.5 line in one colour.
class Headline final : public QWidget {
public:
    // The text doubles as the accessible name, which DiagnosticsHealthView::headline() reads back.
    Headline(QString text, std::string symbol, QColor colour, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), symbol_(std::move(symbol)), colour_(colour) {
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The symbol takes a square as wide as the line is high, then a gap of 5; with a height of
        // 16 the text starts at 21. paintEvent() uses the same two numbers, so change them
        // together. The last pixel is spare room for rounding.
        return {metrics.height() + 5 + metrics.horizontalAdvance(text_) + 1, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont font = this->font();
        const QFontMetrics metrics(font);
        const int symbol = metrics.height();
        drawSymbol(painter, symbol_, QRectF(0, 1, symbol - 2, symbol - 2), colour_);
        painter.setFont(font);
        painter.setPen(colour_);
        painter.drawText(QRect(symbol + 5, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QFont font() const { return Theme::scaledFont(12.5, QFont::DemiBold); }

    QString text_;
    std::string symbol_;
    QColor colour_;
};

class Separator final : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::rowStroke()); }
};

}  // namespace

DiagnosticsHealthRow::DiagnosticsHealthRow(DiagnosticsHealth::Row row, QWidget* parent)
    : QAbstractButton(parent), row_(std::move(row)) {
    setAccessibleName(qs(row_.title));
    setAccessibleDescription(qs(row_.detail));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (row_.remedy) {
        setToolTip(qs(l10n::tr("Opens where this is fixed")));
        setCursor(Qt::PointingHandCursor);
        LookFocus::attach(this, 6);
    } else {
        setEnabled(true);
        setFocusPolicy(Qt::NoFocus);
    }
}

QSize DiagnosticsHealthRow::sizeHint() const {
    const QFontMetrics metrics(Theme::scaledFont(kTextSize));
    // Adds up what paintEvent() lays out from left to right: dot 8, gap 9, title, 8 between title
    // and detail, detail. A remedy adds 9 + 9 for the gap and the chevron. The two methods must
    // keep the same sums, or the detail is cut at the preferred width.
    int width =
        kDot + kGap + metrics.horizontalAdvance(qs(row_.title)) + 8 + metrics.horizontalAdvance(qs(row_.detail));
    if (row_.remedy) width += kGap + kChevron;
    return {width, 6 + metrics.height() + 6};
}

// A minimum width of zero lets a narrow card squeeze the row below its texts; the detail is then
// elided while the height stays that of the hint.
QSize DiagnosticsHealthRow::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool DiagnosticsHealthRow::hitButton(const QPoint& pos) const {
    // Only a row with a remedy does anything, anywhere on its line.
    return row_.remedy.has_value() && rect().contains(pos);
}

void DiagnosticsHealthRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::scaledFont(kTextSize);
    const QFontMetrics metrics(font);
    const double middle = height() / 2.0;

    // The dot is centred on the line by half its size: in a row 26 high it spans 9 to 17.
    const QRectF dot(0, middle - kDot / 2.0, kDot, kDot);
    switch (row_.severity) {
        case DiagnosticsHealth::Severity::fact:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::on());
            painter.drawEllipse(dot);
            break;
        case DiagnosticsHealth::Severity::fault:
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::needs());
            painter.drawEllipse(dot);
            break;
        case DiagnosticsHealth::Severity::unknown:
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Theme::textTertiary(), 1.2));
            // A ring rather than a disc. The pen is 1.2 wide and straddles its path, so the path
            // is pulled in by half of that on each side: 6.8 plus 1.2 gives the same 8 as the
            // filled dots.
            painter.drawEllipse(dot.adjusted(0.6, 0.6, -0.6, -0.6));
            break;
    }

    // The right edge left for the detail. With a chevron it moves in by 18, so in a row 200 wide
    // the detail ends at 182.
    int right = width();
    if (row_.remedy) {
        drawSymbol(painter, "chevron.right", QRectF(right - kChevron, middle - kChevron / 2.0, kChevron, kChevron),
                   Theme::textTertiary());
        right -= kChevron + kGap;
    }
    painter.setFont(font);
    const int titleLeft = kDot + kGap;
    const int titleWidth = metrics.horizontalAdvance(qs(row_.title));
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRect(titleLeft, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, qs(row_.title));
    const int detailLeft = titleLeft + titleWidth + 8;
    painter.setPen(row_.severity == DiagnosticsHealth::Severity::fault ? Theme::needs() : Theme::textSecondary());
    // A long title can push detailLeft past the right edge; the width is then held at zero instead
    // of going negative. Eliding in the middle keeps the beginning and the end of the detail
    // readable.
    painter.drawText(QRect(detailLeft, 0, std::max(0, right - detailLeft), height()), Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(qs(row_.detail), Qt::ElideMiddle, std::max(0, right - detailLeft)));
}

DiagnosticsHealthView::DiagnosticsHealthView(DiagnosticsHealth health, std::optional<QString> summary,
                                             std::function<void()> onCopy, OnOpen onOpen, QWidget* parent)
    : QWidget(parent), health_(std::move(health)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    const auto faults = health_.faults();
    QString secondLine;
    if (health_.isHealthy()) {
        header->addWidget(new Headline(qs(l10n::tr("Nothing to report")), "checkmark.circle.fill", Theme::on(), this));
        secondLine = qs(health_.healthySummary());
    } else {
        // The count goes in twice: as the number that picks singular or plural, and as the
        // argument for %lld.
        const auto count = static_cast<long long>(faults.size());
        const QString text =
            qs(l10n::trPlural("One thing needs attention", "%lld things need attention", count, {count}));
        header->addWidget(new Headline(text, "exclamationmark.triangle.fill", Theme::needs(), this));
        secondLine = qs(l10n::tr("Everything else checked out."));
    }
    auto* second = new LookText(secondLine, kTextSize, QFont::Normal, Theme::textSecondary(), this);
    second->setWordWrap(true);
    header->addWidget(second);
    column->addLayout(header);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    bool first = true;
    for (const auto& row : health_.rows) {
        // The separator goes before each row but the first, so none stands above the first row or
        // below the last.
        if (!first) rows->addWidget(new Separator(this));
        first = false;
        auto* line = new DiagnosticsHealthRow(row, this);
        if (row.remedy) {
            // The handler keeps its own copy of the remedy and of onOpen, so it depends neither on
            // the loop's row nor on the constructor's arguments. A row without a remedy gets no
            // handler, in line with hitButton(), which refuses its clicks.
            const auto remedy = *row.remedy;
            connect(line, &QAbstractButton::clicked, this, [onOpen, remedy] {
                if (onOpen) onOpen(remedy);
            });
        }
        rows->addWidget(line);
    }
    column->addLayout(rows);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    if (summary) {
        auto* words = new LookText(*summary, 10.5, QFont::Normal, Theme::textTertiary(), this);
        footer->addWidget(words);
    }
    footer->addStretch(1);
    copied_ = new LookStatus(true, qs(l10n::tr("Copied")), this);
    copied_->setAccessibleName(qs(l10n::tr("Copied")));
    copied_->hide();
    footer->addWidget(copied_, 0, Qt::AlignVCenter);
    copy_ = new LookButton(qs(l10n::tr("Copy a report for support")), {}, this);
    copy_->setAccessibleName(copy_->text());
    connect(copy_, &QAbstractButton::clicked, this, [onCopy] {
        if (onCopy) onCopy();
    });
    footer->addWidget(copy_);
    column->addLayout(footer);
}

void DiagnosticsHealthView::showCopied() { copied_->show(); }

QString DiagnosticsHealthView::headline() const {
    // Headline has no Q_OBJECT, so findChildren() can't select it by type; the children are walked
    // as plain widgets and tested with dynamic_cast.
    for (auto* child : findChildren<QWidget*>())
        if (dynamic_cast<Headline*>(child)) return child->accessibleName();
    return {};
}

}  // namespace corvane

#include "moc_DiagnosticsHealthView.cpp"
