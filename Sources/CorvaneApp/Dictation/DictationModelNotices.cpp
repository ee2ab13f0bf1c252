// What a hold shows beside its words: the listening indicator, the notice a hold leaves with its
// fix, the silent-hold card, and the status line under the settings.
#include <algorithm>

#include "CorvaneApp/Dictation/DictationModel.hpp"

namespace corvane {

// Shows the listening strip late and hides it at once. A show replaces a reveal still waiting, so
// the last call decides. Without notBefore it waits 0.14 s; with it, it waits out what is left
// until that moment: notBefore 10.30 at 10.12 gives about 180 ms, and a moment already past gives
// zero.
void DictationModel::setIndicator(bool show, std::optional<double> notBefore) {
    if (revealTimer_) revealTimer_->deleteLater();
    revealTimer_.clear();
    if (show) {
        const double wait = notBefore ? std::max(0.0, *notBefore - now()) : 0.14;
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            timer->deleteLater();
            // deleteLater takes effect only from the event loop, so a timer that was replaced or
            // dropped is told apart here by no longer being the one the member names.
            if (revealTimer_ != timer) return;
            revealTimer_.clear();
            // The hold may have ended while this waited; a strip shown then would have nothing to
            // report.
            if (!isListening_ && !isCleaning_) return;
            if (!showsIndicator_) {
                showsIndicator_ = true;
                emit indicatorChanged();
            }
            if (onListeningChanged) onListeningChanged(true);
        });
        revealTimer_ = timer;
        timer->start(int(wait * 1000));
        return;
    }
    if (showsIndicator_) {
        showsIndicator_ = false;
        emit indicatorChanged();
    }
    // Hiding the strip also drops the notice and its timers, so a caller that wants both must hide
    // first and show the notice afterwards, as the failed start of a hold does.
    clearHoldNotice();
    if (onListeningChanged) onListeningChanged(false);
}

void DictationModel::clearHoldNotice() {
    if (noticeRevealTimer_) noticeRevealTimer_->deleteLater();
    if (noticeCloseTimer_) noticeCloseTimer_->deleteLater();
    noticeRevealTimer_.clear();
    noticeCloseTimer_.clear();
    if (holdNotice_) {
        holdNotice_.reset();
        emit noticeChanged();
    }
}

// Replaces whatever notice is up or waiting. With a notBefore still ahead the notice waits in
// noticeRevealTimer_, which a key up or a cancel clears, so a key tapped by accident leaves no
// notice.
void DictationModel::showNotice(const DictationHoldNotice& notice, std::optional<double> notBefore) {
    clearHoldNotice();
    const double wait = notBefore ? *notBefore - now() : 0;
    if (wait <= 0) {
        revealNotice(notice);
        return;
    }
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, notice] {
        timer->deleteLater();
        if (noticeRevealTimer_ != timer) return;
        noticeRevealTimer_.clear();
        revealNotice(notice);
    });
    noticeRevealTimer_ = timer;
    timer->start(int(wait * 1000));
}

void DictationModel::revealNotice(const DictationHoldNotice& notice) {
    holdNotice_ = notice;
    emit noticeChanged();
    // The notice brings up the strip itself, whether or not anything is listening, so a reveal
    // still waiting for the listening strip is not needed.
    if (revealTimer_) revealTimer_->deleteLater();
    revealTimer_.clear();
    if (!showsIndicator_) {
        showsIndicator_ = true;
        emit indicatorChanged();
    }
    if (onListeningChanged) onListeningChanged(true);
    if (noticeCloseTimer_) noticeCloseTimer_->deleteLater();
    noticeCloseTimer_.clear();
    const auto closesAfter = notice.closesAfter();
    // A notice without a closing time stays until it is dismissed, replaced or cleared with the
    // strip.
    if (!closesAfter) return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, notice] {
        timer->deleteLater();
        if (noticeCloseTimer_ != timer) return;
        noticeCloseTimer_.clear();
        if (holdNotice_ == notice) dismissHoldNotice();
    });
    noticeCloseTimer_ = timer;
    timer->start(int(*closesAfter * 1000));
}

void DictationModel::dismissHoldNotice() {
    if (!holdNotice_) return;
    clearHoldNotice();
    // The strip stays up when a running hold, the cleaning or the silent-hold card still uses it.
    if (!isListening_ && !isCleaning_ && !heardNothing_) setIndicator(false);
}

void DictationModel::fixHoldNotice() {
    if (!holdNotice_) return;
    const auto fix = holdNotice_->fix();
    if (!fix) return;
    // This empties holdNotice_, which is why the fix was copied out first.
    dismissHoldNotice();
    switch (*fix) {
        case DictationHoldNotice::Fix::chooseLanguage:
            if (onChooseLanguage) onChooseLanguage();
            break;
        case DictationHoldNotice::Fix::chooseInput:
            chooseInput();
            break;
        case DictationHoldNotice::Fix::letCorvaneType:
            if (onOpenPermissions) onOpenPermissions();
            break;
        case DictationHoldNotice::Fix::openMicrophoneSettings:
            if (onChooseInput) onChooseInput();
            break;
    }
}

void DictationModel::chooseInput() {
    if (heardNothing_) {
        heardNothing_.reset();
        emit noticeChanged();
        setIndicator(false);
    }
    if (onChooseInput) onChooseInput();
}

void DictationModel::endSilentHold() {
    if (!heardNothing_) return;
    heardNothing_.reset();
    emit noticeChanged();
    setIndicator(false);
}

void DictationModel::setStatus(std::optional<std::string> line) {
    // An unchanged line emits nothing, so callers may set the status freely.
    if (line == statusMessage_) return;
    statusMessage_ = std::move(line);
    emit settingsChanged();
}

}  // namespace corvane
