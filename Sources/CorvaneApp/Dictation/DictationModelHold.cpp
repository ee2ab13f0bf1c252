// The hold flow: key down to words handed to delivery, on two queues of main-thread steps.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvaneApp/Dictation/DictationEvents.hpp"
#include "CorvaneApp/Dictation/DictationModel.hpp"
#include "Platform/Accessibility/FocusProbe.hpp"
#include "Text/Localization.hpp"

namespace corvane {

namespace {

constexpr double quietPeak = 0.001;

std::string seconds(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The meter's scale: decibels from -50 to 0 as 0 to 1.
double scaledLevel(float level) {
    if (!(level > 0)) return 0;
    const double db = 20.0 * std::log10(double(level));
    return std::clamp((db + 50.0) / 50.0, 0.0, 1.0);
}

}  // namespace

const std::vector<std::string>& DictationModel::vocabulary() {
    static const std::vector<std::string> words{"Claude",  "Claude Code",        "Codex", "ChatGPT", "Cursor",
                                                "VS Code", "Visual Studio Code", "Xcode", "iTerm",   "Corvane"};
    return words;
}

// ---- the two queues

void DictationModel::enqueue(Queue& queue, Step step) {
    queue.steps.push_back(std::move(step));
    if (!queue.running) pump(queue);
}

void DictationModel::pump(Queue& queue) {
    if (queue.running || queue.steps.empty()) return;
    queue.running = true;
    Step step = std::move(queue.steps.front());
    queue.steps.pop_front();
    const int serial = queue.serial;
    QPointer<DictationModel> self(this);
    Queue* which = &queue;
    step([self, which, serial, called = std::make_shared<bool>(false)] {
        if (!self || *called || which->serial != serial) return;
        *called = true;
        which->running = false;
        // The next step starts from the event loop, never inside the one that just ended.
        QTimer::singleShot(0, self, [self, which] {
            if (self) self->pump(*which);
        });
    });
}

// ---- the monitor's three actions

void DictationModel::beginHold() {
    std::optional<DictationHoldNotice> secure;  // no secure keyboard entry on this desktop
    if (isListening_) {
        if (capture_->isRunning() && gesture_.isRecording()) {
            parts_.log(eventLine(DictationEvent::alreadyHolding));
            return;
        }
        if (capture_->isRunning()) {
            // The last hold is over (cancelled, too short or released) and only its microphone is
            // still waiting for a first buffer: nothing it could still hear is worth the new hold.
            parts_.log(eventLine(DictationEvent::microphoneStillSettling));
            dropSettlingHold();
        } else if (!finishStartedAt_ || now() - *finishStartedAt_ >= stallAfter) {
            parts_.log(eventLine(DictationEvent::stalledHoldReset));
            recoverFromStall();
        } else {
            parts_.log(eventLine(DictationEvent::lastHoldFinishing));
        }
    }
    if (heardNothing_) {
        heardNothing_.reset();
        emit noticeChanged();
    }
    if (holdNotice_ || noticeRevealTimer_) setIndicator(false);
    if (holdNotice_ != secure) {
        holdNotice_ = secure;
        emit noticeChanged();
    }
    if (!gesture_.isRecording()) {
        gesture_ = HoldGesture{std::nullopt, secure ? HoldGesture::blindHold : HoldGesture::minimumHold};
        interruptions_ = HoldInterruptions{};
    }
    handle({HoldGesture::KeyDown{now()}});
}

void DictationModel::handleKeyUp(std::chrono::steady_clock::time_point) { handle({HoldGesture::KeyUp{now()}}); }

bool DictationModel::interrupted(HoldInterruption interruption, const std::string& source) {
    if (!gesture_.isRecording()) {
        handle({HoldGesture::Cancel{}});
        return true;
    }
    const bool heardWords = !trimmed(session_->transcript().display()).empty();
    const double heldFor = now() - gesture_.startedAt.value_or(now());
    const float peak = capture_->peakLevel();
    const bool talking = holdInterruption::soundsLikeTalking(heardWords, heldFor, peak);
    const std::string kind(toString(interruption));
    switch (interruptions_.note(interruption, talking)) {
        case holdInterruption::Verdict::carryOn:
            parts_.log(eventLine(DictationEvent::interruptedStillListening, source, kind));
            return false;
        case holdInterruption::Verdict::carryOnThenCopy:
            parts_.log(eventLine(DictationEvent::interruptedAfterWords, source, kind));
            return false;
        case holdInterruption::Verdict::discard:
            break;
    }
    parts_.log(
        eventLine(DictationEvent::interruptedCancelled, source, kind, seconds("%.1f", heldFor), seconds("%.3f", peak)));
    handle({HoldGesture::Cancel{}});
    return true;
}

void DictationModel::handle(const HoldGesture::Event& event) {
    if (std::holds_alternative<HoldGesture::KeyUp>(event.value) ||
        std::holds_alternative<HoldGesture::Cancel>(event.value)) {
        if (noticeRevealTimer_) noticeRevealTimer_->deleteLater();
        noticeRevealTimer_.clear();
    }
    const auto effect = gesture_.apply(event);
    if (!effect) return;
    parts_.log(eventLine(DictationEvent::effect, effect->name()));
    if (std::holds_alternative<HoldGesture::StartCapture>(effect->value)) {
        enqueue(chain_, [this](std::function<void()> done) { beginListening(std::move(done)); });
    } else if (const auto* finish = std::get_if<HoldGesture::Finish>(&effect->value)) {
        // From the release on, the strip says the last words are being written, however long the
        // start before it or the microphone still takes to settle.
        if (!isFinishing_) {
            isFinishing_ = true;
            emit holdChanged();
        }
        const auto f = *finish;
        const auto seen = interruptions_;
        enqueue(chain_, [this, f, seen](std::function<void()> done) { finishListening(f, seen, std::move(done)); });
    } else {
        const auto d = std::get<HoldGesture::Discard>(effect->value);
        enqueue(chain_, [this, d](std::function<void()> done) { discardListening(d, std::move(done)); });
    }
}

// ---- listening

void DictationModel::beginListening(std::function<void()> done) {
    const std::optional<double> notBefore =
        gesture_.startedAt ? std::optional<double>(*gesture_.startedAt + gesture_.floor) : std::nullopt;
    const auto& blocker = readiness_.blocker;
    if (blocker || !resolvedLocale_ || !analyzerFormat_) {
        parts_.log(
            eventLine(DictationEvent::cannotRecord, blocker ? blocker->message() : std::string("no analyzer format")));
        setStatus(blocker ? std::optional<std::string>(blocker->message()) : std::nullopt);
        gesture_ = HoldGesture{};
        if (blocker) {
            if (auto notice = DictationHoldNotice::from(*blocker)) showNotice(*notice, notBefore);
        }
        done();
        return;
    }
    startFocusProbe();
    parts_.log(eventLine(DictationEvent::startingEngine));
    updateInputs();
    const auto device = inputResolution_.device();
    const std::string uid = device ? device->uid : std::string();
    const auto fail = [this, notBefore, done](const std::string& why, bool noMicrophone) {
        parts_.log(eventLine(DictationEvent::captureStartFailed, why));
        // Waiting does not bring a microphone: that case names what is missing instead.
        const DictationHoldNotice notice{noMicrophone ? DictationHoldNotice::Plain::noMicrophone
                                                      : DictationHoldNotice::Plain::microphoneFailedToStart};
        setStatus(notice.sentence());
        QPointer<DictationModel> self(this);
        capture_->stopWhenSettled([self, notBefore, done, notice] {
            if (!self) return;
            self->gesture_ = HoldGesture{};
            self->setListening(false);
            self->setIndicator(false);
            self->showNotice(notice, notBefore);
            done();
        });
    };
    AnalyzerInputStream stream;
    try {
        stream = capture_->start(*analyzerFormat_, uid);
    } catch (const AudioCaptureFailure& failure) {
        fail(failure.description(), failure.kind() == AudioCaptureFailure::Kind::noMicrophone);
        return;
    }
    parts_.log(eventLine(DictationEvent::engineUp));
    session_->begin(*resolvedLocale_, resolvedSecondaryLocale_, vocabulary(), std::move(stream));
    if (session_->lastError() && !session_->isHearing()) {
        fail(*session_->lastError(), false);
        return;
    }
    parts_.log(eventLine(DictationEvent::listening));
    setListening(true);
    listeningSince_ = now();
    setLiveText({});
    setStatus(std::nullopt);
    setIndicator(true, notBefore);
    startWatchdog();
    schedulePauseMusic();
    done();
}

void DictationModel::startFocusProbe() {
    if (route_ != DictationRoute::type) {
        route_ = DictationRoute::type;
        emit holdChanged();
    }
    const int serial = ++probeSerial_;
    intoPassword_ = false;
    if (islandHoldsKeyboard() && islandKeyboard.release) {
        // The words are for the window the person was in before the island took the keyboard.
        parts_.log(eventLine(DictationEvent::handingKeyboardBack));
        islandKeyboard.release();
        destinationPID_.reset();
        if (destinationName_) {
            destinationName_.reset();
            emit holdChanged();
        }
        awaitKeyboardBack(serial, 20, 1000);
        return;
    }
    probeFocus(serial, parts_.frontProcess());
}

// The window manager hands the keyboard on in its own time: the destination is known once it did.
// It mostly does within a few tens of milliseconds, so the first looks come quickly and the later
// ones less often, until a second has passed.
void DictationModel::awaitKeyboardBack(int serial, int waitMs, int leftMs) {
    QPointer<DictationModel> self(this);
    const int wait = std::min(waitMs, leftMs);
    QTimer::singleShot(wait, this, [self, serial, wait, left = leftMs - wait] {
        if (!self || serial != self->probeSerial_) return;
        if (!self->islandHoldsKeyboard()) {
            self->probeFocus(serial, self->parts_.frontProcess());
        } else if (left > 0) {
            self->awaitKeyboardBack(serial, std::min(wait * 2, 200), left);
        } else {
            self->parts_.log(eventLine(DictationEvent::islandKeptKeyboard));
        }
    });
}

void DictationModel::probeFocus(int serial, std::optional<int32_t> front) {
    if (front && *front == static_cast<int32_t>(QCoreApplication::applicationPid())) front.reset();
    destinationPID_ = front;
    auto name = front ? parts_.applicationName(*front) : std::nullopt;
    if (name != destinationName_) {
        destinationName_ = name;
        emit holdChanged();
    }
    if (!parts_.focus) {
        parts_.log(eventLine(DictationEvent::focusProbe, "unknown", "type"));
        return;
    }
    QPointer<DictationModel> self(this);
    parts_.focus->current(front, [self, serial](dictationRoute::Probe probe) {
        if (!self || serial != self->probeSerial_) return;
        const auto route = dictationRoute::decide(probe);
        const auto* focused = std::get_if<dictationRoute::Focused>(&probe.value);
        self->intoPassword_ = focused && FocusTarget::isPasswordField(focused->snapshot);
        if (route != self->route_) {
            self->route_ = route;
            emit self->holdChanged();
        }
        self->parts_.log(
            eventLine(DictationEvent::focusProbe, probe.shortDescription(), dictationRoute::rawValue(route)));
    });
}

void DictationModel::startWatchdog() {
    stopTimers();
    watchdog_.start();
    liveTicker_.start();
}

void DictationModel::tickLive() {
    if (!isListening_) return;
    setLiveText(session_->transcript().display());
    const double level = scaledLevel(capture_->takeRecentLevel());
    std::vector<double> levels = inputLevels_;
    levels.push_back(level);
    if (levels.size() > 3) levels.erase(levels.begin(), levels.end() - 3);
    if (levels != inputLevels_) {
        inputLevels_ = std::move(levels);
        emit liveChanged();
    }
}

void DictationModel::stopTimers() {
    watchdog_.stop();
    liveTicker_.stop();
    // Listening ends with the key: a hold released within its first second never pauses music.
    if (musicPauseTimer_) musicPauseTimer_->deleteLater();
    musicPauseTimer_.clear();
}

void DictationModel::setListening(bool on) {
    // A start that settles after the key already came up keeps saying so; an end clears it.
    const bool finishing = on && isFinishing_;
    if (on == isListening_ && finishing == isFinishing_) return;
    isListening_ = on;
    isFinishing_ = finishing;
    emit holdChanged();
}

void DictationModel::setLiveText(const std::string& text) {
    if (text == liveText_) return;
    liveText_ = text;
    emit liveChanged();
}

void DictationModel::finishListening(HoldGesture::Finish finish, HoldInterruptions seen, std::function<void()> done) {
    const int generation = holdGeneration_;
    finishStartedAt_ = now();
    // How long the person held the key while listening: the microphone's settle wait below is
    // not time the person gave it, so a short hold on a slow microphone stays a short hold.
    const double listenedFor = listeningSince_ ? *finishStartedAt_ - *listeningSince_ : 0;
    stopTimers();
    QPointer<DictationModel> self(this);
    capture_->stopWhenSettled([self, generation, finish, seen, done, listenedFor] {
        if (!self || self->holdGeneration_ != generation) return;
        if (!self->isFinishing_) {
            self->isFinishing_ = true;
            emit self->holdChanged();
        }
        const float peak = self->capture_->peakLevel();
        const double within = peak < quietPeak && (!self->listeningSince_ || listenedFor < 1) ? 1 : 10;
        self->session_->finish(within, [self, generation, finish, seen, done, peak, listenedFor](std::string text) {
            if (!self) return;
            if (self->holdGeneration_ != generation) {
                self->parts_.log(eventLine(DictationEvent::finishAfterReset));
                return;
            }
            self->listeningSince_.reset();
            self->stopShowingListening();
            self->deliver({std::move(text), peak, listenedFor, finish, seen, self->route_, self->destinationName_,
                           self->destinationPID_, self->intoPassword_});
            self->finishStartedAt_.reset();
            done();
        });
    });
}

// Listening is over: the strip stops, music comes back, the live words and levels go.
void DictationModel::stopShowingListening() {
    setListening(false);
    resumeMusicIfPaused();
    setLiveText({});
    if (!inputLevels_.empty()) {
        inputLevels_.clear();
        emit liveChanged();
    }
}

void DictationModel::discardListening(HoldGesture::Discard discard, std::function<void()> done) {
    const int generation = holdGeneration_;
    stopTimers();
    QPointer<DictationModel> self(this);
    capture_->stopWhenSettled([self, generation, discard, done] {
        if (!self || self->holdGeneration_ != generation) return;
        self->session_->abandon();
        self->stopShowingListening();
        self->setIndicator(false);
        if (discard == HoldGesture::Discard::cancelled) self->setStatus(std::nullopt);
        done();
    });
}

// The hold under way ends here: its timers, its microphone and the steps queued for it go, and
// whatever step still runs finds its generation gone.
void DictationModel::endHoldInPlace() {
    stopTimers();
    capture_->stop();
    ++holdGeneration_;
    finishStartedAt_.reset();
    ++chain_.serial;
    chain_.steps.clear();
    chain_.running = false;
}

void DictationModel::dropSettlingHold() {
    // The settling step says it is done only after the microphone's next poll: nothing waits for it.
    endHoldInPlace();
    session_->abandon();
    stopShowingListening();
    setStatus(std::nullopt);
    gesture_ = HoldGesture{};
    setIndicator(false);
}

void DictationModel::recoverFromStall() {
    // The stalled step may never say it is done: what was queued behind it goes with it.
    endHoldInPlace();
    setListening(false);
    resumeMusicIfPaused();
    setLiveText({});
    inputLevels_.clear();
    setStatus(std::nullopt);
    gesture_ = HoldGesture{};
    setIndicator(false);
    QPointer<DictationModel> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->session_->abandon();
    });
}

}  // namespace corvane
