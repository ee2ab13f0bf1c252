/*
 * Draws the stats card: the load rings, the busiest applications with their icons, and the section
 * that keeps both in step with the model. The model's changed signal reaches
 * SystemStatsSectionView::rebuild, which turns the stats into ring values and either feeds them to
 * the rings on screen or builds a new SystemStatsContent. The busy list fixes its rows in its
 * constructor, so an update replaces that widget. Its height is worked out from the same
 * text-scaled measures in maxLines, sizeHint and paintEvent, and these must change together.
 */
#include "CorvaneApp/Widgets/System/SystemStatsViews.hpp"

#include <QBoxLayout>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>
#include <limits>
#include <map>

#include "CorvaneApp/Widgets/System/CardSurroundings.hpp"
#include "CorvaneApp/Widgets/WidgetViews/CardHeader.hpp"
#include "IslandKit/Motion/Motion.hpp"
#include "IslandKit/Motion/MotionAnimation.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The ring grows with the text scale so that the figure inside keeps its room: 46 at scale 1, 58
// at scale 1.25, where 57.5 is rounded up.
int ringSide() { return int(std::ceil(46 * Theme::textScale())); }
constexpr double kRingLine = 4.5;
constexpr int kRingSpacing = 5;

QString percentText(double value) { return QString::number(int(std::round(value))) + QStringLiteral("%"); }

}  // namespace

// --- One ring

LoadRing::LoadRing(QString label, int order, std::optional<double> percent, QColor tint, QString detail,
                   bool reduceMotion, QWidget* parent)
    : QWidget(parent),
      label_(std::move(label)),
      order_(order),
      percent_(percent),
      tint_(tint),
      detail_(std::move(detail)),
      reduceMotion_(reduceMotion),
      drawn_(new MotionAnimation(0, this)) {
    // update() is overloaded, and qOverload<> picks the one without arguments; each new animation
    // value repaints the ring.
    connect(drawn_, &MotionAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // The rings fill one after the other as they come on screen.
    if (reduceMotion_)
        drawn_->jumpTo(target());
    else
        drawn_->animateTo(target(), MotionCurve(Spring{0.8, 0.88}, 0.05 + 0.07 * order_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    describe();
}

void LoadRing::setReading(std::optional<double> percent, QColor tint, QString detail) {
    // Only a changed percent moves the arc, while a new tint or detail just shows at the next
    // paint. Going from no reading to a reading counts as a change, even if the reading is 0.
    const bool moved = percent != percent_;
    percent_ = percent;
    tint_ = tint;
    detail_ = std::move(detail);
    if (moved) {
        if (reduceMotion_)
            drawn_->jumpTo(target());
        else
            drawn_->animateTo(target(), MotionEffect::ringGlide());
    }
    describe();
    update();
}

// No reading counts as 0, and a figure off the scale is pinned to its end, so 104 fills the ring
// and reads 100%.
double LoadRing::target() const { return std::clamp(percent_.value_or(0), 0.0, 100.0); }
double LoadRing::drawn() const { return drawn_->value(); }

// Reads target() and not drawn(), so the figure is final at once while the arc still glides
// towards it. Without a reading it is a dash, which keeps "unknown" apart from 0%.
QString LoadRing::centreText() const { return percent_ ? percentText(target()) : QStringLiteral("\u2013"); }

// Copies the label, figure and detail into the tooltip and the accessible texts, so it has to run
// again after each of them changes; painting alone would leave these texts stale.
void LoadRing::describe() {
    setAccessibleName(label_);
    if (!percent_) {
        setToolTip(qs(l10n::tr("%@: measuring", {label_.toStdString()})));
        setAccessibleDescription(qs(l10n::tr("Measuring")));
        return;
    }
    setToolTip(qs(l10n::tr("%@: %@ · %@", {label_.toStdString(), centreText().toStdString(), detail_.toStdString()})));
    setAccessibleDescription(
        qs(l10n::tr("%lld percent, %@", {(long long)std::round(target()), detail_.toStdString()})));
}

// Also used for the GPU ring. The unrounded percent is compared, and the bounds belong to the
// higher step: 75 is already needs() and 90 is danger(), while a GPU at 89.6 reads 90% and still
// has the needs() colour.
QColor LoadRing::cpuTint(double percent) {
    if (percent >= 90) return Theme::danger();
    if (percent >= 75) return Theme::needs();
    return Theme::running();
}

// The steps sit higher than for the processor: 80 percent is still running() here but needs() in
// cpuTint.
QColor LoadRing::memoryTint(double percent) {
    if (percent >= 95) return Theme::danger();
    if (percent >= 88) return Theme::needs();
    return Theme::running();
}

// The height must match paintEvent, which puts the label kRingSpacing under the ring in this same
// font; a smaller hint would cut the label off.
QSize LoadRing::sizeHint() const {
    const QFontMetricsF label(Theme::scaledFont(10.5, QFont::Medium));
    return {ringSide() + 8, ringSide() + kRingSpacing + int(std::ceil(label.height()))};
}

void LoadRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = ringSide();
    const QRectF square((width() - side) / 2, 0, side, side);
    // A pen paints half its width on either side of the path, so the circle is drawn 2.25 inside
    // the square to keep the stroke from being clipped at the widget's edge.
    const QRectF circle = square.adjusted(kRingLine / 2, kRingLine / 2, -kRingLine / 2, -kRingLine / 2);
    QPen track(QColor(255, 255, 255, int(std::round(0.08 * 255))), kRingLine, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(track);
    painter.drawEllipse(circle);
    if (percent_) {
        // The floor keeps a short arc visible near 0 percent and at the start of the draw-in:
        // 0.015 of the circle is 5.4 degrees.
        const double fraction = std::max(drawn() / 100, 0.015);
        painter.setPen(QPen(tint_, kRingLine, Qt::SolidLine, Qt::RoundCap));
        // From twelve o'clock, clockwise.
        painter.drawArc(circle, 90 * 16, -int(std::round(fraction * 360 * 16)));
    }
    QFont centre = Theme::scaledFont(11.5, QFont::DemiBold);
    // The figure gets the side less 6.5 at both ends, 33 of 46 at scale 1. Wider text shrinks in
    // proportion but not below 0.8 of its size: an advance of 36 gives 33 / 36, about 0.92, while
    // 44 would give 0.75 and stops at 0.8, so it may pass the margin a little.
    const double room = side - 2 * 6.5;
    const QString text = centreText();
    QFontMetricsF metrics(centre);
    if (metrics.horizontalAdvance(text) > room) {
        const double shrink = std::max(0.8, room / metrics.horizontalAdvance(text));
        centre.setPixelSize(std::max(1, int(std::floor(centre.pixelSize() * shrink))));
    }
    painter.setFont(centre);
    painter.setPen(Theme::textPrimary(this));
    painter.drawText(square, Qt::AlignCenter, text);
    painter.setFont(Theme::scaledFont(10.5, QFont::Medium));
    painter.setPen(Theme::textSecondary(this));
    painter.drawText(QRectF(0, side + kRingSpacing, width(), height() - side - kRingSpacing),
                     Qt::AlignHCenter | Qt::AlignTop, label_);
}

// --- The busiest applications

double CPUByAppView::captionHeight() { return std::ceil(13 * Theme::textScale()) + 8; }
double CPUByAppView::rowHeight() { return std::ceil(16 * Theme::textScale()) + 3; }

// Tries the longest list first and returns the first that fits. At scale 1 the caption takes 21
// and a row 19, so a room of 60 gives 2 lines (59 needed, 78 for three), and a room of 39 gives 0,
// as one line needs 40.
int CPUByAppView::maxLines(double room) {
    for (int lines = 4; lines >= 1; --lines)
        if (room >= captionHeight() + lines * rowHeight()) return lines;
    return 0;
}

std::vector<CPUByAppView::Row> CPUByAppView::rows(const CPUBreakdown& fitted) {
    std::vector<Row> out;
    const auto percents = fitted.displayedPercents();
    const auto& lines = fitted.lines();
    // Lines and percents are matched by index, and the shorter list sets the end so that neither
    // is read past its last element.
    for (size_t i = 0; i < std::min(lines.size(), percents.size()); ++i)
        out.push_back({lines[i], fitted.name(lines[i]), percents[i]});
    return out;
}

// A value that is neither Measuring nor a breakdown matches no branch and leaves shows_ false,
// which makes the view zero high and unpainted. The room is used only here, so a list for another
// room needs a new view.
CPUByAppView::CPUByAppView(CPUByApp apps, double room, QWidget* parent) : QWidget(parent) {
    if (std::holds_alternative<CPUByApp::Measuring>(apps.value)) {
        shows_ = room >= captionHeight();
        if (shows_) note_ = qs(l10n::tr("Measuring\u2026"));
    } else if (const auto* breakdown = std::get_if<CPUBreakdown>(&apps.value)) {
        if (breakdown->isEmpty()) {
            shows_ = room >= captionHeight();
            if (shows_) note_ = qs(l10n::tr("Nothing busy"));
        } else {
            // The breakdown is cut to the number of lines before its percents are taken, so the
            // rows describe the fitted list and not the full one.
            const CPUBreakdown fitted = breakdown->fitted(maxLines(room));
            shows_ = !fitted.isEmpty();
            if (shows_) rows_ = rows(fitted);
        }
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QStringList spoken;
    for (const Row& row : rows_) spoken << qs(l10n::tr("%@, %lld%% of CPU", {row.name, (long long)row.percent}));
    setAccessibleName(qs(l10n::tr("Busiest apps")));
    setAccessibleDescription(note_ ? *note_ : spoken.join(QStringLiteral("; ")));
}

// Adds up to captionHeight() plus rowHeight() per row, the sum maxLines tested against the room:
// two rows at scale 1 take 8 + 13 + 2 * 19 = 59. A note shares the caption's line and adds no
// height.
QSize CPUByAppView::sizeHint() const {
    if (!shows_) return {0, 0};
    const double caption = std::ceil(13 * Theme::textScale());
    const double row = std::ceil(16 * Theme::textScale());
    return {200, int(8 + caption + rows_.size() * (3 + row))};
}

void CPUByAppView::paintEvent(QPaintEvent*) {
    if (!shows_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = Theme::textScale();
    const double caption = std::ceil(13 * scale);
    double y = 8;
    painter.setPen(Theme::textTertiary(this));
    painter.setFont(Theme::scaledFont(11, QFont::DemiBold));
    painter.drawText(QRectF(0, y, width(), caption), Qt::AlignLeft | Qt::AlignVCenter, qs(l10n::tr("Busiest apps")));
    if (note_) {
        painter.setFont(Theme::scaledFont(10));
        painter.drawText(QRectF(0, y, width(), caption), Qt::AlignRight | Qt::AlignVCenter, *note_);
    }
    y += caption;
    const double rowH = std::ceil(16 * scale);
    const double icon = std::ceil(14 * scale);
    for (const Row& row : rows_) {
        y += 3;
        const QColor colour = row.line.isLeftover() ? Theme::textTertiary(this) : Theme::textSecondary(this);
        // A line without a group gets no icon, but its name still starts at nameX, so the names
        // stay in one column.
        if (const ProcessGroup* group = row.line.group()) {
            const QImage image = ProcessGroupIcon::image(*group);
            if (!image.isNull()) {
                QSizeF size = QSizeF(image.size()).scaled(icon, icon, Qt::KeepAspectRatio);
                painter.drawImage(
                    QRectF(0 + (icon - size.width()) / 2, y + (rowH - size.height()) / 2, size.width(), size.height()),
                    image);
            }
        }
        const QFont percentFont = Theme::scaledFont(10, QFont::Medium);
        const QString percent = QString::number(row.percent) + QStringLiteral("%");
        const double percentWidth = QFontMetricsF(percentFont).horizontalAdvance(percent);
        const QFont nameFont = Theme::scaledFont(11);
        const double nameX = icon + 6;
        // The percent is measured first, and the name gets what is left and is elided to it. With
        // a width of 200, an icon of 14 and a percent 24 wide, the name has 200 - 20 - 6 - 24 =
        // 150. The lower bound of 0 covers a widget narrower than its fixed parts.
        const double nameWidth = std::max(0.0, width() - nameX - 6 - percentWidth);
        painter.setPen(colour);
        painter.setFont(nameFont);
        painter.drawText(QRectF(nameX, y, nameWidth, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(nameFont).elidedText(qs(row.name), Qt::ElideRight, nameWidth));
        painter.setFont(percentFont);
        painter.drawText(QRectF(0, y, width(), rowH), Qt::AlignRight | Qt::AlignVCenter, percent);
        y += rowH;
    }
}

// --- Icons

namespace ProcessGroupIcon {
namespace {
std::map<std::string, QImage>& cache() {
    static std::map<std::string, QImage> images;
    return images;
}

QImage lookUp(const ProcessGroup& group) {
    const int side = 64;
    const auto themed = [side](const char* name) { return QIcon::fromTheme(QString::fromLatin1(name)); };
    QIcon icon;
    if (group.kind == ProcessGroup::Kind::app) {
        // The icon entry may be a file path or a theme name, and only an absolute path is opened
        // as a file.
        if (group.icon) {
            const QString name = qs(*group.icon);
            icon = QFileInfo(name).isAbsolute() ? QIcon(name) : QIcon::fromTheme(name);
        }
        if (icon.isNull()) icon = themed("application-x-executable");
    } else {
        icon = themed("application-x-executable");
    }
    // The pixmap can come back smaller than 64 or not square, which is why the list scales it by
    // its own size and centres it.
    QImage image = icon.pixmap(side, side).toImage();
    if (image.isNull()) {
        // No icon theme: a plain rounded square keeps the names aligned and says "a program".
        image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(140, 150, 165));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(6, 6, side - 12, side - 12), 12, 12);
    }
    return image;
}
}  // namespace

QImage image(const ProcessGroup& group) {
    auto& images = cache();
    const std::string key = group.key();
    // The key alone decides a hit, so a fallback image is kept like a real icon and is not looked
    // up again until the cache is emptied. Images are returned by value, so emptying it leaves
    // those already handed out intact.
    if (auto found = images.find(key); found != images.end()) return found->second;
    QImage looked = lookUp(group);
    if (images.size() >= 64) images.clear();
    images.emplace(key, looked);
    return looked;
}

size_t cachedCount() { return cache().size(); }
}  // namespace ProcessGroupIcon

// --- The card

namespace {
struct RingValues {
    QString label;
    int order;
    std::optional<double> percent;
    QColor tint;
    QString detail;
};

// The labels and their order identify the rings for rebuild. Without stats there are three empty
// rings; with stats the GPU ring is there only if it was read, so the first reading on a machine
// without that figure goes from three rings to two and forces a new card.
std::vector<RingValues> ringValues(const std::optional<SystemStats>& stats) {
    if (!stats)
        return {{QStringLiteral("CPU"), 0, std::nullopt, Theme::running(), qs(l10n::tr("Processor"))},
                {QStringLiteral("GPU"), 1, std::nullopt, Theme::running(), qs(l10n::tr("Graphics"))},
                {qs(l10n::tr("Memory")), 2, std::nullopt, Theme::running(), qs(l10n::tr("Memory"))}};
    std::vector<RingValues> values;
    values.push_back({QStringLiteral("CPU"), 0, double(CPUBreakdown::displayedPercent(stats->cpuPercent)),
                      LoadRing::cpuTint(stats->cpuPercent), qs(l10n::tr("Processor"))});
    if (stats->gpuPercent)
        values.push_back({QStringLiteral("GPU"), 1, *stats->gpuPercent, LoadRing::cpuTint(*stats->gpuPercent),
                          qs(l10n::tr("Graphics"))});
    // Used memory keeps one decimal and the total none, so 7.94 of 15.6 reads "7.9 of 16 GB in
    // use".
    char used[32], total[32];
    std::snprintf(used, sizeof used, "%.1f", stats->memoryUsedGB);
    std::snprintf(total, sizeof total, "%.0f", stats->memoryTotalGB);
    // Memory keeps order 2 even when the GPU ring is left out, so its arc still starts after 0.05
    // + 0.07 * 2 = 0.19.
    values.push_back({qs(l10n::tr("Memory")), 2, stats->memoryPercent, LoadRing::memoryTint(stats->memoryPercent),
                      qs(l10n::tr("%@ of %@ GB in use", {std::string(used), std::string(total)}))});
    return values;
}
}  // namespace

SystemStatsContent::SystemStatsContent(std::optional<SystemStats> stats, CPUByApp apps, double room, bool reduceMotion,
                                       QWidget* parent)
    : QWidget(parent) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CardHeader("laptopcomputer", qs(l10n::tr("This computer"))));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(0);
    for (const RingValues& values : ringValues(stats)) {
        auto* ring = new LoadRing(values.label, values.order, values.percent, values.tint, values.detail, reduceMotion);
        // Kept in the order of ringValues, since rebuild pairs rings and values by index.
        rings_.push_back(ring);
        row->addWidget(ring, 1, Qt::AlignTop);
    }
    // The rings were made without a parent; adding their row to the column's layout makes them
    // children of inner.
    column->addLayout(row);
    // inner is the parent on purpose: rebuild finds the column through the list's parent widget
    // when it swaps the list.
    apps_ = new CPUByAppView(std::move(apps), room, inner);
    column->addWidget(apps_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CardSurroundings::homeCard(inner));
}

// The busy list grew or shrank: every layout up to the island measures the card again.
void SystemStatsContent::refit() {
    // Starts at apps_, so replaceApps has to come first. Layouts cache their size hints, and one
    // left valid on the way up would keep the old height; the walk ends at the window.
    for (QWidget* widget = apps_; widget; widget = widget->parentWidget()) {
        if (widget->layout()) widget->layout()->invalidate();
        widget->updateGeometry();
        if (widget->isWindow()) break;
    }
}

SystemStatsSectionView::SystemStatsSectionView(SystemStatsWidgetModel& model, QWidget* parent)
    : QWidget(parent), model_(&model), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&model, &SystemStatsWidgetModel::changed, this, &SystemStatsSectionView::rebuild);
    rebuild();
}

void SystemStatsSectionView::rebuild() {
    // With the model gone the card stays as it is, showing the last figures.
    if (!model_) return;
    // Skips the work when the figures and the list equal those on screen; the check on content_
    // lets the constructor's first call through even if the model still has default values.
    if (content_ && shownStats_ == model_->stats() && shownApps_ == model_->cpuByApp()) return;
    shownStats_ = model_->stats();
    shownApps_ = model_->cpuByApp();
    const double room = CardSurroundings::yieldingRoom(this);
    const bool reduce = CardSurroundings::reducesMotion(this);
    // The rings stay when only their figures move, so they glide instead of drawing in again.
    if (content_) {
        const auto values = ringValues(shownStats_);
        // The sizes are compared first, so the loop never indexes past the rings, and it stops at
        // the first label that differs.
        bool sameRings = values.size() == content_->rings().size();
        for (size_t i = 0; sameRings && i < values.size(); ++i)
            sameRings = values[i].label == content_->rings()[i]->label();
        if (sameRings) {
            for (size_t i = 0; i < values.size(); ++i)
                content_->rings()[i]->setReading(values[i].percent, values[i].tint, values[i].detail);
            auto* old = content_->apps();
            auto* fresh = new CPUByAppView(shownApps_, room, old->parentWidget());
            old->parentWidget()->layout()->replaceWidget(old, fresh);
            // deleteLater waits for the event loop, so the old list is hidden at once to keep it
            // from being painted over the new one.
            old->hide();
            old->deleteLater();
            fresh->show();
            // content_ must point to the new list before refit(), which starts from it; otherwise
            // the walk would begin at the list about to be deleted.
            content_->replaceApps(fresh);
            content_->refit();
            return;
        }
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    // New rings start from 0 and fill one after the other again, which is why this path is kept
    // for a first card or a changed set of rings.
    content_ = new SystemStatsContent(shownStats_, shownApps_, room, reduce, this);
    layout_->addWidget(content_);
    updateGeometry();
}

}  // namespace corvane

#include "moc_SystemStatsViews.cpp"
