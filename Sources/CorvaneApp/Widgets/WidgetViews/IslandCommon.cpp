/*
 * Hands island-wide values down the widget tree as Qt properties and draws shared pieces: a fading
 * picture, the card frame and the empty tab's button. A setter writes to one widget and a getter
 * climbs from the asking widget through its parents, so a value set on a container reaches the
 * views below it without being copied to them. The empty tab's size hint, link rectangle and
 * painting are built from the same constants and fonts, so a change to one of these moves all
 * three together. Whether something is playing or due is read from a callback when that callback
 * is set and again when the view is shown.
 */
#include "CorvaneApp/Widgets/WidgetViews/IslandCommon.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariant>

#include "CorvaneApp/Services/SettingsPaneRules/SettingsPane.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Clickable.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

// The session cards read the same name, so one flag on the attention stack reaches them too.
constexpr const char* kOnlyWaiting = "showsOnlyWaitingSessions";
constexpr const char* kFillsRow = "corvane.fillsPairedRow";
constexpr const char* kYieldingRoom = "corvane.yieldingContentRoom";
constexpr const char* kReducesMotion = "corvane.reducesMotion";

// The climb starts at the widget itself and stops at the first valid value, so a false set on a
// near ancestor hides a true set further out. The invalid QVariant returned when nothing is found,
// or for a null widget, turns into false in the toBool() getters.
QVariant inherited(const QWidget* widget, const char* name) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(name);
        if (value.isValid()) return value;
    }
    return {};
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

namespace IslandWidgetProps {
// Setting one of these values asks for no repaint or layout of the views below; they see it the
// next time they read it.
void setShowsOnlyWaitingSessions(QWidget* widget, bool value) { widget->setProperty(kOnlyWaiting, value); }
bool showsOnlyWaitingSessions(const QWidget* widget) { return inherited(widget, kOnlyWaiting).toBool(); }
void setFillsPairedRow(QWidget* widget, bool value) { widget->setProperty(kFillsRow, value); }
bool fillsPairedRow(const QWidget* widget) { return inherited(widget, kFillsRow).toBool(); }
void setYieldingContentRoom(QWidget* widget, double value) { widget->setProperty(kYieldingRoom, value); }
double yieldingContentRoom(const QWidget* widget) {
    const QVariant value = inherited(widget, kYieldingRoom);
    return value.isValid() ? value.toDouble() : std::numeric_limits<double>::infinity();
}
void setReducesMotion(QWidget* widget, bool value) { widget->setProperty(kReducesMotion, value); }
bool reducesMotion(const QWidget* widget) { return inherited(widget, kReducesMotion).toBool(); }
}  // namespace IslandWidgetProps

LeavingPicture::LeavingPicture(QPixmap picture, QWidget* parent) : QWidget(parent), picture_(std::move(picture)) {
    // While it fades, the picture lies over live content; without this attribute it would swallow
    // the clicks meant for that content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LeavingPicture::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void LeavingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    // The picture is drawn unscaled from the top left corner and the widget never sizes itself to
    // it, so the owner has to give it a fitting geometry.
    painter.drawPixmap(0, 0, picture_);
}

MotionCurve islandLayoutCurve(bool reduceMotion) {
    if (reduceMotion) return MotionCurve(Timed{TimingCurve::easeInOut(), 0.2});
    return MotionCurve(Spring{0.3, 1.0});
}

HomeCardBackground::HomeCardBackground(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(content, 0, Qt::AlignTop);
    // Inside a paired row the card takes the row's height with its content at the top; the
    // stretch below the content absorbs the difference.
    layout->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void HomeCardBackground::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ground = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(ground, radius, radius);
    painter.fillPath(path, Theme::rowFill(this));
    QPainterPath outline;
    // A 1 pt pen straddles its path, so the path moves in by half a point to keep the whole line
    // inside the widget. The radius shrinks by the same half, 14 to 13.5, which keeps the corners
    // parallel to the fill's.
    outline.addRoundedRect(ground.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.setPen(QPen(Theme::rowStroke(this), 1));
    painter.drawPath(outline);
}

namespace {
constexpr double kVerticalSpace = 22;
constexpr double kItemGap = 7;
constexpr double kSymbolSize = 19;

QFont lineFont() { return Theme::scaledFont(12, QFont::Medium); }
QFont linkFont() { return Theme::scaledFont(11, QFont::DemiBold); }
// The padding is 11 on each side and 4 above and below. Both linkRect() and sizeHint() measure the
// capsule here, so its height and the room reserved for it cannot drift apart.
QSizeF linkSize() {
    const QFontMetricsF metrics(linkFont());
    return {metrics.horizontalAdvance(EmptyTabView::title()) + 22, metrics.height() + 8};
}
}  // namespace

EmptyTabView::EmptyTabView(bool anyEnabled, std::function<void()> openWidgetSettings,
                           std::function<void()> onOpenSettings, QWidget* parent)
    : QAbstractButton(parent),
      anyEnabled_(anyEnabled),
      openWidgetSettings_(std::move(openWidgetSettings)),
      onOpenSettings_(std::move(onOpenSettings)) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(help());
    // No callback is set yet and busy_ is still false, so the first accessible name carries the
    // quiet line or, with no widgets on, the line that says so.
    updateAccessibility();
    setAccessibleDescription(help());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Clickable::attach(this);
    connect(this, &QAbstractButton::clicked, this, &EmptyTabView::open);
}

void EmptyTabView::setPlayingOrDue(std::function<bool()> playingOrDue) {
    playingOrDue_ = std::move(playingOrDue);
    // Calling an empty std::function throws, hence the test first; passing an empty callback
    // therefore simply clears the busy state.
    busy_ = playingOrDue_ && playingOrDue_();
    updateAccessibility();
    // line() may now return another sentence with another width, so the layout has to ask for the
    // size hint again.
    updateGeometry();
    update();
}

// The name contains line(), which depends on busy_, so this has to run after each change of busy_.
void EmptyTabView::updateAccessibility() { setAccessibleName(line() + QStringLiteral(", ") + title()); }

void EmptyTabView::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    // The state may have changed while the view was hidden. An unchanged answer returns early and
    // costs no new layout.
    const bool busy = playingOrDue_ && playingOrDue_();
    if (busy == busy_) return;
    busy_ = busy;
    updateAccessibility();
    updateGeometry();
    update();
}

QString EmptyTabView::title() { return qs(l10n::tr("Choose widgets")); }

QString EmptyTabView::help() {
    // The help names the settings page the link opens, by that page's own title.
    return qs(
        l10n::tr("Opens Settings \u203a %@, where you choose the widgets", {corvane::title(SettingsPane::appearance)}));
}

QString EmptyTabView::symbol() const {
    return anyEnabled_ ? QStringLiteral("moon.zzz") : QStringLiteral("square.grid.2x2");
}

QString EmptyTabView::line() const {
    // This case comes first: with no widgets on, that is the reason given even while something
    // plays.
    if (!anyEnabled_) return qs(l10n::tr("No widgets turned on here."));
    // Music playing or a meeting coming shows on its own card elsewhere; here it would be untrue.
    if (busy_) return qs(l10n::tr("Nothing to show on this tab."));
    return qs(l10n::tr("Nothing playing, nothing scheduled."));
}

QRectF EmptyTabView::linkRect() const {
    const QSizeF link = linkSize();
    const double top = kVerticalSpace + kSymbolSize + kItemGap + QFontMetricsF(lineFont()).height() + kItemGap;
    return {(width() - link.width()) / 2, top, link.width(), link.height()};
}

QSize EmptyTabView::sizeHint() const {
    const QFontMetricsF metrics(lineFont());
    const double height =
        kVerticalSpace + kSymbolSize + kItemGap + metrics.height() + kItemGap + linkSize().height() + kVerticalSpace;
    const double width = std::max(metrics.horizontalAdvance(line()), linkSize().width());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void EmptyTabView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double centre = width() / 2.0;
    drawSymbol(painter, symbol().toStdString(),
               QRectF(centre - kSymbolSize / 2, kVerticalSpace, kSymbolSize, kSymbolSize), Theme::textTertiary(this));
    const QFontMetricsF metrics(lineFont());
    const double lineTop = kVerticalSpace + kSymbolSize + kItemGap;
    painter.setFont(lineFont());
    painter.setPen(Theme::textSecondary(this));
    painter.drawText(QRectF(0, lineTop, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, line());

    const QRectF link = linkRect();
    // Half the height as the radius turns the rectangle's ends into half circles.
    const double r = link.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(link, r, r);
    painter.fillPath(capsule, whiteAt(0.10));
    QPainterPath outline;
    outline.addRoundedRect(link.adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    painter.setPen(QPen(whiteAt(0.14), 1));
    painter.drawPath(outline);
    painter.setFont(linkFont());
    painter.setPen(Theme::textPrimary(this));
    painter.drawText(link, Qt::AlignCenter, title());
}

void EmptyTabView::open() {
    // Each callback may be empty and is tested by itself, so a missing first one does not keep the
    // second from running.
    if (openWidgetSettings_) openWidgetSettings_();
    if (onOpenSettings_) onOpenSettings_();
}

}  // namespace corvane

#include "moc_IslandCommon.cpp"
