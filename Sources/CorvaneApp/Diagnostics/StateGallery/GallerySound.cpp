/*
 * Draws the sound card in its various states, keyed by gallery id, from made-up levels whose
 * controls do nothing. output() and app() make the rows, soundMix() turns known failures among the
 * rows into one notice for the card, soundCard() stacks header, device list and console, and
 * soundDrawings() wraps each card in a home row. The closures run after the map is made, so they
 * carry their own copies of what they need.
 */
#include "CorvaneApp/Diagnostics/StateGallery/GallerySound.hpp"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QVBoxLayout>

#include "CorvaneApp/Diagnostics/StateGallery/GalleryWidgets.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/Sound/AppVolumeTap.hpp"
#include "CorvaneApp/Widgets/Sound/Views/FaderConsoleView.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundSurroundings.hpp"
#include "CorvaneApp/Widgets/Sound/Views/SoundViews.hpp"

namespace corvane {

namespace GalleryWidgets {

namespace {

// The pictures carry the same icons on every machine: the theme is pinned as the font is.
void pinIconTheme() {
    // The static runs this once, on the first icon asked for. The theme belongs to the whole
    // process, so theme icons looked up elsewhere afterwards come from Adwaita too.
    static const bool pinned = [] {
        QStringList paths = QIcon::themeSearchPaths();
        if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths.append(QStringLiteral("/usr/share/icons"));
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(QStringLiteral("Adwaita"));
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)pinned;
}

// Whatever the platform shows for the file at `path`, present or not: the desktop's own icon when
// it gives one, else the theme's icon for the kind of file its name says it is.
QImage fileIcon(const std::string& path) {
    pinIconTheme();
    const QString file = QString::fromStdString(path);
    QIcon icon = QFileIconProvider().icon(QFileInfo(file));
    if (icon.isNull()) {
        // MatchExtension goes by the name and never opens the file, so a path that is not on this
        // machine still gets a type: mpv.desktop is told by its suffix.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        // A name that says nothing is shown as a program, which is what the path is.
        if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    }
    return icon.isNull() ? QImage() : icon.pixmap(QSize(32, 32)).toImage();
}

// The label names what a press would do, so a muted row says Unmute. The action itself is empty.
LevelSource::Mute muteAction(bool muted) {
    return {muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"), [] {}};
}

}  // namespace

const std::map<std::string, std::string>& appPaths() {
    static const std::map<std::string, std::string> paths{
        {"Rhythmbox", "/usr/share/applications/org.gnome.Rhythmbox3.desktop"},
        {"Podcasts", "/usr/share/applications/org.gnome.Podcasts.desktop"},
        {"Firefox", "/usr/share/applications/firefox-esr.desktop"},
        {"mpv", "/usr/share/applications/mpv.desktop"},
    };
    return paths;
}

LevelSource output(double level, bool muted) {
    LevelSource source;
    source.id = LevelSource::outputID;
    source.name = QStringLiteral("Volume");
    source.value = level;
    source.isMuted = muted;
    source.symbol = muted ? "speaker.slash.fill" : "speaker.wave.2.fill";
    source.mute = muteAction(muted);
    source.set = [](double) {};
    return source;
}

// The name doubles as the id, so names within one card should differ, and as the key into
// appPaths(), where a miss leaves the icon unset. An idle app gets no mute action.
LevelSource app(const std::string& name, double level, bool muted, bool idle, std::optional<std::string> failure) {
    LevelSource source;
    source.id = name;
    source.name = QString::fromStdString(name);
    source.value = level;
    source.isMuted = muted;
    source.isIdle = idle;
    if (auto path = appPaths().find(name); path != appPaths().end()) source.icon = fileIcon(path->second);
    source.symbol = "app.dashed";
    if (!idle) source.mute = muteAction(muted);
    if (failure) source.failure = QString::fromStdString(*failure);
    source.set = [](double) {};
    return source;
}

SoundMix soundMix(std::vector<LevelSource> apps) {
    const QString multiOutput = QString::fromStdString(AppVolumeTap::multiOutputRefusal());
    const QString notApplied = QString::fromStdString(AppVolumeModel::levelNotApplied());
    bool anyMultiOutput = false, anyNotApplied = false;
    for (LevelSource& row : apps) {
        // Rows are matched by the text of their failure. The multi-output refusal is taken off the
        // rows, as the card says it once for all of them. A level not applied stays on its row and
        // adds a notice as well; other failures stay and add none.
        if (row.failure == multiOutput) {
            anyMultiOutput = true;
            row.failure.reset();
        } else if (row.failure == notApplied) {
            anyNotApplied = true;
        }
    }
    std::optional<CardNotice> notice;
    // A card has one notice at most, so the multi-output one wins when both occur.
    if (anyMultiOutput)
        notice = CardNotice::multiOutput;
    else if (anyNotApplied)
        notice = CardNotice::mayNeedPermission;
    return {std::move(apps), notice};
}

QWidget* soundCard(const std::string& device, const std::vector<std::string>& devices, bool choosing,
                   std::optional<LevelSource> output, std::vector<LevelSource> apps, int64_t hidden) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SoundCardHeader({device, devices.size() > 1, choosing, true, [] {}}));
    if (choosing) {
        // The current device is found by name, so device must be spelled as it is in devices or no
        // choice is marked.
        std::vector<OutputChoice> choices;
        for (const std::string& name : devices) choices.push_back({name, name, name == device});
        column->addWidget(new OutputDeviceList(std::move(choices)));
    }
    column->addStretch(1);
    // Asked before the moves below, which would leave apps empty. W13 has neither output nor apps
    // and gets the note; W18 has no output but two apps, and does not.
    if (!output && apps.empty()) column->addWidget(new OwnVolumeNote);
    SoundMix mix = soundMix(std::move(apps));
    column->addWidget(
        new LevelConsole({AppMix::Form::rows, std::move(output), std::move(mix.apps), hidden, mix.notice}));
    return SoundSurroundings::homeCard(content, nullptr);
}

QWidget* oneOutputSoundCard() { return soundCard("Built-in Audio Analog Stereo", {}, false, output(0.62), {}, 0); }

}  // namespace GalleryWidgets

std::map<std::string, GalleryState::Draw> soundDrawings() {
    using namespace GalleryWidgets;
    const std::string speakers = "Built-in Audio Analog Stereo";
    std::map<std::string, GalleryState::Draw> drawings;
    const auto row = [&](const char* id, std::function<QWidget*()> sound) {
        // The closure takes sound over by move, since row and its arguments are gone by the time
        // it is drawn. Using an id twice would silently replace the earlier drawing.
        drawings[id] = [sound = std::move(sound)] { return homeRow(nullptr, sound()); };
    };
    row("W10", [=] { return soundCard(speakers, {}, false, output(0.62), {}, 0); });
    row("W11", [=] {
        return soundCard(speakers, {speakers, "LG HDR 4K", "Bluetooth Headset"}, true, output(0.62), {}, 0);
    });
    row("W12", [=] { return soundCard(speakers, {}, false, output(0.62, true), {}, 0); });
    row("W13", [] { return soundCard("LG HDR 4K", {}, false, std::nullopt, {}, 0); });
    row("W14", [=] {
        return soundCard(speakers, {}, false, output(0.62), {app("Rhythmbox", 1.0), app("Firefox", 0.45)}, 0);
    });
    row("W15", [=] {
        return soundCard(speakers, {}, false, output(0.62), {app("Rhythmbox", 0.8), app("Firefox", 0.45, false, true)},
                         0);
    });
    // The failure stays on the Firefox row, and soundMix() adds the mayNeedPermission notice to
    // the card.
    row("W16", [=] {
        return soundCard(speakers, {}, false, output(0.62),
                         {app("Firefox", 0.4, false, false, AppVolumeModel::levelNotApplied())}, 0);
    });
    row("W17", [=] {
        return soundCard(speakers, {}, false, output(0.62),
                         {app("Rhythmbox", 1.0), app("Podcasts", 0.35, true), app("Firefox", 0.7), app("mpv", 0.5)}, 1);
    });
    // Both rows start with the refusal; soundMix() clears it from each and sets the multiOutput
    // notice once.
    row("W18", [] {
        const std::string refusal = AppVolumeTap::multiOutputRefusal();
        return soundCard("Multi-Output Device", {}, false, std::nullopt,
                         {app("Firefox", 0.6, false, false, refusal), app("mpv", 0.45, false, false, refusal)}, 0);
    });
    return drawings;
}

}  // namespace corvane
