#pragma once

#include <functional>
#include <vector>

class QObject;

#include "CorvaneApp/Meetings/CallsLibrary/CallNotesLibrary.hpp"
#include "CorvaneApp/Meetings/CallsPageRules/CallsPageRules.hpp"
#include "MeetingStore/MeetingRecord.hpp"

namespace corvane {

// The callbacks through which the live transcript panel reaches the notes controller. The
// controller's callbacks hold it weakly and do nothing (or answer the stated value) once it is
// gone. Main thread only; `isPaused` and `canName` are also asked while drawing.
struct LiveTranscriptActions {
    std::function<bool()> isPaused;
    std::function<void()> pause;
    std::function<void()> resume;
    std::function<void()> stop;
    // Stops writing the notes of the call that ended: the transcript is kept, the notes are left
    // not written, to be tried again.
    std::function<void()> stopWriting;
    std::function<void(CallsPageTab)> open;
    std::function<void()> close;
    std::function<bool(int64_t voice)> canName = [](int64_t) { return true; };
    std::function<void(const std::vector<MeetingVoiceName>&)> name = [](const std::vector<MeetingVoiceName>&) {};

    // Each call is safe on a value with a callback left unset: false, nothing, or true for canName.
    bool askPaused() const { return isPaused && isPaused(); }
    bool askCanName(int64_t voice) const { return !canName || canName(voice); }
    void callPause() const {
        if (pause) pause();
    }
    void callResume() const {
        if (resume) resume();
    }
    void callStop() const {
        if (stop) stop();
    }
    void callStopWriting() const {
        if (stopWriting) stopWriting();
    }
    void callOpen(CallsPageTab tab) const {
        if (open) open(tab);
    }
    void callClose() const {
        if (close) close();
    }
    void callName(const std::vector<MeetingVoiceName>& names) const {
        if (name) name(names);
    }

    // `actions` bound to `owner` through a weak pointer: once the owner is gone, isPaused answers
    // false, canName true, and the others do nothing.
    static LiveTranscriptActions heldWeakly(QObject* owner, LiveTranscriptActions actions);
};

}  // namespace corvane
