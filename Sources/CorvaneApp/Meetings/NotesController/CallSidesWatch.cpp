#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

#include "CorvaneApp/Meetings/NotesController/CallSides.hpp"
#include "Platform/Defaults/DefaultsStore.hpp"

namespace corvane {

namespace {

std::string printed(const char* form, double value) {
    char text[64];
    std::snprintf(text, sizeof text, form, value);
    return text;
}

bool isCallStream(const AudioStream& stream, const std::vector<CallAudioProcess>& callApp) {
    return std::any_of(callApp.begin(), callApp.end(),
                       [&](const CallAudioProcess& process) { return process.objectID == stream.index; });
}

std::optional<double> readNumber(const std::filesystem::path& path) {
    std::ifstream in(path);
    double value = 0;
    if (!(in >> value)) return std::nullopt;
    return value;
}

std::string readWord(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string word;
    in >> word;
    return word;
}

}  // namespace

// The microphone feeds the person's track, or in the room the other side's; the call tap feeds the
// other side's.
void CallSides::settleQuietSides(Date now) {
    settleWhenQuiet(mine_.get(), me_ ? me_.get() : (theirs_ ? nullptr : them_.get()), mineSettledAt_, now);
    settleWhenQuiet(theirs_.get(), them_.get(), theirsSettledAt_, now);
}

void CallSides::settleWhenQuiet(const CallInput* input, CallTrack* track, std::optional<Date>& settledAt, Date now) {
    if (!input || !track) return;
    const auto last = input->reading().lastBuffer;
    // A millisecond's slack: dates near 1.7e9 s lose the last digits of a whole second.
    if (!last || last == settledAt || now.secondsSince(*last) < quietAfter - 1e-3) return;
    settledAt = last;
    log(std::string(toString(track->speaker())) + ": no sound came for " + printed("%.0f", now.secondsSince(*last)) +
        "s, the words heard settle");
    track->settleHeard(std::chrono::milliseconds(static_cast<int64_t>(trackLimit * 1000)));
}

// One pass, on one moment: the microphone, the echo line, the call tap, the sides line, then what
// the banner shows. The controller's tick follows with the speech moments given back.
CallNotesController::Spoken CallSides::look(const OngoingCall& call, Date now) {
    keepMicrophoneGoing(now);
    if (echo_) {
        const Date since = echoLoggedAt_.value_or(now);
        if (now.secondsSince(since) >= lineEvery) {
            echoLoggedAt_ = now;
            const auto tap = speakers_ ? speakers_->figures() : std::nullopt;
            log(echoLine(echo_->report(), tap ? std::optional(std::pair{tap->callbacks, tap->peak}) : std::nullopt,
                         echo_->unusable()));
            log(SpeakerEcho::gateLine(echo_->gated()));
        }
    }
    watchCallTap(call, now);
    settleQuietSides(now);
    if (theirs_) {
        const Date since = sidesLoggedAt_.value_or(now);
        if (now.secondsSince(since) >= lineEvery) {
            sidesLoggedAt_ = now;
            log(sidesLine(now));
        }
    }
    const CallInput::Reading yours = mine_ ? mine_->reading() : CallInput::Reading{};
    const CallInput::Reading theirs = theirs_ ? theirs_->reading() : CallInput::Reading{};
    CallNotesController::Spoken spokenNow{spoken(yours.lastSpeech), spoken(theirs.lastSpeech)};
    const bool muted = !call.isInPerson() && gate_ && mute_ && gate_->isMuted(now);

    CallChannelHealth health = hooks_.health ? *hooks_.health : CallChannelHealth{};
    const CallChannelHealth::Side mine{
        mineSince_, CallChannelHealth::microphoneInput(yours.lastBuffer, yours.lastSound, micStartedAt_),
        spokenNow.mine, yours.heardAnything};
    if (call.isInPerson()) {
        health.update(mine, now);
    } else {
        // Before the call tap first starts, the other side counts from the first try: a call
        // program that plays nothing leaves it missing, however long the tap is tried.
        const CallChannelHealth::Side other{theirsSince_ ? theirsSince_ : theirsAskedSince_, theirs.lastBuffer,
                                            spokenNow.theirs, theirs.heardAnything, theirsSince_.has_value()};
        health.update(mine, other, muted, now);
    }
    health.muteUnseen = !call.isInPerson() && gate_ && mute_ && gate_->buttonUnseen();
    if (health != (hooks_.health ? *hooks_.health : CallChannelHealth{})) {
        auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
        log("reaching: yours missing " + flag(health.yoursMissing) + ", theirs missing " + flag(health.theirsMissing) +
            ", theirs not allowed " + flag(health.theirsNotAllowed));
        if (hooks_.setHealth) hooks_.setHealth(health);
    }
    if (hooks_.setMuted) hooks_.setMuted(muted);
    checkStart(call, yours, theirs, health, now);
    return spokenNow;
}

std::optional<Date> CallSides::spoken(std::optional<Date> at) const {
    if (!at || (hooks_.wasPaused && hooks_.wasPaused(*at))) return std::nullopt;
    return at;
}

void CallSides::keepMicrophoneGoing(Date now) {
    // A start still waiting for the sound server is let be: the look comes again once it is back.
    if (!mine_ || !micFormat_ || micStarting_) return;
    std::optional<std::string> device = services_.devices ? services_.devices->currentInputUID() : std::nullopt;
    if (device && device->empty()) device.reset();
    const bool changed = device != micDevice_;
    if (!micRestart_.shouldRestart(now, micStartedAt_, mine_->reading().lastBuffer, changed)) return;
    log(changed ? "mic: the computer's microphone changed, starting again"
                : "mic: no sound coming through, starting again");
    startMicrophone(*mine_, *micFormat_);
}

void CallSides::watchCallTap(const OngoingCall& call, Date now) {
    if (!theirs_ || !tap_ || !callTapStartedAt_ || !theirFormat_ || !tapWatch_) return;
    const std::optional<Date> heardVoice = speakers_ ? speakers_->lastSpeech() : std::nullopt;
    const bool speaking = heardVoice && now.secondsSince(*heardVoice) < speakersSpeaking;
    const std::string appId = call.appId;
    auto callApp = [this, appId] {
        return services_.audioProcesses ? services_.audioProcesses(appId) : std::vector<CallAudioProcess>{};
    };
    auto streams = [this] { return services_.devices ? services_.devices->streams() : std::vector<AudioStream>{}; };
    const CallTapWatch::Action action = tapWatch_->look(
        now, *callTapStartedAt_, theirs_->reading().lastSound, speaking,
        [&] { return isPlaying(streams(), callApp()); },
        [&] { return othersPlaying(streams(), callApp(), services_.ownPid); });
    switch (action) {
        case CallTapWatch::Action::none:
            return;
        case CallTapWatch::Action::restartCallTap:
            log("call tap quiet while the computer plays a voice, starting it again; playing: " + playingNow(appId));
            return restartCallTap(call, now);
        case CallTapWatch::Action::restartBoth:
            log("call tap and speakers tap hear nothing while the call app plays, starting both again (" +
                std::to_string(tapWatch_->restarts) + "); playing: " + playingNow(appId));
            if (speakers_ && echo_) startSpeakers(*echo_, "echo: speakers tap restart FAILED: ");
            return restartCallTap(call, now);
        case CallTapWatch::Action::useSpeakers: {
            std::optional<AnalyzerStream> stream = speakers_ ? speakers_->otherSide(*theirFormat_) : std::nullopt;
            if (!stream) {
                log("call tap still quiet, and the speakers cannot stand in (format " + theirFormat_->description() +
                    ")");
                return;
            }
            ++themRun_;
            tap_->stop();
            theirs_->feed(std::move(*stream));
            log("call tap still quiet, the other side now comes from everything the computer plays; playing: " +
                playingNow(appId));
            return;
        }
    }
}

void CallSides::restartCallTap(const OngoingCall& call, Date now) {
    callTapStartedAt_ = now;
    const std::vector<CallAudioProcess> processes =
        services_.audioProcesses ? services_.audioProcesses(call.appId) : std::vector<CallAudioProcess>{};
    const uint64_t run = ++themRun_;
    QPointer<CallSides> self(this);
    offSoundServer(
        [devices = services_.devices, processes] { return CallAudioTap::hear(*devices, processes); },
        [self, run, appId = call.appId, processes](std::vector<CallAudioTap::Heard> heard) {
            if (!self || run != self->themRun_ || !self->tap_ || !self->theirs_ || !self->theirFormat_) return;
            try {
                self->theirs_->feed(self->tap_->start(appId, processes, *self->theirFormat_, std::move(heard)));
            } catch (const CallAudioTap::Failure& failure) {
                self->log(std::string("call tap restart FAILED: ") + failure.what());
            }
        });
}

std::string CallSides::playingNow(const std::string& appId) const {
    const auto callApp = services_.audioProcesses ? services_.audioProcesses(appId) : std::vector<CallAudioProcess>{};
    return playing(services_.devices ? services_.devices->streams() : std::vector<AudioStream>{}, callApp);
}

bool CallSides::isPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp) {
    return std::any_of(streams.begin(), streams.end(), [&](const AudioStream& stream) {
        return stream.runningOutput && isCallStream(stream, callApp);
    });
}

bool CallSides::othersPlaying(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp,
                              pid_t ownPid) {
    return std::any_of(streams.begin(), streams.end(), [&](const AudioStream& stream) {
        return stream.runningOutput && !isCallStream(stream, callApp) && !(ownPid > 0 && stream.pid == ownPid);
    });
}

std::string CallSides::playing(const std::vector<AudioStream>& streams, const std::vector<CallAudioProcess>& callApp) {
    std::string named;
    for (const AudioStream& stream : streams) {
        if (!stream.runningOutput) continue;
        if (!named.empty()) named += ", ";
        if (stream.appId && !stream.appId->empty())
            named += *stream.appId;
        else if (stream.pid && *stream.pid > 0)
            named += "pid " + std::to_string(*stream.pid);
        else
            named += "?";
        if (isCallStream(stream, callApp)) named += " (the call)";
    }
    return named.empty() ? "nothing" : named;
}

std::string CallSides::ago(std::optional<Date> moment, Date now) {
    if (!moment) return "never";
    return printed("%.0fs ago", now.secondsSince(*moment));
}

std::string CallSides::sidesLine(Date now) const {
    const CallInput::Reading yours = mine_ ? mine_->reading() : CallInput::Reading{};
    const CallInput::Reading theirs = theirs_ ? theirs_->reading() : CallInput::Reading{};
    const bool usingSpeakers = tapWatch_ && tapWatch_->usingSpeakers;
    std::string line = "sides: yours sound " + ago(yours.lastSound, now) + ", speech " + ago(yours.lastSpeech, now);
    line += std::string("; theirs from the ") + (usingSpeakers ? "speakers" : "call tap") + " sound " +
            ago(theirs.lastSound, now) + ", speech " + ago(theirs.lastSpeech, now);
    if (tap_ && !usingSpeakers) line += printed(", call tap peak %.3f", tap_->peak());
    if (tapWatch_ && tapWatch_->restarts > 0) line += ", restarted " + std::to_string(tapWatch_->restarts);
    if (speakers_) {
        const auto figures = speakers_->figures();
        line += "; computer played a voice " + ago(speakers_->lastSpeech(), now) +
                printed(", peak %.3f", figures ? figures->peak : 0);
    }
    auto words = [this](MeetingSpeaker side) { return hooks_.wordsHeard ? hooks_.wordsHeard(side) : int64_t(0); };
    line += "; words you " + std::to_string(words(MeetingSpeaker::me)) + ", them " +
            std::to_string(words(MeetingSpeaker::them));
    return line;
}

std::string CallSides::echoLine(const echo::EchoRemover::Report& report, std::optional<std::pair<uint64_t, float>> tap,
                                const std::optional<std::string>& notCleaned) {
    std::string line = "echo: ";
    line += report.delayMilliseconds ? printed("delay %.0f ms", *report.delayMilliseconds) : "no delay found";
    char text[256];
    std::snprintf(text, sizeof text, " (clarity %.1f, %d found, moved %d)", double(report.strength), report.estimates,
                  report.realigned);
    line += text;
    std::snprintf(text, sizeof text, "; speakers played %.0fs of %.0fs, mic quieter by %.1f dB (filter %.1f)",
                  report.speakersSeconds, report.micSeconds, report.totalDB, report.filterDB);
    line += text;
    line += "; unmatched " + std::to_string(report.unmatchedBlocks) + "; filter wiped " + std::to_string(report.wipes) +
            ", passed " + std::to_string(report.passedThrough);
    if (tap) {
        std::snprintf(text, sizeof text, "; tap %llu buffers, peak %.3f", static_cast<unsigned long long>(tap->first),
                      double(tap->second));
        line += text;
    }
    if (notCleaned) line += "; not cleaned, format " + *notCleaned;
    return line;
}

void CallSides::checkStart(const OngoingCall& call, const CallInput::Reading& yours, const CallInput::Reading& theirs,
                           const CallChannelHealth& health, Date now) {
    DefaultsStore* settings = hooks_.defaults;
    std::optional<std::string> storedText;
    if (settings)
        if (auto stored = settings->value(otherSideHistoryKey); stored && stored->is_string())
            storedText = stored->get<std::string>();
    const std::optional<OtherSideHistory> history =
        parseOtherSideHistory(storedText ? std::optional<std::string_view>(*storedText) : std::nullopt);
    if (!call.isInPerson() && (theirs.heardAnything || health.theirsNotAllowed)) {
        const OtherSideHistory outcome = theirs.heardAnything ? OtherSideHistory::worked : OtherSideHistory::refused;
        if (history != outcome) {
            log("other side: " + std::string(toString(outcome)));
            if (settings) settings->set(otherSideHistoryKey, std::string(toString(outcome)));
        }
    }
    const std::optional<CallStartCheck> before = hooks_.startCheck ? *hooks_.startCheck : std::nullopt;
    CallStartCheck check = before.value_or(CallStartCheck(call.isInPerson()));
    // Linux asks no permission to record: the microphone is never refused.
    check.update(yours.heardAnything, false, theirs.heardAnything, health.theirsNotAllowed,
                 history == OtherSideHistory::refused, now);
    if (before == check) return;
    if (hooks_.setStartCheck) hooks_.setStartCheck(check);
}

// The hottest zone against its own trips: well below passive cooling 0, near it 1, cooling 2,
// at or past the critical trip 3.
int CallSides::thermalState(const std::filesystem::path& root) {
    std::error_code error;
    std::optional<int> hottest;
    std::optional<double> hottestTemp;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
        if (entry.path().filename().string().rfind("thermal_zone", 0) != 0) continue;
        const std::optional<double> temp = readNumber(entry.path() / "temp");
        if (!temp) continue;
        std::optional<double> passive, critical;
        for (int trip = 0; trip < 32; ++trip) {
            const std::string type = readWord(entry.path() / ("trip_point_" + std::to_string(trip) + "_type"));
            if (type.empty()) break;
            const std::optional<double> at =
                readNumber(entry.path() / ("trip_point_" + std::to_string(trip) + "_temp"));
            if (!at) continue;
            if (type == "passive" && (!passive || *at < *passive)) passive = at;
            if (type == "critical" && (!critical || *at < *critical)) critical = at;
        }
        int state = 0;
        if (critical && *temp >= *critical)
            state = 3;
        else if (passive && *temp >= *passive)
            state = 2;
        else if (passive && *temp >= *passive - 10000)
            state = 1;
        if (!hottestTemp || *temp > *hottestTemp) {
            hottestTemp = temp;
            hottest = state;
        }
    }
    return hottest.value_or(0);
}

}  // namespace corvane
