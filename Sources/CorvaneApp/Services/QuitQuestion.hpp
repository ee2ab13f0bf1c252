#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/Services/ServiceRules/QuitCheck.hpp"

namespace corvane {

class SessionEndWatch;

// Asks before a quit that would stop the notes being taken; never when the session is ending
// (SIGTERM, SIGHUP or the login manager's shutdown notice) nor when the application quits itself.
namespace QuitQuestion {

// The call whose notes are being taken, as far as the question needs it.
struct NotesInProgress {
    bool inPerson = false;  // a meeting in the room rather than a call application
};

enum class Reply { terminateNow, cancel };

// The application quits itself (an updater's relaunch): no question from now on.
void setOnPurpose();
bool onPurpose();

// The session is ending. Safe to call from a signal handler.
void noteSystemEnding() noexcept;
bool systemIsEnding();

// The quit reason of the quit in progress: the code for a shutdown when the session is ending,
// else none (a quit the person asked for).
std::optional<uint32_t> quitReasonCode();

// Shows the question modally; true when the person chose to quit. Escape keeps the notes going.
// Tests may replace how it is asked.
bool ask(const QuitCheck::Question& question);
void setAsker(std::function<bool(const QuitCheck::Question&)> asker);

// The termination reply (main thread).
Reply reply(const std::optional<NotesInProgress>& takingNotes);

// Notes the session's end when the login manager announces a shutdown or restart.
std::unique_ptr<SessionEndWatch> watchSessionEnd();

// Forgets the flags (tests).
void resetForTesting();

}  // namespace QuitQuestion

}  // namespace corvane
