/*
 * Paints the model's repositories as a stack of rounded rows, without child widgets. rowRects is
 * the one source of row positions, used for painting and for finding the row under the pointer,
 * and its indexes match those of the model's list. A change in the model leads to refresh, which
 * hides an empty section, asks the layout for a new height and repaints. The model is held by a
 * QPointer, so the methods test it and treat a destroyed model as having no rows.
 */
#include "CorvaneApp/Widgets/Repository/RepositorySectionView.hpp"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "CardMarkup/AgentText.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"

namespace corvane {

namespace {

constexpr std::string_view kSymbol = "point.topleft.down.to.point.bottomright.curvepath";
constexpr int kSymbolSize = 11;

QFont headFont() { return Theme::scaledFont(11.5, QFont::Medium); }
QFont smallFont() { return Theme::scaledFont(10.5, QFont::Normal); }

// One short text after the branch label; the tint colours the dot in front of it, not the text.
struct Counter {
    QString text;
    QColor tint;
};

}  // namespace

RepositorySectionView::RepositorySectionView(RepositoryWidgetModel& model, QWidget* parent)
    : QWidget(parent), model_(&model) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&model, &RepositoryWidgetModel::repositoriesChanged, this, &RepositorySectionView::refresh);
    refresh();
}

int RepositorySectionView::rowHeight() const {
    // The tallest of the two fonts and the symbol sets the height, so all rows are equal: with
    // fonts of 14 and 13 a row is 14 + 12 = 26.
    int text = std::max({QFontMetrics(headFont()).height(), QFontMetrics(smallFont()).height(), kSymbolSize});
    return text + 2 * kInsetY;
}

std::vector<QRect> RepositorySectionView::rowRects() const {
    std::vector<QRect> rects;
    if (!model_) return rects;
    int y = 0;
    for (size_t i = 0; i < model_->repositories().size(); ++i) {
        rects.emplace_back(0, y, width(), rowHeight());
        // With rows of 26 the second one starts at 32 and the third at 64.
        y += rowHeight() + kRowSpacing;
    }
    return rects;
}

QSize RepositorySectionView::sizeHint() const {
    size_t rows = model_ ? model_->repositories().size() : 0;
    // Returning here also keeps rows - 1 below from wrapping round, as size_t has no negative
    // values.
    if (rows == 0) return {0, 0};
    // There is one gap fewer than there are rows: three rows of 26 need 78 + 12 = 90.
    int height = static_cast<int>(rows) * rowHeight() + static_cast<int>(rows - 1) * kRowSpacing;
    return {320, height};
}

void RepositorySectionView::refresh() {
    // An empty list draws nothing, not even an empty stack.
    setVisible(model_ && !model_->repositories().empty());
    // The vertical size policy is Fixed, so the height follows sizeHint, which the layout reads
    // again only after this call.
    updateGeometry();
    update();
}

bool RepositorySectionView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && model_) {
        auto* help = static_cast<QHelpEvent*>(event);
        auto rects = rowRects();
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].contains(help->pos())) {
                // Passing the row's rectangle makes Qt hide the tip once the pointer leaves that
                // row.
                QToolTip::showText(help->globalPos(), qs(shownAgentText(model_->repositories()[i].root.string())), this,
                                   rects[i]);
                return true;
            }
        }
        // The pointer is in a gap between rows, so a tip left from a row must go.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void RepositorySectionView::paintEvent(QPaintEvent*) {
    if (!model_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    auto rects = rowRects();
    for (size_t i = 0; i < rects.size(); ++i) paintRow(painter, rects[i], model_->repositories()[i]);
}

void RepositorySectionView::paintRow(QPainter& painter, const QRect& rect,
                                     const RepositoryWidgetModel::Repository& repository) {
    const GitStatus& status = repository.status;
    // Half a pixel inwards on each side keeps the one-pixel outline, which is centred on its path,
    // inside the row.
    QRectF shape = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::rowStroke(this), 1));
    painter.setBrush(Theme::rowFill(this));
    painter.drawRoundedRect(shape, kCornerRadius, kCornerRadius);

    const QColor tertiary = Theme::textTertiary(this);
    const int centreY = rect.center().y();
    int x = rect.left() + kInsetX;
    // QRect::right() is the last pixel inside, hence the + 1: a row 320 wide from 0 gives 319 + 1
    // - 9 = 311.
    const int right = rect.right() + 1 - kInsetX;

    drawSymbol(painter, kSymbol, QRectF(x, centreY + 0.5 - kSymbolSize / 2.0, kSymbolSize, kSymbolSize), tertiary);
    x += kSymbolSize + kItemSpacing;

    // Draws at the running x and moves x past the text, so the order of the calls below is the
    // order from left to right.
    auto drawText = [&](const QString& text, const QFont& font, const QColor& colour) {
        QFontMetrics metrics(font);
        int w = metrics.horizontalAdvance(text);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(x, rect.top(), w, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += w;
    };

    // A head without a branch, or an operation under way, takes the tint that asks for attention.
    const bool onBranch = status.branch && !status.operation;
    drawText(qs(status.headLabel()), headFont(), onBranch ? Theme::running() : Theme::needs());

    std::vector<Counter> counters;
    // A clean repository gets one plain line without a dot; the upstream counters can still follow
    // it.
    if (status.isClean()) {
        x += kItemSpacing;
        drawText(qs(status.factsLine()), smallFont(), tertiary);
    } else {
        for (const auto& fact : status.facts()) {
            QColor tint = std::holds_alternative<GitStatus::Fact::Conflicts>(fact.value) ? Theme::danger()
                          : std::holds_alternative<GitStatus::Fact::Changed>(fact.value) ? Theme::needs()
                                                                                         : tertiary;
            counters.push_back({qs(fact.text()), tint});
        }
    }
    // A zero count is left out: two ahead and none behind shows only ↑2.
    if (status.hasUpstream) {
        if (status.ahead >= 1) counters.push_back({QStringLiteral("↑%1").arg(status.ahead), Theme::done()});
        if (status.behind >= 1) counters.push_back({QStringLiteral("↓%1").arg(status.behind), Theme::needs()});
    }
    for (const auto& counter : counters) {
        x += kItemSpacing;
        painter.setPen(Qt::NoPen);
        painter.setBrush(counter.tint);
        painter.drawEllipse(QRectF(x, centreY + 0.5 - kDot / 2.0, kDot, kDot));
        x += kDot + kCounterSpacing;
        drawText(counter.text, smallFont(), Theme::textSecondary(this));
    }

    // The folder name takes what is left, cut at its start so its end stays readable.
    x += kMinimumGap;
    QString folder = qs(shownAgentText(repository.root.filename().string()));
    QFontMetrics metrics(smallFont());
    int available = right - x;
    // When the items before it have used up the row, the name is dropped and the rest stays as
    // drawn.
    if (available <= 0) return;
    QString shown = metrics.elidedText(folder, Qt::ElideLeft, available);
    painter.setFont(smallFont());
    painter.setPen(tertiary);
    painter.drawText(QRect(x, rect.top(), available, rect.height()), Qt::AlignRight | Qt::AlignVCenter, shown);
}

}  // namespace corvane

#include "moc_RepositorySectionView.cpp"
