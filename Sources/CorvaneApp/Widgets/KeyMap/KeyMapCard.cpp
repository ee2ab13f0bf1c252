/*
 * Shows the tips as a card of rows, each with a symbol, a title of up to two lines, a key cap or
 * hint at the right and, if a close handler is given, a close button. KeyMapRow::rows() picks the
 * tips, and the card wraps each in a TipRow. Height depends on width, because the title wraps: the
 * card asks each row for its height, adds one pixel per divider, and lays the rows out by the same
 * sums. Measuring and painting share the same width helpers, so a change to one part of a row's
 * layout must reach both.
 */
#include "CorvaneApp/Widgets/KeyMap/KeyMapCard.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

constexpr int kPaddingX = 10;
constexpr int kPaddingY = 5;
constexpr int kSpacing = 9;
constexpr int kSymbolFrame = 20;
constexpr int kSymbolSize = 12;
// The least gap between title and trailing part; it is only counted in titleWidth(), not drawn.
constexpr int kMinimumSpacer = 4;
constexpr int kCapPadding = 8;
constexpr int kCapHeight = 20;
constexpr int kCloseFrame = 18;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont titleFont() { return Theme::scaledFont(12, QFont::Normal); }
QFont trailingFont() { return Theme::scaledFont(10, QFont::DemiBold); }

class TipRow final : public QWidget {
public:
    TipRow(KeyMapRow row, const std::function<void(const std::string&)>& onClose, QWidget* parent)
        : QWidget(parent), row_(std::move(row)) {
        setAccessibleName(row_.title + QStringLiteral(", ") + trailingText());
        // An empty handler means the row can't be dismissed: close_ stays null, and the measuring
        // and painting below leave no room for it.
        if (onClose) {
            PlainButton::Look look;
            look.font = Theme::font(9, QFont::Bold);
            look.tone = TextTone::tertiary;
            look.symbol = "xmark";
            look.symbolSize = 9;
            look.width = kCloseFrame;
            look.height = kCloseFrame;
            close_ = new PlainButton(QString(), look, this);
            const QString help = qs(l10n::tr("Don't show this again"));
            close_->setToolTip(help);
            close_->setAccessibleName(help);
            close_->setObjectName(QStringLiteral("close-") + qs(row_.id));
            // The handler and id are copied into the connection, since the onClose reference is
            // only good during construction.
            connect(close_, &QAbstractButton::clicked, this, [onClose, id = row_.id] { onClose(id); });
        }
    }

    QString trailingText() const {
        // Hints are shown in capitals while caps keep their spelling. Width, drawing and the
        // spoken name all use this text.
        return row_.trailingKind == KeyMapRow::TrailingKind::hint ? row_.trailing.toUpper() : row_.trailing;
    }
    double trailingWidth() const {
        const double text = QFontMetricsF(trailingFont()).horizontalAdvance(trailingText());
        // A text 20.3 wide takes 21 as a hint, and 21 + 16 = 37 as a cap with its padding on both
        // sides.
        return row_.trailingKind == KeyMapRow::TrailingKind::cap ? std::ceil(text) + 2 * kCapPadding : std::ceil(text);
    }
    double titleWidth(int width) const {
        // symbol, title, spacer, trailing part and close button, the stack's spacing between each.
        double used = 2 * kPaddingX + kSymbolFrame + kSpacing + kSpacing + kMinimumSpacer + kSpacing + trailingWidth();
        if (close_) used += kSpacing + kCloseFrame;
        // Example: at width 300 with a trailing part of 37 and a close button, 108 + 27 = 135 is
        // used and 165 is left. The floor of 1 keeps the width positive in a very narrow row.
        return std::max(1.0, width - used);
    }
    int heightFor(int width) const {
        const auto lines = wrappedLines(titleFont(), row_.title, titleWidth(width), 2);
        const double text = lines.size() * QFontMetricsF(titleFont()).lineSpacing();
        // The tallest part decides. Two title lines of 15 give 30, plus padding 40; a single one
        // falls back to the 20 of the symbol and cap, giving 30 before the row minimum applies.
        const double content = std::max({double(kSymbolFrame), text, double(kCapHeight)});
        return std::max(KeyMapCard::kRowMinimumHeight, int(std::ceil(content)) + 2 * kPaddingY);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (close_)
            close_->setGeometry(width() - kPaddingX - kCloseFrame, (height() - kCloseFrame) / 2, kCloseFrame,
                                kCloseFrame);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double midY = height() / 2.0;
        const QRectF frame(kPaddingX, midY - kSymbolFrame / 2.0, kSymbolFrame, kSymbolFrame);
        drawSymbol(painter, row_.symbol,
                   QRectF(frame.center().x() - kSymbolSize / 2.0, midY - kSymbolSize / 2.0, kSymbolSize, kSymbolSize),
                   Theme::textSecondary(this));

        const QFont font = titleFont();
        // Wrapped with the same font, width and line limit as in heightFor(), otherwise the text
        // could outgrow the row.
        const auto lines = wrappedLines(font, row_.title, titleWidth(width()), 2);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        // Centres the block of lines: in a row 40 high, two lines of 15 start at 20 - 15 = 5.
        double y = midY - lines.size() * lineHeight / 2;
        const double titleX = frame.right() + kSpacing;
        painter.setFont(font);
        painter.setPen(Theme::textPrimary(this));
        for (const auto& line : lines) {
            painter.drawText(QRectF(titleX, y, titleWidth(width()), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            y += lineHeight;
        }

        double right = width() - kPaddingX;
        // Moves the trailing part left by 27 to clear the close button, the same amount
        // titleWidth() takes off.
        if (close_) right -= kCloseFrame + kSpacing;
        const QRectF trailing(right - trailingWidth(), midY - kCapHeight / 2.0, trailingWidth(), kCapHeight);
        painter.setFont(trailingFont());
        if (row_.trailingKind == KeyMapRow::TrailingKind::cap) {
            painter.setPen(QPen(whiteAt(0.14), 1));
            painter.setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the one-pixel outline inside the rectangle and on whole
            // pixels.
            const QRectF capsule = trailing.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
            painter.setPen(Theme::textSecondary(this));
        } else {
            painter.setPen(Theme::textTertiary(this));
        }
        painter.drawText(trailing, Qt::AlignCenter, trailingText());
    }

private:
    KeyMapRow row_;
    PlainButton* close_ = nullptr;
};

}  // namespace

// A missing key leaves its row out, while the tray row is added last in any case, so the result is
// never empty. The ids are what the close handler receives.
std::vector<KeyMapRow> KeyMapRow::rows(const std::optional<QString>& dictation,
                                       const std::optional<QString>& clipboardKey) {
    std::vector<KeyMapRow> rows;
    if (dictation)
        rows.push_back(
            {"dictate", "mic.fill", qs(l10n::tr("Hold to dictate anywhere")), TrailingKind::cap, *dictation});
    if (clipboardKey)
        rows.push_back(
            {"clipboard", "list.clipboard", qs(l10n::tr("Everything you copy")), TrailingKind::cap, *clipboardKey});
    rows.push_back({"tray", "tray", qs(l10n::tr("Drop a file on the island to shelve it")), TrailingKind::hint,
                    qs(l10n::tr("Try it"))});
    return rows;
}

KeyMapCard::KeyMapCard(std::vector<KeyMapRow> rows, std::function<void(const std::string&)> onClose, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (auto& row : rows) rows_ << new TipRow(std::move(row), onClose, this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int KeyMapCard::heightForWidth(int width) const {
    int height = 0;
    // The divider is counted before each row but the first: rows of 34, 34 and 48 give 34 + 35 +
    // 49 = 118. No rows give 0.
    for (int i = 0; i < rows_.size(); ++i) height += (i > 0 ? 1 : 0) + static_cast<TipRow*>(rows_[i])->heightFor(width);
    return height;
}

// Must add up exactly as heightForWidth() does, or the last row would be cut off or leave a gap.
void KeyMapCard::resizeEvent(QResizeEvent*) {
    int y = 0;
    for (int i = 0; i < rows_.size(); ++i) {
        if (i > 0) y += 1;  // the divider
        const int h = static_cast<TipRow*>(rows_[i])->heightFor(width());
        rows_[i]->setGeometry(0, y, width(), h);
        y += h;
    }
}

void KeyMapCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCardGround(painter, rect(), this, 12);
    // Draws each divider in the pixel that resizeEvent() left free above the row, reading the
    // position from the row's geometry.
    for (int i = 1; i < rows_.size(); ++i)
        painter.fillRect(QRectF(0, rows_[i]->geometry().top() - 1, width(), 1), whiteAt(0.06));
}

}  // namespace corvane

#include "moc_KeyMapCard.cpp"
