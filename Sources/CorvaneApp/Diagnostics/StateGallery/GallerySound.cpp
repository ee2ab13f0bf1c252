#include "CorvaneApp/Diagnostics/StateGallery/GallerySound.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "CorvaneApp/Widgets/Sound/AppVolumeModel.hpp"
#include "CorvaneApp/Widgets/SoundViews/SoundSurroundings.hpp"
#include "CorvaneApp/Widgets/SoundViews/SoundViews.hpp"

namespace corvane {

namespace {

// One canned sound card: the header with its outputs, the chooser when open, the note and the mixer.
struct CannedCard {
    std::vector<OutputChoice> outputs;
    bool choosing = false;
    bool ownVolume = false;
    LevelConsoleValues levels;
};

QImage tile(QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 7, 7);
    return image;
}

LevelSource output(double value, bool muted = false) {
    LevelSource source;
    source.id = LevelSource::outputID;
    source.name = QStringLiteral("Volume");
    source.value = value;
    source.isMuted = muted;
    source.symbol = muted || value < 0.01 ? "speaker.slash.fill" : "speaker.wave.2.fill";
    source.mute = LevelSource::Mute{muted ? QStringLiteral("Unmute") : QStringLiteral("Mute"), [] {}};
    source.set = [](double) {};
    return source;
}

LevelSource app(const char* id, const char* name, double value, QColor colour = QColor()) {
    LevelSource source;
    source.id = id;
    source.name = QString::fromUtf8(name);
    source.value = value;
    source.symbol = "app.dashed";
    if (colour.isValid()) source.icon = tile(colour);
    source.mute = LevelSource::Mute{QStringLiteral("Mute"), [] {}};
    source.set = [](double) {};
    return source;
}

GalleryState::Draw card(CannedCard canned) {
    return [canned] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        std::optional<std::string> current;
        for (const auto& choice : canned.outputs)
            if (choice.isCurrent) current = choice.name;
        column->addWidget(new SoundCardHeader({current, canned.outputs.size() > 1, canned.choosing, false, {}}));
        if (canned.choosing) column->addWidget(new OutputDeviceList(canned.outputs));
        if (canned.ownVolume) column->addWidget(new OwnVolumeNote);
        column->addWidget(new LevelConsole(canned.levels));
        // The card as wide as the home tab's trailing column, at the panel's leading edge.
        auto* panel = new QWidget;
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        QWidget* card = SoundSurroundings::homeCard(content, panel);
        card->setFixedWidth(310);
        row->addWidget(card, 0, Qt::AlignTop);
        row->addStretch(1);
        return panel;
    };
}

}  // namespace

std::map<std::string, GalleryState::Draw> soundDrawings() {
    std::map<std::string, GalleryState::Draw> drawings;
    const std::vector<OutputChoice> one{{"desk", "Desk speakers", true}};
    const std::vector<OutputChoice> several{
        {"desk", "Desk speakers", true}, {"headset", "Headset", false}, {"hdmi", "Television", false}};
    const QColor blue(60, 160, 230), orange(230, 120, 40), green(70, 190, 110), pink(220, 90, 160);
    drawings["W10"] = card({one, false, false, {AppMix::Form::rows, output(0.6), {}, 0, std::nullopt}});
    drawings["W11"] = card({several, true, false, {AppMix::Form::rows, output(0.6), {}, 0, std::nullopt}});
    drawings["W12"] = card({several, false, false, {AppMix::Form::rows, output(0.6, true), {}, 0, std::nullopt}});
    drawings["W13"] = card({{{"hdmi", "Television", true}}, false, true, {}});
    LevelSource muted = app("org.browser", "Browser", 0.7, blue);
    muted.isMuted = true;
    muted.mute->name = QStringLiteral("Unmute");
    drawings["W14"] = card({several,
                            false,
                            false,
                            {AppMix::Form::rows,
                             output(0.6),
                             {app("org.music", "Music", 0.8, green), muted, app("org.terminal", "Terminal", 0.4)},
                             0,
                             std::nullopt}});
    LevelSource quiet = app("org.podcasts", "Podcasts", 0.5, orange);
    quiet.isIdle = true;
    quiet.mute.reset();
    drawings["W15"] =
        card({several,
              false,
              false,
              {AppMix::Form::rows, output(0.6), {app("org.music", "Music", 0.8, green), quiet}, 0, std::nullopt}});
    LevelSource failing = app("org.music", "Music", 0.35, green);
    failing.failure = QString::fromStdString(AppVolumeModel::levelNotApplied());
    drawings["W16"] =
        card({several, false, false, {AppMix::Form::rows, output(0.6), {failing}, 0, CardNotice::mayNeedPermission}});
    drawings["W17"] = card({several,
                            false,
                            false,
                            {AppMix::Form::console,
                             output(0.6),
                             {app("org.music", "Music", 0.8, green), app("org.browser", "Browser", 0.6, blue),
                              app("org.chat", "Chat", 0.3, pink), quiet},
                             2,
                             std::nullopt}});
    drawings["W18"] =
        card({{{"both", "Both outputs", true}, {"desk", "Desk speakers", false}},
              false,
              false,
              {AppMix::Form::rows, output(0.6), {app("org.music", "Music", 1, green)}, 0, CardNotice::multiOutput}});
    return drawings;
}

}  // namespace corvane
