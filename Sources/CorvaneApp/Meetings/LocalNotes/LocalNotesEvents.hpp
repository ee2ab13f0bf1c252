#pragma once

#include <array>

#include "Foundation/LogEvents.hpp"

namespace corvane {

// What writing a call's notes on this computer writes to its log, part by part ("1", "1a", "1ab").
enum class LocalNotesEvent {
    tooFewWords,               // the call has too few words for notes
    parts,                     // the parts, turns, jots and marks asked about, and the language
    partNotAsked,              // a part not asked: the model stopped answering
    partKept,                  // what a part's answer kept and dropped
    stretchUnwritten,          // one stretch of the call was left unwritten
    stretchesUnwritten,        // … several
    notesCounted,              // the notes written, and the time they took
    partRetryOk,               // a part asked again was answered
    partFailed,                // a part failed, and is left unwritten
    partTryingAgain,           // a part failed, and is asked again
    partTooLong,               // a part was too long, and is asked in halves
    partHalved,                // a part failed otherwise, and is asked in halves
    plainTextFailed,           // the plain-text fallback failed, and the part is left unwritten
    plainTextGaveNothing,      // the plain-text fallback gave no notes
    plainTextKept,             // what the plain-text fallback kept
    todoQuestionCopied,        // the to-do question gave the transcript back, and is asked again
    todoQuestionFailed,        // the to-do question failed
    todoQuestion,              // what the to-do question found and kept
    finalStepSkipped,          // nothing kept, so no final step
    finalStepFailedNoSummary,  // the final step failed with the model gone: no summary
    finalStepFailed,           // the final step failed; the summary is asked on its own
    finalSummarySaysNothing,   // the final step's summary only gave the notes back
    finalStepOkTitled,         // the final step kept key points and gave a title
    finalStepOkUntitled,       // … and gave no title
    summaryQuestionFailed,     // the summary asked on its own failed
    summaryQuestionEmpty,      // … gave nothing to keep
    summaryQuestionAnswered,   // … was answered
};

// The one place that words the local notes' log lines.
inline constexpr std::array kLocalNotesEventTexts{
    LogEventText{LocalNotesEvent::tooFewWords, "summary: {} word(s), too few for notes"},
    LogEventText{LocalNotesEvent::parts, "summary: {} part(s), {} turn(s), {} jot(s), {} mark(s), {}"},
    LogEventText{LocalNotesEvent::partNotAsked, "summary: part {} not asked, the model is not answering"},
    LogEventText{LocalNotesEvent::partKept, "summary: part {}: kept {}, dropped {}"},
    LogEventText{LocalNotesEvent::stretchUnwritten, "summary: {} stretch unwritten ({})"},
    LogEventText{LocalNotesEvent::stretchesUnwritten, "summary: {} stretches unwritten ({})"},
    LogEventText{LocalNotesEvent::notesCounted,
                 "summary: {} to-do(s), {} decision(s), {} question(s), {} key point(s) in {}s"},
    LogEventText{LocalNotesEvent::partRetryOk, "summary: part {} retry ok"},
    LogEventText{LocalNotesEvent::partFailed, "summary: part {} failed ({}), left unwritten"},
    LogEventText{LocalNotesEvent::partTryingAgain, "summary: part {} failed ({}), trying again"},
    LogEventText{LocalNotesEvent::partTooLong, "summary: part {} too long, halved"},
    LogEventText{LocalNotesEvent::partHalved, "summary: part {} halved after {}"},
    LogEventText{LocalNotesEvent::plainTextFailed, "summary: part {} plain-text fallback failed ({}), left unwritten"},
    LogEventText{LocalNotesEvent::plainTextGaveNothing,
                 "summary: part {} plain-text fallback gave no notes, left unwritten"},
    LogEventText{LocalNotesEvent::plainTextKept, "summary: part {} plain-text fallback kept {}"},
    LogEventText{LocalNotesEvent::todoQuestionCopied,
                 "summary: part {} to-do question gave the transcript back, asked again"},
    LogEventText{LocalNotesEvent::todoQuestionFailed, "summary: part {} to-do question failed ({})"},
    LogEventText{LocalNotesEvent::todoQuestion,
                 "summary: part {} to-do question: {} line(s), {} matched, kept {} in {}s"},
    LogEventText{LocalNotesEvent::finalStepSkipped, "summary: final step skipped, nothing kept"},
    LogEventText{LocalNotesEvent::finalStepFailedNoSummary, "summary: final step failed ({}), saved without a summary"},
    LogEventText{LocalNotesEvent::finalStepFailed, "summary: final step failed ({})"},
    LogEventText{LocalNotesEvent::finalSummarySaysNothing, "summary: the final step's summary says nothing of its own"},
    LogEventText{LocalNotesEvent::finalStepOkTitled, "summary: final step ok, {} of {} key point(s) kept, titled"},
    LogEventText{LocalNotesEvent::finalStepOkUntitled, "summary: final step ok, {} of {} key point(s) kept, no title"},
    LogEventText{LocalNotesEvent::summaryQuestionFailed,
                 "summary: the summary question failed ({}), saved without a summary"},
    LogEventText{LocalNotesEvent::summaryQuestionEmpty,
                 "summary: the summary question gave nothing to keep, saved without a summary"},
    LogEventText{LocalNotesEvent::summaryQuestionAnswered, "summary: the summary question answered"},
};

constexpr const auto& logEventTexts(LocalNotesEvent) { return kLocalNotesEventTexts; }

}  // namespace corvane
