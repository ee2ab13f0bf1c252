/*
 * Wraps a set of callbacks so that they reach the originals only while an owner object lives. The
 * wrappers test a weak pointer at the moment of the call, then go through the originals' own
 * null-checking methods, so every slot of the result is set even where an original is not.
 */
#include "CorvaneApp/Meetings/LiveTranscript/LiveTranscriptActions.hpp"

#include <QObject>
#include <QPointer>
#include <utility>

namespace corvane {

LiveTranscriptActions LiveTranscriptActions::heldWeakly(QObject* owner, LiveTranscriptActions actions) {
    const QPointer<QObject> weak(owner);
    // Shared by the lambdas, so copies of the result still reach this one set.
    auto inner = std::make_shared<LiveTranscriptActions>(std::move(actions));
    LiveTranscriptActions held;
    held.isPaused = [weak, inner] { return weak && inner->askPaused(); };
    held.pause = [weak, inner] {
        if (weak) inner->callPause();
    };
    held.resume = [weak, inner] {
        if (weak) inner->callResume();
    };
    held.stop = [weak, inner] {
        if (weak) inner->callStop();
    };
    held.stopWriting = [weak, inner] {
        if (weak) inner->callStopWriting();
    };
    held.open = [weak, inner](CallsPageTab tab) {
        if (weak) inner->callOpen(tab);
    };
    held.close = [weak, inner] {
        if (weak) inner->callClose();
    };
    held.canName = [weak, inner](int64_t voice) { return !weak || inner->askCanName(voice); };
    held.name = [weak, inner](const std::vector<MeetingVoiceName>& names) {
        if (weak) inner->callName(names);
    };
    return held;
}

}  // namespace corvane
