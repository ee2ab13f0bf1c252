/*
 * Builds the notice's faces, hands them to an IslandPanel and keeps them in step with the notice's
 * labels and texts. Setters store a value and call announce(), whose changed() signal makes the
 * views read everything back in refresh(). When the icon and the leading label have one id and
 * conversions are direct, a single InfoLabelView serves both faces, so the views check its parent
 * before placing it. State changes from the presenter put that widget into the face to be shown,
 * or fly it there in the coordinates of the IslandContentView.
 */
#include "IslandKit/PanelNotice/PanelNotice.hpp"

#include <QFontMetrics>
#include <QPainter>

#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "IslandKit/Views/ContentTransition.hpp"
#include "IslandKit/Views/IslandContentView.hpp"
#include "IslandKit/Views/IslandFace.hpp"
#include "IslandKit/Views/IslandView.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double kTitleSize = 13;
constexpr double kDescriptionSize = 11;
constexpr double kLineSpacing = 2;

QFont titleFont() { return Theme::scaledFont(kTitleSize, QFont::DemiBold); }
QFont descriptionFont() { return Theme::scaledFont(kDescriptionSize); }

}  // namespace

PanelNotice::PanelNotice(Arguments arguments, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer)
    : icon_(std::move(arguments.icon)),
      title_(std::move(arguments.title)),
      description_(std::move(arguments.description)),
      flight_(new MotionAnimation(1, this)) {
    // The views read the notice in their constructors, while presenter_ is still null, so
    // refresh() must not reach for it. InfoView is built and connected first, so it is the one to
    // adopt a newly made shared icon.
    auto* expanded = new InfoView(*this);
    auto* leading = new InfoCompactView(*this, true);
    auto* trailing = new InfoCompactView(*this, false);
    presenter_ = std::make_unique<IslandPanel>(arguments.hoverBehavior, arguments.style, expanded, leading, trailing,
                                               std::move(timers), layer);
    IslandContentView::install(*presenter_);
    if (!arguments.compactLeading) {
        setCompactLeading(icon_);
        // Sharing needs this flag, which was still false during setCompactLeading(); the extra
        // announce() makes the views swap their own labels for the shared one.
        shouldSkipHideWhenConverting_ = true;
        announce();
    } else {
        setCompactLeading(*arguments.compactLeading);
    }
    setCompactTrailing(std::move(arguments.compactTrailing));
    connect(presenter_.get(), &IslandPanel::stateChanged, this, &PanelNotice::stateChanged);
    connect(flight_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (!sharedIcon_ || !flightTarget_ || !sharedIcon_->parentWidget()) return;
        // The end is read anew on each tick, so the flight follows a face that moves or resizes.
        // With f = 0.25, a start x of 10 and an end x of 50 give 20.
        const QRect end = iconPlace(flightTarget_, sharedIcon_->parentWidget());
        const double f = value.toDouble();
        auto mix = [f](int a, int b) { return int(std::lround(a + (b - a) * f)); };
        sharedIcon_->setGeometry(mix(flightStart_.x(), end.x()), mix(flightStart_.y(), end.y()),
                                 mix(flightStart_.width(), end.width()), mix(flightStart_.height(), end.height()));
    });
    connect(flight_, &QAbstractAnimation::finished, this, [this] {
        if (flightTarget_) claimIcon(flightTarget_);
        flightTarget_ = nullptr;
    });
}

// The views hold a reference to the notice, so the presenter goes first, while the members they
// read still exist. An icon destroyed along with its parent has left the QPointer null, and the
// delete does nothing.
PanelNotice::~PanelNotice() {
    presenter_.reset();
    delete sharedIcon_.data();
}

// Identity decides, not looks: two labels made from one image have different ids and are not
// shared, while a copy of a label keeps its id.
bool PanelNotice::sharesIcon() const {
    return shouldSkipHideWhenConverting_ && icon_ && compactLeading_ && icon_->id() == compactLeading_->id();
}

InfoLabelView* PanelNotice::sharedIconView() {
    if (!sharesIcon()) return nullptr;
    if (!sharedIcon_) sharedIcon_ = new InfoLabelView(*icon_);
    return sharedIcon_;
}

// Every change reaches the views through here: a label that is no longer shared is dropped first.
void PanelNotice::announce() {
    // Dropped before the signal, so the views' pointers already read null in refresh() and they
    // build labels of their own.
    if (sharedIcon_ && (!sharesIcon() || sharedIcon_->label().id() != icon_->id())) {
        flight_->stop();
        delete sharedIcon_.data();
    }
    emit changed();
}

// Where the icon stands in a face, in the coordinates of `root`.
QRect PanelNotice::iconPlace(QWidget* face, QWidget* root) const {
    // The expanded row holds a 40 by 40 square at its left edge, centred in height: a face 60 tall
    // puts it at y = 10. A compact side is filled whole. `root` must be the face or one of its
    // ancestors, as mapTo() requires.
    const bool row = face == presenter_->expandedContent();
    const QSize size = row ? QSize(40, 40) : face->size();
    const QPoint corner(0, row ? (face->height() - size.height()) / 2 : 0);
    return {face->mapTo(root, corner), size};
}

void PanelNotice::claimIcon(QWidget* face) {
    if (!sharedIcon_) return;
    sharedIcon_->setParent(face);
    sharedIcon_->setGeometry(iconPlace(face, face));
    // setParent() hides a widget, so it has to be shown again.
    sharedIcon_->show();
    if (face == presenter_->expandedContent()) face->update();
}

void PanelNotice::stateChanged(PanelState state) {
    const PanelState from = lastState_;
    lastState_ = state;
    if (!sharedIcon_ || state == PanelState::hidden) return;
    QWidget* face = state == PanelState::expanded ? presenter_->expandedContent() : presenter_->compactLeadingContent();
    QWidget* root = presenter_->window() ? presenter_->window()->findChild<IslandContentView*>() : nullptr;
    // Compact to expanded flies; hidden to compact does not. Without a content view or a visible
    // starting place there is nothing to travel from, and the icon goes into the face at once.
    const bool direct = from != PanelState::hidden && from != state;
    if (!direct || !root || !sharedIcon_->parentWidget() || !sharedIcon_->isVisibleTo(root->window())) {
        flight_->stop();
        return claimIcon(face);
    }
    // One widget travels from its old place to its new one above the island.
    flightStart_ = QRect(sharedIcon_->mapTo(root, QPoint()), sharedIcon_->size());
    // The start had to be mapped while the old parent still held the icon. An icon caught in
    // mid-flight already sits in `root`, so it turns round from where it is.
    sharedIcon_->setParent(root);
    sharedIcon_->setGeometry(flightStart_);
    sharedIcon_->show();
    sharedIcon_->raise();
    flightTarget_ = face;
    flight_->jumpTo(0);
    flight_->animateTo(1, curveOf(presenter_->lastAnimation().value_or(presenter_->effectiveConversionAnimation())));
}

// The leading side keeps its label, so an icon with a new id ends the sharing until
// setCompactLeading() receives that same label.
void PanelNotice::setIcon(std::optional<InfoLabel> icon) {
    icon_ = std::move(icon);
    announce();
}

void PanelNotice::setTitle(std::string title) {
    title_ = std::move(title);
    announce();
}

void PanelNotice::setDescription(std::optional<std::string> description) {
    description_ = std::move(description);
    announce();
}

void PanelNotice::setTextColor(std::optional<QColor> color) {
    textColor_ = color;
    announce();
}

void PanelNotice::setCompactLeading(std::optional<InfoLabel> label) {
    compactLeading_ = std::move(label);
    presenter_->setDisableCompactLeading(!compactLeading_);
    announce();
}

void PanelNotice::setCompactTrailing(std::optional<InfoLabel> label) {
    compactTrailing_ = std::move(label);
    presenter_->setDisableCompactTrailing(!compactTrailing_);
    announce();
}

void PanelNotice::expand(const PanelScreen& screen, IslandPanel::Completion done) {
    presenter_->expand(screen, std::move(done), shouldSkipHideWhenConverting_);
}

void PanelNotice::compact(const PanelScreen& screen, IslandPanel::Completion done) {
    presenter_->compact(screen, std::move(done), shouldSkipHideWhenConverting_);
}

void PanelNotice::hide(IslandPanel::Completion done) { presenter_->hide(std::move(done)); }

InfoView::InfoView(PanelNotice& info, QWidget* parent) : QWidget(parent), info_(info) {
    connect(&info_, &PanelNotice::changed, this, &InfoView::refresh);
    refresh();
}

void InfoView::refresh() {
    const std::optional<InfoLabel>& icon = info_.icon();
    if (InfoLabelView* shared = info_.sharedIconView()) {
        if (icon_ != shared) delete icon_.data();
        icon_ = shared;
        // Unplaced yet: the row takes it; otherwise it stays where the state put it.
        if (!shared->parentWidget()) {
            shared->setParent(this);
            shared->show();
        }
    } else if (!icon || !icon_ || icon_->label().id() != icon->id()) {
        // A change of text alone does not come here: the widget is kept, and a progress ring does
        // not start its entry again.
        delete icon_.data();
        if (icon) {
            icon_ = new InfoLabelView(*icon, this);
            icon_->show();
        }
    }
    updateGeometry();
    // Qt sends no resize event when the row keeps its size, so a new icon is placed by hand; the
    // handler ignores its argument.
    resizeEvent(nullptr);
    update();
}

QColor InfoView::titleColor() const {
    if (info_.textColor()) return *info_.textColor();
    if (PanelEnvironment::notchStyle(this).isNotch()) return Qt::white;
    return foreground(Theme::colorScheme(this) == ColorScheme::dark);
}

QColor InfoView::descriptionColor() const {
    QColor colour;
    // Both fixed title colours lose half of their own alpha: opaque white comes out at 0.5, a
    // colour at 0.6 comes out at 0.3.
    if (info_.textColor() || PanelEnvironment::notchStyle(this).isNotch()) {
        colour = titleColor();
        colour.setAlphaF(colour.alphaF() * 0.5f);
        return colour;
    }
    return foreground(Theme::colorScheme(this) == ColorScheme::dark, ForegroundLevel::secondary);
}

QSize InfoView::sizeHint() const {
    const QFontMetricsF title(titleFont());
    double textWidth = title.horizontalAdvance(qs(l10n::tr(info_.title())));
    if (info_.description())
        textWidth =
            std::max(textWidth, QFontMetricsF(descriptionFont()).horizontalAdvance(qs(l10n::tr(*info_.description()))));
    // Measured from the label, not the widget, so the room stays while the shared icon is away. An
    // icon 40 wide and a text of 83.2 need 133.2, rounded up to 134.
    const std::optional<InfoLabel>& icon = info_.icon();
    const double iconWidth =
        icon ? InfoLabelView::naturalSize(*icon, PanelSection::expanded).width() + PanelNotice::rowSpacing : 0;
    return {int(std::ceil(iconWidth + textWidth)), int(PanelNotice::rowHeight)};
}

QRectF InfoView::textRect() const {
    const std::optional<InfoLabel>& icon = info_.icon();
    const double left =
        icon ? InfoLabelView::naturalSize(*icon, PanelSection::expanded).width() + PanelNotice::rowSpacing : 0;
    // A row 30 wide with its text starting at 50 gives a width of 0, not -20.
    return {left, 0, std::max(0.0, width() - left), double(height())};
}

void InfoView::resizeEvent(QResizeEvent*) {
    if (!icon_ || icon_->parentWidget() != this) return;
    // The height is capped and the width kept: a hint of 60 by 60 in a row 40 tall becomes 60 by
    // 40.
    const QSize size = icon_->sizeHint().boundedTo(QSize(icon_->sizeHint().width(), height()));
    icon_->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
}

void InfoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area = textRect();
    const QFontMetricsF title(titleFont());
    const QFontMetricsF description(descriptionFont());
    const bool twoLines = info_.description().has_value();
    // The lines are centred as one block: in a height of 40, a title of 16 and a description of 14
    // make 32 with the gap, so they start at 4 and 22. A title alone starts at 12.
    const double height = title.height() + (twoLines ? kLineSpacing + description.height() : 0);
    double top = area.top() + (area.height() - height) / 2;
    painter.setFont(titleFont());
    painter.setPen(titleColor());
    painter.drawText(QRectF(area.left(), top, area.width(), title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(l10n::tr(info_.title())));
    if (!twoLines) return;
    top += title.height() + kLineSpacing;
    painter.setFont(descriptionFont());
    painter.setPen(descriptionColor());
    painter.drawText(QRectF(area.left(), top, area.width(), description.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     qs(l10n::tr(*info_.description())));
}

InfoCompactView::InfoCompactView(PanelNotice& info, bool leading, QWidget* parent)
    : QWidget(parent), info_(info), leading_(leading), transition_(new SnapshotTransition(this)) {
    connect(&info_, &PanelNotice::changed, this, &InfoCompactView::refresh);
    connect(transition_, &SnapshotTransition::changed, this, [this] {
        // A label that has gone out leaves no room behind.
        if (!transition_->running() && !label_) {
            size_ = {};
            updateGeometry();
        }
    });
    refresh();
}

// Without a label, size_ still holds the room of one that is going out, so the side does not
// collapse under it.
QSize InfoCompactView::sizeHint() const {
    if (label_) return InfoLabelView::naturalSize(label_->label(), PanelEnvironment::notchSection(this));
    return size_;
}

void InfoCompactView::resizeEvent(QResizeEvent*) {
    if (label_ && label_->parentWidget() == this) label_->setGeometry(rect());
}

void InfoCompactView::refresh() {
    const std::optional<InfoLabel>& wanted = leading_ ? info_.compactLeading() : info_.compactTrailing();
    InfoLabelView* shared = leading_ ? info_.sharedIconView() : nullptr;
    // changed() also comes for texts and for the other side, and must not restart this label's
    // transition. The same id in another widget goes on, as that is the switch to the shared icon.
    if (label_ && wanted && label_->label().id() == wanted->id() && (!shared || label_ == shared)) return;
    const bool shown = isVisible();
    const MotionCurve curve{Spring{0.4, 0.85}};
    if (label_) {
        InfoLabelView* old = label_;
        label_ = nullptr;
        if (old->parentWidget() != this) {
            // The shared icon lives elsewhere now; it is not ours to take out.
        } else if (shown) {
            size_ = old->size();
            transition_->run(old, false, ContentTransition::blurScaleFade(), curve);
            // With `old` as context the connection ends when it dies. Deletion is deferred because
            // the signal is still being delivered.
            connect(transition_, &SnapshotTransition::changed, old, [this, old] {
                if (transition_->content() != old) old->deleteLater();
            });
        } else {
            delete old;
        }
    }
    if (shared) {
        label_ = shared;
        if (!shared->parentWidget()) {
            shared->setParent(this);
            shared->setGeometry(rect());
            shared->show();
        }
    } else if (wanted) {
        label_ = new InfoLabelView(*wanted, this);
        label_->setGeometry(rect());
        if (shown)
            transition_->run(label_, true, ContentTransition::blurScaleFade(), curve);
        else
            label_->show();
    }
    if (!label_ && !transition_->running()) size_ = {};
    updateGeometry();
}

void InfoCompactView::paintEvent(QPaintEvent*) {
    // A label at rest is a child widget and paints itself. The transition's content is drawn at
    // its own size from the top left, not stretched to the side.
    if (!transition_->content()) return;
    QPainter painter(this);
    transition_->paint(painter, QRectF(QPointF(), QSizeF(transition_->content()->size())));
}

}  // namespace corvane

#include "moc_PanelNotice.cpp"
