/*
 * Builds the window connection, the players, the model and the pictures in that order, and takes
 * them down in reverse. The card's source and the sound link are made of closures over these
 * objects, so they work only while this object lives. Sound joins later through followInSound(),
 * which feeds the mixer and gives the model its way to tap a player's audio.
 */
#include "CorvaneApp/Shell/MediaParts.hpp"

#include <QDBusConnection>

#include "CorvaneApp/IslandModel/IslandClock.hpp"
#include "CorvaneApp/Services/BlockingWork.hpp"
#include "CorvaneApp/Shell/SoundParts.hpp"
#include "CorvaneApp/Widgets/Media/MediaWidgetModel.hpp"
#include "CorvaneApp/Widgets/Media/SystemAudioTap.hpp"
#include "CorvaneApp/Widgets/Media/Views/ArtworkPictures.hpp"
#include "CorvaneApp/Widgets/Media/Views/MediaSectionView.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"
#include "Platform/MediaPlayers/MprisPlayers.hpp"
#include "Platform/Windows/WindowSystem.hpp"

namespace corvane {

namespace {
constexpr std::string_view kArtworkHostsKey = "media.artworkHosts";
}  // namespace

MediaParts::MediaParts(Hooks hooks) : hooks_(std::move(hooks)) {
    windows_ = WindowSystem::makeDefault();
    players_ = std::make_unique<MprisPlayers>(QDBusConnection::sessionBus(), windows_.get(), hooks_.installed,
                                              Clock::steady());
    model_ = std::make_unique<MediaWidgetModel>(*players_, *hooks_.defaults, *hooks_.clock);
    model_->start();
    artwork_ = std::make_unique<ArtworkPictures>(hooks_.network);
    // The hosts the person allowed pictures from stay allowed across launches.
    if (const auto stored = hooks_.defaults->value(kArtworkHostsKey); stored && stored->is_array())
        for (const auto& host : *stored)
            if (host.is_string()) artwork_->allowHost(QString::fromStdString(host.get<std::string>()));
    // Connected after the stored hosts are restored, so restoring them does not write the setting
    // back host by host. Each later change replaces the whole list.
    QObject::connect(artwork_.get(), &ArtworkPictures::allowedHostsChanged, artwork_.get(),
                     [pictures = artwork_.get(), defaults = hooks_.defaults] {
                         nlohmann::json hosts = nlohmann::json::array();
                         for (const QString& host : pictures->allowedHosts()) hosts.push_back(host.toStdString());
                         defaults->set(kArtworkHostsKey, std::move(hosts));
                     });
}

MediaParts::~MediaParts() {
    // The callback holds a plain pointer to the sound parts, so it goes first. The resets then
    // follow the dependencies: the model refers to the players, and the players hold the window
    // connection.
    model_->onNowPlayingChanged = nullptr;
    artwork_.reset();
    model_.reset();
    players_.reset();
    windows_.reset();
}

MediaWidgetSource MediaParts::source() {
    MediaWidgetSource source;
    MediaWidgetModel* media = model_.get();
    source.isEnabled = [media] { return media->isEnabled(); };
    source.hasSomethingToShow = [media] { return media->hasSomethingToShow(); };
    source.section = [this](QWidget* parent) -> QWidget* {
        MediaSectionView::Services views;
        views.now = [clock = hooks_.clock] { return clock->now(); };
        views.reduceMotion = hooks_.reduceMotion;
        return new MediaSectionView(*model_, *artwork_, std::move(views), parent);
    };
    source.update = [](QWidget* view) {
        // The cast gives null for a widget of another class, which is then left alone.
        if (auto* section = qobject_cast<MediaSectionView*>(view)) section->sync();
    };
    return source;
}

void MediaParts::followInSound(SoundParts& sound) {
    // The callback reports only later changes, so the player shown at this moment is passed on by
    // hand.
    sound.nowPlaying(model_->nowPlaying());
    model_->onNowPlayingChanged = [sound = &sound](const std::optional<std::string>& id) { sound->nowPlaying(id); };
    auto waveLog = std::make_shared<WaveDiagnostics>(*hooks_.ownerLogs, WaveDiagnostics::standardFile());
    // The closure shares ownership of the log. Its copies, one in the tap maker and one given to
    // the model, keep the log alive after this method returns.
    WaveLog write = [waveLog](std::string_view line) { waveLog->log(line); };
    model_->setWaveTaps(
        [devices = &sound.devices(), write] {
            auto tap = std::make_unique<SystemAudioTap>(devices, write);
            // Opening the listening waits for the sound server, which may be stalled.
            tap->setOffload([](std::function<std::function<void()>()> work) {
                // The work runs first and returns its own follow-up, which the last callback
                // simply calls.
                BlockingWork::run(nullptr, std::move(work), [](std::function<void()> then) { then(); });
            });
            return tap;
        },
        write);
}

void MediaParts::forgetSound() { model_->onNowPlayingChanged = nullptr; }

}  // namespace corvane
