/*
 * Shows one notice as a strip whose content is fixed by CallNotesBannerRules::look and whose
 * action follows the library's state. The library's redoingChanged signal leads to refresh, which
 * asks action() what to show, sets the visibility of the button, spinner and Stop, and then lays
 * the strip out again. actionSize reads those visibilities, and both heightForWidth and
 * resizeEvent build on it, so visibility has to be settled before anything is measured. When there
 * is no look, the widget hides itself, makes no children, and its other methods return early.
 */
#include "CorvaneApp/Meetings/CallsPage/CallNotesNoticeBanner.hpp"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "CorvaneApp/Meetings/CallsPage/CallNotesOfferButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesRedoButton.hpp"
#include "CorvaneApp/Meetings/CallsPage/CallNotesText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/AccessibleText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// heightForWidth, resizeEvent and paintEvent share these measures. The text starts at 13 + 16 + 10
// = 39, and a 460-point strip without an action leaves it 460 - 39 - 13 = 408 points.
constexpr double bannerPadX = 13;
constexpr double bannerPadY = 10;
constexpr double bannerGap = 10;
constexpr double bannerSymbolColumn = 16;
constexpr double bannerSymbolSide = 12.5;

QColor bannerWhite(double alpha) {
    QColor colour(255, 255, 255);
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

}  // namespace

CallNotesNoticeBanner::CallNotesNoticeBanner(CallNotesLibrary* library, CallNotesLibrary::Call call,
                                             CallNotesNotice notice, QWidget* parent)
    : QWidget(parent), library_(library), call_(std::move(call)), look_(CallNotesBannerRules::look(notice)) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    AccessibleText::mark(this);
    // From here on a set look_ means that text_ exists, which is why the other methods test look_
    // before they use the text.
    if (!look_) {
        hide();
        return;
    }
    const QFont font = Theme::scaledFont(12.5);
    text_ = new CallNotesText(CallNotesStyledText{QString::fromStdString(look_->text), {}}, font,
                              Theme::textSecondary(), 2, this);
    // The button and the spinner are made together, so a non-null tryAgain_ also vouches for
    // spinner_. stop_ stays null unless the notes are written here.
    if (look_->tryAgain) {
        tryAgain_ = new CallNotesOfferButton(
            l10n::tr("Try again"), CallNotesOfferButton::Tone::outline, [this] { pressed(); }, this);
        spinner_ = new CallNotesSpinner(14, Theme::textSecondary(), this);
        // A model that stalls would keep the spinner for minutes: the writing here can be called
        // off, the transcript kept.
        if (look_->writesHere)
            stop_ = new CallNotesOfferButton(
                l10n::tr("Stop"), CallNotesOfferButton::Tone::outline,
                [this] {
                    if (library_) library_->stopWriting(library_->current(call_));
                },
                this);
        // With the banner as receiver, the connection ends when either side is destroyed.
        if (library_) connect(library_, &CallNotesLibrary::redoingChanged, this, &CallNotesNoticeBanner::refresh);
    }
    refresh();
}

CallNotesBannerRules::Action CallNotesNoticeBanner::action() const {
    if (!look_ || !look_->tryAgain || !library_) return CallNotesBannerRules::Action::none;
    // Which ability counts depends on who writes the notes: the library's writesAgain() for
    // writing here, or a present offering() for the online service. The rules then weigh it
    // against the redo that is running, if any, and this call's name.
    const bool hook = look_->writesHere ? library_->writesAgain() : library_->offering().has_value();
    return CallNotesBannerRules::action(hook, library_->redoing(), call_.name());
}

// Both ways out hand over library_->current(call_) rather than the call_ stored when the banner
// was made. A press while any redo is running does nothing.
void CallNotesNoticeBanner::pressed() {
    // The library is read again at the press: the hooks or the redo may have changed since drawing.
    if (!library_ || library_->redoing()) return;
    if (look_ && look_->writesHere) return library_->writeAgain(library_->current(call_));
    if (!library_->offering()) return;
    library_->rewrite(library_->current(call_), *library_->offering());
}

void CallNotesNoticeBanner::refresh() {
    if (!look_) return;
    QString spoken = text_->text();
    if (tryAgain_) {
        const auto now = action();
        // A disabled button stays visible, so it keeps its place in the strip and its title in the
        // spoken name.
        tryAgain_->setVisible(now == CallNotesBannerRules::Action::button ||
                              now == CallNotesBannerRules::Action::disabledButton);
        tryAgain_->setEnabled(now == CallNotesBannerRules::Action::button);
        spinner_->setVisible(now == CallNotesBannerRules::Action::spinner);
        if (stop_) stop_->setVisible(now == CallNotesBannerRules::Action::spinner);
        // isHidden() tells whether the child itself was hidden. isVisible() would also be false
        // while the banner or its window is not shown yet, as during the constructor's refresh,
        // and the title would be left out.
        if (!tryAgain_->isHidden()) spoken += QStringLiteral(", ") + tryAgain_->text();
        if (stop_ && !stop_->isHidden()) spoken += QStringLiteral(", ") + stop_->text();
    }
    setAccessibleName(spoken);
    updateGeometry();
    // Swapping the button for the spinner may leave the banner's size as it is, and then Qt sends
    // no resize event. The direct call places the children for the new action; the handler ignores
    // its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

// Gives the room the visible action takes: the button alone, the spinner alone, or spinner, gap
// and Stop side by side. A 14-point spinner beside a 60-point Stop would take 14 + 10 + 60 = 84
// points.
QSize CallNotesNoticeBanner::actionSize() const {
    if (tryAgain_ && !tryAgain_->isHidden()) return tryAgain_->sizeHint();
    if (spinner_ && !spinner_->isHidden()) {
        if (!stop_ || stop_->isHidden()) return spinner_->sizeHint();
        const QSize spin = spinner_->sizeHint();
        const QSize button = stop_->sizeHint();
        return {spin.width() + static_cast<int>(bannerGap) + button.width(), std::max(spin.height(), button.height())};
    }
    // A default QSize is -1 by -1, so callers ask isEmpty() before they subtract its width.
    return {};
}

int CallNotesNoticeBanner::heightForWidth(int width) const {
    if (!look_) return 0;
    const QSize action = actionSize();
    // This must match the text width in resizeEvent, or the text would be given a height measured
    // for another width. With an 80-point action, 460 points leave 460 - 26 - 16 - 10 - 90 = 318
    // for the text.
    const double textWidth =
        width - 2 * bannerPadX - bannerSymbolColumn - bannerGap - (action.isEmpty() ? 0 : bannerGap + action.width());
    // The width passed on is at least 1 even in a very narrow strip. The content counts as at
    // least 16 points high, so the strip is never lower than 16 + 20 = 36.
    const double content = std::max<double>(text_->heightForWidth(std::max(1, static_cast<int>(textWidth))),
                                            std::max(action.height(), 16));
    return static_cast<int>(std::ceil(content + 2 * bannerPadY));
}

void CallNotesNoticeBanner::resizeEvent(QResizeEvent*) {
    if (!look_) return;
    const QSize action = actionSize();
    const int textX = static_cast<int>(bannerPadX + bannerSymbolColumn + bannerGap);
    const int textWidth = std::max(
        1, static_cast<int>(width() - textX - bannerPadX - (action.isEmpty() ? 0 : bannerGap + action.width())));
    const int textHeight = text_->heightForWidth(textWidth);
    text_->setGeometry(textX, (height() - textHeight) / 2, textWidth, textHeight);
    const QRect actionRect(static_cast<int>(width() - bannerPadX - action.width()), (height() - action.height()) / 2,
                           action.width(), action.height());
    if (tryAgain_) tryAgain_->setGeometry(actionRect);
    if (spinner_ && stop_ && !stop_->isHidden()) {
        // The spinner, then Stop at the trailing edge.
        const QSize spin = spinner_->sizeHint();
        const QSize button = stop_->sizeHint();
        spinner_->setGeometry(actionRect.x(), actionRect.y() + (actionRect.height() - spin.height()) / 2, spin.width(),
                              spin.height());
        // QRect::right() is the last column inside the rectangle, x + width - 1, so 1 is added to
        // make Stop end flush with the action's edge.
        stop_->setGeometry(actionRect.right() + 1 - button.width(),
                           actionRect.y() + (actionRect.height() - button.height()) / 2, button.width(),
                           button.height());
    } else if (spinner_) {
        spinner_->setGeometry(actionRect);
    }
}

void CallNotesNoticeBanner::paintEvent(QPaintEvent*) {
    if (!look_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Moved in by half a point, the 1-point outline lies wholly inside the widget instead of being
    // cut at its edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    painter.fillPath(shape, bannerWhite(0.025));
    painter.setPen(QPen(bannerWhite(0.08), 1));
    painter.drawPath(shape);
    // The symbol is centred in its column: 13 + (16 - 12.5) / 2 = 14.75.
    const double x = bannerPadX + (bannerSymbolColumn - bannerSymbolSide) / 2;
    drawSymbol(painter, look_->symbol, QRectF(x, (height() - bannerSymbolSide) / 2, bannerSymbolSide, bannerSymbolSide),
               Theme::textSecondary());
}

}  // namespace corvane

#include "moc_CallNotesNoticeBanner.cpp"
