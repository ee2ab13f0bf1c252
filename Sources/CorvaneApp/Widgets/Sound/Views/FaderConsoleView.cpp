/*
 * Shows the output's and the applications' levels, either as a console of vertical faders or as
 * rows, with a notice below. FaderConsoleView::values turns the models into plain
 * LevelConsoleValues, and LevelConsole either updates its widgets in place or rebuilds them when
 * the set of levels changed. Control runs the other way through closures: a drag or a click calls
 * the source's setter or mute action, the model changes, and its signal brings refresh back here
 * with new values. That can happen while the mouse handler is still running, which is why handlers
 * copy a closure before calling it and why old widgets are deleted later.
 */
#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"

#include <QAccessible>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>
#include <map>

#include "CorvaneApp/Views/ProblemCard.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeTap.hpp"
#include "CorvaneApp/Widgets/Sound/AudioOutputModel.hpp"
#include "CorvaneApp/Widgets/Sound/SoundWidgetModel.hpp"
#include "CorvaneApp/Widgets/WidgetViews/WidgetViewKit.hpp"
#include "IslandKit/Support/QtText.hpp"
#include "IslandKit/Symbols/SymbolPainter.hpp"
#include "IslandKit/Theme/Theme.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double kIdleOpacity = 0.45;

// The fader box of a column: the track, the level with its top line, dragged to set a level.
class FaderBox final : public QWidget {
public:
    explicit FaderBox(FaderColumn* column) : QWidget(column), column_(column) {
        setFixedSize(FaderColumn::faderWidth, FaderColumn::faderHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const LevelSource& source = column_->levelSource();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = rect();
        constexpr double radius = 6;
        // An idle column has no level to show, so it gets the dashed outline alone, without track
        // or fill.
        if (source.isIdle) {
            paintDashedOutline(painter, box, whiteAt(0.22), radius);
            return;
        }
        QPainterPath track;
        track.addRoundedRect(box, radius, radius);
        painter.fillPath(track, whiteAt(0.07));
        // Clamped for drawing only: a level of 1.2 fills the box exactly, while the text below it
        // reads 120.
        const double level = std::clamp(SoundCardRules::shownLevel(source.value), 0.0, 1.0);
        // At least 2 high, so a level of 0 still leaves a visible line at the bottom.
        const double height = std::max(box.height() * level, 2.0);
        const QRectF fill(0, box.height() - height, box.width(), height);
        QPainterPath levelPath;
        // The corner radius is held to half the fill's height, so a fill 2 high gets a radius of 1
        // instead of 6.
        levelPath.addRoundedRect(fill, std::min(radius, height / 2), std::min(radius, height / 2));
        painter.fillPath(levelPath, withOpacity(Theme::running(), 0.32));
        painter.save();
        // Clipping to the fill's rounded shape keeps the straight 1.5-high top line from sticking
        // out at the corners; restore then drops the clip.
        painter.setClipPath(levelPath);
        painter.fillRect(QRectF(fill.left(), fill.top(), fill.width(), 1.5), Theme::running());
        painter.restore();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        dragging_ = true;
        // The press itself already sets the level, so a plain click on the track works without any
        // movement.
        follow(event->position().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Qt keeps sending moves to the pressed widget even when the pointer leaves it; faderLevel
        // clamps those positions, so dragging past an end holds 0 or 1.
        if (dragging_) follow(event->position().y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) dragging_ = false;
    }

private:
    void follow(double y) {
        const LevelSource& source = column_->levelSource();
        // Checked on every move, not just at the press, because the source may turn idle in the
        // middle of a drag.
        if (source.isIdle || !source.set) return;
        // A copy: the model's answer replaces the column's source while the setter runs.
        const auto set = source.set;
        if (auto level = SoundCardRules::faderLevel(y, height())) set(*level);
    }
    FaderColumn* column_;
    bool dragging_ = false;
};

// The 14-pt glyph of a column: icon, symbol or nothing; a mute button with a mute action.
class FaderGlyph final : public QWidget {
public:
    explicit FaderGlyph(FaderColumn* column) : QWidget(column), column_(column) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override {
        const LevelSource& source = column_->levelSource();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The icon comes first, the symbol stands in for a missing icon, and with neither the
        // glyph stays empty.
        if (!source.icon.isNull()) {
            QImage icon = source.icon;
            if (source.isIdle)
                icon = icon.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
            painter.drawImage(QRectF(rect()), icon);
        } else if (!source.symbol.empty()) {
            drawSymbol(painter, source.symbol, QRectF(1.5, 1.5, 11, 11), Theme::textSecondary(this));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Without a mute action the base class handles the press, which leaves it unaccepted and
        // lets it pass on to the parent widget.
        if (!column_->levelSource().mute) return QWidget::mousePressEvent(event);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const auto& mute = column_->levelSource().mute;
        if (!mute) return QWidget::mouseReleaseEvent(event);
        // Copied because running it can lead to setSource, which replaces the mute action that the
        // reference above points into.
        const auto run = mute->run;
        // Counts as a click only when the button is let go over the glyph, so sliding off it
        // before releasing cancels the mute.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && run) run();
    }

private:
    FaderColumn* column_;
};

// Finds an application's icon by absolute path or theme name and keeps the image by that name,
// since values() asks for every shown icon again on each refresh. An empty or missing name gives a
// null image, which makes FaderGlyph fall back to the symbol.
QImage iconImage(const std::optional<std::string>& name) {
    if (!name || name->empty()) return {};
    static std::map<std::string, QImage> cache;
    if (auto found = cache.find(*name); found != cache.end()) return found->second;
    const QString text = qs(*name);
    const QIcon icon = QFileInfo(text).isAbsolute() ? QIcon(text) : QIcon::fromTheme(text);
    QImage image = icon.isNull() ? QImage() : icon.pixmap(64, 64).toImage();
    // Emptying the cache at 64 entries bounds its size. Images already handed out stay valid,
    // because QImage copies share their data by reference count. Null images are kept too, so a
    // name that finds nothing is not looked up again until the cache is emptied.
    if (cache.size() >= 64) cache.clear();
    cache.emplace(*name, image);
    return image;
}

}  // namespace

// --- Column

FaderColumn::FaderColumn(LevelSource source, QString label, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), label_(std::move(label)) {
    installLevelAccessibility();
    setFixedWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    fader_ = new FaderBox(this);
    glyph_ = new FaderGlyph(this);
    value_ = new TextLabel(QString(), Theme::scaledMonospacedFont(10, QFont::DemiBold), TextTone::primary, false, this);
    value_->setCentred(true);
    idleValue_ = new TextLabel(QStringLiteral("—"), Theme::scaledMonospacedFont(10, QFont::DemiBold),
                               TextTone::tertiary, false, this);
    idleValue_->setCentred(true);
    labelView_ = new TextLabel(label_, Theme::scaledFont(10, QFont::Medium), TextTone::tertiary, false, this);
    labelView_->setCentred(true);
    column->addWidget(fader_, 0, Qt::AlignHCenter);
    column->addWidget(glyph_, 0, Qt::AlignHCenter);
    column->addWidget(value_);
    column->addWidget(idleValue_);
    column->addWidget(labelView_);
    // Has to come last, as setSource touches all the child widgets made above. The argument is a
    // copy, so moving it back into source_ is fine.
    setSource(source_);
}

// Brings the whole column in line with a new source: text, tooltips, cursor, opacity and
// accessibility. It is used both for the first fill and for updates in place, so each branch also
// undoes what the other one set.
void FaderColumn::setSource(LevelSource source) {
    source_ = std::move(source);
    // The value in the primary tone, or the idle dash in the tertiary one.
    value_->setText(valueText());
    // Exactly one of the two labels is visible at a time; each has its own fixed tone.
    value_->setVisible(!source_.isIdle);
    idleValue_->setVisible(source_.isIdle);
    setToolTip(help());
    if (source_.mute) {
        glyph_->setToolTip(source_.mute->name + QLatin1Char(' ') + source_.name);
        glyph_->setCursor(Qt::PointingHandCursor);
    } else {
        glyph_->setToolTip(QString());
        glyph_->unsetCursor();
    }
    if (source_.isIdle) {
        // The widget owns its effect and deletes the previous one when another is set, so a fresh
        // effect on each call does not pile up, and nullptr brings back full opacity.
        auto* effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kIdleOpacity);
        setGraphicsEffect(effect);
    } else {
        setGraphicsEffect(nullptr);
    }
    setAccessibleName(accessibleLabel());
    fader_->update();
    glyph_->update();
    // The event is built only while an assistive client is listening. It carries the level itself,
    // whereas spokenValue gives the percent.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, SoundCardRules::shownLevel(source_.value));
        QAccessible::updateAccessibility(&event);
    }
}

QString FaderColumn::valueText() const {
    if (source_.isIdle) return QStringLiteral("—");
    return QString::number(SoundCardRules::percent(source_.value));
}

QString FaderColumn::help() const {
    if (source_.isIdle) return source_.idleOrName();
    return label_;
}

QString FaderColumn::accessibleLabel() const { return qs(l10n::tr("%@ level", {label_.toStdString()})); }

QString FaderColumn::spokenValue() const {
    if (source_.isIdle) return qs(l10n::tr("idle"));
    return qs(l10n::tr("%lld percent", {SoundCardRules::percent(source_.value)}));
}

// --- Notice

LevelsNotice::LevelsNotice(std::optional<CardNotice> notice, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    setNotice(notice);
}

void LevelsNotice::setNotice(std::optional<CardNotice> notice) {
    // built_ lets the first call through even when the notice equals the stored one, so that
    // visibility is set at least once.
    if (built_ && notice == notice_) return;
    built_ = true;
    notice_ = notice;
    // Deleting the card also takes it out of the layout, and deleting a null pointer does nothing
    // on the first call.
    delete card_;
    card_ = nullptr;
    // A hidden widget takes no room in the parent's layout, so without a notice no gap is left for
    // the card.
    setVisible(notice.has_value());
    if (!notice) return;
    ProblemCard::Fields fields;
    fields.icon = "exclamationmark.circle";
    fields.tone = ProblemCard::Tone::needs;
    // The desktop has no privacy pane to open, so the permission hint carries no button.
    fields.sentence =
        *notice == CardNotice::multiOutput ? AppVolumeTap::multiOutputRefusal() : AppVolumeModel::permissionHint();
    card_ = new ProblemCard(std::move(fields), this);
    layout_->addWidget(card_);
}

// --- Console

LevelConsole::LevelConsole(LevelConsoleValues values, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    build(std::move(values));
}

// Tells whether the present widgets can take the new values: same look, and the same ids in the
// same order, output first. Levels, the hidden count and the notice play no part, as those can be
// updated in place.
bool LevelConsole::sameShape(const LevelConsoleValues& values) const {
    if (values.form != form_) return false;
    std::vector<std::string> wanted;
    if (values.output) wanted.push_back(values.output->id);
    for (const auto& app : values.apps) wanted.push_back(app.id);
    std::vector<std::string> shown;
    if (form_ == AppMix::Form::rows) {
        // Rows are not created for an empty set, so a null rows_ matches only when nothing is
        // wanted now either.
        if (!rows_) return wanted.empty();
        if (wanted.empty()) return false;
        if (rows_->outputRow()) shown.push_back(rows_->outputRow()->levelSource().id);
        for (auto* row : rows_->appRows()) shown.push_back(row->levelSource().id);
    } else {
        if (outputColumn_) shown.push_back(outputColumn_->levelSource().id);
        for (auto* column : appColumns_) shown.push_back(column->levelSource().id);
    }
    // The ids alone would not tell an output from an application carrying the same id, so the
    // presence of an output is compared as well.
    return shown == wanted &&
           bool(values.output) ==
               (form_ == AppMix::Form::rows ? rows_ && rows_->outputRow() != nullptr : outputColumn_ != nullptr);
}

// Updating in place keeps the widgets alive, so a drag goes on while the model answers each step.
// A rebuild puts new widgets in their place and ends it.
void LevelConsole::setValues(LevelConsoleValues values) {
    if (!sameShape(values)) {
        build(std::move(values));
        return;
    }
    if (form_ == AppMix::Form::rows) {
        if (rows_) rows_->setSources(values.output, values.apps, values.hidden);
    } else {
        if (outputColumn_ && values.output) outputColumn_->setSource(*values.output);
        // The index is valid for values.apps because sameShape has just confirmed the same ids in
        // the same order.
        for (size_t i = 0; i < appColumns_.size(); ++i) {
            LevelSource source = values.apps[i];
            // Done here as in build; otherwise the first update would give application columns a
            // mute button.
            source.mute.reset();
            appColumns_[i]->setSource(std::move(source));
        }
        consoleNote_->setCount(values.hidden);
    }
    notice_->setNotice(values.notice);
}

void LevelConsole::build(LevelConsoleValues values) {
    // takeAt hands over the layout item but not the widget inside it, so each has to be disposed
    // of separately.
    while (auto* item = layout_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            // Hidden at once, since the deferred deletion would otherwise leave the old widgets on
            // screen beside the new ones until the event loop runs.
            widget->hide();
            // A rebuild can start inside a mouse handler of one of these widgets, by way of a
            // setter and the model's signal. Deleting it on the spot would free an object whose
            // code is still running.
            widget->deleteLater();
        }
        delete item;
    }
    form_ = values.form;
    // The old widgets are only waiting for deletion, so every pointer to them is cleared before
    // new ones are made; sameShape and setValues rely on null meaning absent.
    rows_ = nullptr;
    faders_ = nullptr;
    outputColumn_ = nullptr;
    appColumns_.clear();
    divider_ = nullptr;
    consoleNote_ = nullptr;
    if (form_ == AppMix::Form::console) {
        faders_ = new QWidget(this);
        auto* row = new QHBoxLayout(faders_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        if (values.output) {
            outputColumn_ = new FaderColumn(*values.output, qs(l10n::tr("Output")), faders_);
            row->addWidget(outputColumn_, 0, Qt::AlignBottom);
            // The divider separates the output from the applications, so it needs both sides to be
            // there.
            if (!values.apps.empty()) {
                divider_ = new QWidget(faders_);
                divider_->setFixedSize(1, FaderColumn::faderHeight);
                divider_->setAutoFillBackground(true);
                QPalette palette = divider_->palette();
                palette.setColor(QPalette::Window, whiteAt(0.07));
                divider_->setPalette(palette);
                row->addSpacing(3);
                row->addWidget(divider_, 0, Qt::AlignBottom);
                row->addSpacing(3);
            }
        }
        for (auto& app : values.apps) {
            LevelSource source = app;
            source.mute.reset();  // application columns have no mute button
            // Taken before the source is moved into the column, which would leave its name
            // unspecified.
            const QString label = source.name;
            auto* column = new FaderColumn(std::move(source), label, faders_);
            appColumns_.push_back(column);
            row->addWidget(column, 0, Qt::AlignBottom);
        }
        // The stretch takes up the spare width, so the columns stay together at the leading edge.
        row->addStretch(1);
        layout_->addWidget(faders_);
        consoleNote_ = new HiddenAppsNote(values.hidden, this);
        layout_->addWidget(consoleNote_);
    } else if (values.output || !values.apps.empty()) {
        // With neither an output nor applications no rows are made, and the console holds the
        // notice alone.
        rows_ = new LevelRows(values.output, values.apps, values.hidden, this);
        layout_->addWidget(rows_);
    }
    notice_ = new LevelsNotice(values.notice, this);
    layout_->addWidget(notice_);
}

// --- Over the models

LevelConsoleValues FaderConsoleView::values(const SoundModels& models) {
    LevelConsoleValues values;
    if (models.sound) values.form = models.sound->form();
    AudioOutputModel* output = models.output;
    AppVolumeModel* mixer = models.mixer;
    // No readable volume means no output level at all, rather than one standing at 0.
    if (output && output->volume()) {
        LevelSource source;
        source.id = LevelSource::outputID;
        source.name = qs(l10n::tr("Volume"));
        source.value = *output->volume();
        source.isMuted = output->isMuted();
        // The crossed-out speaker also stands for a level under one percent: 0.005 shows it
        // without being muted, 0.02 does not.
        source.symbol = *output->volume() < 0.01f || output->isMuted() ? "speaker.slash.fill" : "speaker.wave.2.fill";
        // The closures live on in widgets and may outlast the model; the guarded pointer turns
        // null when the model is destroyed, and the calls then do nothing.
        QPointer<AudioOutputModel> alive(output);
        // Without this action the glyph shows no pointing hand and ignores clicks.
        if (output->canMute())
            source.mute = LevelSource::Mute{qs(l10n::tr(output->isMuted() ? "Unmute" : "Mute")), [alive] {
                                                if (alive) alive->toggleMute();
                                            }};
        source.set = [alive](double level) {
            if (alive) alive->slideVolume(float(level));
        };
        values.output = std::move(source);
    }
    if (mixer) {
        const MixerPlaces places = SoundCardRules::places(mixer->rows(), mixer->recentlyQuiet(), mixer->playingAppId());
        const std::string refusal = AppVolumeTap::multiOutputRefusal();
        QPointer<AppVolumeModel> alive(mixer);
        for (const auto& slot : places.shown) {
            LevelSource source;
            source.id = slot.app.appId;
            source.name = qs(slot.app.name);
            source.value = mixer->gain(slot.app.appId);
            source.isMuted = mixer->muted().contains(slot.app.appId);
            source.isIdle = slot.isIdle;
            source.icon = iconImage(mixer->icon(slot.app.appId));
            source.symbol = "app.dashed";
            // Captured by value, because places and its slots are gone once this function returns.
            const AudibleApp app = slot.app;
            if (!slot.isIdle)
                source.mute = LevelSource::Mute{qs(l10n::tr(source.isMuted ? "Unmute" : "Mute")), [alive, app] {
                                                    if (alive) alive->toggleMute(app);
                                                }};
            if (auto line = SoundCardRules::failureLine(slot.app.appId, mixer->failures(), refusal))
                source.failure = qs(*line);
            // Idle applications get a setter as well; in the console FaderBox ignores it while the
            // source is idle.
            source.set = [alive, app](double level) {
                if (alive) alive->setGain(float(level), app);
            };
            values.apps.push_back(std::move(source));
        }
        values.hidden = places.hidden;
        // Looks at the shown places only, using the same refusal text as the failure lines, so a
        // refusal appears in the notice and not a second time under its row.
        values.notice =
            SoundCardRules::notice(places.shown, mixer->failures(), refusal, AppVolumeModel::levelNotApplied());
    }
    return values;
}

// Builds the console from the models as they are now, then has each change signal call refresh.
// Any of the three models may be null; its levels are then left out and nothing is connected.
FaderConsoleView::FaderConsoleView(SoundModels models, QWidget* parent)
    : QWidget(parent),
      models_(models),
      outputAlive_(models.output),
      mixerAlive_(models.mixer),
      soundAlive_(models.sound),
      console_(new LevelConsole(values(models), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(console_);
    if (auto* output = models.output) {
        connect(output, &AudioOutputModel::volumeChanged, this, &FaderConsoleView::refresh);
        connect(output, &AudioOutputModel::isMutedChanged, this, &FaderConsoleView::refresh);
        connect(output, &AudioOutputModel::canMuteChanged, this, &FaderConsoleView::refresh);
    }
    if (auto* mixer = models.mixer) {
        // The braced list compiles only while all these signals share one signature, so a signal
        // with arguments needs a connect of its own.
        for (auto signal :
             {&AppVolumeModel::appsChanged, &AppVolumeModel::recentlyQuietChanged, &AppVolumeModel::gainsChanged,
              &AppVolumeModel::mutedChanged, &AppVolumeModel::failuresChanged, &AppVolumeModel::playingAppIdChanged,
              &AppVolumeModel::playerLevelsChanged})
            connect(mixer, signal, this, &FaderConsoleView::refresh);
    }
    if (auto* sound = models.sound) connect(sound, &SoundWidgetModel::formChanged, this, &FaderConsoleView::refresh);
}

// Reads all values anew whichever signal fired, leaving it to setValues to decide between update
// and rebuild. The raw pointers in models_ are passed on only while their guarded twins are not
// null, so a destroyed model counts as absent.
void FaderConsoleView::refresh() {
    SoundModels models{outputAlive_ ? models_.output : nullptr, mixerAlive_ ? models_.mixer : nullptr,
                       soundAlive_ ? models_.sound : nullptr};
    console_->setValues(values(models));
}

}  // namespace corvane

#include "moc_FaderConsoleView.cpp"
