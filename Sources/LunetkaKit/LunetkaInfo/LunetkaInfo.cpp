/*
 * Puts an icon, a title and an optional description into an island panel, with a small label on
 * either side of it for the compact form. The info object holds the values; each setter stores its
 * value and emits changed, and the views then read back what they need. Opening, shrinking and
 * hiding are handed to the presenter, which also owns the three views. The compact setters tell
 * the presenter which sides are empty as well, so they may run only once it exists.
 */
#include "LunetkaKit/LunetkaInfo/LunetkaInfo.hpp"

#include <QFontMetrics>
#include <QPainter>

#include "LunetkaKit/Support/QtText.hpp"
#include "LunetkaKit/Theme/Theme.hpp"
#include "LunetkaKit/Views/ContentTransition.hpp"
#include "LunetkaKit/Views/IslandFace.hpp"
#include "LunetkaKit/Views/NotchContentView.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double kTitleSize = 13;
constexpr double kDescriptionSize = 11;
constexpr double kLineSpacing = 2;

QFont titleFont() { return Theme::scaledFont(kTitleSize, QFont::DemiBold); }
QFont descriptionFont() { return Theme::scaledFont(kDescriptionSize); }

}  // namespace

// The member list comes first because InfoView reads the icon in its own constructor. The compact
// views start empty and are filled by the two setter calls at the end, through changed.
LunetkaInfo::LunetkaInfo(Arguments arguments, std::unique_ptr<PanelTimers> timers, PanelWindowLayer* layer)
    : icon_(std::move(arguments.icon)),
      title_(std::move(arguments.title)),
      description_(std::move(arguments.description)) {
    auto* expanded = new InfoView(*this);
    auto* leading = new InfoCompactView(*this, true);
    auto* trailing = new InfoCompactView(*this, false);
    presenter_ = std::make_unique<Lunetka>(arguments.hoverBehavior, arguments.style, expanded, leading, trailing,
                                           std::move(timers), layer);
    NotchContentView::install(*presenter_);
    // With no compact leading argument a copy of the icon takes that side, and conversions go
    // straight to the new form without hiding in between. Being a copy, it does not follow a later
    // setIcon.
    if (!arguments.compactLeading) {
        setCompactLeading(icon_);
        shouldSkipHideWhenConverting_ = true;
    } else {
        setCompactLeading(*arguments.compactLeading);
    }
    setCompactTrailing(std::move(arguments.compactTrailing));
}

// The views hold a reference to this object, so the presenter that deletes them has to go while
// the members are still alive.
LunetkaInfo::~LunetkaInfo() { presenter_.reset(); }

void LunetkaInfo::setIcon(std::optional<InfoLabel> icon) {
    icon_ = std::move(icon);
    emit changed();
}

void LunetkaInfo::setTitle(std::string title) {
    title_ = std::move(title);
    emit changed();
}

void LunetkaInfo::setDescription(std::optional<std::string> description) {
    description_ = std::move(description);
    emit changed();
}

void LunetkaInfo::setTextColor(std::optional<QColor> color) {
    textColor_ = color;
    emit changed();
}

// An empty label switches its side off in the presenter. With both sides off, a request for
// compact turns into a hide.
void LunetkaInfo::setCompactLeading(std::optional<InfoLabel> label) {
    compactLeading_ = std::move(label);
    presenter_->setDisableCompactLeading(!compactLeading_);
    emit changed();
}

void LunetkaInfo::setCompactTrailing(std::optional<InfoLabel> label) {
    compactTrailing_ = std::move(label);
    presenter_->setDisableCompactTrailing(!compactTrailing_);
    emit changed();
}

// The flag travels as skipHide, which the presenter prefers to its configuration's
// skipIntermediateHides.
void LunetkaInfo::expand(const LunetkaScreen& screen, Lunetka::Completion done) {
    presenter_->expand(screen, std::move(done), shouldSkipHideWhenConverting_);
}

void LunetkaInfo::compact(const LunetkaScreen& screen, Lunetka::Completion done) {
    presenter_->compact(screen, std::move(done), shouldSkipHideWhenConverting_);
}

void LunetkaInfo::hide(Lunetka::Completion done) { presenter_->hide(std::move(done)); }

InfoView::InfoView(LunetkaInfo& info, QWidget* parent) : QWidget(parent), info_(info) {
    connect(&info_, &LunetkaInfo::changed, this, &InfoView::refresh);
    refresh();
}

void InfoView::refresh() {
    const std::optional<InfoLabel>& icon = info_.icon();
    // The icon view is rebuilt only when the label's id differs or one of the two is missing; a
    // label with the same id keeps its view. Deleting clears the guarded pointer, which layout and
    // size code test to see whether there is an icon.
    if (!icon || !icon_ || icon_->label().id() != icon->id()) {
        delete icon_.data();
        if (icon) {
            icon_ = new InfoLabelView(*icon, this);
            icon_->show();
        }
    }
    updateGeometry();
    // A new icon needs placing even if this widget keeps its size and Qt sends no resize. The
    // handler ignores its argument, so null will do.
    resizeEvent(nullptr);
    update();
}

// An explicit text colour wins, then white on a notch, then the theme's foreground. The style is
// looked up through the parents, so the answer depends on where the view sits when it is asked.
QColor InfoView::titleColor() const {
    if (info_.textColor()) return *info_.textColor();
    if (LunetkaEnvironment::notchStyle(this).isNotch()) return Qt::white;
    return foreground(Theme::colorScheme(this) == ColorScheme::dark);
}

QColor InfoView::descriptionColor() const {
    QColor colour;
    if (info_.textColor() || LunetkaEnvironment::notchStyle(this).isNotch()) {
        colour = titleColor();
        // Half the title's own opacity, not a fixed one: a title colour at 0.8 gives 0.4 here.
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
    const double iconWidth = icon_ ? icon_->sizeHint().width() + LunetkaInfo::rowSpacing : 0;
    // Rounded up so that a fraction of a pixel does not cut the text: 80.2 becomes 81.
    return {int(std::ceil(iconWidth + textWidth)), int(LunetkaInfo::rowHeight)};
}

QRectF InfoView::textRect() const {
    // QRect::right() is the last column inside the rectangle, hence the 1: an icon 20 wide at 0
    // has right 19, and the spacing starts at 20.
    const double left = icon_ ? icon_->geometry().right() + 1 + LunetkaInfo::rowSpacing : 0;
    return {left, 0, std::max(0.0, width() - left), double(height())};
}

void InfoView::resizeEvent(QResizeEvent*) {
    if (!icon_) return;
    // Only the height gives way: a 20 by 40 icon in a view 36 tall becomes 20 by 36, while one 20
    // tall is centred at 8.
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
    // The lines are centred as one block. With heights 16 and 14 the block is 16 + 2 + 14 = 32, so
    // in a view 40 tall the title starts at 4 and the description at 22. A description that is
    // present but empty still counts as a line.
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

InfoCompactView::InfoCompactView(LunetkaInfo& info, bool leading, QWidget* parent)
    : QWidget(parent), info_(info), leading_(leading), transition_(new SnapshotTransition(this)) {
    connect(&info_, &LunetkaInfo::changed, this, &InfoCompactView::refresh);
    connect(transition_, &SnapshotTransition::changed, this, [this] {
        // A label that has gone out leaves no room behind.
        if (!transition_->running() && !label_) {
            size_ = {};
            updateGeometry();
        }
    });
    refresh();
}

QSize InfoCompactView::sizeHint() const { return size_; }

void InfoCompactView::refresh() {
    const std::optional<InfoLabel>& wanted = leading_ ? info_.compactLeading() : info_.compactTrailing();
    if (label_ && wanted && label_->label().id() == wanted->id()) return;
    // Read before the swap, as it decides for both labels: a view on screen animates them, an
    // unseen one swaps at once.
    const bool shown = isVisible();
    const MotionCurve curve{Spring{0.4, 0.85}};
    if (label_) {
        InfoLabelView* old = label_;
        // Cleared so that the constructor's handler finds no label when the fade ends and gives up
        // the room, unless a new label arrives below.
        label_ = nullptr;
        if (shown) {
            transition_->run(old, false, ContentTransition::blurScaleFade(), curve);
            // The old label has to outlive the fade that draws it, so it goes once the transition
            // holds other content. It is also the context of this connection, hence deleteLater
            // instead of a delete during the signal.
            connect(transition_, &SnapshotTransition::changed, old, [this, old] {
                if (transition_->content() != old) old->deleteLater();
            });
        } else {
            delete old;
        }
    }
    if (wanted) {
        label_ = new InfoLabelView(*wanted, this);
        size_ = label_->sizeHint();
        label_->setGeometry(QRect(QPoint(), size_));
        if (shown)
            transition_->run(label_, true, ContentTransition::blurScaleFade(), curve);
        else
            label_->show();
    } else if (!transition_->running()) {
        // During a fade out the old size stays, and the constructor's handler clears it at the
        // end.
        size_ = {};
    }
    updateGeometry();
}

void InfoCompactView::paintEvent(QPaintEvent*) {
    // Without transition content there is nothing to draw here; a settled label is a child widget
    // and paints itself.
    if (!transition_->content()) return;
    QPainter painter(this);
    transition_->paint(painter, QRectF(QPointF(), QSizeF(transition_->content()->size())));
}

}  // namespace corvane
