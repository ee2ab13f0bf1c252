#include "CorvaneApp/Onboarding/Views/OnboardingView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "CorvaneApp/Onboarding/OnboardingModel.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingGlass.hpp"
#include "CorvaneApp/Onboarding/Views/OnboardingTexts.hpp"
#include "CorvaneApp/Onboarding/Views/StepDots.hpp"
#include "IslandKit/Mascot/MascotView.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/FocusInView.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The step's symbol in the accent, centred on its glass circle.
class HeroSymbol final : public QWidget {
public:
    HeroSymbol(std::string name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
        setFixedSize(76, 76);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        drawSymbol(painter, name_, QRectF(23, 23, 30, 30), onboardingAccent());
    }

private:
    std::string name_;
};

// The window's primary button: filled with the accent, its title in white, the prominent form of
// the desktop's bordered button.
class ProminentButton final : public QPushButton {
public:
    ProminentButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFont(Theme::font(13, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
        setDefault(true);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {std::max(88, metrics.horizontalAdvance(text()) + 2 * 16), metrics.height() + 2 * 6};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = onboardingAccent();
        if (isDown()) fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        painter.setPen(QColor(10, 20, 14));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

QLabel* wrappedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAccessibleName(text);
    return label;
}

}  // namespace

OnboardingView::OnboardingView(OnboardingModel& model, Inputs inputs, QWidget* parent)
    : QWidget(parent), model_(model), inputs_(std::move(inputs)) {
    setObjectName(QStringLiteral("onboardingView"));
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    if (inputs_.flat)
        setFixedWidth(windowWidth);
    else
        setFixedSize(windowWidth, windowHeight);
    connect(&model_, &OnboardingModel::planChanged, this, &OnboardingView::render);
    render();
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::ground());
}

void OnboardingView::render() {
    const OnboardingPlan plan = model_.plan();
    // A change of step fades the leaving page out over the new one; the dots slide on their own.
    QPixmap leaving;
    QRect leavingArea;
    std::optional<int> previousIndex = shownIndex_;
    if (frame_ && shownIndex_ && *shownIndex_ != plan.index() && isVisible()) {
        QWidget* page = scroll_ ? static_cast<QWidget*>(scroll_) : frame_;
        if (fade_) fade_->hide();
        leaving = StepFade::still(page);
        leavingArea = QRect(page->mapTo(this, QPoint(0, 0)), page->size());
    }
    shownIndex_ = plan.index();
    // A fade still running gives way at once; it never calls here, so it can go now.
    delete fade_.data();
    if (frame_) {
        frame_->hide();
        frame_->deleteLater();
    }
    scroll_ = nullptr;
    body_ = nullptr;
    back_ = skip_ = nullptr;

    const OnboardingPlan::Step step = plan.step();
    const OnboardingTexts::WindowHeading heading = OnboardingTexts::window(step, model_.anyHookInstalled());
    symbol_ = qs(heading.symbol);

    frame_ = new QWidget(this);
    auto* frameStack = new QVBoxLayout(frame_);
    frameStack->setContentsMargins(0, 0, 0, 0);
    frameStack->setSpacing(0);

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(44, 30, 44, 26);
    column->setSpacing(20);

    auto* hero = new QVBoxLayout;
    hero->setSpacing(14);
    if (step == OnboardingPlan::Step::welcome) {
        QWidget* drawing = nullptr;
        if (inputs_.steps.windowWelcomeHero)
            drawing = inputs_.steps.windowWelcomeHero(
                {model_, page, inputs_.flat, inputs_.reduceMotion, 1, std::vector<IslandTab>{}});
        if (!drawing) {
            auto* mascot = new MascotView(MascotExpression::excited, MascotMotion::breathing, page);
            mascot->setTint(Theme::running());
            mascot->setReduceMotion(inputs_.reduceMotion);
            mascot->setFixedSize(110, 96);
            drawing = new QWidget(page);
            auto* centre = new QHBoxLayout(drawing);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(mascot, 0, Qt::AlignCenter);
        }
        drawing->setFixedSize(232, 132);
        hero->addWidget(drawing, 0, Qt::AlignHCenter);
    } else {
        auto* circle = new OnboardingGlassCircle(inputs_.flat, page);
        circle->setFixedSize(76, 76);
        auto* symbol = new HeroSymbol(heading.symbol, circle);
        symbol->move(0, 0);
        hero->addWidget(circle, 0, Qt::AlignHCenter);
    }
    auto* words = new QVBoxLayout;
    words->setSpacing(7);
    title_ = wrappedLabel(qs(heading.title), Theme::font(25, QFont::DemiBold), Theme::textPrimary(), page);
    // 13.5 points, as near as whole pixels come.
    subtitle_ = wrappedLabel(qs(heading.subtitle), Theme::font(14, QFont::Normal), Theme::textSecondary(), page);
    // Fixed widths, so that the wrapped lines are measured at the width they are drawn at; the
    // title leaves room for a scroll bar, so that a page which fits never scrolls sideways.
    title_->setFixedWidth(windowWidth - 2 * 44 - 32);
    subtitle_->setFixedWidth(460);
    // Centred by stretches, not by alignment: an aligned widget is laid out at its one-line size
    // hint, which cuts wrapped lines off.
    for (QLabel* label : {title_, subtitle_}) {
        auto* line = new QHBoxLayout;
        line->addStretch(1);
        line->addWidget(label);
        line->addStretch(1);
        words->addLayout(line);
    }
    hero->addLayout(words);
    column->addLayout(hero);

    if (const OnboardingStepBuilder& build = inputs_.steps.forms(step).window) {
        OnboardingStepContext context{model_, page, inputs_.flat, inputs_.reduceMotion, 1, {}};
        if ((body_ = build(context))) column->addWidget(body_);
    }
    column->addStretch(1);

    if (inputs_.flat) {
        frameStack->addWidget(page);
    } else {
        scroll_ = new QScrollArea(frame_);
        scroll_->setFrameShape(QFrame::NoFrame);
        // Tab goes from control to control and the step scrolls to the one that takes the keyboard;
        // a scroll area taking it itself would be a stop that shows no ring and names nothing.
        scroll_->setFocusPolicy(Qt::NoFocus);
        FocusInView::keep(scroll_, 8);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setAutoFillBackground(false);
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setWidget(page);
        // A step taller than the window scrolls under a thin light thumb on the dark ground, not
        // the desktop style's light bar.
        scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 2px 2px 0; }"
            "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 56); border-radius: 3px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
        // The scroll area fills what it is given; the window's ground shows through instead.
        page->setAutoFillBackground(false);
        frameStack->addWidget(scroll_, 1);
    }

    auto* divider = new QFrame(frame_);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, QColor(255, 255, 255, 26));
    divider->setPalette(dividerPalette);
    frameStack->addWidget(divider);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(22, 16, 22, 16);
    bar->setSpacing(12);
    dots_ = new StepDots(OnboardingPlan::stepCount, leaving.isNull() ? plan.index() : *previousIndex, frame_);
    dots_->setCurrent(plan.index(), inputs_.reduceMotion);
    bar->addWidget(dots_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    if (!plan.isFirst()) {
        back_ = new OnboardingGlassButton(qs(l10n::tr("Back")), inputs_.flat, frame_);
        connect(back_, &QAbstractButton::clicked, this, [this] { model_.retreat(); });
        bar->addWidget(back_, 0, Qt::AlignVCenter);
    }
    if (!plan.isLast()) {
        skip_ = new OnboardingGlassButton(qs(l10n::tr("Skip setup")), inputs_.flat, frame_);
        connect(skip_, &QAbstractButton::clicked, this, [this] { model_.end(OnboardingModel::SetupEnd::skipped); });
        bar->addWidget(skip_, 0, Qt::AlignVCenter);
    }
    primary_ = new ProminentButton(qs(OnboardingTexts::windowPrimary(plan)), frame_);
    connect(primary_, &QAbstractButton::clicked, this, [this] { model_.advance(); });
    bar->addWidget(primary_, 0, Qt::AlignVCenter);
    frameStack->addLayout(bar);

    stack_->addWidget(frame_);
    // A redraw while on screen: the new content shows as the old did.
    frame_->show();
    if (!leaving.isNull()) fade_ = StepFade::start(this, leavingArea, leaving, Theme::ground(), inputs_.reduceMotion);
}

QString OnboardingView::titleText() const { return title_ ? title_->text() : QString(); }
QString OnboardingView::subtitleText() const { return subtitle_ ? subtitle_->text() : QString(); }

}  // namespace corvane

#include "moc_OnboardingView.cpp"
