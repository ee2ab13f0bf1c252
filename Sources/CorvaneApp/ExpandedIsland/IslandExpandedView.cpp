#include "CorvaneApp/ExpandedIsland/IslandExpandedView.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetItem>
#include <algorithm>
#include <cmath>

#include "CorvaneApp/Dictation/Views/DictationOverlayView.hpp"
#include "CorvaneApp/ExpandedIsland/AgentsViews.hpp"
#include "CorvaneApp/Feel/ScrollEndTick.hpp"
#include "CorvaneApp/IslandModel/HoverTrace.hpp"
#include "CorvaneApp/IslandModel/IslandEnvironment.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "CorvaneApp/IslandRules/ExpandedRules.hpp"
#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Views/QuestionCards.hpp"
#include "CorvaneApp/Views/WhatsNewCard.hpp"
#include "CorvaneApp/Widgets/Framework/ArrangeModeView.hpp"
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"
#include "IslandGeometry/GutterBudget.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Theme/FocusInView.hpp"
#include "IslandKit/Theme/FocusRings.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ContentTransition.hpp"

namespace corvane {

namespace {

// A scroll view without bars whose height follows its content up to a limit, also when the content
// changes its own height later (the arrange mode after a drop, a section that grows).
class TabScroll final : public QScrollArea {
public:
    TabScroll(QWidget* content, double maximum, std::function<void(int before)> refitted, QWidget* parent)
        : QScrollArea(parent), maximum_(maximum), refitted_(std::move(refitted)) {
        setFrameShape(QFrame::NoFrame);
        // Tab goes from control to control; the view scrolls to the one that takes the keyboard.
        // Taking the keyboard itself it would be a stop that shows nothing and names nothing.
        setFocusPolicy(Qt::NoFocus);
        FocusInView::keep(this, 8);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content is sized here, to its height at the panel's width: a resizing scroll area
        // would grow it to its minimum size, which wrapped text reckons at a few characters a line.
        setWidgetResizable(false);
        viewport()->setAutoFillBackground(false);
        // Every piece draws on the island's ground, except the help shown on hover: a window of
        // its own that takes this sheet too and would show its text on nothing.
        setStyleSheet(
            QStringLiteral("* { background: transparent; }"
                           "QToolTip { background-color: #36363a; color: #eeeef0;"
                           " border: 1px solid #4a4a50; padding: 2px 4px; }"));
        setWidget(content);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        content->installEventFilter(this);
    }
    void fit(int width) {
        width_ = width;
        QWidget* content = widget();
        const int natural =
            content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        content->resize(width, natural);
        setFixedHeight(std::min(natural, int(std::floor(maximum_))));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The content's layout has settled on a new size by the time a queued call runs.
        // Only on screen: a hidden island does not measure itself.
        if (watched == widget() && event->type() == QEvent::LayoutRequest && !refitQueued_ && isVisible()) {
            refitQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { refit(); }, Qt::QueuedConnection);
        }
        return QScrollArea::eventFilter(watched, event);
    }
    void showEvent(QShowEvent* event) override {
        QScrollArea::showEvent(event);
        refit();
    }

private:
    // Always at the panel's width, whatever width the scroll view has for the moment.
    void refit() {
        refitQueued_ = false;
        const int before = height();
        fit(width_);
        if (height() != before && refitted_) refitted_(before);
    }

    double maximum_;
    std::function<void(int)> refitted_;
    int width_ = 0;
    bool refitQueued_ = false;
};

// The selected tab's content arriving after a switch: faded by `opacity` and drawn `drop` points
// lower than its place, without moving the widget (the scroll view keeps placing it).
class ArrivalEffect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    void set(double opacity, double drop) {
        opacity_ = opacity;
        drop_ = drop;
        update();
    }

protected:
    void draw(QPainter* painter) override {
        // Nothing of the content shows yet: it need not be drawn at all.
        if (opacity_ <= 0) return;
        // A widget's effect gets its content drawn afresh on every call for its picture, though
        // each frame of the arrival only fades and moves it. The picture stays while the content is
        // unchanged: Qt keeps a copy in its pixmap cache and drops that copy as soon as anything
        // in the content asks to be repainted, so a picture no longer shared is out of date. A
        // picture drawn for another pixel density (a grab at scale 2) is drawn again too, and so is
        // every picture of a hidden content, whose repaints ask nothing.
        const auto* content = qobject_cast<const QWidget*>(parent());
        if (picture_.isNull() || picture_.isDetached() || !content || !content->isVisible() ||
            picture_.devicePixelRatio() != painter->device()->devicePixelRatio())
            picture_ = sourcePixmap(Qt::LogicalCoordinates, &offset_, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * opacity_);
        painter->drawPixmap(QPointF(offset_) + QPointF(0, drop_), picture_);
        painter->restore();
    }

private:
    double opacity_ = 1;
    double drop_ = 0;
    QPixmap picture_;
    QPoint offset_;
};

// The tab's scroll view in the stack. A box layout places each of its items again whenever the
// view takes a new size, as it does on every frame of a height ease, and every placing, even where
// the item already stands, makes Qt drop its copy of what the scroll view shows, which the arrival
// effect keeps as its picture. A place that would leave the scroll view where it stands (its
// fixed height holds it when the stack is squeezed) leaves it alone.
class SteadyWidgetItem final : public QWidgetItemV2 {
public:
    using QWidgetItemV2::QWidgetItemV2;
    void setGeometry(const QRect& rect) override {
        QWidget* view = widget();
        const QRect lands(rect.topLeft(), rect.size().boundedTo(view->maximumSize()).expandedTo(view->minimumSize()));
        if (!isEmpty() && alignment() == Qt::Alignment() && lands == view->geometry()) return;
        QWidgetItemV2::setGeometry(rect);
    }
};

// The stack's height at the panel's width: wrapping texts inside take the lines they need there.
int naturalHeight(QLayout* stack, int width) {
    return stack->hasHeightForWidth() ? stack->totalHeightForWidth(width) : stack->sizeHint().height();
}

}  // namespace

IslandExpandedView::IslandExpandedView(WidgetRegistry registry, IslandUiState& uiState, ExpandedIslandSources sources,
                                       ExpandedIslandScreen screen, QWidget* parent)
    : QWidget(parent),
      registry_(std::move(registry)),
      uiState_(uiState),
      sources_(std::move(sources)),
      screen_(screen),
      shownTab_(uiState.tab().selectedTab()),
      stack_(new QVBoxLayout(this)) {
    // "Choose widgets" and the empty tab open the settings with the widget switches in view.
    if (!sources_.openWidgetSettings && sources_.openSettingsAt)
        sources_.openWidgetSettings = [open = sources_.openSettingsAt] {
            open(std::string(toString(SettingsPane::appearance)), std::string(toString(SettingsAnchor::widgets)));
        };
    // The view draws nothing of its own, and a new height moves none of its rows: the stack's
    // stretch takes it up. So a new height repaints only what it uncovers, not the whole view and
    // all it holds on every frame of a height ease.
    setAttribute(Qt::WA_StaticContents);
    stack_->setContentsMargins(0, 0, 0, int(PanelHeights::bottomPadding));
    stack_->setSpacing(int(PanelHeights::stackGap));
    stack_->setSizeConstraint(QLayout::SetNoConstraint);
    // The bar's buttons and the tabs' content are made again as they change, which leaves them
    // at the end of the window's chain: Tab goes as the island reads instead, the bar first.
    FocusRings::readsInOrder(this);
    topBar_ = new IslandTopBar({}, uiState_, this);
    topBar_->setMoments(sources_.moments);
    stack_->addWidget(topBar_, 0, Qt::AlignHCenter);
    // Room beyond the stack's own height, while the panel eases between two heights, stays below
    // it; the stack's rows go in before this stretch.
    stack_->addStretch(1);
    ease_ = new MotionAnimation(0, this);
    connect(ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        easing_ = value.toDouble();
        updateGeometry();
    });
    connect(ease_, &QAbstractAnimation::finished, this, [this] {
        easing_.reset();
        updateGeometry();
    });
    for (auto signal :
         {&IslandTabState::askingYouChanged, &IslandTabState::whatsNewChanged, &IslandTabState::whatsNewLeavingChanged,
          &IslandTabState::crashQuestionChanged, &IslandTabState::crashQuestionLeavingChanged,
          &IslandTabState::usageQuestionChanged, &IslandTabState::usageQuestionLeavingChanged})
        connect(&uiState_.tab(), signal, this, &IslandExpandedView::refresh);
    for (auto signal : {&IslandSetupState::onboardingChanged, &IslandSetupState::onboardingLeavingChanged})
        connect(&uiState_.setup(), signal, this, &IslandExpandedView::refresh);
    connect(&uiState_.keyboard(), &IslandKeyboardState::holdDictationThroughCollapseChanged, this,
            &IslandExpandedView::refresh);
    connect(&uiState_.tab(), &IslandTabState::selectedTabChanged, this, &IslandExpandedView::tabSwitched);
    if (sources_.dictation) sources_.dictation->observe(this, [this] { dictationChanged(); });
    bannerPark_ = new QWidget(this);
    bannerPark_->hide();
    arrival_ = new MotionAnimation(1, this);
    connect(arrival_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        tabArrival_ = std::clamp(value.toDouble(), 0.0, 1.0);
        showArrival();
    });
    connect(arrival_, &QAbstractAnimation::finished, this, [this] {
        tabArrival_ = 1;
        showArrival();
    });
    connect(&uiState_.tab(), &IslandTabState::isArrangingChanged, this, &IslandExpandedView::arrangingChanged);
    fade_ = new MotionAnimation(0, this);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = std::clamp(value.toDouble(), 0.0, 1.0);
        arrangeFade_ = t;
        if (arrivingEffect_) arrivingEffect_->setOpacity(t);
        if (leavingPicture_) static_cast<LeavingPicture*>(leavingPicture_.data())->setOpacity(1 - t);
    });
    connect(fade_, &QAbstractAnimation::finished, this, [this] {
        arrangeFade_.reset();
        if (scroll_) scroll_->setGraphicsEffect(nullptr);
        delete leavingPicture_;
    });
    rebuild();
}

void IslandExpandedView::setScreen(ExpandedIslandScreen screen) {
    screen_ = screen;
    // New measures wait out of sight like any other change: the island rebuilds once it opens.
    refresh();
}

void IslandExpandedView::refresh() {
    if (outOfSight_) {
        staleWhileAway_ = true;
        return;
    }
    rebuild();
}

void IslandExpandedView::refreshBattery() {
    if (!topBar_) return;
    topBar_->setBattery(sources_.battery ? sources_.battery() : std::nullopt,
                        !sources_.showsBatteryPercentage || sources_.showsBatteryPercentage());
}

void IslandExpandedView::setOutOfSight(bool outOfSight) {
    if (outOfSight == outOfSight_) return;
    outOfSight_ = outOfSight;
    if (!outOfSight_ && staleWhileAway_) rebuild();
}

void IslandExpandedView::warmUpTabs() { warmUpQueue_ = registry_.visibleTabs(); }

bool IslandExpandedView::canWarmUp() const {
    return outOfSight_ && !uiState_.tab().isArranging() && stackContent(IslandTab::home) == PanelStackContent::tab;
}

bool IslandExpandedView::warmUpNextTab() {
    if (!canWarmUp() || warmUpQueue_.empty()) return !warmUpQueue_.empty();
    const IslandTab tab = warmUpQueue_.front();
    warmUpQueue_.erase(warmUpQueue_.begin());
    // The agents tab given over to the questions waiting shows no sections of its own.
    if (stackContent(tab) != PanelStackContent::tab) return !warmUpQueue_.empty();
    const int width = int(std::lround(screen_.panelWidth));
    const double room = PanelHeights::scrollMaximum(
        contentBudget(), PanelHeights::chrome(screen_.notchHeight, tab, PanelStackContent::tab, Theme::textScale()));
    // Inside the view and under the same scroll view as on screen, so that it reads the same
    // surroundings and style; never shown, so nothing of it reaches the screen.
    QWidget* content = buildTabContent(tab, Views::fresh);
    IslandWidgetProps::setYieldingContentRoom(content, room);
    auto* scroll = new TabScroll(content, room, {}, this);
    scroll->fit(width);
    scroll->resize(width, scroll->height());
    const qreal ratio = devicePixelRatioF();
    QImage picture(scroll->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    delete scroll;
    HoverTrace::note(sources_.trace, [tab] { return "tab " + std::string(toString(tab)) + " drawn out of sight"; });
    return !warmUpQueue_.empty();
}

PanelStackContent IslandExpandedView::stackContent() const { return stackContent(uiState_.tab().selectedTab()); }

bool IslandExpandedView::dictationOwnsPanel() const {
    const bool shows = sources_.dictation && sources_.dictation->showsIndicator();
    return shows || (uiState_.keyboard().holdDictationThroughCollapse() && !uiState_.panelIsTaken());
}

PanelStackContent IslandExpandedView::stackContent(IslandTab tab) const {
    const bool focusesQuestions = uiState_.tab().askingYou() && tab == IslandTab::agents;
    return PanelStackContentRules::resolve(dictationOwnsPanel(), registry_.demandsAttention(), uiState_.panelIsTaken(),
                                           focusesQuestions);
}

QWidget* IslandExpandedView::notesBanner() const {
    return notesBanner_ && notesBanner_->parentWidget() != bannerPark_ ? notesBanner_.data() : nullptr;
}

DictationOverlayView* IslandExpandedView::dictationOverlay() const {
    return static_cast<DictationOverlayView*>(overlay_.data());
}

// A change of the hold: the bar's badge follows at once; the overlay takes the new values, and
// only a change of who owns the panel renders the stack again.
void IslandExpandedView::dictationChanged() {
    if (!sources_.dictation) return;
    const DictationOverlayValues values = sources_.dictation->overlay();
    topBar_->setDictation({values.strip.isListening, values.isCleaning});
    if (dictationOwnsPanel() != dictationOwned_) {
        refresh();
        return;
    }
    DictationOverlayView* overlay = dictationOverlay();
    if (!overlay) return;
    // Frozen first, so the values of a collapsing island never reach its cards.
    overlay->setFrozen(!sources_.dictation->showsIndicator());
    overlay->setValues(values);
    stack_->activate();
    updateGeometry();
    measured();
}

// The overlay directly under the top bar while dictation owns the panel; it fades in as it comes.
void IslandExpandedView::placeOverlay() {
    dictationOwned_ = dictationOwnsPanel();
    if (!dictationOwned_) {
        if (overlay_) {
            stack_->removeWidget(overlay_);
            overlay_->hide();
            overlay_->deleteLater();
            overlay_.clear();
        }
        return;
    }
    IslandDictation* dictation = sources_.dictation;
    if (!overlay_) {
        DictationOverlayActions actions;
        actions.chooseInput = [dictation] {
            if (dictation) dictation->chooseInput();
        };
        actions.fixNotice = [dictation] {
            if (dictation) dictation->fixHoldNotice();
        };
        actions.dismissSilent = [dictation] {
            if (dictation) dictation->endSilentHold();
        };
        overlay_ = new DictationOverlayView(std::move(actions), this);
        overlay_->setObjectName(QStringLiteral("dictationOverlay"));
        overlay_->setContentsMargins(10, 0, 10, 0);
        if (!reduceMotion()) {
            auto* effect = new QGraphicsOpacityEffect(overlay_);
            effect->setOpacity(0);
            overlay_->setGraphicsEffect(effect);
            auto* fade = new MotionAnimation(0, overlay_);
            connect(fade, &QVariantAnimation::valueChanged, effect,
                    [effect](const QVariant& value) { effect->setOpacity(std::clamp(value.toDouble(), 0.0, 1.0)); });
            connect(fade, &QAbstractAnimation::finished, overlay_,
                    [overlay = overlay_.data()] { overlay->setGraphicsEffect(nullptr); });
            fade->animateTo(1, MotionCurve(Timed{TimingCurve::easeInOut(), 0.2}));
        }
    }
    const bool shows = dictation && dictation->showsIndicator();
    DictationOverlayView* overlay = dictationOverlay();
    overlay->setMaxTranscriptHeight(int(PanelHeights::transcriptMaximum(contentBudget(), chromeHeight())));
    overlay->setFrozen(!shows);
    overlay->setValues(dictation ? dictation->overlay() : DictationOverlayValues{});
    stack_->removeWidget(overlay_);
    stack_->insertWidget(1, overlay_);
    overlay_->show();
}

double IslandExpandedView::chromeHeight() const {
    return PanelHeights::chrome(screen_.notchHeight, uiState_.tab().selectedTab(), stackContent(), Theme::textScale());
}

double IslandExpandedView::contentBudget() const { return PanelHeights::contentBudget(screen_.height); }

QWidget* IslandExpandedView::column(const std::vector<WidgetSection>& sections, bool fillsRow, Views views) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(PanelHeights::stackGap));
    IslandWidgetProps::setFillsPairedRow(column, fillsRow);
    for (const auto& section : sections)
        if (QWidget* view = placed("tab", section, column, views)) layout->addWidget(view, fillsRow ? 1 : 0);
    if (!fillsRow) layout->addStretch(1);
    return column;
}

QWidget* IslandExpandedView::buildTabContent(IslandTab tab, Views views) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(int(PanelHeights::stackGap));
    const PanelStackContent stack = stackContent(tab);
    if (uiState_.tab().isArranging()) {
        auto chooseWidgets = [open = sources_.openWidgetSettings, after = sources_.onOpenSettings] {
            if (open) open();
            if (after) after();
        };
        layout->addWidget(new ArrangeModeView(registry_, tab, sources_.controls,
                                              {.done = [this] { leaveArranging(); }, .chooseWidgets = chooseWidgets},
                                              content));
        return content;
    }
    // The notes banner heads every tab's content; a tab drawn out of sight goes without it.
    if (views == Views::kept && sources_.notesBanner) {
        if (!notesBanner_) notesBanner_ = sources_.notesBanner(content);
        if (notesBanner_) {
            notesBanner_->setParent(content);
            layout->addWidget(notesBanner_);
            notesBanner_->setVisible(notesBanner_->sizeHint().height() > 0);
        }
    }
    auto sections = [&](WidgetColumn column) { return registry_.sections(stack, WidgetPlacement::panel, tab, column); };
    const auto full = sections(WidgetColumn::full);
    const auto leading = sections(WidgetColumn::leading);
    const auto trailing = sections(WidgetColumn::trailing);
    for (const auto& section : full)
        if (QWidget* view = placed("tab", section, content, views)) layout->addWidget(view);
    if (!leading.empty() || !trailing.empty()) {
        // A column of exactly one section beside another column stretches to the row's height on
        // the home tab, so the two cards of the row end up equally tall.
        const bool paired = tab == IslandTab::home && !leading.empty() && !trailing.empty();
        auto* row = new QWidget(content);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(int(PanelHeights::stackGap));
        if (!leading.empty()) rowLayout->addWidget(column(leading, paired && leading.size() == 1, views), 1);
        if (!trailing.empty()) rowLayout->addWidget(column(trailing, paired && trailing.size() == 1, views), 1);
        layout->addWidget(row);
    }
    if (full.empty() && leading.empty() && trailing.empty()) {
        auto* empty = new EmptyTabView(registry_.hasEnabledWidgets(tab, WidgetPlacement::panel),
                                       sources_.openWidgetSettings, sources_.onOpenSettings, content);
        empty->setPlayingOrDue(sources_.playingOrDue);
        layout->addWidget(empty);
    }
    layout->addStretch(1);
    return content;
}

// A kept view moves into its new place; a section seen for the first time gets a new view.
QWidget* IslandExpandedView::placed(const char* area, const WidgetSection& section, QWidget* parent, Views views) {
    if (views == Views::fresh) return section.view ? section.view(parent) : nullptr;
    const std::string key = std::string(area) + "/" + section.id;
    auto kept = sections_.find(key);
    QWidget* view = kept != sections_.end() ? kept->second.data() : nullptr;
    if (view) {
        view->setParent(parent);
        if (section.update) section.update(view);
        view->show();
    } else if (section.view) {
        view = section.view(parent);
    }
    if (view) placedNow_[key] = view;
    return view;
}

QWidget* IslandExpandedView::sectionView(const std::string& id) const {
    for (const char* area : {"attention/", "tab/"})
        if (auto found = sections_.find(area + id); found != sections_.end() && found->second)
            return found->second.data();
    return nullptr;
}

QWidget* IslandExpandedView::promptBar() const {
    return promptBar_ && !promptBar_->isHidden() ? promptBar_.data() : nullptr;
}

void IslandExpandedView::rebuild() {
    staleWhileAway_ = false;
    // The section views step out of the containers about to go, so that they outlive them.
    for (auto& [key, view] : sections_)
        if (view) {
            view->hide();
            view->setParent(this);
        }
    placedNow_.clear();
    // The banner steps out of the content about to go, into the park that is never shown.
    if (notesBanner_) notesBanner_->setParent(bannerPark_);
    for (QWidget* old : {attention_, oneOff_, static_cast<QWidget*>(scroll_)}) {
        if (!old) continue;
        stack_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    attention_ = oneOff_ = nullptr;
    scroll_ = nullptr;
    tabContent_ = nullptr;

    const GutterBudget budget(screen_.panelWidth, screen_.notchWidth, screen_.tightening);
    const int sessions = sources_.sessionCount ? sources_.sessionCount() : 0;
    TopBarInputs inputs;
    inputs.reservedWidth = budget.reservedCentre();
    inputs.gutterWidth = budget.layoutGutter();
    inputs.tabs = registry_.visibleTabs();
    if (sessions > 0) inputs.onClear = sources_.clearAllSessions;
    inputs.onCollapse = sources_.onCollapse;
    inputs.onOpenSettings = sources_.onOpenSettings;
    topBar_->setFixedSize(int(std::lround(screen_.panelWidth)), int(PanelHeights::topBar(screen_.notchHeight)));
    topBar_->setReduceMotion(reduceMotion());
    refreshBattery();
    IslandWidgetProps::setReducesMotion(this, reduceMotion());
    topBar_->setSessionCount(sessions);
    topBar_->setInputs(std::move(inputs));
    setFixedWidth(int(std::lround(screen_.panelWidth)));

    const PanelStackContent content = stackContent();
    const IslandTab tab = uiState_.tab().selectedTab();
    const double room = PanelHeights::scrollMaximum(contentBudget(), chromeHeight());
    if (sources_.dictation) {
        const DictationOverlayValues values = sources_.dictation->overlay();
        topBar_->setDictation({values.strip.isListening, values.isCleaning});
    }
    placeOverlay();

    if (content == PanelStackContent::attentionOnly) {
        attention_ = new QWidget(this);
        auto* layout = new QVBoxLayout(attention_);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(int(PanelHeights::stackGap));
        IslandWidgetProps::setShowsOnlyWaitingSessions(attention_, true);
        for (WidgetColumn column : {WidgetColumn::leading, WidgetColumn::trailing, WidgetColumn::full})
            for (const auto& section : registry_.sections(content, WidgetPlacement::panel, tab, column))
                if (QWidget* view = placed("attention", section, attention_, Views::kept)) layout->addWidget(view);
        if (uiState_.tab().askingYou() && tab == IslandTab::agents)
            layout->addWidget(makeShowAllAgentsLink([this] { uiState_.tab().setAskingYou(false); }, attention_), 0,
                              Qt::AlignHCenter);
        stack_->insertWidget(stack_->count() - 1, attention_);
    }

    OneOffFlags flags{uiState_.setup().onboarding() != nullptr, uiState_.setup().onboardingLeaving() != nullptr,
                      uiState_.tab().whatsNew().has_value(),    uiState_.tab().whatsNewLeaving().has_value(),
                      uiState_.tab().crashQuestion(),           uiState_.tab().crashQuestionLeaving(),
                      uiState_.tab().usageQuestion(),           uiState_.tab().usageQuestionLeaving()};
    if (const auto choice = chooseOneOff(flags)) {
        switch (choice->card) {
            case OneOffCard::onboarding: {
                const std::shared_ptr<OnboardingModel>& model = uiState_.setup().onboarding()
                                                                    ? uiState_.setup().onboarding()
                                                                    : uiState_.setup().onboardingLeaving();
                if (!sources_.setupPanel || !model) break;
                QPointer<IslandExpandedView> self(this);
                oneOff_ = sources_.setupPanel(
                    *model, room, registry_.visibleTabs(),
                    [self] {
                        if (self) self->fitted(0);
                    },
                    this);
                break;
            }
            case OneOffCard::whatsNew:
                oneOff_ = new WhatsNewCard(
                    uiState_.tab().whatsNew() ? *uiState_.tab().whatsNew() : *uiState_.tab().whatsNewLeaving(),
                    {.onDismiss = [this] { uiState_.tab().dismissWhatsNew(); },
                     .arrives = true,
                     .reduceMotion = reduceMotion()},
                    this);
                break;
            case OneOffCard::crashQuestion: {
                auto* card =
                    new CrashQuestionCard([this](bool send) { uiState_.tab().answerCrashQuestion(send); }, this);
                card->setLeaving(!choice->takesClicks);
                oneOff_ = card;
                break;
            }
            case OneOffCard::usageQuestion: {
                auto* card =
                    new UsageQuestionCard([this](bool share) { uiState_.tab().answerUsageQuestion(share); }, this);
                card->setLeaving(!choice->takesClicks);
                oneOff_ = card;
                break;
            }
        }
        if (oneOff_) {
            // A leaving card stays on screen while it fades, but no longer takes clicks.
            oneOff_->setAttribute(Qt::WA_TransparentForMouseEvents, !choice->takesClicks);
            stack_->insertWidget(stack_->count() - 1, oneOff_);
        }
    }

    if (content == PanelStackContent::tab) {
        tabContent_ = buildTabContent(tab, Views::kept);
        IslandWidgetProps::setYieldingContentRoom(tabContent_, room);
        auto* scroll = new TabScroll(
            tabContent_, room, [this](int before) { fitted(before); }, this);
        scroll->fit(int(std::lround(screen_.panelWidth)));
        if (arrangeFade_) {
            // A render in the middle of the fade: the new content carries on where the fade is.
            arrivingEffect_ = new QGraphicsOpacityEffect(scroll);
            arrivingEffect_->setOpacity(*arrangeFade_);
            scroll->setGraphicsEffect(arrivingEffect_);
        }
        // A render in the middle of a tab switch: the new content carries on arriving.
        if (tabArrival_ < 1 && !arrangeFade_) {
            arrivalEffect_ = new ArrivalEffect(scroll);
            scroll->setGraphicsEffect(arrivalEffect_);
            showArrival();
        }
        // A tick when the person's scrolling reaches either end of the tab.
        if (sources_.moments) new ScrollEndTick(scroll, Qt::Vertical, *sources_.moments);
        scroll_ = scroll;
        stack_->insertItem(stack_->count() - 1, new SteadyWidgetItem(scroll_));
    }
    // The quick prompt bar stands under the agents tab's content, in the room the panel's heights
    // keep for it.
    if (promptBar_) stack_->removeWidget(promptBar_);
    if (content == PanelStackContent::tab && tab == IslandTab::agents && sources_.promptBar) {
        if (!promptBar_) promptBar_ = sources_.promptBar(this);
        if (promptBar_) {
            stack_->insertWidget(stack_->count() - 1, promptBar_);
            promptBar_->show();
        }
    } else if (promptBar_) {
        promptBar_->hide();
    }
    for (QWidget* child : {attention_, oneOff_, static_cast<QWidget*>(scroll_)})
        if (child) child->show();
    // Sections that left the render go with their views. While the person arranges, the tab's
    // views wait hidden, so the sections come back as they were after "Done".
    for (auto it = sections_.begin(); it != sections_.end();) {
        const bool parked = uiState_.tab().isArranging() && it->first.rfind("tab/", 0) == 0;
        if (placedNow_.count(it->first) || !it->second || parked) {
            ++it;
            continue;
        }
        it->second->deleteLater();
        it = sections_.erase(it);
    }
    for (auto& [key, view] : placedNow_) sections_[key] = view;
    placedNow_.clear();
    if (leavingPicture_) leavingPicture_->raise();
    stack_->activate();
    updateGeometry();
    measured();
}

void IslandExpandedView::measured() {
    const double natural = naturalHeight(stack_, int(std::lround(screen_.panelWidth)));
    uiState_.tab().setPanelOverflow(PanelHeights::overflow(natural, contentBudget()));
    // Heights seen while a switch holds the panel belong to neither tab.
    if (!tabHold_) heightOnTab_[uiState_.tab().selectedTab()] = std::min(natural, contentBudget());
}

QSize IslandExpandedView::sizeHint() const {
    const double natural =
        std::min(double(naturalHeight(stack_, int(std::lround(screen_.panelWidth)))), contentBudget());
    const double height = tabHold_ ? *tabHold_ : easing_ ? *easing_ : natural;
    return {int(std::lround(screen_.panelWidth)), int(std::lround(height))};
}

void IslandExpandedView::tabSwitched() {
    const IslandTab old = shownTab_;
    shownTab_ = uiState_.tab().selectedTab();
    if (!reduceMotion()) {
        const auto held = heightOnTab_.find(old);
        if (held != heightOnTab_.end()) tabHold_ = held->second;
    }
    // The new content starts out unseen; it comes in with the height's ease.
    arrival_->jumpTo(0);
    tabArrival_ = 0;
    const std::string name(toString(shownTab_));
    HoverTrace::note(sources_.trace, [name] { return "tab → " + name; });
    rebuild();
    // The panel holds the old tab's height for a moment while the new content lays out, then eases
    // to the new height while the content fades in from a little lower.
    QTimer::singleShot(int(tabHoldDelay * 1000), this, [this] {
        const MotionCurve curve = islandLayoutCurve(reduceMotion());
        arrival_->animateTo(1, curve);
        if (!tabHold_) return;
        const double from = *tabHold_;
        tabHold_.reset();
        measured();
        ease_->jumpTo(from);
        easing_ = from;
        ease_->animateTo(std::min(double(naturalHeight(stack_, int(std::lround(screen_.panelWidth)))), contentBudget()),
                         curve);
    });
}

double IslandExpandedView::tabDrop() const { return reduceMotion() ? 0 : (1 - tabArrival_) * arrivalDrop; }

void IslandExpandedView::showArrival() {
    if (!arrivalEffect_) return;
    if (tabArrival_ >= 1) {
        // Arrived: the content draws itself again.
        if (scroll_ && scroll_->graphicsEffect() == arrivalEffect_) scroll_->setGraphicsEffect(nullptr);
        return;
    }
    static_cast<ArrivalEffect*>(arrivalEffect_.data())->set(tabArrival_, tabDrop());
}

// The tab's content took a new height (rows came or went, a card grew): on screen the panel eases
// from the height it showed to the new one, with the motion of the session list.
void IslandExpandedView::fitted(int scrollBefore) {
    stack_->activate();
    // What the panel showed: its height now, less what the scroll view just grew by.
    const double from = easing_ ? *easing_ : sizeHint().height() - (scroll_ ? scroll_->height() - scrollBefore : 0);
    measured();
    const double to = std::min(double(naturalHeight(stack_, int(std::lround(screen_.panelWidth)))), contentBudget());
    if (isVisible() && !tabHold_ && std::abs(to - from) >= 1) {
        ease_->jumpTo(from);
        easing_ = from;
        ease_->animateTo(to, islandLayoutCurve(reduceMotion()));
    }
    updateGeometry();
}

// "Done" leaves the way the arrange mode says; the top bar's toggle leaves with the tab motion.
void IslandExpandedView::leaveArranging() {
    arrangeCurve_ = ArrangeModeView::doneMotion(reduceMotion());
    uiState_.tab().setIsArranging(false);
}

void IslandExpandedView::arrangingChanged() {
    const MotionCurve curve = arrangeCurve_.value_or(islandLayoutCurve(reduceMotion()));
    arrangeCurve_.reset();
    // Closing the island leaves the mode too; nothing on screen fades then.
    if (!isVisible()) {
        rebuild();
        return;
    }
    QPixmap leaving;
    QRect at;
    if (scroll_ && scroll_->isVisible()) {
        leaving = widgetPicture(scroll_);
        at = scroll_->geometry();
    }
    const double fromHeight = sizeHint().height();
    rebuild();
    fadeFrom(leaving, at, fromHeight, curve);
}

// The arrange mode comes and goes with an opacity transition: the old content's picture fades out
// where it stood while the new content fades in, and the panel eases to its new height.
void IslandExpandedView::fadeFrom(const QPixmap& leaving, QRect at, double fromHeight, const MotionCurve& curve) {
    fade_->stop();
    delete leavingPicture_;
    if (!leaving.isNull()) {
        auto* picture = new LeavingPicture(leaving, this);
        picture->setGeometry(at);
        picture->show();
        picture->raise();
        leavingPicture_ = picture;
    }
    if (scroll_) {
        arrivingEffect_ = new QGraphicsOpacityEffect(scroll_);
        arrivingEffect_->setOpacity(0);
        scroll_->setGraphicsEffect(arrivingEffect_);
    }
    arrangeFade_ = 0;
    fade_->jumpTo(0);
    fade_->animateTo(1, curve);
    if (!tabHold_) {
        ease_->jumpTo(fromHeight);
        easing_ = fromHeight;
        ease_->animateTo(std::min(double(stack_->sizeHint().height()), contentBudget()), curve);
    }
}

void IslandExpandedView::paintEvent(QPaintEvent*) {}

}  // namespace corvane

#include "moc_IslandExpandedView.cpp"
