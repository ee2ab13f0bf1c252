/*
 * Shows the state of a call's notes as one small icon with a short text beside it. Measuring and
 * painting both go through row(), which turns the glance into symbol, colour and text, and both
 * use the same font and spacing, so the size asked for fits what is drawn. A new glance arrives
 * through setGlance(), which has the layout and the picture renewed.
 */
#include "CorvaneApp/Meetings/CallViews/NotesGlance.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "CallNotes/CallNotesPanel.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/EqualDigits.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {
constexpr double kIconSize = 9;
constexpr double kSpacing = 3;
QFont glanceFont() { return Theme::scaledFont(11, QFont::DemiBold); }
}  // namespace

CallNotesGlanceView::CallNotesGlanceView(CallNotesGlance glance, QWidget* parent)
    : QWidget(parent), glance_(std::move(glance)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void CallNotesGlanceView::setGlance(const CallNotesGlance& glance) {
    // An equal glance costs neither a new layout nor a repaint.
    if (glance_ == glance) return;
    glance_ = glance;
    updateGeometry();
    update();
}

std::string CallNotesGlanceView::ready(int64_t todos) {
    // Zero and negative counts both give the plain text without a number.
    if (todos < 1) return l10n::tr("Notes ready");
    return l10n::trPlural("Notes ready · %lld to-do", "Notes ready · %lld to-dos", todos);
}

CallNotesGlanceView::Row CallNotesGlanceView::row(const CallNotesGlance& glance) {
    return std::visit(
        [](const auto& g) -> Row {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, CallNotesGlance::Ready>) {
                return {"checkmark", true, Theme::done(), qs(ready(g.todos))};
            } else if constexpr (std::is_same_v<G, CallNotesGlance::Writing>) {
                return {"pencil.line", false, Theme::assistant(), qs(l10n::tr("Writing notes…"))};
            } else if constexpr (std::is_same_v<G, CallNotesGlance::TooLittleSaid>) {
                return {"text.badge.xmark", false, Theme::textTertiary(), qs(CallNotesPanel::tooLittleSaid())};
            } else if constexpr (std::is_same_v<G, CallNotesGlance::NotWritten>) {
                return {"exclamationmark.triangle", false, Theme::textTertiary(), qs(CallNotesPanel::notWritten())};
            } else {
                // Takes whichever alternative the branches above did not name, so a new kind of
                // glance would read "Notes later" until it gets its own branch.
                return {"clock", false, Theme::textTertiary(), qs(l10n::tr("Notes later"))};
            }
        },
        glance.value);
}

QSize CallNotesGlanceView::sizeHint() const {
    const QFont font = glanceFont();
    const double text = equalDigitsWidth(font, row(glance_).text);
    // Rounded up so that a fraction of a pixel cuts nothing off: a text 61.2 wide gives 9 + 3 +
    // 61.2 = 73.2, hence 74.
    return {int(std::ceil(kIconSize + kSpacing + text)), int(std::ceil(QFontMetricsF(font).height()))};
}

void CallNotesGlanceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Row r = row(glance_);
    const double midY = height() / 2.0;
    drawSymbol(painter, r.symbol, QRectF(0, midY - kIconSize / 2, kIconSize, kIconSize), r.colour);
    const QFont font = glanceFont();
    const QFontMetricsF metrics(font);
    painter.setPen(Theme::textSecondary());
    // The point is on the baseline, so it is moved down from the middle to centre the text: with
    // height 20, ascent 11 and descent 3 it lies at 10 + 4 = 14, and the text spans 3 to 17.
    drawEqualDigits(painter, font, QPointF(kIconSize + kSpacing, midY + (metrics.ascent() - metrics.descent()) / 2),
                    r.text);
}

}  // namespace corvane

#include "moc_NotesGlance.cpp"
