// Music during a hold: paused once a hold has listened for a second, resumed after it only when
// this hold paused it and nothing has started playing since.
#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"

namespace corvane {

void DictationModel::schedulePauseMusic() {
    if (!pausesMusic_ || !media || media->isPlaying() != true) return;
    if (musicPauseTimer_) musicPauseTimer_->deleteLater();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        if (musicPauseTimer_ != timer) return;
        musicPauseTimer_.clear();
        // A hold that ended within its first second never pauses the music.
        if (isListening_) pauseMusicIfWanted();
    });
    musicPauseTimer_ = timer;
    timer->start(int(musicPauseDelay * 1000));
}

void DictationModel::pauseMusicIfWanted() {
    if (didPauseMusic_ || !pausesMusic_ || !media || media->isPlaying() != true) return;
    media->togglePlay();
    didPauseMusic_ = true;
    parts_.log(eventLine(DictationEvent::pausedPlayback));
}

void DictationModel::resumeMusicIfPaused() {
    if (musicPauseTimer_) musicPauseTimer_->deleteLater();
    musicPauseTimer_.clear();
    if (!didPauseMusic_ || !media) return;
    didPauseMusic_ = false;
    const int serial = ++musicResumeSerial_;
    QPointer<DictationModel> self(this);
    media->refresh([self, serial] {
        if (!self || serial != self->musicResumeSerial_ || !self->media) return;
        const auto playing = self->media->isPlaying();
        if (!playing || *playing) {
            self->parts_.log(eventLine(DictationEvent::notResumingPlayback));
            return;
        }
        self->media->togglePlay();
        self->parts_.log(eventLine(DictationEvent::resumedPlayback));
    });
}

}  // namespace corvane
