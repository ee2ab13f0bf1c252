#include "CorvaneApp/Widgets/Agents/UsageLineView.hpp"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Usage/UsageReadout.hpp"

namespace corvane {

namespace {

bool isSpent(const RateLimitWindow& window, Date now) { return window.resetsAt && *window.resetsAt <= now; }

}  // namespace

UsageLineView::UsageLineView(QWidget* parent) : QWidget(parent), now_(Date::now()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tick_.setInterval(60'000);
    connect(&tick_, &QTimer::timeout, this, [this] { setNow(Date::now()); });
    tick_.start();
    rebuild();
}

void UsageLineView::setUsage(const std::optional<UsageSnapshot>& usage) {
    if (usage == usage_) return;
    usage_ = usage;
    rebuild();
}

void UsageLineView::setNow(Date now) {
    now_ = now;
    rebuild();
}

void UsageLineView::showEvent(QShowEvent*) { rebuild(); }

void UsageLineView::rebuild() {
    pieces_.clear();
    gapsBefore_.clear();
    auto freshness = UsageReadout::freshness(usage_ ? std::optional<Date>(usage_->capturedAt) : std::nullopt, now_);
    const auto* oldReading = std::get_if<UsageReadout::Freshness::Old>(&freshness.value);
    const bool shows = !std::holds_alternative<UsageReadout::Freshness::None>(freshness.value);
    old_ = oldReading != nullptr;
    const QColor tertiary = Theme::textTertiary(this);

    auto add = [&](Piece piece, int gap) {
        if (piece.symbol.empty())
            piece.width = piece.equalDigits ? static_cast<int>(std::ceil(equalDigitsWidth(piece.font, qs(piece.text))))
                                            : QFontMetrics(piece.font).horizontalAdvance(qs(piece.text));
        gapsBefore_.push_back(pieces_.empty() ? 0 : gap);
        pieces_.push_back(std::move(piece));
    };
    std::optional<int64_t> spokenFive, spokenWeek;
    if (shows) {
        if (old_)
            add({"arrow.clockwise", {}, QFont(), tertiary, 9}, 0);
        else
            add({"sparkle", {}, QFont(), Theme::claudeCoral(this), 8}, 0);
        auto pair = [&](const char* label, const RateLimitWindow& window, std::optional<int64_t>& spoken) {
            add({{}, label, Theme::scaledFont(10, QFont::Medium), tertiary}, kSpacing);
            const bool spent = isSpent(window, now_);
            const auto rounded = static_cast<int64_t>(std::round(window.usedPercentage));
            QColor colour = spent || old_                ? tertiary
                            : window.usedPercentage < 70 ? Theme::textPrimary(this)
                            : window.usedPercentage < 90 ? Theme::needs()
                                                         : Theme::danger();
            add({{},
                 spent ? "\u2014" : std::to_string(rounded) + "%",
                 Theme::scaledFont(11, QFont::Bold),
                 colour,
                 0,
                 true},
                kPairSpacing);
            if (!spent) spoken = rounded;
        };
        if (usage_->fiveHour) pair("5h", *usage_->fiveHour, spokenFive);
        if (usage_->fiveHour && usage_->sevenDay)
            add({{}, "\u00B7", Theme::scaledFont(10, QFont::Normal), tertiary}, kSpacing);
        if (usage_->sevenDay) pair("7d", *usage_->sevenDay, spokenWeek);
        if (old_) add({{}, oldReading->phrase, Theme::scaledFont(10, QFont::Medium), tertiary}, kSpacing);
    }
    setVisible(shows);
    setToolTip(!shows ? QString()
               : old_ ? qs(UsageReadout::oldHelp(oldReading->phrase))
                      : qs(UsageReadout::currentHelp()));
    setAccessibleName(
        shows ? qs(UsageReadout::spoken(spokenFive, spokenWeek,
                                        old_ ? std::optional<std::string>(oldReading->phrase) : std::nullopt))
              : QString());
    // The pointing hand only over an old reading, which is a button.
    if (old_ && !clickable_) clickable_ = Clickable::attach(this);
    if (!old_ && clickable_) {
        delete clickable_;
        clickable_ = nullptr;
    }
    updateGeometry();
    adjustSize();
    update();
}

QSize UsageLineView::sizeHint() const {
    if (pieces_.empty()) return {0, 0};
    int width = 0;
    int height = 0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        width += gapsBefore_[i] + pieces_[i].width;
        height =
            std::max(height, pieces_[i].symbol.empty() ? QFontMetrics(pieces_[i].font).height() : pieces_[i].width);
    }
    return {width, height};
}

void UsageLineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int x = 0;
    const double centre = height() / 2.0;
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& piece = pieces_[i];
        x += gapsBefore_[i];
        if (!piece.symbol.empty()) {
            drawSymbol(painter, piece.symbol, QRectF(x, centre - piece.width / 2.0, piece.width, piece.width),
                       piece.colour);
        } else {
            painter.setFont(piece.font);
            painter.setPen(piece.colour);
            if (piece.equalDigits) {
                const QFontMetrics metrics(piece.font);
                const double baseline = (height() - metrics.height()) / 2.0 + metrics.ascent();
                drawEqualDigits(painter, piece.font, QPointF(x, baseline), qs(piece.text));
            } else {
                painter.drawText(QRect(x, 0, piece.width, height()), Qt::AlignLeft | Qt::AlignVCenter, qs(piece.text));
            }
        }
        x += piece.width;
    }
}

void UsageLineView::mouseReleaseEvent(QMouseEvent* event) {
    if (old_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openTerminalRequested();
    QWidget::mouseReleaseEvent(event);
}

}  // namespace corvane

#include "moc_UsageLineView.cpp"
