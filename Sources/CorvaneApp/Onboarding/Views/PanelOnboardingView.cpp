#include "CorvaneApp/Onboarding/Views/PanelOnboardingView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/IslandModel/IslandKeyboardState.hpp"
#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingTexts.hpp"
#include "CorvaneApp/Views/CardElements.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/FocusInView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

CardColour primaryInk() {
    return [](const QWidget* view) { return Theme::textPrimary(view); };
}
CardColour secondaryInk() {
    return [](const QWidget* view) { return Theme::textSecondary(view); };
}
CardColour tertiaryInk() {
    return [](const QWidget* view) { return Theme::textTertiary(view); };
}

// A symbol drawn at the size of the text beside it.
class InlineSymbol final : public QWidget {
public:
    InlineSymbol(std::string name, double size, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), size_(size * Theme::textScale()) {
        setFixedSize(int(std::ceil(size_)), int(std::ceil(size_)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, name_, QRectF(0, 0, size_, size_), Theme::textTertiary(this));
    }

private:
    std::string name_;
    double size_;
};

// The scrolling area: as tall as its content up to the bound, with no scroll bars shown.
class SetupScroll final : public QScrollArea {
public:
    SetupScroll(QWidget* content, double maxHeight, QWidget* parent) : QScrollArea(parent), maxHeight_(maxHeight) {
        setFrameShape(QFrame::NoFrame);
        // No stop of its own: Tab goes from control to control, scrolled into view.
        setFocusPolicy(Qt::NoFocus);
        FocusInView::keep(this, 8);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
        setWidget(content);
        // The scroll area fills what it is given; the island's black shows through instead.
        content->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    int heightFor(int width) const {
        QWidget* content = widget();
        const int natural =
            content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return std::min(natural, int(std::lround(maxHeight_)));
    }
    QSize sizeHint() const override { return {width(), heightFor(width())}; }

private:
    double maxHeight_;
};

// A layout that holds the view's own widget answers for the view's height: Qt asks that layout, not
// the view, when the view sits in its host's stack.
class PanelStack final : public QVBoxLayout {
public:
    explicit PanelStack(PanelOnboardingView* view) : QVBoxLayout(view), view_(view) {}
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return view_->heightForWidth(width); }
    int minimumHeightForWidth(int width) const override { return view_->heightForWidth(width); }

private:
    PanelOnboardingView* view_;
};

}  // namespace

PanelOnboardingView::PanelOnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("panelOnboarding"));
    inputs_.maxContentHeight = std::max(inputs_.maxContentHeight, minimumContentHeight);
    stack_ = new PanelStack(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    connect(&model_, &OnboardingModel::planChanged, this, &PanelOnboardingView::render);
    connect(&model_, &OnboardingModel::isResumingChanged, this, &PanelOnboardingView::render);
    if (inputs_.keyboard)
        connect(inputs_.keyboard, &IslandKeyboardState::keyboardHeldChanged, this, [this] {
            if (primary_) render();
        });
    // The primary button is the panel's default: Return reaches it whenever the panel has the keys.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &PanelOnboardingView::primaryPressed);
    }
    render();
}

void PanelOnboardingView::primaryPressed() {
    if (testAttribute(Qt::WA_TransparentForMouseEvents) || !isVisible()) return;
    model_.advance();
}

void PanelOnboardingView::render() {
    // A change of step fades the leaving content out over the new one, ground and all.
    QPixmap leaving;
    QRect leavingArea;
    const int index = model_.plan().index();
    if (page_ && shownIndex_ && *shownIndex_ != index && isVisible()) {
        if (fade_) fade_->hide();
        leaving = StepFade::still(page_);
        leavingArea = QRect(page_->mapTo(this, QPoint(0, 0)), page_->size());
    }
    shownIndex_ = index;
    // A fade still running gives way at once; it never calls here, so it can go now.
    delete fade_.data();
    if (page_) {
        page_->hide();
        page_->deleteLater();
    }
    body_ = usageRow_ = resume_ = nullptr;
    teaser_ = nullptr;
    back_ = nullptr;

    const OnboardingPlan plan = model_.plan();
    const OnboardingPlan::Step step = plan.step();
    const OnboardingTexts::PanelHeading heading = OnboardingTexts::panel(step);

    page_ = new QWidget(this);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(8);

    // Header: where the person is, and the way out, on every step.
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    counter_ =
        new CardText(qs(OnboardingTexts::panelCounter(plan)), {10, QFont::DemiBold, true, true}, tertiaryInk(), page_);
    counter_->setSingleLine(true);
    counter_->setAccessibleName(counter_->text());
    header->addWidget(counter_, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addStretch(1);
    PillLook linkLook;
    linkLook.titleSize = 11;
    linkLook.ink = tertiaryInk();
    linkLook.fill = Qt::transparent;
    linkLook.horizontalPadding = 0;
    linkLook.verticalPadding = 0;
    skip_ = new PillButton(qs(l10n::tr("Skip setup")), linkLook, page_);
    skip_->setToolTip(qs(l10n::tr("Leave setup — the Agents tab and Settings can finish it later")));
    connect(skip_, &QAbstractButton::clicked, this, [this] { model_.end(OnboardingModel::SetupEnd::skipped); });
    header->addWidget(skip_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The scrolling area: the resume line, the heading, then the step's body.
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content_);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(8);
    if (model_.isResuming()) {
        resume_ = new QWidget(content_);
        auto* line = new QHBoxLayout(resume_);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(new InlineSymbol("arrow.uturn.forward", 10.5, resume_), 0, Qt::AlignVCenter);
        auto* words = new CardText(qs(l10n::tr("Picking up where you left off.")), {10.5}, tertiaryInk(), resume_);
        words->setAccessibleName(words->text());
        line->addWidget(words, 1);
        contentColumn->addWidget(resume_);
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(8);
    title_ = new CardText(qs(heading.title), {13, QFont::DemiBold}, primaryInk(), content_);
    title_->setAccessibleName(title_->text());
    words->addWidget(title_);
    auto* blurb = new CardText(qs(heading.blurb), {11.5}, secondaryInk(), content_);
    blurb->setAccessibleName(blurb->text());
    words->addWidget(blurb);
    const bool withMascot = step == OnboardingPlan::Step::welcome || step == OnboardingPlan::Step::finish;
    if (withMascot) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        auto* mascot =
            new MascotView(step == OnboardingPlan::Step::welcome ? MascotExpression::excited : MascotExpression::proud,
                           MascotMotion::breathing, content_);
        mascot->setTint(Theme::running());
        mascot->setReduceMotion(inputs_.reduceMotion);
        mascot->setFixedSize(34, 34);
        row->addWidget(mascot, 0, Qt::AlignVCenter);
        row->addLayout(words, 1);
        contentColumn->addLayout(row);
    } else {
        contentColumn->addLayout(words);
    }
    if (const OnboardingStepBuilder& build = inputs_.steps.forms(step).panel) {
        OnboardingStepContext context{model_, content_, false, inputs_.reduceMotion, Theme::textScale(), inputs_.tabs};
        if ((body_ = build(context))) {
            contentColumn->addSpacing(2);
            contentColumn->addWidget(body_);
        }
    }
    contentColumn->addStretch(1);
    scroll_ = new SetupScroll(content_, inputs_.maxContentHeight, page_);
    column->addWidget(scroll_);

    // The usage-counts switch stays outside the scrolling, so a long welcome never hides it.
    if (step == OnboardingPlan::Step::welcome && model_.offersUsageCounts() && inputs_.usageRow)
        if ((usageRow_ = inputs_.usageRow(page_))) column->addWidget(usageRow_);

    // Footer: what comes next, then Back and the primary button.
    auto* footer = new QVBoxLayout;
    footer->setSpacing(6);
    if (heading.teaser) {
        teaser_ = new CardText(qs(*heading.teaser), {10}, tertiaryInk(), page_);
        teaser_->setAccessibleName(teaser_->text());
        footer->addWidget(teaser_);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    if (!plan.isFirst()) {
        PillLook backLook;
        backLook.titleSize = 12;
        backLook.ink = secondaryInk();
        backLook.fill = Qt::transparent;
        backLook.horizontalPadding = 11;
        backLook.verticalPadding = 7;
        back_ = new PillButton(qs(l10n::tr("Back")), backLook, page_);
        connect(back_, &QAbstractButton::clicked, this, [this] { model_.retreat(); });
        buttons->addWidget(back_);
    }
    buttons->addStretch(1);
    PillLook primaryLook;
    primaryLook.titleSize = 12;
    primaryLook.ink = primaryInk();
    primaryLook.fill = QColor(255, 255, 255, 31);
    primaryLook.outline = QColor(255, 255, 255, 41);
    primaryLook.radius = 8;
    primaryLook.horizontalPadding = 14;
    primaryLook.verticalPadding = 7;
    const bool keyboardHeld = inputs_.keyboard && inputs_.keyboard->keyboardHeld();
    primary_ = new PillButton(qs(OnboardingTexts::panelPrimary(plan, keyboardHeld)), primaryLook, page_);
    // "Next ↩" is still "Next" to a screen reader.
    primary_->setAccessibleName(qs(plan.isLast() ? l10n::tr("Done") : l10n::tr("Next")));
    connect(primary_, &QAbstractButton::clicked, this, [this] { model_.advance(); });
    buttons->addWidget(primary_);
    footer->addLayout(buttons);
    column->addLayout(footer);

    stack_->addWidget(page_);
    // A redraw while on screen: the new page shows as the old did.
    page_->show();
    // With the keys in the panel, each step starts on its primary button, where Return goes; the
    // focus would otherwise fall back to the first tab when the old page goes.
    if (window()->isActiveWindow()) primary_->setFocus(Qt::OtherFocusReason);
    fitScroll();
    updateGeometry();
    if (inputs_.refit) inputs_.refit();
    if (!leaving.isNull()) fade_ = StepFade::start(this, leavingArea, leaving, std::nullopt, inputs_.reduceMotion);
}

void PanelOnboardingView::fitScroll() {
    if (!scroll_) return;
    const int inner = std::max(0, width() - 20);
    scroll_->setFixedHeight(static_cast<SetupScroll*>(scroll_)->heightFor(inner > 0 ? inner : 300));
}

void PanelOnboardingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = scroll_ ? scroll_->height() : 0;
    fitScroll();
    if (scroll_ && scroll_->height() != before) updateGeometry();
}

int PanelOnboardingView::heightForWidth(int width) const {
    if (!page_) return 0;
    auto* scroll = static_cast<SetupScroll*>(scroll_);
    const int scrollHeight = scroll->heightFor(std::max(0, width - 20));
    // The page's height with the scrolling area at the height it takes at this width. A page with
    // nothing that wraps (a finish step without rows) reports no height for a width: its hint holds.
    QLayout* layout = page_->layout();
    const int laid = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
    const int others = laid - scroll->height();
    return others + scrollHeight;
}

QSize PanelOnboardingView::sizeHint() const {
    const int w = width() > 0 ? width() : 400;
    return {w, heightForWidth(w)};
}

QString PanelOnboardingView::counterText() const { return counter_ ? counter_->text() : QString(); }
QString PanelOnboardingView::titleText() const { return title_ ? title_->text() : QString(); }
QString PanelOnboardingView::teaserText() const { return teaser_ ? teaser_->text() : QString(); }
bool PanelOnboardingView::showsResumeLine() const { return resume_ != nullptr; }
bool PanelOnboardingView::showsBack() const { return back_ != nullptr; }
QString PanelOnboardingView::primaryText() const { return primary_ ? primary_->text() : QString(); }
QAbstractButton* PanelOnboardingView::skipButton() const { return skip_; }
QAbstractButton* PanelOnboardingView::backButton() const { return back_; }
QAbstractButton* PanelOnboardingView::primaryButton() const { return primary_; }

}  // namespace corvane

#include "moc_PanelOnboardingView.cpp"
