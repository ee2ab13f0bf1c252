#pragma once

#include <array>
#include <string_view>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What writing a call's notes online writes to its log, from the route chosen to a pass of redos.
enum class OnlineNotesEvent {
    chosenByPerson,         // the person chose to write the notes online
    keptLocalByChoice,      // … to keep them on this computer
    notOnline,              // the notes are not written online, and why
    asking,                 // the request: the prompt's size and the call's lines
    answerUnreadable,       // the answer could not be read
    answered,               // the model that answered, the time, what was kept and dropped, perhaps no title
    nothingHeldUp,          // nothing in the answer held up: written on this computer
    offline,                // the request never left
    failedWrittenLocally,   // the server's refusal or failure: written on this computer
    redoNotSent,            // a redo was not sent, and why
    redoAsked,              // a redo was asked for
    writingAgainFailed,     // writing again failed, and why
    titleNotSaved,          // the title could not be saved, and why
    writtenAgain,           // the notes were written again online
    writtenAgainKeptLocal,  // … with this computer's page kept beside them
    meetingsWaiting,        // a pass found this many meetings waiting
    writingAgainStopped,    // the pass stopped, and why
    leftLocal,              // a meeting is left on this computer, and why
    writerNotSaved,         // the writer's record could not be saved, and why
    stillWaiting,           // a meeting still waits, and why
    stillWaitingUntil,      // … until this time
    waitingLineNotChanged,  // the waiting line could not be changed, and why
    waitingLineNotRemoved,  // the waiting line could not be removed, and why
};

// The one place that words the online notes' log lines.
inline constexpr std::array kOnlineNotesEventTexts{
    LogEventText{OnlineNotesEvent::chosenByPerson, "notes online: chosen by the person"},
    LogEventText{OnlineNotesEvent::keptLocalByChoice, "notes online: kept on this computer by choice"},
    LogEventText{OnlineNotesEvent::notOnline, "notes online: no, {}"},
    LogEventText{OnlineNotesEvent::asking, "notes online: asking, prompt {} units, {} line(s)"},
    LogEventText{OnlineNotesEvent::answerUnreadable, "notes online: answer unreadable ({} units) in {}"},
    // The last place holds ", no title" where the answer gave none.
    LogEventText{OnlineNotesEvent::answered, "notes online: {} in {}, kept {}, dropped {}{}"},
    LogEventText{OnlineNotesEvent::nothingHeldUp, "notes online: nothing held up, written on this computer"},
    LogEventText{OnlineNotesEvent::offline, "notes online: offline, the request never left (in {})"},
    LogEventText{OnlineNotesEvent::failedWrittenLocally, "notes online: {} in {}, written on this computer"},
    LogEventText{OnlineNotesEvent::redoNotSent, "notes online: redo not sent, {}"},
    LogEventText{OnlineNotesEvent::redoAsked, "notes online: redo asked for"},
    LogEventText{OnlineNotesEvent::writingAgainFailed, "notes online: writing again FAILED: {}"},
    LogEventText{OnlineNotesEvent::titleNotSaved, "notes online: title not saved: {}"},
    LogEventText{OnlineNotesEvent::writtenAgain, "notes online: written again online"},
    LogEventText{OnlineNotesEvent::writtenAgainKeptLocal,
                 "notes online: written again online, this computer's page kept beside them"},
    LogEventText{OnlineNotesEvent::meetingsWaiting, "notes online: {} meeting(s) waiting to be written online"},
    LogEventText{OnlineNotesEvent::writingAgainStopped, "notes online: writing again stopped, {}"},
    LogEventText{OnlineNotesEvent::leftLocal, "notes online: left on this computer, {}"},
    LogEventText{OnlineNotesEvent::writerNotSaved, "notes online: writer not saved: {}"},
    LogEventText{OnlineNotesEvent::stillWaiting, "notes online: still waiting, {}"},
    LogEventText{OnlineNotesEvent::stillWaitingUntil, "notes online: still waiting, {} until {}"},
    LogEventText{OnlineNotesEvent::waitingLineNotChanged, "notes online: waiting line not changed: {}"},
    LogEventText{OnlineNotesEvent::waitingLineNotRemoved, "notes online: waiting line not removed: {}"},
};

// The note of an answer that gave no title.
inline constexpr std::string_view kNoTitle = ", no title";

constexpr const auto& logEventTexts(OnlineNotesEvent) { return kOnlineNotesEventTexts; }

}  // namespace corvane
