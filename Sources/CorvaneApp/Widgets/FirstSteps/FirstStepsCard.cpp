/*
 * Draws a checklist card whose height follows from its width. The card paints the ground and the
 * header text itself, while the Hide button and one StepRow per step are child widgets that it
 * places by hand, without a layout. Row heights come from wrapping the titles at the current
 * width, so new steps and each resize go through placeChildren(), and heightForWidth() adds up the
 * same parts for the parent's layout.
 */
#include "CorvaneApp/Widgets/FirstSteps/FirstStepsCard.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

constexpr int kTopPadding = 7;
constexpr int kHeaderBottomPadding = 3;
constexpr int kBottomPadding = 4;
// The symbol is drawn at kSymbolSize in the middle of this larger square, and the title's position
// is reckoned from the square.
constexpr int kSymbolFrame = 20;
constexpr int kSymbolSize = 13;
constexpr int kSpacing = 9;

QString qs(const std::string& text) { return QString::fromStdString(text); }

QFont headerFont() { return Theme::scaledMonospacedFont(10, QFont::DemiBold); }
QFont titleFont(bool done) {
    QFont font = Theme::scaledFont(12, QFont::Normal);
    font.setStrikeOut(done);
    return font;
}

// One step: the circle or the filled tick, then the title on at most two lines.
class StepRow final : public QWidget {
public:
    // The name is set from title_, because the parameter has been moved from by then. The tick is
    // only painted, so the description is what tells a screen reader that the step is done.
    StepRow(QString title, bool done, QWidget* parent) : QWidget(parent), title_(std::move(title)), done_(done) {
        AccessibleText::mark(this);
        setAccessibleName(title_);
        setAccessibleDescription(done ? qs(l10n::tr("Done")) : QString());
    }

    // What is left for the title beside the paddings, the symbol and the gap: a width of 320 gives
    // 320 - 20 - 20 - 9 = 271. Never below 1, so wrapping gets a positive width even before the
    // row has a real size.
    double textWidth(int width) const {
        return std::max(1, width - 2 * FirstStepsCard::kHorizontalPadding - kSymbolFrame - kSpacing);
    }
    // Must wrap with the same font, width and line limit as paintEvent(), or the painted lines
    // would not fit the row. Two lines of 16 need 32 and win over the minimum of 28; one line
    // leaves the row at 28.
    int heightFor(int width) const {
        const auto lines = wrappedLines(titleFont(done_), title_, textWidth(width), 2);
        const double text = lines.size() * QFontMetricsF(titleFont(done_)).lineSpacing();
        return std::max({FirstStepsCard::kRowMinimumHeight, kSymbolFrame, int(std::ceil(text))});
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(FirstStepsCard::kHorizontalPadding, (height() - kSymbolFrame) / 2.0, kSymbolFrame,
                           kSymbolFrame);
        const QRectF square(frame.center().x() - kSymbolSize / 2.0, frame.center().y() - kSymbolSize / 2.0, kSymbolSize,
                            kSymbolSize);
        drawSymbol(painter, done_ ? "checkmark.circle.fill" : "circle", square,
                   done_ ? Theme::done() : Theme::textTertiary(this));
        const QFont font = titleFont(done_);
        const auto lines = wrappedLines(font, title_, textWidth(width()), 2);
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        // The lines are centred as one block: one line of 16 in a row of 28 starts at 6.
        double y = (height() - lines.size() * lineHeight) / 2;
        // The right edge of a QRectF is left plus width, so the title starts at 10 + 20 + 9 = 39,
        // and with 271 for the text it ends at 310 in a row of 320.
        const double x = frame.right() + kSpacing;
        painter.setFont(font);
        painter.setPen(done_ ? Theme::textTertiary(this) : Theme::textPrimary(this));
        for (const auto& line : lines) {
            painter.drawText(QRectF(x, y, textWidth(width()), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
    }

private:
    QString title_;
    bool done_;
};

}  // namespace

FirstStepsCard::FirstStepsCard(std::vector<FirstStep> steps, std::set<FirstStep> done, QString holdKey,
                               std::function<void()> onHide, QWidget* parent)
    : QWidget(parent) {
    // Leaves the background unfilled, so that what lies behind the card shows around its rounded
    // corners.
    setAttribute(Qt::WA_TranslucentBackground);
    PlainButton::Look look;
    look.font = Theme::scaledFont(11, QFont::Medium);
    look.tone = TextTone::secondary;
    hide_ = new PlainButton(qs(l10n::tr("Hide")), look, this);
    hide_->setAccessibleName(hide_->text());
    // An empty onHide is allowed; calling it unchecked would throw std::bad_function_call.
    connect(hide_, &QAbstractButton::clicked, this, [onHide = std::move(onHide)] {
        if (onHide) onHide();
    });
    // Comes after the button is made, since placing the rows asks hide_ for its size.
    setSteps(steps, done, holdKey);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Replaces all the rows instead of updating them, so pointers taken from rows() before this call
// dangle afterwards. A step missing from `done` gets an open circle, and a step in `done` but not
// in `steps` is not shown.
void FirstStepsCard::setSteps(const std::vector<FirstStep>& steps, const std::set<FirstStep>& done,
                              const QString& holdKey) {
    qDeleteAll(rows_);
    rows_.clear();
    for (FirstStep step : steps) {
        auto* row = new StepRow(title(step, holdKey), done.count(step) > 0, this);
        // A child added to a parent that is already on screen stays hidden until it is shown.
        row->show();
        rows_ << row;
    }
    placeChildren();
    // The number of rows or their wrapping may have changed the height, so the parent's layout has
    // to ask for it again; if it then resizes the card, resizeEvent() places the children anew.
    updateGeometry();
    update();
}

QString FirstStepsCard::title(FirstStep step, const QString& holdKey) {
    switch (step) {
        case FirstStep::copyTwice:
            return qs(l10n::tr("Copy two things. Both wait in Clipboard."));
        case FirstStep::dropFile:
            return qs(l10n::tr("Drag a file to the top of the screen."));
        case FirstStep::dictate:
            return qs(l10n::tr("Hold %@, say a sentence, then let go.", {holdKey.toStdString()}));
        case FirstStep::joinMeeting:
            return qs(l10n::tr("Join your next meeting from here."));
    }
    // Reached only by a value outside the four steps.
    return {};
}

// The line is as high as the taller of the header text and the button: a line of 18 gives 7 + 18 +
// 3 = 28.
int FirstStepsCard::headerHeight() const {
    const int line = int(std::ceil(std::max(QFontMetricsF(headerFont()).height(), double(hide_->sizeHint().height()))));
    return kTopPadding + line + kHeaderBottomPadding;
}

int FirstStepsCard::heightForWidth(int width) const {
    int height = headerHeight();
    // The cast holds because setSteps() alone fills rows_, and only with StepRow objects.
    for (QWidget* row : rows_) height += static_cast<StepRow*>(row)->heightFor(width);
    return height + kBottomPadding;
}

void FirstStepsCard::resizeEvent(QResizeEvent*) { placeChildren(); }

void FirstStepsCard::placeChildren() {
    const QSize hideSize = hide_->sizeHint();
    const int line = headerHeight() - kTopPadding - kHeaderBottomPadding;
    hide_->setGeometry(width() - kHorizontalPadding - hideSize.width(), kTopPadding + (line - hideSize.height()) / 2,
                       hideSize.width(), hideSize.height());
    // Rows take the full width of the card and follow each other without gaps; each keeps the side
    // padding inside itself.
    int y = headerHeight();
    for (QWidget* row : rows_) {
        const int h = static_cast<StepRow*>(row)->heightFor(width());
        row->setGeometry(0, y, width(), h);
        y += h;
    }
}

void FirstStepsCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCardGround(painter, rect(), this, 12);
    const QFont font = headerFont();
    painter.setFont(font);
    painter.setPen(Theme::textTertiary(this));
    const int line = headerHeight() - kTopPadding - kHeaderBottomPadding;
    // The text may use the whole line, button area included, as child widgets are painted over
    // their parent.
    painter.drawText(QRectF(kHorizontalPadding, kTopPadding, width() - 2 * kHorizontalPadding, line),
                     Qt::AlignLeft | Qt::AlignVCenter, qs(l10n::tr("Try these")).toUpper());
}

}  // namespace corvane

#include "moc_FirstStepsCard.cpp"
