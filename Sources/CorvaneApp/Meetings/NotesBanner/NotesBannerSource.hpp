#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Audio/CallChannelHealth.hpp"
#include "CallDetection/CallStartCheck.hpp"
#include "CallDetection/OngoingCall.hpp"
#include "CallNotes/CallNotesPanel.hpp"
#include "Foundation/Date.hpp"
#include "MeetingStore/MeetingNotes.hpp"
#include "MeetingStore/MeetingNotesFlow.hpp"

class QObject;

namespace corvane {

// What the island's notes banner reads of the notes controller and asks of it. The controller
// implements it; the gallery's previews and the tests give canned values.
struct NotesBannerSource {
    virtual ~NotesBannerSource() = default;

    virtual MeetingNotesFlow::Phase phase() const = 0;
    virtual bool endedBySleep() const = 0;
    // The call's title as the island shows it.
    virtual std::string callTitle(const OngoingCall& call) const = 0;
    // Where notes would be written, as the offer says it.
    virtual std::string offerLine() const = 0;
    // The notes-ready card's readings.
    virtual CallNotesPanel::Ready readyOutcome() const = 0;
    virtual std::optional<MeetingNotes> readyNotes() const = 0;
    virtual std::optional<std::string> readyWaiting() const = 0;
    // The card's notes are being written again now: the card offers Stop instead of Try again.
    virtual bool readyRewriting() const { return false; }
    // The start of the call's record while the controller still holds it.
    virtual std::optional<Date> recordStartedAt() const = 0;
    // The island's clock.
    virtual Date now() const = 0;

    // The notes-being-taken card's readings: when notes of this call first started, whether they
    // are paused, the start check, the two sides' health, whether the desktop refuses the
    // microphone, the lines jotted so far and whether a mark can be placed now.
    virtual std::optional<Date> firstStarted() const { return std::nullopt; }
    virtual bool isPaused() const { return false; }
    virtual std::optional<CallStartCheck> startCheck() const { return std::nullopt; }
    virtual CallChannelHealth health() const { return {}; }
    virtual bool microphoneDenied() const { return false; }
    virtual int64_t jotCount() const { return 0; }
    virtual bool offersMark() const { return false; }
    // The sentence that says the chosen speech model could not hear this call and which engine
    // hears it instead; none while the call is heard as chosen.
    virtual std::optional<std::string> speechFallBack() const { return std::nullopt; }

    virtual void send(const MeetingNotesFlow::Event& event) = 0;
    // The card's actions: the live transcript window, a line kept word for word, a mark on the
    // last seconds (false when none was placed), and a text of the program's own onto the clipboard.
    // The window takes the keyboard when it was asked for from the keyboard.
    virtual void openLiveWindow(bool takeKeyboard) { (void)takeKeyboard; }
    virtual void jot(const std::string& line) { (void)line; }
    virtual bool mark() { return false; }
    virtual void copyText(const std::string& text) { (void)text; }
    virtual void skipCountdown() = 0;
    virtual void showNotes() = 0;
    virtual void copyNotes() = 0;
    // Asks once more for notes that could not be written.
    virtual void retryNotes() {}
    // Calls off the notes being written; the call keeps its transcript, notes not written.
    virtual void stopWriting() {}

    // Calls `changed` on the main thread after any change of what is read here, for as long as
    // `context` lives.
    virtual void observe(QObject* context, std::function<void()> changed) = 0;
};

}  // namespace corvane
