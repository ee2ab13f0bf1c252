/*
 * Builds the compact island's input as a value by asking each source in turn and keeping nothing
 * between calls. It starts from a default CompactIslandInput and fills a group of fields only when
 * that group's source is set, so a reader of the result meets defaults elsewhere. Order matters
 * twice: the agents switch is read first because the usage notice near the end depends on it, and
 * calls are asked before call notes.
 */
#include "CorvaneApp/IslandController/CompactInput.hpp"

#include <algorithm>

#include "CorvaneApp/Agents/UsageAlertModel.hpp"
#include "CorvaneApp/IslandModel/IslandUiState.hpp"
#include "Sessions/SessionOrder.hpp"

namespace corvane {

CompactIslandInput compactIslandInput(const SessionOrder* sessions, const IslandEnvironment& env,
                                      const IslandUiState& ui) {
    CompactIslandInput input;
    input.agentsEnabled = env.agents && env.agents->isEnabled();
    if (sessions) {
        input.attentionCount = sessions->attentionCount();
        input.sessionCount = int64_t(sessions->count());
        input.anyRunning = sessions->anyRunning();
    }
    input.completionTick = ui.tab().completionTick();
    input.now = ui.tab().islandNow();
    if (env.media) {
        input.hasMedia = env.media->hasPlayer();
        input.mediaPlaying = env.media->islandPlaying();
        input.mediaPausedAt = env.media->islandPausedAt();
    }
    if (env.calls) input.call = env.calls->call();
    // An in-person call only fills the gap: when both sources report a call, the one from calls
    // stays.
    if (!input.call && env.callNotes) input.call = env.callNotes->inPersonCall();
    if (env.callNotes) {
        input.callNotes = env.callNotes->glance();
        input.callNotesAt = env.callNotes->glanceAt();
    }
    input.meetingSoon = env.calendar && env.calendar->hasGlanceEvent();
    if (env.audioOutput) {
        // The time of the route change needs sound enabled as well, while level, mute, name and
        // transport are passed on regardless.
        if (env.sound && env.sound->isEnabled()) input.outputChangedAt = env.audioOutput->routeChangedAt();
        input.outputLevel = env.audioOutput->volume();
        input.outputMuted = env.audioOutput->isMuted();
        input.outputDeviceName = env.audioOutput->currentDeviceName();
        input.outputTransport = env.audioOutput->currentTransport();
    }
    if (env.battery)
        if (auto reading = env.battery->reading()) {
            // Unplugged at 10 percent is critical; unplugged at 11, or plugged in at 10, is not.
            input.batteryCritical = !reading->pluggedIn && reading->percentage < 11;
            input.batteryMinutesRemaining = reading->minutesRemaining;
        }
    input.shelfCount = env.shelf ? env.shelf->itemCount() : 0;
    if (env.systemControls) {
        input.keepingAwake = env.systemControls->isAwake() || env.systemControls->isHeldForAgents();
        input.keepAwakeStoppedAt = env.systemControls->stoppedByCutoffAt();
        input.keepAwakeCutoff = env.systemControls->stoppedCutoff();
        input.screenRecording = env.systemControls->isRecording();
        if (input.screenRecording) input.screenRecordingStopKeys = env.systemControls->recordingStopKeys();
    }
    // With agents switched off, a standing usage notice is left out.
    if (input.agentsEnabled && env.usageAlerts) {
        input.usageNotice = env.usageAlerts->notice();
        input.usageNoticeAt = env.usageAlerts->noticeAt();
    }
    input.fileInHand = ui.drop().fileInHand();
    input.dropWork = ui.drop().dropWork();
    return input;
}

}  // namespace corvane
